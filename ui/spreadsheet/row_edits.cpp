/*
 * Changes the shape spreadsheet row by row and keeps the geometry behind it in step. An insertion
 * or deletion records an undo step, commits the open cell edit, moves records and list cells
 * together, then renumbers the entity memos and leaves the affected rows user-dirty.
 * ResolveDirtyRows walks the shape and hands each dirty row to ScanSpreadRows. The range search,
 * number keeping and point relinking below are services for such a re-solve. They share the
 * sheet's rows and the current workgroup's records, where a point's connection 1 is the entity
 * arriving and connection 2 the one leaving.
 */
#include "ui/spreadsheet/row_edits.h"

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/list_items.h"
#include "geometry/macro_number.h"
#include "toolkit/table/window_table.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/edit_scan.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Null stands both for a closed walker and for a missing list, so callers need one test.
ListHandle SheetList() { return IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr; }

void CommitEdit() {
  if (auto f = GetSpreadSheetHooks().commitCellEdit) f();
}
void InvalidateWindow(int16_t number) {
  if (WindowPtr w = GetWindowOfNumber(number)) {
    Rect r = w->portRect;
    InvalWindowRect(w, &r);
  }
}

// The label is a Pascal string: byte 0 holds the length and the text starts at byte 1 without a
// terminator.
std::string LabelOf(const GeoRef& ref) {
  Str255 label;
  FormatGeoRefText(label, ref);
  return std::string(reinterpret_cast<const char*>(label + 1), label[0]);
}

// FindEditScanRange lets a range run past a self-defined row when a row of one of these two
// indices lies behind it.
bool IsCornerTableIndex(int16_t row) {
  const int16_t t = SpreadTableIndex(row);
  return t == 5 || t == 73;
}

// Row c made a fresh line row, its cells blank: it waits for its input and a pick of its side.
void MakeFreshLineRow(int16_t c) {
  ResetSpreadRow(c);
  for (int16_t col = 0; col < kSpreadColumns; ++col) {
    SetSpreadCellMark(c, col, false);
    // A blank cell holds one space, which WriteInputNumbers later treats as no input, just like an
    // empty text.
    if (ListHandle list = SheetList()) LSetCell(" ", 1, Cell{c, col}, list);
  }
  SetSpreadRowDirty(c, eRowUserDirty);
  SetSpreadRowBuilt(c, false);
  SetSpreadRowSectMode(c, eNEEDPOSTTARGET);
  InvalSpreadRowCells(c);
}

// Row c made current with its entry cell selected and its cells taken as entered.
void SelectEntryCell(int16_t c) {
  // Column 1 is a first proposal; ChooseRowEntryColumn gets the cell by address and may move it
  // before the selection is made.
  Cell cell{c, 1};
  ChooseRowEntryColumn(&cell);
  SelectSpreadCell(cell.v, cell.h);
  ResetSpreadEntryTimes();
  CommitSpreadRowCells(c, true);
}

// The slot's record status set to free, the list marked changed and its first free slot lowered.
void FreeSlot(const GeoRef& ref) {
  // The record is read, changed in its status and written back, so its other fields survive. A
  // failed read returns before the free-slot bookkeeping is touched.
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l)) return;
    l.status = kGeoFree;
    PutLineRecord(ref.slot, false, l);
  } else if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return;
    c.status = kGeoFree;
    PutCircleRecord(ref.slot, false, c);
  } else if (ref.type == kGeoPoint) {
    trPoint p;
    if (!GetPointRecord(ref.slot, false, p)) return;
    p.status = kGeoFree;
    PutPointRecord(ref.slot, false, p);
  } else {
    return;
  }
  const int16_t wg = GetCurWG();
  MarkWGListChanged(wg, ref.type);
  WGRec* r = GetWGRec(wg);
  if (!r) return;
  int32_t* lowest = ref.type == kGeoLine ? &r->freeLine : ref.type == kGeoCircle ? &r->freeCircle : &r->freePoint;
  uint8_t* has = ref.type == kGeoLine ? &r->hasFreeLine : ref.type == kGeoCircle ? &r->hasFreeCircle : &r->hasFreePoint;
  int32_t low;
  std::memcpy(&low, lowest, 4);  // the record is packed
  // The stored slot counts while the has-flag is set. With 12 stored, freeing 7 lowers it to 7 and
  // freeing 20 leaves 12; with the flag clear, 20 is taken whatever the stored number says.
  if (ref.slot < low || !*has) {
    std::memcpy(lowest, &ref.slot, 4);
    *has = 1;
  }
}

