/*
 * Turns one row of typed spreadsheet cells into lines, arcs and points and links them to the row
 * before. SpreadSolveRow resets the pick state, reads the row's type and entry state, and hands
 * over to SolveLineRow, SolveArcRow or SolveClosingRow, which call the Step routines;
 * MakeRowEndPoint then adds the end point if no failure was reported. The steps share state:
 * operands go into the SpreadInput record, and results are pushed on rings of recent points, lines
 * and circles and read back by position. The order of pushes therefore decides which entity a
 * later step works on.
 */
#include "ui/spreadsheet/row_solve.h"

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/palette_constructions.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_pick.h"
#include "ui/spreadsheet/row_solve_tangents.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_hooks.h"
#include "ui/spreadsheet/spread_rows.h"

#include <algorithm>
#include <cmath>

namespace {

// Set by SpreadSolveRow before any step runs, for steps that take no code argument. The cases in
// the switches fit a sum of bits: 1 for kLP_CPY, 2 for kLP_CPX, 4 for kLength, 8 for kAng_Rad, 16
// for kEPY and 32 for kEPX. So 13 = 1 + 4 + 8 is a Y, a length and an angle or radius, and 51 = 3
// + 48 is two full points.
int16_t gCellCode = 0;

// The head is the newest entry of a ring and head minus one the entry before it. A push moves what
// P0, L0 and C0 name, so a reference needed after a push has to be read before it.
int16_t Head(int32_t type) { return int16_t(GetRecentHead(type)); }
GeoRef P0() { return RecentPoint(Head(kGeoPoint)); }
GeoRef L0() { return RecentLine(Head(kGeoLine)); }
GeoRef L1() { return RecentLine(int16_t(Head(kGeoLine) - 1)); }
GeoRef C0() { return RecentCircle(Head(kGeoCircle)); }
double CellVal(int16_t row, int16_t col) { return GetSpreadCellValue(row, col); }
double Angle(int16_t row) { return NormAngle360(CellVal(row, kAng_Rad)); }
bool Draw() { return DrawUnlessSheetActive(); }

// A point tool run at (x, y) on the sheet's level; the point is the input's first entity.
GeoRef MakePointAt(double x, double y) {
  SpreadSolveInput& in = SpreadInput();
  in.x = x;
  in.y = y;
  in.z = GetSpreadZ();
  const GeoRef p = ConstructPointXYZ();
  // This overwrites ref1. A caller that needs two points makes both first and sets ref1 and ref2
  // afterwards, or the second point would replace the first operand.
  in.ref1 = p;
  return p;
}

// Skips the join when one of the three references is invalid, so callers can pass on a failed
// construction without testing it.
void Join(const GeoRef& a, const GeoRef& b, const GeoRef& p) {
  if (IsValidGeo(a) && IsValidGeo(b) && IsValidGeo(p)) JoinEntitiesAtPoint(a, b, p, Draw());
}

// The new entity e joined at p to the previous row's entity (the line before, or the most recent
// circle); other rows join nothing.
void JoinToPrevious(int16_t row, const GeoRef& e, const GeoRef& p) {
  const int32_t t = GetSpreadRowType(PrevSolidRow(row));
  // The new line must already be pushed: L1 is then the line before it. The circle is C0, not the
  // one before, because pushing a line leaves the circle ring alone.
  if (t == eSprLine) Join(L1(), e, p);
  else if (t == eSprCWArc || t == eSprCCWArc) Join(C0(), e, p);
}

void PushLine(const GeoRef& l) {
  if (l != kNoGeoRef) PushRecentLine(l);
}

GeoRef LineAtAngleThrough(const GeoRef& p, double angle) {
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = p;
  in.value2 = angle;
  return ConstructLineAtAngle(angle);
}

// A horizontal line takes its Y as the coordinate and a vertical one its X; the angle goes along
// in value2.
GeoRef AxisLine(bool vertical, double coordinate, double angle) {
  SpreadSolveInput& in = SpreadInput();
  in.flag = vertical ? 1 : 0;
  in.value = coordinate;
  in.value2 = angle;
  in.z = GetSpreadZ();
  return ConstructAxisLine();
}

// Looks for a connected point at end 1 first, then at end 2. On false, out has still been
// overwritten, so the caller must set it again.
bool OnLineEnd(const GeoRef& line, GeoRef& out) {
  out = GetGeoConnect(line, 1);
  if (IsValidGeo(out)) return true;
  out = GetGeoConnect(line, 2);
  return IsValidGeo(out);
}

bool PointPos(const GeoRef& ref, TPt3d& out) {
  trPoint p;
  if (ref.type != kGeoPoint || !GetPointRecord(ref.slot, false, p)) return false;
  out = {p.x, p.y, p.z};
  return true;
}

}  // namespace

int16_t GetSolveCellCode() { return gCellCode; }

// Handles just two codes: 3 takes the first coordinate pair and 48 the end-point pair. With 48 and
// setState, the state of the current sheet row, not of the row argument, becomes ePt_RS, because
// the end point now exists.
void StepStartPoint(int16_t row, int16_t code, bool setState) {
  GeoRef p = kNoGeoRef;
  if (code == 3) {
    p = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
  } else if (code == 48) {
    p = MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
    if (setState) SetSpreadRowState(GetSpreadCurrentRow(), ePt_RS);
  } else {
    return;
  }
  if (p != kNoGeoRef) PushRecentPoint(p);
}

