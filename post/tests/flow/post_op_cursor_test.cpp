#include "post/flow/post_op_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_step_states.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_bridge.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

class PostOpCursorTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    ResetBuiltinState();
    for (int16_t op : {1, 2, 3}) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->postOp->tool = op == 3 ? 2 : 1;
      rec->postOp->rpm2 = 1000 * op;
      rec->postOp->spindleDir2 = 1;
      PostOpRecords()[OpInstID{op, 1}] = rec;
    }
    saved_ = GetPostFlowHooks();
    InstallPostOpCursorHooks();
    PostOpProgress() = PostOpProgressState{};
  }
  void TearDown() override {
    SetPostFlowHooks(saved_);
    ClearNamedPostFunctions();
    PostOpRecords().clear();
    ResetBuiltinState();
    PostPrevOpMemory() = PrevOpMemory{};
    PostOpProgress() = PostOpProgressState{};
    SetPostDialogForm(PostDialogForm{});
    PostFlowReplayTest::TearDown();
  }
  static OpInstID Cur() { return {BuiltinState().iGlobalOp.first.op, BuiltinState().iGlobalOp.first.inst}; }
  static OpInstID Prev() { return {BuiltinState().iGlobalOp.second.op, BuiltinState().iGlobalOp.second.inst}; }
  PostFlowHooks saved_;
};

TEST_F(PostOpCursorTest, TheLoopWalksTheFlowInOrderAndStopsAtTheLastOperation) {
  RestartOpLoop();
  EXPECT_EQ(Cur().op, 1);
  // The operation start put the programmed spindle into the running values.
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).rpm), 1000);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).spindleDir), 1);
  for (int16_t want : {2, 3}) {
    ASSERT_TRUE(AdvanceToNextOp(true)) << want;
    EXPECT_EQ(Cur().op, want);
    EXPECT_EQ(Prev().op, want - 1);
    EXPECT_EQ(BuiltinState().iWhichOp.first.op, want);
  }
  EXPECT_EQ(PostPrevOpMemory().tool, 1);  // what leaving operation 2 remembered
  EXPECT_FALSE(AdvanceToNextOp(true));
  EXPECT_EQ(Cur().op, 3);
  EXPECT_EQ(Prev().op, 3);
  EXPECT_EQ(PostPrevOpMemory().tool, 1);  // nothing is remembered when nothing follows
}

TEST_F(PostOpCursorTest, AGetNextOpCallbackChoosesTheNextOperation) {
  ASSERT_TRUE(AddPostNumberCallBack("GetNextOp", [](const char*) { return 7.9; }));
  // The part has no operation 7: the cursor takes it, and the move of the iterator to its start
  // finds no approach for it.
  EXPECT_THROW(AdvanceToNextOp(true), CPostException);
  EXPECT_EQ(Cur().op, 7);
  EXPECT_EQ(Cur().inst, 1);
  ClearNamedPostFunctions();
  ASSERT_TRUE(AddPostNumberCallBack("GetNextOp", [](const char*) { return 0.5; }));
  EXPECT_FALSE(AdvanceToNextOp(true));  // below 1 ends the loop
  EXPECT_EQ(Cur().op, 7);
}

TEST_F(PostOpCursorTest, TheOperationThePostWorksOnFollowsTheLoopKind) {
  BuiltinState().iGlobalOp.first = PostOpInstance{3, 1};
  BuiltinState().iGlobalOp.second = PostOpInstance{2, 1};
  struct Case {
    bool active;
    int32_t kind;
    int16_t op;
  };
  // Outside the loop: the flow's first operation, none before the run filled the summaries.
  for (const Case& c : {Case{true, 5, 2}, Case{true, 1, 2}, Case{true, 0, 3}, Case{true, 6, 3}, Case{false, 5, 0}}) {
    PostOpActive = c.active;
    PostLoopKind = c.kind;
    EXPECT_EQ(GetPostCurOp().op, c.op) << c.active << " " << c.kind;
  }
  PostOpActive = false;
  PostLoopKind = 0;
}