// The record of from copied over the slot of to (one type); false when either cannot be read.
bool CopyRecord(const GeoRef& from, const GeoRef& to) {
  // The three record types have their own structures, so a copy across types is refused rather
  // than converted.
  if (from.type != to.type) return false;
  if (from.type == kGeoLine) {
    trLine l;
    return GetLineRecord(from.slot, false, l) && PutLineRecord(to.slot, false, l);
  }
  if (from.type == kGeoCircle) {
    trCircle c;
    return GetCircleRecord(from.slot, false, c) && PutCircleRecord(to.slot, false, c);
  }
  if (from.type == kGeoPoint) {
    trPoint p;
    return GetPointRecord(from.slot, false, p) && PutPointRecord(to.slot, false, p);
  }
  return false;
}

bool IsLive(const GeoRef& ref) { return IsValidGeo(ref); }

bool IsEdgeRef(const GeoRef& ref) { return ref.type == kGeoLine || ref.type == kGeoCircle; }

}  // namespace

// ---- Insertion and deletion ----

void RenumberRowMemos(int16_t row) {
  for (int16_t r = row < 0 ? int16_t(0) : row; r < GetSpreadRowCount(); ++r) {
    const GeoRef ref = GetSpreadRowEntity(r);
    SpreadMemo m;
    // Memos of entities born as eCAD are left alone, and a memo that already names the right row
    // is not written again.
    if (!IsLive(ref) || !GetEntityMemo(ref, m) || m.bornStatus == eCAD || m.row == r) continue;
    m.row = r;
    PutEntityMemo(ref, m);
  }
}

void ScrollSheetRows(int16_t row, int16_t dir) {
  ListHandle list = SheetList();
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (!list || !w || dir == 0 || row < 0) return;
  const ListRec& l = **list;
  const int16_t height = l.cellSize.v;
  if (height <= 0) return;
  // Worked in 32 bits and clamped below: with visible.top 2, a height of 16 and rView.top 40, row
  // 6 starts at 40 + 4 * 16 = 104. A row above the visible ones gives a value over rView.top, and
  // the scroll then takes the whole list area.
  const int32_t top = int32_t(l.rView.top) + int32_t(row - l.visible.top) * height;
  if (top >= l.rView.bottom) return;
  Rect r{int16_t(std::max<int32_t>(top, l.rView.top)), l.rView.left, l.rView.bottom, l.rView.right};
  // The scroll works in the current port, so the sheet's window is made current for the loop and
  // the caller's port put back afterwards.
  GrafPtr saved = GetQDPort();
  SetPort(w);
  RgnHandle uncovered = NewRgn();
  for (int16_t i = 0; i < height; ++i) ScrollRect(&r, 0, dir > 0 ? int16_t(1) : int16_t(-1), uncovered);
  DisposeRgn(uncovered);
  SetPort(saved);
}

void DrawEntityWithEnds(const GeoRef* list, int32_t count, int32_t mode) {
  if (!list || count <= 0) return;
  BeginGeoUpdate(false);
  for (int32_t i = 0; i < count; ++i) {
    const GeoRef& e = list[i];
    if (!IsLive(e)) continue;
    DrawGeoEntity(e, false, mode);
    // Both connections are tried, and one that is no live point is passed over, so an entity with
    // an open end is still drawn.
    for (int32_t end = 1; end <= 2; ++end) {
      const GeoRef p = GetGeoConnect(e, end);
      if (p.type == kGeoPoint && IsLive(p)) DrawGeoEntity(p, false, mode);
    }
  }
  EndGeoUpdate();
}

void InsertSpreadRow() {
  if (!IsSpreadWalkerOpen() || !SheetList()) return;
  const int16_t c = GetSpreadWalkerRow();
  if (c < 0 || c >= GetSpreadRowCount()) return;
  SetSnapshotPending(true);
  // The undo step comes before the commit and before a row moves; recorded later, it would meet a
  // sheet that has already changed.
  RecordSheetUndo(kSheetUndoInsertRow);
  CommitEdit();
  ScrollSheetRows(c, 1);
  // Records and list cells move down together; the rows below keep what they were.
  if (!InsertSpreadRowRecord(c)) return;
  TKListAddRow(kSpreadWindow, kSpreadList, c);
  // Numbering starts below the new row, since row c is about to be reset and the rows from c + 1
  // on are the ones that moved.
  RenumberRowMemos(int16_t(c + 1));
  MakeFreshLineRow(c);
  InvalidateWindow(kSpreadTypePalette);
  SelectEntryCell(c);
  InvalidateWindow(kSpreadWindow);
}

