#include "app/spreadsheet_rows_wiring.h"

#include "app/dialog_events.h"
#include "app/event_pending.h"
#include "app/geo_click.h"
#include "app/hook_chain.h"
#include "app/idle.h"
#include "app/key_commands.h"
#include "app/pick_handover.h"
#include "app/update_brackets.h"
#include "app/window_clicks.h"
#include "app/window_table.h"
#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "display/viewports/splitter_views.h"
#include "document/undo/undo_seams.h"
#include "geometry/joins.h"
#include "geometry/selection_commands.h"
#include "platform/lists.h"
#include "platform/textedit.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/shape_loading.h"
#include "ui/spreadsheet/shape_rows.h"
#include "ui/spreadsheet/sheet_dumps.h"
#include "ui/spreadsheet/type_palette.h"
#include "ui/spreadsheet/row_edits.h"
#include "toolkit/items/list_items.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/sheet_window.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstring>
#include <string>

namespace {

bool SheetWindowIsFront() {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  return w && FrontWindow() == w;
}

// ---- Window 7: its keys, clicks, update, size, closing, menu terms and idle re-solve ----

void (*gEarlierTearDown)(int16_t) = nullptr;
void (*gEarlierResizeItemList)(int16_t, int16_t, int16_t, int16_t) = nullptr;
void (*gEarlierRedrawListWindow)(int16_t) = nullptr;
void (*gEarlierRedrawList)(int16_t, int16_t, bool, RgnHandle) = nullptr;

// Wiring that runs again after another module chained the same slot (the tests wire the shell
// more than once) closes a ring of earlier hooks through ours: a call that comes round to ours
// again stops there, so that each hook of the ring runs once.
class ChainPass {
 public:
  explicit ChainPass(bool& busy) : busy_(busy), first_(!busy) { busy_ = true; }
  ~ChainPass() {
    if (first_) busy_ = false;
  }
  bool First() const { return first_; }

 private:
  bool& busy_;
  bool first_;
};
bool gInTearDown = false, gInResizeItemList = false, gInRedrawListWindow = false, gInRedrawList = false;

void SheetTearDown(int16_t n) {
  const ChainPass pass(gInTearDown);
  if (!pass.First()) return;
  if (n == kSpreadWindow) SpreadWalkerClosing();
  if (gEarlierTearDown) gEarlierTearDown(n);
}

void SheetResizeItemList(int16_t n, int16_t item, int16_t width, int16_t height) {
  const ChainPass pass(gInResizeItemList);
  if (!pass.First()) return;
  if (n == kSpreadWindow && item == kSpreadList) {
    if (ListHandle list = TKGetItemList(n, item)) LSize(width, height, list);
    return;
  }
  if (gEarlierResizeItemList) gEarlierResizeItemList(n, item, width, height);
}

void SheetRedrawListWindow(int16_t n) {
  const ChainPass pass(gInRedrawListWindow);
  if (!pass.First()) return;
  if (n == kSpreadWindow) {
    if (WindowPtr w = GetWindowOfNumber(n)) {
      const Rect all = w->portRect;
      InvalWindowRect(w, &all);
    }
    return;
  }
  if (gEarlierRedrawListWindow) gEarlierRedrawListWindow(n);
}

// The toolkit lists of windows 7, 23, 86 and 87 redraw what lies in the region.
void RedrawToolkitList(int16_t n, int16_t item, bool withFrame, RgnHandle rgn) {
  const ChainPass pass(gInRedrawList);
  if (!pass.First()) return;
  if (n == kSpreadWindow || n == 23 || n == 86 || n == 87) {
    TKListUpdate(n, item, withFrame, rgn);
    return;
  }
  if (gEarlierRedrawList) gEarlierRedrawList(n, item, withFrame, rgn);
}

// The edited cell's rectangle while the editor is open on a cell.
bool EditedTextCell(Rect* cell) {
  const SpreadEditRec* e = GetSpreadEditRec();
  ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList);
  if (!e || !list || !IsSpreadEditing()) return false;
  LRect(cell, e->cell, list);
  return !EmptyRect(cell);
}

