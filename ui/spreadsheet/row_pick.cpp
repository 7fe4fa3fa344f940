/*
 * Carries a row's solving on after a pick among several results, one stage per call, and makes the
 * chamfers and fillets once their neighbours exist. SpreadNextSolution joins the picked tangent,
 * finds the row concerned and hands an arc row to ArcStage, which chooses the step from the row's
 * entry state and gPickStage. The stage, the saved fillet start and the row's own arc live in file
 * variables, so they last from one pick to the next. Corner rows come last, because their tools
 * cut back the two entities beside them.
 */
#include "ui/spreadsheet/row_pick.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "pathdata/constructions/corner_constructions.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solve_tangents.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

namespace {

int16_t gPickStage = 0;
bool gSectModePending = false;
bool gPickResumed = false;
GeoRef gFilletStart = kNoGeoRef;
GeoRef gStageOwnArc = kNoGeoRef;

int16_t Head(int32_t type) { return int16_t(GetRecentHead(type)); }
GeoRef C1() { return RecentCircle(int16_t(Head(kGeoCircle) - 1)); }
// Names the circle about to be made by the first free slot, so it must be read before the tool
// runs; afterwards the same call would name a different slot.
GeoRef NextCircle() { return MakeGeoRef(GetFirstFreeGeoSlot(kGeoCircle), kGeoCircle); }

// The stages of an arc row; true when the corner rows are due afterwards.
bool ArcStage(int16_t a, int16_t b) {
  const int16_t q = PrevSolidRow(b);
  // A copy taken on entry: next() moves gPickStage before the step runs, so a continuation entered
  // from inside a step would find the following stage and not repeat this one.
  const int16_t s = gPickStage;
  auto next = [](int16_t v) { gPickStage = v; };
  switch (GetSpreadRowState(b)) {
    case eInitLPt_RS:
    case ePtLnNoD_RS:
      // Coming back at stage 1 means the single step has had its pick, so the stage returns to 0
      // and no tool runs.
      if (s != 0) return next(0), false;
      next(1);
      StepTangentLineToArc(b);
      return false;
    case eInitLA_RS:
      if (s != 0) return next(0), false;
      next(1);
      StepTangentLineAtAngle(q);
      return false;
    case ePt_RS:
      if (s != 0) return next(0), false;
      next(1);
      StepJoinAtArcStart(b);
      return false;
    case ePtCFl_RS:
      if (s != 0) return next(0), false;
      next(1);
      StepTangentArcThroughPoint(b);
      return false;
    case ePtCFlLPt_RS:
    case ePtCFlLA_RS:
      if (s == 0) {
        next(1);
        // The fillet runs from the shape's point before the line: the line's own point, when
        // the line row was given one, was pushed after it, and the tangent line's step reserves
        // its contact after it.
        const bool linePoint = GetSpreadRowState(b) == ePtCFlLPt_RS;
        // Example: with the head at 5, a row that has its own line point takes recent point 4, and
        // otherwise point 5. Both refs are saved before the tangent line step can move the heads.
        gFilletStart = RecentPoint(int16_t(Head(kGeoPoint) - (linePoint ? 1 : 0)));
        gStageOwnArc = RecentCircle(Head(kGeoCircle));
        if (GetSpreadRowState(b) == ePtCFlLPt_RS) StepTangentLineToArc(b);
        else StepTangentLineAtAngle(q);
      } else if (s == 1) {
        next(2);
        // Puts the saved start back on top of the recent points, where the line step may have
        // pushed others since stage 0.
        PushRecentPoint(gFilletStart);
        const GeoRef fillet = NextCircle();
        StepTangentArcPointLine(q);
        if (!HasSolveStatus()) LabelWhenMade(fillet, PrevSolidRow(q));
      } else if (s == 2) {
        next(3);
        StepLinkTangentArc(a);
        // C1 reads the head at the moment of the call, so this brings forward the circle that is
        // second from the top after the link step has run.
        PushRecentCircle(C1());
      } else {
        next(0);
      }
      return false;
    case eLn_RS:
      if (s == 0) next(1);
      else if (s == 1) next(2), ArcEndIfLength(b);
      else next(0);
      return false;
    case eLLPt_RS:
      if (s == 0) {
        next(1);
      } else if (s == 1) {
        next(2);
        StepLineLineSect();
        ArcEndIfLength(b);
      } else {
        next(0);
      }
      return false;
    case eLLA_RS:
      if (s != 0) return next(0), false;
      next(1);
      StepTangentLineAtAngle(q);
      StepLineLineSect();
      SwapLineEnds(RecentLine(Head(kGeoLine)));
      ArcEndIfLength(b);
      return false;
    case eLCFl_RS:
      // No tool is run here; the stage only alternates between 0 and 1.
      next(s == 0 ? 1 : 0);
      return false;
    case eLCFlLPt_RS:
    case eLCFlLA_RS:
    case eCCFlLPt_RS:
    case eCCFlLA_RS: {
      const bool fromLines = GetSpreadRowState(b) == eLCFlLPt_RS || GetSpreadRowState(b) == eLCFlLA_RS;
      if (s == 0) {
        next(1);
      } else if (s == 1) {
        next(2);
        // The fillet between the rows before did not exist when they were labelled.
        const GeoRef fillet = NextCircle();
        if (fromLines) StepTangentArcTwoLines(q);
        else StepTangentArcLineCircleReversed(q);
        if (!HasSolveStatus()) LabelWhenMade(fillet, PrevSolidRow(q));
      } else if (s == 2) {
        next(3);
        StepPickArcEnd(b, true);
      } else {
        next(0);
      }
      return false;
    }
    case eCir_RS:
      if (s == 0) {
        next(1);
        return false;
      }
      // Stage 1 is the one place where an arc row asks for the corner rows; the other paths return
      // false.
      if (s == 1) {
        next(2);
        ArcEndIfLength(b);
        return true;
      }
      next(0);
      return false;
    case eCLNoD_RS:
      if (s == 0) next(1);
      else if (s == 1) next(2), StepPickArcEnd(b, false);
      else next(0);
      return false;
    case eCCFl_RS:
      next(s == 0 ? 1 : s == 1 ? 2 : 0);
      return false;
    default:
      next(0);
      return false;
  }
}

}  // namespace

