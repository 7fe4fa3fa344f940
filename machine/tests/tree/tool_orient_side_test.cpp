// The tool's X about the spindle of a turning work piece, as the rotary solutions take it for a
// lathe tool: square to the tool's Y, turned to the side the machine definition gives the tool's
// position on that work piece.
#include <gtest/gtest.h>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/rot_solutions.h"

namespace {

using MachTree::NodeID;

struct LatheTree {
  MachTree::NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  std::shared_ptr<MachTree::RotaryAxisNode> spindle =
      std::make_shared<MachTree::RotaryAxisNode>("C", "", NodeID{NodeID::Axis, 0, 0});
  MachTree::NodePtr part =
      std::make_shared<MachTree::DatumNode>("WP", "", NodeID{NodeID::Part, 1, 0}, trMatrix{});
  MachTree::NodePtr pos = std::make_shared<MachTree::ToolPosNode>(1, 2, trMatrix{});
  MachTree::NodePtr tool;
  InterpNodes ctx;

  // The tool's frame in its position: `toolFrame`.
  explicit LatheTree(const trMatrix& toolFrame) {
    spindle->direction = {0, 0, 1};
    spindle->axis = 2;
    tool = std::make_shared<MachTree::DatumNode>("T", "", NodeID{NodeID::Tool, 5, 0}, toolFrame);
    MachTree::AddChild(root, spindle);
    MachTree::AddChild(spindle, part);
    MachTree::AddChild(root, pos);
    MachTree::AddChild(pos, tool);
    ctx.tool = tool;
    ctx.workpiece = part;
    BuildFlowInterpSet(tool, part, nullptr, ctx.set);
  }
};

trMatrix QuarterTurnAboutZ() {
  trMatrix m;
  m.m[0][0] = 0, m.m[0][1] = -1;
  m.m[1][0] = 1, m.m[1][1] = 0;
  ClassifyMatrix(m);
  return m;
}

class ToolOrientSide : public wp_test::MachineTablesTest {};

}  // namespace

TEST_F(ToolOrientSide, ALatheToolsXOnTheSpindleFollowsItsPositionsSide) {
  UseShippedMachine("lathe_2axis.mtk");
  ASSERT_TRUE(IsLatheWP(1));
  const CMachDef shipped = the_machine_def;
  struct Case {
    const char* what;
    TPt3d defaultSide;
    TPt3d positionOverride;  // for position (1, 2) on `overrideWP`; zero: none
    TPt3d groupOverride;     // for turret group 1 on `overrideWP`; zero: none
    int32_t overrideWP;
    trMatrix toolFrame;
    TPt3d x;  // the tool's X in the part's frame
  };
  const Case cases[] = {
      {"default +X", {1, 0, 0}, {}, {}, 1, trMatrix{}, {1, 0, 0}},
      {"default -X", {-1, 0, 0}, {}, {}, 1, trMatrix{}, {-1, 0, 0}},
      {"position override", {1, 0, 0}, {-1, 0, 0}, {}, 1, trMatrix{}, {-1, 0, 0}},
      {"group override", {1, 0, 0}, {}, {-1, 0, 0}, 1, trMatrix{}, {-1, 0, 0}},
      {"position beats group", {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 1, trMatrix{}, {1, 0, 0}},
      {"another work piece's override", {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, 2, trMatrix{}, {1, 0, 0}},
      // The tool's Y along -X: its X about Z is Y x Z = (0, 1, 0), which the side -Y turns round.
      {"tool turned, side -Y", {0, -1, 0}, {}, {}, 1, QuarterTurnAboutZ(), {0, -1, 0}},
      {"tool turned, side +Y", {0, 1, 0}, {}, {}, 1, QuarterTurnAboutZ(), {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMachDef d = shipped;
    d.set_pos_side_vec(c.defaultSide);
    d.pos_side_overrides().clear();
    if (c.positionOverride.length() > 0)
      d.pos_side_overrides().push_back({MakeToolPosKey(1, 2, c.overrideWP), c.positionOverride});
    if (c.groupOverride.length() > 0)
      d.pos_side_overrides().push_back({MakeTGKey(1, c.overrideWP), c.groupOverride});
    SetCurrentMachineDef(d);
    LatheTree t(c.toolFrame);
    ASSERT_TRUE(t.ctx.set.rotary[0].node);
    trMatrix m;
    GetToolOrientMatrix(t.ctx, m);
    const double want[3] = {c.x.x, c.x.y, c.x.z};
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(m.m[r][0], want[r], 1e-12) << "row " << r;
      EXPECT_NEAR(m.m[r][2], r == 2 ? 1.0 : 0.0, 1e-12) << "Z along the spindle, row " << r;
    }
    // Along +X about +Z the orientation is the part's own frame.
    EXPECT_EQ(m.cls == kMatIdentity, c.x.x > 0.5);
    const TPt3d x = ToolXForR2(t.ctx, 0);
    EXPECT_NEAR(x.x, c.x.x, 1e-12);
    EXPECT_NEAR(x.y, c.x.y, 1e-12);
    EXPECT_NEAR(x.z, c.x.z, 1e-12);
  }
}