// Boolean 424 asks the same of the post program.
TEST_F(PostOpCursorTest, TheLoopRangeBooleanAsksForMoreOperations) {
  const BuiltinBooleanFn more = BooleanBuiltin(424);
  ASSERT_NE(more, nullptr);
  RestartOpLoop();
  EXPECT_FALSE(more());
  PostOpDone = true;
  EXPECT_TRUE(more());
  PostLoopStartOp() = OpInstID{3, 1};  // the loop restarts after the last operation: none follows
  EXPECT_FALSE(more());
  PostOpDone = false;
}

TEST_F(PostOpCursorTest, MoreOperationsAfterTheLoopStart) {
  RestartOpLoop();
  // The search from the loop start finds operation 1, which the restart already found.
  EXPECT_FALSE(HasMoreOps());
  PostOpDone = true;
  EXPECT_TRUE(HasMoreOps());
  PostOpDone = false;
}

}  // namespace

namespace {

// The feature loop places the cursor itself: on the operation of a state record as its first
// instance, the operation left becoming the previous one, and only when the current feature
// stands on another operation.
TEST_F(PostOpCursorTest, TheFeatureLoopPlacesTheCursorOnTheOperationOfItsState) {
  RestartOpLoop();
  AxisStateRecord rec;
  rec.op = OpInstID{3, 3};
  PlaceCursorOnOp(rec);
  EXPECT_EQ(Cur().op, 3);
  EXPECT_EQ(Cur().inst, 1);
  EXPECT_EQ(Prev().op, 1);
  EXPECT_EQ(BuiltinState().iWhichOp.first.op, 3);
  EXPECT_EQ(BuiltinState().iWhichOp.second.op, 1);
  EXPECT_TRUE(PostOpActive);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{3, 1}).rpm), 3000);  // the operation started
  struct Case {
    OpInstID feature;
    int16_t current, previous;
  };
  const Case cases[] = {{{3, 1}, 3, 1}, {{0, 1}, 3, 1}, {{2, 1}, 2, 3}, {{2, 2}, 2, 2}};
  for (const Case& c : cases) {
    AxisStateRecord feature;
    feature.op = c.feature;
    SetStepState(17, feature);
    FollowFeatureStateOp();
    EXPECT_EQ(Cur().op, c.current) << c.feature.op << "/" << c.feature.inst;
    EXPECT_EQ(Prev().op, c.previous) << c.feature.op << "/" << c.feature.inst;
  }
  ClearStepStates();
}

// The feature loop's moves count into the operation progress once a loop turned it on: a step per
// new operation number in the current flow, the bar at the operations met plus 1 of the table's
// three records plus 1; another instance of the same operation is no step.
std::vector<int32_t> g_bar;
TEST_F(PostOpCursorTest, ThePlacedCursorStepsTheFormsBarPerOperationOnceTheProgressIsOn) {
  g_bar.clear();
  PostDialogForm form;
  form.isUp = [] { return true; };
  form.progress = [](int32_t percent) { g_bar.push_back(percent); };
  SetPostDialogForm(form);
  const int32_t flows = PostRun().flowCount;
  PostRun().flowCount = 2;
  RestartOpLoop();
  const auto place = [](int16_t op, int32_t inst) {
    AxisStateRecord rec;
    rec.op = OpInstID{op, inst};
    PlaceCursorOnOp(rec);
  };
  place(3, 3);
  place(2, 1);
  EXPECT_TRUE(g_bar.empty()) << "no loop turned the progress on";
  StartOpLoopProgress();
  struct Step {
    int32_t flow;
    bool flowLoopStart, opLoopStart;
    int16_t op;
    int32_t inst;
    std::vector<int32_t> counts;
    std::vector<int32_t> bar;  // what this step adds
  };
  const Step steps[] = {
      {1, false, false, 3, 1, {1}, {50}},
      {1, false, false, 3, 2, {1}, {}},  // the same operation: no step
      {1, false, false, 9, 3, {2}, {75}},
      // The operation loop of flow 2 starts its own count; flow 1's stays in the sum.
      {2, false, true, 1, 1, {2, 1}, {100}},
      {2, false, false, 2, 1, {2, 2}, {100}},  // beyond the table: the bar stays full
      // The flow loop starts every flow's count again.
      {1, true, false, 3, 1, {1, 0}, {50}},
  };
  for (const Step& s : steps) {
    PostCurrentFlow() = s.flow;
    if (s.flowLoopStart) StartFlowOpProgress();
    if (s.opLoopStart) StartOpLoopProgress();
    g_bar.clear();
    place(s.op, s.inst);
    EXPECT_EQ(Cur().op, s.op);
    EXPECT_EQ(Cur().inst, 1);
    EXPECT_EQ(PostOpProgress().opCounts, s.counts) << "operation " << s.op << "/" << s.inst;
    EXPECT_EQ(g_bar, s.bar) << "operation " << s.op << "/" << s.inst;
  }
  PostCurrentFlow() = 1;
  PostRun().flowCount = flows;
  // A new run starts with the progress off.
  ResetPostFlowState();
  g_bar.clear();
  place(1, 1);
  EXPECT_TRUE(g_bar.empty());
}

