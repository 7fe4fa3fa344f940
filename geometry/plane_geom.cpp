#include "geometry/plane_geom.h"

#include "geometry/point_compare.h"
#include "geometry/tarray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

double xAccuracy = 0.00005;

namespace {

bool gPartInches = true;
bool (*gUnitsQuery)() = nullptr;

constexpr double kZeroVec = 1e-15;

// Coordinate of the vector that runs monotonically through an octant: y in octants 1, 4, 5, 8,
// x in 2, 3, 6, 7.
double RunningCoord(int octant, const TPt3d& v) {
  switch (octant) {
    case 1: case 4: case 5: case 8: return v.y;
    default: return v.x;
  }
}

// Octants where the running coordinate grows counter-clockwise.
bool GrowsCCW(int octant) { return octant == 1 || octant == 6 || octant == 7 || octant == 8; }

int WrapOctant(int n) { return ((n - 1) % 8 + 8) % 8 + 1; }

// The sweep range [lo, hi] of the running coordinate between a and b (counter-clockwise from a).
void SweepRange(int octant, const TPt3d& a, const TPt3d& b, double& lo, double& hi) {
  if (GrowsCCW(octant)) {
    lo = RunningCoord(octant, a);
    hi = RunningCoord(octant, b);
  } else {
    lo = RunningCoord(octant, b);
    hi = RunningCoord(octant, a);
  }
}

}  // namespace

// ---- Tolerances ----

double UnitTolerance() { return PartUnitsInches() ? 0.00005 : 0.00127; }

bool PartUnitsInches() { return gUnitsQuery ? gUnitsQuery() : gPartInches; }

void SetPartUnits(bool inches) {
  gPartInches = inches;
  xAccuracy = UnitTolerance();
}

void SetPartUnitsQuery(bool (*query)()) { gUnitsQuery = query; }

