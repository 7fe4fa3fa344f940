/*
 * Computes the points, radii and angles that let a row's line or arc meet its neighbours, working
 * in x and y on records read through entity references. The readers at the top fail on a wrong
 * type or an invalid entity, and the other routines build on them. The Sect routines turn a side
 * code into a point, and SectModeWithNeighbour derives such a code from existing geometry. Several
 * routines measure against the entity pushed last to a recent-entity ring, so they depend on the
 * order of earlier steps.
 */
#include "ui/spreadsheet/row_solver_geometry.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/solution_block.h"
#include "geometry/workgroups.h"
#include "geometry/arc_measures.h"
#include "pathdata/constructions/palette_constructions.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>

namespace {

bool LineGeo(const GeoRef& ref, trLineGeo& out) {
  trLine l;
  if (ref.type != kGeoLine || !IsValidGeo(ref) || !GetLineRecord(ref.slot, false, l)) return false;
  out.start = {l.start[0], l.start[1], l.start[2]};
  out.end = {l.end[0], l.end[1], l.end[2]};
  return true;
}

bool CircleRec(const GeoRef& ref, trCircle& out) {
  return ref.type == kGeoCircle && IsValidGeo(ref) && GetCircleRecord(ref.slot, false, out);
}

TPt3d Centre(const trCircle& c) { return {c.centre[0], c.centre[1], c.centre[2]}; }

// Writes out only on success; GetArcEndPoints depends on this to keep the record's own position
// when a connected point cannot be read.
bool PointPos(const GeoRef& ref, TPt3d& out) {
  trPoint p;
  if (ref.type != kGeoPoint || !IsValidGeo(ref) || !GetPointRecord(ref.slot, false, p)) return false;
  out = {p.x, p.y, p.z};
  return true;
}

// Leaves z out, because computed feet and touching points carry z 0 while centres keep the z of
// their record.
double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A point at p, z the sheet's level, joining a and b.
GeoRef MakeJoinPoint(const TPt3d& p, const GeoRef& a, const GeoRef& b) {
  trPoint rec{};
  InitPointRec(rec, 0, 0, a, b);
  rec.x = p.x;
  rec.y = p.y;
  rec.z = GetSpreadZ();
  const int32_t slot = CreatePoint(GetCurWG(), rec, false, DrawUnlessSheetActive());
  return slot ? MakeGeoRef(slot, kGeoPoint) : kNoGeoRef;
}

// Start and end are put at the same place, angle 0 on the rim, so that crossings outside an arc's
// own sweep are found too.
trCircleGeo FullCircle(const trCircle& c) {
  trCircleGeo g = CircleRecordGeo(c);
  g.start = g.end = {c.centre[0] + c.radius, c.centre[1], c.centre[2]};
  return g;
}

// Steps 1 to 4 of a line and circle pair; connections (a, b) for a crossing, tangentFirst/Second
// for the touching point.
GeoRef SectLineAndCircle(const GeoRef& line, const GeoRef& circle, const GeoRef& a, const GeoRef& b,
                         const GeoRef& touchA, const GeoRef& touchB, int16_t& side) {
  trLineGeo lg;
  trCircle c;
  if (!LineGeo(line, lg) || !CircleRec(circle, c)) return kNoGeoRef;
  // The foot of the perpendicular from the centre is the touching point if it lies one radius
  // away. With radius 5, a foot at 5.00003 is accepted; at 5.001 the side becomes eRIGHT and a
  // crossing is sought.
  if (side == eTANGENT) {
    const TPt3d f = FootOnLine(line, Centre(c));
    if (std::fabs(c.radius - Dist(Centre(c), f)) < kSolverTol) return MakeJoinPoint(f, touchA, touchB);
    side = eRIGHT;
  }
  SolutionBlock block;
  const int n = IntersectLineArc(lg, FullCircle(c), block);
  LatchSolveStatus(n);
  if (n <= 0) {
    if (n < 2) side = eTANGENT;
    return kNoGeoRef;
  }
  TPt3d p = SolutionPoint(block, 0);
  if (n < 2) side = eTANGENT;
  else p = PickChordSide(SolutionPoint(block, 0), SolutionPoint(block, 1), side);
  return MakeJoinPoint(p, a, b);
}

}  // namespace

