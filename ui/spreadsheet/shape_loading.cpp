/*
 * Fills the shape spreadsheet from selected geometry and moves picks between the drawing and the
 * sheet. LoadShapeIntoSpread walks the selected lines and circles into a chain, then writes one
 * row per element in chain order: from the entity's memo when the sheet made it, otherwise from
 * its geometry. The row builders share gLoad, which carries how the previous row ended, so rows
 * must be built in order after a reset. A row's side against its successor is set when the row is
 * built, or filled in by the next builder if still undefined. The remaining functions select a
 * row's entity, find an entity's row and write picked values into cells. InstallShapeLoading must
 * run before the sheet and pick code can reach these functions through their hooks.
 */
#include "ui/spreadsheet/shape_loading.h"

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/macro_number.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "services/log.h"
#include "services/usage_stats.h"
#include "toolkit/items/list_items.h"
#include "ui/spreadsheet/cell_editor.h"
#include "ui/spreadsheet/row_edits.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_prompts.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/shape_rows.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_memo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Serves two units: the tolerance handed to the line intersection in the chamfer row, and a
// difference in degrees when the first line's direction is compared.
constexpr double kTol = 5e-5;
constexpr int32_t kFilletKind = 35;
constexpr int32_t kChamferKind = 19;

// How the previous row ended, its code and whether it was a corner (reset at every load).
struct LoaderState {
  // 0 at the start, 1 after a line given its end point, 2 after an arc given its end point, 3
  // after a line without a fixed end, 5 after an angle with the point rule, 6 after an arc given
  // only centre and radius. SpreadRowFromLine chooses its cells from this value.
  int32_t prevRowEnd = 0;
  // Only the test against -1 matters in this code: it tells BuildArcRow that no earlier row in
  // this load has set a code.
  int16_t prevRowCode = -1;
  // Set to 1 by a chamfer, a fillet or an arc left with its radius alone. It keeps the next arc
  // from also being left with a radius alone.
  uint8_t prevRowCorner = 0;
};
LoaderState gLoad;
GeoPickSheetHooks gPickHooks;

bool Valid(const GeoRef& r) { return IsValidGeo(r) && IsGeoRefInRange(r, false); }

// Leaves out untouched on failure. Callers rely on this by storing a fallback position first and
// then calling PointAt to improve on it.
bool PointAt(const GeoRef& ref, TPt3d* out) {
  trPoint p{};
  if (ref.type != kGeoPoint || !Valid(ref) || !GetPointRecord(ref.slot, false, p)) return false;
  *out = {p.x, p.y, p.z};
  return true;
}

bool Line(const GeoRef& ref, trLine& l) { return ref.type == kGeoLine && Valid(ref) && GetLineRecord(ref.slot, false, l); }
bool Circle(const GeoRef& ref, trCircle& c) {
  return ref.type == kGeoCircle && Valid(ref) && GetCircleRecord(ref.slot, false, c);
}

// Str255 carries its length in byte 0 and has no terminator to rely on, hence the explicit
// precision and the text + 1. A label too long for the cell is cut by snprintf.
void SetLabel(SpreadRowInput& in, const GeoRef& ref) {
  Str255 text;
  FormatGeoRefText(text, ref);
  std::snprintf(in.cells[0], sizeof in.cells[0], "%.*s", int(text[0]), reinterpret_cast<const char*>(text + 1));
}

// A line's ends: its connected point entities where they exist, else its own coordinates.
void LineEnds(const GeoRef& ref, const trLine& l, TPt3d* a, TPt3d* b) {
  if (!PointAt(GetGeoConnect(ref, 1), a)) *a = {l.start[0], l.start[1], l.start[2]};
  if (!PointAt(GetGeoConnect(ref, 2), b)) *b = {l.end[0], l.end[1], l.end[2]};
}

// Places both ends at the same point so the recorded arc's own ends play no part in an
// intersection. Centre (2, 3) with radius 5 gives (7, 3) for start and end.
trCircleGeo FullCircle(const trCircle& c) {
  trCircleGeo g = CircleRecordGeo(c);
  g.start = g.end = {c.centre[0] + c.radius, c.centre[1], c.centre[2]};
  return g;
}

bool IsFilletCircle(const GeoRef& ref) {
  trCircle c{};
  return Circle(ref, c) && c.kind == kFilletKind;
}

void EndPointCells(SpreadRowInput& in, const TPt3d& p) {
  SetSpreadInputCell(kEPX, p.x, in);
  SetSpreadInputCell(kEPY, p.y, in);
}
void CentreCells(SpreadRowInput& in, const trCircle& c) {
  SetSpreadInputCell(kLP_CPX, c.centre[0], in);
  SetSpreadInputCell(kLP_CPY, c.centre[1], in);
}

// The test against kNoGeoRef comes first because an empty input slot would otherwise match an
// absent neighbour.
bool IsConstructionPoint(const trLine& l, const GeoRef& ref) {
  return ref != kNoGeoRef && (l.cref[2] == ref || l.cref[3] == ref);
}

bool IsArcRow(int16_t row) {
  const int32_t t = GetSpreadRowType(row);
  return t == eSprCWArc || t == eSprCCWArc;
}

}  // namespace

// ---- Sides ----

