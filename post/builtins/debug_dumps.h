#pragma once
// Diagnostic texts a post developer writes into the NC output from inside the post program:
// the current step, the output mode's axes and words, value vectors, repeat and iterator
// states, step kinds, the flow axis set, the post variables (commands 611 and 766), and the
// tree debug dialog of the current step.
#include <string>

// The literal of the last command 611.
std::string& LastDumpName();
// Command 611 with the dump name: the dump of that name; any other name goes to the post
// callbacks of event 2.
void PostDebugDump(const std::string& name);
// Command 766: the post number and flag variables, one line each, in name order.
void C_DumpPostVariables();

// Adds the rows of commands 611 and 766.
void RegisterDebugDumpBuiltins();