// Makes the line of a row that fixes it by its own cells, without a previous entity. One
// coordinate and an angle give an axis line, a point and an angle give a line through that point,
// and two points give the line between them. Points made here are aids and are deleted, except the
// one of code 15.
void StepLineFromCells(int16_t row, int16_t code) {
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = P0();
  in.z = GetSpreadZ();
  const double angle = Angle(row);
  switch (code) {
    case 9:
    case 13: PushLine(AxisLine(false, CellVal(row, kLP_CPY), angle)); break;
    case 10:
    case 14: PushLine(AxisLine(true, CellVal(row, kLP_CPX), angle)); break;
    case 24: PushLine(AxisLine(false, CellVal(row, kEPY), angle)); break;
    case 40: PushLine(AxisLine(true, CellVal(row, kEPX), angle)); break;
    case 11:
    case 27:
    case 43:
    case 15: {
      const GeoRef p = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
      // The length has to be in the input before the line is constructed; for 11, 27 and 43 value
      // is left as it was.
      if (code == 15) in.value = CellVal(row, kLength);
      const GeoRef line = LineAtAngleThrough(p, angle);
      PushLine(line);
      if (code != 15) {
        DeleteConstructionAid(p);
      } else if (line != kNoGeoRef) {
        // The given point is where the length is measured from: it stays as the line's start,
        // which the row's end point is then taken from.
        SetGeoConnect(line, p, 1);
      }
      break;
    }
    case 51: {
      const GeoRef a = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
      const GeoRef b = MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
      in.ref1 = a;
      in.ref2 = b;
      PushLine(ConstructLineTwoPoints());
      DeleteConstructionAid(a);
      DeleteConstructionAid(b);
      break;
    }
    case 56: {
      const GeoRef p = MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
      PushLine(LineAtAngleThrough(p, angle));
      DeleteConstructionAid(p);
      break;
    }
    default: break;
  }
}

// Joins the newest point to a second one taken from the cells. The start is read before the second
// point is made, since making a point writes to the shared input. With code 3 the second point
// stays in the drawing.
void StepLineFromPoint(int16_t row, int16_t code) {
  if (code != 3 && code != 48) return;
  SpreadSolveInput& in = SpreadInput();
  const GeoRef a = P0();
  in.z = GetSpreadZ();
  const GeoRef b = code == 3 ? MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY))
                             : MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
  in.ref1 = a;
  in.ref2 = b;
  const GeoRef line = ConstructLineTwoPoints();
  PushLine(line);
  if (line != kNoGeoRef) JoinToPrevious(row, line, a);
  // The row's end point is made afterwards from its end-point cells.
  if (code == 48) DeleteConstructionAid(b);
}

void StepLineAtAngle(int16_t row, int16_t code) {
  SpreadSolveInput& in = SpreadInput();
  const GeoRef a = P0();
  in.ref1 = a;
  in.z = GetSpreadZ();
  const double angle = Angle(row);
  GeoRef line = kNoGeoRef;
  // These codes give no length, so the construction decides how long the line is. Code 12 has one:
  // it finds the far end as a polar point from the start, draws between the two points and then
  // drops that point.
  if (code == 8 || code == 24 || code == 40) {
    line = LineAtAngleThrough(a, angle);
    PushLine(line);
  } else if (code == 12) {
    in.value = CellVal(row, kLength);
    in.value2 = angle;
    const GeoRef b = ConstructPointPolar();
    in.ref1 = a;
    in.ref2 = b;
    line = ConstructLineTwoPoints();
    PushLine(line);
    DeleteConstructionAid(b);
  } else {
    return;
  }
  if (line == kNoGeoRef) return;
  const int32_t prevType = GetSpreadRowType(PrevSolidRow(row));
  if (prevType == eSprLine) {
    // PushLine has already run, so L1 is the previous row's line and not the new one.
    Join(L1(), line, a);
  } else if (prevType == eSprCWArc || prevType == eSprCCWArc) {
    const GeoRef c = C0();
    if (!GeoIsConnected(c)) {
      // The circle has no end points yet: the start point becomes its first.
      SetGeoConnect(a, kNoGeoRef, 1);
      SetGeoConnect(a, kNoGeoRef, 2);
      SetGeoConnect(c, kNoGeoRef, 1);
      SetGeoConnect(c, kNoGeoRef, 2);
      SetGeoConnected(a, false);
    }
    Join(c, line, a);
  }
}

// Expects the row's own line to be pushed already, so that L1 is the previous line and L0 the new
// one.
void StepLineLineSect() {
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = L1();
  in.ref2 = L0();
  ConstructLineLineIntersection();
}

void StepOwnLineToCircle(int16_t row, int16_t code) {
  SpreadSolveInput& in = SpreadInput();
  in.z = GetSpreadZ();
  const double angle = Angle(row);
  // Draws a very long axis line whose start-to-end direction follows the typed angle. For a
  // horizontal line at angle 0 it runs from x = -99999 to 99999, and at 180 from 99999 to -99999;
  // a vertical one runs upwards for 90 and otherwise downwards. An angle not within kSolverTol of
  // 0 or 90 counts as the backward direction.
  auto across = [&](bool vertical, double c) {
    const bool forward = vertical ? std::fabs(angle - 90) < kSolverTol : std::fabs(angle) < kSolverTol;
    const double a = forward ? -99999 : 99999;
    const GeoRef p = vertical ? MakePointAt(c, a) : MakePointAt(a, c);
    const GeoRef q = vertical ? MakePointAt(c, -a) : MakePointAt(-a, c);
    in.ref1 = p;
    in.ref2 = q;
    PushLine(ConstructLineTwoPoints());
    DeleteConstructionAid(p);
    DeleteConstructionAid(q);
  };
  switch (code) {
    case 9:
    case 13: across(false, CellVal(row, kLP_CPY)); break;
    case 24: across(false, CellVal(row, kEPY)); break;
    case 10:
    case 14: across(true, CellVal(row, kLP_CPX)); break;
    case 40: across(true, CellVal(row, kEPX)); break;
    case 11:
    case 15: {
      const GeoRef p = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
      PushLine(LineAtAngleThrough(p, angle));
      DeleteConstructionAid(p);
      break;
    }
    case 51: {
      const GeoRef a = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
      const GeoRef b = MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
      in.ref1 = a;
      in.ref2 = b;
      PushLine(ConstructLineTwoPoints());
      // Codes 51 and 56 keep the typed end point and push it, which matches StepLineToCircle
      // setting the current row to ePt_RS for the same two codes.
      PushRecentPoint(b);
      DeleteConstructionAid(a);
      break;
    }
    case 56: {
      const GeoRef p = MakePointAt(CellVal(row, kEPX), CellVal(row, kEPY));
      PushRecentPoint(p);
      PushLine(LineAtAngleThrough(p, angle));
      break;
    }
    default: break;
  }
}

