// The post's feature loop over a turning operation's stored canned-cycle path: in canned-path
// mode the toolpath iterator walks the path's elements as the states 16 to 18 while the main
// iterator stays at the operation's start.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/output/output_fixture.h"

namespace {

class CannedPathWalk : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    // A post that writes X, Y and Z of the flow's axis set.
    auto def = output_test::XYZPost();
    output_test::PE::PostFormPtr() = def;
    ResetBuiltinState();
    ClearStepStates();
    ClearPostLoopState();
    InitPostIterators();
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{1, 1};
    PrevGlobalOp() = PostOpInstance{0, 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({0, 1}, {1, 1});
  }
  void TearDown() override {
    EndPostWalk();
    output_test::PE::PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  static bool Near(const TPt3d& a, const TPt3d& b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
  }
  static TPt3d End(int32_t state) { return GetStepState(state).feat.feature.end(); }
};

}  // namespace

TEST_F(CannedPathWalk, TheWalkStepsThroughTheStoredCannedPathWithoutMovingTheMainIterator) {
  StoreCannedPath({Move(kFeatLine, {1, 0, 0}, {1, 0, -1}), Move(kFeatLine, {1, 0, -1}, {5, 0, -1}),
                   Move(kFeatLine, {5, 0, -1}, {5, 0, 0}), Move(kFeatRapid, {5, 0, 0}, {1, 0, 0})});
  ASSERT_TRUE(SetCannedPathMode());
  ResetToolpathIterator();
  ASSERT_TRUE(HasToolpathIterator());
  EXPECT_TRUE(InCannedPathWalk());
  const FlowPos mainAt = PostMainItr()->CurPos();

  // Before the first move, on it, and the next one ahead.
  EXPECT_TRUE(Near(End(22), {1, 0, 0}));
  EXPECT_TRUE(Near(End(16), {1, 0, 0}));
  EXPECT_TRUE(Near(End(17), {1, 0, -1}));
  EXPECT_EQ(int32_t(GetStepState(17).feat.feature.type), kFeatLine);
  EXPECT_EQ(GetStepState(17).feat.op.op, 1);
  EXPECT_TRUE(Near(End(18), {5, 0, -1}));

  // Five elements: every element read from the path advances the step number by a fifth.
  const double firstStep = GetStepState(17).stepNumber;
  const std::vector<TPt3d> ends = {{5, 0, -1}, {5, 0, 0}, {1, 0, 0}};
  std::vector<TPt3d> walked;
  std::vector<double> steps;
  while (ToolpathIteratorNext() && walked.size() < 10) {
    walked.push_back(End(17));
    steps.push_back(GetStepState(17).stepNumber);
    EXPECT_TRUE(Near(End(16), walked.size() == 1 ? TPt3d{1, 0, -1} : walked[walked.size() - 2]));
  }
  ASSERT_EQ(walked.size(), ends.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_TRUE(Near(walked[i], ends[i])) << i;
    EXPECT_NEAR(steps[i], firstStep + (i == 0 ? 0.0 : 0.2 * double(i)), 1e-9) << i;
  }
  EXPECT_EQ(int32_t(GetStepState(17).feat.feature.type), kFeatRapid);
  EXPECT_FALSE(IsStepStateFilled(18));
  EXPECT_TRUE(ToolpathIteratorAtEnd());
  EXPECT_TRUE(FlowPosBefore(mainAt, PostMainItr()->CurPos()) == false &&
              FlowPosBefore(PostMainItr()->CurPos(), mainAt) == false);

  // Leaving the operation ends the walk.
  OperationChangeSteps(false);
  EXPECT_FALSE(InCannedPathWalk());
}

TEST_F(CannedPathWalk, WithoutAStoredCannedPathThereIsNothingToWalk) {
  ASSERT_TRUE(SetCannedPathMode());
  ResetToolpathIterator();
  EXPECT_TRUE(InCannedPathWalk());
  EXPECT_FALSE(IsStepStateFilled(18));
  EXPECT_FALSE(ToolpathIteratorNext());
}

TEST_F(CannedPathWalk, OutsideCannedPathModeTheOperationsStepsAreWalked) {
  StoreCannedPath({Move(kFeatLine, {1, 0, 0}, {1, 0, -1})});
  ResetToolpathIterator();
  EXPECT_FALSE(InCannedPathWalk());
  // The contour's own toolpath: its first line ends at (2, 0, -0.1).
  bool reachedContour = Near(End(17), {2, 0, -0.1});
  for (int n = 0; !reachedContour && n < 50 && ToolpathIteratorNext(); ++n) reachedContour = Near(End(17), {2, 0, -0.1});
  EXPECT_TRUE(reachedContour);
}