namespace {

// The row's record and list row removed, the rows after it moved up; row 0 after it starts the
// shape again.
void RemoveRow(int16_t c) {
  // When the record cannot be deleted the list row stays too, so records and list cells keep the
  // same count.
  if (!DeleteSpreadRowRecord(c)) return;
  TKListDeleteRow(kSpreadWindow, kSpreadList, c);
  if (c == 0) SetSpreadRowState(0, eInit_RS);
  // The row that moved up into the gap becomes current; if the gap was at the end, the last row
  // does.
  SelectEntryCell(c < GetSpreadRowCount() ? c : GetSpreadLastRow());
  InvalidateWindow(kSpreadWindow);
  RenumberRowMemos(c);
}

// The last (input) row made a line row again, its cells open for input.
void ResetInputRowToLine(int16_t c) {
  SetSpreadRowType(c, eSprLine);
  // Column 0 carries the entity's label, written by KeepEntityNumbers, so it stays locked while
  // the value columns open.
  SetSpreadCellLocked(c, 0, true);
  for (int16_t col = 1; col < kSpreadColumns; ++col) SetSpreadCellLocked(c, col, false);
  InvalSpreadRowCells(c);
}

}  // namespace

void DeleteCurrentRow() {
  if (!IsSpreadWalkerOpen() || !SheetList()) return;
  const int16_t c = GetSpreadWalkerRow();
  const int16_t n = GetSpreadRowCount();
  if (c < 0 || c >= n) return;
  if (c == n - 1) {
    ResetInputRowToLine(c);
    return;
  }
  SetSnapshotPending(true);
  RecordSheetUndo(kSheetUndoDeleteRow);
  CommitEdit();
  ScrollSheetRows(c, -1);
  // The entity is read and deleted while the row still exists; after RemoveRow, index c belongs to
  // the next row.
  const GeoRef entity = GetSpreadRowEntity(c);
  if (IsLive(entity)) DeleteEntityWithPoints(entity, !IsSpreadSheetActive());
  RemoveRow(c);
  // The rows on both sides of the gap meet anew.
  const int16_t r = c < n - 2 ? c : int16_t(c - 1);
  // Here n is still the count before the removal. With n = 6, deleting row 2 gives r = 2, the row
  // that moved up; deleting row 4 gives r = 3, because row 4 is now the input row. With n = 2,
  // deleting row 0 gives -1 and nothing is left to join.
  if (r < 0) return;
  const int16_t before = PrevShapeRow(r);
  if (before < 0) return;
  // FindEditScanRange walks on through user-dirty rows, so marking the row before the gap lets a
  // range reckoned from r reach back beyond it.
  SetSpreadRowDirty(before, eRowUserDirty);
  SetSpreadRowSectMode(before, eNEEDPOSTTARGET);
  if (GetSpreadRowFeatRef(r) != kNoGeoRef) {
    SetSpreadRowDirty(r, eRowUserDirty);
    ResolveDirtyRows(r, r, true);
  }
}

bool FlipRowSectMode() {
  if (!IsSpreadWalkerOpen()) return false;
  const int16_t row = GetSpreadWalkerRow();
  if (row < 0 || row >= GetSpreadRowCount()) return false;
  const int16_t side = GetSpreadRowSectMode(row);
  if (side != eLEFT && side != eRIGHT) return false;
  // The pending flag is cleared once the step is recorded, so further flips add no undo step until
  // something sets the flag again.
  if (IsSnapshotPending()) {
    RecordSheetUndo(kSheetUndoCellEdit, row);
    SetSnapshotPending(false);
  }
  SetSpreadRowSectMode(row, side == eLEFT ? int16_t(eRIGHT) : int16_t(eLEFT));
  SetSpreadRowDirty(row, eRowUserDirty);
  ScanSpreadRows(row, row, true);
  return true;
}

void DeleteSpreadRow(int16_t row) {
  if (!IsSpreadWalkerOpen() || !SheetList() || row < 0 || row >= GetSpreadRowCount()) return;
  if (row == GetSpreadLastRow()) {
    ResetInputRowToLine(row);
    return;
  }
  RemoveRow(row);
}

// ---- Re-solving ----

