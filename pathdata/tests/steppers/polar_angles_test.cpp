#include "pathdata/steppers/polar_angles.h"

#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace steptest;

namespace {

trMatrix Identity() {
  trMatrix m;
  return GetIdentityMatrix(m);
}

TEST(PolarAngles, AxisDistanceByKind) {
  const struct {
    CFeature f;
    double want;
  } cases[] = {
      {LineFeature({-1, 1, 0}, {1, 1, 0}), 1},
      {LineFeature({2, -5, 3}, {2, 5, -1}, kFeatRapid), 2},
      {CircleFeature(Circle({3, 4, 0}, 2, 0, 90, 1)), 3},
      {CircleFeature(Circle({0, 0, 0}, 2, 0, 90, 1)), 2},
      {LineFeature({-1, 0, 0}, {1, 0, 0}), 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(FeatureAxisDistance(c.f), c.want, 1e-12);
}

TEST(PolarAngles, AngleFromThePointAndOnTheAxisFromTheTangent) {
  const CFeature off = LineFeature({-1, 1, 0}, {1, 1, 0});
  double a = 0;
  ASSERT_TRUE(PolarAngleAt(off, 0, Identity(), false, a));
  EXPECT_NEAR(a, -135, 1e-9);
  ASSERT_TRUE(PolarAngleAt(off, 1, Identity(), false, a));
  EXPECT_NEAR(a, -45, 1e-9);
  // Through the axis: at the centre the reversed tangent (-1, 0) gives -180; forward gives 0.
  const CFeature through = LineFeature({-1, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(PolarAngleAt(through, 0.5, Identity(), false, a));
  EXPECT_NEAR(std::fabs(a), 180, 1e-9);
  EXPECT_NEAR(PolarAngleNear(through, 0.5, Identity(), false, false, -170), -180, 1e-9);
  EXPECT_NEAR(PolarAngleNear(through, 0.5, Identity(), false, false, 170), 180, 1e-9);
  EXPECT_NEAR(PolarAngleNear(through, 0.5, Identity(), true, false, 10), 0, 1e-9);
  // Plus a half turn, brought next to the reference.
  EXPECT_NEAR(PolarAngleNear(off, 1, Identity(), false, true, 100), 135, 1e-9);
  EXPECT_NEAR(PolarAngleNear(off, 1, Identity(), false, true, -200), -225, 1e-9);
  // The frame places the element: shifted by (0, -1) the line runs through the axis.
  trMatrix shift;
  TranslationMatrix(shift, {0, -1, 0});
  ASSERT_TRUE(PolarAngleAt(off, 0.25, shift, false, a));
  EXPECT_NEAR(a, -180, 1e-9);
  // A point element on the axis has no tangent: the reference stands in.
  CFeature dot = LineFeature({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(PolarAngleAt(dot, 0.5, Identity(), false, a));
  EXPECT_NEAR(PolarAngleNear(dot, 0.5, Identity(), false, false, 33), 33, 1e-12);
  // The half turn on its own stays: exactly 180 degrees from the reference is near enough.
  EXPECT_NEAR(PolarAngleNear(dot, 0.5, Identity(), false, true, 33), 213, 1e-12);
}

TEST(PolarAngles, CrossingOfTheAxisInsideTheShrunkenWindow) {
  const CFeature f = LineFeature({-1, 0, 0}, {1, 0, 0});
  double t = -1;
  ASSERT_TRUE(FindAxisCrossing(f, 0, 1, Identity(), t));
  EXPECT_NEAR(t, 0.5, 1e-12);
  EXPECT_TRUE(FindAxisCrossing(f, 1, 0, Identity(), t));  // either order
  EXPECT_FALSE(FindAxisCrossing(f, 0.5, 1, Identity(), t));
  // Heights do not matter: the element is flattened first.
  EXPECT_TRUE(FindAxisCrossing(LineFeature({-1, 0, 5}, {1, 0, -3}), 0, 1, Identity(), t));
  // Missing the axis, a curve kind, a degenerate line: no crossing.
  EXPECT_FALSE(FindAxisCrossing(LineFeature({-1, 0.01, 0}, {1, 0.01, 0}), 0, 1, Identity(), t));
  CFeature thread = LineFeature({-1, 0, 0}, {1, 0, 0});
  thread.type = kFeatThread;
  EXPECT_FALSE(FindAxisCrossing(thread, 0, 1, Identity(), t));
  EXPECT_FALSE(FindAxisCrossing(LineFeature({0, 0, 0}, {0, 0, 0}), 0, 1, Identity(), t));
  // A circle through the axis counts with a planar frame only.
  const CFeature c = CircleFeature(Circle({1, 0, 0}, 1, 90, 270, 1));
  ASSERT_TRUE(FindAxisCrossing(c, 0, 1, Identity(), t));
  EXPECT_NEAR(t, 0.5, 1e-9);
  trMatrix tilt;
  RotationMatrix(tilt, TPt3d{1, 0, 0}, std::sin(0.3), std::cos(0.3));
  EXPECT_FALSE(FindAxisCrossing(c, 0, 1, tilt, t));
}

TEST(PolarAngles, BreakpointsOnlyForCurvedKinds) {
  std::vector<double> params;
  AxisCrossingParams(LineFeature({-1, -1, 0}, {1, 1, 0}), 0, 1, Identity(), params);
  EXPECT_EQ(params, (std::vector<double>{0, 1}));
  // A circle round the axis from 45 to 315 degrees crosses y = 0 at 180 and x = 0 at 90, 270.
  const CFeature c = CircleFeature(Circle({0, 0, 0}, 2, 45, 315, 1));
  AxisCrossingParams(c, 0, 1, Identity(), params);
  ASSERT_EQ(params.size(), 5u);
  const double want[5] = {0, 45.0 / 270, 135.0 / 270, 225.0 / 270, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(params[i], want[i], 1e-9);
  AxisCrossingParams(c, 1, 0.3, Identity(), params);
  ASSERT_EQ(params.size(), 4u);
  EXPECT_EQ(params.front(), 1.0);
  EXPECT_NEAR(params[1], 225.0 / 270, 1e-9);
  EXPECT_EQ(params.back(), 0.3);
}

TEST(PolarAngles, ProfileOfAFullCircleTurnsOnce) {
  const CFeature c = CircleFeature(Circle({0, 0, 0}, 2, 0, 359.99, 1));
  std::vector<std::pair<double, double>> pairs;
  PolarAngleProfile(c, 0, 1, Identity(), false, 0, pairs);
  ASSERT_GE(pairs.size(), 4u);
  EXPECT_EQ(pairs.front(), std::make_pair(0.0, 0.0));
  for (size_t i = 1; i < pairs.size(); ++i) EXPECT_LT(pairs[i].second, pairs[i - 1].second);
  EXPECT_NEAR(pairs.back().second, -359.99, 1e-6);
  EXPECT_NEAR(PolarAngleAtEnd(c, 0, 1, Identity(), false, 0), -359.99, 1e-6);
  // With the half turn every angle moves by 180 against the reference.
  EXPECT_NEAR(PolarAngleAtEnd(c, 0, 1, Identity(), true, 180), 180 - 359.99, 1e-6);
}

TEST(PolarAngles, IntervalHelpers) {
  EXPECT_TRUE(InClosedInterval(0.5, 1, 0));
  EXPECT_TRUE(InClosedInterval(1, 0, 1));
  EXPECT_FALSE(InClosedInterval(1.1, 0, 1));
  double a = 1, b = 0;
  EXPECT_DOUBLE_EQ(ShrinkInterval(a, b, 0.1), 0.1);
  EXPECT_DOUBLE_EQ(b, 0.9);
  EXPECT_TRUE(IsGreater(2, 1));
  EXPECT_FALSE(IsGreater(1, 1));
  EXPECT_DOUBLE_EQ(Cross2d({1, 0, 0}, {0, 1, 0}), 1);
}

}  // namespace
