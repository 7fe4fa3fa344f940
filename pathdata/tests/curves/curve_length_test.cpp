#include "pathdata/curves/curve_length.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curve_reference.h"
#include "pathdata/curves/curve_util.h"

namespace {

using curvetest::Arch;
using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using curvetest::Make;
using curvetest::SampledLength;
using curvetest::StraightCubic;
using Geom::Spline;

class CurveLength : public CurveTest {};

TEST_F(CurveLength, StraightCubicLengthIsTheChordForAnyStepCount) {
  const Spline s = StraightCubic({0, 0, 0}, {3, 4, 12});
  for (int m : {2, 3, 16, 64, 257}) {
    EXPECT_NEAR(BezierLength(3, s.ctrls(), s.c_count(), 0, 1, false, m), 13.0, 1e-12) << m;
  }
  EXPECT_NEAR(s.length(), 13.0, 1e-12);
  // The [a, b] part of a cubic counts in proportion to its parameter share.
  EXPECT_NEAR(SplineLength(s, 0.25, 0.75, 64), 6.5, 1e-12);
}

TEST_F(CurveLength, LengthsAgreeWithClosedFormsAndFineSampling) {
  const Spline quarter = Circle(5, 1);
  EXPECT_NEAR(SplineLength(quarter, 0, 1, 4000), 5 * M_PI / 2, 1e-6);
  EXPECT_NEAR(quarter.length(), 5 * M_PI / 2, 5e-4);
  const Spline full = Circle(2, 4);
  EXPECT_NEAR(SplineLength(full, 0, 1, 4000), 4 * M_PI, 1e-6);
  // Over whole spans the chord sum follows the curve, in either argument order.
  EXPECT_NEAR(SplineLength(full, 0.25, 0.75, 4000), 2 * M_PI, 1e-6);
  EXPECT_EQ(SplineLength(full, 0.75, 0.25, 64), SplineLength(full, 0.25, 0.75, 64));
  const Spline arch = Arch();
  EXPECT_NEAR(arch.length(), SampledLength(arch, 0, 1), 1e-4);
}

TEST_F(CurveLength, HighDegreeSegmentsAreSampledOverTheirOwnRange) {
  // Degree 4 straight segment with uneven control spacing: x = 4t^2 (for example), so the
  // share of [0, 0.5] is a quarter of the length, not a half.
  const Spline s = Make(4, {{0, 4}, {1, 4}},
                        {{0, 0, 0, 1}, {0, 0, 0, 1}, {2.0 / 3, 0, 0, 1}, {2, 0, 0, 1}, {4, 0, 0, 1}});
  EXPECT_NEAR(SplineLength(s, 0, 0.5, 64), 1.0, 1e-9);
  EXPECT_NEAR(SplineLength(s, 0.5, 1, 64), 3.0, 1e-9);
}

TEST_F(CurveLength, ParamStepFollowsTheFastestSpan) {
  // Spans of lengths 1 and 3 over knots 0, 1, 2: the second runs three times as fast.
  Spline s = Make(3, {{0, 3}, {1, 3}, {2, 3}},
                  {{0, 0, 0, 1}, {1.0 / 3, 0, 0, 1}, {2.0 / 3, 0, 0, 1}, {1, 0, 0, 1},
                   {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}});
  EXPECT_NEAR(s.param_accy(0.6), 0.1, 1e-12);  // 0.6 / (3 per knot unit x 2 units)
  EXPECT_EQ(s.param_accy(7), 1.0);
  Spline bad = Make(3, {{0, 3}, {1, 2}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}});
  EXPECT_EQ(bad.param_accy(0.1), 1.0);
}