int16_t ResolveDirtyRows(int16_t start, int16_t first, bool redraw) {
  if (SheetReplayFlag() || !IsSpreadWalkerOpen()) return 0;
  // A negative start stands for the current row, which is marked here so that the walk has at
  // least that row to solve.
  if (start < 0) {
    start = GetSpreadWalkerRow();
    SetSpreadRowDirty(start, eRowUserDirty);
  }
  int16_t r = start;
  bool firstRow = true;
  // Each row once: a closed shape's walk comes back to start.
  for (int16_t n = GetSpreadRowCount(); n > 0 && r >= 0; --n) {
    if (GetSpreadRowDirty(r) == eRowUserDirty) {
      // The caller's row goes to the first dirty row scanned; the later ones get -1.
      const int16_t result = ScanSpreadRows(r, firstRow ? first : int16_t(-1), redraw);
      firstRow = false;
      // Dirty rows further along are not scanned after a failure, so they keep their mark for a
      // later walk.
      if (result != 0) return result;
    }
    r = NextShapeRow(r);
    if (r == start) break;
  }
  return 0;
}

bool IsSelfDefinedRow(int16_t row) {
  const int16_t t = SpreadTableIndex(row);
  switch (t) {
    case 10:
    // The table index alone does not settle these rows: the angle cell must be horizontal here, or
    // vertical for the next pair. At another angle the row does not count as self-defined and the
    // range search passes through it.
    case 25: return IsHorizontalAngle(GetSpreadCellNumber(row, kAng_Rad));
    case 11:
    case 41: return IsVerticalAngle(GetSpreadCellNumber(row, kAng_Rad));
    case 12: case 16: case 52: case 57: case 76: case 80: case 92: case 108: case 116: case 121: case 124:
      return true;
    default: return false;
  }
}

// Walks back and then forward from row until a row with an end point cell or a self-defined row
// stops it. User-dirty rows do not stop the walk, since they have to be solved again anyway.
void FindEditScanRange(int16_t row, int16_t* first, int16_t* last, int16_t* count) {
  *first = *last = row;
  *count = 0;
  const int16_t rows = GetSpreadRowCount();
  bool extended = false;
  int16_t r = row;
  for (int16_t guard = rows; guard > 0; --guard) {
    r = PrevShapeRow(r);
    if (r < 0) break;  // the start of an open shape
    // On a closed shape of rows 0 to 4 the walk meets the four other rows and comes back to row,
    // so count is 4 and the range becomes 0 to 4.
    if (r == row) {
      // Round a closed shape: every row.
      *first = 0;
      *last = *count;
      return;
    }
    *first = r;
    ++*count;
    if (GetSpreadRowDirty(r) == eRowUserDirty) continue;
    if (HasEndPointCell(r)) {
      // The stopping row can stay out of the range if its end point is fully given and the row
      // after it is no corner and has a live entity. With row 7 changed and row 5 stopping the
      // walk, first goes from 5 to 6 while count stays 2, as it counts rows visited. With one row
      // visited, that row remains first.
      if (*count > 1) {
        const int16_t after = NextShapeRow(r);
        const bool keep = HasOneEndCoordinate(r) || IsCornerRow(after) || !IsLive(GetSpreadRowEntity(after));
        if (!keep && after >= 0) *first = after;
      }
      break;
    }
    if (IsSelfDefinedRow(r)) {
      const int16_t next = PrevShapeRow(r);
      // The walk may go past a self-defined row once, when the row behind it has one of the corner
      // indices. The extended flag makes the next self-defined row end it.
      if (!extended && next >= 0 && next != row && IsCornerTableIndex(next)) {
        extended = true;
        continue;
      }
      break;
    }
  }
  extended = false;
  r = row;
  for (int16_t guard = rows; guard > 0; --guard) {
    r = NextShapeRow(r);
    // Meeting the first row of the range ends the forward walk, so rows of a closed shape are not
    // counted twice.
    if (r < 0 || r == row || r == *first) break;  // the end of the sheet, or round to the range
    *last = r;
    ++*count;
    if (GetSpreadRowDirty(r) == eRowUserDirty) continue;
    // Both kinds of stopping row may be passed once on this side, and the row that stops the walk
    // stays in the range as last.
    if (HasEndPointCell(r) || IsSelfDefinedRow(r)) {
      const int16_t next = NextShapeRow(r);
      if (!extended && next >= 0 && next != row && IsCornerTableIndex(next)) {
        extended = true;
        continue;
      }
      break;
    }
  }
}

// Row a itself is not tested but row b is, and corner rows between them are passed over. Reaching
// the end of the sheet or coming round to a counts as kept.
bool RowsBetweenKeepAnchors(int16_t a, int16_t b) {
  int16_t r = a;
  for (int16_t guard = GetSpreadRowCount(); guard > 0; --guard) {
    r = NextShapeRow(r);
    if (r < 0 || r == a) return true;
    if (!IsCornerRow(r)) {
      const int32_t s = GetSpreadRowExitState(r);
      if (s == ePt_RS || s == eLn_RS || s == eCir_RS) return false;
    }
    if (r == b) return true;
  }
  return true;
}

