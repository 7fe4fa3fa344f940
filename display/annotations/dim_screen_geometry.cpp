/*
 * Measures lengths between model and screen by sending points through the view's conversions, so
 * results hold only for the view current at the call. Model distances here are plan distances and
 * leave z out.
 */
#include "display/annotations/dim_screen_geometry.h"

#include <cmath>

#include "display/view/view_matrices.h"

double PixelsToWorld(int32_t n) {
  TPt3d a, b;
  ScreenToWorld(PackPoint(Point{0, 0}), 0, &a);
  ScreenToWorld(PackPoint(Point{int16_t(n), 0}), 0, &b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

int32_t ScreenDistance3d(const TPt3d& a, const TPt3d& b, bool* clamped) {
  TPt3d p = a, q = b;
  bool ca = false, cb = false;
  const Point s = UnpackPoint(WorldToScreenPt(&p, &ca));
  const Point t = UnpackPoint(WorldToScreenPt(&q, &cb));
  if (clamped) *clamped = ca || cb;
  // Points 1 pixel apart both ways measure 1.41 and give 1.
  return int32_t(std::hypot(double(t.h - s.h), double(t.v - s.v)));
}

TPt3d NearerSegmentEnd(const TPt3d& p, const trLineGeo& segment) {
  const double ds = std::hypot(p.x - segment.start.x, p.y - segment.start.y);
  const double de = std::hypot(p.x - segment.end.x, p.y - segment.end.y);
  return ds < de ? segment.start : segment.end;
}
