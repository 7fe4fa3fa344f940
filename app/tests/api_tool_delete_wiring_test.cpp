// A plug-in's tool deletion reaches the shell once it is wired: the current tool is taken from
// the tool selection again, so it never stays on the tool that went.
#include "app/api_run_wiring.h"

#include <gtest/gtest.h>

#include "app/tile_lists.h"
#include "geometry/entity_creation.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/regions/selected_shapes.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

using namespace wp_test;

namespace {

class ApiToolDeletion : public MachineToolsTest {
 protected:
  void SetUp() override {
    // The machine's services put their stock box in; the tests that follow (the CAM palette's)
    // expect none.
    savedStock_ = GetStockFitHooks();
    savedShapes_ = GetShapeServiceHooks();
    MachineToolsTest::SetUp();
    CMachDef d;  // a mill: one table, turret group 1 with four positions
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(WP(1, ""));
    d.add_component(TG(1, "Z", 4));
    Use(d);
    ClearToolListFlags();
    WireApiToolDeletion();
  }
  void TearDown() override {
    SetToolDeleteShellHooks({});
    ClearToolListFlags();
    UpdateCurToolFromSel();
    MachineToolsTest::TearDown();
    SetStockFitHooks(savedStock_);
    SetShapeServiceHooks(savedShapes_);
  }
  StockFitHooks savedStock_;
  ShapeServiceHooks savedShapes_;
  static void Mill(int32_t n, int32_t pos, double radius) {
    MakeMillTool(n, 1, pos);
    QVTools::GetMillTool(n)->SetRad(radius);
  }
};

TEST_F(ApiToolDeletion, TheCurrentToolMovesToTheFirstSelectedToolLeft) {
  Mill(3, 1, 0.25);
  Mill(5, 2, 0.5);
  TileList& tools = GetTileList(4);
  SelectTile(tools, 3, false, false);
  SelectTile(tools, 5, true, false);
  UpdateCurToolFromSel();
  ASSERT_EQ(GetCurToolFromSel(), 3);

  ASSERT_EQ(qv_DeleteTool(3), 0);
  EXPECT_EQ(GetToolStatus(3), 0);
  EXPECT_EQ(GetCurToolFromSel(), 5);
  EXPECT_TRUE(GetCurToolValues().mill);
  EXPECT_DOUBLE_EQ(GetCurToolValues().radius, 0.5);

  // The last selected tool gone, no tool is current.
  ASSERT_EQ(qv_DeleteTool(5), 0);
  EXPECT_EQ(GetCurToolFromSel(), 0);
  EXPECT_FALSE(GetCurToolValues().mill);
}

}  // namespace
