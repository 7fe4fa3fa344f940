#pragma once
// Tool-axis questions the built-ins ask about an operation instance.
#include <cstdint>

struct OpInstID;

// The tool axis points radially from the part's turning axis.
bool IsToolAxisRadial(const OpInstID& op);
// The tool axis is the part's +Z.
bool IsToolAxisPlusZ(const OpInstID& op);
// The index (0 X, 1 Y, 2 Z) of the machine axis along the tool.
int32_t GetOpToolAxisIndex(const OpInstID& op);