namespace {

// Lists the same codes as the switch in StepOwnLineToCircle and has to stay in step with it.
// StepLineToCircle returns at once for a code that is absent here, so neither the line nor the
// link would be made.
bool TakesOwnLineToCircle(int16_t code) {
  switch (code) {
    case 9: case 13: case 24: case 10: case 14: case 40: case 11: case 15: case 51: case 56: return true;
    default: return false;
  }
}

}  // namespace

// Does its work in two separable parts: makeOwn builds the row's line, and link ties it to the
// circle before. With link alone it relies on the line already being the newest in its ring. If
// fromCircle is false, the link is a fillet arc; otherwise it is an intersection.
void StepLineToCircle(int16_t row, int16_t code, bool fromCircle, bool makeOwn, bool link) {
  if (!TakesOwnLineToCircle(code)) return;
  if (makeOwn) StepOwnLineToCircle(row, code);
  if (!link) return;
  if (code == 13 || code == 14 || code == 15) ReserveRecent(kGeoPoint);
  if (code == 51 || code == 56) SetSpreadRowState(GetSpreadCurrentRow(), ePt_RS);
  if (!fromCircle) {
    // A fillet was pending: the arc of its radius between the circle before and the row's line.
    SpreadSolveInput& in = SpreadInput();
    in.ref1 = L0();
    in.ref2 = C0();
    const double r = PrevRowRadius(row);
    in.value = r;
    // Both refs are read before ReserveRecent, because from then on C0 names the place kept for
    // the fillet and no longer the circle it has to touch.
    const GeoRef line = L0(), circle = C0();
    ReserveRecent(kGeoCircle);
    const GeoRef arc = C0();
    // The join is announced before the arc is constructed and settled afterwards, using the
    // reserved reference to the arc.
    AwaitTangentJoin(arc, line, circle,
                     code == 9 || code == 13 || code == 24 || code == 10 || code == 14 || code == 40);
    SheetCircleLineCircle(r, PrevRowTurn(row));
    SettleTangentJoin(arc);
    return;
  }
  const GeoRef circle = C0(), line = L0();
  // The intersection mode belongs to the previous row, the circle's. A row without a choice is
  // treated as tangent, and eNEEDPOSTTARGET goes to the construction tool instead of being worked
  // out directly.
  int16_t side = GetSpreadRowSectMode(PrevSolidRow(row));
  if (side == eUNDEFINED) side = eTANGENT;
  if (IsSpreadSheetActive() && side != eNEEDPOSTTARGET) {
    const GeoRef p = SectCircleLine(circle, line, side);
    // The routine only names the two entities on the point: the arc ends and the line starts there.
    Join(circle, line, p);
  } else {
    SpreadSolveInput& in = SpreadInput();
    in.ref1 = circle;
    in.ref2 = line;
    ConstructLineCircleIntersection();
  }
}

namespace {

// The row type gives the direction: 1 for a counterclockwise row and 0 for any other. The circle
// becomes the newest in its ring if it was made.
GeoRef CircleAbout(const GeoRef& centre, double radius, int16_t row) {
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = centre;
  in.value = radius;
  const GeoRef c = ConstructCircleCentreRadius(GetSpreadRowType(row) == eSprCCWArc ? 1 : 0);
  if (c != kNoGeoRef) PushRecentCircle(c);
  return c;
}

}  // namespace

