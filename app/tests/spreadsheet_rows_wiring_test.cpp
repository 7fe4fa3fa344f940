// The shape spreadsheet's rows in the program: the undo recording and the geometry database ask
// the sheet whether it is active, the start-up step resets what the sheet remembers, the part's
// flow releases the per-entity store, and the sheet's scan flags are the main loop's.
#include "app/idle.h"
#include "app/spreadsheet_rows_wiring.h"
#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "document/partio/part_document.h"
#include "document/undo/sheet_undo_hooks.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/joins.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

namespace {

class SpreadsheetRowsWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    WireSpreadsheetRows();
  }
  void TearDown() override {
    SetSpreadWalkerActive(false);
    if (WindowSlotRec* slot = WindowSlotOf(kSpreadWindow)) {
      if (slot->window) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
      slot->window = nullptr;
      slot->itemRecords = nullptr;
    }
    DisposeSpreadRows();
    SWDBClearAll();
    SetSpreadsheetRefreshFlag(false, 0);
    SetSpreadsheetRefreshFlag(false, 1);
    SetSpreadSheetHooks(SpreadSheetHooks{});
    SetSheetUndoHooks(SheetUndoHooks{});
    ResetUndoManager();
    SetSpreadWalkerActiveHook(nullptr);
    SetSheetWindowActiveQuery(nullptr);
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
};

TEST_F(SpreadsheetRowsWiring, TheSheetAnswersWhetherItIsActiveOnlyWhileItsWindowIsOpen) {
  SetSpreadWalkerActive(true);
  EXPECT_FALSE(IsSpreadWalkerActive());
  EXPECT_FALSE(IsSheetWindowActive());
  UseResFile(refnums.appRefNum);
  ASSERT_TRUE(NewDlogWindow(300, kSpreadWindow));
  TKInitListNarrow(true, kSpreadColumns, false, true, kSpreadWindow, kSpreadList, 0, 0);
  InitSpreadRows();
  EXPECT_TRUE(IsSpreadWalkerActive());
  EXPECT_TRUE(GetSheetLinkMode());
  ShowWindow(GetWindowOfNumber(kSpreadWindow));
  SelectWindow(GetWindowOfNumber(kSpreadWindow));
  EXPECT_TRUE(IsSheetWindowActive());
  SetSpreadWalkerActive(false);
  EXPECT_FALSE(IsSpreadWalkerActive());
}

TEST_F(SpreadsheetRowsWiring, StartUpResetsTheSheetAndThePartReleasesItsStore) {
  SetDefaultFilletRadius(5);
  SetSpreadWalkerActive(true);
  int16_t index = -1;
  ASSERT_EQ(SWDBAllocate(&index), -151);
  ASSERT_TRUE(RunAppStep("ResetSpreadWalkerCounters", false));
  EXPECT_DOUBLE_EQ(GetDefaultFilletRadius(), -1);
  EXPECT_EQ(SWDBcount(), 0);
  ASSERT_EQ(SWDBAllocate(&index), -151);
  ASSERT_TRUE(RunPartFlowStep("DisposeSpreadsheetBuffer", false));
  EXPECT_EQ(SWDBcount(), 0);
  EXPECT_FALSE(SWDBBufferExists());
  // The sheet's scan flags are the main loop's pending re-solve.
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  ASSERT_NE(h.setSpreadScanPending, nullptr);
  // Finished rows go to the row solver.
  EXPECT_EQ(h.solveRow, &SpreadSolveRow);
  h.setSpreadScanPending(0, true);
  h.setSpreadScanPending(1, true);
  EXPECT_TRUE(IsSpreadsheetRefreshPending());
  h.setSpreadScanPending(1, false);
  EXPECT_FALSE(IsSpreadsheetRefreshPending());
}

TEST_F(SpreadsheetRowsWiring, EditMenuUndoGivesTheSheetItsRowsBack) {
  // The rows edits are the window's and the Edit menu's; their undo step holds the sheet's rows.
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  EXPECT_EQ(h.insertRow, &InsertSpreadRow);
  EXPECT_EQ(h.deleteCurrentRow, &DeleteCurrentRow);
  ResetUndoManager();
  UseResFile(refnums.appRefNum);
  ASSERT_TRUE(NewDlogWindow(300, kSpreadWindow));
  TKInitListNarrow(true, kSpreadColumns, false, true, kSpreadWindow, kSpreadList, 0, 0);
  InitSpreadRows();
  SetSpreadCellText(0, 1, "4");
  SelectSpreadCell(0, 1);
  h.insertRow();
  ASSERT_EQ(GetSpreadRowCount(), 2);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  char text[256];
  ASSERT_EQ(GetSpreadRowCount(), 1);
  GetSpreadCellText(0, 1, text);
  EXPECT_STREQ(text, "4");
}

}  // namespace
