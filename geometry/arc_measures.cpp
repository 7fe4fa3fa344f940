/*
 * Answers questions about arcs, segments and circles: how long or how wide they are, where a point
 * at a given fraction lies, which fraction a point has, and how far away it is. Most arc functions
 * build on ArcSweepDeg, whose result ArcLength turns into a length; the position of a point on an
 * arc is then found by measuring the same arc again with that point as its end (WithEnd). Segment
 * functions work from an unclamped parameter along the line. The functions keep no state of their
 * own, but DistPointCircleNearest works in the shared scratch tables, and
 * PerpendicularThroughPoint fills the block it is given.
 */
#include "geometry/arc_measures.h"

#include <algorithm>
#include <cmath>

#include "geometry/nearest_points.h"

namespace {

// Compared with lengths in some places and with squared lengths in others. In SegmentParam2d and
// SegmentParam3d it is a square, so a segment shorter than about 3.2e-8 counts as a point there,
// while LineEquation still accepts it.
constexpr double kZeroVec = 1e-15;
constexpr double kEndParam = 1e-10;

TPt3d Plan(const TPt3d& v) { return {v.x, v.y, 0}; }

// v rotated about the origin in plan by deg degrees (counter-clockwise positive); z kept.
TPt3d RotatePlan(const TPt3d& v, double deg) {
  const double a = deg * rad_con, c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The arc cut off at another end. Start, centre, radius and direction stay, so its sweep is the
// travel from the start to that point.
trCircleGeo WithEnd(const trCircleGeo& arc, const TPt3d& end) {
  trCircleGeo partial = arc;
  partial.end = end;
  return partial;
}

}  // namespace

// ---- Arc measures ----

double ArcSweepDeg(const trCircleGeo& arc) {
  // Coincidence is tested in plan, so a helix whose ends lie one above the other also counts as a
  // full turn.
  if (SamePoint2d(arc.start, arc.end)) return 360.0;
  TPt3d a = arc.start - arc.centre, b = arc.end - arc.centre;
  double sweep = VecAngleBetweenDeg(a, b);
  // From 0 to 90 degrees the angle between is 90. Counter-clockwise that is the sweep; clockwise
  // it becomes -90 and wraps to 270.
  if (!ArcCounterClockwise(arc)) sweep = -sweep;
  return NormAngle360(sweep);
}

double ArcLength(const trCircleGeo& arc) { return ArcSweepDeg(arc) * arc.radius * rad_con; }

// Plan length and rise are the two sides of a right triangle, as if the helix were unrolled. One
// turn of radius 10 rising 5 gives sqrt(62.83² + 5²), about 63.03.
double ArcPathLength(const trCircleGeo& arc) {
  if (SamePoint3d(arc.start, arc.end)) return arc.radius * 6.283185307179586;
  const double l = ArcLength(arc);
  const double dz = arc.end.z - arc.start.z;
  if (std::fabs(dz) <= xAccuracy) return l;
  return std::sqrt(dz * dz + l * l);
}

TPt3d ArcPointAt(const trCircleGeo& arc, double t) {
  // The stored ends are handed back as they are, free of rounding from the rotation. Other values
  // of t are not clamped, so 1.5 runs on past the end.
  if (std::fabs(t) <= kEndParam) return arc.start;
  if (std::fabs(t - 1) <= kEndParam) return arc.end;
  double deg = ArcSweepDeg(arc) * t;
  if (!ArcCounterClockwise(arc)) deg = -deg;
  TPt3d p = RotatePlan(Plan(arc.start - arc.centre), deg) + arc.centre;
  p.z = arc.start.z + (arc.end.z - arc.start.z) * t;
  return p;
}

double SweepAngle3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, int32_t direction) {
  // The wrap constant sits just below 2 pi, so a sweep a hair short of a full turn stays as it is.
  constexpr double kTurn = 6.2831852;
  // There is no full-circle case here as in ArcSweepDeg: coincident ends are not turned into a
  // whole turn.
  TPt3d a = start - centre;
  TPt3d b = end - centre;
  double sweep = VecAngleBetweenDeg(a, b) * rad_con;
  if (!ArcCounterClockwise(direction)) sweep = -sweep;
  while (sweep < 0) sweep += kTurn;
  while (sweep >= kTurn) sweep -= kTurn;
  return sweep;
}