int16_t SectModeLineCircle(const GeoRef& line, const GeoRef& next, const GeoRef& afterNext, const TPt3d& start,
                           const TPt3d& end) {
  GeoRef circle = next;
  if (next.type != kGeoCircle) return eUNDEFINED;
  // A fillet between the line and an arc does not decide the side; the arc behind it does. A
  // fillet followed by anything but a circle therefore leaves the side undefined.
  if (IsFilletCircle(next)) {
    if (afterNext.type != kGeoCircle) return eUNDEFINED;
    circle = afterNext;
  }
  trCircle c{};
  if (!Circle(circle, c)) return eUNDEFINED;
  SolutionBlock block;
  const int n = IntersectLineArc(trLineGeo{start, end}, FullCircle(c), block);
  if (n == 1) return eTANGENT;
  // Rounding can make a tangent line miss the circle altogether. If the circle's first connection
  // is the very point where the line ends, the miss is still taken as tangency.
  if (n <= 0) return GetGeoConnect(circle, 1) == GetGeoConnect(line, 2) && GetGeoConnect(line, 2) != kNoGeoRef
                         ? int16_t(eTANGENT)
                         : int16_t(eUNDEFINED);
  // With two crossings, the side follows from which of them the element's end corresponds to, so
  // the order of start and end passed in matters.
  return SideOfSolutions(SolutionPoint(block, 0), SolutionPoint(block, 1), end);
}

// Lines go through their connected points, arcs through their computed end points. An element that
// is neither, or an arc whose ends cannot be found, gives eUNDEFINED.
int16_t SectModeOfElement(const GeoRef& element, const GeoRef& next, const GeoRef& afterNext) {
  trLine l{};
  if (Line(element, l)) {
    TPt3d a{}, b{};
    LineEnds(element, l, &a, &b);
    return SectModeLineCircle(element, next, afterNext, a, b);
  }
  TPt3d a{}, b{};
  if (element.type == kGeoCircle && GetArcEndPoints(element, a, b, true))
    return SectModeWithNeighbour(element, next, afterNext, a, b);
  return eUNDEFINED;
}

// ---- Small pieces ----

void ClearSpreadRowInput(SpreadRowInput& input) {
  // Blank cells hold one space, not an empty string. The side is not reset here, so each row
  // builder sets sectMode itself.
  input.rowFeatType = eSprLine;
  for (auto& cell : input.cells) std::strcpy(cell, " ");
}

// X and Y take different formatters, and the Y formatter also needs the column. The buffer text is
// used only for columns outside the two coordinate pairs, with a null buffer giving a blank cell.
void SetCellFromPoint(const TPt3d& point, int16_t row, int16_t col, const char* buffer) {
  char text[256];
  if (col == kEPX || col == kLP_CPX) {
    FormatMacroNumber(point.x, text);
  } else if (col == kEPY || col == kLP_CPY) {
    FormatSpreadVValue(point.y, text, col);
  } else {
    std::snprintf(text, sizeof text, "%s", buffer ? buffer : " ");
  }
  SetSpreadCellText(row, col, text);
}

// The second test is a range, so it depends on the arc statuses lying together in the enum from
// eGE1cw to eGEccw. Chamfers and fillets leave the value as it was, because a corner does not
// change how the element before it ended.
void NotePrevRowEnd(int32_t bornStatus) {
  if (bornStatus == eGE1line || bornStatus == eGEline) gLoad.prevRowEnd = 1;
  else if (bornStatus >= eGE1cw && bornStatus <= eGEccw) gLoad.prevRowEnd = 2;
}

// An absent neighbour never counts, so the first row, which has no previous element, always gets
// false. When both neighbours are the same entity, one matching slot satisfies both.
bool AreConstructionInputs(const GeoRef& circle, const GeoRef& a, const GeoRef& b) {
  trCircle c{};
  if (!Circle(circle, c)) return false;
  auto input = [&](const GeoRef& r) { return r != kNoGeoRef && (c.cref[3] == r || c.cref[4] == r || c.cref[5] == r); };
  return input(a) && input(b);
}

// ---- Rows from memos and geometry ----

bool SpreadRowFromMemo(const GeoRef& entity, int16_t row, const GeoRef& next, const GeoRef& afterNext) {
  (void)row;
  SpreadMemo m;
  // Every false return from here on makes the loader drop the memo route for the whole chain and
  // start again from geometry.
  if (!GetEntityMemo(entity, m)) return false;
  SpreadRowInput in;
  ClearSpreadRowInput(in);
  switch (m.bornStatus) {
    case eGE1line: case eGEline: in.rowFeatType = eSprLine; break;
    case eGE1cham: case eGEcham: in.rowFeatType = eSprCham; break;
    case eGE1cw: case eGEcw: in.rowFeatType = eSprCWArc; break;
    case eGE1ccw: case eGEccw: in.rowFeatType = eSprCCWArc; break;
    case eGE1fill: case eGEfill: in.rowFeatType = eSprFillet; break;
    default: return false;
  }
  SetLabel(in, entity);
  in.sectMode = SectModeOfElement(entity, next, afterNext);
  // Only columns set in the mask are written, so the row returns with the cells that were typed,
  // not with every value the geometry could supply.
  const uint8_t mask = m.typedMask;
  auto has = [&](int16_t col) { return IsMaskColumnSet(mask, col); };
  trLine l{};
  trCircle c{};
  const bool isLine = Line(entity, l);
  const bool isCircle = !isLine && Circle(entity, c);
  double rad = isCircle ? c.radius : 0;
  // An end point and a radius without a centre fit two arcs, and the sign of the radius tells them
  // apart. Radius 5 with a sweep of 270 degrees is written as -5, with a sweep of 90 as 5. A typed
  // centre or length makes the sign unnecessary.
  if (isCircle && (has(kEPX) || has(kEPY)) && has(kAng_Rad) && !has(kLength) && !has(kLP_CPX) && !has(kLP_CPY)) {
    if (ArcSweepDeg(CircleRecordGeo(c)) > 180) rad = -rad;
  }
  const bool lineMemo = m.bornStatus == eGE1line || m.bornStatus == eGEline;
  for (int16_t col = 1; col <= 6; ++col) {
    if (!has(col)) continue;
    switch (col) {
      case kEPX:
      case kEPY: {
        TPt3d ep{};
        GetEntityEndPointMemo(&ep, entity);
        SetSpreadInputCell(col, col == kEPX ? ep.x : ep.y, in);
        NotePrevRowEnd(m.bornStatus);
        break;
      }
      case kAng_Rad: SetSpreadInputCell(col, isLine ? l.angle : rad, in); break;
      // A line row's length is measured from the entity as it now stands, while the other row
      // types take the stored valueA.
      case kLength: SetSpreadInputCell(col, lineMemo ? EntitySpan(entity) : m.valueA, in); break;
      case kLP_CPX: SetSpreadInputCell(col, isLine ? m.valueA : c.centre[0], in); break;
      case kLP_CPY: SetSpreadInputCell(col, isLine ? m.lptv : c.centre[1], in); break;
      default: break;
    }
  }
  return WriteSpreadRow(in);
}

