// The hole positions of stepped drilling over the replayed posting-flow part: its drilling
// operation drills two holes from the clearance 1.0 to the R level 0.1, and the replay marks
// each hole's start and R level. The positions are read at those markers, from the marker
// itself or searched for forward within the operation's toolpath.
#include "post/builtins/hole_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/post_error_of.h"

namespace {

class HolePositions : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    def_ = output_test::XYZPost();
    def_->drillingInfo.stepperStyleDrills = 1;  // the hole markers reach the walk
    def_->formInfo.allowCustomFeats = true;
    output_test::PE::PostFormPtr() = def_;
    ResetBuiltinState();
    ClearStepStates();
    ClearPostLoopState();
    InitPostIterators();
    InstallStepStateHooks();
    PostOpActive = true;
    PostLoopKind = 6;
  }
  void TearDown() override {
    EndPostWalk();
    output_test::PE::PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  // The feature loop of an operation at its first element.
  static void WalkOp(int16_t op, int16_t prev) {
    CurGlobalOp() = PostOpInstance{op, 1};
    PrevGlobalOp() = PostOpInstance{prev, 1};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({prev, 1}, {op, 1});
    ResetToolpathIterator();
    ASSERT_TRUE(HasToolpathIterator());
  }
  static bool At(const char* marker) { return GetStepState(17).feat.feature.is_marker(marker); }
  // Walks on until the current element is the marker; false at the walk's end.
  static bool WalkTo(const char* marker) {
    while (!At(marker))
      if (!ToolpathIteratorNext()) return false;
    return true;
  }
  std::shared_ptr<output_test::PE::PostProcessor> def_;
};

}  // namespace

TEST_F(HolePositions, TheHoleStartAndRLevelAreReadAtTheirMarkers) {
  WalkOp(2, 1);
  ASSERT_TRUE(At("MRK.PI.StartMillDrillHole"));  // the walk opens at the first hole
  const AxisVal passed(-7.0, nullptr);
  EXPECT_NEAR(HolePositionOfType(2, passed).value, 0.1, 1e-9);  // searched for further on
  EXPECT_DOUBLE_EQ(HolePositionOfType(0, passed).value, -7.0);
  EXPECT_DOUBLE_EQ(HolePositionOfType(4, passed).value, -7.0);
  ASSERT_TRUE(WalkTo("MRK.PI.MillDrillHoleRLevel"));
  EXPECT_NEAR(HolePositionOfType(2, passed).value, 0.1, 1e-9);
  EXPECT_NEAR(HolePositionOfType(1, passed).value, 1.0, 1e-9);  // the next hole's start
  // Type 3 without tool-axis elements: the R-level element's own position (the first marked
  // move from here, the feed into the hole, which ends at its bottom), never a blend.
  EXPECT_NEAR(HolePositionOfType(3, passed).value, -0.5, 1e-9);
  // At the second hole's start marker itself, where the traverse left the tool.
  ASSERT_TRUE(ToolpathIteratorNext());
  ASSERT_TRUE(WalkTo("MRK.PI.StartMillDrillHole"));
  EXPECT_NEAR(HolePositionOfType(1, passed).value, 1.0, 1e-9);
}

// After the last hole no start marker follows within the operation: the search ends at the
// operation's toolpath end with the post error, and a contour has no hole at all.
TEST_F(HolePositions, ASearchWithoutTheMarkerIsAPostError) {
  WalkOp(2, 1);
  ASSERT_TRUE(WalkTo("MRK.PI.StartMillDrillHole"));
  ASSERT_TRUE(ToolpathIteratorNext());
  ASSERT_TRUE(WalkTo("MRK.PI.StartMillDrillHole"));  // the second hole
  ASSERT_TRUE(WalkTo("MRK.PI.EndMillDrillHole"));
  EXPECT_EQ(PostErrorOf([] { HolePositionOfType(1, AxisVal(0.0, nullptr)); }),
            "Drill R level searched for and not found");
  WalkOp(1, 0);
  EXPECT_EQ(PostErrorOf([] { HolePositionOfType(2, AxisVal(0.0, nullptr)); }),
            "Drill R level searched for and not found");
}
