// Post expressions over axis values: the output form an axis value enters an expression in, and
// the operators' rules when an operand carries an axis.
#include "post/output/axis_math_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "post/engine/math_operators.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/output_mode.h"
#include "post/output/post_output.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

class AxisMath : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    // Outputs X and Y of the mode in force, each bound to its machine axis; X has offset 5.
    x_ = std::make_shared<CPostAxisOutputInfo>();
    x_->name = "X";
    x_->component = 0;
    x_->linear = true;
    x_->offset = 5;
    x_->axisNode = Linear("X", 0, 0, {1, 0, 0});
    y_ = std::make_shared<CPostAxisOutputInfo>();
    y_->name = "Y";
    y_->component = 1;
    y_->linear = true;
    y_->axisNode = Linear("Y", 1, 1, {0, 1, 0});
    PostOutputMode().outputs = {x_, y_};
  }
  void TearDown() override { Clean(); }
  static void Clean() {
    PostOutputMode().outputs.clear();
    ClearPresetShifts();
    AxisWFOShifts().clear();
    RepeatShift() = {0, 0, 0};
    ResetAxisMirrorFlags();
    PostRun() = PostRunValues{};
  }
  // A value of an output taken in no particular stepper state.
  MathVal Of(const std::shared_ptr<CPostAxisOutputInfo>& o, double v) const {
    AxisValInfo context;
    return ToMathVal(AxisVal(v, context, o));
  }
  static std::string AxisOf(const MathVal& m) { return m.axis ? m.axis->axisName : "-"; }
  std::shared_ptr<CPostAxisOutputInfo> x_, y_;
};

}  // namespace

TEST_F(AxisMath, AnAxisValueEntersAnExpressionInOutputFormWithItsAxis) {
  const MathVal x = Of(x_, 10);
  EXPECT_DOUBLE_EQ(x.value, 15);
  EXPECT_EQ(AxisOf(x), "X");
  EXPECT_EQ(x.axis->stepperState, 35);
  // Back as an axis value: the output of its name, still in output form.
  const AxisVal back = ToAxisVal(x);
  EXPECT_EQ(back.info, x_);
  EXPECT_DOUBLE_EQ(back.value, 15);
  EXPECT_TRUE(back.Applied(kAxisOffset));
  // An output without a machine axis gives a plain number; so does a plain number back.
  auto loose = std::make_shared<CPostAxisOutputInfo>();
  loose->name = "U";
  EXPECT_EQ(AxisOf(Of(loose, 1)), "-");
  EXPECT_EQ(ToAxisVal(MathVal{2, nullptr}).info, nullptr);
}

TEST_F(AxisMath, OperatorsKeepTheAxisWhereItsTermsAllowAndGivePlainNumbersElse) {
  const MathVal x = Of(x_, 10);   // 15 in output form
  const MathVal x2 = Of(x_, 1);   // 6
  const MathVal y = Of(y_, 2);
  const MathVal n{4, nullptr};
  struct Case {
    const char* what;
    MathVal result;
    double value;
    const char* axis;
  };
  const Case cases[] = {
      {"axis - number", MathValSubtract(x, n), 11, "X"},
      {"number - axis", MathValSubtract(n, x), -11, "-"},
      {"same axis - same axis", MathValSubtract(x, x2), 9, "X"},
      {"axis + number", MathValAdd(x, n), 19, "X"},
      {"number + axis", MathValAdd(n, x), 19, "X"},
      {"two axes add", MathValAdd(x, y), 17, "-"},
      {"two axes subtract", MathValSubtract(x, y), 13, "-"},
      {"axis * number", MathValMultiply(x, n), 60, "X"},
      {"number * axis", MathValMultiply(n, x), 60, "X"},
      {"same axis * same axis", MathValMultiply(x, x2), 90, "-"},
      {"axis / number", MathValDivide(x, n), 3.75, "X"},
      {"number / axis", MathValDivide(n, MathVal{2, x.axis}), 2, "-"},
      {"plain / plain", MathValDivide(n, MathVal{1e-11, nullptr}), 4e11, "-"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.result.value, c.value) << c.what;
    EXPECT_EQ(AxisOf(c.result), c.axis) << c.what;
  }
  EXPECT_EQ(PostErrorOf([&] { MathValDivide(x, MathVal{1e-13, nullptr}); }), "Divide by zero!");
  EXPECT_EQ(PostErrorOf([&] { MathValDivide(n, MathVal{1e-13, nullptr}); }), "Divide by zero!");
  EXPECT_EQ(PostErrorOf([&] { MathValDivide(n, MathVal{1e-13, x.axis}); }), "Divide by zero!");
}
