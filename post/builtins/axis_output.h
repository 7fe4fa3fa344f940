#pragma once
// Linear axis positions of the interpolation set at the stepper states the post language names,
// as numbers (with the axis-position mark that sends them through the axis output), and the
// commands that write them as axis words, forced or modal.
#include <cstdint>

#include "post/output/axis_val.h"

// The position of a slot's linear axis at a state (the state is entered first).
// Without a linear axis there the value is 0 and carries no axis.
AxisVal MakeAxisVal(int32_t slot, int32_t state);
// At state 10 when the working operation is the previous global one (the loop has moved on),
// else at state 30.
AxisVal MakeNextAxisVal(int32_t slot);

// Adds the rows of the axis-position numbers and the axis word commands.
void RegisterAxisOutputBuiltins();
