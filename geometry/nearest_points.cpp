#include "geometry/nearest_points.h"

#include <cmath>
#include <cstdint>

#include "geometry/arc_measures.h"
#include "geometry/geo_helpers.h"

void NearestPointOnArc(const trCircleGeo& circle, bool alongArc, const TPt3d& point, TPt3d& out) {
  const TPt3d& c = circle.centre;
  const double t = xAccuracy;
  if (std::fabs(point.x - c.x) <= t && std::fabs(point.y - c.y) <= t) {
    out = alongArc ? circle.start : TPt3d{c.x + circle.radius, c.y, c.z};
    return;
  }
  TPt3d dir{point.x - c.x, point.y - c.y, 0};
  dir.ScaleXYToLength(circle.radius, 1e-15);
  out = {c.x + dir.x, c.y + dir.y, point.z};
  if (!alongArc || std::fabs(circle.start.z - circle.end.z) <= t) return;
  if (SamePoint2d(out, circle.start) || SamePoint2d(out, circle.end)) return;
  // A helix: z follows the plan length travelled from the start.
  const double whole = ArcLength(circle);
  if (whole == 0) return;
  trCircleGeo partial = circle;
  partial.end = out;
  out.z = circle.start.z + (circle.end.z - circle.start.z) * ArcLength(partial) / whole;
}

void NearestPointOnLine(const trLineGeo& line, const TPt3d& point, TPt3d& out) {
  SolutionBlock block;
  TPt3d far = point;
  if (PerpendicularThroughPoint(line, far, block) != 1) {
    out = {line.start.x, line.start.y, point.z};
    return;
  }
  TPt3d result = point;
  PerpendicularFoot(point, line, result);
  const trLineGeo perpendicular{SolutionPoint(block, 0), far};
  TPt3d crossing;
  if (LineLineIntersectPt(line, perpendicular, 5e-5, crossing)) result = crossing;
  result.z = SegmentZAtPoint(line, result);
  out = result;
}

bool NearestPointOnArcFromScreen(const trCircleGeo&, bool, int16_t, Point, TPt3d&) {
  return false;  // needs the geometry window's view (ScreenToWorld)
}

bool NearestPointOnLineFromScreen(const trLineGeo&, int16_t, Point, TPt3d&) {
  return false;  // needs the geometry window's view
}

TPt3d* ScreenToGridPoint(Point, double, TPt3d&) {
  return nullptr;  // needs the geometry window's view
}

TPt3d& SnapToGrid(TPt3d& p) {
  if (!IsGridSnapCommand()) return p;
  const double s = GetGridSpacing();
  if (std::fabs(s) <= xAccuracy) return p;
  const double qx = p.x / s;
  // x goes through a 32-bit integer: a value beyond its range is left where it is.
  if (std::fabs(qx) < 2147483647.0) {
    const int32_t n = int32_t(qx < 0 ? qx - 0.5 : qx + 0.5);
    p.x = s * n;
  }
  p.y = s * std::floor(p.y / s + 0.5);
  return p;
}
