// Domes against the cutter parts that stand at tip points. The cylinder and sphere tests are held
// against a dense sampling of random triangles (a sampled point clearly inside the part must be
// flagged, a triangle whose samples all lie clearly outside must not); the torus, box and
// under-the-plane tests against hand-worked cases.
#include "toolpaths/nckernel/nc_dome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/tests/nckernel/inch_kernel_fixture.h"

namespace {

class KernelDomes : public InchKernelTest {};

NC_Dome Make(std::initializer_list<double> a, std::initializer_list<double> b, std::initializer_list<double> c) {
  std::vector<double> p(a), q(b), r(c);
  NC_Dome d;
  NC_Dome_Init(&d);
  NC_Dome_Set(&d, p.data(), q.data(), r.data());
  return d;
}

// A random triangle near the origin, counter-clockwise from above, facing up (normal z >= 0.3).
NC_Dome RandomDome(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1, 1);
  for (;;) {
    double p[3][3];
    for (auto& q : p) q[0] = 1.2 * u(rng), q[1] = 1.2 * u(rng), q[2] = 0.6 * u(rng);
    const double cross = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    if (cross < 0) std::swap(p[1], p[2]);
    NC_Dome d;
    NC_Dome_Init(&d);
    NC_Dome_Set(&d, p[0], p[1], p[2]);
    if (d.normal[2] >= 0.3 && std::fabs(cross) > 0.2) return d;
  }
}

template <class F>
void Samples(const NC_Dome& d, int k, F f) {
  for (int i = 0; i <= k; ++i)
    for (int j = 0; j <= k - i; ++j) {
      const double s = double(i) / k, t = double(j) / k, r = 1 - s - t;
      double q[3];
      for (int m = 0; m < 3; ++m) q[m] = r * d.a[m] + s * d.b[m] + t * d.c[m];
      f(q);
    }
}

TEST_F(KernelDomes, CylinderAndSphereFlagsAgreeWithADenseSampling) {
  std::mt19937_64 rng(1409);
  std::uniform_real_distribution<double> u(-1, 1);
  const double tol = 0.001;
  const int k = 120;  // sample spacing below 2.4 / 120 = 0.02 along an edge
  const double slack = 0.1;  // sample spacing times the steepest slope (normal z >= 0.3), and some
  int mustHit[2] = {0, 0}, mustMiss[2] = {0, 0};
  for (int trial = 0; trial < 300; ++trial) {
    const NC_Dome d = RandomDome(rng);
    const double r = 0.2 + 0.5 * (u(rng) + 1) / 2;
    const double rr = r - tol;
    double p[3] = {1.5 * u(rng), 1.5 * u(rng), 0.5 * u(rng)};
    uint8_t flag = 7;
    // The cylinder stands at p.z + tol and reaches up.
    NC_Dome_CylinderHits(&d, p, 1, r, tol, &flag);
    const double bottom = p[2] + tol;
    bool inside = false, allOut = true;
    Samples(d, k, [&](const double* q) {
      const double dxy = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (dxy < rr - slack && q[2] > bottom + slack) inside = true;
      if (!(dxy > rr + slack || q[2] < bottom - slack)) allOut = false;
    });
    if (inside) {
      EXPECT_EQ(flag, 1) << "cylinder trial " << trial;
      ++mustHit[0];
    }
    if (allOut) {
      EXPECT_EQ(flag, 0) << "cylinder trial " << trial;
      ++mustMiss[0];
    }
    // The sphere about p.
    flag = 7;
    NC_Dome_SphereHits(&d, p, 1, r, tol, &flag);
    inside = false;
    allOut = true;
    Samples(d, k, [&](const double* q) {
      const double dd = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                  (q[2] - p[2]) * (q[2] - p[2]));
      if (dd < rr - 0.03) inside = true;
      if (!(dd > rr + 0.03)) allOut = false;
    });
    if (inside) {
      EXPECT_EQ(flag, 1) << "sphere trial " << trial;
      ++mustHit[1];
    }
    if (allOut) {
      EXPECT_EQ(flag, 0) << "sphere trial " << trial;
      ++mustMiss[1];
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(mustHit[i], 40) << i;
    EXPECT_GT(mustMiss[i], 40) << i;
  }
}

