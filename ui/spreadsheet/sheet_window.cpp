/*
 * Opens, sizes, empties and closes the shape spreadsheet's window and turns its key presses into
 * edits, moves or the solving of rows. It holds no state of its own: rows, locks, dirty marks, the
 * current cell and the cell editor are reached through the sheet's other modules, and an unset
 * hook is skipped. A key runs first through the filter and, if not taken there, through the
 * window's own handler, which commits the open edit before it resolves a changed row or moves.
 * Solving errors become tips at a cell through a hook that InstallSpreadWalkerWindow has to set
 * beforehand.
 */
#include "ui/spreadsheet/sheet_window.h"

#include "display/geowindow/display_options.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/lists.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/spreadsheet/cell_references.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstring>
#include <string>

namespace {

constexpr int16_t kColumnWidth = 65;
// The status of an entity the sheet removed while its slot is still kept; ReleaseSheetSlots looks
// for it and turns it into free.
constexpr int32_t kSheetRemovedStatus = 2;

WindowPtr SheetWindow() { return GetWindowOfNumber(kSpreadWindow); }
ListHandle SheetList() { return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr; }

void CloseByNumber(int16_t window) {
  if (!GetWindowOfNumber(window)) return;
  if (auto f = GetSpreadSheetHooks().closeWindow) f(window);
}

void SetScanPending(bool value) {
  if (auto f = GetSpreadSheetHooks().setSpreadScanPending) {
    f(0, value);
    f(1, value);
  }
}

// The order in which the row's groups of cells were entered, taken before a move or an entered
// row starts the times again for the next row.
uint8_t CurrentEntryOrder() {
  uint32_t e = 0, a = 0, l = 0, p = 0;
  GetSpreadEntryTimes(&e, &a, &l, &p);
  return SpreadEntryOrderCode(e, a, l, p);
}

// A result of 0 lets the caller leave the row. Without a hook the answer is 0 too, so the arrow
// keys still move.
int16_t ResolveDirty(int16_t row) {
  auto f = GetSpreadSheetHooks().resolveDirtyRows;
  return f ? f(row, true, true) : int16_t(0);
}

// The keys a cell takes; a comma is typed as the decimal point.
bool IsNumericKey(char* ch) {
  if (*ch == ',') *ch = '.';
  const char c = *ch;
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '*' || c == '/' || c == 8;
}

void ShowPrompt() { ShowSpreadRowPrompt(GetSpreadWalkerRow(), false, true); }

// Moves within the row to the cell and starts editing it (the edit committed first).
void MoveWithinRow(Cell to) {
  CommitCellEdit();
  SelectSpreadCell(to.v, to.h);
}

}  // namespace

// ---- Opening, emptying, closing ----

bool OpenSpreadWalker() {
  if (IsSpreadWalkerOpen()) {
    SelectWindowSlot(kSpreadWindow, 1);
    return true;
  }
  // The transform dialogs work on the geometry the sheet is about to own.
  for (int16_t n : {int16_t(37), int16_t(32), int16_t(33), int16_t(34), int16_t(35), int16_t(36), int16_t(82),
                    int16_t(31)})
    CloseByNumber(n);
  ZMKXSetResizeFlags(nullptr, -3500, 0);
  // A failed creation returns before the port is saved, so there is nothing to restore; the
  // dialogs closed above stay closed.
  if (!NewDlogWindow(kSpreadWalkerDlog, kSpreadWindow)) return false;
  WindowPtr w = SheetWindow();
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  FontRec edit{0, 0};
  GetFontRes(&edit, kSpreadEditFont);
  // TextFont and TextSize act on the current port, which is why the window's port was set first. A
  // size of 0 leaves the port's font alone.
  if (edit.size > 0) {
    TextFont(edit.font);
    TextSize(edit.size);
  }

  TKInitListNarrow(true, kSpreadColumns, false, true, kSpreadWindow, kSpreadList, 0, 0);
  InitSpreadRows();
  ResetSpreadRow(0);
  SetSpreadCurrentRow(0);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 0);
  FitSpreadWalkerToRows();

  LoadSpreadHilitePref();
  ResetSpreadEntryTimes();
  ResetSpreadDefaults();
  SetSpreadRowDirty(0, eRowClean);
  OpenCellEditor();
  // The editor took the cells' font; the list's texts are drawn in the header's.
  SetPort(w);
  FontRec header{0, 0};
  GetFontRes(&header, kSpreadHeaderFont);
  if (header.size > 0) {
    TextFont(header.font);
    TextSize(header.size);
  }
  EditCellIfUnlocked();
  ApplySpreadTypeLocks(0);
  FillSpreadRowDefaults(0);
  UpdateAxisLabels(kSpreadWindow);
  ShowWindowSlot(kSpreadWindow, false);
  SelectWindowSlot(kSpreadWindow, 1);
  SetSpreadTipMeasure(16);
  SetSpreadWalkerActive(false);
  ClearSheetRowNumbers();
  SetScanPending(false);
  SetSpreadZ(0);
  SetSnapshotPending(true);
  ShowSpreadRowPrompt(0, false, true);
  SetPort(saved);
  return true;
}

