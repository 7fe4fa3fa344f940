/*
 * Drives the evaluation stacks by hand, standing in for the record loop: a test places the running
 * frame on a record, opens a numeric or logic stack with a destination, pushes items and operands,
 * and calls ReduceStacks. A stack whose items are complete hands its result to its destination and
 * closes, and the checks look at where that result went: a jump, a variable, a call argument or
 * output text. The definition, call stack, string destinations, line buffer and run values are
 * global, so the fixture resets state around each test, and tests that touch output or post
 * variables also clear those themselves.
 */
#include "post/interp/eval_stacks.h"

#include <gtest/gtest.h>

#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/interp/destinations.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

// Reads its operands with at(), so an evaluation before both have arrived throws instead of
// reading past the end. The result carries no axis, even if an operand had one.
struct Plus : PostMathOperator {
  MathVal Evaluate(const std::vector<MathVal>& o) const override { return {o.at(0).value + o.at(1).value, nullptr}; }
};
struct Times : PostMathOperator {
  MathVal Evaluate(const std::vector<MathVal>& o) const override { return {o.at(0).value * o.at(1).value, nullptr}; }
};

// A root segment of 25 command records (command = 2000 + index, outside the built-in range so
// the record loop dispatches none of them) and a segment 3 with a numeric
// and a boolean argument.
class Stacks : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    auto def = std::make_shared<PostProcessor>();
    ProgSub root{0, "", 0, {}, {}};
    for (int32_t i = 0; i < 25; ++i) root.commands.push_back({2000 + i, i, kRecCommand, 0, 0.0});
    def->code[0] = root;
    // Mixed-case parameter names, so that the call test can show arguments being stored under
    // upper-case keys. The boolean type of the second parameter makes the call collect it on a
    // logic stack rather than a numeric one.
    def->code[3] = ProgSub{3, "Feed", 0, {{"feedRate", 0}, {"flag", kProgSubBoolean}}, {{7, 0, kRecCommand, 0, 0.0}}};
    def->code[4] = ProgSub{4, "", 0, {}, {{8, 0, kRecCommand, 0, 0.0}}};
    // With this option a called frame gets numeric stacks of its own; without it the callee would
    // share the caller's.
    def->CompiledOptions.prefixLogicalOperators = true;
    PostFormPtr() = def;
    // The definition must be installed first, because this enters segment 0 of whatever
    // PostFormPtr holds and throws if there is none.
    StartRootSegment();
    ClearStringDestinations();
  }
  void TearDown() override {
    // Frames point at segments inside the definition without owning them, so they have to go
    // before the definition is released.
    ClearCallStack();
    PostFormPtr().reset();
    ClearStringDestinations();
    posttest::ResetPostToFreshState();
  }
  // As the record loop does before it dispatches record i of the running frame.
  // The record is one of the test's own, kept until the next call.
  static void At(int32_t index, int32_t command, int64_t jumpLocation) {
    // Static because the frame keeps only the record's address, which would dangle after the
    // return if this were a local. Each call overwrites the same object, so a frame placed earlier
    // sees the new contents too.
    static ProgCommand record;
    PostProgFunction* f = GetCurFrame();
    f->recordIndex = index;
    record = {command, 0, kRecCommand, jumpLocation, 0.0};
    f->currentRecord = &record;
  }
};

// Models a condition at record 10 whose guarded block starts at 14 and ends before 20. The loop
// advances the index by one before it reads a record, so a jump leaves the index one short of its
// target: 19 leads to record 20, and 13 to record 14.
TEST_F(Stacks, LogicalTestsShortCircuitAndJumpPastTheirBlock) {
  struct Case {
    int32_t op;
    bool a, b;
    // False for "and" with a false first operand and for "or" with a true one, where the first
    // operand alone decides the result.
    bool readsB;
    int32_t indexAfter;  // the record index after the expression settles
  };
  const Case cases[] = {
      {kLogicAnd, false, false, false, 19},  // skipped: record 20 runs next
      {kLogicAnd, true, true, true, 13},     // the guarded block at 14 runs
      {kLogicAnd, true, false, true, 19},
      {kLogicOr, true, false, false, 13},    // resolved: jumps to the block at once
      {kLogicOr, false, true, true, 13},
      {kLogicOr, false, false, true, 19},
  };
  for (const Case& c : cases) {
    StartRootSegment();
    At(10, 388, 20);
    OpenLogicStack(ConditionalJumpDestination{20});
    GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
    ReduceStacks();
    At(11, c.op == kLogicAnd ? 390 : 391, 14);
    GetCurLogicStack(GetCurFrame())->PushItem(c.op);
    ReduceStacks();
    At(12, 500, 0);
    GetCurLogicStack(GetCurFrame())->AddOperand(c.a);
    ReduceStacks();
    // An unchanged index means that the first operand did not decide the result and the second is
    // due. After a short circuit the index has moved to 19 or 13 and the stack is already closed,
    // so there is no item left to feed.
    if (GetCurFrame()->recordIndex == 12) {
      ASSERT_TRUE(c.readsB) << c.op << c.a;
      At(13, 501, 0);
      GetCurLogicStack(GetCurFrame())->AddOperand(c.b);
      ReduceStacks();
    } else {
      EXPECT_FALSE(c.readsB) << c.op << c.a;
    }
    EXPECT_EQ(GetCurFrame()->recordIndex, c.indexAfter) << c.op << c.a << c.b;
    EXPECT_TRUE(GetCurFrame()->logicStacks->empty());
  }
}