// The uphill side of the circle reaches over the triangle while the axis stands beside it.
TEST_F(KernelDomes, ACylinderBesideARisingTriangleIsHitWhereTheCircleReachesOverIt) {
  // The plane z = x (normal (-1, 0, 1) / sqrt 2) over x in [0.5, 3]; axis at the origin, r 1.
  const NC_Dome d = Make({0.5, -3, 0.5}, {3, 0, 3}, {0.5, 3, 0.5});
  const double tol = 0.001;
  // The circle meets the near edge at height 0.5 and reaches x = 1 - tol over the triangle.
  for (const auto& [z, hit] : std::vector<std::pair<double, int>>{{0.4, 1}, {0.6, 1}, {0.95, 1}, {1.05, 0}}) {
    const double p[3] = {0, 0, z - tol};
    uint8_t flag = 9;
    NC_Dome_CylinderHits(&d, p, 1, 1, tol, &flag);
    EXPECT_EQ(flag, hit) << z;
  }
  // Axis inside, uphill point beyond the far corner: the triangle's own top (z 3) decides.
  const NC_Dome small = Make({0, -0.1, 0}, {0.2, 0, 0.2}, {0, 0.1, 0});
  const double q[3] = {0.05, 0, 0.25};
  uint8_t flag = 1;
  NC_Dome_CylinderHits(&small, q, 1, 1, tol, &flag);
  EXPECT_EQ(flag, 0);  // the plane rises to z 1.05 within the circle, the triangle only to 0.2
}