void PushLastEntityBefore(int16_t row, bool useStart, bool withPoint) {
  if (row < 0) return;
  // Back from the row before to the nearest row with an entity, stopping at row 0.
  int16_t r = row > 0 ? int16_t(row - 1) : int16_t(0);
  while (r > 0 && !IsLive(GetSpreadRowEntity(r))) --r;
  const GeoRef ref = GetSpreadRowEntity(r);
  if (!IsLive(ref)) return;
  const int32_t type = GetSpreadRowType(r);
  // The row type and the entity type must agree before a push; a row that was changed to another
  // type but still has its old entity pushes none.
  if (type == eSprLine && ref.type == kGeoLine) PushRecentLine(ref);
  else if ((type == eSprCWArc || type == eSprCCWArc) && ref.type == kGeoCircle) PushRecentCircle(ref);
  if (!withPoint || !HasPointOrLengthCell(r)) return;
  // Which connection is the entity's start is read from the nearest row before it with an entity
  // (the point they share; a corner row between them has none until it is built): an entity with
  // a single point, as row 0's line from its own cells, may keep it in either slot.
  const GeoRef c1 = GetGeoConnect(ref, 1), c2 = GetGeoConnect(ref, 2);
  const int16_t before = PrevRowWithEntity(r);
  const GeoRef prev = before >= 0 && before != r ? GetSpreadRowEntity(before) : kNoGeoRef;
  const GeoRef shared = IsLive(prev) ? SharedEndPoint(prev, ref) : kNoGeoRef;
  GeoRef start = kNoGeoRef, end = kNoGeoRef;
  // The shared point is the start whichever slot it is in: with connections 4 and 9 and the entity
  // before joined at 9, the start is 9 and the end 4.
  if (shared.type == kGeoPoint) {
    start = shared;
    end = c1 == shared ? c2 : c1;
  } else if (c1.type == kGeoPoint && c2.type == kGeoPoint) {
    start = c1;
    end = c2;
  } else {
    // A single point counts as the end and the start stays none, so row 0 asked with useStart then
    // pushes no point.
    end = c2.type == kGeoPoint ? c2 : c1;
  }
  // Row 0 asked for itself starts where its own entity starts.
  const GeoRef point = row == 0 && useStart ? start : end;
  if (point.type == kGeoPoint && IsGeoRefInRange(point, false)) PushRecentPoint(point);
}

// ---- Entity numbers ----

void SetRowFeatRefFromText(int16_t row, const char* text) {
  // A label that names no existing entity leaves the row's present reference as it was.
  const GeoRef ref = LabelToGeoRef(text);
  if (IsValidGeo(ref)) SetSpreadRowFeatRef(row, ref);
}