bool SamePoint2d(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

bool SamePoint3d(const TPt3d& a, const TPt3d& b) { return PointsEqualWithin(a, b, xAccuracy); }

bool PointsEqualWithin(const TPt3d& a, const TPt3d& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

bool PointsEqualTol(const TPt3d& a, const TPt3d& b) { return PointsEqualWithin(a, b, xAccuracy); }

// ---- Angles ----

double NormAngle360(double a) { return a - std::floor(a / 360.0) * 360.0; }

double VecAngleDeg(const TPt3d& v, int raw) {
  const double a = std::atan2(v.y, v.x) * deg_con;
  return raw ? a : NormAngle360(a);
}

double VecAngleBetweenDeg(TPt3d& a, TPt3d& b) {
  if (!a.ScaleXYToLength(1, kZeroVec)) return 0;
  if (!b.ScaleXYToLength(1, kZeroVec)) return 0;
  return std::atan2(a.x * b.y - b.x * a.y, a.x * b.x + a.y * b.y) * deg_con;
}

double VecAngle3dDeg(TPt3d& a, TPt3d& b) {
  if (!a.SetLength(1, kZeroVec)) return 0;
  if (!b.SetLength(1, kZeroVec)) return 0;
  return std::atan2(Length(Cross(a, b)), Dot(a, b)) * deg_con;
}

void RejectFromAxis(TPt3d& out, TPt3d& v, const TPt3d& axis) {
  v -= axis * Dot(v, axis);
  out = v;
}

double AxisAngleDeg(TPt3d& a, TPt3d& b, const TPt3d& axis) {
  TPt3d scratch;
  RejectFromAxis(scratch, a, axis);
  RejectFromAxis(scratch, b, axis);
  if (!a.SetLength(1, kZeroVec)) return 0;
  if (!b.SetLength(1, kZeroVec)) return 0;
  return std::atan2(Dot(Cross(a, b), axis), Dot(a, b)) * deg_con;
}

// ---- Octants ----

int OctantOf(const TPt3d& v) {
  const double x = v.x, y = v.y;
  if (y > 0) {
    if (x > 0) return y < x ? 1 : 2;
    return -x < y ? 3 : 4;
  }
  if (y < 0) {
    if (x < 0) return x < y ? 5 : 6;
    return y < -x ? 7 : 8;
  }
  return x < 0 ? 5 : 1;
}

TPt3d OctantStartDir(int n, double l) {
  const double d = l * 0.7071067811865476;
  switch (n) {
    case 1: return {l, 0, 0};
    case 3: return {0, l, 0};
    case 4: return {-d, d, 0};
    case 5: return {-l, 0, 0};
    case 6: return {-d, -d, 0};
    case 7: return {0, -l, 0};
    case 8: return {d, -d, 0};
    default: return {d, d, 0};
  }
}

// ---- Point location ----

int LocateOnSegment(const trLineGeo& s, const TPt3d& p) {
  const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
  if (std::fabs(dx) < kZeroVec && std::fabs(dy) < kZeroVec)
    return SamePoint2d(p, s.start) ? kLocAtEnd : kLocOutside;
  double e, f;
  if (std::fabs(dx) > std::fabs(dy)) {
    e = dx;
    f = p.x - s.start.x;
  } else {
    e = dy;
    f = p.y - s.start.y;
  }
  if (e < 0) {
    e = -e;
    f = -f;
  }
  // The end first: on a segment shorter than the tolerance a point near both is at its end.
  if (std::fabs(e - f) <= xAccuracy) return f > 0 ? kLocAtEnd : kLocAtStart;
  if (std::fabs(f) < xAccuracy) return kLocAtStart;
  return (f < 0 || f > e) ? kLocOutside : kLocInside;
}

int LocateOnArc(const trCircleGeo& arc, const TPt3d& p, bool onCircleKnown) {
  const TPt3d& c = arc.centre;
  TPt3d q{p.x - c.x, p.y - c.y, 0};
  if (!onCircleKnown) {
    const double tol = std::max(2 * UnitTolerance(), 10 * xAccuracy);
    if (std::fabs(std::hypot(q.x, q.y) - arc.radius) > tol) return kLocOutside;
  }
  q.ScaleXYToLength(arc.radius, kZeroVec);
  TPt3d a{arc.start.x - c.x, arc.start.y - c.y, 0};
  TPt3d b{arc.end.x - c.x, arc.end.y - c.y, 0};
  if (SamePoint2d(q, a)) return kLocAtStart;
  if (SamePoint2d(q, b)) return kLocAtEnd;
  if (SamePoint2d(arc.start, arc.end)) return kLocInside;
  // Always ask whether q lies on the counter-clockwise sweep from a to b.
  if (!ArcCounterClockwise(arc)) std::swap(a, b);
  const int oa = OctantOf(a), ob = OctantOf(b), oq = OctantOf(q);
  bool inside;
  if (oq != oa && oq != ob) {
    if (oa == ob) {
      // The sweep lies inside that octant, or covers all of the circle but part of it.
      inside = GrowsCCW(oa) == (RunningCoord(oa, a) > RunningCoord(oa, b));
    } else {
      const int obu = ob > oa ? ob : ob + 8;
      const int oqu = oq > oa ? oq : oq + 8;
      inside = oqu < obu;
    }
  } else if (oq == oa && oq == ob) {
    double lo, hi;
    SweepRange(oq, a, b, lo, hi);
    const double k = RunningCoord(oq, q);
    inside = lo <= hi ? (lo <= k && k <= hi) : (k >= lo || k <= hi);
  } else {
    // q shares its octant with one end only: put the other end just beyond q's octant.
    if (oq == oa)
      b = OctantStartDir(WrapOctant(oq + 2), arc.radius);
    else
      a = OctantStartDir(WrapOctant(oq - 1), arc.radius);
    double lo, hi;
    SweepRange(oq, a, b, lo, hi);
    const double k = RunningCoord(oq, q);
    inside = lo < hi && lo <= k && k <= hi;
  }
  return inside ? kLocInside : kLocOutside;
}

// ---- Intersections ----

int IntersectLineLine(const trLineGeo& s1, const trLineGeo& s2, double sinTol, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double d1x = s1.end.x - s1.start.x, d1y = s1.end.y - s1.start.y;
  const double d2x = s2.end.x - s2.start.x, d2y = s2.end.y - s2.start.y;
  const double h = d2x * d1y - d2y * d1x;
  if ((d1x * d1x + d1y * d1y) * (d2x * d2x + d2y * d2y) * sinTol * sinTol >= h * h) return 0;
  if (h == 0) return 0;  // a zero sinTol with a zero-length segment: no division by zero
  const double t = ((s2.start.y - s1.start.y) * d2x - (s2.start.x - s1.start.x) * d2y) / h;
  AddSolutionPoint({s1.start.x + t * d1x, s1.start.y + t * d1y, s1.start.z}, kSolLineLine, block);
  return 1;
}

bool LineLineIntersectPt(const trLineGeo& s1, const trLineGeo& s2, double sinTol, TPt3d& out) {
  const double d1x = s1.end.x - s1.start.x, d1y = s1.end.y - s1.start.y;
  const double d2x = s2.end.x - s2.start.x, d2y = s2.end.y - s2.start.y;
  const double h = d2x * d1y - d2y * d1x;
  if ((d1x * d1x + d1y * d1y) * (d2x * d2x + d2y * d2y) * sinTol * sinTol > h * h) return false;
  if (h == 0) return false;  // equality with zero sinTol or a zero segment: nothing to divide by
  const double t = ((s2.start.y - s1.start.y) * d2x - (s2.start.x - s1.start.x) * d2y) / h;
  out = {s1.start.x + t * d1x, s1.start.y + t * d1y, s1.start.z};
  return true;
}

int IntersectLines3d(const trLineGeo& s1, const trLineGeo& s2, double detTol, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const TPt3d d1 = s1.end - s1.start, d2 = s2.end - s2.start, w = s2.start - s1.start;
  const double a1[3] = {d1.x, d1.y, d1.z}, a2[3] = {d2.x, d2.y, d2.z}, ww[3] = {w.x, w.y, w.z};
  static constexpr int kPlanes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pl : kPlanes) {
    const int i = pl[0], j = pl[1];
    const double D = a2[j] * a1[i] - a1[j] * a2[i];
    if (std::fabs(D) <= detTol || D == 0) continue;
    const double t = (ww[i] * a2[j] - ww[j] * a2[i]) / D;
    const double u = (ww[j] * a1[i] - ww[i] * a1[j]) / D;
    const TPt3d P = s1.start + d1 * t, Q = s2.start - d2 * u;
    if (!SamePoint3d(P, Q)) return 0;  // the lines pass each other
    AddSolutionPoint(P, kSolLineLine, block);
    return 1;
  }
  return 0;
}

int IntersectLineArc(const trLineGeo& s, const trCircleGeo& arc, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double eps2 = xAccuracy * xAccuracy;
  const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
  const double len2 = dx * dx + dy * dy;
  if (eps2 > len2 || len2 == 0) return kGeomDegenerate;
  const double len = std::sqrt(len2);
  const double ux = dx / len, uy = dy / len;
  const double cx = arc.centre.x - s.start.x, cy = arc.centre.y - s.start.y;
  const double l = -uy * cx + ux * cy;  // signed distance of the centre from the line
  if (std::fabs(l) > arc.radius + eps2) return kGeomLineMissesCircle;
  const double g = arc.radius * arc.radius - l * l;
  if (g < -eps2) return kGeomLineMissesCircle;
  const double m = g < 0 ? 0 : std::sqrt(g);
  const double h = cx * ux + cy * uy;
  const TPt3d p1{s.start.x + ux * (h + m), s.start.y + uy * (h + m), s.start.z};
  const TPt3d p2{s.start.x + ux * (h - m), s.start.y + uy * (h - m), s.start.z};
  AddSolutionPoint(p1, kSolLineCircle, block);
  AddSolutionPoint(p2, kSolLineCircle, block);
  return SamePoint2d(p1, p2) ? 1 : 2;
}

int IntersectCircleCircle(const TPt3d& c1, double r1, const TPt3d& c2, double r2, SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double eps = xAccuracy, eps2 = eps * eps;
  const double dx = c2.x - c1.x, dy = c2.y - c1.y;
  const double D2 = dx * dx + dy * dy;
  if ((0.01 * eps) * (0.01 * eps) > D2 || D2 == 0) return kGeomConcentric;
  const double D = std::sqrt(D2);
  if (D > r1 + r2 + eps2 || std::fabs(r1 - r2) - eps2 > D) return kGeomCirclesApart;
  const double a = (r1 * r1 + D2 - r2 * r2) / (2 * D);
  const TPt3d base{c1.x + dx * (a / D), c1.y + dy * (a / D), c1.z};
  const double h2 = r1 * r1 - a * a;
  TPt3d off;
  if (h2 > 0) {
    const double k = std::sqrt(h2) / D;
    off = {-dy * k, dx * k, 0};
  }
  const TPt3d p1 = base + off, p2 = base - off;
  AddSolutionPoint(p1, kSolCircleCircle, block);
  AddSolutionPoint(p2, kSolCircleCircle, block);
  return SamePoint2d(p1, p2) ? 1 : 2;
}

int IntersectArcArc(const trCircleGeo& arc1, const trCircleGeo& arc2, SolutionBlock& block) {
  return IntersectCircleCircle(arc1.centre, arc1.radius, arc2.centre, arc2.radius, block);
}

int IntersectCircleCircle3d(const TPt3d& c1, double r1, const TPt3d& c2, double r2, const TPt3d& n,
                            SolutionBlock& block) {
  EmptySolutionBlock(block);
  const double eps = xAccuracy;
  TPt3d d = c2 - c1;
  d -= n * Dot(d, n);  // the centre offset within the plane
  const double D2 = Dot(d, d);
  if ((0.01 * eps) * (0.01 * eps) > D2 || D2 == 0) return kGeomConcentric;
  const double D = std::sqrt(D2);
  if (D > r1 + r2 + eps || std::fabs(r1 - r2) - eps > D) return kGeomCirclesApart;
  const double a = (r1 * r1 + D2 - r2 * r2) / (2 * D);
  const TPt3d base = c1 + d * (a / D);
  const double h2 = r1 * r1 - a * a;
  TPt3d off;
  if (h2 > 0) off = Cross(n, d * (1 / D)) * std::sqrt(h2);
  const TPt3d p1 = base + off, p2 = base - off;
  AddSolutionPoint(p1, kSolCircleCircle, block);
  AddSolutionPoint(p2, kSolCircleCircle, block);
  return SamePoint3d(p1, p2) ? 1 : 2;
}

int ArcRecalcCenter(trCircleGeo& arc) {
  int rc;
  {
    XAccuracyScope scope(xAccuracy * xAccuracy);
    SolutionBlock& block = ScratchTables();
    rc = IntersectCircleCircle(arc.start, arc.radius, arc.end, arc.radius, block);
    if (rc == kGeomCirclesApart) {
      // The chord is longer than the diameter: the smallest circle through both ends.
      arc.centre.x = (arc.start.x + arc.end.x) / 2;
      arc.centre.y = (arc.start.y + arc.end.y) / 2;
      arc.radius = std::hypot(arc.end.x - arc.start.x, arc.end.y - arc.start.y) / 2;
    } else if (rc == 1) {
      const TPt3d s = SolutionPoint(block, 0);
      arc.centre.x = s.x;
      arc.centre.y = s.y;
    } else if (rc == 2) {
      const TPt3d s0 = SolutionPoint(block, 0), s1 = SolutionPoint(block, 1);
      const double d0 = std::hypot(s0.x - arc.centre.x, s0.y - arc.centre.y);
      const double d1 = std::hypot(s1.x - arc.centre.x, s1.y - arc.centre.y);
      const TPt3d& pick = d1 < d0 ? s1 : s0;
      arc.centre.x = pick.x;
      arc.centre.y = pick.y;
    }
  }
  return rc;
}

int ArcRecalcCenter3d(trCircleGeo& arc, const TPt3d& n) {
  int rc;
  {
    XAccuracyScope scope(xAccuracy * xAccuracy);
    SolutionBlock& block = ScratchTables();
    rc = IntersectCircleCircle3d(arc.start, arc.radius, arc.end, arc.radius, n, block);
    if (rc == kGeomCirclesApart) {
      arc.centre = (arc.start + arc.end) * 0.5;
      arc.radius = Length(arc.end - arc.start) / 2;
    } else if (rc == 1) {
      arc.centre = SolutionPoint(block, 0);
    } else if (rc == 2) {
      const TPt3d s0 = SolutionPoint(block, 0), s1 = SolutionPoint(block, 1);
      arc.centre = Length(s1 - arc.centre) < Length(s0 - arc.centre) ? s1 : s0;
    }
  }
  return rc;
}

// ---- Point array ----

bool PointArrayInsert(TArray<TPt3d>& array, int32_t at, int32_t n, const TPt3d* src) {
  return TArrayInsert(array, at, n, src);
}

bool IntArrayInsert(TArray<int32_t>& array, int32_t at, int32_t n, const int32_t* src) {
  return TArrayInsert(array, at, n, src);
}
