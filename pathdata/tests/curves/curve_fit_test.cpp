/*
 * Checks the building of cubic splines through or near given points, from choosing parameters to
 * exact interpolation, fitting within a tolerance and the small Bezier helpers. Interpolation
 * needs strictly rising parameters, whether computed from the points or passed in, and the tests
 * expect a refusal otherwise. Expected values come from shapes with known answers, such as arcs,
 * straight lines and the cubic (t, t^3). Evaluation runs over 0 to 1 whatever range the knots
 * cover.
 */
#include "pathdata/curves/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::CurveTest;
using curvetest::ExpectPt;
using Geom::Spline;

class CurveFit : public CurveTest {};

// Both end angles are included, so n must be at least 2; with n = 1 the division by n - 1 would be
// 0 / 0.
std::vector<TPt3d> ArcPoints(double r, double a0, double a1, int n, double z = 0) {
  std::vector<TPt3d> pts;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + (a1 - a0) * i / (n - 1);
    pts.push_back({r * std::cos(a), r * std::sin(a), z});
  }
  return pts;
}

TEST_F(CurveFit, ComputeParamsByMethod) {
  const std::vector<TPt3d> pts{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}, {15, 0, 0}};
  double t[5];
  ASSERT_TRUE(ComputeParams(kParamUniform, pts.data(), 5, t));
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(t[i], i / 4.0);
  ASSERT_TRUE(ComputeParams(kParamChord, pts.data(), 5, t));
  // The chords are 1, 4, 1 and 9, so the third point lies 5 along a total of 15.
  EXPECT_DOUBLE_EQ(t[2], 5.0 / 15);
  ASSERT_TRUE(ComputeParams(kParamCentripetal, pts.data(), 5, t));
  // Square roots of the chords 1, 4, 1, 9: total 1 + 2 + 1 + 3 = 7.
  EXPECT_DOUBLE_EQ(t[1], 1.0 / 7);
  EXPECT_DOUBLE_EQ(t[2], 3.0 / 7);
  EXPECT_DOUBLE_EQ(t[3], 4.0 / 7);
  const std::vector<TPt3d> same(3, TPt3d{1, 2, 3});
  // Coincident points have a total chord of zero, which leaves nothing to divide by.
  EXPECT_FALSE(ComputeParams(kParamChord, same.data(), 3, t));
  EXPECT_FALSE(ComputeParams(7, pts.data(), 5, t));
}

TEST_F(CurveFit, InterpolationPassesThroughEveryPointAtItsParameter) {
  const std::vector<TPt3d> pts{{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 1, 1}, {6, 0, 0}, {7, 2, 2}};
  for (int32_t method : {kParamChord, kParamUniform, kParamCentripetal}) {
    Spline s;
    ASSERT_TRUE(InterpolateWithMethod(6, pts.data(), false, method, s)) << method;
    ASSERT_TRUE(s.evaluable());
    double t[6];
    // Repeats the parameter choice made inside InterpolateWithMethod, so each point can be looked
    // up where the spline must pass it.
    ComputeParams(method, pts.data(), 6, t);
    for (int i = 0; i < 6; ++i) ExpectPt(s.eval(t[i]), pts[size_t(i)], 1e-9);
    // C2 at the interior points: second derivatives agree from both sides.
    for (int i = 1; i < 5; ++i) {
      // Stepping 1e-9 to either side samples the two neighbouring spans. The end points are left
      // out because they have a span on one side only.
      TPt3d a, b;
      Geom::SplineSecondDeriv(s, t[i] - 1e-9, 0, &a, nullptr);
      Geom::SplineSecondDeriv(s, t[i] + 1e-9, 0, &b, nullptr);
      ExpectPt(a, b, 1e-4 * (1 + a.length()));
    }
  }
}