void KeepEntityNumbers(int16_t row, int16_t count) {
  int16_t r = row;
  for (int16_t k = 0; k < count && r >= 0; ++k, r = NextShapeRow(r)) {
    const GeoRef e = GetSpreadRowEntity(r);
    const GeoRef o = GetSpreadRowFeatRef(r);
    if (!IsLive(e) || !IsEdgeRef(e)) continue;
    GeoRef now = e;  // the slot the row's entity ends in
    // The old entity's slot is taken over only when it no longer holds a live entity of its own.
    if (o.type == e.type && IsGeoRefInRange(o, false) && (o == e || !IsLive(o))) {
      // The old slot's flags are read before CopyRecord writes over it.
      const bool reversed = IsEntityReversed(o);
      const bool firstRow = IsFirstRowEntity(o);
      const int32_t born = GetEntityBornStatus(o);
      if (reversed) SetEntityReversed(e);
      else ClearEntityReversed(e);
      if (e.type == kGeoCircle && firstRow) SetEntityBornStatus(e, born);
      if (!(o == e)) {
        // The end points are taken from e before its slot is freed, since they are what still
        // names the old number.
        const GeoRef start = GetGeoConnect(e, 1), end = GetGeoConnect(e, 2);
        CopyRecord(e, o);
        ReplacePointConnections(start, end, e, o);
        FreeSlot(e);
        MarkWGListChanged(GetCurWG(), o.type);
        RecordGeoRemap(e, o);
        // A candidate still waiting for its pick was computed from the new number.
        RenameSolutionInputs(e, o);
      }
      SetSpreadCellText(r, 0, LabelOf(o).c_str());
      now = o;
    } else if (!(o == e)) {
      // Another type: the row names its new entity.
      SpreadRowRec rec;
      if (GetSpreadRowRecord(r, rec)) {
        rec.geoFeatRef = e;
        PutSpreadRowRecord(r, rec);
      }
    }
    // The row's end point takes over the old end point's slot.
    const GeoRef oldEnd = GetSpreadRowFeatCon2(r);
    GeoRef newEnd = GetGeoConnect(now, 2);
    // Row 0's entity may have its single point in slot 1, so that slot is tried when slot 2 gives
    // no live point.
    if (r == 0 && !IsLive(newEnd)) newEnd = GetGeoConnect(now, 1);
    // A point still live in the old slot may serve other entities, so it is not overwritten.
    if (oldEnd.type == kGeoPoint && IsGeoRefInRange(oldEnd, false) && newEnd.type == kGeoPoint && IsLive(newEnd) &&
        !(oldEnd == newEnd) && !IsLive(oldEnd)) {
      CopyRecord(newEnd, oldEnd);
      ReplaceConnection(newEnd, oldEnd, now);
      // The point is shared with the nearest following row that has an entity. That neighbour must
      // be turned to the old number as well, or it would go on naming the slot freed below.
      for (int16_t n = NextShapeRow(r), guard = GetSpreadRowCount(); n >= 0 && n != r && guard > 0;
           n = NextShapeRow(n), --guard) {
        const GeoRef next = GetSpreadRowEntity(n);
        if (!IsLive(next)) continue;
        ReplaceConnection(newEnd, oldEnd, next);
        break;
      }
      FreeSlot(newEnd);
      MarkWGListChanged(GetCurWG(), kGeoPoint);
      RecordGeoRemap(newEnd, oldEnd);
    }
    // The move flags of the row go to the entity in its slot.
    if (now.type == kGeoLine && o.type == kGeoLine) {
      trLine l;
      if (TestSpreadRowMoveFlag(r, kRowFeedFlag) && GetLineRecord(now.slot, false, l)) {
        l.feed = 1;
        PutLineRecord(now.slot, false, l);
      }
    }
    // Unlike feed, which is only set here, the mark is also cleared, so a mark left from an
    // earlier solve does not outlive the row's flag.
    if (TestSpreadRowMoveFlag(r, kRowWallFlag)) SetGeoMarkBit(GetCurWG(), now, false);
    else ClearGeoMarkBits(GetCurWG(), now, false);
  }
}

// ---- Connection repair ----

void ReplaceConnection(const GeoRef& oldRef, const GeoRef& newRef, const GeoRef& entity) {
  if (!IsEdgeRef(entity) || !IsGeoRefInRange(entity, false)) return;
  if (GetGeoConnect(entity, 1) == oldRef) SetGeoConnect(entity, newRef, 1);
  else if (GetGeoConnect(entity, 2) == oldRef) SetGeoConnect(entity, newRef, 2);
}

void ReplacePointConnections(const GeoRef& pointA, const GeoRef& pointB, const GeoRef& oldRef, const GeoRef& newRef) {
  for (const GeoRef& p : {pointA, pointB}) {
    if (p.type != kGeoPoint || !IsGeoRefInRange(p, false)) continue;
    // Both connections are tested because a point at a free end names the same entity twice.
    for (int32_t end = 1; end <= 2; ++end)
      if (GetGeoConnect(p, end) == oldRef) SetGeoConnect(p, newRef, end);
  }
}

void DetachFromPoint(const GeoRef& point, const GeoRef& entity, const GeoRef& newEnd) {
  if (point.type == kGeoPoint && IsGeoRefInRange(point, false)) {
    if (GetGeoConnect(point, 1) == entity) SetGeoConnect(point, GetGeoConnect(point, 2), 1);
    else if (GetGeoConnect(point, 2) == entity) SetGeoConnect(point, GetGeoConnect(point, 1), 2);
  }
  if (!IsEdgeRef(entity) || !IsGeoRefInRange(entity, false)) return;
  SetGeoConnect(entity, kNoGeoRef, 1);
  SetGeoConnect(entity, newEnd, 2);
}

namespace {
bool NamesPoint(const GeoRef& entity, const GeoRef& point) {
  return GetGeoConnect(entity, 1) == point || GetGeoConnect(entity, 2) == point;
}
void ShiftEndIfLoose(const GeoRef& entity, GeoRef& out, bool fromStart) {
  // An entity whose two connections both name points in range is held at both ends and is not
  // shifted.
  if (!IsEdgeRef(entity) || !IsLive(entity)) return;
  if (!IsGeoRefInRange(GetGeoConnect(entity, 1), false) || !IsGeoRefInRange(GetGeoConnect(entity, 2), false))
    ShiftEntityEnd(entity, out, fromStart);
}
}  // namespace