// The spindle of the current state becomes the running spindle of a milling operation's record;
// the next operation start puts the programmed one back.
TEST_F(PostOpCursorTest, TheStatesToolSpindleBecomesTheRunningSpindle) {
  RestartOpLoop();
  AxisStateRecord s;
  s.toolSpindleSpeed = 2500.7;
  s.toolSpindleDir = 0;
  s.partSpindleSpeed = 99;
  s.axisValues.push_back({"X", 0});
  SetStepState(GetCurStepStateID(false, true), s);
  TakeStateSpindle();
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).rpm), 2500);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).spindleDir), 0);
  AxisStateRecord again;
  again.op = OpInstID{1, 1};
  PlaceCursorOnOp(again);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).rpm), 1000);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).spindleDir), 1);
  ClearStepStates();
}

// The running spindle is the state's speed without its fraction, cut towards zero on either
// side of it, and none for a speed that is not a number.
TEST_F(PostOpCursorTest, TheRunningSpindleIsTheStatesSpeedCutTowardsZero) {
  RestartOpLoop();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double speed;
    int32_t rpm;
  } cases[] = {{2500.7, 2500}, {2500.0, 2500}, {0.999, 0}, {-0.999, 0}, {-2500.7, -2500}, {-0.0, 0},
               {1e9 + 0.75, 1000000000}, {-1e9 - 0.75, -1000000000}, {std::nan(""), 0}, {inf, 0}, {-inf, 0}};
  for (const auto& c : cases) {
    AxisStateRecord s;
    s.toolSpindleSpeed = c.speed;
    s.axisValues.push_back({"X", 0});
    SetStepState(GetCurStepStateID(false, true), s);
    TakeStateSpindle();
    EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).rpm), c.rpm) << c.speed;
  }
  ClearStepStates();
}

}  // namespace

namespace {

TEST_F(PostOpCursorTest, FeatureStepsStartWhereTheMainIteratorStands) {
  InitPostIterators();
  PostProgItr& main = *PostMainItr();
  ASSERT_TRUE(main.Next());
  ASSERT_TRUE(main.Next());
  const double here = main.CurState().stepNumber;
  SetPostLimit(MakeOpPos(OpInstID{3, 1}, 1));  // the walk may run to the last operation's end
  StartFeatureSteps({});
  EXPECT_DOUBLE_EQ(GetStepState(17).stepNumber, here);
  ASSERT_TRUE(IsStepStateFilled(18));  // the next event
  EXPECT_GT(GetStepState(18).stepNumber, here);
  // The cursor stands on the operation of the run's start state, as its first instance.
  EXPECT_EQ(Cur().op, GetStepState(15).op.op);
  EXPECT_EQ(Cur().inst, 1);
  ClearStepStates();
}

}  // namespace

namespace {

// A new toolpath walk starts from the operation's own length offset, which the length-offset
// built-ins compare with.
TEST_F(PostOpCursorTest, ANewToolpathWalkTakesTheOperationsLengthOffset) {
  GetPostOpRecord(OpInstID{1, 1}).tlOffset = 7;
  RestartOpLoop();
  CodeState().LastToolOffset = 3;
  ResetToolpathIterator();
  EXPECT_EQ(CodeState().LastToolOffset, 7);
  ClearToolpathIteratorState();
  ClearStepStates();
}

}  // namespace
