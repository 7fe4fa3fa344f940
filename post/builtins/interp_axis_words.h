#pragma once
// Axis word commands of the later groups: the interpolation set's linear axes and rotary slots
// at the state of the move being written (state 28) or at the current state, the positions the
// previous operation left, the arc direction code, and the sign switches the axis output applies.
#include <cstdint>

// A run's start: every sign switch off (the linear and rotary slot signs and the arc-centre
// signs, post/output/axis_val.h).
void ResetAxisSignSwitches();

void RegisterInterpAxisWordBuiltins();
