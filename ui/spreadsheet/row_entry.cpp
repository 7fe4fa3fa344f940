/*
 * Drives the typing of a shape into the spreadsheet list, one row at a time. EnterNextSpreadRow is
 * the centre: it works out the row's exit state, then either moves the cursor to a row that
 * already follows or appends one that inherits that state, and may hand the finished row to the
 * solver hook. The walk functions treat the rows as a chain, which becomes a ring once a closing
 * row exists. Editor, undo and solver are reached through hooks that may be unset, so each is
 * tested before it is called.
 */
#include "ui/spreadsheet/row_entry.h"

#include "geometry/entity_access.h"
#include "platform/quickdraw.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"

namespace {

// Null while the sheet is closed, so callers test the handle before they touch the list.
ListHandle SheetList() {
  return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr;
}

bool Filled(int16_t row, int16_t col) {
  char buffer[256];
  return IsSpreadCellFilled(row, col, buffer);
}

bool IsCornerType(int32_t type) { return type == eSprCham || type == eSprFillet; }

bool OneOf(int32_t s, std::initializer_list<int32_t> set) {
  for (int32_t v : set)
    if (s == v) return true;
  return false;
}

void CommitEdit() {
  if (auto f = GetSpreadSheetHooks().commitCellEdit) f();
}
void StartEdit() {
  if (auto f = GetSpreadSheetHooks().startSpreadCellEdit) f();
}
void SetUndoKind(int16_t kind) {
  if (auto f = GetSpreadSheetHooks().setSpreadUndoKind) f(kind);
}

// The rows in shape order from row, stepped while the test fails; the first negative step, or -1
// once every row was visited (a closed shape without any row that passes).
int16_t WalkShape(int16_t row, int16_t (*step)(int16_t), bool (*passes)(int16_t)) {
  // The first step is taken before any test, so the start row itself is tested only when the ring
  // leads back to it. With 4 rows at most 5 steps are made, which ends the walk even if no row
  // passes.
  const int16_t count = GetSpreadRowCount();
  int16_t r = row;
  for (int16_t n = 0; n <= count; ++n) {
    r = step(r);
    if (r < 0 || passes(r)) return r;
  }
  return -1;
}

bool HasEntity(int16_t row) { return IsValidGeo(GetSpreadRowEntity(row)); }

// The row type and defaults of a row that follows, as a new row gets them.
void ApplyNewRowType(int16_t row) {
  // Where a line cannot follow, its palette item is turned off and the row starts as an eSprCWArc
  // with column 4 locked.
  const bool line = RowAcceptsLine(row);
  TKEnableItem(kSpreadTypePalette, kTypePaletteLine, line);
  if (line) {
    SetSpreadRowType(row, eSprLine);
    ToggleNextLineHorizontal();
  } else {
    SetSpreadRowType(row, eSprCWArc);
    SetSpreadCellLocked(row, 4, true);
  }
  FillSpreadRowDefaults(row);
  SaveNextLineHorizontal();
}

}  // namespace

// ---- Shape order ----

GeoRef FindSpreadClosingRow(int16_t* closingRow) {
  *closingRow = 0;
  // Counting down and overwriting leaves the lowest match in closingRow.
  for (int16_t r = GetSpreadLastRow(); r >= 1; --r)
    if (GetSpreadRowType(r) == eSprDone) *closingRow = r;
  if (*closingRow == 0) return kNoGeoRef;
  return GetSpreadRowEntity(int16_t(*closingRow - 1));
}

// With a closing row at 4, row 3 is followed by row 0. Without one the walk stops short of the
// last row: if that is 5, row 4 gives -1.
int16_t NextShapeRow(int16_t row) {
  int16_t closing = 0;
  FindSpreadClosingRow(&closing);
  const int16_t next = int16_t(row + 1);
  if (closing > 0) return next >= closing ? int16_t(0) : next;
  return next >= GetSpreadLastRow() ? int16_t(-1) : next;
}

// Only row 0 needs the closing row: with it at 4, the row before 0 is 3.
int16_t PrevShapeRow(int16_t row) {
  if (row - 1 >= 0) return int16_t(row - 1);
  int16_t closing = 0;
  FindSpreadClosingRow(&closing);
  return closing > 0 ? int16_t(closing - 1) : int16_t(-1);
}

// Corner rows are refused before the exit state is read, so they are no anchors whatever state
// they carry.
bool IsAnchorRow(int16_t row) {
  if (IsCornerType(GetSpreadRowType(row))) return false;
  return OneOf(GetSpreadRowExitState(row), {ePt_RS, eLn_RS, eCir_RS, eNone_RS, rowStateUndefined});
}

