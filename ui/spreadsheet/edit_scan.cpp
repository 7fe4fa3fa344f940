#include "ui/spreadsheet/edit_scan.h"

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_pick.h"
#include "ui/spreadsheet/row_solve_tangents.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/sheet_snapshots.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>
#include <vector>

namespace {

GeoRef gStartAnchor = kNoGeoRef;
GeoRef gEndAnchor = kNoGeoRef;

bool Live(const GeoRef& ref) { return IsValidGeo(ref); }

// The scan's drawing pass of the geometry window, closed on every way out of the scan.
struct ScanDrawingPass {
  ScanDrawingPass() { BeginGeoUpdate(false); }
  ~ScanDrawingPass() { EndGeoUpdate(); }
  ScanDrawingPass(const ScanDrawingPass&) = delete;
  ScanDrawingPass& operator=(const ScanDrawingPass&) = delete;
};

void SetScanPending(int16_t flag, bool value) {
  if (auto f = GetSpreadSheetHooks().setSpreadScanPending) f(flag, value);
}

// The entity of the row, or of the row one further on when it has none (none at either end).
GeoRef NeighbourEntity(int16_t row, int16_t (*step)(int16_t)) {
  if (row < 0) return kNoGeoRef;
  GeoRef e = GetSpreadRowEntity(row);
  if (Live(e)) return e;
  const int16_t further = step(row);
  return further >= 0 ? GetSpreadRowEntity(further) : kNoGeoRef;
}

// The centre point entity of a circle drawn in CAD; the sheet's arcs keep none.
GeoRef CadCentre(const GeoRef& ref) {
  return ref.type == kGeoCircle && GetEntityBornStatus(ref) == eCAD ? GetCircleCentreRef(ref) : kNoGeoRef;
}

// The start and end point entities of e in chain order: the start is the point e shares with the
// element before it, the end the point it shares with the element after it; a connection not
// shared is the other end. Without either neighbour the entity's own order stands.
void EndsInChain(const GeoRef& e, const GeoRef& before, const GeoRef& after, GeoRef& start, GeoRef& end) {
  const GeoRef c1 = GetGeoConnect(e, 1), c2 = GetGeoConnect(e, 2);
  start = c1;
  end = c2;
  const GeoRef s = Live(before) ? SharedEndPoint(before, e) : kNoGeoRef;
  const GeoRef t = Live(after) ? SharedEndPoint(e, after) : kNoGeoRef;
  if (s.type == kGeoPoint) {
    start = s;
    end = c1 == s ? c2 : c1;
  } else if (t.type == kGeoPoint) {
    end = t;
    start = c1 == t ? c2 : c1;
  }
  if (start.type != kGeoPoint) start = kNoGeoRef;
  if (end.type != kGeoPoint) end = kNoGeoRef;
}

void DeleteIfLive(const GeoRef& ref) {
  if (Live(ref)) DeleteGeo(ref, !IsSpreadSheetActive(), false, false);
}

}  // namespace

int16_t FlipSideOnReversal(int16_t row) {
  const int16_t side = GetSpreadRowSectMode(row);
  if (side != eLEFT && side != eRIGHT) return -1;
  const AnnouncedSheetRow saved = GetAnnouncedSheetRow();
  if (saved.row != row) return -1;
  const int32_t type = GetSpreadRowType(row);
  bool reversed = false;
  if (type == eSprLine && saved.type == eSprLine) {
    const double turn = NormAngle360(GetSpreadCellNumber(row, 3) - saved.cell3);
    reversed = std::fabs(turn - 180) <= 5e-5;
  } else if (type == eSprCWArc) {
    reversed = saved.type == eSprCCWArc;
  } else if (type == eSprCCWArc) {
    reversed = saved.type == eSprCWArc;
  }
  if (!reversed) return -1;
  SetSpreadRowSectMode(row, side == eLEFT ? int16_t(eRIGHT) : int16_t(eLEFT));
  return 0;
}

GeoRef GetScanStartAnchor() { return gStartAnchor; }
GeoRef GetScanEndAnchor() { return gEndAnchor; }