// Writes just enough cells to fix the line, given what the row before left open, then updates
// gLoad for the next row. The row number serves only to find the row before; the new row goes
// wherever WriteSpreadRow puts it.
void SpreadRowFromLine(const GeoRef& ref, const GeoRef& previous, const GeoRef& next, const GeoRef& afterNext,
                       TPt3d start, TPt3d end, int16_t row) {
  trLine l{};
  if (!Line(ref, l)) return;
  SpreadRowInput in;
  ClearSpreadRowInput(in);
  SetLabel(in, ref);
  const GeoRef s = GetGeoConnect(ref, 1), e = GetGeoConnect(ref, 2);
  if (l.kind == kChamferKind && s != kNoGeoRef && e != kNoGeoRef) {
    // A chamfer line: its setback is the distance from its end to the corner of its neighbours.
    in.rowFeatType = eSprCham;
    // A connecting point joins two elements, so the neighbour is whichever of its connections is
    // not this chamfer.
    auto neighbour = [&](const GeoRef& point) {
      const GeoRef a = GetGeoConnect(point, 1), b = GetGeoConnect(point, 2);
      return a != ref ? a : b;
    };
    trLine n1{}, n2{};
    if (Line(neighbour(s), n1) && Line(neighbour(e), n2)) {
      TPt3d corner{};
      // Z is dropped on both neighbours so the corner is found in the XY plane.
      const trLineGeo g1{{n1.start[0], n1.start[1], 0}, {n1.end[0], n1.end[1], 0}};
      const trLineGeo g2{{n2.start[0], n2.start[1], 0}, {n2.end[0], n2.end[1], 0}};
      TPt3d ep{};
      if (LineLineIntersectPt(g1, g2, kTol, corner) && PointAt(e, &ep)) {
        start = ep;
        end = corner;
        // With the neighbours meeting at (10, 0) and the chamfer ending at (10, 3), the setback is
        // 3. If the neighbours are not both lines or do not intersect, the row is still written,
        // with this cell blank.
        SetSpreadInputCell(kLength, std::hypot(end.x - start.x, end.y - start.y), in);
      }
    }
    // prevRowEnd is deliberately absent here: the row after the chamfer must still see how the
    // element before the corner ended.
    gLoad.prevRowCode = 11;
    gLoad.prevRowCorner = 1;
    in.sectMode = eUNDEFINED;
    WriteSpreadRow(in);
    return;
  }
  in.rowFeatType = eSprLine;
  in.sectMode = SectModeLineCircle(ref, next, afterNext, start, end);
  // A corner row lies between two real elements, so the element that can fix this line is the one
  // beyond it.
  const GeoRef nextEntity = IsCornerEntity(next) ? afterNext : next;
  const bool eConstruction = Valid(e) && (l.cref[2] == e || l.cref[3] == e) && IsGeoRefInRange(e, false);
  TPt3d ep{end};
  PointAt(e, &ep);
  auto angle = [&] { SetSpreadInputCell(kAng_Rad, l.angle, in); };
  auto endPoint = [&] { EndPointCells(in, ep); };
  // The point rule after ANGLE.
  auto pointRule = [&] {
    // Both connections of the end point lead back to this line, so nothing follows it. No later
    // row can fix its end, and the end point must be written out.
    const bool openEnd = Valid(e) && GetGeoConnect(e, 1) == ref && GetGeoConnect(e, 2) == ref;
    if (openEnd) {
      endPoint();
    } else if (IsVerticalAngle(l.angle)) {
      // With the angle already given, one coordinate places an axis-parallel line: a vertical line
      // through (4, 7) needs only X = 4, a horizontal one only Y = 7. Any other angle needs both.
      SetSpreadInputCell(kLP_CPX, start.x, in);
    } else if (IsHorizontalAngle(l.angle)) {
      SetSpreadInputCell(kLP_CPY, start.y, in);
    } else {
      SetSpreadInputCell(kLP_CPX, start.x, in);
      SetSpreadInputCell(kLP_CPY, start.y, in);
    }
    gLoad.prevRowCode = 14;
    gLoad.prevRowCorner = 0;
  };
  const int32_t kind = l.kind;
  const bool twoPoint = (kind == 16 || kind == 17) && eConstruction;
  // Cells are chosen by what is already known. After 1 or 2 the start is fixed, so an angle or an
  // end point is enough. For example, a plain line after state 1 gets its angle and leaves 3; the
  // plain line after it gets angle and point and leaves 5, which lets the two meet.
  switch (gLoad.prevRowEnd) {
    case 1:
    case 2:
      if (twoPoint) {
        endPoint();
        gLoad.prevRowEnd = 1;
      } else if (kind == 11 || kind == 18 || kind == 17) {
        // When the next element is one of this line's construction inputs, the angle follows from
        // that element, so the row stays without one and its end stays open.
        if (!IsConstructionPoint(l, nextEntity)) angle();
        gLoad.prevRowEnd = 3;
      } else {
        angle();
        gLoad.prevRowEnd = 3;
      }
      break;
    // The arc before has only centre and radius, so this line's start is not fixed yet. A line
    // constructed from that arc needs at most its angle; an unrelated one needs angle and point.
    case 6:
      if (kind == 11 && IsConstructionPoint(l, previous)) {
        angle();
        gLoad.prevRowEnd = 3;
      } else if (kind == 16 && eConstruction) {
        angle();
        endPoint();
        gLoad.prevRowEnd = 1;
      } else if (kind == 17 && eConstruction) {
        endPoint();
        gLoad.prevRowEnd = 1;
      } else if ((kind == 17 || kind == 18) && IsConstructionPoint(l, previous)) {
        if (kind == 17) angle();
        gLoad.prevRowEnd = 3;
      } else {
        angle();
        pointRule();
        gLoad.prevRowEnd = 5;
      }
      break;
    default:  // 0, 3, 5
      // The start is still open here, so an end point alone would not fix the line; the angle goes
      // in with it.
      if (twoPoint) {
        angle();
        endPoint();
        gLoad.prevRowEnd = 1;
      } else {
        angle();
        pointRule();
        gLoad.prevRowEnd = 5;
      }
      break;
  }
  // The arc row before a line learns its side now that the line is known.
  const int16_t before = int16_t(row - 1);
  // Only an undefined side is filled in, so a side already found when that row was built is kept.
  if (Valid(previous) && before >= 0 && IsArcRow(before) && GetSpreadRowSectMode(before) == eUNDEFINED) {
    TPt3d a{}, b{};
    if (previous.type == kGeoCircle && GetArcEndPoints(previous, a, b, true))
      SetSpreadRowSectMode(before, SectModeWithNeighbour(previous, ref, ref, a, b));
  }
  WriteSpreadRow(in);
}

