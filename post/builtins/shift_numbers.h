#pragma once
// Numbers that give differences of positions rather than positions: the shift of one pass of a
// repeated cut, the repeat offset of multi-part output, the vectors between the tool tip, the
// tool centre and the turret group, and values of machine axes named by a literal. Each is an
// axis value of the slot concerned, so it is written in that axis's output form.
#include <cstdint>

#include "post/output/axis_val.h"

// The shift of a slot's axis from step state 6 to step state 7 (one pass).
AxisVal PassShift(int32_t slot);
// The repeat offset of multi-part output along a slot, as a distance.
AxisVal RepeatOffsetAxisVal(int32_t slot);
// Number 355/356's distance: the tool tip minus the tool centre along a slot at the current
// move's end, in part terms.
double TipToCenterDistance(int32_t slot);

void RegisterShiftNumberBuiltins();
