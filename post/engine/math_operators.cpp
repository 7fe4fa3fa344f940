/*
 * Evaluates arithmetic, comparison and trigonometric operators by switching on the opcode each
 * object was built with. Arithmetic goes through the four MathVal functions, which hand over to
 * the axis routines when either operand carries an axis and otherwise compute on bare doubles.
 * Comparisons and trigonometry read only the operand values, so their results carry no axis. An
 * opcode outside a switch raises a post error.
 */
#include "post/engine/math_operators.h"

#include <cmath>

#include "post/definition/post_tables.h"
#include "post/output/axis_math_values.h"
#include "post/run/post_exception.h"
#include "post/run/post_mode_queries.h"

using Korvanex::PostEngine::PostFormPtr;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kZeroDivisor = 1e-12;

MathVal Plain(double v) { return MathVal{v, nullptr}; }

}  // namespace

// Operands that carry an axis are computed in the axis's own terms.
MathVal MathValAdd(const MathVal& a, const MathVal& b) {
  return a.axis || b.axis ? AxisMathAdd(a, b) : Plain(a.value + b.value);
}
MathVal MathValSubtract(const MathVal& a, const MathVal& b) {
  return a.axis || b.axis ? AxisMathSubtract(a, b) : Plain(a.value - b.value);
}
MathVal MathValMultiply(const MathVal& a, const MathVal& b) {
  return a.axis || b.axis ? AxisMathMultiply(a, b) : Plain(a.value * b.value);
}
MathVal MathValDivide(const MathVal& a, const MathVal& b) {
  if (a.axis || b.axis) return AxisMathDivide(a, b);
  // Applies to plain operands only, since axis operands have already returned above. The remainder
  // divides through here too, so it raises the same error.
  if (std::fabs(b.value) < kZeroDivisor) ThrowPostException("Divide by zero!");
  return Plain(a.value / b.value);
}

MathVal ArithmeticOperator::Evaluate(const std::vector<MathVal>& v) const {
  const MathVal a = v.empty() ? MathVal{} : v[0];
  const MathVal b = v.size() > 1 ? v[1] : MathVal{};
  switch (opcode_) {
    case 0: return MathValAdd(a, b);
    case 1: return MathValSubtract(a, b);
    case 2: return MathValMultiply(a, b);
    case 3: return MathValDivide(a, b);
    case 4: {
      // For -7 and 3 the quotient -2.33 truncates to -2, and -7 - (-2 * 3) leaves -1.
      const MathVal q = MathValDivide(a, b);
      // Truncated toward zero to 32 bits: the remainder takes the sign of a. A quotient that
      // does not fit gives no integer part at all rather than an undefined conversion.
      const double t = std::trunc(q.value);
      // With 0 as the integer part, the subtraction below gives back a itself.
      const double n = (std::isfinite(t) && std::fabs(t) < 2147483648.0) ? t : 0.0;
      return MathValSubtract(a, MathValMultiply(Plain(n), b));
    }
    case 100: return Plain(std::fabs(a.value));
    // Rounds toward zero on both sides: 2.7 gives 2 and -2.7 gives -2, where floor alone would
    // give -3.
    case 101: return Plain(a.value >= 0.0 ? std::floor(a.value) : std::ceil(a.value));
    case 102: return Plain(std::sqrt(a.value));
    default: ThrowPostException("Invalid Arithmetic Operator");
  }
}

bool IsStepperPost() { return StepLoopsInForce(); }

double ComparisonTolerance() {
  return UseOldMillXZPlane() ? 5e-5 : 1e-12;
}

MathVal ComparatorOperator::Evaluate(const std::vector<MathVal>& v) const {
  const double a = v.empty() ? 0.0 : v[0].value;
  const double b = v.size() > 1 ? v[1].value : 0.0;
  const double tol = ComparisonTolerance();
  // All six comparisons are built from this one test, so they agree about values within the
  // tolerance. With 5e-5, 1.00003 and 1.0 are equal and neither is greater; with 1e-12 the first
  // is greater.
  auto less = [tol](double x, double y) { return x < y - tol; };
  bool r = false;
  switch (opcode_) {
    case 0: r = !less(a, b) && !less(b, a); break;
    case 1: r = less(a, b) || less(b, a); break;
    case 2: r = less(b, a); break;
    case 3: r = !less(a, b); break;
    case 4: r = less(a, b); break;
    case 5: r = !less(b, a); break;
    default: ThrowPostException("Unknown Comparator");
  }
  return Plain(r ? 1.0 : 0.0);
}

MathVal TrigonometricOperator::Evaluate(const std::vector<MathVal>& v) const {
  // A missing operand counts as 0.
  const double a = v.empty() ? 0.0 : v[0].value;
  const double b = v.size() > 1 ? v[1].value : 0.0;
  switch (opcode_) {
    case 0: return Plain(std::tan(a * kDegToRad));
    case 1: return Plain(std::atan(a) * kRadToDeg);
    // Both signs are used, so the angle covers the full circle: 1 and -1 give 135 degrees.
    case 2: return Plain(std::atan2(a, b) * kRadToDeg);
    case 3: return Plain(std::sin(a * kDegToRad));
    case 4: return Plain(std::asin(a) * kRadToDeg);
    case 5: return Plain(std::cos(a * kDegToRad));
    case 6: return Plain(std::acos(a) * kRadToDeg);
    default: ThrowPostException("Unknown Trig Operator");
  }
}
