#include "pathdata/curves/curve_intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curve_reference.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"

namespace {

using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using curvetest::Make;
using Geom::Spline;

class CurveIntersect : public CurveTest {};

TEST_F(CurveIntersect, TwoCrossingLinesGiveExactlyOneHit) {
  const Geom::Line a({0, 0, 0}, {4, 4, 0}), b({0, 4, 0}, {4, 0, 0});
  std::vector<CurveHit> hits;
  ASSERT_EQ(CurveIntersections(a, b, hits), 1);
  EXPECT_NEAR(hits[0].t1, 0.5, 1e-9);
  EXPECT_NEAR(hits[0].t2, 0.5, 1e-9);
  ExpectPt(hits[0].pt, {2, 2, 0}, 1e-9);
  // Apart: nothing.
  const Geom::Line c({5, 0, 0}, {6, 3, 0});
  EXPECT_EQ(CurveIntersections(a, c, hits), 0);
}

TEST_F(CurveIntersect, SplineCircleAgainstLinesAndArcs) {
  const Spline circle = Circle(2, 4, 1);
  const Geom::Line line({-3, 1, 1}, {3, 1, 1});
  std::vector<CurveHit> hits;
  ASSERT_EQ(circle.intersect(line, hits), 2);
  for (const CurveHit& h : hits) {
    // Substituted back into both curves.
    ExpectPt(circle.eval(h.t1), h.pt, 1e-6);
    ExpectPt(line.eval(h.t2), h.pt, 1e-6);
    EXPECT_NEAR(std::fabs(h.pt.x), std::sqrt(3.0), 1e-6);
  }
  // Against a planar arc of radius 2 about (2, 0): the circles meet at x = 1.
  trCircleGeo rec;
  rec.centre = {2, 0, 1};
  rec.radius = 2;
  rec.start = {2, -2, 1};
  rec.end = {2, 2, 1};
  rec.direction = 0;  // clockwise through (0, 0)
  const Geom::Arc2D arc(rec);
  ASSERT_EQ(CurveIntersections(circle, arc, hits), 2);
  for (const CurveHit& h : hits) {
    EXPECT_NEAR(h.pt.x, 1, 1e-6);
    EXPECT_NEAR(std::fabs(h.pt.y), std::sqrt(3.0), 1e-6);
    ExpectPt(arc.eval(h.t2), h.pt, 1e-6);
  }
}

TEST_F(CurveIntersect, LineAcrossATwoTurnHelixHitsEachTurn) {
  Geom::Arc3D_POD pod;
  pod.cp = {0, 0, 0};
  pod.rvec = {1, 0, 0};
  pod.angle = 720;
  pod.dstep = 4;
  const Geom::Arc3D helix(pod);
  const Geom::Line line({0.5, -2, 0}, {0.5, 2, 0});  // x = 0.5: two XY crossings per turn
  std::vector<CurveHit> hits;
  const int n = CurveIntersections(helix, line, hits);
  // Four crossings; the line lies at z = 0, so each helix point (z > 0) comes with its line
  // point at the same parameters, listed once: both turns cross the line at the same places.
  ASSERT_EQ(n, 6);
  int onHelix = 0;
  for (const CurveHit& h : hits) {
    EXPECT_NEAR(h.pt.x, 0.5, 1e-6);
    EXPECT_NEAR(std::fabs(h.pt.y), std::sqrt(0.75), 1e-6);
    if (std::fabs(h.pt.z) > 1e-6) {
      ++onHelix;
      ExpectPt(helix.eval(h.t1), h.pt, 1e-6);
    } else {
      ExpectPt(line.eval(h.t2), h.pt, 1e-6);
    }
  }
  EXPECT_EQ(onHelix, 4);
}

TEST_F(CurveIntersect, SpiralAgainstALine) {
  // A flat spiral of radius 1 + 0.5 turns about (2, 1); the line y = 1 crosses it on the +x
  // side at every whole turn and on the -x side at every half turn.
  Geom::Spiral_POD d;
  d.centre = {2, 1, 0};
  d.radius0 = 1;
  d.radius_per_turn = 0.5;
  d.start_angle = 10;
  d.end_angle = 700;
  const Geom::Spiral spiral(d);
  const Geom::Line line({-5, 1, 0}, {8, 1, 0});
  std::vector<CurveHit> hits;
  // The spiral has no derivatives of its own and is refined on its fitted spline form, which
  // keeps its parameters and stays within xAccuracy of it.
  ASSERT_EQ(CurveIntersections(spiral, line, hits), 3);  // at 180, 360 and 540 degrees
  for (const CurveHit& h : hits) {
    ExpectPt(spiral.eval(h.t1), h.pt, 2 * xAccuracy);
    ExpectPt(line.eval(h.t2), h.pt, 1e-6);
    EXPECT_NEAR(h.pt.y, 1, 1e-6);
    const double turns = (10 + 690 * h.t1) / 360;
    EXPECT_NEAR(std::fabs(h.pt.x - 2), 1 + 0.5 * turns, 2 * xAccuracy);
  }
}

TEST_F(CurveIntersect, FilletBetweenTwoLines) {
  const Geom::Line a({-5, 0, 0}, {0, 0, 0}), b({0, 0, 0}, {0, 5, 0});
  trCircleGeo arc;
  arc.radius = 1;
  arc.centre = {-0.5, 0.5, 0};
  double ta = 0.9, tb = 0.1;
  const double tol = 1e-9;
  ASSERT_TRUE(CurveFillet(a, b, arc, ta, tb, tol, tol));
  EXPECT_EQ(arc.direction, 1);
  ExpectPt(arc.centre, {-1, 1, 0}, 1e-6);
  ExpectPt(arc.start, {-1, 0, 0}, 1e-6);
  ExpectPt(arc.end, {0, 1, 0}, 1e-6);
  EXPECT_NEAR(ta, 0.8, 1e-6);
  EXPECT_NEAR(tb, 0.2, 1e-6);

  // A right turn gives a clockwise fillet.
  const Geom::Line c({0, 0, 0}, {0, -5, 0});
  arc.centre = {-0.5, -0.5, 0};
  ta = 0.9;
  tb = 0.1;
  ASSERT_TRUE(CurveFillet(a, c, arc, ta, tb, tol, tol));
  EXPECT_EQ(arc.direction, 0);
  ExpectPt(arc.centre, {-1, -1, 0}, 1e-6);
}

TEST_F(CurveIntersect, FilletOfACircleAndALine) {
  // Circle of radius 2 about the origin and the line y = 2.5: a fillet of radius 0.5 outside
  // the circle and below the line has its centre 2.5 from the origin at y = 2, so x = 1.5.
  const Spline circle = Circle(2, 4);
  const Geom::Line line({-5, 2.5, 0}, {5, 2.5, 0});
  trCircleGeo arc;
  arc.radius = 0.5;
  arc.centre = {1.4, 1.9, 0};
  double ta = 0.15, tb = 0.65;
  ASSERT_TRUE(CurveFillet(circle, line, arc, ta, tb, 1e-9, 1e-9));
  EXPECT_EQ(arc.direction, 0);
  ExpectPt(arc.centre, {1.5, 2, 0}, 1e-6);
  ExpectPt(arc.start, {1.2, 1.6, 0}, 1e-6);
  ExpectPt(arc.end, {1.5, 2.5, 0}, 1e-6);
}

TEST_F(CurveIntersect, NearlyParallelCurvesHaveNoFillet) {
  const Geom::Line a({-5, 0, 0}, {0, 0, 0});
  const Geom::Line b({0, 0, 0}, {5, 0.05, 0});  // about 0.57 degrees off
  trCircleGeo arc;
  arc.radius = 1;
  double ta = 0.9, tb = 0.1;
  EXPECT_FALSE(CurveFillet(a, b, arc, ta, tb, 1e-9, 1e-9));
}

TEST_F(CurveIntersect, ControlPolygonOnTheBezierGrid) {
  const Spline c = Circle(1, 2);
  std::vector<ParamPoint> poly;
  ASSERT_TRUE(CurveControlPolygon(c, poly));
  ASSERT_EQ(poly.size(), 5u);
  const double want[5] = {0, 0.25, 0.5, 0.75, 1};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(poly[i].t, want[i], 1e-12);
  ExpectPt(poly[1].pt, {1, 1, 0}, 0);
  // A line is its own two points.
  ASSERT_TRUE(CurveControlPolygon(Geom::Line({0, 0, 0}, {1, 2, 3}), poly));
  ASSERT_EQ(poly.size(), 2u);
  EXPECT_EQ(poly[1].t, 1);
}

TEST_F(CurveIntersect, TwoBezierSegments) {
  // y = 3t(1 - t) over x = 3t, and the falling line y = 1.5 - x / 2 as a cubic.
  const Spline arch = curvetest::Arch();
  const Spline line = curvetest::StraightCubic({0, 1.5, 0}, {3, 0, 0});
  // 3t(1 - t) = 1.5 - 1.5t: t^2 - 1.5t + 0.5 = 0, t = 0.5 (and the shared end t = 1).
  TPt3d p{1.4, 0.8, 0};
  double ta = 0.45, tb = 0.45;
  ASSERT_TRUE(BezierBezierIntersect(arch.ctrls(), 4, 3, false, line.ctrls(), 4, 3, false, p, ta, tb));
  ExpectPt(p, {1.5, 0.75, 0}, 1e-7);
  EXPECT_NEAR(ta, 0.5, 1e-7);
  EXPECT_NEAR(tb, 0.5, 1e-7);
  EXPECT_EQ(xAccuracy, 0.00005);  // the finer tolerance was put back
}

TEST_F(CurveIntersect, PolylineSeedsCountSharedVerticesOnce) {
  // Crossing exactly at an inner vertex of both lists: accepted at the end of one segment, not
  // again at the start of the next.
  const std::vector<ParamPoint> a{{0, {0, 0, 0}}, {0.5, {1, 1, 0}}, {1, {2, 2, 0}}};
  const std::vector<ParamPoint> b{{0, {0, 2, 0}}, {0.5, {1, 1, 0}}, {1, {2, 0, 0}}};
  std::vector<CurveHit> hits;
  PolylineIntersections(a, b, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].t1, 0.5, 1e-12);
  EXPECT_NEAR(hits[0].t2, 0.5, 1e-12);
}


