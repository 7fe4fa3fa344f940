// The repeat loops of the post's operation: their counts, their steps and their nesting order.
#include "post/flow/post_repeat_loops.h"

#include <gtest/gtest.h>

#include <string>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_exception.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

class RepeatLoops : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    ResetBuiltinState();
    ClearPostLoopState();
    // Operation 4: a contour cut in three depth passes, the operation the post works on.
    MakeOp(4, Contour(3, 0.1), 1);
    CurGlobalOp() = PostOpInstance{4, 1};
    PostOpActive = true;
  }
  void TearDown() override {
    ClearPostLoopState();
    ResetBuiltinState();
    PostFlowReplayTest::TearDown();
  }
  static std::string ErrorOf(void (*fn)()) { return PostErrorOf(fn); }
};

}  // namespace

TEST_F(RepeatLoops, TheDepthLoopStepsThroughItsPassesAndEndsAtIndexZero) {
  ASSERT_EQ(PostOpDepthRepeatCount(), 3);
  EachRep();
  for (bool want : {true, true, false}) EXPECT_EQ(NextRep(), want);
  EXPECT_EQ(GetPostLoopState().depthIndex, 0);
  EXPECT_EQ(GetPostLoopState().inRepeatLoop, 0);
  // A break ends the loop at its next step.
  EachRep();
  PostLoopEnded = true;
  EXPECT_FALSE(NextRep());
  PostLoopEnded = false;
  EXPECT_FALSE(InAnyPostLoop(GetPostLoopState()));
}

TEST_F(RepeatLoops, TheOperationWithoutRepeatsRunsEachLoopOnce) {
  CurGlobalOp() = PostOpInstance{1, 1};  // one depth pass, no pattern, no rotations
  EachRotation();
  EachFeatPass2();
  EachRep();
  EXPECT_FALSE(NextRep());
  EXPECT_FALSE(NextFeatPass2());
  EXPECT_EQ(GetPostLoopState().inRotationLoop, 1);  // the rotation loop stays until its own end
  EXPECT_FALSE(NextRotation());
  EXPECT_FALSE(InAnyPostLoop(GetPostLoopState()));
}

TEST_F(RepeatLoops, LoopsThatNestTheWrongWayAreRefused) {
  struct Case {
    void (*setup)();
    void (*call)();
    const char* error;
  };
  const Case cases[] = {
      {[] { EachRep(); }, [] { EachRotation(); }, "Invalid to call EachRotation within another loop"},
      {[] { EachRotation(); }, [] { EachRotation(); }, "Invalid to call EachRotation within another loop"},
      {[] {}, [] { NextRotation(); }, "Invalid to call NextRotation without first calling EachRotation"},
      {[] { EachRotation(); EachRep(); }, [] { NextRotation(); }, "Invalid to call NextRotation within another loop"},
      {[] { EachRep(); }, [] { EachFeatPass2(); },
       "Invalid to begin a pass 2 EachFeat loop without finishing prior loop"},
      {[] {}, [] { NextFeatPass2(); }, "Invalid to call NextFeat in pass 2 without first calling EachFeat in pass 2"},
      {[] { EachFeatPass2(); EachRep(); }, [] { NextFeatPass2(); },
       "Invalid to call NextFeat in pass 2 within a repeat loop"},
      {[] { EachRep(); }, [] { EachRep(); }, "Invalid to call EachRep loop without finishing prior loop"},
      {[] {}, [] { NextRep(); }, "Invalid to call NextRep without first calling EachRep"},
      // The allowed nesting: a repeat loop in an origin loop in a rotation loop.
      {[] { EachRotation(); EachFeatPass2(); }, [] { EachRep(); }, ""},
  };
  for (const Case& c : cases) {
    ClearPostLoopState();
    c.setup();
    EXPECT_EQ(ErrorOf(c.call), c.error) << (&c - cases);
  }
}

TEST_F(RepeatLoops, TheRepeatBuiltInsStepTheDepthLoopAndAskItsStatesAfresh) {
  // Operation 3 of the replayed part, cut in three depth passes, the one the post stands on.
  OpWithPath(3, Contour(3, 0.1), 2, {Move(kFeatLine, {5, 0, -0.1}, {6, 0, -0.1})});
  ClearFlowOpLists();
  ClearPostItrData();
  ASSERT_TRUE(InitPostItrData());
  CurGlobalOp() = PostOpInstance{3, 1};
  GoToOpStart({2, 1}, {3, 1});
  const PostFlowHooks saved = GetPostFlowHooks();
  InstallRepeatLoopHooks();
  AxisStateRecord filled;
  filled.axisValues.push_back({"Z", -0.1});
  OpenRepeatLoop();
  EXPECT_EQ(GetStepState(17).position.ZPassIndex, 0);  // the first pass's section is walked
  SetStepState(28, filled);
  EXPECT_TRUE(NextRepeatStep());
  EXPECT_FALSE(IsStepStateFilled(28));  // a loop-level state
  // The walk stands in the second pass's section.
  EXPECT_EQ(GetStepState(17).position.ZPassIndex, 1);
  EXPECT_EQ(GetStepState(17).op.op, 3);
  EXPECT_TRUE(NextRepeatStep());
  SetStepState(28, filled);
  EXPECT_FALSE(NextRepeatStep());
  EXPECT_TRUE(IsStepStateFilled(28));  // the loop's end keeps what its last pass found
  SetPostFlowHooks(saved);
  ClearStepStates();
}
