// Closest approach of two splines, against the closed forms of lines and circles: the common
// perpendicular of skew lines, a circle's points nearest a line across or through it.
#include "pathdata/curves/curve_approach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::StraightCubic;
using Geom::Spline;

class CurveApproachTest : public CurveTest {};

TEST_F(CurveApproachTest, SkewLinesMeetAlongTheirCommonPerpendicular) {
  // a along x from -1 to 4, b through (0, -1, 2) along (1, 1, 0): the perpendicular joins
  // (1, 0, 0) and (1, 0, 2).
  const Spline a = StraightCubic({-1, 0, 0}, {4, 0, 0});
  const Spline b = StraightCubic({0, -1, 2}, {2, 1, 2}, 2);
  std::vector<CurveApproach> out;
  ASSERT_EQ(ClosestApproach(a, b, out, 1e-7), 1);
  EXPECT_NEAR(out[0].t, 0.4, 1e-6);
  EXPECT_NEAR(out[0].u, 0.5, 1e-6);
  EXPECT_NEAR(out[0].distance, 2, 1e-7);
}

TEST_F(CurveApproachTest, PlacesOfACircleNearALineComeNearestFirstThenAlongTheCircle) {
  struct Case {
    const char* what;
    TPt3d from, to;
    std::vector<double> t, distance;
  };
  const std::vector<Case> cases = {
      // Through the circle's point (0, 2, 0), a quarter of the way round.
      {"a line through the circle", {0, 2, -1}, {0, 2, 3}, {0.25}, {0}},
      // Above the diameter along x: (2, 0) and (-2, 0) are both one away.
      {"a line above a diameter", {-3, 0, 1}, {3, 0, 1}, {0, 0.5}, {1, 1}},
      // Beside the circle at x = 5, its nearest point (2, 0) first and the far one last.
      {"a line beside it", {5, -4, 0}, {5, 4, 0}, {0}, {3}},
  };
  const Spline circle = Circle(2, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CurveApproach> out;
    ClosestApproach(circle, StraightCubic(c.from, c.to), out, 1e-7);
    ASSERT_GE(out.size(), c.t.size());
    for (size_t i = 0; i < c.t.size(); ++i) {
      // A closed circle's start is also its end.
      EXPECT_NEAR(std::fmod(out[i].t + 1e-9, 1.0), c.t[i], 1e-5) << i;
      EXPECT_NEAR(out[i].distance, c.distance[i], 1e-6) << i;
    }
    for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i].distance, out[i - 1].distance - 1e-7);
  }
}

TEST_F(CurveApproachTest, ParallelLinesGiveTheirFirstPointAndNoCurveGivesNothing) {
  const Spline a = StraightCubic({0, 0, 0}, {3, 0, 0}, 3);
  const Spline b = StraightCubic({-1, 0.5, 0}, {5, 0.5, 0});
  std::vector<CurveApproach> out;
  ASSERT_EQ(ClosestApproach(a, b, out, 1e-7), 1);
  EXPECT_NEAR(out[0].t, 0, 1e-9);
  EXPECT_NEAR(out[0].distance, 0.5, 1e-9);
  EXPECT_EQ(ClosestApproach(Spline(), b, out, 1e-7), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ClosestApproach(a, Spline(), out, 1e-7), 0);
}

}  // namespace