// Builds the row's own circle from whichever cells are typed, then starts the next solution step
// where the row needs one. The flag made tells whether the code and state call for an own circle,
// not whether construction worked: it stays true for code 3 even when makeOwn is false. It is
// false for a tangent arc, which is joined here already, so SolveArcRow does not intersect it
// again.
void StepArcFromCells(int16_t row, int16_t code, bool& made, bool makeOwn, bool link) {
  SpreadInput().z = GetSpreadZ();
  made = true;
  const int32_t state = GetSpreadRowState(row);
  const bool ccw = GetSpreadRowType(row) == eSprCCWArc;
  GeoRef centre = kNoGeoRef;
  bool tooFar = false;
  switch (code) {
    case 3:
    case 19:
    case 35:
      if (makeOwn) {
        centre = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
        CircleAbout(centre, RadiusFromCentre({CellVal(row, kLP_CPX), CellVal(row, kLP_CPY), 0}, state), row);
      }
      break;
    case 9:
    case 13:
    case 25:
    case 41:
    case 57:
    case 10:
    case 14:
    case 26:
    case 42:
    case 58:
      if (makeOwn) {
        const double r = CellVal(row, kAng_Rad);
        // One centre coordinate is typed and the other is worked out from the radius, the entry
        // state and the direction. For code 9 the Y is given and X is found; for code 10 it is the
        // reverse.
        const bool vertical = code == 10 || code == 14 || code == 26 || code == 42 || code == 58;
        const double x = vertical ? CellVal(row, kLP_CPX) : CentreOnHorizontal(state, r, CellVal(row, kLP_CPY), ccw);
        const double y = vertical ? CentreOnVertical(state, r, CellVal(row, kLP_CPX), ccw) : CellVal(row, kLP_CPY);
        const GeoRef start = P0();
        centre = MakePointAt(x, y);
        CircleAbout(centre, r, row);
        // The start point was read before the centre was made and is pushed again here, so that P0
        // names it for the steps that follow, whatever the constructions did to the ring.
        PushRecentPoint(start);
      }
      break;
    case 11:
    case 15:
    case 27:
    case 43:
    case 59:
      if (makeOwn) {
        centre = MakePointAt(CellVal(row, kLP_CPX), CellVal(row, kLP_CPY));
        CircleAbout(centre, CellVal(row, kAng_Rad), row);
      }
      break;
    case 51:
      if (makeOwn) {
        const double cx = CellVal(row, kLP_CPX), cy = CellVal(row, kLP_CPY);
        centre = MakePointAt(cx, cy);
        // The radius is the distance from the centre to the typed end point: a centre at (0, 0)
        // and an end at (3, 4) give 5.
        CircleAbout(centre, std::hypot(CellVal(row, kEPX) - cx, CellVal(row, kEPY) - cy), row);
      }
      break;
    case 56: {
      if (state == eLn_RS || state == eCir_RS) {
        // From a line or a circle: the arc of the radius touching it and passing through the end
        // point, which stands as a circle of radius 0 for the tool.
        made = false;
        if (!makeOwn) break;
        // Read before the aid is pushed, since after that C0 would name the aid and the arc would
        // be made tangent to it instead of to the previous circle.
        const GeoRef other = state == eLn_RS ? L0() : C0();
        trCircle k{};
        k.start[0] = k.end[0] = k.centre[0] = CellVal(row, kEPX);
        k.start[1] = k.end[1] = k.centre[1] = CellVal(row, kEPY);
        k.start[2] = k.end[2] = k.centre[2] = GetSpreadZ();
        k.dir = ccw ? 1 : 0;
        k.join1 = k.join2 = kNoGeoRef;
        for (GeoRef& g : k.cref) g = kNoGeoRef;
        const GeoRef aid = MakeGeoRef(CreateCircle(GetCurWG(), k, false), kGeoCircle);
        // Slot 0 means that no circle was created, so there is nothing to push or delete.
        if (aid.slot == 0) break;
        PushRecentCircle(aid);
        SpreadSolveInput& in = SpreadInput();
        in.ref1 = other;
        in.ref2 = aid;
        in.x = k.centre[0];
        in.y = k.centre[1];
        const double r = GetSpreadCellNumber(row, kAng_Rad);
        in.value = r;
        // The ring names the tool's arc, not the aid that is deleted after it.
        ReserveRecent(kGeoCircle);
        const GeoRef arc = C0();
        if (state == eLn_RS) ConstructCircleLineCircle(r, ccw ? 1 : 0);
        else ConstructCircleTwoCircles(r, ccw ? 1 : 0);
        DeleteConstructionAid(aid);
        // The arc starts where it touches what came before.
        if (GetSolveStatus() == 0) JoinTangentArc(arc, other, kNoGeoRef);
        break;
      }
      if (state != ePt_RS) {
        made = false;
        break;
      }
      const GeoRef startRef = P0();
      TPt3d start;
      if (!PointPos(startRef, start)) break;
      const TPt3d end{CellVal(row, kEPX), CellVal(row, kEPY), 0};
      const double r = CellVal(row, kAng_Rad);
      const double d = std::hypot(end.x - start.x, end.y - start.y);
      TPt3d c;
      // No circle of radius r passes through two points more than 2r apart. The failure is
      // latched, and a circle of the typed radius that passes through the end point is placed
      // instead; tooFar keeps it from being joined.
      if (d > 2 * r + kSolverTol) {
        LatchSolveStatus(kSheetPointsTooFar);
        tooFar = true;
        c = {end.x + r, end.y, 0};
      } else {
        const TPt3d m{(start.x + end.x) / 2, (start.y + end.y) / 2, 0};
        const double t = std::hypot(end.x - m.x, end.y - m.y);
        // The centre lies on the perpendicular through the midpoint, at height h. For a start (0,
        // 0), an end (6, 0) and r = 5, the half distance t is 3 and h is 4, giving c1 = (3, 4) and
        // c2 = (3, -4). The max with 0 matters when the points are apart by 2r plus a little less
        // than the tolerance: the root would otherwise be taken of a negative number.
        const double h = std::sqrt(std::max(0.0, r * r - t * t));
        // If start and end coincide, t is 0, and the fixed direction (1, 0) avoids a division by
        // zero.
        const double ux = t > 0 ? (end.x - m.x) / t : 1, uy = t > 0 ? (end.y - m.y) / t : 0;
        const TPt3d c1{m.x - h * uy, m.y + h * ux, 0}, c2{m.x + h * uy, m.y - h * ux, 0};
        const double s1 = SweepAngle3Pt(start, c1, end, int16_t(ccw ? 1 : 0));
        const double s2 = SweepAngle3Pt(start, c2, end, int16_t(ccw ? 1 : 0));
        // The sign of the typed number chooses the arc: positive takes the smaller sweep, zero or
        // negative the larger. In the example above, a counterclockwise row sweeps about 74
        // degrees around c1 and about 286 around c2, so a positive 5 takes c1. On equal sweeps c2
        // is taken either way.
        const bool smaller = GetSpreadCellNumber(row, kAng_Rad) > 0;
        c = smaller ? (s2 <= s1 ? c2 : c1) : (s2 >= s1 ? c2 : c1);
      }
      centre = MakePointAt(c.x, c.y);
      CircleAbout(centre, r, row);
      PushRecentPoint(startRef);
      break;
    }
    default:
      made = false;
      break;
  }
  // What follows the own circle: for a given centre nothing while the row is the shape's first;
  // the end point with centre only once the row is linked to a previous one.
  bool follow = false;
  switch (code) {
    case 3: case 19: case 35: case 11: case 15: case 27: case 43: case 59:
      follow = link && !(makeOwn && state == eInit_RS);
      break;
    case 51: follow = link && (!makeOwn || state != eInit_RS); break;
    // An end point out of reach keeps its own message: the stand-in circle is not joined.
    case 56: follow = state == ePt_RS && !tooFar; break;
    case 9: case 13: case 25: case 41: case 57: case 10: case 14: case 26: case 42: case 58:
      follow = link;
      break;
    default: break;
  }
  if (follow) SpreadNextSolution();
  if (follow && (code == 9 || code == 13 || code == 25 || code == 41 || code == 57 || code == 10 || code == 14 ||
                 code == 26 || code == 42 || code == 58)) {
    // The centre on an axis line touches the line two rows up: that row meets it tangentially.
    const int16_t above = int16_t(GetSpreadCurrentRow() - 2);
    // Near the top of the sheet there may be no row two above, so a negative index is skipped. The
    // mode is stored with both the row and its entity.
    if (above >= 0) {
      SetSpreadRowSectMode(above, eTANGENT);
      SetRowEntitySectMode(above, uint8_t(eTANGENT));
    }
  }
  DeleteConstructionAid(centre);
}

