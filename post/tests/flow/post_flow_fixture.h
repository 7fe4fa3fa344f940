#pragma once
// A part for the posting flow tests: on the shipped 3-axis mill, a contour (operation 1, tool
// 1), a drilling operation (2, tool 1) and a second contour (3, tool 2), replayed as a posting run
// replays them.
#include <gtest/gtest.h>

#include <vector>

#include "document/operations.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_hole_cycle.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/run/posting_run.h"
#include "post/tests/post_error_of.h"
#include "post/tests/fresh_post_state.h"

class PostFlowReplayTest : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    posttest::ResetPostToFreshState();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    MakeOperations();
    ASSERT_TRUE(ReplayForPosting());
  }
  // The part's operations, made after tool 1 is on the machine; a fixture with another part
  // makes its own.
  virtual void MakeOperations() {
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
    OpWithPath(2, Drill(0, 0.1, 1.0), 1, {Point({1, 1, -0.5}), Point({4, 1, -0.5})});
    MillTool(2, 1, 2);
    OpWithPath(3, Contour(1, 0), 2, {Move(kFeatLine, {5, 0, -0.1}, {6, 0, -0.1})});
  }
  // Replays the part's operations as a posting run does before it posts (no user break): what
  // the run's replay records of each operation (approach, retract, start).
  static bool ReplayForPosting() {
    ResetPostingRunState();
    ResetPostFlowState();
    ClearFlowOpLists();
    PostItrDataHooks hooks;
    hooks.userBreak = [] { return false; };
    SetPostItrDataHooks(hooks);
    CreateExpOps();
    return InitPostItrData();
  }
  // The post's walk as a run starts it: no built-in state, no stepper states, no loop, no
  // operation pair, the run's iterators at the program's start.
  static void StartPostWalk() {
    ResetBuiltinState();
    ClearStepStates();
    ClearPostLoopState();
    SetPostOpPair({0, 1}, {0, 1});
    InitPostIterators();
  }
  // What a walk started by StartPostWalk leaves behind: the toolpath iterators, the stepper
  // states, the loop, the operation pair and the built-in state.
  static void EndPostWalk() {
    ClearToolpathIteratorState();
    ClearStepStates();
    ClearPostLoopState();
    SetPostOpPair({0, 1}, {0, 1});
    ResetBuiltinState();
  }
  // Stores a canned path for operation 1: a tool-control element the walk skips, then moves.
  static void StoreCannedPath(const std::vector<CFeature>& moves) {
    CPath canned;
    ASSERT_TRUE(canned.open_ex(3, GetOpDataIndex(1), false, 1, 0));
    CFeature ctool;
    ctool.set_type(kFeatCTool);
    canned.append(ctool);
    for (const CFeature& f : moves) canned.append(f);
    ASSERT_TRUE(canned.close());
  }
  void TearDown() override {
    ClearHoleCycle();
    ReleasePostIterators();
    ClearFlowOpLists();
    SetStepperPostServices({});
    KillExpOps();
    ClearPostItrData();
    SetPostItrDataHooks(PostItrDataHooks{});
    posttest::ResetPostToFreshState();
    ReplayTest::TearDown();
  }
};