TEST_F(CurveLength, ArcParamsAndRemapKnots) {
  Spline s = Make(3, {{0, 3}, {5, 3}, {6, 3}},
                  {{0, 0, 0, 1}, {1.0 / 3, 0, 0, 1}, {2.0 / 3, 0, 0, 1}, {1, 0, 0, 1},
                   {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}});
  ASSERT_TRUE(s.arc_params());
  EXPECT_NEAR(s.knot(0).value, 0, 1e-15);
  EXPECT_NEAR(s.knot(1).value, 0.25, 1e-12);
  EXPECT_NEAR(s.knot(2).value, 1, 1e-12);
  ASSERT_TRUE(s.remap_knots(2, 10));
  EXPECT_NEAR(s.knot(1).value, 4, 1e-12);
  EXPECT_EQ(s.knot(2).value, 10);
  EXPECT_EQ(s.knot(2).mult, 3);

  // All control points coincident: the total is below the tolerance.
  Spline dot = Make(1, {{0, 1}, {0.3, 1}, {0.9, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  ASSERT_TRUE(dot.arc_params());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dot.knot(i).value, double(i));
}

TEST_F(CurveLength, ReparamByLengthKeepsSpanRatiosAtSmoothJoints) {
  // Two straight spans on one line (lengths 1 and 2) whose legs at the joint are 0.8 and 0.2:
  // arc-length knots would break the derivative there; the leg ratio mends it.
  Spline s = Make(3, {{0, 3}, {1, 3}, {2, 3}},
                  {{0, 0, 0, 1}, {0.1, 0, 0, 1}, {0.2, 0, 0, 1}, {1, 0, 0, 1},
                   {1.2, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}});
  ASSERT_TRUE(s.reparam_by_length());
  EXPECT_EQ(s.knot(0).value, 0.0);
  EXPECT_NEAR(s.knot(1).value, 0.8, 1e-9);
  EXPECT_EQ(s.knot(2).value, 1.0);
  TPt3d before, after;
  Geom::SplineFirstDeriv(s, 0.8 - 1e-9, 0, &before, nullptr);
  Geom::SplineFirstDeriv(s, 0.8 + 1e-9, 0, &after, nullptr);
  EXPECT_NEAR(before.x, 3.0, 1e-5);
  EXPECT_NEAR(after.x, 3.0, 1e-5);
  // A kinked joint keeps its arc-length knot.
  Spline kinked = Make(1, {{0, 1}, {1, 1}, {2, 1}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 3, 0, 1}});
  EXPECT_FALSE(kinked.reparam_by_length());  // degree 1: not reparameterised
  Spline corner = Make(2, {{0, 2}, {1, 2}, {2, 2}},
                       {{0, 0, 0, 1}, {0.5, 0, 0, 1}, {1, 0, 0, 1}, {1, 1.5, 0, 1}, {1, 3, 0, 1}});
  ASSERT_TRUE(corner.reparam_by_length());
  EXPECT_NEAR(corner.knot(1).value, 0.25, 1e-9);
}

TEST_F(CurveLength, SampleBySpacingWritesSharedEndsOnce) {
  const Spline s = StraightCubic({0, 0, 0}, {3, 0, 0}, 3);
  std::vector<TPt3d> pts;
  ASSERT_EQ(SampleBySpacing(s, 0.5, pts), 7);
  for (int i = 0; i < 7; ++i) ExpectPt(pts[size_t(i)], {0.5 * i, 0, 0}, 1e-12);
  EXPECT_EQ(SampleBySpacing(s, 0, pts), 0);
  const Spline dot = Make(1, {{0, 1}, {1, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}});
  EXPECT_EQ(SampleBySpacing(dot, 0.5, pts), 0);
  EXPECT_TRUE(pts.empty());
}

TEST_F(CurveLength, BezSegsSplitsWithinTheToleranceWithDerivatives) {
  const Spline line = StraightCubic({0, 0, 0}, {3, 0, 0});
  std::vector<BezSample> out;
  EXPECT_EQ(BezSegs(3, false, line.ctrls(), 4, 0.001, 2, out), 1);
  ASSERT_EQ(out.size(), 2u);
  ExpectPt(out[1].d1, {3, 0, 0}, 1e-12);

  const Spline q = Circle(1, 1);
  const int n = BezSegs(2, true, q.ctrls(), 3, 0.001, 1, out);
  ASSERT_GT(n, 4);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].p.length(), 1.0, 1e-12);
    // The derivative of the circle is square to the radius.
    EXPECT_NEAR(Dot(out[i].p, out[i].d1), 0, 1e-9);
    if (i == 0) continue;
    EXPECT_GT(out[i].t, out[i - 1].t);
    // The chord's sagitta stays within the tolerance.
    const double half = (out[i].p - out[i - 1].p).length() / 2;
    EXPECT_LT(1 - std::sqrt(1 - half * half), 0.001);
  }

  EXPECT_EQ(BezSegs(3, false, line.ctrls(), 4, 0.001, 3, out), 0);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "BezSegs: more than 2 derivatives not supported");
}

