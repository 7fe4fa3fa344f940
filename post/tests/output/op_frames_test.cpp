#include "post/output/op_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "post/flow/post_step_states.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

AxisStateContext OpCtx(int16_t op = 4) {
  AxisStateContext c;
  c.op = OpInstID{op, 1};
  c.workPiece = 1;
  c.turretGroup = 1;
  c.station = 5;
  return c;
}

void ExpectNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

class OpFrames : public AxisModel {
 protected:
  NodePtr Find(const std::string& name, const AxisStateContext& c = OpCtx()) {
    return FindPostNode(PostKinematicTree(), name, c);
  }
  void SetAxis(const std::string& name, double v) { MachTree::AsAxis(Node(name))->set_state(v); }
};

TEST_F(OpFrames, TheOperationFrameTurnsWithThePart) {
  SetAxis("A", 90);
  const NodePtr op = Find("PostEngine.ROTATED.OP");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->name(), "PostEngine.ROTATED.OP:4:1");
  EXPECT_EQ(op->parent(), Node("MARSK PART 1"));
  ExpectNear(Column(op->matrix(), 2), {0, -1, 0});
  SetAxis("A", 0);
  ExpectNear(Column(op->matrix(), 2), {0, 0, 1});
  EXPECT_EQ(Find("PostEngine.ROTATED.CUTTINGCS")->parent(), Node("MARSK PART 1"));
  // The straight cutting frame rides the slide only.
  const NodePtr cutting = Find("PostEngine.STRAIGHT.CUTTINGCS");
  ASSERT_NE(cutting, nullptr);
  EXPECT_EQ(cutting->parent(), Node("X"));
}

TEST_F(OpFrames, OperationStartFrameKeepsThePartsOrientationAtZero) {
  SetAxis("X", 10);
  SetAxis("A", 90);
  const NodePtr start = Find("PostEngine.OPSTART.OP");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->parent(), Node("X"));
  // At the part's origin as the machine stands, with the orientation of the part at zero axes.
  ExpectNear(Origin(*start), {11, -5, 0});
  ExpectNear(Column(start->matrix(), 2), {0, 0, 1});
  SetAxis("A", 0);
  ExpectNear(Origin(*start), {11, -5, 0});
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("A"))->state(), 0);
}

TEST_F(OpFrames, WorkPlaneFollowsTheDefinitionsSettings) {
  SetAxis("A", 90);
  const struct {
    int32_t align, origin;
    const char* suffix;
    TPt3d z;      // the frame's Z axis
    TPt3d place;  // its origin (the slide at 0)
  } cases[] = {
      {1, 0, ":2", {0, -1, 0}, {1, 0, 5}},  // the rotated operation's orientation, the straight part's origin
      {0, 1, ":1", {0, 0, 1}, {1, -5, 0}},  // the straight orientation, the rotated operation's origin
  };
  for (const auto& c : cases) {
    def_->workplaneInfo.alignType = c.align;
    def_->workplaneInfo.originType = c.origin;
    const NodePtr w = Find("PostEngine.OPSTART.WORKPLANE");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name(), std::string("PostEngine.OPSTART.WORKPLANE:4:1") + c.suffix);
    ExpectNear(Column(w->matrix(), 2), c.z);
    ExpectNear(Origin(*w), c.place);
  }
}

TEST_F(OpFrames, FramesNeedAnOperationAndAPart) {
  EXPECT_EQ(PostErrorOf([&] { Find("PostEngine.ROTATED.OP", OpCtx(0)); }), "Invalid Op for CS node");
  AxisStateContext noPart = OpCtx();
  noPart.workPiece = 9;
  for (const char* f : {"PostEngine.ROTATED.OP", "PostEngine.ROTATED.CUTTINGCS", "PostEngine.STRAIGHT.CUTTINGCS",
                        "PostEngine.OPSTART.OP", "PostEngine.OPSTART.OP.POLAR", "PostEngine.OPSTART.WORKPLANE"})
    EXPECT_EQ(Find(f, noPart), nullptr) << f;
}

TEST_F(OpFrames, ToolPlaneTurnsAWorkPlaneThatLooksAlongMinusY) {
  MachRot r;
  trMatrix flipped;
  RotationMatrix(flipped, TPt3d{0, 0, 1}, 0.0, -1.0);  // half a turn: Y along -Y
  r.matrices[7] = std::make_unique<trMatrix>(flipped);
  trMatrix out;
  ToolPlaneMatrix(r, out);
  EXPECT_NEAR(out.m[1][1], 1, 1e-12);
  EXPECT_NEAR(out.m[0][0], 1, 1e-12);
  // With the legacy mode commands it stays as it is on a mill part.
  def_->formInfo.useLegacyModeCommands = true;
  ToolPlaneMatrix(r, out);
  EXPECT_NEAR(out.m[1][1], -1, 1e-12);
}

// An old-style polar post on the rotary table: the operation's first cut stands at A 30 and the
// pass's first cut at A 100.
class OldStylePolarStart : public OpFrames {
 protected:
  void SetUp() override {
    OpFrames::SetUp();
    ClearStepStates();
    for (const auto& [state, a] : {std::pair{2, 30.0}, std::pair{28, 100.0}}) {
      AxisStateRecord r = MillState();
      r.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"A", a}};
      SetStepState(state, r);
    }
    PostOutputMode().Build(MillAxisSet(), MillState());
    PostInterpolationSet().Set(MakeInterpSet(MillSetIDs(), machine_), MillState());
  }
  void TearDown() override {
    ClearStepStates();
    OpFrames::TearDown();
  }
  trMatrix StartMatrix(double startA, int32_t spindle) {
    trMatrix m;
    PolarStartMatrixAt({{"X", 4}, {"A", startA}}, spindle, Node("MARSK PART 1"), PostKinematicTree(), OpCtx(), m);
    return m;
  }
  static void ExpectSameMatrix(const trMatrix& a, const trMatrix& b) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-9) << r << "," << c;
  }
};

TEST_F(OldStylePolarStart, TheTableTurnsByWhatTheSpindleTurnedSinceTheFirstCut) {
  SetAxis("A", 5);
  double turn = 0;
  EXPECT_FALSE(OldStylePolarTurn(0, turn));  // the post does not ask for it
  const trMatrix plain = StartMatrix(10, 0);
  def_->formInfo.oldStyleRotaryInterp = true;
  ASSERT_TRUE(OldStylePolarTurn(0, turn));
  EXPECT_NEAR(turn, 70, 1e-9);
  EXPECT_FALSE(OldStylePolarTurn(1, turn));  // no second rotary output
  // The start state's own A (10) gives way to the turn (70); the slide stays where it starts.
  const trMatrix turned = StartMatrix(10, 0);
  def_->formInfo.oldStyleRotaryInterp = false;
  ExpectSameMatrix(turned, StartMatrix(70, 0));
  ExpectSameMatrix(plain, StartMatrix(10, -1));
  EXPECT_GT(std::fabs(turned.m[1][1] - plain.m[1][1]), 0.1);
  // Without a spindle rotary the start state stands as it is.
  def_->formInfo.oldStyleRotaryInterp = true;
  ExpectSameMatrix(StartMatrix(10, -1), plain);
  // The tree's axes are put back.
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("A"))->state(), 5);
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("X"))->state(), 0);
}

}  // namespace