bool BuildArcRow(const GeoRef& circle, const GeoRef& previous, const GeoRef& next, const GeoRef& afterNext) {
  trCircle c{};
  if (!Circle(circle, c)) return false;
  SpreadRowInput in;
  ClearSpreadRowInput(in);
  SetLabel(in, circle);
  // A fillet row is possible only when both neighbours are the circle's inputs, since the row
  // holds nothing but the radius. Otherwise the circle continues below as an ordinary arc row.
  if (c.kind == kFilletKind && AreConstructionInputs(circle, previous, next)) {
    in.rowFeatType = eSprFillet;
    SetSpreadInputCell(kAng_Rad, c.radius, in);
    in.sectMode = eUNDEFINED;
    gLoad.prevRowCorner = 1;
    gLoad.prevRowCode = 20;
    return WriteSpreadRow(in);
  }
  in.rowFeatType = c.dir != 0 ? eSprCCWArc : eSprCWArc;
  const bool bothEnds = GetGeoConnect(circle, 1) != kNoGeoRef && GetGeoConnect(circle, 2) != kNoGeoRef;
  TPt3d start{}, end{};
  GetArcEndPoints(circle, start, end, true);
  // Changes the local copy only, so that the sweep measured below uses the computed ends; the
  // stored record is not written back.
  c.start[0] = start.x; c.start[1] = start.y; c.start[2] = start.z;
  c.end[0] = end.x; c.end[1] = end.y; c.end[2] = end.z;
  in.sectMode = SectModeWithNeighbour(circle, next, afterNext, start, end);
  double rad = c.radius;
  // Centre and radius fix the circle but not where the arc stops, so the next row has to settle
  // the end.
  auto cp = [&] {
    CentreCells(in, c);
    gLoad.prevRowEnd = 6;
    gLoad.prevRowCode = 21;
    gLoad.prevRowCorner = 0;
  };
  // Centre and end point together leave nothing for the next row to settle.
  auto epcp = [&] {
    EndPointCells(in, end);
    CentreCells(in, c);
    gLoad.prevRowEnd = 2;
    gLoad.prevRowCode = 23;
    gLoad.prevRowCorner = 0;
  };
  const bool bothInputs = AreConstructionInputs(circle, previous, next);
  auto prevIsInput = [&] { return previous != kNoGeoRef && (c.cref[3] == previous || c.cref[4] == previous || c.cref[5] == previous); };
  switch (c.kind) {
    case 20: cp(); break;
    case 24: epcp(); break;
    case 25:
    case 26:
      // An arc built on the element before it is given by end point and radius. More than half a
      // turn is marked by a negative radius, as in the memo rows: sweep 200 and radius 8 give -8.
      if (prevIsInput()) {
        EndPointCells(in, end);
        if (ArcSweepDeg(CircleRecordGeo(c)) > 180) rad = -rad;
        gLoad.prevRowEnd = 2;
        gLoad.prevRowCode = 22;
        gLoad.prevRowCorner = 0;
      } else {
        cp();
      }
      break;
    case 27:
    case 29:
    case kFilletKind:
      // An arc built on both neighbours can stand with its radius alone, provided the row before
      // was not left that way too. In a run of two such arcs, the first gets only its radius and
      // the second falls through to the centre, which clears the flag again.
      if (bothInputs && gLoad.prevRowCorner == 0) {
        gLoad.prevRowCorner = 1;
        gLoad.prevRowCode = 4;
      } else if (gLoad.prevRowCode != -1 || !bothEnds) {
        cp();
      } else {
        epcp();
      }
      break;
    case 28:
      if (bothInputs && gLoad.prevRowCorner == 0) {
        gLoad.prevRowCorner = 1;
        gLoad.prevRowCode = 4;
      } else {
        cp();
      }
      break;
    default: cp(); break;
  }
  // The row before learns its side against this circle.
  const int16_t before = int16_t(GetSpreadLastRow() - 1);
  if (Valid(previous) && before >= 0 && GetSpreadRowSectMode(before) == eUNDEFINED) {
    trLine pl{};
    if (GetSpreadRowType(before) == eSprLine && Line(previous, pl)) {
      TPt3d a{}, b{};
      LineEnds(previous, pl, &a, &b);
      // The circle is passed as both neighbours on purpose: if its kind is the fillet kind,
      // SectModeLineCircle skips to the second one and still tests this same circle.
      SetSpreadRowSectMode(before, SectModeLineCircle(previous, circle, circle, a, b));
    } else if (IsArcRow(before) && previous.type == kGeoCircle) {
      TPt3d a{}, b{};
      if (GetArcEndPoints(previous, a, b, true))
        SetSpreadRowSectMode(before, SectModeWithNeighbour(previous, circle, circle, a, b));
    }
  }
  // Written last because the end-point case above may have changed the sign.
  SetSpreadInputCell(kAng_Rad, rad, in);
  return WriteSpreadRow(in);
}