// The newest point must lie on the newest circle, or the solve fails with kSheetStartOffArc and
// nothing is joined.
void StepJoinAtArcStart(int16_t row) {
  const GeoRef c0 = C0();
  if (!PointRefOnCircle(c0, P0())) {
    LatchSolveStatus(kSheetStartOffArc);
    return;
  }
  const int16_t code = gCellCode;
  const bool byLength = code == 26 || code == 27 || (code >= 41 && code <= 43);
  // For codes 26, 27 and 41 to 43 the join point is the entry before the newest one; the other
  // codes join at the newest.
  const GeoRef point = byLength ? RecentPoint(int16_t(Head(kGeoPoint) - 1)) : P0();
  const int32_t t = GetSpreadRowType(PrevSolidRow(row));
  // An arc row pushes no line of its own here, so the previous line is still L0. Its own circle is
  // the newest in the ring, so a previous arc is one entry back.
  if (t == eSprLine) Join(L0(), c0, point);
  else if (t == eSprCWArc || t == eSprCCWArc) Join(RecentCircle(int16_t(Head(kGeoCircle) - 1)), c0, point);
}

void ArcEndIfLength(int16_t row) {
  // Codes 13 to 15 are the ones with both a length and a radius plus at least one centre
  // coordinate. The arc's end is then measured from its start, P0.
  if (gCellCode >= 13 && gCellCode <= 15) ArcEndFromLength(C0(), P0(), row);
}

// For the same codes as ArcEndIfLength, places the end point at the typed length and angle from
// P0. The state moves on to ePt_RS only if the point was made.
void StepPolarEndPoint(int16_t row) {
  if (gCellCode < 13 || gCellCode > 15) return;
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = P0();
  in.value = CellVal(row, kLength);
  in.value2 = Angle(row);
  in.z = GetSpreadZ();
  const GeoRef p = ConstructPointPolar();
  if (p == kNoGeoRef) return;
  PushRecentPoint(p);
  SetSpreadRowState(GetSpreadCurrentRow(), ePt_RS);
}

// Finds where the row's entity ends, from the row's solve flag: 1 uses the length, 2 and 5 the end
// Y, 3 and 4 the end X, and 6 both coordinates. Flag 0 or an unreachable end returns early and
// leaves the state alone. Otherwise the current row becomes ePt_RS, even when makePoint is false
// and no point is created.
void MakeRowEndPoint(int32_t rowType, int16_t row, bool makePoint) {
  int16_t index = 0;
  const uint8_t k = GetRowSolveFlag(row, &index);
  if (k == 0) return;
  TPt3d end{};
  GeoRef owner = kNoGeoRef;
  if (rowType == eSprLine) {
    owner = L0();
    trLine l;
    if (!IsValidGeo(owner) || !GetLineRecord(owner.slot, false, l)) return;
    const trLineGeo g{{l.start[0], l.start[1], 0}, {l.end[0], l.end[1], 0}};
    auto withAxis = [&](bool vertical, double c) {
      const trLineGeo axis = vertical ? trLineGeo{{c, -100, 0}, {c, 100, 0}} : trLineGeo{{-100, c, 0}, {100, c, 0}};
      return LineLineIntersectPt(g, axis, kSolverTol, end);
    };
    const double a3 = GetSpreadCellNumber(row, kAng_Rad);
    switch (k) {
      case 1: {
        GeoRef from;
        TPt3d base;
        // The length is measured from a point connected to the line if there is one, such as the
        // start that StepLineFromCells attaches for code 15; otherwise from the newest point.
        if (!OnLineEnd(owner, from)) from = P0();
        if (!PointPos(from, base)) return;
        const bool hasAngle = SpreadTypedCellMask(row) & 8;
        // A typed angle wins over the one in the line record. From (1, 2) at 90 degrees with
        // length 5, the end is (1, 7).
        end = PointOnCircleAt(base, hasAngle ? NormAngle360(a3) : l.angle, CellVal(row, kLength));
        break;
      }
      case 2:
      case 5:
        // A horizontal line has no single crossing with the horizontal line through the typed Y,
        // so no end can be taken from it. Flag 4 treats vertical lines and the typed X the same
        // way.
        if (k == 5 && IsHorizontalAngle(a3)) return;
        if (!withAxis(false, CellVal(row, kEPY))) return;
        break;
      case 3:
      case 4:
        if (k == 4 && IsVerticalAngle(a3)) return;
        if (!withAxis(true, CellVal(row, kEPX))) return;
        break;
      case 6: end = {CellVal(row, kEPX), CellVal(row, kEPY), 0}; break;
      default: return;
    }
  } else if (rowType == eSprCWArc || rowType == eSprCCWArc) {
    owner = C0();
    trCircle c;
    if (!IsValidGeo(owner) || !GetCircleRecord(owner.slot, false, c)) return;
    const TPt3d centre{c.centre[0], c.centre[1], 0};
    if (k == 6) {
      end = {CellVal(row, kEPX), CellVal(row, kEPY), 0};
    } else if (k == 2 || k == 3) {
      const trLineGeo axis = k == 3 ? trLineGeo{{CellVal(row, kEPX), -100, 0}, {CellVal(row, kEPX), 100, 0}}
                                    : trLineGeo{{-100, CellVal(row, kEPY), 0}, {100, CellVal(row, kEPY), 0}};
      trCircleGeo g = CircleRecordGeo(c);
      // Start and end are set to the same point so that the whole circle is searched, not just the
      // arc's present extent.
      g.start = g.end = {centre.x + c.radius, centre.y, 0};
      SolutionBlock block;
      const int n = IntersectLineArc(axis, g, block);
      if (n <= 0) {
        LatchSolveStatus(kSheetNoArcEnd);
        return;
      }
      end = SolutionPoint(block, 0);
      if (n >= 2) {
        // The crossing reached first from the arc's start in the arc's direction.
        const TPt3d u{c.start[0] - centre.x, c.start[1] - centre.y, 0};
        const TPt3d w{end.x - centre.x, end.y - centre.y, 0};
        const double cross = u.x * w.y - u.y * w.x;
        // The sign of cross tells on which side of the start the first crossing lies. With the
        // centre at (0, 0), the start at (5, 0), dir 1 and an end X of 3, the crossings are (3, 4)
        // and (3, -4). If (3, 4) comes first, cross is 20 and it is kept; if (3, -4) comes first,
        // cross is -20 and the second is taken.
        if (!((cross >= 0 && c.dir == 1) || (cross < 0 && c.dir != 1))) end = SolutionPoint(block, 1);
      }
    } else {
      return;
    }
    // Matters above all for flag 6, where both coordinates are typed and need not lie on the
    // circle.
    if (!PointOnCircle(owner, end)) {
      LatchSolveStatus(kSheetNoArcEnd);
      return;
    }
  } else {
    return;
  }
  if (makePoint) {
    trPoint rec{};
    InitPointRec(rec, 0, 0, owner, owner);
    rec.x = end.x;
    rec.y = end.y;
    rec.z = GetSpreadZ();
    const int32_t slot = CreatePoint(GetCurWG(), rec, false, Draw());
    if (slot) {
      const GeoRef made = MakeGeoRef(slot, kGeoPoint);
      PushRecentPoint(made);
      // A line whose end is not joined yet ends here: without it the line would keep the length
      // the construction tool gave it. The join itself is the next row's.
      if (rowType == eSprLine && !IsValidGeo(GetGeoConnect(owner, 2))) {
        trLine l;
        if (GetLineRecord(owner.slot, false, l)) {
          // A line drawn from its end point (row 0 typed by its end point and angle, whose start
          // the closing row finds) keeps its direction: it is moved back to run into the point
          // rather than shrunk to nothing there.
          if (std::hypot(l.start[0] - end.x, l.start[1] - end.y) < kSolverTol) {
            // The shift uses the old end, so it must come before the end is overwritten. A line
            // from (10, 0) to (110, 0) whose row ends at (10, 0) becomes (-90, 0) to (10, 0), with
            // its length and direction unchanged.
            l.start[0] = end.x - (l.end[0] - l.start[0]);
            l.start[1] = end.y - (l.end[1] - l.start[1]);
          }
          l.end[0] = end.x;
          l.end[1] = end.y;
          PutLineRecord(owner.slot, false, l);
        }
      }
      LinkRowEnd(row);
    }
  }
  SetSpreadRowState(GetSpreadCurrentRow(), ePt_RS);
}