TEST_F(CurveFit, CollinearEvenPointsGiveAStraightSpline) {
  const std::vector<TPt3d> pts{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  // The parameters are spaced like the points, so speed is constant and t = 0.25 gives a quarter
  // of the way, (0.5, 0.5, 0.5).
  const double t[3] = {0, 0.5, 1};
  Spline s;
  ASSERT_TRUE(InterpolateCubic(3, pts.data(), false, t, s));
  EXPECT_TRUE(s.is_straight(1e-12));
  ExpectPt(s.eval(0.25), {0.5, 0.5, 0.5}, 1e-12);
}

TEST_F(CurveFit, ClosedInterpolationHasOneTangentAtItsSeam) {
  std::vector<TPt3d> pts{{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}, {0, -1, 0}, {2, 0, 0}};
  Spline s;
  ASSERT_TRUE(InterpolateWithMethod(5, pts.data(), true, kParamChord, s));
  EXPECT_TRUE(s.closed());
  TPt3d a, b;
  ASSERT_TRUE(s.eval_tan(0, a));
  ASSERT_TRUE(s.eval_tan(1, b));
  ExpectPt(a, b, 1e-12);
  // The points mirror about the x axis, so the tangent at (2, 0) can have no x part; the order of
  // the points makes it +y.
  ExpectPt(a, {0, 1, 0}, 1e-12);
}

// Parameters that do not rise would divide by zero: refused with an empty spline.
TEST_F(CurveFit, NonRisingParametersAreRefused) {
  const std::vector<TPt3d> dup{{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}};
  // Starts from a filled spline, so the zero counts below show that a refusal empties the output
  // instead of leaving the old curve.
  Spline s = curvetest::Arch();
  EXPECT_FALSE(InterpolateWithMethod(4, dup.data(), false, kParamChord, s));
  EXPECT_EQ(s.k_count(), 0);
  EXPECT_EQ(s.c_count(), 0);
  EXPECT_FALSE(MakeInterpSpline(4, dup.data(), 0, nullptr, kParamChord, false, 0.01, s));
  EXPECT_EQ(s.k_count(), 0);
  const std::vector<TPt3d> pts{{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  // One set repeats a value and the other falls back from 0.6 to 0.4; both must be refused.
  const double flat[4] = {0, 0.5, 0.5, 1}, back[4] = {0, 0.6, 0.4, 1};
  for (const double* t : {flat, back}) {
    EXPECT_FALSE(InterpolateCubic(4, pts.data(), false, t, s));
    EXPECT_EQ(s.k_count(), 0);
    EXPECT_FALSE(MakeInterpSplineWithParams(4, pts.data(), 0, nullptr, t, false, 0.01, s));
    EXPECT_EQ(s.k_count(), 0);
  }
  const std::vector<TPt3d> same(2, TPt3d{1, 1, 1});
  EXPECT_FALSE(MakeInterpSpline(2, same.data(), 0, nullptr, kParamChord, false, 0.01, s));
}

TEST_F(CurveFit, TwoPointsGiveOneCubicAlongTheEndTangents) {
  const std::vector<TPt3d> pts{{0, 0, 0}, {3, 0, 0}};
  const TPt3d tans[2] = {{0, 1, 0}, {0, -1, 0}};
  Spline s;
  ASSERT_TRUE(MakeInterpSpline(2, pts.data(), 2, tans, kParamChord, false, 0.01, s));
  ASSERT_EQ(s.c_count(), 4);
  // The legs are a third of the chord, 3 / 3 = 1. Tangents point along the direction of travel, so
  // the end leg is subtracted: (3, 0) - (0, -1) = (3, 1).
  ExpectPt({s.ctrl(1).x, s.ctrl(1).y, 0}, {0, 1, 0}, 1e-12);
  ExpectPt({s.ctrl(2).x, s.ctrl(2).y, 0}, {3, 1, 0}, 1e-12);
}

TEST_F(CurveFit, FittedArcStaysWithinTheTolerance) {
  const double tol = 0.001;
  const std::vector<TPt3d> pts = ArcPoints(5, 0, 2.5, 60, 1);
  Spline s;
  ASSERT_TRUE(MakeInterpSpline(60, pts.data(), 0, nullptr, kParamChord, false, tol, s));
  ASSERT_TRUE(s.evaluable());
  // More than two knots means the fit had to split: one cubic cannot follow 2.5 radians at radius
  // 5 this closely.
  EXPECT_GT(s.k_count(), 2);
  ExpectPt(s.sp(), pts.front(), 1e-12);
  ExpectPt(s.ep(), pts.back(), 1e-12);
  // These samples also fall between the 60 given points, and are allowed twice the tolerance.
  for (int i = 0; i <= 500; ++i) {
    const TPt3d p = s.eval(i / 500.0);
    EXPECT_NEAR(std::hypot(p.x, p.y), 5, 2 * tol) << i;
    EXPECT_NEAR(p.z, 1, 1e-12);
  }
  // The same points with their angles as parameters.
  std::vector<double> t;
  for (int i = 0; i < 60; ++i) t.push_back(2.5 * i / 59);
  ASSERT_TRUE(MakeInterpSplineWithParams(60, pts.data(), 0, nullptr, t.data(), false, tol, s));
  // Passed parameters keep their own range in the knots, here 0 to 2.5, while eval still takes 0
  // to 1.
  EXPECT_NEAR(s.knot(s.k_count() - 1).value - s.knot(0).value, 2.5, 1e-12);
  for (int i = 0; i <= 500; ++i) EXPECT_NEAR(std::hypot(s.eval(i / 500.0).x, s.eval(i / 500.0).y), 5, 2 * tol);
}

TEST_F(CurveFit, SplitPointsKeepTheGivenTangents) {
  // An S of two arcs: the fit must split, and every joint takes the tangent given there.
  std::vector<TPt3d> pts, tans;
  for (int i = 0; i <= 20; ++i) {
    const double a = M_PI * i / 20;
    pts.push_back({1 - std::cos(a), std::sin(a), 0});
    tans.push_back({std::sin(a), std::cos(a), 0});
  }
  // Starts at 1 because the first arc already ended at (2, 0); repeating that point would give two
  // equal parameters. The bend changes direction there while the tangent (0, -1) is shared.
  for (int i = 1; i <= 20; ++i) {
    const double a = M_PI * i / 20;
    pts.push_back({3 - std::cos(a), -std::sin(a), 0});
    tans.push_back({std::sin(a), -std::cos(a), 0});
  }
  Spline s;
  ASSERT_TRUE(MakeInterpSpline(int32_t(pts.size()), pts.data(), int32_t(tans.size()), tans.data(),
                               kParamChord, false, 0.0005, s));
  ASSERT_GT(s.k_count(), 2);
  for (int k = 1; k + 1 < s.k_count(); ++k) {
    // In a cubic spline joint k is control point 3k, and its neighbours on either side are the
    // ends of the two tangent legs.
    const Ctrl &l = s.ctrl(3 * k - 1), &j = s.ctrl(3 * k), &r = s.ctrl(3 * k + 1);
    // The joint is one of the given points; both legs run along its tangent.
    size_t idx = 0;
    for (size_t i = 0; i < pts.size(); ++i)
      if ((pts[i] - TPt3d{j.x, j.y, j.z}).length() < 1e-12) idx = i;
    // Point 0 is the start of the curve and cannot be an inner joint, so an index still at 0 means
    // no given point matched.
    ASSERT_GT(idx, 0u);
    TPt3d in{j.x - l.x, j.y - l.y, 0}, out{r.x - j.x, r.y - j.y, 0};
    // Only direction is compared, since the two legs at a joint may differ in length.
    in.normalize();
    out.normalize();
    ExpectPt(in, tans[idx], 1e-9);
    ExpectPt(out, tans[idx], 1e-9);
  }
}

TEST_F(CurveFit, CubicThroughFourPoints) {
  // The cubic (t, t^3) through t = 0, 0.3, 0.7, 1.
  auto f = [](double t) { return TPt3d{t, t * t * t, 0}; };
  const TPt3d q[4] = {f(0), f(0.3), f(0.7), f(1)};
  TPt3d p1, p2;
  ASSERT_TRUE(CubicThrough4(q, 0.3, 0.7, p1, p2));
  // x = t puts the inner controls at 1/3 and 2/3, and t^3 has Bezier values 0, 0, 0, 1, so their y
  // is 0.
  ExpectPt(p1, {1.0 / 3, 0, 0}, 1e-12);
  ExpectPt(p2, {2.0 / 3, 0, 0}, 1e-12);
  // At t = 0.5 the curve is a quarter of each end plus half the middle control, so the middle is
  // ((1, 0.5) - (0.5, 0)) / 0.5 = (1, 1).
  ExpectPt(QuadMiddlePoint({0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, 0.5), {1, 1, 0}, 1e-12);
  // The derivative there is (2, 0, 0), the difference of the end points, so the result is a unit
  // vector.
  ExpectPt(QuadTangent({0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, 0.5), {1, 0, 0}, 1e-12);
}

}  // namespace
