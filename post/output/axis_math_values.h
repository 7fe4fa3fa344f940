#pragma once
// Axis values inside post expressions: a value read from an axis enters the math stack in output
// form and keeps the name of its axis and its context (the stepper state it was taken in, its
// conversions and flags), so that arithmetic on it is done in the axis's own terms and the
// result can be written as that axis later.
#include "post/interp/eval_stacks.h"

class AxisVal;

// A copy of v brought to output form (offset, units, sign, diameter) as a math value; it names
// v's axis when v's output record is bound to a machine axis node, else it is a plain number.
MathVal ToMathVal(AxisVal v);
// Back to an axis value: a plain number becomes a value without output in the entered stepper
// state; an axis value enters its recorded state and takes the output of its axis name there.
AxisVal ToAxisVal(const MathVal& m);
// Both carry an axis, the same name, and equivalent stepper states.
bool SameMathAxis(const MathVal& a, const MathVal& b);

// The arithmetic of the post's operators when an operand carries an axis: an axis value with a
// plain number keeps its axis (but a number less an axis value, a number divided by one, and an
// axis value divided by another are plain); two values of one axis add and subtract as axis
// values; anything else is the plain result. "Divide by zero!" for a divisor below 1e-12.
MathVal AxisMathAdd(const MathVal& a, const MathVal& b);
MathVal AxisMathSubtract(const MathVal& a, const MathVal& b);
MathVal AxisMathMultiply(const MathVal& a, const MathVal& b);
MathVal AxisMathDivide(const MathVal& a, const MathVal& b);
