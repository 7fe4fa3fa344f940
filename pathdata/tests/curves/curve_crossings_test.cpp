#include "pathdata/curves/curve_crossings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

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
    EXPECT_EQ(c.plane_crossings(k.q, k.n, out), 4);
    ASSERT_EQ(out.size(), k.hits) << k.n.x << " " << k.n.y;
    for (const ParamPoint& p : out) {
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
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0, 1e-9);
  // x = 0 passes the control point (0, 1) shared by both spans: found once.
  q.plane_crossings({0, 0, 0}, {1, 0, 0}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0.5, 1e-9);
  ExpectPt(out[0].pt, {0, 1, 0}, 1e-9);
}

TEST_F(CurveCrossings, CoordinateCrossings) {
  // A helix-like rising arch: z = 3t.
  const Spline s = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 1, 2, 1}, {3, 0, 3, 1}});
  std::vector<ParamPoint> out;
  EXPECT_EQ(s.coord_crossings(1.5, 2, out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0.5, 1e-9);
  EXPECT_NEAR(out[0].pt.z, 1.5, 1e-9);
  EXPECT_EQ(s.coord_crossings(0.5, 1, out), 1);  // y = 3t(1 - t) = 0.5 twice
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

}  // namespace