void FitSpreadWalkerToRows() {
  WindowPtr w = SheetWindow();
  ListHandle list = SheetList();
  if (!w) return;
  const Rect port = w->portRect;
  const int16_t width = int16_t(port.right - port.left);
  const int16_t height = int16_t(port.bottom - port.top);
  // The division takes the full height, scroll bar included. A height of 250 gives 12 rows, so 240
  // + 16 = 256; 256 gives 12 rows again and stays, so a second call does not resize the window.
  const int16_t fitted = int16_t(height / kSpreadRowHeight * kSpreadRowHeight + kSpreadScrollBar);
  if (fitted != height) SizeWindow(w, width, fitted, true);
  if (list) LSize(int16_t(width - kSpreadScrollBar), int16_t(fitted - kSpreadScrollBar), list);
}

void EmptySpreadWalker() {
  if (!IsSpreadWalkerOpen()) return;
  // The open edit is ended while its old row still exists; committed later, its text could land in
  // the fresh row 0.
  CommitCellEdit();
  ClearSpreadSheet();
  if (WindowPtr w = SheetWindow()) {
    const Rect all = w->portRect;
    InvalWindowRect(w, &all);
  }
  ResetSpreadRow(0);
  SetSpreadRowDirty(0, eRowClean);
  FillSpreadRowDefaults(0);
  CommitSpreadRowCells(0, true);
  ClearSheetRowNumbers();
  ShowSpreadRowPrompt(0, false, true);
}

// Walks the points, lines and circles of the current workgroup, whose records are numbered from 1.
// Only the status changes, so the other entities keep their numbers. Returns 0 when there is no
// current workgroup.
int32_t ReleaseSheetSlots() {
  const int16_t wg = GetCurWG();
  if (wg < 0) return 0;
  int32_t released = 0;
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle)}) {
    const int32_t n = type == kGeoPoint ? GetPointCount(false) : type == kGeoLine ? GetLineCount(false)
                                                                                  : GetCircleCount(false);
    int32_t changed = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (GetGeoStatus(wg, GeoRef{i, type}) != kSheetRemovedStatus) continue;
      bool done = false;
      if (type == kGeoPoint) {
        trPoint r{};
        if (GetPointRecord(i, false, r)) {
          r.status = kGeoFree;
          done = PutPointRecord(i, false, r);
        }
      } else if (type == kGeoLine) {
        trLine r{};
        if (GetLineRecord(i, false, r)) {
          r.status = kGeoFree;
          done = PutLineRecord(i, false, r);
        }
      } else {
        trCircle r{};
        if (GetCircleRecord(i, false, r)) {
          r.status = kGeoFree;
          done = PutCircleRecord(i, false, r);
        }
      }
      // Counted only when the record was written back, so a list in which nothing changed is not
      // marked.
      if (done) ++changed;
    }
    if (changed > 0) MarkWGListChanged(wg, type);
    released += changed;
  }
  return released;
}

void SpreadWalkerClosing() {
  ReleaseSheetSlots();
  // The numbers the sheet took over mean nothing once it is gone (their slots are reused).
  ClearGeoRemaps();
  // The editor goes before the rows, since it works on one of their cells.
  DisposeCellEditor();
  DisposeSpreadRows();
  // The row-type palette belongs to the sheet; the variable list lives on its own.
  CloseByNumber(kSpreadTypePalette);
  // However the window went, the geometry palette's switch of the sheet goes off with it.
  ReleaseSpreadWalkerItem();
}

// ---- Keys ----

