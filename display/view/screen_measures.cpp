#include "display/view/screen_measures.h"

#include <algorithm>
#include <cmath>

#include "display/view/view_matrices.h"
#include "geometry/arc_measures.h"
#include "geometry/clipping.h"

double PixelsToModelLength(double n) {
  // Two screen points at one depth: the view's scale is the same in every direction, so this is
  // n over the zoom in any view.
  TPt3d o{0, 0, 0}, b{n, 0, 0};
  TransformPos(o, *CurrentInverseViewMatrix());
  TransformPos(b, *CurrentInverseViewMatrix());
  return Length(b - o);
}

double ScreenDistance(const TPt3d& a, const TPt3d& b, bool* offScreen) {
  TPt3d pa = a, pb = b;
  WorldToView(&pa);
  WorldToView(&pb);
  if (offScreen) {
    auto out = [](const TPt3d& p) {
      return !std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 32767 || std::fabs(p.y) > 32767;
    };
    *offScreen = out(pa) || out(pb);
  }
  return std::hypot(pa.x - pb.x, pa.y - pb.y);
}

TPt3d NearestSegmentEnd(const trLineGeo& s, const TPt3d& p) {
  const double ds = std::hypot(p.x - s.start.x, p.y - s.start.y);
  const double de = std::hypot(p.x - s.end.x, p.y - s.end.y);
  return de < ds ? s.end : s.start;
}

bool ArcCrossesRect(const trCircleGeo& arc, bool isArc, int16_t cs, const Rect& rect) {
  const int16_t saved = GetDisplayCS();
  SetDisplayCS(cs, false);
  const double sweepDeg = isArc ? ArcSweepDeg(arc) : 360.0;
  const int steps = std::max(1, int(std::ceil(sweepDeg / 2.0)));
  trCircleGeo full = arc;
  if (!isArc) full.end = full.start = TPt3d{arc.centre.x + arc.radius, arc.centre.y, arc.centre.z};
  // The pixel rectangle as a closed box of doubles: a piece meets it when clipping leaves any of it.
  const Rect r{rect.top, rect.left, int16_t(rect.bottom + 1), int16_t(rect.right + 1)};
  TPt3d prev = isArc ? ArcPointAt(full, 0) : full.start;
  WorldToView(&prev);
  bool hit = false;
  for (int i = 1; i <= steps && !hit; ++i) {
    const double t = double(i) / steps;
    TPt3d p;
    if (isArc) {
      p = ArcPointAt(full, t);
    } else {
      const double a = t * TWO_PI;
      p = TPt3d{arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a), arc.centre.z};
    }
    WorldToView(&p);
    TPt3d a0 = prev, b0 = p;
    hit = ClipSegmentToRect(a0, b0, r);
    prev = p;
  }
  SetDisplayCS(saved, false);
  return hit;
}

bool ArcNearPoint(const trCircleGeo& arc, bool isArc, const TPt3d& p, double tolerance) {
  const double d = std::hypot(p.x - arc.centre.x, p.y - arc.centre.y);
  if (std::fabs(d - arc.radius) > tolerance) return false;
  if (!isArc) return true;
  // Inside the sweep: the angle from the start to p does not pass the arc's own sweep.
  const int32_t dir = arc.direction;
  const double sweep = SweepAngle3Pt(arc.start, arc.centre, arc.end, dir);
  const double toP = SweepAngle3Pt(arc.start, arc.centre, p, dir);
  return toP <= sweep + 1e-12 || sweep == 0;
}
