#include "app/spreadsheet_rows_wiring.h"

#include "app/idle.h"
#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_seams.h"
#include "geometry/joins.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

namespace {

bool SheetWindowIsFront() {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  return w && FrontWindow() == w;
}

}  // namespace

void WireSpreadsheetRows() {
  SetSpreadWalkerActiveHook(IsSpreadSheetActive);
  SetSheetWindowActiveQuery(SheetWindowIsFront);
  RegisterAppStep("ResetSpreadWalkerCounters", [] {
    ResetSpreadWalkerCounters();
    ResetRecentRings();
    return true;
  });
  // The constructions read the sheet's input record and report their results to it.
  InstallSpreadSheetLink();
  InstallSpreadRowSolver();
  // The part's per-entity store goes with the part (closing, opening another, a new one).
  RegisterPartFlowStep("DisposeSpreadsheetBuffer", [] {
    SWDBClearAll();
    return true;
  });
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.setSpreadScanPending = [](int16_t flag, bool value) { SetSpreadsheetRefreshFlag(value, flag); };
  SetSpreadSheetHooks(h);

  // ---- Undo snapshots and row edits ----
  // The sheet's rows go into the undo state of its edits (kind 15) and come back from it; the
  // rows' pending undo kind is the snapshot buffer's.
  InstallSheetUndoHooks();
  // Rows inserted and deleted from the window's keys and the Edit menu; the last entity before a
  // row handed to the solver.
  InstallSpreadRowEdits();
}
