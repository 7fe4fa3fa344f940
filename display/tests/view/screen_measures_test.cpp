/*
 * Checks the measures that link model units to screen pixels: lengths, distances, nearest segment
 * ends, and hits on arcs by a point or a rectangle. The expected numbers rest on the view the
 * fixture sets up, zoom 8 with the world origin at pixel (100, 75).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/screen_measures.h"

namespace {

using geowin::GeoWindowTest;

class ScreenMeasuresTest : public GeoWindowTest {};

TEST_F(ScreenMeasuresTest, PixelLengthsFollowTheZoomInAnyView) {
  // Zoom 8: 10 pixels are 1.25 units, also in a view turned out of the screen plane.
  EXPECT_NEAR(PixelsToModelLength(10), 1.25, 1e-12);
  CurrentView().zoom = 20;
  const double a = 0.3;
  CurrentView().orientation.m[1][1] = std::cos(a);
  CurrentView().orientation.m[1][2] = -std::sin(a);
  CurrentView().orientation.m[2][1] = std::sin(a);
  CurrentView().orientation.m[2][2] = std::cos(a);
  // The terms were written directly, so the matrix is classified again and the cached view
  // matrices are dropped before measuring.
  ClassifyMatrix(CurrentView().orientation);
  ClearViewMatrixCache();
  EXPECT_NEAR(PixelsToModelLength(35), 35.0 / 20, 1e-12);
}

TEST_F(ScreenMeasuresTest, ScreenDistanceAndItsOffScreenFlag) {
  // Starts true so that the check below shows the call clears it.
  bool off = true;
  // The 3-4-5 triangle gives 5 units, which is 40 pixels at zoom 8.
  EXPECT_NEAR(ScreenDistance({0, 0, 0}, {3, 4, 0}, &off), 40, 1e-9);
  EXPECT_FALSE(off);
  // Depth does not count in a top view.
  EXPECT_NEAR(ScreenDistance({0, 0, 0}, {0, 0, 9}, &off), 0, 1e-9);
  ScreenDistance({0, 0, 0}, {5000, 0, 0}, &off);
  EXPECT_TRUE(off);
}

TEST_F(ScreenMeasuresTest, TheNearerSegmentEnd) {
  const trLineGeo s{{0, 0, 0}, {10, 0, 5}};
  EXPECT_EQ(NearestSegmentEnd(s, {2, 3, 0}), s.start);
  EXPECT_EQ(NearestSegmentEnd(s, {12, -1, 0}), s.end);
  // The tie holds only on the screen, where both ends are 5 across and 7 down; counting the end's
  // depth of 5 would make the start nearer.
  EXPECT_EQ(NearestSegmentEnd(s, {5, 7, 0}), s.start) << "a tie keeps the start";
}

TEST_F(ScreenMeasuresTest, ArcsNearPointsAndCrossingRectangles) {
  // A quarter arc of radius 4 counter-clockwise from (4, 0) to (0, 4).
  trCircleGeo arc;
  arc.centre = {0, 0, 0};
  arc.radius = 4;
  arc.start = {4, 0, 0};
  arc.end = {0, 4, 0};
  arc.direction = 1;
  const double r45 = 4 / std::sqrt(2.0);
  // The flag chooses between the arc from start to end (true) and the whole circle (false).
  EXPECT_TRUE(ArcNearPoint(arc, true, {r45, r45, 0}, 0.01));
  EXPECT_FALSE(ArcNearPoint(arc, true, {-r45, -r45, 0}, 0.01)) << "outside the sweep";
  EXPECT_TRUE(ArcNearPoint(arc, false, {-r45, -r45, 0}, 0.01)) << "on the circle";
  EXPECT_FALSE(ArcNearPoint(arc, true, {r45 + 0.1, r45, 0}, 0.01)) << "off the circle";
  // On the screen the arc passes (100 + 32 cos t, 75 - 32 sin t).
  const int16_t cs = GetDisplayCS();
  // A 4-pixel square around the arc's middle, as 32 cos 45 degrees is about 23; the next one
  // mirrors it through the centre, where only the whole circle passes.
  const Rect on{int16_t(75 - 23 - 2), int16_t(100 + 23 - 2), int16_t(75 - 23 + 2), int16_t(100 + 23 + 2)};
  const Rect behind{int16_t(75 + 23 - 2), int16_t(100 - 23 - 2), int16_t(75 + 23 + 2), int16_t(100 - 23 + 2)};
  // Lies within 8 pixels of the centre, well inside the radius of 32, so the outline never touches
  // it.
  const Rect inside{70, 95, 80, 105};
  EXPECT_TRUE(ArcCrossesRect(arc, true, cs, on));
  EXPECT_FALSE(ArcCrossesRect(arc, true, cs, behind));
  EXPECT_TRUE(ArcCrossesRect(arc, false, cs, behind)) << "the whole circle";
  EXPECT_FALSE(ArcCrossesRect(arc, false, cs, inside));
}

}  // namespace