namespace {

GeoRef C1() { return RecentCircle(int16_t(Head(kGeoCircle) - 1)); }

void Label(const GeoRef& ref, int16_t row) {
  if (row >= 0) SetSpreadRowEntity(ref, row);
}

// A line row: its steps by entry and feature state. False for a combination that builds nothing
// and takes no label.
bool SolveLineRow(int16_t row, int16_t code, int32_t state, int32_t fs, bool makeOwn, bool link, int16_t& e,
                  int16_t& w) {
  // The row before. When a fillet is pending there, its arc can be made only now that this row's
  // line exists, so the fillet found here is labelled to q and not to row.
  const int16_t q = PrevSolidRow(row);
  bool label = true;
  switch (state) {
    case eInit_RS:
      // With just a point there is no line for this row yet, and labelling would give it whatever
      // older line L0 names.
      if (fs == eP_FS) StepStartPoint(row, code, false), label = false;
      else if (fs == ePA_FS) { if (makeOwn) StepLineFromCells(row, code); }
      else return false;
      break;
    case ePt_RS:
      if (fs == eP_FS) StepLineFromPoint(row, code);
      else if (fs == eA_FS) StepLineAtAngle(row, code);
      break;
    case ePtCFl_RS:
      if (fs == eP_FS) {
        StepStartPoint(row, code, false);
        label = false;
      } else if (fs == ePA_FS) {
        if (makeOwn) StepLineFromCells(row, code);
        if (link) {
          StepTangentArcPointLine(row);
          e = GetSolveStatus();
          if (e == 0) Label(RecentCircle(Head(kGeoCircle)), q);
        }
      } else {
        return false;
      }
      break;
    case eLn_RS:
      if (fs == eP_FS) {
        StepStartPoint(row, code, true);
        label = false;
      } else if (fs == ePA_FS) {
        if (makeOwn) StepLineFromCells(row, code);
        if (link) StepLineLineSect();
      } else {
        return false;
      }
      break;
    case eLCFl_RS:
      if (fs == eP_FS) {
        StepStartPoint(row, code, true);
        label = false;
      } else if (fs == ePA_FS) {
        if (makeOwn) StepLineFromCells(row, code);
        // The status of the row's own line is kept in e before the fillet is tried, so that w can
        // hold the fillet's result separately.
        e = GetSolveStatus();
        if (link) {
          StepTangentArcTwoLines(row);
          w = GetSolveStatus();
          if (w == 0) Label(RecentCircle(Head(kGeoCircle)), q);
        }
      } else {
        return false;
      }
      break;
    case eCir_RS:
      if (fs == eP_FS) {
        if (makeOwn) StepStartPoint(row, code, true);
        if (link) StepTangentLinePointCircle(false);
      } else if (fs == eA_FS) {
        StepTangentLineAtAngle(row);
      } else if (fs == ePA_FS) {
        StepLineToCircle(row, code, true, makeOwn, link);
      }
      break;
    case eCCFl_RS:
      if (fs == eP_FS) {
        StepStartPoint(row, code, true);
        label = false;
      } else {
        StepLineToCircle(row, code, false, makeOwn, link);
        e = GetSolveStatus();
        if (e == 0 && link) {
          ReverseCircle(RecentCircle(Head(kGeoCircle)), true);
          Label(RecentCircle(Head(kGeoCircle)), q);
        }
      }
      break;
    default:
      return false;
  }
  // Picks up a failure that a branch did not read itself. The line is labelled only if the status
  // is still clear.
  if (e == 0) e = GetSolveStatus();
  if (label && e == 0) Label(L0(), row);
  return true;
}

// An arc row: its own arc, then what its entry state asks of it.
void SolveArcRow(int16_t row, int16_t code, int32_t state, int32_t fs, bool makeOwn, bool link, int16_t& e,
                 int16_t& w) {
  const int16_t q = PrevSolidRow(row);
  if (state == eDone_RS || state == eNone_RS) return;
  if (state == eCir_RS && fs != eCPR_FS) return;
  // Saved before the own arc is pushed, so that a failed eCCFl_RS row can put the ring back.
  const uint16_t circleHead = GetRecentHead(kGeoCircle);
  bool made = false;
  StepArcFromCells(row, code, made, makeOwn, link);
  e = GetSolveStatus();
  bool label = true;
  switch (state) {
    case eInit_RS:
    case ePt_RS:
      label = made;
      break;
    case eInitLPt_RS:
    case eInitLA_RS:
    case ePtLnNoD_RS:
      if (e == 0) Label(L0(), q);
      break;
    case ePtCFl_RS:
      // The own arc is the newest circle here, and the fillet that belongs to the row before is
      // one entry back.
      Label(C1(), q);
      break;
    case ePtCFlLPt_RS:
    case ePtCFlLA_RS: {
      // The stages that followed the own arc made the tangent line and the fillet and labelled
      // the fillet's row themselves (or left it to the pick): the rings now hold their entities,
      // so the own arc is the one the first stage found.
      LabelWhenMade(L0(), q);
      const GeoRef own = GetStageOwnArc();
      if (IsValidGeo(own)) {
        label = false;
        if (e == 0) Label(own, row);
      }
      break;
    }
    case eLn_RS:
      if (e != 0) return;
      if (link && made) {
        StepLineCircleSect(row, code);
        w = GetSolveStatus();
      }
      break;
    case eLLPt_RS:
      if (e != 0) return;
      if (link) {
        StepTangentLinePointCircle(true);
        w = GetSolveStatus();
        if (w == 0) {
          SwapRecentLineEnds();
          Label(L0(), q);
        }
      }
      break;
    case eLLA_RS:
      Label(L0(), q);
      break;
    case eLCFl_RS:
      if (link) {
        StepTangentArcLineCircle(row);
        w = GetSolveStatus();
      }
      Label(C1(), q);
      break;
    // The fillet between the two lines is made by a later stage, which gives it to its row: the
    // circle ring holds no fillet yet.
    case eLCFlLPt_RS:
      if (link) {
        StepTangentLinePointCircle(false);
        w = GetSolveStatus();
      }
      Label(L0(), q);
      break;
    case eLCFlLA_RS:
      if (e != 0) return;
      if (link) {
        // The step is given q because the angle belongs to the line row before this arc.
        StepTangentLineAtAngle(q);
        w = GetSolveStatus();
        if (w == 0) SwapRecentLineEnds();
      }
      Label(L0(), q);
      break;
    case eCir_RS:
      if (link && made) {
        StepCircleCircleSect(row);
        w = GetSolveStatus();
      }
      break;
    case eCLNoD_RS:
      if (link) {
        StepTangentLineTwoCircles();
        w = GetSolveStatus();
        Label(L0(), q);
      }
      break;
    case eCCFl_RS:
      if (e != 0) {
        // The row's own arc failed: the ring goes back to the circles before it.
        SetRecentHead(circleHead, kGeoCircle);
        return;
      }
      if (link) {
        StepTangentArcTwoCircles(row);
        // The fillet arc goes before the row's own arc in the ring.
        const int16_t h = Head(kGeoCircle);
        // The tangent step has just pushed the fillet, so c0 is the fillet and c1 the own arc.
        // They are pushed back the other way round: C1 is then the fillet, labelled to q, and C0
        // the own arc, which the label at the end of the function gives to this row. In the ring
        // of three, h = 0 sets the head to 1 and the pushes fill 2 and 0.
        const GeoRef c0 = RecentCircle(h), c1 = RecentCircle(int16_t(h - 1));
        SetRecentHead(uint16_t((h + 1) % 3), kGeoCircle);  // two back: the pushes refill h - 1 and h
        PushRecentCircle(c0);
        PushRecentCircle(c1);
        w = GetSolveStatus();
        if (w == 0) Label(C1(), q);
      }
      break;
    case eCCFlLPt_RS:
    case eCCFlLA_RS:
      if (link) {
        if (state == eCCFlLPt_RS) {
          // The typed point of the previous row is pushed first, so that it is the newest point
          // when the tangent step runs.
          PushRecentPoint(MakeSolvePoint(CellVal(q, kLP_CPX), CellVal(q, kLP_CPY)));
          StepTangentLinePointCircle(false);
        } else {
          StepTangentLineAtAngle(q);
        }
        w = GetSolveStatus();
        // As between two lines, the fillet comes with a later stage, which labels its row.
        if (w == 0) SwapRecentLineEnds();
      }
      Label(L0(), q);
      break;
    default:
      break;
  }
  if (label) Label(RecentCircle(Head(kGeoCircle)), row);
}

// A closing row: the shape's first entity met by the last one, through the tangent element the
// closing row's state asks for.
void SolveClosingRow(int16_t row, int16_t& w) {
  // If row 0 is a corner row, the shape's first real entity is in row 1.
  const int16_t g = IsCornerRow(0) ? int16_t(1) : int16_t(0);
  const GeoRef h = GetSpreadRowEntity(g);
  const int32_t gType = GetSpreadRowType(g);
  const int32_t born = GetRowEntityBornStatus(g, gType);
  // The first entity's start has to be free before it can meet the last one. A connected entity is
  // detached at end 1, and an unconnected one has its end shifted.
  if (GeoIsConnected(h)) {
    DetachEntityEnd(h, 1);
  } else {
    GeoRef out;
    ShiftEntityEnd(h, out, true);
  }
  const int16_t k = PrevSolidRow(row);
  const int32_t state = GetSpreadRowState(row);
  switch (state) {
    case ePtLnNoD_RS:
      // Pushing the first entity makes it the newest in its ring, so the ordinary row steps treat
      // it as the entity that follows the last row. The other tangent cases below do the same.
      PushRecentCircle(h);
      StepCloseTangentLine(k);
      w = GetSolveStatus();
      if (w == 0) Label(L0(), k);
      break;
    case eLCFl_RS:
      if (gType == eSprLine) {
        PushRecentLine(h);
        // The fillet's radius and place belong to the row before the first entity as PrevSolidRow
        // counts it, so that row gets the label.
        StepTangentArcTwoLines(g);
        w = GetSolveStatus();
        if (w == 0) Label(RecentCircle(Head(kGeoCircle)), PrevSolidRow(g));
      } else {
        PushRecentCircle(h);
        StepTangentArcLineCircle(g);
        w = GetSolveStatus();
        if (w == 0) Label(C1(), PrevSolidRow(g));
      }
      break;
    case eCCFl_RS:
      PushRecentCircle(h);
      StepTangentArcTwoCircles(g);
      w = GetSolveStatus();
      if (w == 0) Label(RecentCircle(Head(kGeoCircle)), PrevSolidRow(g));
      break;
    case eLCFlLA_RS:
    case eCCFlLA_RS: {
      const int16_t q = PrevSolidRow(g);
      PushRecentCircle(h);
      if (state == eCCFlLA_RS) {
        SetPickStage(int16_t(GetPickStage() + 1));
        SetPaletteState(kPaletteResting);
      }
      StepTangentLineAtAngle(q);
      w = GetSolveStatus();
      // The fillet needs the tangent line, so a failure here skips both the fillet and the label.
      if (w != 0) break;
      if (state == eLCFlLA_RS) {
        StepTangentArcTwoLines(q);
        w = GetSolveStatus();
        if (w == 0) {
          SwapRecentLineEnds();
          Label(RecentCircle(Head(kGeoCircle)), PrevSolidRow(q));
        }
      } else {
        SwapRecentLineEnds();
        StepTangentArcLineCircleReversed(q);
        w = GetSolveStatus();
        if (w == 0) Label(RecentCircle(Head(kGeoCircle)), PrevSolidRow(q));
      }
      Label(L0(), q);
      break;
    }
    case eCLNoD_RS: {
      SpreadSolveInput& in = SpreadInput();
      in.ref1 = GetSpreadRowEntity(PrevSolidRow(k));
      in.ref2 = h;
      // Reserving a line entry makes L0 name the tangent the construction is about to make, which
      // is what gets labelled.
      ReserveRecent(kGeoLine);
      ConstructTangentTwoCircles();
      Label(L0(), k);
      break;
    }
    default:
      JoinRowEntities(GetSpreadRowEntity(k), h, row);
      // No tangent element is needed, so the two entities are joined directly. The born status
      // read at the top is then put back on the first row.
      SetRowEntityBornStatus(g, gType, born);
      break;
  }
  // Only when the last entity's row lies directly above the closing row, with no skipped row
  // between them.
  if (k == row - 1) LinkRowEnd(k);
  if (h.type == kGeoCircle) SetSectModePending(true);
}

}  // namespace

