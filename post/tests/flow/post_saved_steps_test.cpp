// Saved steps of a stepper post over the replayed posting-flow part: a step saved under a name
// puts the post back where it stood, as often as asked, and only in a stepper post.
#include "post/flow/post_saved_steps.h"

#include <gtest/gtest.h>

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/repeat_data.h"
#include "post/flow/post_step_states.h"
#include "post/run/event_jumps.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

using Korvanex::PostEngine::PostFormPtr;
using Korvanex::PostEngine::PostProcessor;

class SavedStepsTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostFormPtr()->formInfo.useStepLoops = true;
    ClearSavedSteps();
    InitPostIterators();
  }
  void TearDown() override {
    ClearSavedSteps();
    ClearStepStates();
    ClearPostLoopState();
    ClearRepeats();
    SetEventJumpFlags(EventJumpFlags{});
    PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  static AxisStateRecord WithX(double x) {
    AxisStateRecord rec;
    rec.axisValues.push_back({"X", x});
    return rec;
  }
  // The post walks on: the iterator, the operation pair, the finished flag, a stepper state, the
  // repeat position and the repeat data all change.
  static void WalkOn() {
    PostMainItr()->Next();
    PostMainItr()->Next();
    CurGlobalOp() = {3, 1};
    CurWhichOp() = {3, 1};
    PrevGlobalOp() = PrevWhichOp() = {2, 1};
    PostOpDone = true;
    SetStepState(17, WithX(9));
    GetPostLoopState().depthIndex = 0;
    ClearRepeats();
    SetEventJumpFlags(EventJumpFlags{false, true, false, false});
  }
};

}  // namespace

TEST_F(SavedStepsTest, ARestoredStepPutsThePostBackWhereItWasSavedAsOftenAsAsked) {
  ASSERT_TRUE(PostMainItr()->Next());
  ASSERT_TRUE(PostMainItr()->Next());
  const double stepAtSave = PostMainItr()->CurState().stepNumber;
  CurGlobalOp() = CurWhichOp() = {1, 1};
  PrevGlobalOp() = PrevWhichOp() = {0, 1};
  PostOpDone = false;
  SetStepState(17, WithX(1.5));
  GetPostLoopState().depthIndex = 2;
  EnterRepeat("DEPTH");
  SetRepeatValue("Z", -0.25);
  // Mid-hole, just past a repeat's end marker, with the canned path walked out.
  const EventJumpFlags flagsAtSave{true, false, true, true};
  SetEventJumpFlags(flagsAtSave);
  SaveStep("here");
  for (const char* name : {"HERE", "Here"}) {
    SCOPED_TRACE(name);
    WalkOn();
    ASSERT_NE(PostMainItr()->CurState().stepNumber, stepAtSave);
    RestoreStep(name);
    EXPECT_DOUBLE_EQ(PostMainItr()->CurState().stepNumber, stepAtSave);
    EXPECT_EQ(CurGlobalOp().op, 1);
    EXPECT_EQ(CurWhichOp().op, 1);
    EXPECT_EQ(PrevGlobalOp().op, 0);
    EXPECT_EQ(PrevWhichOp().op, 0);
    EXPECT_FALSE(PostOpDone);
    ASSERT_EQ(GetStepState(17).axisValues.size(), 1u);
    EXPECT_DOUBLE_EQ(GetStepState(17).axisValues[0].value, 1.5);
    EXPECT_EQ(GetPostLoopState().depthIndex, 2);
    EXPECT_EQ(CurrentRepeatName(), "DEPTH");  // the open repeats come back too
    EXPECT_DOUBLE_EQ(GetRepeatValue("Z"), -0.25);
    EXPECT_EQ(GetEventJumpFlags(), flagsAtSave);
  }
  // Saving again under the name replaces the snapshot.
  WalkOn();
  const double later = PostMainItr()->CurState().stepNumber;
  SaveStep("HeRe");
  ASSERT_TRUE(PostMainItr()->Next());
  RestoreStep("here");
  EXPECT_DOUBLE_EQ(PostMainItr()->CurState().stepNumber, later);
  EXPECT_EQ(CurGlobalOp().op, 3);
}

TEST_F(SavedStepsTest, OnlyStepsSavedSinceTheLastClearAreFoundAndOnlyStepperPostsHaveThem) {
  SaveStep("Tool");
  EXPECT_EQ(PostErrorOf([] { RestoreStep("probe"); }), "RestoreStep: step named 'probe' not found");
  EXPECT_EQ(PostErrorOf([] { RestoreStep("TOOL"); }), "");
  ClearSavedSteps();
  EXPECT_EQ(PostErrorOf([] { RestoreStep("Tool"); }), "RestoreStep: step named 'Tool' not found");
  SaveStep("Tool");
  PostFormPtr()->formInfo.useStepLoops = false;
  EXPECT_EQ(PostErrorOf([] { SaveStep("Tool"); }), "Saved steps can't be used in non-stepper posts");
  EXPECT_EQ(PostErrorOf([] { RestoreStep("Tool"); }), "Saved steps can't be used in non-stepper posts");
  forceUseStepLoops = true;  // the posting preference that forces step loops
  EXPECT_EQ(PostErrorOf([] { RestoreStep("Tool"); }), "");
  forceUseStepLoops = false;
}
