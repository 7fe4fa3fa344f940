// The tile lists' find and move dialogs and the plug-in tile selection as the shell reaches them:
// the operation tile menu's Move To and Find, the process list menu's Find, the dialogs tour's
// steps, a click on a row while the move dialog is open, and qv_SetTileSelect on the real lists.
#include "app/op_tile_commands.h"
#include "app/shell_windows_wiring.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "document/processes/process_list_menu.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/script/dialogs_tour.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/framework/tile_dialogs.h"
#include "ui/framework/tile_moves.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Title(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return "<closed>";
  Str255 t{};
  GetWTitle(w, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

class TileDialogsWiring : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    ResetTileListRecords();
    ClearSelectionListeners();
    WireShellWindows();
    // The program's own deletion of a closed window's object: the dialogs closed here are freed
    // whatever an earlier test left in the hook.
    savedTable_ = GetWindowTableHooks();
    WindowTableHooks table = savedTable_;
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    refnums.defaultRefNum = refnums.docRefNum;
  }
  void TearDown() override {
    CloseTileDialog(kTileFindWindow);
    CloseTileDialog(kTileMoveToWindow);
    ClearWindowTable();
    QDShutdown();
    SetWindowTableHooks(savedTable_);
    SetOpTileCommandHooks({});
    SetOpKindHooks({});
    SetProcessListMenuHooks({});
    SetTileListReach({});
    ClearTourSteps();
    ClearSelectionListeners();
    SetOpMenuTarget(-1);
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    CreationTest::TearDown();
  }
  RefNums saved_;
  WindowTableHooks savedTable_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(TileDialogsWiring, TheMenusAndTheTourOpenTheDialogs) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, Info(0, 1), 3);
  SetOpMenuTarget(2);
  HandleOpTileCommand(10, false);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Operation 2");
  HandleOpTileCommand(11, false);
  EXPECT_EQ(Title(kTileFindWindow), "Find Operation");
  ProcessListMenuCommand(1, 2);  // no process at the row: Find
  EXPECT_EQ(Title(kTileFindWindow), "Find Process");
  RunTourStep("ToolFindDialog");
  EXPECT_EQ(Title(kTileFindWindow), "Find Tool");
  RunTourStep("OpMoveDialog", 3);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Operation 3");
}

TEST_F(TileDialogsWiring, AClickOnARowGivesTheMoveDialogItsTile) {
  for (int16_t op = 1; op <= 12; ++op) MakeOp(op, Info(0, 1), 3);
  TileList& l = GetTileList(3);
  l.firstVisible = 5;
  l.firstItem = 1;
  l.lastItem = 8;
  OpenTileMoveTo(3, 1, false);
  ClickTileRow(l, 3, false, false);  // the third row shows operation 7
  ASSERT_NE(OpenTileMoveToDialog(), nullptr);
  EXPECT_EQ(OpenTileMoveToDialog()->CurrentTile(), 7);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Operation 7");
  EXPECT_TRUE(IsOpTileSelected(7));
}

TEST_F(TileDialogsWiring, APlugInSelectsAndDeselectsATile) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, Info(0, 1), 3);
  SetOpTileSelected(1, true);
  EXPECT_EQ(qv_SetTileSelect(2, 3, 1), 0);
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_TRUE(IsOpTileSelected(1));  // the others keep theirs
  EXPECT_EQ(qv_SetTileSelect(2, 3, 1), 0);  // already selected: stays
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_EQ(qv_SetTileSelect(2, 3, 0), 0);
  EXPECT_FALSE(IsOpTileSelected(3));
  EXPECT_EQ(qv_SetTileSelect(2, 5, 1), -2);  // no operation 5
  EXPECT_FALSE(IsOpTileSelected(5));
}

}  // namespace