int16_t ScanSpreadRows(int16_t a, int16_t b, bool clearSelection) {
  if (SheetReplayFlag() || !IsSpreadWalkerOpen()) return 0;
  if (!UpdateSpreadRowComplete(a, true)) return kScanRowIncomplete;

  // 2-3: the range and the shape it lies in.
  ClearSolveStatus();
  SetScanPending(0, false);
  SetScanPending(1, false);
  const ScanDrawingPass pass;
  if (clearSelection) GetGeoSelectList().Clear(true);
  int16_t closing = 0;
  FindSpreadClosingRow(&closing);
  const bool open = closing == 0;
  const int16_t tableIndex = SpreadTableIndex(a);
  SetSpreadActiveCellFromList();
  int16_t first = a, last = a, limit = 0;
  FindEditScanRange(a, &first, &last, &limit);
  FlipSideOnReversal(a);

  // 4: the number of rows, and whether they are all of the shape's.
  const int16_t lastRow = GetSpreadLastRow();
  int16_t n;
  if (open || limit < closing) n = last >= first ? int16_t(last - first + 1) : int16_t(closing + 1 + last - first);
  else n = closing;
  bool whole = false;
  if (open && n >= lastRow) {
    whole = true;
    n = lastRow;
    first = 0;
    last = int16_t(lastRow - 1);
  } else if (!open && n >= closing) {
    whole = true;
    n = closing;
    first = 0;
    last = int16_t(closing - 1);
  }
  if (n <= 0) return 0;
  SetSpreadScanRange(first, last);
  const bool reachesEnd = open && last == lastRow - 1;

  // 5: the rows' entities, between the entities before and after the range.
  std::vector<int16_t> rows;
  std::vector<GeoRef> entities;
  std::vector<SpreadChainElement> chain;
  const int16_t before = whole ? int16_t(-1) : PrevShapeRow(first);
  chain.push_back(SpreadChainElement{{}, {}, whole ? kNoGeoRef : NeighbourEntity(before, PrevShapeRow)});
  for (int16_t i = 0, r = first; i < n && r >= 0; ++i, r = NextShapeRow(r)) {
    rows.push_back(r);
    SetSpreadRowBuilt(r, false);
    entities.push_back(GetSpreadRowEntity(r));
    chain.push_back(SpreadChainElement{{}, {}, entities.back()});
  }
  n = int16_t(rows.size());
  const int16_t after = whole ? int16_t(-1) : NextShapeRow(last);
  const GeoRef afterEntity = whole || after == first ? kNoGeoRef : NeighbourEntity(after, NextShapeRow);
  chain.push_back(SpreadChainElement{{}, {}, afterEntity});
  // Which of an entity's two connections is its start is read from the entity before it in the
  // chain (the point they share), not by turning the entities round: the rows outside the range
  // keep their records as they are.

  // 6: row 0 of a closed shape starts from what the rows before it hand on.
  if (!open) {
    if (whole) {
      SetSpreadRowState(0, eInit_RS);
    } else if (GetSpreadRowState(0) == eInit_RS) {
      const int32_t t = GetSpreadRowType(0);
      SetSpreadRowState(0, t == eSprLine ? eLn_RS : (t == eSprCWArc || t == eSprCCWArc) ? eCir_RS : eInit_RS);
    }
  }

  // 7-8: the old geometry goes; the points where the range meets the rest of the shape stay.
  DrawEntityWithEnds(entities.data(), n, kDrawDeleting);
  SetSpreadWalkerActive(true);
  gStartAnchor = gEndAnchor = kNoGeoRef;
  bool missing = false;
  for (int16_t i = 0; i < n; ++i) {
    const GeoRef e = entities[size_t(i)];
    if (!Live(e)) {
      missing = true;
      continue;
    }
    const bool firstOne = !whole && i == 0;
    const bool lastOne = !whole && i == n - 1 && !reachesEnd;
    GeoRef start, end;
    EndsInChain(e, chain[size_t(i)].ref, chain[size_t(i) + 2].ref, start, end);
    if (firstOne && lastOne) {
      // A range of one row meets the unchanged rows at both of its ends.
      gStartAnchor = start;
      gEndAnchor = end;
      DetachFromPoint(start, e, end);
      DetachFromPoint(end, e, kNoGeoRef);
      DeleteIfLive(CadCentre(e));
      DeleteIfLive(e);
    } else if (firstOne) {
      gStartAnchor = start;
      DetachFromPoint(start, e, end);
      if (end.type == kGeoPoint && end != start) {
        DeleteIfLive(end);
      } else if (open && first == 0 && Live(gStartAnchor)) {
        // Row 0's own start point goes with it.
        DeleteIfLive(gStartAnchor);
        gStartAnchor = kNoGeoRef;
      }
      // Without an end point the start point is not deleted in its place: it is the anchor at
      // which the new entity starts.
      DeleteIfLive(CadCentre(e));
      DeleteIfLive(e);
    } else if (lastOne) {
      gEndAnchor = end;
      DetachFromPoint(end, e, start);
      DeleteIfLive(CadCentre(e));
      if (missing) DeleteIfLive(start);
      DeleteIfLive(e);
    } else {
      DeleteIfLive(start);
      DeleteIfLive(end);
      DeleteIfLive(CadCentre(e));
      DeleteIfLive(e);
    }
  }
  // 9: anchors that were not found come from the neighbours.
  if (!whole) {
    const GeoRef prev = chain.front().ref;
    if (!Live(gStartAnchor) && Live(prev)) {
      const int16_t prevRow = before >= 0 ? PrevShapeRow(before) : int16_t(-1);
      GeoRef s0, e0;
      EndsInChain(prev, prevRow >= 0 ? GetSpreadRowEntity(prevRow) : kNoGeoRef, kNoGeoRef, s0, e0);
      gStartAnchor = Live(e0) ? e0 : s0;
    }
    if (!Live(gEndAnchor) && Live(afterEntity)) {
      const int16_t next = after >= 0 ? NextShapeRow(after) : int16_t(-1);
      GeoRef s1, e1;
      EndsInChain(afterEntity, kNoGeoRef, next >= 0 ? GetSpreadRowEntity(next) : kNoGeoRef, s1, e1);
      gEndAnchor = s1;
    }
  }

  // 10: solving starts from the last entity before the range.
  const Cell remembered = GetSpreadCurrentCell();
  if (auto f = GetSpreadSheetHooks().commitCellEdit) f();
  PushLastEntityBefore(first, open, true);
  SetSolutionCount(0);

  // 11: the rows solved again, one after another.
  int16_t failing = -1, failCode = 0, pickRow = -1;
  for (int16_t i = 0; i < n; ++i) {
    const int16_t r = rows[size_t(i)];
    ClearSolveStatus();
    SetSpreadRowDirty(r, r == a ? eRowUserDirty : eRowEditScanDirty);
    SetSpreadCellText(r, 0, " ");
    const bool makeEnd = i < n - 1 || reachesEnd;
    // The solver works on the row before the current row, as when the row was typed.
    const int16_t next = NextShapeRow(r);
    SetSpreadCurrentRow(next >= 0 ? next : int16_t(r + 1));
    int16_t result = AdvanceSpreadRowState(r, true, i > 0, makeEnd);
    if (result == 0) result = GetSolveStatus();
    if (result != 0 && failing < 0) {
      failing = r;
      failCode = result;
    }
    if (GetSolutionCount() > 1) {
      SetScanPending(0, true);
      pickRow = r;
      break;
    }
  }

  // 12: clean rows, but for a failure.
  for (int16_t r : rows) {
    if (failing < 0 && pickRow < 0) SetSpreadRowDirty(r, eRowClean);
    else if (Live(GetSpreadRowEntity(r))) SetSpreadRowDirty(r, eRowClean);
  }
  if (failing >= 0) SetSpreadRowDirty(failing, failing == a ? eRowUserDirty : eRowEditScanDirty);

  // 13: the new entities joined to the unchanged rows.
  const SpreadSheetHooks& h = GetSpreadSheetHooks();
  if (!whole) {
    const GeoRef firstEntity = GetSpreadRowEntity(first);
    if (Live(firstEntity)) {
      const int16_t prevRow = PrevRowWithEntity(first);
      const GeoRef prevEntity = prevRow >= 0 && prevRow != first ? GetSpreadRowEntity(prevRow) : kNoGeoRef;
      RelinkAfterRowChange(prevEntity, firstEntity, gStartAnchor, open && prevRow == 0,
                           RowsBetweenKeepAnchors(first, last));
    }
    const GeoRef lastEntity = GetSpreadRowEntity(last);
    if (Live(lastEntity) && !reachesEnd) RelinkBeforeRowChange(lastEntity, afterEntity, gEndAnchor);
  } else if (!open && n >= 2 && pickRow < 0) {
    const int16_t k = PrevAnchorRow(closing);
    const int16_t g = NextAnchorRow(last);
    if (k >= 0 && g >= 0) {
      GeoRef out = kNoGeoRef;
      ShiftEntityEnd(GetSpreadRowEntity(g), out, true);
      JoinRowEntities(GetSpreadRowEntity(k), GetSpreadRowEntity(g), 0);
      if (GetSolveStatus() != 0 && failing < 0) {
        failing = last;
        failCode = GetSolveStatus();
      }
    }
  }
  if (failing < 0 && pickRow < 0) {
    SpreadBuildCornerRows(first, whole && !open ? closing : last);
    if (GetSolveStatus() != 0) {
      failing = GetSolveStatusRow();
      failCode = GetSolveStatus();
    }
  }

  // 14: the new entities under the old numbers, and the sides; the window shows the shape anew
  // and the rows' entities are drawn as they now are.
  RefreshGeoWindow(false, nullptr);
  KeepEntityNumbers(first, n);
  RecomputeSides();
  SetSpreadWalkerActive(false);
  for (size_t i = 0; i < rows.size(); ++i) entities[i] = GetSpreadRowEntity(rows[i]);
  DrawEntityWithEnds(entities.data(), n, kDrawNormal);

  // 15-16: the selection and the cell the user was on.
  if (clearSelection && b >= 0 && pickRow < 0) {
    const GeoRef e = GetSpreadRowEntity(b);
    if (Live(e)) GetGeoSelectList().Remove(e, true);
  }
  SelectSpreadCell(remembered.v, remembered.h);

  // 17: the row after an open shape's last row, or the failure shown.
  int16_t result = 0;
  if (failing < 0) {
    if (open && a == lastRow - 1 && tableIndex == 1) {
      int32_t exit = rowStateUndefined;
      GetRowExitCode(a, &exit);
      SetSpreadRowExitState(a, exit);
      SetSpreadRowState(lastRow, exit);
      SetNewSpreadRowType(lastRow);
    }
  } else if (GetSpreadRowFeatRef(failing) == kNoGeoRef) {
    ClearSolveStatus();
  } else if (failCode < -1) {
    if (h.showSpreadError) h.showSpreadError(failCode, failing, 0);
    result = kScanErrorShown;
  }
  return result;
}
