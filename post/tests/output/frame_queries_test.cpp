/*
 * Checks the queries that place tool, part and Z origin in one another's frames for a given step
 * state. The fixture stores one mill state under number 17, and the queries given 17 work from its
 * axis values. The step states outlive a test, so they are cleared both before and after each one.
 */
#include "post/output/frame_queries.h"

#include <gtest/gtest.h>

#include "machine/def/mach_def.h"
#include "post/flow/post_step_states.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

void ExpectNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class FrameQueries : public AxisModel {
 protected:
  void SetUp() override {
    AxisModel::SetUp();
    ClearStepStates();
    AxisStateRecord r = MillState();
    // A stands at 90 so that the straight and the rotated part frame give different answers: the
    // tool axis is {0, 0, 1} in the first and {0, 1, 0} in the second.
    r.axisValues = {{"X", 10}, {"Y", 2}, {"Z", 30}, {"A", 90}};
    SetStepState(17, r);
  }
  void TearDown() override {
    ClearStepStates();
    AxisModel::TearDown();
  }
};

TEST_F(FrameQueries, ToolPositionsInThePartFrame) {
  // The straight part frame rides the X slide; the straight tip rides Y on Z.
  ExpectNear(ToolTipInPart(17), {-11, 2, 121});
  ExpectNear(ToolGroupInPart(17), {-11, 2, 125});
  ExpectNear(RotatedToolTipInPart(17), {-11, 2, 121});
  ExpectNear(ToolCenterInPart(17), {-11, 2, 125});
  ExpectNear(ToolAxisInPart(17), {0, 0, 1});
  // The state's axis values went into the post's tree.
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("Z"))->state(), 30);
  // In the rotated part frame the tool axis turns with the table.
  ExpectNear(ToolAxisIn(17, "MARSK PART 1"), {0, 1, 0});
}

TEST_F(FrameQueries, UnknownFramesAreAnError) {
  const AxisStateRecord& r = GetStepState(17);
  EXPECT_EQ(PostErrorOf([&] { FrameTransform(r, "nowhere", "PostEngine.ROOT", r.axisValues); }), "Invalid nodes");
  // The trailing blank makes this an unknown name: names are matched exactly, not trimmed.
  EXPECT_EQ(PostErrorOf([&] { ToolAxisIn(17, "PostEngine.ROOT "); }), "Invalid nodes");
  // The values passed in count, not those of the state: with the state's X of 10 the offset would
  // be 11 in x, not 1.
  ExpectNear(FrameOffset(r, "MARSK PART 1", "PostEngine.ROOT", {{"X", 0}, {"A", 0}}), {1, 0, 5});
  ExpectNear(StateFrameZAxis(r, "MARSK PART 1", "PostEngine.ROOT", {{"A", 90}}), {0, -1, 0});
}

TEST_F(FrameQueries, OperationFramesAgainstTheZOrigin) {
  PostOutputMode().Build(CFlowAxisSet(FlowAxisSetID{MTKString("Mill"), 1}), MillState());
  PostInterpolationSet().Set(MakeInterpSet(MillSetIDs(), machine_), MillState());
  SetAxisVals({{"X", 10}, {"A", 0}});
  // The Z output is measured from the root.
  const trMatrix m = RotatedOpToZOrigin(17);
  ExpectNear({m.m[0][3], m.m[1][3], m.m[2][3]}, {11, 0, 5});
  // With slot 2 empty there is no depth axis to measure from, so the query raises an error.
  PostInterpolationSet().SetSlot(2, nullptr);
  EXPECT_EQ(PostErrorOf([] { OpStartToZOrigin(17); }), "Linear Depth Axis does not exist");
}

TEST_F(FrameQueries, CutterCompensationSide) {
  EXPECT_EQ(PostErrorOf([] { CRCSideReversed(); }),
            "CRC commands need implementation for stepper posts, one that doesn't map to TG");
  def_->formInfo.oldStyleMillOpXZPlane = true;
  EXPECT_FALSE(CRCSideReversed());  // a mill part never reverses
  // Step loops bring the error back although the XZ plane flag is still set.
  def_->formInfo.useStepLoops = true;
  EXPECT_EQ(PostErrorOf([] { CRCSideReversed(); }),
            "CRC commands need implementation for stepper posts, one that doesn't map to TG");
}

// Storing state 17 in the fixture does not make it the current one.
TEST_F(FrameQueries, CurrentStateOfAPostWithoutStepLoops) { EXPECT_EQ(CurrentStepState(), 28); }

}  // namespace
