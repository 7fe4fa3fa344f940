/*
 * Evaluates arithmetic, comparator and trigonometric operators, each built from a numeric opcode,
 * on small operand lists and checks values, operand counts and error messages. Operands come from
 * V, and a thrown CPostException is turned into its message by ErrorOf. The fixture installs a
 * fresh PostProcessor for each test because comparisons depend on flags in its formInfo.
 */
#include "post/engine/math_operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "post/definition/post_tables.h"
#include "post/run/post_exception.h"

namespace {

using Korvanex::PostEngine::PostProcessor;
using Korvanex::PostEngine::PostFormPtr;

MathVal V(double v) { return MathVal{v, nullptr}; }

// An empty result means Evaluate returned normally, so the same equality check serves both failing
// and succeeding operands.
std::string ErrorOf(const PostMathOperator& op, std::vector<MathVal> operands) {
  try {
    op.Evaluate(operands);
  } catch (const CPostException& e) {
    return e.message;
  }
  return {};
}

class Operators : public ::testing::Test {
 protected:
  void SetUp() override { PostFormPtr() = def_; }
  // Dropping the global pointer keeps one test's definition flags from reaching the next.
  void TearDown() override { PostFormPtr().reset(); }
  std::shared_ptr<PostProcessor> def_ = std::make_shared<PostProcessor>();
};

TEST_F(Operators, ArithmeticByOpcode) {
  struct Case {
    int32_t op;
    double a, b, want;
  };
  // Opcode 4 is a remainder whose quotient is cut toward zero, so the sign follows the first
  // operand: -7 by 3 gives -7 - 3 * (-2) = -1, and 7 by -3 gives 7 - (-3) * (-2) = 1. Rows with
  // opcodes from 100 up take one operand, and their b is only a filler 0.
  const Case cases[] = {
      {0, 1.5, 2, 3.5},   {1, 1.5, 2, -0.5},  {2, 1.5, 2, 3.0},  {3, 7, 2, 3.5},
      {4, 7.5, 2, 1.5},   {4, -7, 3, -1},     {4, 7, -3, 1},     {100, -2.5, 0, 2.5},
      {101, -2.7, 0, -2}, {101, 2.7, 0, 2},   {102, 9, 0, 3},
      {4, 1e10, 1, 1e10},  // a quotient beyond 32 bits has no integer part to take off
  };
  for (const Case& c : cases) {
    ArithmeticOperator op(c.op);
    EXPECT_DOUBLE_EQ(op.Evaluate({V(c.a), V(c.b)}).value, c.want) << c.op << " " << c.a << " " << c.b;
  }
  // The root of a negative number comes back as NaN; it does not throw.
  EXPECT_TRUE(std::isnan(ArithmeticOperator(102).Evaluate({V(-1)}).value));
}

TEST_F(Operators, OperandCountsFollowTheOpcode) {
  EXPECT_EQ(ArithmeticOperator(4).NumOperands(), 2);
  // 99 and 100 pin the boundary where the arithmetic operand count drops from two to one.
  EXPECT_EQ(ArithmeticOperator(99).NumOperands(), 2);
  EXPECT_EQ(ArithmeticOperator(100).NumOperands(), 1);
  EXPECT_EQ(ComparatorOperator(0).NumOperands(), 2);
  EXPECT_EQ(TrigonometricOperator(2).NumOperands(), 2);
  EXPECT_EQ(TrigonometricOperator(3).NumOperands(), 1);
}

TEST_F(Operators, DivisionByNearZeroAndUnknownOpcodesAreErrors) {
  EXPECT_EQ(ErrorOf(ArithmeticOperator(3), {V(5), V(0)}), "Divide by zero!");
  // The zero test looks at the magnitude: -9e-13 is refused while 2e-12 below still divides.
  EXPECT_EQ(ErrorOf(ArithmeticOperator(3), {V(5), V(-9e-13)}), "Divide by zero!");
  EXPECT_EQ(ErrorOf(ArithmeticOperator(4), {V(5), V(0)}), "Divide by zero!");
  EXPECT_EQ(ErrorOf(ArithmeticOperator(3), {V(5), V(2e-12)}), "");
  EXPECT_EQ(ErrorOf(ArithmeticOperator(5), {V(5), V(1)}), "Invalid Arithmetic Operator");
  EXPECT_EQ(ErrorOf(ArithmeticOperator(103), {V(5)}), "Invalid Arithmetic Operator");
  EXPECT_EQ(ErrorOf(ComparatorOperator(6), {V(1), V(1)}), "Unknown Comparator");
  EXPECT_EQ(ErrorOf(TrigonometricOperator(7), {V(1)}), "Unknown Trig Operator");
}

TEST_F(Operators, TrigonometryWorksInDegrees) {
  struct Case {
    int32_t op;
    double a, b, want;
  };
  // Opcode 2 takes y before x, so (1, -1) lies in the second quadrant at 135 degrees.
  const Case cases[] = {
      {0, 45, 0, 1},  {1, 1, 0, 45},  {2, 1, -1, 135}, {2, 0, -1, 180}, {3, 30, 0, 0.5},
      {4, 0.5, 0, 30}, {5, 60, 0, 0.5}, {6, 0.5, 0, 60},
  };
  for (const Case& c : cases) {
    TrigonometricOperator op(c.op);
    EXPECT_NEAR(op.Evaluate({V(c.a), V(c.b)}).value, c.want, 1e-12) << c.op << " " << c.a;
  }
  EXPECT_TRUE(std::isnan(TrigonometricOperator(4).Evaluate({V(2)}).value));
}

TEST_F(Operators, ComparisonsUseTheWiderToleranceOnlyForOldStyleNonStepperPosts) {
  struct Case {
    bool oldStyle, stepper;
    bool equal;
  };
  const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    def_->formInfo.oldStyleMillOpXZPlane = c.oldStyle;
    def_->formInfo.useStepLoops = c.stepper;
    // The operands differ by 1e-5, which counts as equal only under the wider tolerance; then even
    // the strict less-than yields 0.
    const std::vector<MathVal> ab{V(1.0), V(1.00001)};
    EXPECT_EQ(ComparatorOperator(0).Evaluate(ab).value, c.equal ? 1.0 : 0.0) << c.oldStyle << c.stepper;
    EXPECT_EQ(ComparatorOperator(1).Evaluate(ab).value, c.equal ? 0.0 : 1.0);
    EXPECT_EQ(ComparatorOperator(4).Evaluate(ab).value, c.equal ? 0.0 : 1.0);   // less
    EXPECT_EQ(ComparatorOperator(3).Evaluate(ab).value, c.equal ? 1.0 : 0.0);   // greater or equal
  }
  def_->formInfo.oldStyleMillOpXZPlane = false;
  def_->formInfo.useStepLoops = false;
  struct Order {
    int32_t op;
    double want;  // for 2 against 1
  };
  for (const Order& o : {Order{2, 1}, Order{3, 1}, Order{4, 0}, Order{5, 0}})
    EXPECT_EQ(ComparatorOperator(o.op).Evaluate({V(2), V(1)}).value, o.want) << o.op;
}

}  // namespace