int16_t GetPickStage() { return gPickStage; }
void SetPickStage(int16_t stage) {
  gPickStage = stage;
  // The stage changes made inside ArcStage write gPickStage directly and leave the own arc set; it
  // is forgotten here.
  if (stage == 0) gStageOwnArc = kNoGeoRef;
}
GeoRef GetStageOwnArc() { return gStageOwnArc; }
void SetSectModePending(bool on) { gSectModePending = on; }
bool IsSectModePending() { return gSectModePending; }
void SetPickResumed(bool on) { gPickResumed = on; }
bool IsPickResumed() { return gPickResumed; }

void SpreadNextSolution() {
  // The element the tool just made (picked, or its only result) is joined before the row goes on.
  JoinPickedTangent();
  // The current row is normally one past the row being solved: current row 4 means b is 3. A
  // closing row is its own b, so it stays 4. Current row 0 that does not close gives -1 and is
  // turned away below.
  const int16_t a = GetSpreadCurrentRow();
  const bool closing = GetSpreadRowType(a) == eSprDone;
  const int16_t b = closing ? a : int16_t(a - 1);
  if (b < 0 || b >= GetSpreadRowCount()) return;
  if (IsSpreadSheetActive() || !Inputs().IsWindowOpen(kWinSolutions)) {
    SetPaletteState(kPaletteResting);
  } else {
    // The pick was made in the geometry window: the sheet comes back to the front and re-scans.
    ResetPaletteState();
    SelectWindowSlot(kSpreadWindow, 1);
    if (auto f = GetSpreadSheetHooks().setSpreadScanPending) f(1, true);
    LinkRowToPrevious(b);
  }
  const int32_t type = GetSpreadRowType(b);
  bool corners = false;
  if (type == eSprLine) {
    const int32_t state = GetSpreadRowState(b);
    if (state == ePtCFl_RS) {
      StepLinkTangentArc(a);
    } else if (state == eCir_RS) {
      StepPolarEndPoint(b);
      corners = true;
    }
  } else if (type == eSprCWArc || type == eSprCCWArc) {
    corners = ArcStage(a, b);
  } else if (type == eSprDone) {
    // A corner row before the closing row is passed over, since it gets its end link when it is
    // built.
    if (b > 0 && !IsCornerRow(int16_t(b - 1))) LinkRowEnd(int16_t(b - 1));
    corners = true;
  }
  if (gSectModePending) {
    UpdateRowSectMode(0);
    gSectModePending = false;
  }
  // Runs after the pending update of row 0, so the corners are built on its final side.
  if (corners) SpreadBuildCornerRows(0, GetSpreadLastRow());
  // The flag is cleared when a row starts and set below, so the first continuation of a row makes
  // no end point here; a later one does if there were several solutions.
  if (gPickResumed && GetSolutionCount() > 1) MakeRowEndPoint(type, b, true);
  gPickResumed = true;
}

