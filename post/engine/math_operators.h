#pragma once
// The operators of numeric expressions that an opcode selects: arithmetic, comparison and
// trigonometry (angles in degrees), and the math value arithmetic they compute through.
#include <cstdint>
#include <vector>

#include "post/interp/eval_stacks.h"

// Plain-number rules of the math value arithmetic: the results carry no axis. A divisor whose
// magnitude is below 1e-12 raises "Divide by zero!".
MathVal MathValAdd(const MathVal& a, const MathVal& b);
MathVal MathValSubtract(const MathVal& a, const MathVal& b);
MathVal MathValMultiply(const MathVal& a, const MathVal& b);
MathVal MathValDivide(const MathVal& a, const MathVal& b);

// Opcodes 0 add, 1 subtract, 2 multiply, 3 divide, 4 remainder (two operands below 100);
// 100 absolute value, 101 integer part, 102 square root (one operand from 100 up).
class ArithmeticOperator : public PostMathOperator {
 public:
  explicit ArithmeticOperator(int32_t opcode) : opcode_(opcode) {}
  int NumOperands() const override { return opcode_ < 100 ? 2 : 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  int32_t opcode_;
};

// Opcodes 0 equal, 1 not equal, 2 greater, 3 greater or equal, 4 less, 5 less or equal; the
// result is 1.0 or 0.0.
class ComparatorOperator : public PostMathOperator {
 public:
  explicit ComparatorOperator(int32_t opcode) : opcode_(opcode) {}
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  int32_t opcode_;
};

// Opcodes 0 tan, 1 atan, 2 atan2 (y, x), 3 sin, 4 asin, 5 cos, 6 acos.
class TrigonometricOperator : public PostMathOperator {
 public:
  explicit TrigonometricOperator(int32_t opcode) : opcode_(opcode) {}
  int NumOperands() const override { return opcode_ == 2 ? 2 : 1; }
  MathVal Evaluate(const std::vector<MathVal>& operands) const override;

 private:
  int32_t opcode_;
};

// The tolerance numbers are compared with: 5e-5 for a post that is not a stepper post and
// keeps the old mill XZ-plane switch, else 1e-12. Read at every comparison.
double ComparisonTolerance();
// A post that walks its toolpaths move by move.
bool IsStepperPost();
