// Where a mounted tool points in the machine tree: the turret group's and the tool position's
// matrices turn the tool as they turn the frames they carry.
#include <gtest/gtest.h>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"

using namespace wp_test;
using MachTree::NodePtr;

namespace {

TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// A quarter turn about Y: X goes to -Z, Z to +X.
trMatrix QuarterAboutY() {
  trMatrix m;
  const double cols[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = cols[c][r];
  ClassifyMatrix(m);
  return m;
}

class ToolMountFrame : public MachineToolsTest {
 protected:
  void TearDown() override {
    DropCachedMachTree();
    MachineToolsTest::TearDown();
  }
};

}  // namespace

TEST_F(ToolMountFrame, TheTurretAndThePositionTurnTheTool) {
  // Work piece 1 and turret group 1 on the root of a machine without a spindle; mill tool 5 in
  // position 1 of the group. The part datum is the work piece's frame, so the tool's frame in it
  // is the product of the group's and the position's turns (the mount adds none for a plain
  // mill tool).
  struct Case {
    bool turnPos, turnGroup;
    TPt3d x, z;
  } cases[] = {
      {false, false, {1, 0, 0}, {0, 0, 1}},
      {true, false, {0, 0, -1}, {1, 0, 0}},
      {false, true, {0, 0, -1}, {1, 0, 0}},
      // Two quarter turns about Y: a half turn.
      {true, true, {-1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.turnPos << k.turnGroup);
    CMachDef d;
    d.add_component(WP(1, ""));
    CTGDef tg = TG(1, "", 0);
    CToolPos pos;
    if (k.turnPos) pos.set_matrix(QuarterAboutY());
    tg.add_tool_pos(pos);
    if (k.turnGroup) tg.set_matrix(QuarterAboutY());
    d.add_component(tg);
    Use(d);
    DropCachedMachTree();
    QVTools::ClearPartTools();
    ResetToolTable();
    MakeMillTool(5, 1, 1);
    NodePtr tool, part;
    const NodePtr root = MakeRotTree(5, 1, false, tool, part);
    ASSERT_TRUE(tool);
    ASSERT_TRUE(part);
    trMatrix m;
    MachTree::GetNodeTransform(*tool, *part, m);
    const TPt3d x = Column(m, 0), z = Column(m, 2);
    EXPECT_NEAR(x.x, k.x.x, 1e-12);
    EXPECT_NEAR(x.y, k.x.y, 1e-12);
    EXPECT_NEAR(x.z, k.x.z, 1e-12);
    EXPECT_NEAR(z.x, k.z.x, 1e-12);
    EXPECT_NEAR(z.y, k.z.y, 1e-12);
    EXPECT_NEAR(z.z, k.z.z, 1e-12);
  }
}
