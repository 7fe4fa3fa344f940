/*
 * Answers small geometric questions for curve code: distance to a line, meeting of tangent lines,
 * quadrant, whether a hit is already listed, and where a parameter outside its range belongs. The
 * functions keep no state, and closeness of points is tested axis by axis.
 */
#include "pathdata/curves/curve_util.h"

#include <cmath>

#include "geometry/plane_geom.h"

double LineDistanceSq(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const TPt3d d = b - a;
  const TPt3d v = p - a;
  if (std::fabs(d.x) <= xAccuracy && std::fabs(d.y) <= xAccuracy && std::fabs(d.z) <= xAccuracy)
    return Dot(v, v);
  const double dd = Dot(d, d);
  // Removing the part of v along the line leaves the perpendicular: v = (3, 4, 0) against a line
  // along x gives 16.
  const TPt3d off = v - d * (Dot(v, d) / dd);
  return Dot(off, off);
}

bool TangentLinesMeet(const TPt3d& p1, const TPt3d& d1, const TPt3d& p2, const TPt3d& d2,
                      TPt3d& out) {
  if (!(d2.length() > 1e-15)) return false;
  // Closest point of line 2 to line 1: minimise |p2 + s d2 - p1 - r d1|.
  const double a = Dot(d1, d1), b = Dot(d1, d2), c = Dot(d2, d2);
  const TPt3d w = p2 - p1;
  // This is the squared lengths times the squared sine of the angle between the lines, hence a
  // limit relative to a * c.
  const double det = a * c - b * b;
  if (!(std::fabs(det) > 1e-15 * a * c) || a <= 0) return false;
  const double s = (b * Dot(w, d1) - a * Dot(w, d2)) / det;
  out = p2 + d2 * s;
  return true;
}

int QuadrantOf(const TPt3d& p, const TPt3d& centre, bool* onAxis) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  if (onAxis) *onAxis = false;
  // The y test comes first, so a point at the centre itself counts as +x and gives 1.
  if (std::fabs(dy) < xAccuracy) {
    if (onAxis) *onAxis = true;
    return dx >= 0 ? 1 : 3;
  }
  if (std::fabs(dx) < xAccuracy) {
    if (onAxis) *onAxis = true;
    return dy > 0 ? 2 : 4;
  }
  if (dx > 0) return dy > 0 ? 1 : 4;
  return dy > 0 ? 2 : 3;
}

namespace {
bool Near3(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}
}  // namespace

bool IsNewParamPoint(const TPt3d& p, const std::vector<ParamPoint>& list) {
  for (const ParamPoint& e : list)
    if (Near3(e.pt, p)) return false;
  return true;
}

bool IsNewCurveHit(const TPt3d& p, const std::vector<CurveHit>& list) {
  for (const CurveHit& e : list)
    if (Near3(e.pt, p)) return false;
  return true;
}

double WrapOrClamp(double t, bool closed, int& mark) {
  mark = 0;
  if (t >= 0 && t <= 1) return t;
  if (closed) {
    if (t > 1) return t - std::trunc(t);
    // For t = -0.25 this gives 0.75; a whole number such as -1 gives exactly 1, which the next
    // line folds to 0.
    const double w = 1 - std::trunc(t) + t;
    return w >= 1 ? w - 1 : w;
  }
  mark = t < 0 ? -1 : 1;
  return t < 0 ? 0 : 1;
}

TPt3d& PointAtAngle(TPt3d& point, const TPt3d& origin, double angleDeg, double length) {
  const double a = angleDeg * rad_con;
  point = {origin.x + length * std::cos(a), origin.y + length * std::sin(a), origin.z};
  return point;
}