TPt3d ArcPointFrom3Pt(const TPt3d& start, const TPt3d& centre, const TPt3d& end, double t,
                      int32_t direction) {
  // Wrapped by the true full turn, not by SweepAngle3Pt's constant a hair below it: that constant
  // leaves a wrapped sweep 1.07e-7 short, so the point at t = 1 would miss the end.
  TPt3d a = start - centre;
  TPt3d b = end - centre;
  double sweep = VecAngleBetweenDeg(a, b) * rad_con;
  if (!ArcCounterClockwise(direction)) sweep = -sweep;
  if (sweep < 0) sweep += TWO_PI;
  if (sweep >= TWO_PI) sweep -= TWO_PI;
  double deg = sweep * t * deg_con;
  // The sweep was made positive along the direction of travel, so a clockwise one needs its sign
  // back before rotating. Clockwise from 0 to 90 degrees the sweep is 270, and t = 1 turns by
  // -270, which lands on 90.
  if (!ArcCounterClockwise(direction)) deg = -deg;
  TPt3d p = RotatePlan(Plan(start - centre), deg) + centre;
  p.z = centre.z;
  return p;
}

TPt3d ArcEvalGeom(const trCircleGeo& arc, double t) { return ArcPointAt(arc, t); }

TPt3d ArcMidPoint(const trCircleGeo& arc, TPt3d* tangent) {
  const TPt3d& s = arc.start;
  const TPt3d& e = arc.end;
  const TPt3d& c = arc.centre;
  TPt3d p;
  if (SamePoint3d(s, e)) {
    // On a full circle the middle lies opposite the start: centre (0, 0) and start (10, 0) give
    // (-10, 0).
    p = {2 * c.x - s.x, 2 * c.y - s.y, 0};
    if (tangent) {
      *tangent = {-(c.y - s.y), c.x - s.x, 0};
      if (!ArcCounterClockwise(arc)) *tangent = -*tangent;
    }
  } else {
    TPt3d v{s.y - e.y, e.x - s.x, 0};  // the chord a quarter turn counter-clockwise
    v.SetLength(arc.radius, kZeroVec);
    p = {c.x + v.x, c.y + v.y, 0};
    // The turned chord points at one of the two arc middles, and the arc itself decides which.
    // From (10, 0) to (0, 10) with radius 10 the first try is (-7.07, -7.07); for the
    // counter-clockwise quarter that is outside, so the opposite point (7.07, 7.07) is taken.
    if (LocateOnArc(arc, p, true) == kLocOutside) p = {c.x - v.x, c.y - v.y, 0};
    // At the middle of a sweep the direction of travel is parallel to the chord from start to end,
    // for short and long arcs alike.
    if (tangent) *tangent = {e.x - s.x, e.y - s.y, 0};
  }
  p.z = (s.z + e.z) / 2;
  return p;
}

double ArcParamOfPoint(const trCircleGeo& arc, const TPt3d& p) {
  // Without this a point at the start would make a closed arc of 360 degrees, and a quarter arc
  // would answer 4 instead of 0.
  if (SamePoint3d(p, arc.start) && !SamePoint3d(arc.start, arc.end)) return 0;
  const double l = ArcLength(arc);
  if (std::fabs(l) < kZeroVec) return 0;
  // A point behind the start comes out large, not negative: 90 degrees before a counter-clockwise
  // quarter arc the sweep is 270 and the answer 3. ArcParamByAngle gives negative values there.
  return ArcLength(WithEnd(arc, p)) / l;
}

double ArcParamByAngle(const trCircleGeo& arc, const TPt3d& p) {
  const double as = VecAngleDeg(arc.start - arc.centre);
  double ae = VecAngleDeg(arc.end - arc.centre);
  if (ArcCounterClockwise(arc)) {
    // Brings the end angle past the start in the direction of travel. Counter-clockwise from 350
    // to 10 the end becomes 370; equal angles become a full turn.
    if (as >= ae) ae += 360;
  } else if (ae >= as) {
    ae -= 360;
  }
  const double m = (as + ae) / 2;
  double ap = VecAngleDeg(p - arc.centre);
  // Moves the point's angle to within half a turn of the arc's middle. For 350 to 370 the middle
  // is 360, so 5 becomes 365 and gives 0.75, while 340 stays and gives -0.5.
  if (ap > m + 180)
    ap -= 360;
  else if (ap < m - 180)
    ap += 360;
  if (ae - as == 0) return 0;
  return (ap - as) / (ae - as);
}

double ArcZAtPoint(const trCircleGeo& arc, const TPt3d& p, bool helical) {
  if (!helical) return arc.centre.z;
  // The ends are answered before any sweep is measured, since an arc cut off at its own start
  // would count as a full turn. A point off the arc gets the centre's height.
  switch (LocateOnArc(arc, p, true)) {
    case kLocAtStart: return arc.start.z;
    case kLocAtEnd: return arc.end.z;
    case kLocInside: break;
    default: return arc.centre.z;
  }
  const double whole = ArcSweepDeg(arc);
  if (whole == 0) return arc.start.z;
  return arc.start.z + (arc.end.z - arc.start.z) * (ArcSweepDeg(WithEnd(arc, p)) / whole);
}

