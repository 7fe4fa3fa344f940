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

// One loop holding every point of the facet mapped to (z, distance from the z axis), each of its
// corners within 4e-5 of one of those points, nothing below the axis. The facet is sampled on a
// grid of n steps along each side, fine enough that the samples lie about 4e-5 apart.
void ExpectSweptImage(const std::array<CBiPoint, 3>& f, double tol, int n) {
  std::vector<std::vector<SpinPoint>> loops;
  ASSERT_TRUE(bi::SpinImageLoops({f}, CBiPoint{0, 0, 0}, CBiUnitVector(0, 0, 1), tol, loops));
  ASSERT_EQ(loops.size(), 1u);
  const std::vector<SpinPoint>& loop = loops[0];
  std::vector<SpinPoint> samples;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; i + j <= n; ++j) {
      const double u = double(i) / n, v = double(j) / n, w = 1 - u - v;
      const double x = w * f[0].x + u * f[1].x + v * f[2].x;
      const double y = w * f[0].y + u * f[1].y + v * f[2].y;
      const double z = w * f[0].z + u * f[1].z + v * f[2].z;
      samples.push_back({z, std::hypot(x, y)});
    }
  for (const SpinPoint& p : samples)
    EXPECT_TRUE(Inside(p, loop) || Distance(p, loop) <= tol) << p.a << ", " << p.r;
  for (const SpinPoint& p : loop) {
    EXPECT_GE(p.r, -tol);
    double best = HUGE_VAL;
    for (const SpinPoint& s : samples) best = std::min(best, std::hypot(p.a - s.a, p.r - s.r));
    EXPECT_LE(best, 4e-5 + tol) << p.a << ", " << p.r;
  }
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
    ExpectSweptImage(c.f, tol, 120);
  }
}

// Long facets as a modeller gives a planar face, two to a face: two corners at one distance and
// one height share their image, and an edge's image runs in to its point nearest the axis and back
// out. The facet's image is still the area its points sweep, not a polygon folded over itself, and
// its curved run near the axis (the side of a 4 x 3 block face sags 1e-4 there) is followed within
// the tolerance.
TEST(SpinImage, FacetsWhoseEdgesTurnBackGiveTheirSweptImage) {
  const double tol = 2.5e-5;
  const struct {
    const char* name;
    std::array<CBiPoint, 3> f;
  } cases[] = {
      {"two corners at one image, the third above one of them",
       {CBiPoint{0.002, -0.0015, 0.003}, CBiPoint{0.002, 0.0015, 0.003}, CBiPoint{0.002, 0.0015, 0.004}}},
      {"one corner below two that share their image",
       {CBiPoint{0.002, -0.0015, 0.003}, CBiPoint{0.002, 0.0015, 0.004}, CBiPoint{0.002, -0.0015, 0.004}}},
      {"a tilted facet whose long edge passes near the axis",
       {CBiPoint{0.001, -0.0012, 0.0002}, CBiPoint{-0.0004, 0.0011, 0.0006}, CBiPoint{0.0012, 0.001, 0.0001}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double longest = 0;
    for (int k = 0; k < 3; ++k) {
      const CBiPoint &p = c.f[size_t(k)], &q = c.f[size_t((k + 1) % 3)];
      longest = std::max(longest, std::hypot(q.x - p.x, q.y - p.y, q.z - p.z));
    }
    ExpectSweptImage(c.f, tol, int(std::ceil(longest / 4e-5)));
  }
}

// The block 40 x 30 from z 30 to 40 (millimetres, in metres) as twelve facets, two to a face,
// spun about its own axis: the rectangle from the axis to the half diagonal, 25, over its run,
// and nothing outside it.
TEST(SpinImage, ABlockOfTwoFacetsAFaceGivesTheRectangleToItsHalfDiagonal) {
  const double tol = 2.5e-5, x = 0.02, y = 0.015, z0 = 0.03, z1 = 0.04;
  const CBiPoint c[8] = {{-x, -y, z0}, {x, -y, z0}, {x, y, z0}, {-x, y, z0},
                         {-x, -y, z1}, {x, -y, z1}, {x, y, z1}, {-x, y, z1}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<std::array<CBiPoint, 3>> facets;
  for (const auto& q : quads) {
    facets.push_back({c[q[0]], c[q[1]], c[q[2]]});
    facets.push_back({c[q[0]], c[q[2]], c[q[3]]});
  }
  std::vector<std::vector<SpinPoint>> loops;
  ASSERT_TRUE(bi::SpinImageLoops(facets, CBiPoint{0, 0, 0}, CBiUnitVector(0, 0, 1), tol, loops));
  ASSERT_EQ(loops.size(), 1u);
  const double R = std::hypot(x, y);
  const std::vector<SpinPoint> rect = {{z0, 0}, {z1, 0}, {z1, R}, {z0, R}};
  for (const SpinPoint& p : loops[0]) {
    EXPECT_LE(Distance(p, rect), tol) << p.a << ", " << p.r;
    // The faces seen edge-on (the ends) and the corners bound the sweep exactly: the outline
    // widens thin images inside the body, never past it.
    EXPECT_TRUE(p.a >= z0 - 1e-12 && p.a <= z1 + 1e-12 && p.r <= R + 1e-12) << p.a << ", " << p.r;
  }
  for (const SpinPoint& k : rect) EXPECT_LE(Distance(k, loops[0]), tol) << k.a << ", " << k.r;
  double area = 0;
  for (size_t i = 0, j = loops[0].size() - 1; i < loops[0].size(); j = i++)
    area += loops[0][j].a * loops[0][i].r - loops[0][i].a * loops[0][j].r;
  EXPECT_NEAR(std::fabs(area) / 2, (z1 - z0) * R, 2 * (z1 - z0 + R) * tol);
}

}  // namespace