// With a jump target the loop would skip the record of the second operand. Here the target is 0,
// so that operand does arrive, and the item throws rather than ignoring it or changing its result.
TEST_F(Stacks, AResolvedItemWithoutAJumpTargetRefusesItsSecondOperand) {
  At(5, 388, 0);
  OpenLogicStack(ConditionalJumpDestination{0});
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicAnd);
  GetCurLogicStack(GetCurFrame())->AddOperand(false);
  EXPECT_EQ(GetCurFrame()->recordIndex, 5);  // a target of 0 moves nothing
  try {
    GetCurLogicStack(GetCurFrame())->AddOperand(true);
    ADD_FAILURE() << "second operand accepted";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Read of second logical parameter when argument is already resolved");
  }
}

// Uses the items directly, without a stack or destination, to check when an item counts as
// complete and what it yields.
TEST_F(Stacks, NotAndIdentityNeedOneOperand) {
  PostLogicItem n{kLogicNot};
  n.AddOperand(true);
  EXPECT_TRUE(n.IsComplete());
  EXPECT_FALSE(n.Evaluate());
  PostLogicItem i{kLogicIdentity};
  EXPECT_FALSE(i.IsComplete());
  i.AddOperand(true);
  EXPECT_TRUE(i.Evaluate());
}

// Evaluates 2 + 3 * 4 in prefix order. Plus takes 2 and then waits for Times, which has only 3 at
// the first check, so nothing is delivered. The operand 4 completes Times to 12, Plus to 14 and
// the passthrough item beneath them, and the destination receives 14 a single time.
TEST_F(Stacks, APrefixExpressionSettlesIntoItsDestinationOnce) {
  std::vector<double> delivered;
  auto axis = std::make_shared<MathAxisInfo>(MathAxisInfo{"X", 2, 0});
  std::shared_ptr<const MathAxisInfo> deliveredAxis;
  At(3, 42, 0);
  OpenMathStack([&](PostMathStack& s) {
    // Still 42 although record 60 has since overwritten the shared test record: the stack keeps
    // the command that was current when it was opened.
    EXPECT_EQ(s.GetCallingCommand().id, 42);
    const MathVal v = s.PopResult();
    delivered.push_back(v.value);
    deliveredAxis = v.axis;
    // Taking the result also clears the calling command, so a destination that needs it must read
    // it before PopResult.
    EXPECT_EQ(s.GetCallingCommand().id, -1);
  });
  PushPassthroughItem();
  // A passthrough item without an operand is incomplete, so settling leaves the stack open.
  ReduceStacks();
  EXPECT_TRUE(delivered.empty());
  At(4, 60, 0);
  GetCurMathStack(GetCurFrame())->PushItem(std::make_shared<Plus>());
  PushMathOperand({2.0, nullptr});
  GetCurMathStack(GetCurFrame())->PushItem(std::make_shared<Times>());
  PushMathOperand({3.0, nullptr});
  ReduceStacks();
  EXPECT_TRUE(delivered.empty());
  PushMathOperand({4.0, nullptr});
  ReduceStacks();
  EXPECT_EQ(delivered, std::vector<double>{14.0});
  EXPECT_TRUE(GetCurFrame()->mathStacks->empty());

  // An axis value passes through with its axis; surplus operands make an item complete.
  OpenMathStack([&](PostMathStack& s) {
    const MathVal v = s.PopResult();
    delivered.push_back(v.value);
    deliveredAxis = v.axis;
  });
  PushPassthroughItem();
  PushMathOperand({1.5, axis});
  // The surplus operand neither replaces the first nor blocks completion: 1.5 and its axis are
  // delivered and 9.0 is dropped.
  PushMathOperand({9.0, nullptr});
  ReduceStacks();
  EXPECT_EQ(delivered.back(), 1.5);
  // Compares shared pointers, so the very same axis object must come through, not an equal copy.
  EXPECT_EQ(deliveredAxis, axis);
}