bool ArcIsMajor(const trCircleGeo& arc) {
  if (SamePoint2d(arc.start, arc.end)) return true;
  const double ax = arc.start.x - arc.centre.x, ay = arc.start.y - arc.centre.y;
  const double bx = arc.end.x - arc.centre.x, by = arc.end.y - arc.centre.y;
  const double r2 = arc.radius * arc.radius;
  const double cross = ax * by - ay * bx;
  // Divided by the squared radius the cross product is the sine of the angle from start to end, so
  // the tolerance does not depend on the arc's size. From (10, 0) to (0, 10) it is 1:
  // counter-clockwise that is the short way, clockwise the long one.
  const double k = r2 > 0 ? cross / r2 : cross;
  if (std::fabs(k) < kZeroVec) return false;  // a half circle
  return (k > 0) != ArcCounterClockwise(arc);
}

double ArcHeight(const trCircleGeo& arc) {
  const double dx = arc.end.x - arc.start.x, dy = arc.end.y - arc.start.y;
  const double c2 = dx * dx + dy * dy;
  // Four times the squared distance from centre to chord. Radius 10 and chord 12 give 256, so the
  // chord lies 8 from the centre and the height is 2, or 18 for the major arc. Rounding can make
  // it zero or negative at a half circle, where the height is the radius.
  const double g = 4 * arc.radius * arc.radius - c2;
  const double h = g <= 0 ? arc.radius : arc.radius - std::sqrt(g) / 2;
  return ArcIsMajor(arc) ? 2 * arc.radius - h : h;
}

TPt3d& ProjectToArc(TPt3d& p, const trCircleGeo& arc, TPt3d* tangent) {
  TPt3d q{p.x - arc.centre.x, p.y - arc.centre.y, 0};
  q.ScaleXYToLength(arc.radius, kZeroVec);
  if (tangent) {
    const double r = arc.radius != 0 ? arc.radius : 1;
    *tangent = ArcCounterClockwise(arc) ? TPt3d{-q.y / r, q.x / r, 0} : TPt3d{q.y / r, -q.x / r, 0};
  }
  p = {arc.centre.x + q.x, arc.centre.y + q.y, arc.start.z};
  if (std::fabs(arc.start.z - arc.end.z) <= xAccuracy) return p;
  // A helix: the height follows the plan length travelled from the start.
  const double l = ArcLength(arc);
  if (l == 0) return p;
  // At the start the height stays the start's; measuring the cut-off arc there would give a whole
  // turn.
  if (!SamePoint2d(p, arc.start))
    p.z = arc.start.z + (arc.end.z - arc.start.z) * ArcLength(WithEnd(arc, p)) / l;
  if (tangent) {
    // The plan tangent has length 1, so adding the slope s makes it sqrt(1 + s²) long, and k
    // brings it back to 1. A rise of 3 over a plan length of 4 gives s = 0.75 and k = 0.8: plan
    // part 0.8, z 0.6.
    const double s = (arc.end.z - arc.start.z) / l;
    const double k = 1 / std::sqrt(1 + s * s);
    *tangent = {tangent->x * k, tangent->y * k, s * k};
  }
  return p;
}

// ---- Segment measures ----

double SegmentParam2d(const trLineGeo& s, const TPt3d& p) {
  const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
  const double d2 = dx * dx + dy * dy;
  // Too short to have a direction: every point gets 0, so the projections built on this fall on
  // the start.
  if (d2 <= kZeroVec) return 0;
  return ((p.x - s.start.x) * dx + (p.y - s.start.y) * dy) / d2;
}

double SegmentParam3d(const trLineGeo& s, const TPt3d& p) {
  const TPt3d d = s.end - s.start;
  const double d2 = Dot(d, d);
  if (d2 <= kZeroVec) return 0;
  return Dot(p - s.start, d) / d2;
}

TPt3d& ProjectToLine2d(TPt3d& p, const trLineGeo& s) {
  const double t = SegmentParam2d(s, p);
  p.x = s.start.x + (s.end.x - s.start.x) * t;
  p.y = s.start.y + (s.end.y - s.start.y) * t;
  return p;
}

TPt3d& ProjectToLine3d(TPt3d& p, const trLineGeo& s) {
  const double t = SegmentParam3d(s, p);
  p = s.start + (s.end - s.start) * t;
  return p;
}

