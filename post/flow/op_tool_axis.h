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

// The machining plane of the current operation is known, and positive (its normal along +Z, +Y
// or +X of the machine).
bool IsMachiningPlaneKnown();
bool IsMachiningPlanePositive();
// Cutter compensation applies to the post's current operation: its record switches it on, its
// tool side is left or right and its machining plane is known.
bool OpHasCRCForPost();