GeoRef MakeSolvePoint(double x, double y) { return MakePointAt(x, y); }

// Solves the row before rowAfter and returns the latched status. makeOwn builds the row's own
// entity, link ties it to its neighbours and makeEnd creates the end point, so the parts can be
// asked for separately.
int16_t SpreadSolveRow(int16_t code, int32_t featState, bool makeOwn, bool makeEnd, bool link, int16_t rowAfter) {
  const int16_t row = PrevSolidRow(rowAfter);
  SetPickStage(0);
  SetPickResumed(false);
  SetSolutionCount(0);
  // The pick, solution count and awaited join of the previous solve are cleared before any step
  // can read or add to them.
  ForgetAwaitedJoin();
  gCellCode = code;
  const int32_t type = GetSpreadRowType(row);
  const int32_t state = GetSpreadRowState(row);
  int16_t prevRow = -1;
  int32_t prevType = 0, prevBorn = 0;
  if (row != 0) {
    prevRow = PrevSolidRow(row);
    prevType = GetSpreadRowType(prevRow);
    // The previous row's born status is remembered because linking works on its entity; it is
    // restored after the solve. Row 0 has no previous row and skips both.
    prevBorn = GetRowEntityBornStatus(prevRow, prevType);
  }
  SetSectModePending(false);
  SetSolvingRow(row);
  int16_t e = 0, w = 0;
  bool solved = false;
  if (type == eSprLine) {
    solved = SolveLineRow(row, code, state, featState, makeOwn, link, e, w);
  } else if (type == eSprCWArc || type == eSprCCWArc) {
    SolveArcRow(row, code, state, featState, makeOwn, link, e, w);
    solved = true;
  } else if (type == eSprDone) {
    SolveClosingRow(row, w);
    solved = true;
  }
  if (row != 0 && prevRow >= 0) SetRowEntityBornStatus(prevRow, prevType, prevBorn);
  const int32_t born = GetRowEntityBornStatus(row, type);
  // The end point is made only for a row that was handled without failure and has fewer than two
  // solutions counted. With two or more, it is not settled yet which one the end would belong to.
  if (solved && e == 0 && w == 0 && GetSolutionCount() < 2) {
    MakeRowEndPoint(type, row, makeEnd);
    if (row != 0) SetRowEntityBornStatus(row, type, born);
  }
  if (!IsSpreadSheetActive()) SpreadBuildCornerRows(0, row);
  return GetSolveStatus();
}

void InstallSpreadRowSolver() {
  // The current hooks are fetched and only solveRow is replaced, so hooks installed by others stay
  // in place.
  SpreadSheetHooks h = GetSpreadSheetHooks();
  h.solveRow = SpreadSolveRow;
  SetSpreadSheetHooks(h);
  InstallSpreadPickContinuation();
}