int16_t NextAnchorRow(int16_t row) { return WalkShape(row, NextShapeRow, IsAnchorRow); }
int16_t PrevAnchorRow(int16_t row) { return WalkShape(row, PrevShapeRow, IsAnchorRow); }
int16_t PrevRowWithEntity(int16_t row) { return WalkShape(row, PrevShapeRow, HasEntity); }
int16_t AnchorBeforeSolvingRow() {
  const int16_t row = GetSolvingRow();
  return row < 0 ? int16_t(-1) : PrevAnchorRow(row);
}

// ---- Row queries ----

bool HasEndPointCell(int16_t row) { return Filled(row, 1) || Filled(row, 2); }
bool HasOneEndCoordinate(int16_t row) { return Filled(row, 1) != Filled(row, 2); }
bool HasPointOrLengthCell(int16_t row) {
  const int32_t t = GetSpreadRowType(row);
  if (t != eSprLine && t != eSprCWArc && t != eSprCCWArc) return false;
  return Filled(row, 1) || Filled(row, 2) || Filled(row, 4);
}

// ---- Row entry ----

void SelectSpreadCell(int16_t row, int16_t col) {
  if (row < 0 || col < 0) return;
  if (ListHandle list = SheetList()) {
    const Rect vis = (*list)->visible;
    // Scrolling by the distance from the first visible row brings the target to the top: with top
    // 2 and row 9 the list moves by 7.
    if (row < vis.top || row >= vis.bottom) LScroll(0, int16_t(row - vis.top), list);
    TKListSetSelCell(kSpreadWindow, kSpreadList, row, col);
  }
  SetSpreadCurrentRow(row);
  SetSpreadActiveCell(Cell{row, col});
  StartEdit();
}

// Row types not handled here leave cell->h as it came in, so the caller sets a usable column
// first.
void ChooseRowEntryColumn(Cell* cell) {
  const int16_t row = cell->v;
  switch (GetSpreadRowType(row)) {
    case eSprLine:
    case eSprCWArc:
    case eSprCCWArc: {
      if (Filled(row, 3)) {
        cell->h = 3;
        return;
      }
      // Column 3 has precedence; after it the highest filled column wins, so with 1 and 5 filled
      // the cursor goes to 5.
      for (int16_t c = 6; c >= 1; --c) {
        if (Filled(row, c)) {
          cell->h = c;
          return;
        }
      }
      cell->h = 3;
      return;
    }
    case eSprCham: cell->h = 4; return;
    case eSprFillet: cell->h = 3; return;
    default: return;
  }
}

// Stays on the current row and changes only the column. A running edit is committed before the
// selection moves, but a closing row returns ahead of that.
void SelectNextSpreadCell() {
  const Cell current = GetSpreadCurrentCell();
  const int16_t row = current.v;
  int16_t col = current.h;
  switch (GetSpreadRowType(row)) {
    case eSprLine:
      if (IsNextLineHorizontal()) col = GetSpreadHilitePref() ? 2 : 6;
      else col = GetSpreadHilitePref() ? 1 : 5;
      break;
    case eSprCham: col = 4; break;
    case eSprFillet:
    case eSprCWArc:
    case eSprCCWArc: col = 3; break;
    case eSprDone: return;
    default:
      if (col <= 0) return;
  }
  CommitEdit();
  if (ListHandle list = SheetList()) {
    TKListSetSelCell(kSpreadWindow, kSpreadList, row, col);
    LAutoScroll(list);
  }
  SetSpreadCurrentRow(row);
  SetSpreadActiveCell(Cell{row, col});
  StartEdit();
}

void SetNewSpreadRowType(int16_t row) { ApplyNewRowType(row); }

