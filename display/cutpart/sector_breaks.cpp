/*
 * Finds the two sector boundaries where the side swept by a move goes edge-on to the view.
 * MoveSilhouetteSectors scales the move's x, y to a unit direction and solves for two angles;
 * Boundary then rounds each to a sector boundary, testing the facing around the nearest one when
 * the angle falls between two. InsertSectorBreak keeps a caller's break list ascending and without
 * repeats.
 */
#include "display/cutpart/sector_breaks.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 5e-5;

// At 100 degrees f is 8.89, so boundary 9 is nearest; it is taken if the facing differs between
// 95.6 and 106.9 degrees, otherwise 8 is.
int32_t Boundary(double angle, double a, double e, const TPt3d& v) {
  const double f = angle * 32 / 360;
  const int32_t k = int32_t(std::trunc(f));
  const double r = f - k;
  int32_t b;
  if (std::min(r, 1 - r) <= kNear) {
    b = r < 0.5 ? k : k + 1;
  } else {
    const int32_t nearest = r < 0.5 ? k : k + 1;
    const int32_t other = r < 0.5 ? k + 1 : k;
    b = FacingFlipsAt(a, e, v, nearest) ? nearest : other;
  }
  if (b > 32) b -= 32;
  return b;
}

}  // namespace

bool SweepSilhouetteAngles(double a, double e, const TPt3d& v, double angles[2]) {
  const double b = a * a;
  const double w = 1 - v.z * v.z;
  if (b < kNear || std::fabs(w) < kNear) return false;
  // Solving v.x x + v.y y + s v.z = 0 with x x + y y = a a leaves a a w - e e v.z v.z under the
  // root, which shortens to this because (a, e) and v are unit vectors. A slightly negative value
  // counts as a tangent view with zero spread.
  double g = b - v.z * v.z;
  if (g < -0.05) return false;
  g = std::max(g, 0.0);
  // For a negative a the negated normal is solved instead, so that (x, y) still points along the
  // turn angle itself.
  const double s = a > 0 ? -e : e;
  const double h = -(v.y * v.z * s) / w;
  const double spread = std::sqrt(g) * v.x / w;
  const double ys[2] = {h + spread, h - spread};
  TPt3d vec[2];
  for (int i = 0; i < 2; ++i) {
    const double y = ys[i];
    double rad = b - y * y;
    if (rad < -kNear) return false;
    rad = std::max(rad, 0.0);
    const double x = std::sqrt(rad);
    // Of (x, y) and (-x, y), the one that stands square to v.
    const double plus = std::fabs(v.x * x + v.y * y + s * v.z);
    const double minus = std::fabs(-v.x * x + v.y * y + s * v.z);
    vec[i] = TPt3d{plus <= minus ? x : -x, y, 0};
  }
  // A view without x in slot space gives both candidates the same y, and both signs of x stand
  // square to it: the two solutions are then the pair (x, y), (-x, y), not one vector twice.
  if (std::fabs(ys[0] - ys[1]) <= kNear && std::fabs(vec[0].x) > kNear &&
      std::fabs(v.x * vec[0].x) <= kNear)
    vec[1].x = -vec[0].x;
  double t0 = VecAngleDeg(vec[0]), t1 = VecAngleDeg(vec[1]);
  if (t0 > t1) std::swap(t0, t1);
  angles[0] = t0;
  angles[1] = t1;
  return true;
}

bool FacesViewerAt(double a, double e, const TPt3d& v, double angleDeg) {
  const double t = angleDeg * kPi / 180;
  const TPt3d turned{a * std::cos(t), a * std::sin(t), -e};
  return Dot(turned, v) > 0;
}

bool FacingFlipsAt(double a, double e, const TPt3d& v, int32_t b) {
  return FacesViewerAt(a, e, v, (b - 0.5) * 11.25) != FacesViewerAt(a, e, v, (b + 0.5) * 11.25);
}

bool MoveSilhouetteSectors(const CFeature& move, const TPt3d& v, int32_t& sa, int32_t& sb) {
  const TPt3d d = move.end() - move.start();
  const double L = std::hypot(d.x, d.y);
  if (L <= 1e-15) return false;
  const double a = d.x / L, e = d.y / L;
  double angles[2];
  if (!SweepSilhouetteAngles(a, e, v, angles)) return false;
  sa = Boundary(angles[0], a, e, v);
  sb = Boundary(angles[1], a, e, v);
  return true;
}

void InsertSectorBreak(std::vector<int32_t>& list, int32_t s) {
  if (s == 0) s = 32;
  size_t at = list.size();
  while (at > 0 && list[at - 1] > s) --at;
  if (at > 0 && list[at - 1] == s) return;
  list.insert(list.begin() + ptrdiff_t(at), s);
}