// Uses the sign of a cross product. For o (0,0), p (1,0), q (0,1), s is 0*0 - 1*1 = -1, so q is
// left. A point on the line gives 0 and counts as eRIGHT.
int16_t SideOfLine(const TPt3d& o, const TPt3d& p, const TPt3d& q) {
  const double s = (p.y - o.y) * (q.x - o.x) - (p.x - o.x) * (q.y - o.y);
  return s < 0 ? eLEFT : eRIGHT;
}

// t runs from 0 at the start to 1 at the end and is not clamped, so the foot may lie beyond either
// end. For a line (0,0) to (4,0) and p (1,3), t is 4/16 = 0.25 and the foot (1,0). An unreadable
// line gives the origin, so the callers here read the line first.
TPt3d FootOnLine(const GeoRef& line, const TPt3d& p) {
  trLineGeo g;
  if (!LineGeo(line, g)) return {};
  const double sx = g.start.x, sy = g.start.y, ex = g.end.x, ey = g.end.y;
  const double den = (sx - ex) * (sx - ex) + (ey - sy) * (ey - sy);
  if (den == 0) return {sx, sy, 0};
  const double t = ((sx - p.x) * (sx - ex) + (p.y - sy) * (ey - sy)) / den;
  return {sx - t * (sx - ex), sy + t * (ey - sy), 0};
}

// With first (0,0) and second (2,0), m is (1,0) and q is (1,2); first lies left, so eLEFT returns
// it. The meaning of a side thus hangs on the order in which the solutions are listed.
TPt3d PickChordSide(const TPt3d& first, const TPt3d& second, int16_t side) {
  const TPt3d m{(first.x + second.x) / 2, (first.y + second.y) / 2, (first.z + second.z) / 2};
  const TPt3d q{m.x - (second.y - first.y), m.y + (second.x - first.x), m.z};
  return SideOfLine(m, q, first) == side ? first : second;
}

GeoRef SectCircleCircle(const GeoRef& circleA, const GeoRef& circleB, int16_t& side) {
  trCircle a, b;
  if (!CircleRec(circleA, a) || !CircleRec(circleB, b)) return kNoGeoRef;
  const TPt3d ca = Centre(a), cb = Centre(b);
  // Touching circles meet on the line of centres: a.radius from a's centre when they touch from
  // outside or a is larger, else b.radius from b's centre. Radius 5 at (0,0) and radius 2 at (3,0)
  // give (5,0), which then has to fit both radii.
  if (side == eTANGENT) {
    const double d = Dist(ca, cb);
    if (d > 0) {
      TPt3d t;
      if (std::fabs(d - (a.radius + b.radius)) < kSolverTol || b.radius < a.radius)
        t = {ca.x + (cb.x - ca.x) * a.radius / d, ca.y + (cb.y - ca.y) * a.radius / d, 0};
      else
        t = {cb.x + (ca.x - cb.x) * b.radius / d, cb.y + (ca.y - cb.y) * b.radius / d, 0};
      if (std::fabs(Dist(t, ca) - a.radius) < kSolverTol && std::fabs(Dist(t, cb) - b.radius) < kSolverTol)
        return MakeJoinPoint(t, circleA, circleB);
    }
    // The circles do not touch, so a's direction decides which crossing is taken.
    side = a.dir == 1 ? eRIGHT : eLEFT;
  }
  SolutionBlock block;
  const int n = IntersectCircleCircle(ca, a.radius, cb, b.radius, block);
  LatchSolveStatus(n);
  if (n < 2) side = eTANGENT;
  if (n <= 0) return kNoGeoRef;
  TPt3d p = SolutionPoint(block, 0);
  // The side is measured against the line from a's centre to b's, not against the chord, so
  // exchanging the two circles exchanges left and right.
  if (n >= 2 && SideOfLine(ca, cb, p) != side) p = SolutionPoint(block, 1);
  return MakeJoinPoint(p, circleA, circleB);
}

// A crossing point gets its connections in the order circle, line, but a touching point in the
// order line, circle.
GeoRef SectCircleLine(const GeoRef& circleA, const GeoRef& lineB, int16_t& side) {
  return SectLineAndCircle(lineB, circleA, circleA, lineB, lineB, circleA, side);
}

