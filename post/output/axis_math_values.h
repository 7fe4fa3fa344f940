#pragma once
// Axis values inside post expressions: a value read from an axis enters the math stack in output
// form and keeps the name of its axis and the stepper state it was taken in, so that it can be
// written as that axis later.
#include "post/interp/eval_stacks.h"

class AxisVal;

// A copy of v brought to output form (offset, units, sign, diameter) as a math value; it names
// v's axis when v's output record is bound to a machine axis node, else it is a plain number.
MathVal ToMathVal(AxisVal v);