void RelinkAfterRowChange(const GeoRef& prev, const GeoRef& entity, const GeoRef& point, bool keepPrevEnd, bool noShift) {
  if (point.type != kGeoPoint || !IsGeoRefInRange(point, false)) return;
  // The shift comes before the relinking: once the start names the point, an entity with a good
  // end would no longer count as loose.
  if (!noShift) {
    GeoRef out = kNoGeoRef;
    ShiftEndIfLoose(entity, out, true);
  }
  if (IsEdgeRef(entity) && IsGeoRefInRange(entity, false)) {
    SetGeoConnect(entity, point, 1);
    SetGeoConnected(entity, IsGeoRefInRange(GetGeoConnect(entity, 2), false));
  }
  SetGeoConnect(point, entity, 2);
  if (IsEdgeRef(prev) && IsGeoRefInRange(prev, false)) {
    // An entity already joined at the point keeps its slots as they are.
    if (!keepPrevEnd && !NamesPoint(prev, point)) SetGeoConnect(prev, point, 2);
    SetGeoConnect(point, prev, 1);
  } else {
    // Without an entity before it, the point names this entity on both sides, the form of a free
    // end.
    SetGeoConnect(point, entity, 1);
  }
}

// The mirror of RelinkAfterRowChange: prev is the entity that may be shifted and gets its end set,
// while entity keeps its slots if it already names the point.
void RelinkBeforeRowChange(const GeoRef& prev, const GeoRef& entity, const GeoRef& point) {
  if (point.type != kGeoPoint || !IsGeoRefInRange(point, false)) return;
  GeoRef out = kNoGeoRef;
  ShiftEndIfLoose(prev, out, false);
  if (IsEdgeRef(prev) && IsGeoRefInRange(prev, false)) {
    SetGeoConnect(prev, point, 2);
    SetGeoConnected(prev, IsGeoRefInRange(GetGeoConnect(prev, 1), false));
  }
  SetGeoConnect(point, prev, 1);
  if (IsEdgeRef(entity) && IsGeoRefInRange(entity, false)) {
    if (!NamesPoint(entity, point)) SetGeoConnect(entity, point, 1);
    SetGeoConnect(point, entity, 2);
  } else {
    SetGeoConnect(point, prev, 2);
  }
}

// ---- Sides ----

void RecomputeSides() {
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  if (!h.sectModeOfElement || GetWindowOfNumber(15)) return;
  int16_t r = 0;
  for (int16_t guard = GetSpreadRowCount(); guard > 0 && r >= 0; --guard) {
    if (GetSpreadRowType(r) != eSprMacro) {
      const GeoRef e = GetSpreadRowEntity(r);
      int16_t g = 0;
      if (IsLive(e)) {
        const int16_t n1 = NextShapeRow(r);
        const int16_t n2 = n1 >= 0 ? NextShapeRow(n1) : int16_t(-1);
        // Rows past the end of an open shape are passed as kNoGeoRef, so the hook is called with
        // fewer neighbours there.
        g = h.sectModeOfElement(e, n1 >= 0 ? GetSpreadRowEntity(n1) : kNoGeoRef,
                                n2 >= 0 ? GetSpreadRowEntity(n2) : kNoGeoRef);
      }
      const int16_t side = GetSpreadRowSectMode(r);
      const bool chosen = side == eLEFT || side == eRIGHT;
      // A chosen left or right stands against a computed left or right, so a chosen eLEFT survives
      // a computed eRIGHT. A computed value of another kind, or the 0 of a row without a live
      // entity, replaces it.
      if (!(chosen && (g == eLEFT || g == eRIGHT))) SetSpreadRowSectMode(r, g);
    }
    r = NextShapeRow(r);
    if (r == 0) break;
  }
}

void InstallSpreadRowEdits() {
  // The present hooks are copied and the edit entries replaced, so hooks installed by others stay
  // in place.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.insertRow = InsertSpreadRow;
  h.deleteCurrentRow = DeleteCurrentRow;
  h.flipRowSectMode = FlipRowSectMode;
  h.resolveDirtyRows = [](int16_t start, bool first, bool redraw) -> int16_t {
    return ResolveDirtyRows(start, first ? 1 : 0, redraw);
  };
  h.recordSheetUndo = [](int16_t kind, int16_t row) { NoteSpreadsheetEdit(kind, row); };
  h.pushLastEntityBefore = PushLastEntityBefore;
  SetSpreadSheetHooks(h);
}

