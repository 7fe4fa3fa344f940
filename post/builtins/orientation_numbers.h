#pragma once
// Numbers about orientation: the Euler angles of the operation's workplane about the axes the
// post definition chooses, the work piece's rotary angle in a range, the columns and origin of
// an operation's coordinate system, its work-fixture shift and its start origin.
#include <cstdint>

#include "platform/vecmat.h"
#include "post/output/axis_val.h"

// The three Euler angles (degrees) of the rotation m about part axes i1, i2, i3 (0 X, 1 Y, 2 Z).
TPt3d EulerAngles(const trMatrix& m, int32_t i1, int32_t i2, int32_t i3);
// An angle brought into [0, 360) by whole turns.
double AngleIn360(double degrees);
// An angle brought into [-limit, limit] by whole turns.
double AngleInRange(double degrees, double limit);

// The work piece's rotary angle of the post's current operation at its context state, in output
// terms and brought into [0, 360); a value without axis when the work piece has no rotary axis.
AxisVal WPRotaryAngleValue();
// Number 341's value: the work piece's rotary angle of the global operation at its step, in output
// terms and brought into [-limit, limit] by the run's angle limit; no axis without one.
AxisVal WPRotaryAngleInRangeValue();
// Where the operation-end angle numbers read: the previous operation's end (state 11) in the
// previous-operation context, else the global operation's end (state 3), which only the global
// operation may ask for ("OpEndAngle called with invalid operation context").
int32_t OpEndAngleState();
// A rotary slot's position there, in output terms and rounded to its axis's format; no axis when
// the slot holds no rotary axis there.
AxisVal OpEndAngleValue(int32_t slot);

void RegisterOrientationNumberBuiltins();