void EnterNextSpreadRow(bool force) {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t row = GetSpreadWalkerRow();
  UpdateSpreadHilitePref();
  if (!force && !UpdateSpreadRowComplete(row, true)) return;
  const int16_t code = SpreadCellFillCode(row);
  const Cell noted = GetSpreadCurrentCell();
  const int32_t type = GetSpreadRowType(row);
  const bool corner = IsCornerType(type);
  int32_t fs = featStateNone, exit = rowStateUndefined;
  if (corner) {
    // A corner row adds nothing to the state: it passes on the one it was entered with.
    exit = GetSpreadRowState(row);
  } else if (type == eSprDone) {
    exit = eDone_RS;
  } else {
    GetRowFeatureState(&fs, type, row);
    NextRowState(fs, GetSpreadRowState(row), &exit);
  }

  int16_t next = int16_t(row + 1);
  // A row already follows, so this is only a cursor move: nothing is appended or solved, and the
  // exit state worked out above is not stored.
  if (next <= GetSpreadLastRow()) {
    int16_t closing = 0;
    FindSpreadClosingRow(&closing);
    if (closing > 0 && next == closing) next = 0;
    Cell cell{next, 1};
    ChooseRowEntryColumn(&cell);
    SelectSpreadCell(cell.v, cell.h);
    ResetSpreadEntryTimes();
    CommitSpreadRowCells(next, true);
    if (auto f = GetSpreadSheetHooks().selectSpreadRowEntity) f(next);
    return;
  }

  if (type != eSprDone) {
    CommitEdit();
    if (SheetList() && InsertSpreadRowRecord(next)) {
      TKListAddRow(kSpreadWindow, kSpreadList, next);
      // Each cell written through the item stores it, so the new row's last cell is current.
      for (int16_t c = 0; c < kSpreadColumns; ++c) TKListSetCellAt(kSpreadWindow, kSpreadList, next, c, " ", 1, false);
      SetSpreadActiveCell(Cell{next, -1});
      ResetSpreadEntryTimes();
      ResetSpreadRow(next);
      if (ListHandle list = SheetList()) LScroll(0, 1, list);
      SetSpreadRowDirty(next, eRowClean);
      // The exit state becomes the new row's entry state. It is stored before ApplyNewRowType asks
      // whether this row accepts a line.
      SetSpreadRowState(next, exit);
      SetSpreadRowExitState(row, exit);
      ApplyNewRowType(next);
    }
  }

  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  // A corner row may pass on one of these states without being solved for it, hence the separate
  // test.
  const bool solvesElement = !corner && OneOf(exit, {eInitLPt_RS, ePtCFlLPt_RS, eLn_RS, eLLPt_RS, eCir_RS});
  if (solvesElement || exit == eDone_RS) {
    if (force) {
      SetUndoKind(1);
      return;
    }
    const int16_t current = GetSpreadWalkerRow();
    if (!h.solveRow) {
      // No solver: the row stays to be solved.
      SetSpreadRowDirty(row, eRowUserDirty);
      SetUndoKind(1);
      return;
    }
    int16_t status = 0;
    if (solvesElement) {
      if (h.pushLastEntityBefore) h.pushLastEntityBefore(row, true, true);
      status = h.solveRow(code, fs, true, true, true, current);
    } else {
      status = h.solveRow(code, fs, true, true, true, int16_t(current + 1));
    }
    // A nonzero status keeps the row dirty and is reported at the column noted before the cursor
    // moved.
    if (status != 0) {
      SetSpreadRowDirty(row, eRowUserDirty);
      int16_t tipRow = noted.v;
      if (type != eSprDone) tipRow = h.previousRowCell ? h.previousRowCell() : noted.v;
      tipRow = SpreadStatusTipRow(status, tipRow);
      SetUndoKind(1);
      if (h.showSpreadError) h.showSpreadError(status, tipRow, noted.h);
    } else {
      SetSpreadRowDirty(row, eRowClean);
      SetUndoKind(1);
    }
    return;
  }
  if (!force) SetSpreadRowDirty(row, eRowClean);
  SetUndoKind(1);
}

// Sends a ready-made row down the same path as a typed one, but forced: EnterNextSpreadRow then
// neither tests it for completeness, nor solves it, nor marks it clean.
void InsertSpreadInputRow(const SpreadRowInput& input) {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t row = GetSpreadWalkerRow();
  SetSpreadRowType(row, input.rowFeatType);
  SetSpreadRowSectMode(row, int16_t(input.sectMode));
  SetSpreadRowDirty(row, eRowUserDirty);
  CommitEdit();
  if (ListHandle list = SheetList()) {
    for (int16_t c = 1; c < kSpreadColumns; ++c) {
      const char* text = input.cells[c];
      // The size is tested before the byte is read, so a text that fills its array needs no
      // terminator.
      size_t n = 0;
      while (n < sizeof input.cells[c] && text[n]) ++n;
      LSetCell(text, int16_t(n), Cell{row, c}, list);
    }
  }
  SelectSpreadCell(row, 0);
  CommitSpreadRowCells(row, true);
  EnterNextSpreadRow(true);
}

void ClearSpreadSheet() {
  if (!IsSpreadWalkerOpen()) return;
  // The caller's port is put back at the end, as the list calls below need the sheet window's port
  // while they draw.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (WindowPtr w = GetWindowOfNumber(kSpreadWindow)) SetPort(w);
  TKListSetSelCell(kSpreadWindow, kSpreadList, 0, 0);
  InitSpreadRows();
  ResetSpreadRow(0);
  SetSpreadCurrentRow(0);
  SetSpreadActiveCell(Cell{0, 0});
  ResetSpreadEntryTimes();
  ResetSpreadDefaults();
  if (auto f = GetSpreadSheetHooks().setSpreadScanPending) {
    f(0, false);
    f(1, false);
  }
  SetPort(saved);
}

void DisposeSpreadRows() { SetSpreadRowRecordCount(0); }