TEST_F(KernelDomes, DegenerateCasesOfTheFlagTests) {
  const double tol = 0.001;
  const NC_Dome flat = Make({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  // Entirely below the cylinder's bottom: every flag cleared.
  std::vector<double> pts = {1, 1, 0.5, 2, 0.5, 0.5, 9, 9, 0.5};
  std::vector<uint8_t> flags = {1, 1, 1};
  NC_Dome_CylinderHits(&flat, pts.data(), 3, 0.5, tol, flags.data());
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 0}));
  // Points just above it: the level face counts where the axis stands on it.
  pts = {1, 1, -0.01, 5, 5, -0.01, 4.3, 0.1, -0.01};
  NC_Dome_CylinderHits(&flat, pts.data(), 3, 0.5, tol, flags.data());
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 1}));  // the third through the corner (4, 0)
  // A radius within the tolerance is the under-the-plane test; a flag set before stays set.
  pts = {1, 1, -0.01, 5, 5, -0.01, 1, 1, -0.0005};
  flags = {0, 1, 0};
  NC_Dome_CylinderHits(&flat, pts.data(), 3, tol, tol, flags.data());
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 0}));  // 0.0005 under is within the tolerance
  flags = {0, 1, 0};
  EXPECT_TRUE(NC_Dome_BelowPoints(&flat, pts.data(), 3, tol, flags.data()));
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 0}));
  flags = {0, 1, 0};
  const double above[3] = {1, 1, 0.5};
  EXPECT_FALSE(NC_Dome_BelowPoints(&flat, above, 1, tol, flags.data()));
  EXPECT_EQ(flags[0], 0);
  // A vertical dome: through a corner or an edge only.
  const NC_Dome wall = Make({0, -1, 0}, {0, 1, 0}, {0, 0, 2});
  struct Case {
    double x, y, z, r;
    int hit;
  } cases[] = {{0.3, 0, 1.9, 0.5, 1},    // corner C inside the circle and above
               {0.3, 0, 2.1, 0.5, 0},    // above the wall
               {0.6, 0, 0, 0.5, 0},      // the wall's plane beyond the radius
               {0.3, 0.8, 0.1, 0.5, 1},  // edge BC enters the circle above the bottom
               {0.3, 0.8, 1.1, 0.5, 1},  // BC enters at y 0.401, z 1.198
               {0.3, 0.8, 1.3, 0.5, 0}}; // the edge runs lower there than the bottom
  for (const Case& c : cases) {
    const double p[3] = {c.x, c.y, c.z};
    uint8_t flag = 5;
    NC_Dome_CylinderHits(&wall, p, 1, c.r, tol, &flag);
    EXPECT_EQ(flag, c.hit) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(KernelDomes, TheLowerTorusAndItsCylinderLimit) {
  const double tol = 0.001;
  const NC_Dome flat = Make({-4, -4, 0}, {4, -4, 0}, {0, 4, 0});
  struct Case {
    double z;
    int hit;
  } cases[] = {{0.05, 1},    // the tube reaches 0.1 below its centre ring
               {0.098, 1},
               {0.12, 0},    // the lower torus ends above the dome
               {-0.05, 0}};  // the dome lies above the ring: only the lower half counts
  for (const Case& c : cases) {
    const double p[3] = {0, 0, c.z};
    uint8_t flag = 3;
    NC_Dome_TorusHits(&flat, p, 1, 0.5, 0.1, tol, &flag);
    EXPECT_EQ(flag, c.hit) << c.z;
  }
  // A tube below the tolerance: the cylinder of the ring radius, point for point.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const NC_Dome d = RandomDome(rng);
    std::vector<double> pts;
    const double z = 0.5 * u(rng);
    for (int i = 0; i < 8; ++i) pts.insert(pts.end(), {1.5 * u(rng), 1.5 * u(rng), z});
    std::vector<uint8_t> a(8, 9), b(8, 9);
    NC_Dome_TorusHits(&d, pts.data(), 8, 0.4, tol / 2, tol, a.data());
    NC_Dome_CylinderHits(&d, pts.data(), 8, 0.4, tol, b.data());
    ASSERT_EQ(a, b) << trial;
  }
}

TEST_F(KernelDomes, BoxesAndContainment) {
  const NC_Dome d = Make({0, 0, 0}, {2, 0, 1}, {0, 2, 1});
  struct Case {
    NC_Box2 box;
    double tol;
    bool touches;
  } cases[] = {{{0.5, 0.5, 0.6, 0.6}, 0, true},     // inside the triangle
               {{-1, -1, 3, 3}, 0, true},           // around it
               {{1.1, 1.1, 2, 2}, 0, false},        // beyond the hypotenuse, inside its box
               {{1.0, 1.0, 2, 2}, 0, true},         // its corner on the hypotenuse
               {{1.02, 1.02, 2, 2}, 0.05, true},    // within the tolerance of it
               {{-0.5, 0.5, 0.5, 0.6}, 0, true},    // across the edge CA, no corner inside
               {{3, 0, 4, 1}, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(NC_Dome_TouchesBox(&d, &c.box, c.tol), c.touches) << c.box.xmin;
  const double onEdge[3] = {1, 0, 0.5}, out[3] = {1.01, 1, 0};
  EXPECT_TRUE(NC_Dome_ContainsXY(&d, onEdge));
  EXPECT_FALSE(NC_Dome_ContainsXY(&d, out));
  const double inPlane[3] = {0.5, 0.5, 0.5};
  EXPECT_TRUE(NC_Dome_Contains3D(&d, inPlane));
  EXPECT_EQ(d.state, 0);
  NC_Dome e;
  NC_Dome_Init(&e);
  EXPECT_EQ(e.state, 2);
  EXPECT_EQ(uint32_t(e.tag), 0x80000000u);
  NC_Dome_Copy(&e, &d);
  EXPECT_EQ(std::memcmp(&e, &d, sizeof d), 0);
}

}  // namespace