// ---- Orienting entities ----

void OrientFirstEntity(const GeoRef& ref) {
  const int32_t born = GetEntityBornStatus(ref);
  if (born == eCAD) {
    ClearEntityReversed(ref);
    return;
  }
  // Only odd statuses go further, so the numeric values in the status enum are part of this logic.
  if (born % 2 == 0) return;
  trLine l{};
  trCircle c{};
  if (Line(ref, l)) {
    const double own = VecAngleDeg(TPt3d{l.end[0] - l.start[0], l.end[1] - l.start[1], 0});
    // Tests whether the stored angle and the drawn direction are opposite, without trouble at the
    // 0/360 seam. With angle 270 and own 90, the sum 360 normalises to 0, minus 180 gives -180,
    // and its size less 180 is 0, so the line is reversed. Equal angles end at 180 and leave it
    // alone.
    if (std::fabs(std::fabs(NormAngle360(l.angle - own + 180) - 180) - 180) < kTol) ReverseEntityConnections(ref);
  } else if (Circle(ref, c)) {
    if (born == eGE1cw || born == eGE1ccw) {
      // The direction must be stored before the orientation test, which receives only the slot and
      // not this copy.
      c.dir = born == eGE1ccw ? 1 : 0;
      PutCircleRecord(ref.slot, false, c);
    }
    if (ArcOrientationTest(GetGeoConnect(ref, 1), GetGeoConnect(ref, 2), ref.slot) == -1) ReverseEntityConnections(ref);
  }
}

void AlignEntityGeometry(const GeoRef& ref) {
  trLine l{};
  trCircle c{};
  if (Line(ref, l)) {
    TPt3d a{}, b{};
    if (PointAt(GetGeoConnect(ref, 1), &a) && PointAt(GetGeoConnect(ref, 2), &b)) {
      const TPt3d own{l.end[0] - l.start[0], l.end[1] - l.start[1], l.end[2] - l.start[2]};
      const TPt3d link{b.x - a.x, b.y - a.y, b.z - a.z};
      const double no = std::sqrt(own.x * own.x + own.y * own.y + own.z * own.z);
      const double nl = std::sqrt(link.x * link.x + link.y * link.y + link.z * link.z);
      // A negative cosine means the coordinates run against the connections: own (10, 0, 0) with
      // link (-10, 0, 0) gives -1, and the ends are swapped. The length checks prevent a division
      // by zero for a degenerate line.
      if (no > 0 && nl > 0 && (own.x * link.x + own.y * link.y + own.z * link.z) / (no * nl) < 0) {
        for (int k = 0; k < 3; ++k) std::swap(l.start[k], l.end[k]);
        PutLineRecord(ref.slot, false, l);
      }
    }
    // Runs whether or not the ends were swapped, and after the record is stored, since it works
    // from the reference.
    UpdateLineAngle(ref);
  } else if (Circle(ref, c)) {
    const int32_t born = GetEntityBornStatus(ref);
    // Here the status follows the arc's direction, the reverse of OrientFirstEntity, where the
    // direction follows the status.
    if (born == eGEcw && c.dir == 1) SetEntityBornStatus(ref, eGEccw);
    else if (born == eGEccw && c.dir == 0) SetEntityBornStatus(ref, eGEcw);
  }
}

// ---- Showing a row's entity ----

