#pragma once
// What the post debugger of the internal plug-in interface reads of a running post: the axis
// values of the move's start (stepper state 16) and the written rotary positions. Each answers
// the neutral 0 for an axis index the interpolation set does not hold, so a debugger that asks
// for every index it shows never raises a post error.
#include <cstdint>

// Linear output axis `index` (0 to 2) at stepper state 16.
double DebugLinearAxisValue(int32_t index);
// Rotary output axis `index` (0 to 2) at stepper state 16; below 0 the rotary axis that turns
// the current operation's work piece.
double DebugRotaryAxisValue(int32_t index);
// The written (tracked) position of rotary output axis `index`; below 0 as above.
double DebugRotaryAxisReading(int32_t index);