GeoRef SectLineCircle(const GeoRef& lineA, const GeoRef& circleB, int16_t& side) {
  return SectLineAndCircle(lineA, circleB, lineA, circleB, lineA, circleB, side);
}

// The ring head is the index of the last push. For a circle the distance of the centres is reduced
// by its radius: 8 apart with radius 5 gives 3. An unreadable entity gives 0.
double RadiusFromCentre(const TPt3d& centre, int32_t rowState) {
  switch (rowState) {
    case ePt_RS: {
      TPt3d p;
      return PointPos(RecentPoint(int16_t(GetRecentHead(kGeoPoint))), p) ? Dist(centre, p) : 0;
    }
    case eLn_RS: {
      const GeoRef l = RecentLine(int16_t(GetRecentHead(kGeoLine)));
      trLineGeo g;
      return LineGeo(l, g) ? Dist(centre, FootOnLine(l, centre)) : 0;
    }
    case eCir_RS: {
      trCircle c;
      return CircleRec(RecentCircle(int16_t(GetRecentHead(kGeoCircle))), c) ? Dist(centre, Centre(c)) - c.radius : 0;
    }
    default:
      return 0;
  }
}

GeoRef ArcEndFromLength(const GeoRef& circle, const GeoRef& startPoint, int16_t row) {
  trCircle c;
  TPt3d start;
  if (!CircleRec(circle, c) || !PointPos(startPoint, start)) return kNoGeoRef;
  const double radius = GetSpreadCellValue(row, kAng_Rad);
  // An empty or zero radius would give an endless sweep: no end point, and the row says why.
  if (radius < kSolverTol) {
    LatchSolveStatus(kSheetNoArcEnd);
    return kNoGeoRef;
  }
  const double length = GetSpreadCellValue(row, kLength);
  // Length over radius, turned into degrees: a length of 3.14159 at radius 2 sweeps 90 degrees.
  const double sweep = 57.29577951308232 * length / radius;
  const TPt3d centre = Centre(c);
  const double a0 = VecAngleDeg(TPt3d{start.x - centre.x, start.y - centre.y, 0});
  const bool ccw = GetSpreadRowType(row) == eSprCCWArc;
  const double a1 = NormAngle360(ccw ? a0 + sweep : a0 - sweep);
  const TPt3d end = PointOnCircleAt(centre, a1, radius);
  SpreadSolveInput& in = SpreadInput();
  in.x = end.x;
  in.y = end.y;
  in.z = GetSpreadZ();
  const GeoRef made = ConstructPointXYZ();
  if (made == kNoGeoRef) return kNoGeoRef;
  // Reached only once the point exists, so a failed construction changes neither ring nor row
  // state. The state goes to the current row, which need not be the row passed in.
  PushRecentPoint(made);
  SetSpreadRowState(GetSpreadCurrentRow(), ePt_RS);
  return made;
}

// With a readable start connection the angle runs from that point to p. Otherwise p is ignored and
// the line's stored angle is returned, with out set to one of the line's ends. An unreadable line
// gives 0 and leaves out unwritten.
double LineAngleAndPoint(const TPt3d& p, const GeoRef& line, TPt3d& out) {
  trLine l;
  if (line.type != kGeoLine || !IsValidGeo(line) || !GetLineRecord(line.slot, false, l)) return 0;
  const TPt3d s{l.start[0], l.start[1], l.start[2]}, e{l.end[0], l.end[1], l.end[2]};
  const GeoRef start = GetGeoConnect(line, 1);
  if (!IsValidGeo(start) || !PointPos(start, out)) {
    const double dir = VecAngleDeg(TPt3d{e.x - s.x, e.y - s.y, 0});
    out = std::fabs(std::fabs(l.angle) - std::fabs(dir)) < kSolverTol ? s : e;
    return l.angle * 0.017453292519943295;
  }
  return VecAngleDeg(TPt3d{p.x - out.x, p.y - out.y, 0}) * 0.017453292519943295;
}

