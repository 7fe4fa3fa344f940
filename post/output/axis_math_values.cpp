/*
 * Converts between the math stack's values, a number with an optional axis record, and AxisVal,
 * and does the four operators on them. An operand that keeps its axis is turned back into an
 * AxisVal, worked on there and converted again, so its result returns to the stack in output form.
 * The axis travels as a name with its stepper state and is looked up anew on the way back.
 */
#include "post/output/axis_math_values.h"

#include <cmath>
#include <memory>

#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/output_mode.h"
#include "post/run/post_exception.h"

namespace {

MathVal Plain(double v) { return MathVal{v, nullptr}; }

}  // namespace

MathVal ToMathVal(AxisVal v) {
  // The number is read below only after these calls, so it is the converted one; v is a copy, and
  // the caller's value stays as it was.
  v.SetOffset(1).SetUnits(1).SetScale(1).SetDiameter(1);
  MathVal m{v.value, nullptr};
  if (v.info && v.info->axisNode) {
    auto axis = std::make_shared<MathAxisInfo>();
    axis->axisName = v.info->name;
    axis->stepperState = v.provenance.stateID;
    axis->flags = v.provenance.flags.applied;
    axis->skipFlags = v.provenance.flags.skip;
    axis->incremental = v.provenance.incremental;
    axis->subtractPassShift = v.provenance.subtractPassShift;
    axis->startFrame = v.provenance.startFrame;
    axis->negativeDirection = v.provenance.negativeDirection;
    axis->noRounding = v.provenance.noRounding;
    m.axis = std::move(axis);
  }
  return m;
}

AxisVal ToAxisVal(const MathVal& m) {
  if (!m.axis) {
    // The state is the one entered at the time of this call, since a plain number records none.
    AxisValInfo context;
    context.stateID = EnteredStepState();
    return AxisVal(m.value, context, nullptr);
  }
  const MathAxisInfo& a = *m.axis;
  AxisValInfo context;
  context.stateID = a.stepperState;
  context.flags.applied = a.flags;
  context.flags.skip = a.skipFlags;
  context.incremental = a.incremental;
  context.subtractPassShift = a.subtractPassShift;
  context.startFrame = a.startFrame;
  context.negativeDirection = a.negativeDirection;
  context.noRounding = a.noRounding;
  return AxisVal(m.value, context, FindAxisOutputByNameAt(a.axisName, a.stepperState));
}

// False when either side is plain, so two plain numbers do not count as one axis.
bool SameMathAxis(const MathVal& a, const MathVal& b) {
  return a.axis && b.axis && a.axis->axisName == b.axis->axisName &&
         SameStepState(a.axis->stepperState, b.axis->stepperState);
}

MathVal AxisMathAdd(const MathVal& a, const MathVal& b) {
  if (a.axis && !b.axis) {
    AxisVal v = ToAxisVal(a);
    v.value += b.value;
    return ToMathVal(v);
  }
  if (b.axis && !a.axis) {
    AxisVal v = ToAxisVal(b);
    v.value += a.value;
    return ToMathVal(v);
  }
  if (SameMathAxis(a, b)) return ToMathVal(ToAxisVal(a) + ToAxisVal(b));
  // Two different axes, or one axis in two unlike states, also end here and lose their axis.
  return Plain(a.value + b.value);
}

MathVal AxisMathSubtract(const MathVal& a, const MathVal& b) {
  if (a.axis && !b.axis) {
    AxisVal v = ToAxisVal(a);
    v.value -= b.value;
    return ToMathVal(v);
  }
  if (SameMathAxis(a, b)) return ToMathVal(ToAxisVal(a) - ToAxisVal(b));
  // A plain 5 less an axis value of 3 comes here and gives a plain 2.
  return Plain(a.value - b.value);
}

MathVal AxisMathMultiply(const MathVal& a, const MathVal& b) {
  if (a.axis && !b.axis) return ToMathVal(ToAxisVal(a) * b.value);
  if (b.axis && !a.axis) return ToMathVal(ToAxisVal(b) * a.value);
  return Plain(a.value * b.value);
}

MathVal AxisMathDivide(const MathVal& a, const MathVal& b) {
  if (a.axis && !b.axis) return ToMathVal(ToAxisVal(a) / b.value);
  // The magnitude is tested, so -1e-13 throws just as 0 does.
  if (std::fabs(b.value) < 1e-12) ThrowPostException("Divide by zero!");
  return Plain(a.value / b.value);
}
