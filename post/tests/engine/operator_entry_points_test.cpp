/*
 * Drives expressions from opening to delivery: a begin call or a bare operator opens a math stack
 * on the current frame, pushes fill it, and ReduceStacks computes the value and hands it to its
 * destination. The tests cover the destinations line buffer, local variable, preset axis shift and
 * none at all. Interpolation between two axis values is checked separately, without any stack.
 */
#include "post/engine/operator_entry_points.h"

#include <gtest/gtest.h>

#include <memory>

#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/post_output.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"

namespace {

using namespace Korvanex::PostEngine;

class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    auto def = std::make_shared<PostProcessor>();
    def->code[0] = ProgSub{0, "", 0, {}, {{175, 0, kRecNumber, 0, 0.0}}};
    // This format decides the printed text of a bare result: one decimal is kept, so 2 appears as
    // "2.0".
    def->defaultNumberFormat = CompileFormat("##0.0##");
    PostFormPtr() = def;
    StartRootSegment();
    PostFiles().lineBuffer.clear();
    Clean();
  }
  void TearDown() override {
    ClearCallStack();
    PostFormPtr().reset();
    PostFiles().lineBuffer.clear();
    Clean();
  }
  // Shifts, mirror flags and run values outlive a test, so this runs both before and after each
  // one; a leftover unit factor of 25.4 would change later offsets.
  static void Clean() {
    ClearPresetShifts();
    AxisWFOShifts().clear();
    ResetAxisMirrorFlags();
    PostRun() = PostRunValues{};
  }
  // Needs a current frame, so it is usable only between StartRootSegment and ClearCallStack.
  static PostMathStacks& Stacks() { return *GetCurFrame()->mathStacks; }
};

TEST_F(EntryPoints, AnOperatorOutsideAnExpressionOpensANumberOutputAndPrintsItsResult) {
  PushArithmeticOperator(1);
  ASSERT_EQ(Stacks().size(), 1u);
  ASSERT_EQ(Stacks().back()->items.size(), 2u);  // the pass-through, then the operator
  EXPECT_NE(dynamic_cast<const PassthroughOperator*>(Stacks().back()->items.front().op.get()), nullptr);
  PushMathOperand({5, nullptr});
  PushMathOperand({3, nullptr});
  // Operands keep their push order: 5 - 3 = 2, not -2.
  ReduceStacks();
  EXPECT_EQ(PostFiles().lineBuffer, "2.0");
  EXPECT_TRUE(Stacks().empty());
}

TEST_F(EntryPoints, AnOperatorInsideAnExpressionJoinsItsInnermostStack) {
  BeginVariableSetExpression("V", true, false);
  PushPassthroughItem();
  PushTrigonometricOperator(2);
  ASSERT_EQ(Stacks().size(), 1u);
  PushMathOperand({1, nullptr});
  PushMathOperand({-1, nullptr});
  ReduceStacks();
  EXPECT_DOUBLE_EQ(GetCurFrame()->localVariables.at("V"), 135.0);
  // An empty buffer shows that the operator opened no number output of its own.
  EXPECT_EQ(PostFiles().lineBuffer, "");
}

TEST_F(EntryPoints, ANullOutputExpressionDropsItsValue) {
  BeginNullOutputExpression();
  PushPassthroughItem();
  PushArithmeticOperator(0);  // lands on the open stack: nothing is opened in between
  ASSERT_EQ(Stacks().size(), 1u);
  PushMathOperand({1, nullptr});
  PushMathOperand({2, nullptr});
  ReduceStacks();
  EXPECT_TRUE(Stacks().empty());
  EXPECT_EQ(PostFiles().lineBuffer, "");
}

TEST_F(EntryPoints, AnAxisOffsetExpressionAddsItsValueInInternalTermsToThePresetShift) {
  auto x = std::make_shared<CPostAxisOutputInfo>();
  x->name = "X";
  x->component = 0;
  PostRun().unitFactor = 25.4;  // an inch part posted in millimetres
  // Index 0 matches the component of x, so the mirror applies to it: 25.4 / 25.4 = 1, stored as
  // -1. The Y entry must stay at 3.
  SetLinearMirror(0, true);
  AxisPresetShifts()["Y"] = 3;
  BeginAxisOffsetExpression(x);
  PushPassthroughItem();
  PushMathOperand({25.4, nullptr});
  ReduceStacks();
  EXPECT_DOUBLE_EQ(AxisPresetShifts().at("X"), -1.0);
  EXPECT_DOUBLE_EQ(AxisPresetShifts().at("Y"), 3.0);

  // Without an axis the value is taken and nothing is stored.
  BeginAxisOffsetExpression(nullptr);
  PushPassthroughItem();
  PushMathOperand({7, nullptr});
  ReduceStacks();
  EXPECT_TRUE(Stacks().empty());
  // Still just X and Y: the expression without an axis added no entry.
  EXPECT_EQ(AxisPresetShifts().size(), 2u);
}

TEST_F(EntryPoints, InterpolationRunsFromTheFirstValueToTheSecond) {
  auto x = std::make_shared<CPostAxisOutputInfo>();
  x->name = "X";
  // Runs once with no axis info and once with a shared one, which the result must carry on. A
  // quarter of the way from 2 to 6 is 2 + 0.25 * 4 = 3, and from 6 to 2 it is 5.
  for (const auto& info : {std::shared_ptr<CPostAxisOutputInfo>{}, x}) {
    const AxisVal a(2.0, info), b(6.0, info);
    EXPECT_DOUBLE_EQ(InterpolateAxisVal(a, b, 0.0).value, 2.0);
    EXPECT_DOUBLE_EQ(InterpolateAxisVal(a, b, 1.0).value, 6.0);
    EXPECT_DOUBLE_EQ(InterpolateAxisVal(a, b, 0.25).value, 3.0);
    EXPECT_DOUBLE_EQ(InterpolateAxisVal(b, a, 0.25).value, 5.0);
    EXPECT_EQ(InterpolateAxisVal(a, b, 0.5).info, info);
  }
}

}  // namespace
