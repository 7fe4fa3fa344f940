/*
 * Finds the nearest point on an arc or line, and snaps points to the grid. The screen forms first
 * select the display CS through the view hooks, then turn the click into a point of that CS and
 * pass it to the plan routines; a line in a turned view is instead solved in screen coordinates.
 * The display CS they select is not restored afterwards.
 */
#include "geometry/nearest_points.h"

#include <cmath>
#include <cstdint>

#include "geometry/arc_measures.h"
#include "geometry/geo_helpers.h"

void NearestPointOnArc(const trCircleGeo& circle, bool alongArc, const TPt3d& point, TPt3d& out) {
  const TPt3d& c = circle.centre;
  const double t = xAccuracy;
  // At the centre no direction is defined, so a fixed point of the circle is chosen.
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
  // With z running from 0 to 10, a point a quarter of the plan length from the start gets z 2.5.
  out.z = circle.start.z + (circle.end.z - circle.start.z) * ArcLength(partial) / whole;
}

void NearestPointOnLine(const trLineGeo& line, const TPt3d& point, TPt3d& out) {
  SolutionBlock block;
  TPt3d far = point;
  // Without exactly one perpendicular, the line's start serves as the plan position and z stays
  // the point's own.
  if (PerpendicularThroughPoint(line, far, block) != 1) {
    out = {line.start.x, line.start.y, point.z};
    return;
  }
  TPt3d result = point;
  PerpendicularFoot(point, line, result);
  const trLineGeo perpendicular{SolutionPoint(block, 0), far};
  TPt3d crossing;
  // The foot computed above remains the result when the two lines give no crossing.
  if (LineLineIntersectPt(line, perpendicular, 5e-5, crossing)) result = crossing;
  result.z = SegmentZAtPoint(line, result);
  out = result;
}

namespace {
ScreenViewHooks gView;
// currentCS is not part of this test, so ScreenToGridPoint, the one user of it, checks it
// separately.
bool HasView() { return gView.setDisplayCS && gView.screenToWorld && gView.isViewUnrotated && gView.worldToView; }
}  // namespace

void SetScreenViewHooks(const ScreenViewHooks& hooks) { gView = hooks; }
const ScreenViewHooks& GetScreenViewHooks() { return gView; }

bool NearestPointOnArcFromScreen(const trCircleGeo& circle, bool alongArc, int16_t cs, Point screenPoint,
                                 TPt3d& out) {
  if (!HasView()) return false;
  gView.setDisplayCS(cs);
  TPt3d world;
  if (!gView.screenToWorld(screenPoint, circle.start.z, &world)) return false;
  NearestPointOnArc(circle, alongArc, world, out);
  return true;
}

bool NearestPointOnLineFromScreen(const trLineGeo& line, int16_t cs, Point screenPoint, TPt3d& out) {
  if (!HasView()) return false;
  gView.setDisplayCS(cs);
  if (gView.isViewUnrotated()) {
    TPt3d world;
    if (!gView.screenToWorld(screenPoint, 0.0, &world)) return false;
    NearestPointOnLine(line, world, out);
    return true;
  }
  // A turned view: the click is placed along the line as the screen shows it.
  TPt3d s = line.start, e = line.end;
  // worldToView overwrites its argument, so it works on copies; the untouched line is needed for
  // the result below.
  gView.worldToView(&s);
  gView.worldToView(&e);
  const double dx = e.x - s.x, dy = e.y - s.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 1e-15) return false;  // seen end-on: out stays
  // u is the click's projection as a fraction of the seen segment: ends at (100,100) and (300,100)
  // with a click at (150,180) give 10000 / 40000 = 0.25. It is not clamped, so points beyond the
  // ends are possible.
  const double u = ((screenPoint.h - s.x) * dx + (screenPoint.v - s.y) * dy) / len2;
  out = line.start + (line.end - line.start) * u;
  return true;
}

TPt3d* ScreenToGridPoint(Point screenPoint, double depth, TPt3d& out) {
  if (!HasView() || !gView.currentCS) return nullptr;
  gView.setDisplayCS(gView.currentCS());
  TPt3d world;
  if (!gView.screenToWorld(screenPoint, depth, &world)) return nullptr;
  out = world;
  SnapToGrid(out);
  return &out;
}

TPt3d& SnapToGrid(TPt3d& p) {
  if (!IsGridSnapCommand()) return p;
  const double s = GetGridSpacing();
  // A step this close to 0 would make the divisions below meaningless, so the point is left as it
  // is.
  if (std::fabs(s) <= xAccuracy) return p;
  const double qx = p.x / s;
  // x goes through a 32-bit integer: a value beyond its range is left where it is.
  if (std::fabs(qx) < 2147483647.0) {
    // The cast truncates toward zero, so halves move away from zero: with step 1, x = -2.5 becomes
    // -3, while the floor used for y turns -2.5 into -2.
    const int32_t n = int32_t(qx < 0 ? qx - 0.5 : qx + 0.5);
    p.x = s * n;
  }
  p.y = s * std::floor(p.y / s + 0.5);
  return p;
}
