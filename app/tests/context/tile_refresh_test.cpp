// Which tiles a change of the current tool, or of everything the lists show, refreshes, and the
// turret group pop-up's fallback that moves the current tool to group 1.
#include "app/context/tile_refresh.h"

#include "app/context/context_wiring.h"
#include "app/tests/delete_fixture.h"
#include "app/tile_lists.h"
#include "document/processes.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/framework/machine_popups.h"

#include <gtest/gtest.h>

namespace {

using Tiles = std::vector<std::pair<int32_t, int16_t>>;

// Gives the operation and process lists tiles that use tool 1 or tool 2, so the results for the
// two tools differ. A tile is a pair of window number and slot, with window 4 for tools, 3 for
// operations and 5 for processes. The pop-up and tool dialog hooks are saved because one test
// wires the shell's own.
class TileRefreshTest : public deltest::DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // Tool 2 is made here; tool 1, which the tests also use, comes with the base fixture.
    ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(1), "", nullptr), 0);
    SetToolStatus(2, 2);
    // Operations 1 and 5 and processes 2 and 4 use tool 2; operation 2 and process 3 tool 1.
    tiletest::MakeOps({{1, 2}, {2, 1}, {5, 2}});
    ClearProcessList();
    InitProcessList();
    for (auto [p, tool] : {std::pair<int16_t, int16_t>{2, 2}, {3, 1}, {4, 2}}) {
      NewProcessSlot(p);
      SetProcessStatus(p, 1);
      SetProcessTool(p, tool);
    }
    savedPopUps_ = GetMachinePopUpHooks();
    savedTools_ = GetToolDlgBridgeHooks();
  }
  void TearDown() override {
    SetMachinePopUpHooks(savedPopUps_);
    SetToolDlgBridgeHooks(savedTools_);
    ClearProcessList();
    DeletionPart::TearDown();
  }
  // Goes through the tool list's selection flags and derives the current tool from them. With 0 no
  // flag is set after the clearing, which leaves no current tool.
  static void MakeToolCurrent(int16_t tool) {
    ClearToolListFlags();
    if (tool > 0) SetToolListFlags(tool, kTileSelected);
    UpdateCurToolFromSel();
  }
  MachinePopUpHooks savedPopUps_;
  ToolDlgBridgeHooks savedTools_;
};

TEST_F(TileRefreshTest, TheCurrentToolsTileThenTheLiveOperationsAndProcessesThatUseIt) {
  MakeToolCurrent(2);
  ASSERT_EQ(GetCurToolFromSel(), 2);
  // The tool's own tile comes first, then its operations, then its processes, in slot order: tile
  // 2 of window 4, operations 1 and 5, processes 2 and 4.
  EXPECT_EQ(CurrentToolTiles(), (Tiles{{4, 2}, {3, 1}, {3, 5}, {5, 2}, {5, 4}}));
  MakeToolCurrent(1);
  EXPECT_EQ(CurrentToolTiles(), (Tiles{{4, 1}, {3, 2}, {5, 3}}));
  MakeToolCurrent(0);
  EXPECT_TRUE(CurrentToolTiles().empty());
}

TEST_F(TileRefreshTest, EveryLiveOperationThenEveryLiveProcess) {
  EXPECT_EQ(AllOpAndProcessTiles(), (Tiles{{3, 1}, {3, 2}, {3, 5}, {5, 2}, {5, 3}, {5, 4}}));
  // Status 0 takes a slot out of the result, so {3, 2} and {5, 3} disappear below and the other
  // tiles keep their order.
  SetOpStatus(2, 0);
  SetProcessStatus(3, 0);
  EXPECT_EQ(AllOpAndProcessTiles(), (Tiles{{3, 1}, {3, 5}, {5, 2}, {5, 4}}));
}

TEST_F(TileRefreshTest, ATurretGroupPopUpWithoutTheCurrentToolsGroupMovesTheToolToGroupOne) {
  // Emptied first, so a turret group hook found after the wiring was set by WireCurrentContext.
  SetMachinePopUpHooks(MachinePopUpHooks{});
  WireCurrentContext();
  const auto moveTool = GetMachinePopUpHooks().setCurrentToolTurretGroup;
  ASSERT_NE(moveTool, nullptr);
  // Both tools start in group 3, so moving the wrong tool, or both, would show.
  QVTools::GetTool(2)->SetTG(3);
  QVTools::GetTool(1)->SetTG(3);
  MakeToolCurrent(2);
  moveTool(1);
  EXPECT_EQ(QVTools::GetTool(2)->GetTG(), 1);
  EXPECT_EQ(QVTools::GetTool(1)->GetTG(), 3) << "only the current tool moves";
  MakeToolCurrent(0);
  moveTool(1);  // no current tool: nothing to move
  EXPECT_EQ(QVTools::GetTool(1)->GetTG(), 3);
}

}  // namespace