void SelectSpreadRowEntity() {
  if (!IsSpreadWalkerOpen()) return;
  const int16_t row = GetSpreadWalkerRow();
  if (row < 0 || !IsSpreadRow(row)) return;
  const int32_t type = GetSpreadRowType(row);
  if (type == eSprDone || type == eSprMacro) return;
  const GeoRef ref = GetSpreadRowEntity(row);
  CSelectList& sel = GetGeoSelectList();
  // Cleared before the entity is checked, so a row without an entity leaves nothing selected.
  sel.Clear(true);
  if (!IsValidGeo(ref)) return;
  trLine l{};
  trCircle c{};
  int32_t status = 0;
  if (Line(ref, l)) status = l.status;
  else if (Circle(ref, c)) status = c.status;
  if (!IsDeletedStatus(status)) sel.AddWithParam(ref, 3.4e38, true);
  if (Valid(ref) && (ref.type == kGeoLine || ref.type == kGeoCircle)) {
    uint8_t code = 0;
    // Restores the order in which the row's cells were entered, so that further typing in this row
    // is judged against it.
    if (GetRowEntityEntryOrder(&code, row)) {
      int16_t r1 = 0, r2 = 0, r3 = 0, r4 = 0;
      DecodeEntryOrderCode(code, &r1, &r2, &r3, &r4);
      SetSpreadEntryTimes(uint32_t(r1), uint32_t(r2), uint32_t(r3), uint32_t(r4));
    }
  }
}

// Returns -100 when the sheet is closed, -101 when the selection leads to no row, and otherwise 0,
// even when the move is held back by an unresolved current row.
int16_t GotoSpreadRowOfEntity() {
  if (!IsSpreadWalkerOpen()) return -100;
  std::vector<GeoRef> selected;
  GetGeoSelectList().CollectAll(selected);
  GeoRef first = kNoGeoRef;
  for (const GeoRef& r : selected)
    if (r.type == kGeoLine || r.type == kGeoCircle) {
      first = r;
      break;
    }
  if (first == kNoGeoRef || !IsSheetEntity(first)) return -101;
  SpreadMemo m;
  if (!GetEntityMemo(first, m)) return -101;
  const int16_t target = m.row;
  // The row number comes from the entity's memo and may not match the sheet now open, so it is
  // checked against the last row.
  if (target < 0 || target > GetSpreadLastRow()) return -101;
  const int16_t current = GetSpreadWalkerRow();
  // Edits in the current row are resolved before leaving it. If that fails, the cursor stays and
  // the current row's entity is selected again.
  if (GetSpreadRowDirty(current) == eRowUserDirty && ResolveDirtyRows(current, 1, true) != 0) {
    SelectSpreadRowEntity();
    return 0;
  }
  SelectSpreadCell(target, GetRowValueColumn(target));
  if (target != current) SetSnapshotPending(true);
  if (current >= 0 && IsSpreadRow(current)) InvalSpreadRowCells(current);
  ResetSpreadEntryTimes();
  CommitSpreadRowCells(target, true);
  return 0;
}

// ---- Picking into a cell ----

void PickGeometryIntoCell(const GeoRef& ref, bool both) {
  if (!IsSpreadWalkerOpen()) return;
  const Cell cell = TKListGetSelCell(kSpreadWindow, kSpreadList);
  const int16_t row = cell.v, col = cell.h;
  if (row < 0 || col <= 0 || col > 6) return;
  const int32_t type = GetSpreadRowType(row);
  if (type < 0) return;
  // While candidates wait for a pick, the line picked is one of them: its values are in the
  // solution list, not in the workgroup.
  const bool scratch = GetPaletteState() == kPalettePicking;
  const GeoRef lineRef = MakeGeoRef(ref.slot, kGeoLine);
  trLine l{};
  trCircle c{};
  // A reference of type 3 is accepted as the line in the same slot. For candidates only the range
  // in the solution list is checked, and l stays unfilled, so the branches below read values by
  // slot instead.
  const bool isLine = (ref.type == kGeoLine || ref.type == 3) &&
                      (scratch ? IsGeoRefInRange(lineRef, true) : Line(lineRef, l));
  const bool isCircle = ref.type == kGeoCircle && Circle(ref, c);
  char text[256];
  bool wrote = false;
  if (col == kAng_Rad && (type == eSprLine || type == eSprCham) && isLine) {
    FormatMacroNumber(GetLineAngleXY(ref.slot, scratch), text);
    SetSpreadCellText(row, col, text);
    wrote = true;
  } else if (col == kAng_Rad && (type == eSprFillet || type == eSprCWArc || type == eSprCCWArc) && isCircle) {
    FormatMacroNumber(c.radius, text);
    SetSpreadCellText(row, col, text);
    wrote = true;
  } else if (col == kLength && isLine) {
    FormatMacroNumber(GetLineLengthXY(ref.slot, scratch), text);
    SetSpreadCellText(row, col, text);
    wrote = true;
  } else if (col == kEPX || col == kEPY || col == kLP_CPX || col == kLP_CPY) {
    double p[3] = {0, 0, 0};
    // The cells hold coordinates of the current CS, in which the sheet builds its shape.
    if (GetGeoStartInCS(ref, GetCurCS(), p)) {
      const TPt3d at{p[0], p[1], p[2]};
      // Relies on the column order: each X column is directly followed by its Y column, and the
      // end point pair comes before the other pair. With both set, a click in either column fills
      // the pair.
      const int16_t first = col <= kEPY ? kEPX : kLP_CPX;
      if (both) {
        SetCellFromPoint(at, row, first, nullptr);
        SetCellFromPoint(at, row, int16_t(first + 1), nullptr);
      } else {
        SetCellFromPoint(at, row, col, nullptr);
      }
      wrote = true;
    }
  }
  // A pick that does not suit the cell, such as a circle in a line's angle cell, leaves the row
  // unchanged and not dirty.
  if (!wrote) return;
  CommitSpreadCell(cell, true);
  SetSpreadRowDirty(row, eRowUserDirty);
  ShowSpreadRowPrompt(row, false, true);
}