void PerpendicularFoot(const TPt3d& p, const trLineGeo& s, TPt3d& out) {
  const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
  if (std::fabs(dx) < xAccuracy && std::fabs(dy) < xAccuracy) {
    out = s.start;
    return;
  }
  const double len = std::hypot(dx, dy);
  if (len == 0) {  // only with a zero tolerance
    out = s.start;
    return;
  }
  const double ux = dx / len, uy = dy / len;
  // With a unit direction f is a distance from the start, not a fraction, and it may lie beyond
  // either end.
  const double f = (p.x - s.start.x) * ux + (p.y - s.start.y) * uy;
  out.x = s.start.x + f * ux;
  out.y = s.start.y + f * uy;
}

double SegmentZAtPoint(const trLineGeo& s, const TPt3d& p) {
  return s.start.z + (s.end.z - s.start.z) * SegmentParam2d(s, p);
}

TPt3d SegmentPointAt(const trLineGeo& s, double t) { return LerpPoints(s.start, s.end, t); }

TPt3d LerpPoints(const TPt3d& a, const TPt3d& b, double t) { return a + (b - a) * t; }

TPt3d& MidPoint3d(TPt3d& out, const TPt3d& a, const TPt3d& b) {
  out = (a + b) * 0.5;
  return out;
}

TPt3d& PointBackFromEnd(TPt3d& out, const TPt3d& start, const TPt3d& end, double distance) {
  const double len = std::hypot(end.x - start.x, end.y - start.y);
  // Distances within the tolerance of zero leave the end as it is. Larger negative ones move the
  // point beyond the end; from (0, 0) to (10, 0), 3 gives (7, 0) and -3 gives (13, 0).
  if (SamePoint2d(start, end) || len == 0 || std::fabs(distance) <= LIN_TOL) {
    out = end;
    return out;
  }
  const double k = distance / len;
  out = {end.x - (end.x - start.x) * k, end.y - (end.y - start.y) * k, end.z};
  return out;
}

bool LineEquation(const trLineGeo& s, double& a, double& b, double& c) {
  const double len = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
  if (len <= kZeroVec) return false;
  // (a, b) is the direction of travel turned a quarter counter-clockwise, with length 1. For (0,
  // 0) to (10, 0) it is (0, 1) with c = 0, so (5, 3) gives +3. On failure a, b and c are not
  // written.
  a = (s.start.y - s.end.y) / len;
  b = (s.end.x - s.start.x) / len;
  c = -(a * s.start.x + b * s.start.y);
  return true;
}

double LineEquationValue(const TPt3d& p, const trLineGeo& s) {
  double a, b, c;
  if (!LineEquation(s, a, b, c)) return kNoLineDistance;
  return std::fabs(a * p.x + b * p.y + c);
}

int PerpendicularThroughPoint(const trLineGeo& s, TPt3d& p, SolutionBlock& block) {
  EmptySolutionBlock(block);
  double a, b, c;
  if (!LineEquation(s, a, b, c)) return 0;
  const double signedDist = a * p.x + b * p.y + c;
  const double h = std::fabs(signedDist);
  const TPt3d foot{p.x - signedDist * a, p.y - signedDist * b, p.z};
  TPt3d first, second;
  if (h < 0.05) {
    // On or very near the line: a segment of length 2 across it.
    first = {foot.x - a, foot.y - b, p.z};
    second = {foot.x + a, foot.y + b, p.z};
  } else {
    // From the foot through p and 0.2 beyond.
    first = foot;
    // Stretches the vector from foot to p by 0.2: with h = 2, k is 1.1 and the far end lies 2.2
    // from the foot. The 0.05 limit above also keeps h away from zero here.
    const double k = (h + 0.2) / h;
    second = {foot.x + (p.x - foot.x) * k, foot.y + (p.y - foot.y) * k, p.z};
  }
  // The record keeps its old kind; its reserved field at byte 52 marks a perpendicular's foot.
  const int32_t oldKind = GetSolutionInt32(block.points[0], 48);
  const int i = AddSolutionPoint(first, oldKind, block);
  if (i >= 0) PutSolutionInt16(block.points[i], 52, 1);
  p.x = second.x;
  p.y = second.y;
  return 1;
}

bool PointOnSegmentCheck(const trLineGeo& s, const TPt3d& p) {
  TPt3d nearest;
  NearestPointOnLine(s, p, nearest);
  // Both tests are needed: the first asks for coincidence in space, the second accepts only
  // kLocInside, so a point located at an end fails.
  return SamePoint3d(nearest, p) && LocateOnSegment(s, p) == kLocInside;
}

