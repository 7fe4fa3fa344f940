// The image of a facet spun about an axis, compared with the facet's own points mapped into the
// half-plane of the axis one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solids/bi/spin_image.h"

namespace {

using bi::SpinPoint;

double SegmentDistance(const SpinPoint& p, const SpinPoint& a, const SpinPoint& b) {
  const double da = b.a - a.a, dr = b.r - a.r, l2 = da * da + dr * dr;
  const double t = l2 > 0 ? std::clamp(((p.a - a.a) * da + (p.r - a.r) * dr) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.a - (a.a + t * da), p.r - (a.r + t * dr));
}

bool Inside(const SpinPoint& p, const std::vector<SpinPoint>& loop) {
  bool in = false;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const SpinPoint &a = loop[j], &b = loop[i];
    if ((a.r > p.r) != (b.r > p.r) && p.a < a.a + (p.r - a.r) * (b.a - a.a) / (b.r - a.r)) in = !in;
  }
  return in;
}

double Distance(const SpinPoint& p, const std::vector<SpinPoint>& loop) {
  double d = HUGE_VAL;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) d = std::min(d, SegmentDistance(p, loop[j], loop[i]));
  return d;
}

// Facets the axis (z through the origin) pierces, one with a corner next to the axis, closer to
// it than the accuracy the images are united at, as at the pole of a sphere: one loop, holding
// every point of the facet mapped to (z, distance from the axis), each of its corners near one of
// those points, and nothing below the axis.
TEST(SpinImage, FacetsPiercedByTheAxisGiveTheirSweptImage) {
  const double tol = 2.5e-5;
  const struct {
    const char* name;
    std::array<CBiPoint, 3> f;
  } cases[] = {
      {"a corner 1e-10 from the axis", {CBiPoint{1e-10, 0, 0.01}, CBiPoint{-0.002, 0.003, 0.009}, CBiPoint{-0.002, -0.003, 0.0092}}},
      {"the axis well inside", {CBiPoint{0.001, 0, 0.01}, CBiPoint{-0.002, 0.003, 0.009}, CBiPoint{-0.002, -0.003, 0.0092}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<SpinPoint>> loops;
    ASSERT_TRUE(bi::SpinImageLoops({c.f}, CBiPoint{0, 0, 0}, CBiUnitVector(0, 0, 1), tol, loops));
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<SpinPoint>& loop = loops[0];
    std::vector<SpinPoint> samples;
    const int n = 120;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j) {
        const double u = double(i) / n, v = double(j) / n, w = 1 - u - v;
        const double x = w * c.f[0].x + u * c.f[1].x + v * c.f[2].x;
        const double y = w * c.f[0].y + u * c.f[1].y + v * c.f[2].y;
        const double z = w * c.f[0].z + u * c.f[1].z + v * c.f[2].z;
        samples.push_back({z, std::hypot(x, y)});
      }
    for (const SpinPoint& p : samples)
      EXPECT_TRUE(Inside(p, loop) || Distance(p, loop) <= tol) << p.a << ", " << p.r;
    // The samples lie about 4e-5 apart; a corner of the image is within that of one of them.
    for (const SpinPoint& p : loop) {
      EXPECT_GE(p.r, -tol);
      double best = HUGE_VAL;
      for (const SpinPoint& s : samples) best = std::min(best, std::hypot(p.a - s.a, p.r - s.r));
      EXPECT_LE(best, 4e-5 + tol) << p.a << ", " << p.r;
    }
  }
}

}  // namespace