void EnterPointIntoSheetRow(const GeoRef& point, const GeoRef& attachedTo) {
  if (!IsSpreadWalkerOpen()) return;
  int16_t row = GetSpreadWalkerRow();
  if (row < 0 || row >= GetSpreadRowCount()) return;
  // A corner row has no end point of its own: the point ends the element before it.
  const int32_t type = GetSpreadRowType(row);
  if (type == eSprCham || type == eSprFillet) row = PrevShapeRow(row);
  // Checked again because a corner in the first row may have no element before it.
  if (row < 0 || row >= GetSpreadRowCount()) return;
  const int16_t cs = GetCurCS();
  double p[3] = {0, 0, 0};
  bool have = false;
  if (attachedTo.type == kGeoLine) {
    trLine l{};
    if (!Line(attachedTo, l)) return;
    char angleCell[256];
    GetSpreadCellText(row, kAng_Rad, angleCell);
    // The line's own angle and the text of the angle cell decide which end of the line is meant; 0
    // selects its start.
    have = ChooseRowLinePoint(l, angleCell, l.angle) == 0 ? GetGeoStartInCS(attachedTo, cs, p)
                                                          : GetGeoEndInCS(attachedTo, cs, p);
  } else if (attachedTo.type == kGeoCircle) {
    have = GetGeoStartInCS(point, cs, p);
  }
  if (!have) return;
  const TPt3d at{p[0], p[1], p[2]};
  SetCellFromPoint(at, row, kEPX, nullptr);
  SetCellFromPoint(at, row, kEPY, nullptr);
  // The entry times and the over-entry rule belong to the row being typed.
  if (row == GetSpreadWalkerRow()) {
    CommitSpreadCell(Cell{row, kEPX}, true);
    CommitSpreadCell(Cell{row, kEPY}, true);
  }
  SetSpreadRowDirty(row, eRowUserDirty);
  // A row already built is solved again with the rows its change reaches; one still being typed
  // is solved when it is entered, and only its completeness follows the new cells.
  if (RowHasEntity(row)) ResolveDirtyRows(row, row, true);
  else UpdateSpreadRowComplete(row, false);
}

// ---- Loading ----