namespace {

double CentreOnAxisLine(int32_t rowState, double radius, double value, bool ccw, bool vertical) {
  if (rowState != eLn_RS) return 0;
  const GeoRef line = RecentLine(int16_t(GetRecentHead(kGeoLine)));
  trLineGeo g;
  if (!LineGeo(line, g)) return 0;
  const trLineGeo axis = vertical ? trLineGeo{{value, -100, 0}, {value, 100, 0}}
                                  : trLineGeo{{-100, value, 0}, {100, value, 0}};
  TPt3d i;
  if (!LineLineIntersectPt(g, axis, kSolverTol, i)) return 0;
  TPt3d p;
  double theta = LineAngleAndPoint(i, line, p);
  const double pi = 3.141592653589793;
  // A centre moved by t along the axis line lies |t sin(theta)| from the recent line when the axis
  // is horizontal and |t cos(theta)| when it is vertical: the step that makes the distance the
  // radius. (Which of the two candidates is taken does not depend on the sign.)
  double b = radius;
  if (!vertical) {
    const bool along = theta < kSolverTol || std::fabs(std::fabs(theta) - pi) < kSolverTol;
    // With radius 3 and a line at 30 degrees, b is 3 / 0.5 = 6, and a centre 6 along the axis line
    // is 6 * 0.5 = 3 from the line.
    if (!along) b = radius / std::sin(theta);
  } else if (std::fabs(std::cos(theta)) >= kSolverTol) {
    b = radius / std::cos(theta);
  }
  const TPt3d c1 = vertical ? TPt3d{i.x, i.y - b, 0} : TPt3d{i.x - b, i.y, 0};
  const double first = vertical ? i.y - b : i.x - b, other = vertical ? i.y + b : i.x + b;
  // Puts a counter-clockwise arc's centre left of the direction from p to i, a clockwise one's
  // right. With i (0,0), p (-1.73,-1) and b 6, p lies left of i to c1, so ccw gives x -6 and
  // clockwise x 6.
  const bool pLeft = SideOfLine(i, c1, p) == eLEFT;
  return pLeft == ccw ? first : other;
}

}  // namespace

double CentreOnHorizontal(int32_t rowState, double radius, double value, bool ccw) {
  return CentreOnAxisLine(rowState, radius, value, ccw, false);
}

double CentreOnVertical(int32_t rowState, double radius, double value, bool ccw) {
  return CentreOnAxisLine(rowState, radius, value, ccw, true);
}

// When a and b share both points, a's start wins. Two empty connections do not count as shared.
GeoRef SharedEndPoint(const GeoRef& a, const GeoRef& b) {
  const GeoRef as = GetGeoConnect(a, 1), ae = GetGeoConnect(a, 2);
  const GeoRef bs = GetGeoConnect(b, 1), be = GetGeoConnect(b, 2);
  if (as != kNoGeoRef && (as == bs || as == be)) return as;
  if (ae != kNoGeoRef && (ae == be || ae == bs)) return ae;
  return kNoGeoRef;
}

GeoRef FindNeighbourEntity(int16_t row, bool forward) {
  const int16_t count = GetSpreadRowCount();
  int16_t r = row;
  // At most count steps are taken, so rows linked in a ring cannot keep the walk going.
  for (int16_t n = 0; n < count; ++n) {
    const int16_t next = forward ? NextShapeRow(r) : PrevShapeRow(r);
    if (next < 0 || next >= count || next == r) return kNoGeoRef;
    r = next;
    const GeoRef e = GetSpreadRowEntity(r);
    if (e != kNoGeoRef) return e;
  }
  return kNoGeoRef;
}

bool PointOnCircle(const GeoRef& circle, const TPt3d& p) {
  trCircle c;
  return CircleRec(circle, c) && std::fabs(Dist(Centre(c), p) - c.radius) < kSolverTol;
}

bool PointRefOnCircle(const GeoRef& circle, const GeoRef& point) {
  TPt3d p;
  return PointPos(point, p) && PointOnCircle(circle, p);
}

uint32_t ReverseCircle(const GeoRef& circle, bool flip) {
  trCircle c;
  if (!CircleRec(circle, c)) return 0;
  // The record's start and end coordinates stay; GetArcEndPoints prefers connected points and so
  // sees the ends exchanged.
  std::swap(c.join1, c.join2);
  if (flip) c.dir = c.dir == 1 ? 0 : 1;
  PutCircleRecord(circle.slot, false, c);
  return c.dir;
}

