/*
 * Compares clipping, arc boxes, quadrants, line and plane meetings and screen scaling with values
 * worked out by hand. The clip and extent functions write into their arguments, so a test hands
 * over working copies or fresh boxes and then compares what came back. Tables of named cases drive
 * the rectangle and arc tests, and a failing check prints the case name. Screen lengths depend on
 * metrics that have to be set before the conversions are called.
 */
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Clipping, SegmentsAgainstARectangle) {
  const Rect r{10, 0, 20, 100};  // top, left, bottom, right
  struct Case {
    const char* what;
    TPt3d a, b;
    bool visible;
    TPt3d ea, eb;
  } cases[] = {
      {"inside", {10, 12, 5}, {90, 18, 6}, true, {10, 12, 5}, {90, 18, 6}},
      {"left of it", {-20, 12, 0}, {-5, 18, 0}, false, {}, {}},
      {"across", {-50, 15, 3}, {150, 15, 7}, true, {0, 15, 3}, {100, 15, 7}},
      {"corner region", {-10, 5, 0}, {5, -10, 0}, false, {}, {}},
  };
  for (const Case& c : cases) {
    // The clip moves the end points in place, so it works on copies and the table row stays
    // intact. In the "across" row x is cut to 0 and 100 while z stays 3 and 7.
    TPt3d a = c.a, b = c.b;
    EXPECT_EQ(ClipSegmentToRect(a, b, r), c.visible) << c.what;
    if (!c.visible) continue;
    EXPECT_NEAR(a.x, c.ea.x, 1e-12) << c.what;
    EXPECT_NEAR(a.y, c.ea.y, 1e-12) << c.what;
    EXPECT_EQ(a.z, c.ea.z) << c.what;  // plan clip keeps z
    EXPECT_NEAR(b.x, c.eb.x, 1e-12) << c.what;
    EXPECT_EQ(b.z, c.eb.z) << c.what;
  }
}

TEST(Clipping, ThreeDClipInterpolatesZ) {
  CBox3d box;
  box.min = {0, 0, -5};
  box.max = {10, 10, 5};
  // The cut at x = 0 lies 40 % of the way from a to b.
  TPt3d a{-4, 5, 0}, b{6, 5, 10};
  // The cut gives z = 0 + 0.4 * 10 = 4, whereas ClipSegmentToBox2d below leaves z at 0 for the
  // same segment.
  ASSERT_TRUE(ClipSegment3dToBox2d(a, b, box));
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(a.z, 4, 1e-12);
  TPt3d c{-4, 5, 0}, d{6, 5, 10};
  ASSERT_TRUE(ClipSegmentToBox2d(c, d, box));
  EXPECT_EQ(c.z, 0);
  // x = -1 is below 0 and y = 11 is above 10, so the bits of two sides are combined.
  EXPECT_EQ(OutCodeBoxXY(-1, 11, box), 1 | 8);
}

// The centre stays at the origin and the radius comes from the start alone, so the end has to be
// given at the same distance. A dir of 1 runs counter-clockwise, 0 clockwise.
trCircle Arc(double sx, double sy, double ex, double ey, uint32_t dir) {
  trCircle c{};
  c.start[0] = sx;
  c.start[1] = sy;
  c.end[0] = ex;
  c.end[1] = ey;
  c.radius = std::hypot(sx, sy);
  c.dir = dir;
  return c;
}

TEST(Clipping, ArcExtents) {
  const double a = std::sqrt(0.5);
  struct Case {
    const char* what;
    trCircle arc;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {"ccw quarter", Arc(1, 0, 0, 1, 1), 0, 0, 1, 1},
      {"cw three quarters", Arc(1, 0, 0, 1, 0), -1, -1, 1, 1},
      {"short way in quadrant 1", Arc(a * 1.2 / 1.2, a, 0.5, std::sqrt(0.75), 1), 0.5, a, a,
       std::sqrt(0.75)},
      {"long way in quadrant 1", Arc(a, a, 0.5, std::sqrt(0.75), 0), -1, -1, 1, 1},
      {"full circle", Arc(1, 0, 1, 0, 1), -1, -1, 1, 1},
  };
  // The box grows beyond the two ends only where the arc passes an axis point of the circle. From
  // 45 to 60 degrees it passes none; the long way round passes four. Equal start and end mean a
  // full turn, not an empty arc.
  for (const Case& c : cases) {
    CBox3d box;
    ArcExtents(c.arc, box);
    EXPECT_NEAR(box.min.x, c.minX, 1e-12) << c.what;
    EXPECT_NEAR(box.min.y, c.minY, 1e-12) << c.what;
    EXPECT_NEAR(box.max.x, c.maxX, 1e-12) << c.what;
    EXPECT_NEAR(box.max.y, c.maxY, 1e-12) << c.what;
  }
  trCircle rising = Arc(1, 0, 0, 1, 1);
  rising.start[2] = 2;
  rising.end[2] = 5;
  CBox3d box;
  ArcExtentsWithZGrown(rising, box, 0.5);
  EXPECT_EQ(box.min.z, 1.5);
  EXPECT_EQ(box.max.z, 5.5);
  EXPECT_EQ(box.min.x, -0.5);
}