int16_t LoadShapeIntoSpread() {
  // Taken first because the walk, the closed test and a possible restart all work from the
  // selection, which is not cleared until the load has succeeded.
  std::vector<GeoRef> selected;
  GetGeoSelectList().CollectAll(selected);
  if (!IsSpreadWalkerOpen()) return -100;
  if (selected.empty()) return -101;
  bool anyInRange = false;
  for (const GeoRef& r : selected) {
    if (!IsValidGeo(r) || (r.type != kGeoPoint && r.type != kGeoLine && r.type != kGeoCircle)) return -101;
    if (IsGeoRefInRange(r, false)) anyInRange = true;
  }
  if ((selected.size() == 1 && selected[0].type == kGeoPoint) || !anyInRange) return -101;
  char count[32];
  std::snprintf(count, sizeof count, "%d features", int(selected.size()));
  RecordData(14, "Loading Shape", count);

  // Step 4: closed when a single circle, or when every entry joins two different entities.
  bool closed = selected.size() == 1 && selected[0].type == kGeoCircle;
  if (!closed) {
    bool passed = true;
    for (const GeoRef& r : selected) {
      const GeoRef s = GetGeoConnect(r, 1), e = GetGeoConnect(r, 2);
      // An open end fails this test, as does an entry whose two connections are the same.
      if (s == e || !Valid(s) || !Valid(e)) {
        passed = false;
        break;
      }
    }
    closed = passed;
  }
  // Step 5: where the chain starts.
  ClearSheetRowNumbers();
  GeoRef startRef = kNoGeoRef;
  for (const GeoRef& r : selected)
    if (r.type != kGeoPoint) {
      startRef = r;
      break;
    }
  PickChainStart(&startRef, !closed);
  RememberEntityZ(startRef);
  bool wasReversed = false;
  // Remembered before the flag is cleared: the shape is loaded in the forward direction and turned
  // round as a whole at the very end.
  if (IsSheetEntity(startRef)) wasReversed = IsEntityReversed(startRef);
  ClearEntityReversed(startRef);
  OrientFirstEntity(startRef);

  // Step 6: the chain walk, through the point entities between the elements. A step is taken
  // for every selected line and circle (points need not be selected), and the walk ends when it
  // comes back to its start.
  size_t budget = 0;
  for (const GeoRef& r : selected)
    if (r.type != kGeoPoint) ++budget;
  std::vector<SpreadChainElement> chain;
  GeoRef at = startRef, previous = kNoGeoRef;
  // Elements and the points between them each take a step, so a closed triangle needs 6 steps
  // against a limit of 16 for three selected lines. The limit stops a walk caught in a loop that
  // never returns to the start.
  for (size_t guard = 0; guard < 4 * selected.size() + 4 && Valid(at); ++guard) {
    if (at.type != kGeoPoint && chain.size() >= budget) break;
    const GeoRef s = GetGeoConnect(at, 1), e = GetGeoConnect(at, 2);
    // Equal connections mark a dead end. The first element is exempt so that a full circle, whose
    // two connections may be equal, can still form a chain of one.
    if (!chain.empty() && s == e) break;
    // Entered through its end point, the element is traversed backwards, so its start and end are
    // exchanged in the chain entry.
    const bool reversed = Valid(s) && Valid(e) && previous == e;
    if (at.type == kGeoLine || at.type == kGeoCircle) {
      SpreadChainElement el;
      el.ref = at;
      trLine l{};
      const bool line = Line(at, l);
      const GeoRef from = reversed ? e : s, to = reversed ? s : e;
      if (!PointAt(from, &el.start) && line)
        el.start = reversed ? TPt3d{l.end[0], l.end[1], l.end[2]} : TPt3d{l.start[0], l.start[1], l.start[2]};
      if (!PointAt(to, &el.end) && line)
        el.end = reversed ? TPt3d{l.start[0], l.start[1], l.start[2]} : TPt3d{l.end[0], l.end[1], l.end[2]};
      chain.push_back(el);
    }
    const GeoRef nextRef = !reversed ? (Valid(e) ? e : s) : (Valid(s) ? s : e);
    if (chain.size() >= 2 && (s == kNoGeoRef || e == kNoGeoRef)) break;
    previous = at;
    at = nextRef;
    if (at == startRef) break;
  }
  if (chain.empty()) return -101;

  // Step 7.
  OrientChainForLoad(chain.data(), int32_t(chain.size()));
  // Without this reset the first row would be written as if it followed the last row of an earlier
  // load.
  gLoad = LoaderState{};
  ClearSpreadSheet();
  ListHandle list = TKGetItemList(kSpreadWindow, kSpreadList);
  // Every way out after this point must turn drawing on again, including the restart inside the
  // loop.
  if (list) LSetDrawingMode(false, list);

  // Step 8.
  const size_t n = chain.size();
  for (size_t k = 0; k < n; ++k) {
    const GeoRef ref = chain[k].ref;
    // The indices wrap so the last rows of a closed shape see its first ones: with four elements,
    // row 3 has row 0 next and row 1 after that. The first row, by contrast, gets no previous
    // element.
    const GeoRef next = chain[(k + 1) % n].ref, afterNext = chain[(k + 2) % n].ref;
    const GeoRef prev = k == 0 ? kNoGeoRef : chain[k - 1].ref;
    const int16_t row = int16_t(k);
    if (IsSheetEntity(ref)) {
      if (!SpreadRowFromMemo(ref, row, next, afterNext)) {
        KvLogDebug("load: row %d from its memo failed; loading from geometry", row);
        // The whole chain is marked, not just the failing entity, so the restart does not meet the
        // same memo again. The nested call collects the still intact selection and does the
        // complete load, so this one only has to return.
        for (const SpreadChainElement& el : chain) SetEntityBornStatus(el.ref, eCAD);
        RestoreChainEntities(chain.data(), int32_t(n));
        if (list) LSetDrawingMode(true, list);
        LoadShapeIntoSpread();
        return 0;
      }
      SpreadMemo m;
      if (GetEntityMemo(ref, m)) {
        // The memo must carry the new row number, because GotoSpreadRowOfEntity finds the row
        // through it.
        m.row = row;
        PutEntityMemo(ref, m);
      }
    } else if (ref.type == kGeoLine) {
      SpreadRowFromLine(ref, prev, next, afterNext, chain[k].start, chain[k].end, row);
      WriteSpreadMemo(ref, row);
    } else if (ref.type == kGeoCircle) {
      BuildArcRow(ref, prev, next, afterNext);
      WriteSpreadMemo(ref, row);
    } else {
      WriteSpreadMemo(ref, row);
    }
    if (ref.type == kGeoLine) PushRecentLine(ref);
    else if (ref.type == kGeoCircle) PushRecentCircle(ref);
  }

  // Step 9.
  if (closed) AddSpreadClosingRow();
  else FinishSpreadRows();
  const int16_t last = GetSpreadLastRow();
  // The last shape row has no successor to link its end, so it is linked here if still
  // unconnected.
  if (last > 0 && GetSpreadRowFeatCon2(int16_t(last - 1)) == kNoGeoRef) LinkRowEnd(int16_t(last - 1));
  for (const SpreadChainElement& el : chain)
    if (IsEntityReversed(el.ref)) {
      RestoreEntityDirection(el.ref);
      ClearEntityReversed(el.ref);
    }

  // Step 10.
  if (list) {
    LSetDrawingMode(true, list);
    TKListUpdate(kSpreadWindow, kSpreadList, false, nullptr);
  }
  if (closed && last > 0) {
    Cell cell{int16_t(last - 1), 1};
    ChooseRowEntryColumn(&cell);
    SelectSpreadCell(cell.v, cell.h);
  }
  // Must precede SelectSpreadRowEntity below, which puts the current row's entity into the
  // selection.
  GetGeoSelectList().Clear(true);
  DetachFirstStartPoint(!closed);
  if (closed) SelectSpreadRowEntity();

  // Step 11.
  if (wasReversed) ReverseSpreadShape();
  return 0;
}

const GeoPickSheetHooks& GetGeoPickSheetHooks() { return gPickHooks; }

void InstallShapeLoading() {
  gPickHooks.gotoRowOfEntity = GotoSpreadRowOfEntity;
  gPickHooks.loadShape = LoadShapeIntoSpread;
  gPickHooks.pickIntoCell = PickGeometryIntoCell;
  // The hooks are read, changed and set back as a whole, so those installed by others are kept.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.sectModeOfElement = SectModeOfElement;
  // The row argument is dropped because the function takes its row from the walker.
  h.selectSpreadRowEntity = [](int16_t) { SelectSpreadRowEntity(); };
  SetSpreadSheetHooks(h);
  SetAlignEntityGeometryHook(AlignEntityGeometry);
}
