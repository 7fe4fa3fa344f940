// A tool loaded into the machine tree of the part the program wires hangs below its holder at its
// stick-out, holder length and preset, so the turret stands where the holder really is while the
// tool's point follows the path. Oracle: the tool's own values, added up by hand.
#include <gtest/gtest.h>

#include "app/part_document_wiring.h"
#include "document/tests/partio/partio_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tree/mach_rot_setup.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

class ToolMountInProgram : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    QVTools::RegisterToolKinds();
    WirePartDocument();
    ASSERT_TRUE(NewPart("mount.ekvx"));
    CMachDef mill;
    ASSERT_TRUE(mill.read_from_file(KV_MACHINES_DIR "/mill_3axis.mtk")) << mill.last_error();
    SetCurrentMachineDef(mill);
    DropCachedMachTree();
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    SetCurrentMachineDef(CMachDef{});
    DropCachedMachTree();
    ResetToolTable();
    QVTools::ClearPartTools();
  }
};

TEST_F(ToolMountInProgram, AMillToolHangsBelowItsHolderByItsStickOutHolderAndPreset) {
  struct Case {
    const char* what;
    int32_t tool;
    int32_t type;
    double stickOut;
    double preset[3];
  } cases[] = {
      {"drill, no preset", 3, 1, 2.0, {0, 0, 0}},
      {"drill with a preset", 4, 1, 1.25, {0.1, -0.2, 0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(QVTools::CreateMarskTool(c.tool, QVTools::ToolType(c.type), "", nullptr), 0);
    QVTools::QV_MarskTool* t = QVTools::GetTool(c.tool);
    t->SetTG(1);
    t->SetTGPos(1);
    t->SetStickOutLen(c.stickOut);
    t->SetPresetPt(c.preset);
    SetToolStatus(c.tool, 2);
    ASSERT_FALSE(t->UsePresetAsFull());
    const double holder = GetToolHolderOffset(t);

    MachTree::NodePtr toolNode, partNode;
    const MachTree::NodePtr root = MakeRotTree(c.tool, 1, false, toolNode, partNode);
    ASSERT_TRUE(root && toolNode);
    const MachTree::NodePtr attach = MachTree::FindNodeByID(
        MachTree::NodeID{MachTree::NodeID::HolderAttach, c.tool, 0}, root, MachTree::Down);
    const MachTree::NodePtr touch = MachTree::FindNodeByID(
        MachTree::NodeID{MachTree::NodeID::TouchOff, c.tool, 0}, root, MachTree::Down);
    ASSERT_TRUE(attach && touch);
    // The tool's point below the holder: minus the preset, and down by stick-out and holder.
    trMatrix m;
    MachTree::GetNodeTransform(*toolNode, *attach, m);
    EXPECT_NEAR(m.m[0][3], -c.preset[0], 1e-12);
    EXPECT_NEAR(m.m[1][3], -c.preset[1], 1e-12);
    EXPECT_NEAR(m.m[2][3], -c.preset[2] - c.stickOut - holder, 1e-12);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[r][k], r == k ? 1 : 0, 1e-12) << r << k;
    // A mill tool's touch-off point is its point itself.
    MachTree::GetNodeTransform(*touch, *toolNode, m);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(m.m[r][3], 0, 1e-12) << r;
  }
}

}  // namespace
}  // namespace parttest
