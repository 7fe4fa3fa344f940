#include "post/output/op_frames.h"

#include <gtest/gtest.h>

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

}  // namespace
