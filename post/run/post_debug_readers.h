#pragma once
// What the post debugger of the internal plug-in interface reads of a running post: the axis
// values of the move's start (stepper state 16) and the written rotary positions. Each answers
// the neutral 0 for an axis index the interpolation set does not hold, so a debugger that asks
// for every index it shows never raises a post error.
#include <cstdint>

#include "platform/vecmat.h"

// Linear output axis `index` (0 to 2) at stepper state 16.
double DebugLinearAxisValue(int32_t index);
// Rotary output axis `index` (0 to 2) at stepper state 16; below 0 the rotary axis that turns
// the current operation's work piece.
double DebugRotaryAxisValue(int32_t index);
// The written (tracked) position of rotary output axis `index`; below 0 as above.
double DebugRotaryAxisReading(int32_t index);

// The point the post stands at: the current move's end (its start for a mode whose low byte is
// 1) at the current stepper state, carried from the operation's coordinate system into its path
// coordinate system (its alternate one when set). False, with `out` unchanged, while no posting
// run is active or the state cannot be read.
bool CurrentPostPointInPathCS(int32_t mode, TPt3d& out);
// The plug-in form: -1 outside a posting run (or for a null point), else 0 with the three values.
extern "C" int32_t qv_GetCurrentPostPointInPathCS(int32_t mode, double* point);
