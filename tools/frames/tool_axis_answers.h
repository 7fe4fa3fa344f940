#pragma once
// What the record queries below the tools (the rotary-axis queries of process records) ask of a
// tool: its orientation kind and the rotation from its own frame into a work piece. They reach
// these through the machine seam, which InstallToolAxisAnswers fills at start-up.
#include <cstdint>

#include "platform/vecmat.h"

// 0 for a tool on intermediate tooling or on a tool position that allows a single orientation,
// and for a number without a tool; else the tool's orientation code (a mill tool's 0 to 3, a
// lathe tool's own code).
int32_t ToolOrientationKindOf(int32_t tool);
// The rotation from tool n's definition frame into work piece wp (the turret group's matrix to
// the work piece times the definition's frame in the group); false, identity, without a tool.
bool ToolToWPRotationOf(int32_t tool, int32_t wp, trMatrix& out);

void InstallToolAxisAnswers();