void SpreadWalkerKeyDown(const EventRecord& event) {
  if (!IsSpreadWalkerOpen()) return;
  // SpreadWalkerHandleKey does not get here with this palette open, because the filter takes the
  // key first; the test serves direct calls.
  if (GetWindowOfNumber(eGeoPostTargSW)) {
    SysBeep(8);
    return;
  }
  WindowPtr w = SheetWindow();
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  char ch = char(event.message & 0xFF);
  // Row, cell and dirty state are read before the switch because the keys below can change the
  // current row; what follows a move must still refer to the row that was left.
  const int16_t row = GetSpreadWalkerRow();
  const bool closing = GetSpreadRowType(row) == eSprDone;
  const bool last = row >= GetSpreadLastRow();
  const bool dirty = GetSpreadRowDirty(row) == eRowUserDirty;
  const Cell cell = GetSpreadCurrentCell();
  const uint8_t entryOrder = CurrentEntryOrder();
  bool prompt = false;
  switch (uint8_t(ch)) {
    case 3:
    case 13:
      if (closing) break;
      // Return or Enter on a changed earlier row solves that row again and adds none. On an
      // unchanged earlier row it does nothing, and on the last row it enters the row and goes on
      // to the next.
      if (dirty && !last) {
        CommitCellEdit();
        ResolveDirty(row);
      } else if (!last) {
        break;
      } else {
        RecordPendingSnapshot();
        EnterNextSpreadRow(false);
      }
      SetSnapshotPending(true);
      SetRowEntityEntryOrder(entryOrder, row);
      break;
    case 9:
    case 28:
    case 29: {
      if (closing) break;
      // Shift-Tab goes back like the left arrow (28); plain Tab goes forward like the right arrow
      // (29).
      const bool back = uint8_t(ch) == 28 || (uint8_t(ch) == 9 && EventHasShiftKey(&event));
      MoveWithinRow(back ? PreviousUnlockedCell(cell) : NextUnlockedCell(cell));
      prompt = true;
      break;
    }
    case 30:
    case 31: {
      const bool up = uint8_t(ch) == 30;
      bool move = true;
      if (!closing && dirty && !last) {
        CommitCellEdit();
        // A nonzero result keeps the user in the row that could not be resolved. The last row and
        // unchanged rows skip this step and move at once.
        move = ResolveDirty(row) == 0;
      }
      if (move) {
        CommitCellEdit();
        if (up) PreviousRowCell(false);
        else NextEditableCell();
      }
      SetSnapshotPending(true);
      SetRowEntityEntryOrder(entryOrder, row);
      prompt = true;
      break;
    }
    case ' ':
    case '=':
      break;
    default:
      if (!IsNumericKey(&ch) || !IsSpreadEditing() || EventHasControlKey(&event)) break;
      // Comes before the character is typed, so that the undo step holds the row as it was.
      RecordPendingSnapshot();
      if (!TypeIntoSpreadCell(ch)) break;
      CommitSpreadCell(GetSpreadCurrentCell(), true);
      SetSpreadCurrentRow(row);
      // This mark is what later makes Return or an up or down arrow resolve the row again.
      SetSpreadRowDirty(row, eRowUserDirty);
      NoteEditTick();
      prompt = true;
      break;
  }
  if (prompt) ShowPrompt();
  SetPort(saved);
}

bool SpreadWalkerFilterKey(const EventRecord& event) {
  if (!IsSpreadWalkerOpen()) return false;
  // While the user picks among solutions the sheet takes no key: one beep, and nothing after.
  if (GetWindowOfNumber(eGeoPostTargSW)) {
    SysBeep(8);
    return true;
  }
  const char ch = char(event.message & 0xFF);
  const bool cmd = (event.modifiers & cmdKey) != 0;
  if (SpreadWalkerKey(ch, cmd, EventHasControlKey(&event))) return true;
  // The filter did the cell's cut, copy or paste: the Edit menu's key must not do it again.
  const char lower = char(ch | 0x20);
  // Setting bit 0x20 folds capitals into small letters ('V' 0x56 becomes 'v' 0x76), so the test
  // also holds with Shift or Caps Lock.
  return cmd && (lower == 'x' || lower == 'c' || lower == 'v');
}

bool SpreadWalkerHandleKey(const EventRecord& event) {
  if (SpreadWalkerFilterKey(event)) return true;
  SpreadWalkerKeyDown(event);
  return false;
}

// ---- Cells ----

Cell NextUnlockedCell(Cell cell) {
  Cell c = cell;
  // Seven steps end on the starting column itself, so a row whose only free cell is the current
  // one returns that cell.
  for (int16_t n = 0; n < kSpreadColumns; ++n) {
    c.h = int16_t((c.h + 1) % kSpreadColumns);
    if (!IsSpreadCellLocked(c.v, c.h)) return c;
  }
  return cell;
}