TEST_F(CurveLength, FlattenStraightSplineGivesOnlyTheJoints) {
  const Spline s = StraightCubic({0, 0, 0}, {3, 0, 0}, 3);
  std::vector<ParamPoint> out;
  ASSERT_TRUE(s.flatten(0.001, out));
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[size_t(i)].t, i / 3.0, 1e-12);
    ExpectPt(out[size_t(i)].pt, {double(i), 0, 0}, 1e-12);
  }
}

// Every flattened chord stays within the tolerance of the curve between its two parameters.
void ExpectWithin(const Spline& s, const std::vector<ParamPoint>& out, double tol) {
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.front().t, 0);
  EXPECT_NEAR(out.back().t, 1, 1e-12);
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_GT(out[i].t, out[i - 1].t);
    ExpectPt(out[i].pt, s.eval(out[i].t), 1e-9);
    for (int k = 1; k < 8; ++k) {
      const TPt3d c = s.eval(out[i - 1].t + (out[i].t - out[i - 1].t) * k / 8);
      EXPECT_LT(std::sqrt(LineDistanceSq(c, out[i - 1].pt, out[i].pt)), tol * 1.01);
    }
  }
}

TEST_F(CurveLength, FlattenedCurvesStayWithinTheTolerance) {
  std::vector<ParamPoint> out;
  const Spline circle = Circle(10, 4);
  ASSERT_TRUE(circle.flatten(0.01, out));
  ExpectWithin(circle, out, 0.01);
  // Chords of at most the tolerance's sagitta: a 10-unit circle needs about pi / sqrt(0.002).
  EXPECT_GT(out.size(), 60u);
  // An S bend whose midpoint lies on its chord is still followed.
  const Spline s = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -2, 0, 1}, {3, 0, 0, 1}});
  ASSERT_TRUE(s.flatten(0.001, out));
  ExpectWithin(s, out, 0.001);
  EXPECT_GT(out.size(), 4u);
}

TEST_F(CurveLength, AdjustedEndsLeaveAlongTheEndTangents) {
  const Spline arc = Circle(10, 1);
  std::vector<ParamPoint> out;
  ASSERT_TRUE(FlattenSpline(arc, 0.01, out, true));
  ASSERT_GE(out.size(), 4u);
  // Start tangent (0, 1): the first chord has no x component; end tangent (-1, 0).
  EXPECT_NEAR(out[1].pt.x - out[0].pt.x, 0, xAccuracy);
  const size_t n = out.size();
  EXPECT_NEAR(out[n - 1].pt.y - out[n - 2].pt.y, 0, xAccuracy);
  for (size_t i = 1; i < n; ++i) EXPECT_GT(out[i].t, out[i - 1].t);
}