// ---- Row inputs across a type change ----

void ReadRowInput(int16_t row, SpreadRowInput& input) {
  // For a row outside the sheet the function stops after the type, and the caller's cells and side
  // remain as they were.
  input.rowFeatType = GetSpreadRowType(row);
  if (!IsSpreadRow(row)) return;
  for (int16_t c = 0; c < kSpreadColumns; ++c) GetSpreadCellText(row, c, input.cells[c]);
  input.sectMode = GetSpreadRowSectMode(row);
}

namespace {

void WriteInputNumbers(int16_t row, const SpreadRowInput& input, int16_t lastCol) {
  for (int16_t c = 1; c <= lastCol; ++c) {
    const char* text = input.cells[c];
    // Skipped texts leave the row's own cell unchanged. Other text goes through atof, so text
    // without a leading number is stored as 0.
    if (text[0] == '\0' || std::strcmp(text, " ") == 0) continue;
    char out[256];
    FormatMacroNumber(std::atof(text), out);
    SetSpreadCellText(row, c, out);
  }
}

double LeadingNumber(const char* text) { return std::atof(text); }

}  // namespace

void WriteRowInputCells(int16_t row, const SpreadRowInput& input) { WriteInputNumbers(row, input, 6); }
void WriteRowInputEndPoint(int16_t row, const SpreadRowInput& input) { WriteInputNumbers(row, input, 2); }

void RememberTypeChangeDefaults(SpreadRowInput& input, int32_t newType, bool* keepEndPoint, bool* keepCells) {
  *keepEndPoint = false;
  *keepCells = false;
  // The size of a line or chamfer is read from the length column, that of a fillet or arc from
  // kAng_Rad, so the old type decides which value becomes the default.
  const double len = LeadingNumber(input.cells[kLength]);
  const double rad = LeadingNumber(input.cells[kAng_Rad]);
  const bool toArc = newType == eSprCWArc || newType == eSprCCWArc;
  switch (input.rowFeatType) {
    case eSprLine:
      // Negative lengths are cut to 0: a line of length 12 gives a default of 12, one of -3 gives
      // 0.
      if (newType == eSprCham) SetDefaultChamferLength(std::max(0.0, len));
      else if (newType == eSprFillet) SetDefaultFilletRadius(std::max(0.0, len));
      else if (toArc) *keepEndPoint = true;  // the remembered radius stays (read back 0 below 5e-5)
      break;
    case eSprCham:
      if (newType == eSprFillet) SetDefaultFilletRadius(len);
      else if (toArc) SetDefaultArcRadius(len);
      break;
    case eSprFillet:
      if (newType == eSprCham) SetDefaultChamferLength(rad);
      else if (toArc) SetDefaultArcRadius(rad);
      break;
    case eSprCWArc:
    case eSprCCWArc:
      if (newType == eSprCham) {
        SetDefaultChamferLength(rad);
      } else if (newType == eSprFillet) {
        SetDefaultFilletRadius(rad);
      } else if (toArc && newType != input.rowFeatType) {
        SetDefaultArcRadius(rad);
        // The side swap is made in the input, not in the row, so it takes effect when the caller
        // writes the input back.
        if (input.sectMode == eLEFT) input.sectMode = eRIGHT;
        else if (input.sectMode == eRIGHT) input.sectMode = eLEFT;
        *keepCells = true;
      } else if (newType == eSprLine) {
        *keepEndPoint = true;
      }
      break;
    default: break;
  }
}

void MarkArcNeedsPick(int16_t row, int32_t newType, int32_t oldType) {
  if (GetSpreadLastRow() < 2 || row == GetSpreadLastRow() || newType == oldType) return;
  const bool corners = (newType == eSprCham || newType == eSprFillet) && (oldType == eSprCham || oldType == eSprFillet);
  if (corners) return;
  auto isArc = [](int16_t r) {
    const int32_t t = GetSpreadRowType(r);
    return r >= 0 && (t == eSprCWArc || t == eSprCCWArc);
  };
  const int16_t p = PrevAnchorRow(row);
  if (p < 0) return;
  // The following anchor is sought from p, not from row, so a changed row that is an anchor itself
  // is the one tested, while for a corner row it is the anchor beyond it.
  if (isArc(p) || isArc(NextAnchorRow(p))) SetSpreadRowSectMode(p, eNEEDPOSTTARGET);
}