void SwapLineEnds(const GeoRef& line) {
  trLine l;
  if (line.type != kGeoLine || !IsValidGeo(line) || !GetLineRecord(line.slot, false, l)) return;
  std::swap(l.join1, l.join2);
  PutLineRecord(line.slot, false, l);
}

void SwapRecentLineEnds() { SwapLineEnds(RecentLine(int16_t(GetRecentHead(kGeoLine)))); }

void DetachEntityEnd(const GeoRef& ref, int32_t which) {
  if ((ref.type != kGeoLine && ref.type != kGeoCircle) || !IsValidGeo(ref)) return;
  const int32_t end = which == 1 ? 1 : 2;
  // Read before the slot is cleared, since the deletion below still needs the reference.
  const GeoRef p = GetGeoConnect(ref, end);
  SetGeoConnect(ref, kNoGeoRef, end);
  SetGeoConnected(ref, false);
  if (IsValidGeo(p)) DeleteGeo(p, DrawUnlessSheetActive(), false, false);
}

void ShiftEntityEnd(const GeoRef& ref, GeoRef& out, bool fromStart) {
  if ((ref.type != kGeoLine && ref.type != kGeoCircle) || !IsValidGeo(ref)) return;
  const int32_t from = fromStart ? 1 : 2, to = fromStart ? 2 : 1;
  const GeoRef moved = GetGeoConnect(ref, from);
  if (!IsValidGeo(moved)) return;
  // Taken before the next line overwrites this slot.
  out = GetGeoConnect(ref, to);
  SetGeoConnect(ref, moved, to);
  SetGeoConnect(ref, kNoGeoRef, from);
}

bool GetArcEndPoints(const GeoRef& circle, TPt3d& first, TPt3d& second, bool forward) {
  trCircle c;
  if (!CircleRec(circle, c)) return false;
  TPt3d s{c.start[0], c.start[1], c.start[2]}, e{c.end[0], c.end[1], c.end[2]};
  const GeoRef sj = GetGeoConnect(circle, 1), ej = GetGeoConnect(circle, 2);
  if (sj != kNoGeoRef) PointPos(sj, s);
  if (ej != kNoGeoRef) PointPos(ej, e);
  first = forward ? s : e;
  second = forward ? e : s;
  return true;
}

int16_t SideOfSolutions(const TPt3d& a, const TPt3d& b, const TPt3d& p) {
  const TPt3d m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  const TPt3d q{m.x - (b.y - a.y), m.y + (b.x - a.x), 0};
  return SideOfLine(m, q, p);
}

int16_t SectModeWithNeighbour(const GeoRef& arc, const GeoRef& next, const GeoRef& afterNext, const TPt3d& start,
                              const TPt3d& end) {
  (void)start;
  trCircle a;
  if (!CircleRec(arc, a)) return eUNDEFINED;
  GeoRef other = next;
  bool fillet = false;
  trCircle n;
  if (CircleRec(next, n) && GetEntityBornStatus(next) == eCAD && n.kind == 35) {
    other = afterNext;
    fillet = true;
  }
  SolutionBlock block;
  int count = 0;
  trLineGeo lg;
  trCircle o;
  const bool line = LineGeo(other, lg);
  if (line) count = IntersectLineArc(lg, FullCircle(a), block);
  else if (CircleRec(other, o)) count = IntersectArcArc(FullCircle(o), FullCircle(a), block);
  else return eUNDEFINED;
  if (count <= 0) return eUNDEFINED;
  TPt3d p = end;
  const TPt3d s1 = SolutionPoint(block, 0);
  const TPt3d s2 = count >= 2 ? SolutionPoint(block, 1) : s1;
  // A fillet has cut the arc short of its crossing with the entity beyond, so the solution nearer
  // to the arc's end takes the end's place.
  if (fillet) p = Dist(end, s1) <= Dist(end, s2) ? s1 : s2;
  if (count == 1) return eTANGENT;
  // Matches what the Sect routines expect: for s1 (0,0), s2 (2,0) and p at s1 this gives eLEFT,
  // and PickChordSide returns s1 for eLEFT.
  if (line) return SideOfSolutions(s1, s2, p);
  return SideOfLine(Centre(a), Centre(o), p);
}