// Flattening keeps its working state per call: concurrent calls give the results of calls
// made one after the other.
TEST_F(CurveLength, ConcurrentFlatteningsDoNotDisturbEachOther) {
  const Spline a = Circle(10, 4);
  const Spline b = Arch();
  std::vector<ParamPoint> wantA, wantB;
  FlattenSpline(a, 0.001, wantA, true);
  FlattenSpline(b, 0.0001, wantB, false);
  std::vector<std::vector<ParamPoint>> gotA(20), gotB(20);
  std::thread ta([&] {
    for (auto& v : gotA) FlattenSpline(a, 0.001, v, true);
  });
  std::thread tb([&] {
    for (auto& v : gotB) FlattenSpline(b, 0.0001, v, false);
  });
  ta.join();
  tb.join();
  for (const auto& v : gotA) {
    ASSERT_EQ(v.size(), wantA.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].pt, wantA[i].pt);
  }
  for (const auto& v : gotB) {
    ASSERT_EQ(v.size(), wantB.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].t, wantB[i].t);
  }
}


// Every chord lies within the tolerance of the curve between its parameters: random splines
// flattened and split at random tolerances, against the curve sampled in long double along each
// chord, with the cubics whose chords once strayed among them.
TEST_F(CurveLength, ChordsStayWithinTheToleranceOnRandomSplines) {
  struct Case {
    Spline s;
    double tol;
  };
  auto cubic = [](std::vector<Ctrl> c) { return Make(3, {{0, 3}, {1, 3}}, c); };
  std::vector<Case> cases = {
      {cubic({{-1, 1, 0, 1}, {3, 2, 0, 1}, {3, 0, 0, 1}, {-3, 1, 0, 1}}), 0.1},
      {cubic({{1, 0, 0, 1}, {3, -4, 0, 1}, {0, 4, 0, 1}, {-5, -2, 0, 1}}), 0.01},
      {cubic({{-4, 3, 0, 1}, {0, 1, 0, 1}, {-5, 2, 0, 1}, {-2, 5, 0, 1}}), 0.1},
      {cubic({{4, 4, 0, 1}, {-2, 5, 0, 1}, {0, -2, 0, 1}, {4, 4, 0, 1}}), 1e-4},
  };
  std::mt19937 rng(75006);
  std::uniform_real_distribution<double> lt(std::log(1e-3), std::log(0.3));
  for (int i = 0; i < 160; ++i)
    cases.push_back({curveref::RandomSpline(rng, 2 + i % 2, 1 + i % 3, i % 3 == 0, i % 2 == 0,
                                            i % 4 == 0),
                     std::exp(lt(rng))});
  const double slack = 1e-9;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << " tol " << k.tol);
    std::vector<ParamPoint> pts;
    ASSERT_TRUE(FlattenSpline(k.s, k.tol, pts, false));
    ASSERT_GE(pts.size(), 2u);
    for (size_t j = 1; j < pts.size(); ++j)
      ASSERT_LE(curveref::ChordStray(k.s, pts[j - 1].t, pts[j].t, pts[j - 1].pt, pts[j].pt),
                k.tol + slack)
          << "flattened chord " << j;
    // BezSegs on each span: local parameters of that span.
    const int n = k.s.degree();
    for (int span = 0; span + 1 < k.s.k_count(); ++span) {
      const Spline one = Make(n, {{0, double(n)}, {1, double(n)}},
                              std::vector<Ctrl>(k.s.ctrls() + span * n,
                                                k.s.ctrls() + span * n + n + 1),
                              k.s.rational());
      std::vector<BezSample> segs;
      ASSERT_GT(BezSegs(n, k.s.rational(), one.ctrls(), one.c_count(), k.tol, 1, segs), 0);
      for (size_t j = 1; j < segs.size(); ++j)
        ASSERT_LE(curveref::ChordStray(one, segs[j - 1].t, segs[j].t, segs[j - 1].p, segs[j].p),
                  k.tol + slack)
            << "BezSegs chord " << j << " of span " << span;
      EXPECT_EQ(segs.back().t, 1);
    }
  }
}

}  // namespace