TEST_F(Stacks, NumberOutputOpensOnlyWithoutAnyMathStack) {
  At(2, 61, 0);
  BeginNumberOutput();
  ASSERT_EQ(GetCurFrame()->mathStacks->size(), 1u);
  // The one item was pushed by BeginNumberOutput itself, so the operand can follow directly.
  EXPECT_EQ(GetCurMathStack(GetCurFrame())->items.size(), 1u);
  EXPECT_EQ(GetCurMathStack(GetCurFrame())->GetCallingCommand().id, 61);
  PushMathOperand({5.0, nullptr});
  ReduceStacks();  // printed (through the built-ins' number formats) and gone
  EXPECT_TRUE(GetCurFrame()->mathStacks->empty());
  OpenMathStack(NullOutputDestination{});
  BeginNumberOutput();  // a stack without items still counts
  EXPECT_EQ(GetCurFrame()->mathStacks->size(), 1u);
  EXPECT_TRUE(GetCurMathStack(GetCurFrame())->items.empty());
  GetCurFrame()->mathStacks->clear();
}

TEST_F(Stacks, SegmentArgumentsAreCollectedInTheCallerThenTheFrameIsEntered) {
  At(0, 3, 0);
  CallCodeSegment({3, 0, kRecFunction, 0, 0.0});
  EXPECT_EQ(GetCallDepth(), 1);
  ASSERT_EQ(GetCurFrame()->mathStacks->size(), 1u);
  auto axis = std::make_shared<MathAxisInfo>(MathAxisInfo{"Z", 1, 0});
  // No item is pushed here because the call has already placed one for its first parameter.
  // Completing it opens the stack for the next parameter, and the callee's frame is entered only
  // after the last one.
  PushMathOperand({12.5, axis});
  ReduceStacks();
  EXPECT_EQ(GetCallDepth(), 1);
  ASSERT_EQ(GetCurFrame()->logicStacks->size(), 1u);  // the boolean argument is next
  GetCurLogicStack(GetCurFrame())->AddOperand(true);
  ReduceStacks();
  ASSERT_EQ(GetCallDepth(), 2);
  const PostProgFunction* called = GetCurFrame();
  EXPECT_EQ(ProgCallstack().back(), "Feed");
  ASSERT_EQ(called->arguments.count("FEEDRATE"), 1u);
  EXPECT_EQ(called->arguments.at("FEEDRATE").value, 12.5);
  // Boolean arguments are stored as numbers, true as 1.0.
  EXPECT_EQ(called->arguments.at("FLAG").value, 1.0);
  // Standing before the first record, so the next step runs record 0 of the segment.
  EXPECT_EQ(called->recordIndex, -1);

  // A segment without arguments is entered in the record that calls it.
  ClearCallStack();
  StartRootSegment();
  CallCodeSegment({4, 0, kRecFunction, 0, 0.0});
  EXPECT_EQ(GetCallDepth(), 2);
  EXPECT_EQ(ProgCallstack().back(), "");
  EXPECT_TRUE(GetCurFrame()->mathStacks->empty());
  // Without a pending call a stored argument is ignored.
  StoreFunctionArgument(1.0);
  EXPECT_EQ(GetCallDepth(), 2);
}

// Target 18 leaves the index at 17, and the step then runs record 18, command 2018. Target 0 means
// no jump: the index stays at 5 and the step runs record 6, command 2006.
TEST_F(Stacks, AFalseConditionContinuesAtItsTarget) {
  for (int32_t target : {18, 0}) {
    StartRootSegment();
    At(5, 388, target);
    OpenLogicStack(ConditionalJumpDestination{target});
    GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
    GetCurLogicStack(GetCurFrame())->AddOperand(false);
    ReduceStacks();
    ProcessFile();
    EXPECT_EQ(GetCurFrame()->currentRecord->command, target > 0 ? 2000 + target : 2006) << target;
  }
}

TEST_F(Stacks, DestinationsStoreInTheFrame) {
  At(1, 50, 0);
  OpenMathStack(VariableSetDestination{"depth", true, false});
  PushPassthroughItem();
  PushMathOperand({-0.5, nullptr});
  // Opened while the first stack is complete but not yet settled; the one ReduceStacks call below
  // delivers both.
  OpenMathStack(FunctionReturnDestination{});
  PushPassthroughItem();
  PushMathOperand({7.0, nullptr});
  ReduceStacks();
  // A local variable keeps its name as written, unlike a global one, which is stored in upper
  // case.
  EXPECT_EQ(GetCurFrame()->localVariables.at("depth"), -0.5);
  EXPECT_EQ(GetCurFrame()->returnValue, 7.0);
  OpenLogicStack(FlagSetDestination{true, "done"});
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicNot);
  GetCurLogicStack(GetCurFrame())->AddOperand(false);
  OpenLogicStack(RotaryInterpolationOverrideDestination{true});
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
  GetCurLogicStack(GetCurFrame())->AddOperand(true);
  ReduceStacks();
  EXPECT_TRUE(GetCurFrame()->localFlags.at("done"));
  EXPECT_TRUE(PostFormPtr()->formInfo.supportPolarMilling);
  EXPECT_FALSE(PostFormPtr()->formInfo.supportCylindricalUnwrap);
}

