// Tool positions and turret-group positions: the offset between them follows the head's angle
// and not the table's.
#include <gtest/gtest.h>

#include "pathdata/steppers/mach_tree.h"
#include "pathdata/tests/steppers/tree_builders.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// Z carries turret group 1, which carries a head B (about Y) with tool 5 hanging 10 below it; a
// table C carries the part datum.
struct HeadMachine {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  std::shared_ptr<MachTree::LinearAxisNode> z = treetest::AddAxis<MachTree::LinearAxisNode>(root, "Z", 0, {0, 0, 1}, 2);
  NodePtr tg = treetest::AddDatum(z, {NodeID::TurretGroup, 1, 0}, {0, 0, 0});
  std::shared_ptr<MachTree::RotaryAxisNode> b = treetest::AddAxis<MachTree::RotaryAxisNode>(tg, "B", 1, {0, 1, 0}, 1);
  NodePtr tool = treetest::AddDatum(b, {NodeID::Tool, 5, 0}, {0, 0, -10});
  std::shared_ptr<MachTree::RotaryAxisNode> c = treetest::AddAxis<MachTree::RotaryAxisNode>(root, "C", 2, {0, 0, 1}, 2);
  NodePtr part = treetest::AddDatum(c, {NodeID::Part, 1, 0}, {0, 0, 0});
  InterpNodes ctx;

  HeadMachine() {
    ctx.tool = tool;
    ctx.workpiece = part;
    BuildFlowInterpSet(tool, part, nullptr, ctx.set);
  }
};

void ExpectPt(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class TurretOffset : public ::testing::Test {
 protected:
  void SetUp() override {
    StepperServices s;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetStepperServices(s);
  }
  void TearDown() override { SetStepperServices(StepperServices{}); }
};

}  // namespace

TEST_F(TurretOffset, TheOffsetTurnsWithTheHeadOnly) {
  struct Case {
    double b, c;
    TPt3d offset;
  } cases[] = {{0, 0, {0, 0, 10}}, {90, 0, {10, 0, 0}}, {90, 90, {10, 0, 0}}, {-90, 30, {-10, 0, 0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.b << " " << k.c);
    HeadMachine m;
    m.b->set_state(k.b);
    m.c->set_state(k.c);
    ExpectPt(ToolToTurretOffset(m.ctx), k.offset);
    EXPECT_EQ(m.b->state(), k.b);  // both put back
    EXPECT_EQ(m.c->state(), k.c);
  }
  // A tool whose turret group the tree lacks has no offset.
  SetStepperServices(StepperServices{});
  HeadMachine m;
  ExpectPt(ToolToTurretOffset(m.ctx), {0, 0, 0});
}

TEST_F(TurretOffset, PositionsArePosedAtTheirOwnAngles) {
  HeadMachine m;
  ProgAxisPos p({1, 2, 3}, {0, 90, 0});
  ToolPosFromTurretPos(p, m.ctx);
  ExpectPt(p.pos, {-9, 2, 3});
  ExpectPt(p.rot, {0, 90, 0});
  EXPECT_EQ(m.b->state(), 0);
  TurretPosFromToolPos(p, m.ctx);
  ExpectPt(p.pos, {1, 2, 3});

  // Through a rotation state, whose angles become the point's.
  MachRot r;
  r.node = m.root;
  r.nodes = m.ctx;
  r.machine_axes[0].axis_index = 2;
  r.machine_axes[0].part_side = 1;
  r.machine_axes[1].axis_index = 1;
  r.machine_axes[1].part_side = 0;
  ProgAxisPos q({0, 0, 0}, {0, -90, 0});
  ToolPosFromTurretPos(q, r);
  ExpectPt(q.pos, {10, 0, 0});
  ExpectPt(r.GetAxisAngles(), {0, -90, 0});
  EXPECT_EQ(m.b->state(), 0);
}