int16_t SpreadBuildCornerRows(int16_t start, int16_t stop) {
  int16_t row = start;
  // n limits the walk to as many visits as there are rows, so it ends even if the links never lead
  // back to start or stop. With rows 0 to 3 in order, start 0 and stop 3, it visits 0, 1 and 2 and
  // returns 2.
  for (int16_t n = GetSpreadRowCount(); n > 0 && row >= 0; --n) {
    if (IsCornerRow(row) && !IsSpreadRowBuilt(row)) {
      int16_t status = 0;
      SpreadBuildCornerRow(row, status);
      if (status != 0) return row;
    }
    const int16_t next = NextShapeRow(row);
    if (next < 0) return next;
    if (next == stop || next == start) return row;
    row = next;
  }
  return row;
}

bool SpreadBuildCornerRow(int16_t row, int16_t& status) {
  status = 0;
  const GeoRef e1 = FindNeighbourEntity(row, false), e2 = FindNeighbourEntity(row, true);
  // The corner tools cut back entities whose both ends are points.
  if (!IsValidGeo(e1) || !IsValidGeo(e2) || !GeoIsConnected(e1) || !GeoIsConnected(e2)) return false;
  const GeoRef corner = SharedEndPoint(e1, e2);
  if (!IsValidGeo(corner)) return false;
  const bool chamfer = GetSpreadRowType(row) == eSprCham;
  const int32_t type = chamfer ? kGeoLine : kGeoCircle;
  const int32_t slot = GetFirstFreeGeoSlot(type);
  // The earlier status is put aside and cleared so that what is read after the tool is the tool's
  // own result; it is latched again if the tool reports nothing.
  const int16_t before = GetSolveStatus();
  ClearSolveStatus();
  const bool draw = DrawUnlessSheetActive();
  if (chamfer) ChamferCorner(1, corner, GetSpreadCellValue(row, kLength), draw);
  else FilletCorner(corner, GetSpreadCellValue(row, kAng_Rad), draw);
  status = GetSolveStatus();
  if (status != 0) SetSolveStatusRow(row);
  else LatchSolveStatus(before);
  // The tool returns no entity, so an unchanged first free slot is the sign that nothing was made,
  // and the row stays unbuilt.
  if (GetFirstFreeGeoSlot(type) == slot) return false;
  SetSpreadRowDirty(row, eRowClean);
  SetSpreadRowBuilt(row, true);
  SetSpreadRowEntity(MakeGeoRef(slot, type), row);
  DeleteConstructionAid(corner);
  LinkRowEnd(row);
  return true;
}

void InstallSpreadPickContinuation() { SetSheetPickContinuation(SpreadNextSolution); }
