// The turning plane of selected curves: the path data's curve stepper feeds the geometry's search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/curve_data.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/tests/wg_test_support.h"

namespace {

class TurningCurves : public wgtest::CurveDocTest {
 protected:
  void SetUp() override {
    wgtest::CurveDocTest::SetUp();
    if (HasFatalFailure()) return;
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    savedAccuracy_ = xAccuracy;
    xAccuracy = 0.0001;  // curve points every 0.02 at most off the curve
  }
  void TearDown() override {
    xAccuracy = savedAccuracy_;
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    wgtest::CurveDocTest::TearDown();
  }

  // Quadratic Bezier through three control points, in the current CS.
  GeoRef Curve(TPt3d a, TPt3d b, TPt3d c) {
    StoredSpline s;
    s.degree = 2;
    s.knots = {{0, 2}, {1, 2}};
    s.ctrl = {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}, {c.x, c.y, c.z, 1}};
    return MakeGeoRef(CreateCurve(wg_, s), kGeoCurve);
  }
  GeoRef Line(TPt3d a, TPt3d b) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  }
  static void Select(const GeoRef& r) { ASSERT_TRUE(GetGeoSelectList().Add(r, false)); }

  double savedAccuracy_ = 0;
};

TEST_F(TurningCurves, ASelectedCurveGivesThePlaneItLiesIn) {
  // Bulging in Z within the plane x = y; its ends alone lie on one vertical through (1, 1).
  const GeoRef c = Curve({1, 1, 0}, {3, 3, 4}, {1, 1, 8});
  Select(c);
  std::vector<TPt3d> pts;
  ASSERT_TRUE(SelectedPointsInWP(1, pts));
  ASSERT_GT(pts.size(), 3u);
  EXPECT_NEAR(pts.front().x, 1, 1e-9);
  EXPECT_NEAR(pts.front().z, 0, 1e-9);
  EXPECT_NEAR(pts.back().z, 8, 1e-9);
  for (const TPt3d& p : pts) {
    EXPECT_NEAR(p.x, p.y, 1e-9);
    // On the curve: x = 1 + 4t(1 - t) where z = 8t.
    const double t = p.z / 8;
    EXPECT_NEAR(p.x, 1 + 4 * t * (1 - t), 1e-9);
  }
  TPt3d n{};
  ASSERT_TRUE(GetTurningPlaneNormal(1, n));
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(std::fabs(n.x), h, 1e-9);
  EXPECT_NEAR(n.x, -n.y, 1e-9);
  EXPECT_EQ(n.z, 0);

  // Without the stepper a curve adds nothing, and a lone curve gives no plane.
  SetCurveSplineHooks({});
  pts.clear();
  EXPECT_FALSE(SelectedPointsInWP(1, pts));
  EXPECT_FALSE(GetTurningPlaneNormal(1, n));
}

TEST_F(TurningCurves, PointsThenCurvePointsThenLineEnds) {
  // Selected in the reverse of the order they are read in.
  const GeoRef l = Line({7, 0, 0}, {7, 2, 0});
  const GeoRef c = Curve({4, 0, 0}, {5, 0, 1}, {6, 0, 0});
  const GeoRef p = Point(2, 0, 0);
  Select(l);
  Select(c);
  Select(p);
  std::vector<TPt3d> pts;
  ASSERT_TRUE(SelectedPointsInWP(1, pts));
  ASSERT_GE(pts.size(), 5u);
  EXPECT_NEAR(pts[0].x, 2, 1e-12);
  EXPECT_NEAR(pts[1].x, 4, 1e-9);
  for (size_t i = 1; i + 2 < pts.size(); ++i) {
    EXPECT_GE(pts[i].x, 4 - 1e-9);
    EXPECT_LE(pts[i].x, 6 + 1e-9);
  }
  EXPECT_NEAR(pts[pts.size() - 3].x, 6, 1e-9);
  EXPECT_NEAR(pts[pts.size() - 2].y, 0, 1e-12);
  EXPECT_NEAR(pts.back().x, 7, 1e-12);
  EXPECT_NEAR(pts.back().y, 2, 1e-12);
  // The point and the curve's start fix the plane y = 0 before the line is reached.
  TPt3d n{};
  ASSERT_TRUE(GetTurningPlaneNormal(1, n));
  EXPECT_NEAR(n.x, 0, 1e-12);
  EXPECT_NEAR(n.y, 1, 1e-12);
}

}  // namespace