TEST(Clipping, Quadrants) {
  const TPt3d o{0, 0, 0};
  int32_t on = -1;
  // Points on an axis go to the next quadrant counter-clockwise, except that +x stays in 1; the
  // centre itself counts as 4.
  EXPECT_EQ(QuadrantOf({0, 2, 0}, o, &on), 2);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(QuadrantOf(o, o, &on), 4);
  EXPECT_EQ(QuadrantOf({1, 0, 0}, o, nullptr), 1);
  EXPECT_EQ(QuadrantOf({-1, 0, 0}, o, nullptr), 3);
  EXPECT_EQ(QuadrantOf({-1, -1, 0}, o, &on), 3);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(QuadrantOf({1, -1, 0}, o, nullptr), 4);
}

TEST(Clipping, LinesAndPlanes) {
  TPt3d out;
  // The line is unbounded: it meets the plane at z = 3, past the 2 given for it.
  EXPECT_TRUE(LinePlaneIntersect({{0, 0, 0}, {0, 0, 2}}, {{0, 0, 3}, {0, 0, 1}}, out));
  EXPECT_EQ(out.z, 3);
  EXPECT_FALSE(LinePlaneIntersect({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 3}, {0, 0, 1}}, out));
  EXPECT_FALSE(SegmentPlaneIntersect(trLineGeo{{0, 0, 0}, {1, 1, 0}}, {{0, 0, 3}, {0, 0, 1}}, out));
  // The point of line 2 nearest line 1 (x axis) for line 2 along z through (0, 1, 0)... at z = 0.
  ASSERT_TRUE(NearestPointBetweenLines(PointDir{{0, 0, 0}, {1, 0, 0}}, PointDir{{0, 1, 5}, {0, 0, 1}}, out));
  EXPECT_NEAR(out.z, 0, 1e-12);
  EXPECT_FALSE(NearestPointBetweenLines(PointDir{{0, 0, 0}, {1, 0, 0}}, PointDir{{0, 1, 0}, {2, 0, 0}}, out));
  EXPECT_FALSE(NearestPointBetweenLines({0, 0, 0}, {1, 0, 0}, PointDir{{0, 1, 0}, {0, 0, 0}}, out));
}

TEST(Clipping, LineToBoxTakesTheMiddleCrossings) {
  CBox3d box;
  box.min = {0, 0, 0};
  box.max = {10, 4, 2};
  trLineGeo seg{{1, 1, 1}, {2, 1.5, 1}};
  std::vector<TPt3d> pts;
  // The planes are met at x = -1, 0, 7 and 10; the z planes run parallel and add nothing. The
  // middle two bound the part inside the box, so the short segment is lengthened to them.
  EXPECT_EQ(LineBoxPlaneCrossings(box, seg, pts), 4);
  ClipLineToBox(seg, 0, box);
  // y = 0.5 + x / 2 enters at x = 0 (y 0.5) and leaves at y = 4 (x 7).
  EXPECT_NEAR(seg.start.x, 0, 1e-12);
  EXPECT_NEAR(seg.start.y, 0.5, 1e-12);
  EXPECT_NEAR(seg.end.x, 7, 1e-12);
  EXPECT_NEAR(seg.end.y, 4, 1e-12);
  EXPECT_EQ(seg.end.z, 1);
}

TEST(Clipping, ScreenLengths) {
  SetScreenMetrics(96, 120, 2);
  // 120 / 2 = 60 pixels make one model unit.
  EXPECT_DOUBLE_EQ(ModelToPixels(1), 60);
  EXPECT_DOUBLE_EQ(PixelsToModel(60), 1);
  // The metrics outlive the test, so they are set to an even 1:1 ratio for whatever runs next.
  SetScreenMetrics(96, 96, 1);
}

}  // namespace