void RedrawCellText(const Rect& clip) {
  TEHandle te = GetSpreadEditRecord();
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (!te || !w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  EraseRect(&clip);
  TEUpdate(&clip, te);
  SetPort(saved);
}

void RefreshSheetRow() {
  DrawSpreadCurrentCellFrame(IsSpreadRowComplete(GetSpreadWalkerRow()));
  const std::string text = GetSpreadPromptPanelText();
  DrawSpreadPrompt(kSpreadWindow, text.c_str());
}

bool SheetMenuTerm(const char* name, bool* state) {
  if (std::strcmp(name, "SpreadsheetHasRows") == 0) {
    *state = IsSpreadWalkerOpen() && GetSpreadRowCount() > 1;
    return true;
  }
  if (std::strcmp(name, "SpreadsheetRowTest") == 0) {
    // A corner row (chamfer or fillet) whose length or radius cell is still empty.
    const int16_t row = GetSpreadWalkerRow();
    const int32_t type = GetSpreadRowType(row);
    char text[256];
    *state = IsSpreadWalkerOpen() && (row & 0x8000) == 0 && (type == eSprCham || type == eSprFillet) &&
             !IsSpreadCellFilled(row, type == eSprCham ? 4 : 3, text);
    return true;
  }
  return false;
}

// The Edit menu's Cut, Copy and Paste work on the edited cell's text while the sheet is in front.
bool SheetMenuCommand(const char* name, int32_t) {
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (!name || !w || FrontWindow() != w || !IsSpreadEditing()) return false;
  const int16_t command = std::strcmp(name, "Cut") == 0     ? kCellCut
                          : std::strcmp(name, "Copy") == 0  ? kCellCopy
                          : std::strcmp(name, "Paste") == 0 ? kCellPaste
                                                            : int16_t(0);
  if (command == 0) return false;
  CellClipboard(command);
  return true;
}

bool SheetIdleStep(const char* name) {
  if (std::strcmp(name, "RefreshSpreadsheetRow") != 0) return false;
  if (IsSpreadWalkerOpen() && IsSpreadsheetRefreshPending())
    if (auto f = GetSpreadSheetHooks().resolveDirtyRows) f(GetSpreadWalkerRow(), true, true);
  return true;
}

constexpr int32_t kDiagnosticsMenu = 138;
constexpr int32_t kDumpSpreadRowsItem = 15;
constexpr int32_t kReverseShapeCommand = 78;
constexpr int32_t kInsertRowCommand = 22;
constexpr int32_t kDeleteRowCommand = 23;
constexpr int32_t kFlipRowCommand = 75;

bool SheetShapeMenuCommand(const char* name, int32_t command) {
  if (!name) return false;
  // The Edit menu's row commands work at the sheet's current row, as control-Tab and
  // control-Page Up do; with the sheet closed there is no row to work at.
  const bool insert = std::strcmp(name, "SpreadsheetInsertRow") == 0 && command == kInsertRowCommand;
  const bool remove = std::strcmp(name, "SpreadsheetDeleteRow") == 0 && command == kDeleteRowCommand;
  if (insert || remove) {
    const SpreadSheetHooks& h = GetSpreadSheetHooks();
    void (*edit)() = insert ? h.insertRow : h.deleteCurrentRow;
    if (!IsSpreadWalkerOpen() || GetSpreadWalkerRow() < 0 || !edit) SysBeep(8);
    else edit();
    return true;
  }
  // Flip Row swaps the current row's side as control-Home does; a row without a left or right side
  // has nothing to swap.
  if (std::strcmp(name, "SpreadsheetFlipRow") == 0 && command == kFlipRowCommand) {
    const SpreadSheetHooks& h = GetSpreadSheetHooks();
    if (!IsSpreadWalkerOpen() || !h.flipRowSectMode || !h.flipRowSectMode()) SysBeep(8);
    return true;
  }
  if (std::strcmp(name, "SpreadsheetRowCommand") == 0 && command == kReverseShapeCommand) {
    ReverseSpreadShape();
    return true;
  }
  if (std::strcmp(name, "MenuItem") == 0 && command == ((kDiagnosticsMenu << 16) | kDumpSpreadRowsItem)) {
    DumpSpreadRows();
    return true;
  }
  return false;
}

void WireSpreadWalkerWindow() {
  InstallSpreadWalkerWindow();
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.closeWindow = CloseWindowByNumber;
  SetSpreadSheetHooks(h);
  // The editor's filter runs in the dialog layer; what it leaves reaches the window's own keys.
  RegisterDialogKeyHandler(kSpreadWindow, [](EventRecord* e, int16_t, bool, bool) {
    return SpreadWalkerFilterKey(*e) ? 1 : 0;
  });
  RegisterWindowKeyHandler(kSpreadWindow, KeyStage::kKeySlot, [](int16_t, char, EventRecord& e) {
    SpreadWalkerKeyDown(e);
    return true;
  });
  RegisterContentClickHandler(kSpreadWindow, [](EventRecord* e, int16_t) {
    if (!e) return false;
    SpreadWalkerClick(*e);
    return true;
  });
  // Window 7 is a dialog: a press in its list comes through the dialog layer as a hit of item 2,
  // which is the same click on a cell.
  RegisterDialogItemHitHandler(kSpreadWindow, [](EventRecord* e, int16_t, int16_t) {
    if (e && e->what == mouseDown) SpreadWalkerClick(*e);
  });
  RegisterWindowContentDrawer(kSpreadWindow, [](WindowPtr, int16_t) {
    SpreadWalkerUpdate();
    return true;
  });
  UpdateBracketHooks b = GetUpdateBracketHooks();
  ChainHook(b.redrawList, RedrawToolkitList, gEarlierRedrawList);
  b.editedTextCell = EditedTextCell;
  b.redrawCellText = RedrawCellText;
  b.refreshSpreadsheetRow = RefreshSheetRow;
  SetUpdateBracketHooks(b);
  WindowTableHooks t = GetWindowTableHooks();
  ChainHook(t.tearDown, SheetTearDown, gEarlierTearDown);
  ChainHook(t.resizeItemList, SheetResizeItemList, gEarlierResizeItemList);
  ChainHook(t.redrawListWindow, SheetRedrawListWindow, gEarlierRedrawListWindow);
  SetWindowTableHooks(t);
  RegisterMenuTermHandler(SheetMenuTerm);
  RegisterMenuCommandHandler(SheetMenuCommand);
  RegisterIdleStepHandler(SheetIdleStep);
}

// A selecting pick in the geometry window while the sheet is open shows the row the entity was
// made from; a double click selects the entity's chain and loads that shape as the sheet's rows.
void SheetGeoPick(const GeoRef& ref, bool wholeShape) {
  if (!IsSpreadWalkerOpen()) return;
  const GeoPickSheetHooks& pick = GetGeoPickSheetHooks();
  if (!wholeShape) {
    if (pick.gotoRowOfEntity) pick.gotoRowOfEntity();
    return;
  }
  if (!pick.loadShape) return;
  SelectChainFrom(ref, true);
  pick.loadShape();
}

// An option-pick with the sheet in front: the picked entity's value into the selected cell.
void SheetTakeEntity(const GeoRef& ref, bool shift) {
  if (!IsSpreadWalkerOpen()) return;
  if (const auto take = GetGeoPickSheetHooks().pickIntoCell) take(ref, shift);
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
  WireSpreadWalkerWindow();
  // ---- Row-type palette, shape reversal, sheet dumps ----
  // Control-1 to control-7 give the current row a type; the palette itself is tracked from the
  // window's clicks. The Edit menu's command 78 turns the shape around; item 15 of the
  // diagnostics menu 138 dumps the rows.
  InstallSpreadTypePalette();
  RegisterMenuCommandHandler(SheetShapeMenuCommand);
  // Loading shapes into rows: the geometry window's pick reaches the loader through its table
  // (GetGeoPickSheetHooks), a plain pick and a double click through the click's hook, an
  // option-pick with the sheet in front through the pick hand-over; the sides, the row's entity selection and a reversed entity's geometry
  // are the loader's.
  InstallShapeLoading();
  PickHandoverHooks handover = GetPickHandoverHooks();
  handover.spreadsheetTakeEntity = SheetTakeEntity;
  SetPickHandoverHooks(handover);
  GeoClickHooks click = GetGeoClickHooks();
  click.sheetPick = SheetGeoPick;
  SetGeoClickHooks(click);
  // ---- Splitter bars ----
  // A bar's pane layout tells the views' plug-in module (when one is attached) of the new layout.
  InstallSplitterLayoutNotice();
}
