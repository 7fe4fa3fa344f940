#pragma once
// Tool-type and thread-form keywords: whether a word of the post program names a tool's class
// or type ("MILL", "ENDMILL", "DRILLTOOL", ...) or its thread form ("ACME", ...). Words are
// compared whole and exactly; the built-ins upper-case them first.
#include <cstdint>
#include <string>

// "Check Tool String called for invalid tool" for a tool number below 1.
bool CheckToolString(int32_t tool, const std::string& keyword);
bool CheckThreadForm(int32_t tool, const std::string& keyword);
// The lathe tool kind of a tool type: type - 200 for 200 to 214, 16 for the utility tool, 15 for
// the other lathe types, -1 for a tool that is no lathe tool.
int32_t LatheToolKindOfType(int32_t type);
// Kinds 15 and 16 (form tools, the 75-degree diamond, the utility tool).
bool IsOtherLatheToolKind(int32_t kind);
// Booleans 448 (tool-type word) and 567 (thread-form word) of the addressed operation's tool.
void RegisterToolKeywordBuiltins();
