#pragma once
// The loop commands of the post language (pairs around a block on the loop stack: operations,
// repeats, multi-part repeats, tool positions, tool lists, counted loops), the output-stack
// commands and the commands that only set posting values.

// Adds their rows to the command table.
void RegisterLoopCommandBuiltins();