// The two curve points of every meeting agree within xAccuracy, and the meeting lies on both
// curves: random pairs of splines in an inch part against long double nearest distances.
TEST_F(CurveIntersect, MeetingPointsAgreeOnBothCurvesOnRandomSplines) {
  std::mt19937 rng(75008);
  int hits = 0;
  for (int i = 0; i < 120; ++i) {
    const Spline a = curveref::RandomSpline(rng, 2 + i % 2, 1 + i % 2, i % 3 == 0, i % 2 == 0);
    const Spline b = curveref::RandomSpline(rng, 3 - i % 2, 1 + (i / 2) % 2, i % 4 == 1, true);
    std::vector<CurveHit> out;
    CurveIntersections(a, b, out);
    for (const CurveHit& h : out) {
      SCOPED_TRACE(testing::Message() << "pair " << i << " at " << h.t1 << ", " << h.t2);
      const TPt3d pa = a.eval(h.t1), pb = b.eval(h.t2);
      EXPECT_LE(std::hypot(pa.x - pb.x, pa.y - pb.y), xAccuracy);
      EXPECT_LE(double(curveref::NearestDist(a, h.pt, 400)), xAccuracy);
      EXPECT_LE(double(curveref::NearestDist(b, h.pt, 400)), xAccuracy);
      ++hits;
    }
  }
  EXPECT_GT(hits, 100);
}

}  // namespace