bool PointOnArcCheck(const trCircleGeo& arc, bool alongArc, const TPt3d& p) {
  TPt3d nearest;
  NearestPointOnArc(arc, alongArc, p, nearest);
  return SamePoint3d(nearest, p) && LocateOnArc(arc, p, true) == kLocInside;
}

// ---- Distances ----

double DistSqPointLineXY(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  // Without a direction in plan the distance is taken to a. Otherwise the line is endless, not cut
  // at a and b.
  if (SamePoint2d(a, b)) {
    const double dx = p.x - a.x, dy = p.y - a.y;
    return dx * dx + dy * dy;
  }
  TPt3d q = p;
  ProjectToLine2d(q, trLineGeo{a, b});
  const double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}

double DistPointLineXY(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  return std::sqrt(DistSqPointLineXY(p, a, b));
}

double DistSqPointLine3d(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  TPt3d q = a;
  if (!SamePoint3d(a, b)) {
    q = p;
    ProjectToLine3d(q, trLineGeo{a, b});
  }
  const TPt3d d = p - q;
  return Dot(d, d);
}

double DistPointLine3d(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  return std::sqrt(DistSqPointLine3d(p, a, b));
}

double DistPointCircle(const TPt3d& p, const trCircleGeo& circle) {
  return std::fabs(std::hypot(p.x - circle.centre.x, p.y - circle.centre.y) - circle.radius);
}

double DistPointCircleNearest(const TPt3d& p, const trCircleGeo& arc) {
  SolutionBlock& block = ScratchTables();
  if (IntersectLineArc(trLineGeo{p, arc.centre}, arc, block) <= 0) {
    EmptySolutionBlock(block);
    // Stands in when no meeting point was found, for example with p at the centre: the circle's
    // point at angle 0 is a radius away like any other.
    AddSolutionPoint({arc.centre.x + arc.radius, arc.centre.y, arc.centre.z}, kSolLineCircle, block);
  }
  double best = xMaxSingle;
  for (int i = 0; i < block.pointCount && i < kSolutionPointRoom; ++i) {
    // Candidates get the centre's height, so a difference in z between p and the circle counts in
    // the distance, unlike in DistPointCircle.
    PutSolutionDouble(block.points[i], 16, arc.centre.z);
    best = std::min(best, Length(SolutionPoint(block, i) - p));
  }
  return best;
}

// ---- Points at an angle and circles ----

TPt3d& PointOnCircleAt(const TPt3d& centre, double angleDeg, double distance, TPt3d& out) {
  // The new point is complete before it is assigned, so out may be the same object as centre.
  out = {centre.x + std::cos(angleDeg * rad_con) * distance,
         centre.y + std::sin(angleDeg * rad_con) * distance, centre.z};
  return out;
}

TPt3d PointOnCircleAt(const TPt3d& centre, double angleDeg, double distance) {
  TPt3d out;
  return PointOnCircleAt(centre, angleDeg, distance, out);
}

bool PointInCircle(const TPt3d& p, const trCircleGeo& circle) {
  const double dx = p.x - circle.centre.x, dy = p.y - circle.centre.y;
  return dx * dx + dy * dy <= circle.radius * circle.radius;
}

bool CircleFrom3Points(const TPt3d& p1, TPt3d p2, TPt3d p3, double& cx, double& cy, double& r) {
  p2 -= p1;
  p3 -= p1;
  // Four times the signed area of the triangle, so points very close together are refused like
  // collinear ones. For (0, 0), (2, 0) and (0, 2) it is -8, and the centre comes out at (1, 1)
  // with radius 1.414.
  const double d = 2 * (p3.x * p2.y - p3.y * p2.x);
  if (std::fabs(d) < 1e-10) return false;  // collinear
  const double b2 = p2.x * p2.x + p2.y * p2.y, c2 = p3.x * p3.x + p3.y * p3.y;
  // Circumcentre relative to p1 (the sign of d carries the orientation).
  const double ux = (p2.y * c2 - p3.y * b2) / d;
  const double uy = (p3.x * b2 - p2.x * c2) / d;
  cx = p1.x + ux;
  cy = p1.y + uy;
  r = std::hypot(ux, uy);
  return true;
}

bool ScalePlanToLength(TPt3d& v, double length, double threshold) {
  const double len = std::hypot(v.x, v.y);
  // Written as a negated comparison so that a length that is not a number also takes this branch.
  if (!(len > threshold)) {
    v.x = length;
    v.y = 0;
    return false;
  }
  v.x *= length / len;
  v.y *= length / len;
  return true;
}
