#include "geometry/nearest_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geo_helpers.h"

namespace {

constexpr double kEps = 1e-9;

trCircleGeo Arc(TPt3d s, TPt3d e, double r, TPt3d c, int dir) {
  trCircleGeo a;
  a.start = s;
  a.end = e;
  a.radius = r;
  a.centre = c;
  a.direction = dir;
  return a;
}

TEST(NearestPointTest, OnALineFollowsItsSlope) {
  TPt3d out;
  NearestPointOnLine({{0, 0, 0}, {10, 0, 10}}, {4, 3, 99}, out);
  EXPECT_NEAR(out.x, 4, kEps);
  EXPECT_NEAR(out.y, 0, kEps);
  EXPECT_NEAR(out.z, 4, kEps);
  // Beyond the end the line goes on, and so does z.
  NearestPointOnLine({{0, 0, 0}, {10, 0, 10}}, {12, -1, 0}, out);
  EXPECT_NEAR(out.x, 12, kEps);
  EXPECT_NEAR(out.z, 12, kEps);
  // On the line itself, and on a slanted line.
  NearestPointOnLine({{0, 0, 0}, {10, 0, 10}}, {3, 0, 0}, out);
  EXPECT_NEAR(out.x, 3, kEps);
  NearestPointOnLine({{0, 0, 0}, {4, 4, 0}}, {0, 4, 0}, out);
  EXPECT_NEAR(out.x, 2, kEps);
  EXPECT_NEAR(out.y, 2, kEps);
  // A line without direction: its start with the point's z.
  NearestPointOnLine({{1, 2, 3}, {1, 2, 8}}, {5, 5, 7}, out);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 2);
  EXPECT_EQ(out.z, 7);
}

TEST(NearestPointTest, OnAnArc) {
  const trCircleGeo quarter = Arc({2, 0, 0}, {0, 2, 0}, 2, {0, 0, 3}, 1);
  TPt3d out;
  NearestPointOnArc(quarter, true, {0, 0, 3}, out);  // the centre: the start along the arc
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.z, 0);
  NearestPointOnArc(quarter, false, {0, 0, 9}, out);  // otherwise +x at the centre's z
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 0);
  EXPECT_EQ(out.z, 3);
  NearestPointOnArc(quarter, true, {5, 5, 7}, out);
  EXPECT_NEAR(out.x, std::sqrt(2.0), kEps);
  EXPECT_EQ(out.z, 7);  // a flat arc keeps the point's z
  // A helix from z 0 to z 1: half way along at half the height.
  trCircleGeo helix = quarter;
  helix.end.z = 1;
  NearestPointOnArc(helix, true, {5, 5, 7}, out);
  EXPECT_NEAR(out.z, 0.5, kEps);
  NearestPointOnArc(helix, false, {5, 5, 7}, out);
  EXPECT_EQ(out.z, 7);
  NearestPointOnArc(helix, true, {9, 0, 7}, out);  // at the start: z not interpolated
  EXPECT_EQ(out.z, 7);
}

TEST(NearestPointTest, ScreenFormsNeedTheView) {
  TPt3d out{1, 2, 3};
  EXPECT_FALSE(NearestPointOnLineFromScreen({{0, 0, 0}, {1, 0, 0}}, 1, {10, 10}, out));
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(ScreenToGridPoint({10, 10}, 0, out), nullptr);
}

// A view of zoom 10 with the origin at pixel (100, 100), y up; "turned" shows x across and z up.
bool gTurned = false;
int16_t gCS = 0;
ScreenViewHooks TestView() {
  ScreenViewHooks v;
  v.setDisplayCS = [](int16_t cs) { gCS = cs; };
  v.currentCS = [] { return int16_t(7); };
  v.screenToWorld = [](Point pt, double depth, TPt3d* out) {
    *out = TPt3d{(pt.h - 100) / 10.0, (100 - pt.v) / 10.0, depth};
    return true;
  };
  v.isViewUnrotated = [] { return !gTurned; };
  v.worldToView = [](TPt3d* p) {
    const double x = 100 + 10 * p->x, y = 100 - 10 * (gTurned ? p->z : p->y);
    p->x = x;
    p->y = y;
  };
  return v;
}

