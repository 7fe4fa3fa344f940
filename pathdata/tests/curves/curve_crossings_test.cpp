/*
 * Checks where splines meet planes and coordinate levels, first on circles and a cubic whose
 * answers can be worked by hand, then on hundreds of seeded random splines against a densely
 * sampled reference. A result carries a parameter and a point, and evaluating the spline at the
 * parameter ties the two together. One output vector serves several calls in a row, so the
 * assertions also depend on a call replacing what the one before left there.
 */
#include "pathdata/curves/curve_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curve_reference.h"

namespace {

using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using curvetest::Make;
using Geom::Spline;

class CurveCrossings : public CurveTest {};

TEST_F(CurveCrossings, PlaneCrossingsOfACircleLieOnBoth) {
  const Spline c = Circle(2, 4, 1);
  struct Case {
    TPt3d q, n;
    size_t hits;
  } cases[] = {
      {{1, 0, 0}, {1, 0, 0}, 2},      // x = 1
      {{0, 0, 0}, {1, 1, 0}, 2},      // the diagonal
      {{0, 0.5, 0}, {0, -3, 0}, 2},   // y = 0.5, normal not normalised
      {{5, 0, 0}, {1, 0, 0}, 0},      // misses
      {{0, 0, 1}, {0.2, 0.1, 1}, 2},  // tilted plane through the circle's level
  };
  for (const Case& k : cases) {
    std::vector<ParamPoint> out;
    // The return value is not the number of hits: it is 4 for the plane that misses too, matching
    // the circle's four spans, so hits are counted from out.
    EXPECT_EQ(c.plane_crossings(k.q, k.n, out), 4);
    ASSERT_EQ(out.size(), k.hits) << k.n.x << " " << k.n.y;
    for (const ParamPoint& p : out) {
      // This residual is the distance times the length of n, so the case with normal (0, -3, 0) is
      // held to a third of 1e-6.
      EXPECT_NEAR(Dot(p.pt - k.q, k.n), 0, 1e-6);
      EXPECT_NEAR(std::hypot(p.pt.x, p.pt.y), 2, 1e-6);
      ExpectPt(c.eval(p.t), p.pt, 1e-6);
    }
  }
}

TEST_F(CurveCrossings, TouchingAndSharedControlPoints) {
  const Spline q = Circle(1, 2);  // upper half, (1, 0) to (-1, 0)
  std::vector<ParamPoint> out;
  // Entirely above y = -1.
  q.plane_crossings({0, -1, 0}, {0, 1, 0}, out);
  EXPECT_TRUE(out.empty());
  // Touches x = 1 only at its start: one result at parameter 0.
  q.plane_crossings({1, 0, 0}, {1, 0, 0}, out);
  // The curve runs in the y direction here and meets the plane without changing side, so a search
  // for sign changes alone would not report it.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0, 1e-9);
  // x = 0 passes the control point (0, 1) shared by both spans: found once.
  q.plane_crossings({0, 0, 0}, {1, 0, 0}, out);
  // The previous call left one point in out, so a size of 1 also shows that results are replaced,
  // not appended.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0.5, 1e-9);
  ExpectPt(out[0].pt, {0, 1, 0}, 1e-9);
}

TEST_F(CurveCrossings, CoordinateCrossings) {
  // A helix-like rising arch: z = 3t.
  const Spline s = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 1, 2, 1}, {3, 0, 3, 1}});
  std::vector<ParamPoint> out;
  // The z control values 0, 1, 2, 3 are evenly spaced, which makes z linear in t and puts level
  // 1.5 at t = 0.5.
  EXPECT_EQ(s.coord_crossings(1.5, 2, out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0.5, 1e-9);
  EXPECT_NEAR(out[0].pt.z, 1.5, 1e-9);
  EXPECT_EQ(s.coord_crossings(0.5, 1, out), 1);  // y = 3t(1 - t) = 0.5 twice
  // The arch peaks at y = 0.75, so level 0.5 is passed going up and coming down, at t of about
  // 0.211 and 0.789.
  ASSERT_EQ(out.size(), 2u);
  for (const ParamPoint& p : out) {
    EXPECT_NEAR(3 * p.t * (1 - p.t), 0.5, 1e-7);
    ExpectPt(s.eval(p.t), p.pt, 1e-7);
  }
  // Outside the box: nothing, and a bad index is refused.
  EXPECT_EQ(s.coord_crossings(7, 0, out), 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(s.coord_crossings(1, 3, out), -1);
}

TEST_F(CurveCrossings, BezierSegmentForms) {
  const Spline q = Circle(1, 1);
  std::vector<ParamPoint> out;
  // Here the return value does follow the number of crossings: 1 for this plane, 0 for the level y
  // = 2 above the arc.
  EXPECT_EQ(BezierPlaneCrossings(q.ctrls(), 3, 2, true, {0, 0, 0}, {1, -1, 0}, out), 1);
  ExpectPt(out[0].pt, {curvetest::kW, curvetest::kW, 0}, 1e-6);
  EXPECT_NEAR(out[0].t, 0.5, 1e-6);
  EXPECT_EQ(BezierCoordCrossings(q.ctrls(), 3, 2, true, 0.5, 1, out), 1);
  EXPECT_NEAR(out[0].pt.x, std::sqrt(0.75), 1e-6);
  EXPECT_EQ(BezierCoordCrossings(q.ctrls(), 3, 2, true, 2, 1, out), 0);
  double t = 0.9;
  TPt3d p;
  EXPECT_TRUE(BezierCoordCrossing(q.ctrls(), 3, 2, true, 0.5, 0, t, p));
  EXPECT_NEAR(p.y, std::sqrt(0.75), 1e-6);
}


// Every transversal crossing is found, on rational splines with uneven weights too: random
// splines and levels or planes against sign changes of the condition sampled densely in long
// double and bisected, with the two rational arcs whose crossings were once missed among them.
TEST_F(CurveCrossings, EveryTransversalCrossingIsFoundOnRandomSplines) {
  struct Case {
    Spline s;
    int mode;  // 0 coordinate level (y), 1 plane, 2 one segment at a level
    // Read in modes 0 and 2, against y; mode 1 reads q and n instead.
    double level;
    TPt3d q, n;
  };
  std::vector<Case> cases = {
      {Make(2, {{0, 2}, {1, 2}}, {{0, -1, 0, 0.25}, {1, -3, 0, 2}, {2, -3, 0, 0.75}}, true), 0,
       -2.2863, {}, {}},
      {Make(3, {{0, 3}, {1, 3}}, {{0, -4, 0, 0.25}, {1, 2, 0, 1.75}, {2, 2, 0, 2}, {3, 2, 0, 1}},
            true),
       0, 0.2137, {}, {}},
      {Make(3, {{0, 3}, {1, 3}}, {{0, -4, 0, 0.25}, {1, 2, 0, 1.75}, {2, 2, 0, 2}, {3, 2, 0, 1}},
            true),
       2, 0.2137, {}, {}},
  };
  std::mt19937 rng(75002);
  std::uniform_real_distribution<double> lv(-4.5, 4.5), dir(-1, 1);
  for (int i = 0; i < 300; ++i) {
    const int mode = i % 3;
    // A mode 2 spline must be a single segment, because all its control points are handed to
    // BezierCoordCrossings as one Bezier.
    const Spline s = curveref::RandomSpline(rng, 2 + i % 2, mode == 2 ? 1 : 1 + i % 3, i % 4 != 3,
                                            false, mode == 1);
    // Braced lists evaluate left to right, so the random draws keep a fixed order; as function
    // arguments their order would be unspecified.
    TPt3d n{dir(rng), dir(rng), dir(rng)};
    cases.push_back({s, mode, lv(rng), {lv(rng), lv(rng), lv(rng)}, n});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    auto f = [&](const curveref::LPt& p) -> long double {
      if (k.mode == 1) return (p.x - k.q.x) * k.n.x + (p.y - k.q.y) * k.n.y + (p.z - k.q.z) * k.n.z;
      return p.y - k.level;
    };
    std::vector<ParamPoint> got;
    if (k.mode == 0) SplineCoordCrossings(k.s, k.level, 1, got);
    if (k.mode == 1) SplinePlaneCrossings(k.s, k.q, k.n, got);
    if (k.mode == 2)
      BezierCoordCrossings(k.s.ctrls(), k.s.c_count(), k.s.degree(), k.s.rational(), k.level, 1,
                           got);
    // Reference crossings: sign changes among dense samples, bisected; grazing ones skipped.
    const int m = 3000;
    // Two crossings within one step of 1/3000 leave the sign unchanged and go unseen, so found can
    // fall short of the true count and is not compared with got.size().
    long double prev = f(curveref::Point(k.s, 0));
    int found = 0;
    for (int j = 1; j <= m; ++j) {
      long double a = (long double)(j - 1) / m, b = (long double)j / m;
      const long double fb = f(curveref::Point(k.s, b));
      if ((prev > 0) != (fb > 0)) {
        const bool lowPositive = prev > 0;
        // A midpoint with the sign of the low end replaces a, otherwise b, so the sign change
        // stays between them.
        for (int it = 0; it < 80; ++it) {
          const long double mid = (a + b) / 2;
          ((f(curveref::Point(k.s, mid)) > 0) == lowPositive ? a : b) = mid;
        }
        const TPt3d at = curveref::ToPt(curveref::Point(k.s, a));
        const TPt3d next = curveref::ToPt(curveref::Point(k.s, std::min(1.0L, a + 1e-4L)));
        const TPt3d back = curveref::ToPt(curveref::Point(k.s, std::max(0.0L, a - 1e-4L)));
        const double nn = k.mode == 1 ? k.n.length() : 1;
        // Change of distance to the plane over chord length: the sine of the angle at which the
        // curve crosses. The limit 0.05 below is just under 3 degrees.
        const double slope = std::fabs(double(f(curveref::Point(k.s, std::min(1.0L, a + 1e-4L))) -
                                              f(curveref::Point(k.s, std::max(0.0L, a - 1e-4L))))) /
                             (nn * (next - back).length());
        if (slope > 0.05 && a > 1e-6 && a < 1 - 1e-6) {
          ++found;
          // With no results best stays at 1e300, so a missed crossing fails the comparison.
          double best = 1e300;
          for (const ParamPoint& g : got) best = std::min(best, (g.pt - at).length());
          EXPECT_LE(best, 10 * xAccuracy) << "crossing at t " << double(a);
        }
      }
      prev = fb;
    }
    // The opposite direction: whatever was reported must lie on the plane or level, even where the
    // reference skipped a grazing crossing.
    for (const ParamPoint& g : got) {
      EXPECT_LE(std::fabs(double(f({g.pt.x, g.pt.y, g.pt.z}))) / (k.mode == 1 ? k.n.length() : 1),
                xAccuracy);
      if (k.mode != 2) {
        ExpectPt(k.s.eval(g.t), g.pt, 10 * xAccuracy);
      }
    }
    for (size_t j = 1; j < got.size(); ++j) EXPECT_LE(got[j - 1].t, got[j].t);
    // For the three fixed cases, makes sure the slope and end filters did not skip the crossing
    // and leave nothing compared.
    if (i < 3) {
      EXPECT_EQ(found, 1);
    }
  }
}

}  // namespace