Cell PreviousUnlockedCell(Cell cell) {
  Cell c = cell;
  int16_t passed = 0;
  // Two unlocked cells back, then forward to the next: the nearest unlocked cell to the left.
  for (int16_t n = 0; n < 2 * kSpreadColumns && passed < 2; ++n) {
    // Column 0, the label, is stepped over: from column 1 the walk goes to 6. With columns 1 to 6
    // free, starting at 3 passes 2 and 1, and the forward step then gives 2. Fourteen steps cover
    // two rounds of six columns, enough to pass a single free cell twice.
    c.h = int16_t(c.h <= 1 ? 6 : c.h - 1);
    if (!IsSpreadCellLocked(c.v, c.h)) ++passed;
  }
  if (passed < 2 && passed == 0) return cell;
  return NextUnlockedCell(c);
}

Cell SpreadPointToCell(Point local) {
  ListHandle list = SheetList();
  const int16_t first = list ? (*list)->visible.top : int16_t(0);
  // With row 3 as the first visible one, the point v 45, h 130 gives row 3 + 2 = 5 and column 2.
  // The result is not limited to existing rows or columns; IsPointOnSpreadRow checks that.
  return Cell{int16_t(first + local.v / kSpreadRowHeight), int16_t(local.h / kColumnWidth)};
}

bool IsPointOnSpreadRow(Point local) {
  // Integer division rounds toward zero, so a point at v -5 would otherwise count as lying in the
  // first visible row.
  if (local.v < 0 || local.h < 0) return false;
  const Cell c = SpreadPointToCell(local);
  return c.v < GetSpreadRowCount() && c.h < kSpreadColumns;
}

// Writes the lock of every column, so nothing remains of the locks of an earlier type. Call it
// after the row's type is set, since the type is read from the row.
void ApplySpreadTypeLocks(int16_t row) {
  const int32_t type = GetSpreadRowType(row);
  for (int16_t c = 0; c < kSpreadColumns; ++c) {
    bool locked = c == 0;
    switch (type) {
      case eSprCham: locked = c != 4; break;
      case eSprFillet: locked = c != 3; break;
      case eSprCWArc:
      case eSprCCWArc: locked = c == 0 || c == 4; break;
      case eSprDone: locked = true; break;
      default: break;
    }
    SetSpreadCellLocked(row, c, locked);
  }
}

// Judges by the first character alone: "3x" counts as numeric, while null, empty text and a blank
// cell's single space count as non-numeric.
bool IsNonNumericText(const char* text) {
  const char c = text ? text[0] : '\0';
  return !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// ---- Variables and errors ----

int16_t SpreadErrorTextIndex(int16_t code) {
  // The codes -3200 to -3190 map in order to the texts 4 to 14, for example -3195 to 4 + 5 = 9.
  // Any code without a text of its own gets text 1.
  if (code <= -3190 && code >= -3200) return int16_t(4 + (code + 3200));
  if (code == -18) return 2;
  if (code == -13) return 3;
  return 1;
}

void ShowSpreadError(int16_t code, int16_t row, int16_t otherRow, int16_t col) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  Str255 text{0};
  int16_t at = row;
  if (code < 0) {
    // These codes concern the row the solver stopped at, so the status must be read here, before
    // ClearSolveStatus below.
    if (code == -3197 || code == -3196 || code == -3191 || code == -3190) at = GetSolveStatusRow();
    else if (code == -3195) at = otherRow;
    GetIndString(text, kSpreadErrorTexts, SpreadErrorTextIndex(code));
  } else {
    GetIndString(text, kSpreadMessageTexts, code);
  }
  // The text is a Pascal string: byte 0 holds the length and the characters follow. An empty text
  // shows no tip, but the solve status is still cleared.
  std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  if (!s.empty() && IsSpreadWalkerOpen()) ShowSpreadCellTip(at, col, s.c_str());
  ClearSolveStatus();
  SetPort(saved);
}

void InstallSpreadWalkerWindow() {
  // The table is read, changed in one entry and put back, so hooks set by other modules survive.
  // The hook has no second row to pass, so -3195 shows at the given row.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.showSpreadError = [](int16_t status, int16_t row, int16_t col) { ShowSpreadError(status, row, row, col); };
  SetSpreadSheetHooks(h);
}