TEST(NearestPointTest, ScreenFormsThroughTheView) {
  SetScreenViewHooks(TestView());
  TPt3d out;
  gTurned = false;
  // The click at pixel (140, 70) is the point (4, 3): nearest on the x axis line is (4, 0).
  ASSERT_TRUE(NearestPointOnLineFromScreen({{0, 0, 0}, {10, 0, 10}}, 3, Point{70, 140}, out));
  EXPECT_EQ(gCS, 3);
  EXPECT_NEAR(out.x, 4, kEps);
  EXPECT_NEAR(out.z, 4, kEps);
  // Turned: the parameter along the projected segment gives the 3-D point.
  gTurned = true;
  ASSERT_TRUE(NearestPointOnLineFromScreen({{0, 0, 0}, {10, 0, 10}}, 3, Point{50, 150}, out));
  EXPECT_NEAR(out.x, 5, kEps);
  EXPECT_NEAR(out.z, 5, kEps);
  // Seen end-on: out stays.
  TPt3d kept{9, 9, 9};
  EXPECT_FALSE(NearestPointOnLineFromScreen({{1, 0, 0}, {1, 5, 0}}, 3, Point{50, 150}, kept));
  EXPECT_EQ(kept.x, 9);
  gTurned = false;
  trCircleGeo circle;
  circle.centre = {0, 0, 0};
  circle.radius = 5;
  circle.start = circle.end = {5, 0, 2};
  ASSERT_TRUE(NearestPointOnArcFromScreen(circle, false, 4, Point{100, 200}, out));
  EXPECT_NEAR(out.x, 5, kEps);
  EXPECT_NEAR(out.z, 2, kEps);  // at the height of the circle's start
  ASSERT_NE(ScreenToGridPoint(Point{100, 125}, 1.5, out), nullptr);
  EXPECT_EQ(gCS, 7);
  EXPECT_NEAR(out.x, 2.5, kEps);  // no point entry running: not snapped
  EXPECT_NEAR(out.z, 1.5, kEps);
  SetScreenViewHooks(ScreenViewHooks{});
}

class GridSnapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetConstructionCommandQuery(nullptr);
    SetGridSpacing(0.1);
  }
};

TEST_F(GridSnapTest, RoundsOnlyDuringPointEntry) {
  static int command = 3;
  SetConstructionCommandQuery([] { return command; });
  SetGridSpacing(1);
  TPt3d p{-2.5, -2.5, 4};
  SnapToGrid(p);
  EXPECT_EQ(p.x, -3);  // half away from zero
  EXPECT_EQ(p.y, -2);  // half up
  EXPECT_EQ(p.z, 4);
  command = 15;
  p = {2.5, 0.49, 0};
  SnapToGrid(p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 0);
  command = 7;
  p = {2.5, 0.49, 0};
  SnapToGrid(p);
  EXPECT_EQ(p.x, 2.5);
  command = 3;
  SetGridSpacing(0.00001);  // within the tolerance of 0: no snapping
  SnapToGrid(p);
  EXPECT_EQ(p.y, 0.49);
  SetGridSpacing(1);
  p = {1e12, 0.7, 0};  // beyond the 32-bit range: x stays, y still snaps
  SnapToGrid(p);
  EXPECT_EQ(p.x, 1e12);
  EXPECT_EQ(p.y, 1);
  p = {3.3, 0, 0};
  SetGridSpacing(0.5);
  SnapToGrid(p);
  EXPECT_EQ(p.x, 3.5);
  SetConstructionCommandQuery(nullptr);  // a resting palette never snaps
  p = {3.3, 0, 0};
  SnapToGrid(p);
  EXPECT_EQ(p.x, 3.3);
}

TEST(GeoHelpersTest, LineAngleAndLength) {
  const trLineGeo down{{0, 0, 0}, {0, -2, 5}};
  EXPECT_DOUBLE_EQ(LineAngleXY(down), 270);
  EXPECT_DOUBLE_EQ(LineLengthXY(down), 2);
  EXPECT_EQ(GetConstructionZ(), 0);
  EXPECT_EQ(NullBodyId(), 0u);
}

}  // namespace