// The same destinations with their local switch off: the values must reach the post variables and
// leave the frame's own maps empty.
TEST_F(Stacks, GlobalDestinationsStoreInThePostVariablesUnderTheUpperCaseName) {
  ClearPostVariables();
  At(1, 840, 0);
  OpenMathStack(VariableSetDestination{"depth", false, false});
  PushPassthroughItem();
  PushMathOperand({-0.5, nullptr});
  OpenLogicStack(FlagSetDestination{false, "done"});
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
  GetCurLogicStack(GetCurFrame())->AddOperand(true);
  ReduceStacks();
  EXPECT_EQ(GetPostNumber("DEPTH"), -0.5);
  EXPECT_TRUE(GetPostFlag("DONE"));
  EXPECT_TRUE(GetCurFrame()->localVariables.empty());
  EXPECT_TRUE(GetCurFrame()->localFlags.empty());
  ClearPostVariables();
}

// The text is itself used as the format. For 3.25 the optional third decimal writes nothing, and
// the optional leading places add no padding.
TEST_F(Stacks, FormattedNumbersCompileAFormatTextThatNamesNoFormat) {
  PostFiles().lineBuffer.clear();
  OpenMathStack(FormatedNumberDestination{"##0.00#"});
  PushPassthroughItem();
  PushMathOperand({3.25, nullptr});
  ReduceStacks();
  EXPECT_EQ(PostFiles().lineBuffer, "3.25");
  PostFiles().lineBuffer.clear();
}

// Each destination takes exactly one text and is then gone: "G0" goes to the second, "X1." to the
// first, and "Y2." finds none left and reaches the line buffer.
TEST_F(Stacks, StringDestinationsTakeTheNextTextsLastPushedFirst) {
  PostFiles().lineBuffer.clear();
  std::vector<std::string> first, second;
  PushStringDestination([&](const std::string& t) { first.push_back(t); });
  PushStringDestination([&](const std::string& t) { second.push_back(t); });
  Add("G0", true);  // raw output is captured as well
  Add("X1.", false);
  Add("Y2.", false);
  EXPECT_EQ(second, std::vector<std::string>{"G0"});
  EXPECT_EQ(first, std::vector<std::string>{"X1."});
  EXPECT_EQ(PostFiles().lineBuffer, "Y2.");
  PostFiles().lineBuffer.clear();
}

TEST_F(Stacks, AxisLabelValuesAreWrittenInOutputFormUnderTheirLabel) {
  PostFiles().lineBuffer.clear();
  TakePostKinematicTree(nullptr);  // outside a run
  ResetAxisWordState();
  // If the factor were applied, 1.5 would come out as 38.1 when multiplied or about 0.059 when
  // divided, so a wrong conversion shows in the text.
  PostRun().unitFactor = 25.4;  // would scale a value in part units; this one is in output form
  auto x = std::make_shared<CPostAxisOutputInfo>();
  x->name = "X";
  x->axisNode = output_test::Linear("X", 0, 0, {1, 0, 0});
  // All four labels are alike, so the match does not depend on whether the motion is feed or
  // rapid, absolute or incremental.
  x->labels.feed = x->labels.rapid = x->labels.feedInc = x->labels.rapidInc = "X";
  x->labels.feedFormat = x->labels.rapidFormat = CompileFormat("###0.0##");
  PostOutputMode().outputs = {x};
  struct Case {
    const char* label;
    int32_t mode;
    const char* written;
  };
  // Outside a run the machine stands at 0: mode 1 always writes, mode 0 only a moved axis.
  for (const Case& c : {Case{"X", 1, "X1.5"}, Case{"Q", 1, ""}, Case{"X", 0, "X1.5"}}) {
    OpenMathStack(AxisLabelDestination{c.label, c.mode});
    PushPassthroughItem();
    PushMathOperand({1.5, nullptr});
    ReduceStacks();
    EXPECT_EQ(PostFiles().lineBuffer, c.written) << c.label << " " << c.mode;
    PostFiles().lineBuffer.clear();
  }
  ResetAxisWordState();
  PostOutputMode().Reset();
  PostRun() = PostRunValues{};
}

}  // namespace
