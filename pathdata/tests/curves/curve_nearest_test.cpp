#include "pathdata/curves/curve_nearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curve_reference.h"
#include "pathdata/elements/geom_arc.h"

namespace {

using curvetest::Arch;
using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using curvetest::Make;
using Geom::Spline;

class CurveNearest : public CurveTest {};

TEST_F(CurveNearest, NearestPointOnACircleIsAlongTheRadius) {
  const Spline c = Circle(2, 4, 1);
  struct Case {
    TPt3d p;
  } cases[] = {{{3, 1, 1}}, {{-1, 0.2, 0}}, {{0.1, -5, 3}}, {{-1, -1, 1}}, {{1.5, -0.01, 1}}};
  for (const Case& k : cases) {
    TPt3d out;
    const double t = SplineNearestParam(c, k.p, out, 1e-7);
    TPt3d radial{k.p.x, k.p.y, 0};
    radial.normalize();
    ExpectPt(out, TPt3d{2 * radial.x, 2 * radial.y, 1}, 1e-7);
    ExpectPt(c.eval(t), out, 1e-9);
    EXPECT_NEAR(c.param(k.p), t, 1e-12);
  }
}

TEST_F(CurveNearest, PointsBeyondTheEndsOfAnOpenSplineGoToTheEnds) {
  const Spline arch = Arch();
  TPt3d out;
  EXPECT_EQ(SplineNearestParam(arch, {5, -1, 0}, out, 1e-7), 1.0);
  EXPECT_EQ(out, arch.ep());
  EXPECT_EQ(SplineNearestParam(arch, {-2, -1, 0}, out, 1e-7), 0.0);
  EXPECT_EQ(out, arch.sp());
  // Above the apex of y = 3t(1 - t): t = 0.5.
  EXPECT_NEAR(SplineNearestParam(arch, {1.5, 2, 0}, out, 1e-7), 0.5, 1e-7);
}

TEST_F(CurveNearest, NewtonWrapsOnClosedSplinesAndClampsOnOpenOnes) {
  const Spline c = Circle(1, 4);
  const TPt3d at75 = c.eval(0.75);
  double t = -0.25;
  TPt3d out;
  EXPECT_TRUE(SplineNewtonNearest(c, at75 * 1.5, t, out, 1e-7));
  EXPECT_NEAR(t, 0.75, 1e-9);
  ExpectPt(out, at75, 1e-9);

  const Spline q = Circle(1, 1);
  t = 1.7;  // clamped to the end, where the step points further out
  EXPECT_FALSE(SplineNewtonNearest(q, {-1, 2, 0}, t, out, 1e-7));
  EXPECT_EQ(t, 1.0);
}

TEST_F(CurveNearest, BezierSegmentNearestPoint) {
  const Spline q = Circle(3, 1);
  double t = -1;
  TPt3d out;
  ASSERT_TRUE(BezierNearestParam(q.ctrls(), 3, 2, true, true, {3, 3, 0}, t, out));
  ExpectPt(out, {3 * curvetest::kW, 3 * curvetest::kW, 0}, 1e-6);
  EXPECT_NEAR(t, 0.5, 1e-6);
  ASSERT_TRUE(BezierNearestParam(q.ctrls(), 3, 2, true, true, {5, -1, 0}, t, out));
  EXPECT_EQ(t, 0.0);
}

TEST_F(CurveNearest, XYNearestOnAnyElementIgnoresHeight) {
  const Geom::Line line({0, 0, 0}, {4, 0, 4});
  double t = 0.9;
  TPt3d out;
  EXPECT_TRUE(CurveNewtonNearest2d(line, {1, 5, -3}, t, out, 1e-9));
  EXPECT_NEAR(t, 0.25, 1e-9);
  ExpectPt(out, {1, 0, 1}, 1e-9);

  Geom::Arc3D_POD pod;
  pod.cp = {1, 1, 0};
  pod.rvec = {2, 0, 0};
  pod.angle = 180;
  pod.dstep = 6;  // a rising half turn
  const Geom::Arc3D arc(pod);
  t = 0.2;
  EXPECT_TRUE(CurveNewtonNearest2d(arc, {1, 9, 100}, t, out, 1e-9));
  EXPECT_NEAR(t, 0.5, 1e-7);
  ExpectPt(out, {1, 3, 3}, 1e-6);
}

TEST_F(CurveNearest, TangentInversionFindsTheDirection) {
  const Spline q = Circle(1, 1);
  double t = 0.1;
  TPt3d out;
  ASSERT_TRUE(CurveTanInverse(q, {-1, 1, 0}, t, out, 1e-9));
  ExpectPt(out, {curvetest::kW, curvetest::kW, 0}, 1e-7);
  // Tangent line through (2, 0) touches the unit circle at 60 degrees.
  t = 0.3;
  ASSERT_TRUE(CurveTanInverseFrom(q, {2, 0, 0}, t, out, 1e-9));
  ExpectPt(out, {0.5, std::sqrt(3.0) / 2, 0}, 1e-7);
}

TEST_F(CurveNearest, TangentInversionOutsideTheDomain) {
  const Spline q = Circle(1, 1);
  double t = 1.5;
  TPt3d out;
  EXPECT_FALSE(CurveTanInverse(q, {-1, 1, 0}, t, out, 1e-6));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "CurveTanInverse: parameter outside valid domain.");
  OSKClearMessageBoxLog();
  // Within the tolerance beyond the end: starts at 1 and converges back inside.
  t = 1 + 0.5e-6;
  EXPECT_TRUE(CurveTanInverse(q, {-1, 1, 0}, t, out, 1e-6));
  EXPECT_NEAR(t, 0.5, 1e-5);
  // A closed spline wraps the start instead.
  const Spline c = Circle(1, 4);
  t = 1.5;
  EXPECT_TRUE(CurveTanInverse(c, {-1, -1, 0}, t, out, 1e-9));
  ExpectPt(out, {-curvetest::kW, curvetest::kW, 0}, 1e-7);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(CurveNearest, StraightStretchesMatchOnlyTheirOwnDirection) {
  const Spline line = curvetest::StraightCubic({0, 0, 0}, {2, 1, 0});
  double t = 0.3;
  TPt3d out;
  EXPECT_TRUE(CurveTanInverse(line, {2, 1, 0}, t, out, 1e-9));
  t = 0.3;
  EXPECT_FALSE(CurveTanInverse(line, {1, 1, 0}, t, out, 1e-9));
}

TEST_F(CurveNearest, AllTangentsAlongTheSpline) {
  // Full circle: the tangent is parallel to x at the top and the bottom.
  const Spline c = Circle(1, 4);
  std::vector<ParamPoint> list;
  EXPECT_EQ(CurveTangentsParallel(c, {1, 0, 0}, list), 4);
  ASSERT_EQ(list.size(), 2u);
  for (const ParamPoint& p : list) {
    EXPECT_NEAR(std::fabs(p.pt.y), 1, 1e-7);
    EXPECT_NEAR(p.pt.x, 0, 1e-6);
  }
  // From (0, -2) two tangents touch the circle at y = -1/2.
  EXPECT_EQ(CurveTangentsFromPoint(c, {0, -2, 0}, list), 4);
  ASSERT_EQ(list.size(), 2u);
  for (const ParamPoint& p : list) {
    EXPECT_NEAR(p.pt.y, -0.5, 1e-6);
    EXPECT_NEAR(std::fabs(p.pt.x), std::sqrt(3.0) / 2, 1e-6);
  }
}


// The answer is the nearest point within xAccuracy, whatever the control polygon looks like:
// random smooth and cornered, polynomial and rational splines against dense sampling in long
// double, with the two splines that once fooled the leg seeds among the cases.
TEST_F(CurveNearest, NearestPointIsTheNearestOnRandomSplines) {
  struct Case {
    Spline s;
    TPt3d p;
    double dist;
  };
  std::vector<Case> cases = {
      {Make(2, {{0, 2}, {1, 2}}, {{-2, 2, 0, 1}, {4, -3, 0, 1}, {-3, 3, 0, 1}}), {1, 0, 0},
       std::sqrt(0.125)},
      {Make(2, {{0, 2}, {1, 2}, {2, 2}},
            {{0, 1, 0, 1}, {0, 2, 0, 1}, {2, 0, 0, 1}, {1, 3, 0, 1}, {3, 1, 0, 1}}),
       {2, -5, 0}, 5},
  };
  std::mt19937 rng(75001);
  std::uniform_real_distribution<double> c(-7, 7);
  for (int i = 0; i < 240; ++i) {
    const Spline s = curveref::RandomSpline(rng, 2 + i % 2, 1 + i % 3, i % 4 >= 2, i % 8 < 4,
                                            i % 5 == 0);
    for (int k = 0; k < 3; ++k) cases.push_back({s, {c(rng), c(rng), i % 5 == 0 ? c(rng) : 0}, -1});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    const double ref = double(curveref::NearestDist(k.s, k.p, 1500));
    if (k.dist >= 0) {
      EXPECT_NEAR(ref, k.dist, 1e-9);  // the reference agrees with the worked examples
    }
    TPt3d out;
    const double t = SplineNearestParam(k.s, k.p, out, 1e-7);
    EXPECT_LE((out - k.p).length(), ref + xAccuracy) << "case " << i;
    ExpectPt(k.s.eval(t), out, 1e-9);
    // One segment at a time through the segment form.
    if (k.s.k_count() == 2) {
      double u = 0;
      TPt3d q;
      ASSERT_TRUE(BezierNearestParam(k.s.ctrls(), k.s.c_count(), k.s.degree(), k.s.rational(),
                                     true, k.p, u, q));
      EXPECT_LE((q - k.p).length(), ref + xAccuracy) << "segment case " << i;
    }
  }
}

}  // namespace
