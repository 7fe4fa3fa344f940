// Tool repairs against the current machine: a turret group the machine lacks becomes group 1,
// every other problem is left for the user and makes the repair answer false.
#include "app/redo_all.h"

#include <gtest/gtest.h>

#include "app/tile_lists.h"
#include "machine/progitr/tool_errors.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

#include <string>
#include <vector>

using namespace wp_test;
using namespace QVTools;

namespace {

std::vector<std::string> gDrawn;

class ToolRepair : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    CMachDef d;  // a mill: one table, turret group 1
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(WP(1, ""));
    d.add_component(TG(1, "Z", 4));
    Use(d);
    gDrawn.clear();
    TileListHooks t;
    t.drawTile = [](int32_t window, int16_t index, int16_t, bool, bool) {
      gDrawn.push_back("tile " + std::to_string(window) + "," + std::to_string(index));
    };
    t.drawTileList = [](int32_t window) { gDrawn.push_back("list " + std::to_string(window)); };
    SetTileListHooks(t);
  }
  void TearDown() override {
    SetTileListHooks({});
    MachineToolsTest::TearDown();
  }
  static void Make(int32_t n, int32_t type, int32_t tg) {
    ASSERT_EQ(CreateMarskTool(n, ToolType(type), "", nullptr), 0);
    GetTool(n)->SetTG(tg);
  }
};

TEST_F(ToolRepair, AMissingTurretGroupBecomesGroupOneAndOtherProblemsStay) {
  Make(3, 1, 1);    // nothing wrong
  Make(4, 1, 7);    // group 7 is not on the machine
  Make(6, 200, 9);  // a lathe tool in a mill part, on a missing group
  const struct {
    int32_t tool;
    bool repaired;
    int32_t tgAfter;  // 0: no tool
    bool redrawn;
  } cases[] = {
      {3, true, 1, false},
      {4, true, 1, true},
      // The group is put right before the lathe tool stops the walk.
      {6, false, 1, true},
      {8, false, 0, false},  // no tool 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    gDrawn.clear();
    EXPECT_EQ(RepairToolErrors(c.tool), c.repaired);
    if (c.tgAfter) EXPECT_EQ(GetTool(c.tool)->GetTG(), c.tgAfter);
    const std::vector<std::string> drawn = {"tile 4," + std::to_string(c.tool), "list 3", "list 5"};
    EXPECT_EQ(gDrawn, c.redrawn ? drawn : std::vector<std::string>{});
  }
  CErrList left;
  ReportToolError(4, left);
  EXPECT_EQ(left.count(), 0);
}

}  // namespace
