// The spun outline as a point list: a test-kit block about an axis through its middle, parallel
// to its edges, sweeps the rectangle from the axis out to its half diagonal along its length.
// The rectangle is worked out from the block's dimensions; the plane and side the points lie on
// follow from the documented choice of view (z, then y, then x).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class SpunOutlinePoints : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    BiFacetToleranceDefault(1e-4);
  }
};

TEST_F(SpunOutlinePoints, ABlockAboutItsMiddleGivesOneClosedRectangleOnTheDocumentedSide) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.04, 0.06});
  ASSERT_NE(block, 0u);
  const double tol = 2.5e-5;
  struct Case {
    const char* what;
    CBiPoint P;
    CBiUnitVector V;
    CBiVector W;          // the side the outline lies on: view x axis
    double a0, a1, r1;
  } cases[] = {
      {"about X, in the XY plane above the axis", {0, 0.02, 0.03}, CBiUnitVector(1, 0, 0), {0, 1, 0}, 0, 0.02,
       std::hypot(0.02, 0.03)},
      {"about Z, in the XZ plane on the side of +X", {0.01, 0.02, 0}, CBiUnitVector(0, 0, 1), {1, 0, 0}, 0, 0.06,
       std::hypot(0.01, 0.02)},
      {"about -Y, seen along Z: on the side of +X", {0.01, 0.04, 0.03}, CBiUnitVector(0, -1, 0), {1, 0, 0}, 0, 0.04,
       std::hypot(0.01, 0.03)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CBiPoint> pts{CBiPoint(9, 9, 9)};
    ASSERT_EQ(BiMakeSpunOutline(block, c.P, c.V, &pts), 0) << BiError();
    ASSERT_GE(pts.size(), 5u);
    // One loop, closed by its first point repeated: no other point comes back to it.
    const CBiPoint& f = pts.front();
    EXPECT_NEAR(std::hypot(pts.back().x - f.x, pts.back().y - f.y, pts.back().z - f.z), 0, 1e-15);
    for (size_t i = 1; i + 1 < pts.size(); ++i)
      EXPECT_GT(std::hypot(pts[i].x - f.x, pts[i].y - f.y, pts[i].z - f.z), 1e-12) << "a second loop at " << i;
    std::vector<std::pair<double, double>> ar;
    for (const CBiPoint& p : pts) {
      const double dx = p.x - c.P.x, dy = p.y - c.P.y, dz = p.z - c.P.z;
      const double a = dx * c.V.x + dy * c.V.y + dz * c.V.z, r = dx * c.W.x + dy * c.W.y + dz * c.W.z;
      // In the half-plane: nothing across V and W, and r not below the axis.
      EXPECT_LT(std::hypot(dx - a * c.V.x - r * c.W.x, dy - a * c.V.y - r * c.W.y, dz - a * c.V.z - r * c.W.z), 1e-9);
      EXPECT_GE(r, -tol);
      // On the rectangle's boundary.
      const double in = std::min({a - c.a0, c.a1 - a, r, c.r1 - r});
      EXPECT_LE(std::fabs(in), tol) << a << ", " << r;
      ar.push_back({a, r});
    }
    double area = 0;
    for (size_t i = 0; i + 1 < ar.size(); ++i) area += ar[i].first * ar[i + 1].second - ar[i + 1].first * ar[i].second;
    EXPECT_NEAR(std::fabs(area) / 2, (c.a1 - c.a0) * c.r1, 2 * (c.a1 - c.a0 + c.r1) * tol);
  }
}

TEST_F(SpunOutlinePoints, NoListOrNoBodyIsRefusedAndLeavesTheListEmpty) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.04, 0.06});
  EXPECT_NE(BiMakeSpunOutline(block, {0, 0, 0}, CBiUnitVector(0, 0, 1), nullptr), 0);
  std::vector<CBiPoint> pts{CBiPoint(1, 2, 3)};
  EXPECT_NE(BiMakeSpunOutline(CBiId(uint64_t(block) + 999), {0, 0, 0}, CBiUnitVector(0, 0, 1), &pts), 0);
  EXPECT_TRUE(pts.empty());
  EXPECT_NE(BiError(), 0);
}

}  // namespace
