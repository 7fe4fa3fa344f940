#include "geometry/spline_trim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Quadratic, two segments: (0,0) (1,2) (2,0) then (2,0) (3,2) (4,0); knots 0, 1, 3.
StoredSpline TwoSegments() {
  StoredSpline s;
  s.degree = 2;
  s.flags = 0x2 | 0x8;
  s.knots = {{0, 2}, {1, 2}, {3, 2}};
  s.ctrl = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
  return s;
}

TPt3d At(const StoredSpline& s, double t) {
  TPt3d p;
  EXPECT_TRUE(StoredSplinePoint(s, t, p));
  return p;
}

// Global parameter of a knot value of TwoSegments.
double G(double value) { return value / 3.0; }

TEST(SplineTrim, AtAKnotTheFirstSegmentGoesWhole) {
  StoredSpline s = TwoSegments();
  const double t0 = G(1);
  ASSERT_TRUE(TrimSplineRange(s, &t0, nullptr, nullptr, nullptr, 1e-6));
  ASSERT_EQ(s.knots.size(), 2u);
  ASSERT_EQ(s.ctrl.size(), 3u);
  EXPECT_EQ(s.ctrl[0].x, 2);  // the old segment's end is the new start
  EXPECT_EQ(s.ctrl[0].y, 0);
  EXPECT_EQ(s.knots[0].value, 1);
  EXPECT_EQ(s.flags, 0);  // no longer closed, periodic state cleared
}

TEST(SplineTrim, MiddleOfTheSecondKnotIntervalDropsTheFirstSegment) {
  // Half way in the normalised range lies in the second segment: the first goes whole.
  StoredSpline s = TwoSegments();
  const double t0 = 0.5;
  ASSERT_TRUE(TrimSplineRange(s, &t0, nullptr, nullptr, nullptr, 1e-6));
  ASSERT_EQ(s.knots.size(), 2u);
  const TPt3d orig = At(TwoSegments(), 0.5);
  EXPECT_NEAR(s.ctrl[0].x, orig.x, 1e-12);
  EXPECT_NEAR(s.ctrl[0].y, orig.y, 1e-12);
}

TEST(SplineTrim, InsideOneSegmentSplitsTwiceAndKeepsTheCurve) {
  const StoredSpline orig = TwoSegments();
  struct Case {
    double t0, t1;
  } cases[] = {{G(1.5), G(2.5)}, {G(2.5), G(1.5)}, {G(0.25), G(2)}, {0, G(0.5)}};
  for (const Case& c : cases) {
    StoredSpline s = orig;
    ASSERT_TRUE(TrimSplineRange(s, &c.t0, &c.t1, nullptr, nullptr, 1e-6));
    const double lo = std::min(c.t0, c.t1), hi = std::max(c.t0, c.t1);
    for (double u : {0.0, 0.3, 0.7, 1.0}) {
      const TPt3d a = At(s, u), b = At(orig, lo + u * (hi - lo));
      EXPECT_NEAR(a.x, b.x, 1e-12) << c.t0 << " " << c.t1 << " " << u;
      EXPECT_NEAR(a.y, b.y, 1e-12) << c.t0 << " " << c.t1 << " " << u;
    }
  }
}

TEST(SplineTrim, SnapPicksTheNearerEnd) {
  StoredSpline s = TwoSegments();
  const TPt3d nearStart{0.1, 0.1, 0};
  SnapSplineEnds(s, nullptr, &nearStart, 1e-6);  // a lone end point near the start moves the start
  EXPECT_EQ(s.ctrl.front().x, 0.1);
  EXPECT_EQ(s.ctrl.back().x, 4);
  const TPt3d a{3.9, 0, 0}, b{0, 0, 0};
  SnapSplineEnds(s, &a, &b, 1e-6);  // the start point is nearer the last control point
  EXPECT_EQ(s.ctrl.back().x, 3.9);
  EXPECT_EQ(s.ctrl.front().x, 0);
  // Equal plan distances with the ends at different z: the 3-D distance decides.
  StoredSpline v;
  v.degree = 1;
  v.knots = {{0, 1}, {1, 1}};
  v.ctrl = {{0, 0, 0, 1}, {0, 0, 5, 1}};
  const TPt3d high{0, 0, 4};
  SnapSplineEnds(v, &high, nullptr, 1e-6);
  EXPECT_EQ(v.ctrl.back().z, 4);
  EXPECT_EQ(v.ctrl.front().z, 0);
}

TEST(SplineTrim, BadSplinesAreLeftAlone) {
  StoredSpline s = TwoSegments();
  s.ctrl.pop_back();
  const StoredSpline before = s;
  const double t = 0.5, nan = std::nan("");
  EXPECT_FALSE(TrimSplineRange(s, &t, nullptr, nullptr, nullptr, 1e-6));
  EXPECT_EQ(s.ctrl.size(), before.ctrl.size());
  StoredSpline ok = TwoSegments();
  EXPECT_FALSE(TrimSplineRange(ok, &nan, nullptr, nullptr, nullptr, 1e-6));
  EXPECT_FALSE(ReseatClosedSpline(s, 0.5, 1e-6));
}

TEST(SplineTrim, ReseatAtKnotsInsertsNothing) {
  StoredSpline s = TwoSegments();
  ASSERT_TRUE(ReseatClosedSpline(s, G(1), 1e-6));
  ASSERT_EQ(s.knots.size(), 3u);
  EXPECT_EQ(s.knots[0].value, 0);
  EXPECT_EQ(s.knots[1].value, 2);  // the long segment first
  EXPECT_EQ(s.knots[2].value, 3);
  EXPECT_EQ(s.ctrl[0].x, 2);
  EXPECT_EQ(s.ctrl[4].x, 2);
  StoredSpline whole = TwoSegments();
  ASSERT_TRUE(ReseatClosedSpline(whole, 1, 1e-6));
  EXPECT_EQ(whole.ctrl[0].x, 0);
  EXPECT_EQ(whole.knots[1].value, 1);
  // Inside a segment: one knot and d points more, the values still run 0 to 3.
  StoredSpline mid = TwoSegments();
  ASSERT_TRUE(ReseatClosedSpline(mid, G(2), 1e-6));
  ASSERT_EQ(mid.knots.size(), 4u);
  ASSERT_EQ(mid.ctrl.size(), 7u);
  EXPECT_EQ(mid.knots.front().value, 0);
  EXPECT_EQ(mid.knots.back().value, 3);
  const TPt3d a = At(TwoSegments(), G(2)), b = At(mid, 0);
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
}

TEST(SplineTrim, PointLists) {
  const ParamPoint32 list[] = {{0.1, 1, 2, 3}, {0.2, 4, 5, 6}};
  EXPECT_FALSE(PointNotInList(TPt3d{4, 5, 6.00001}, list, 2));
  EXPECT_TRUE(PointNotInList(TPt3d{4, 5, 6.1}, list, 2));
  EXPECT_TRUE(PointNotInList(TPt3d{4, 5, 6}, list, 0));
  const ParamPoint40 wide[] = {{0, 0, 1, 2, 3}};
  EXPECT_FALSE(PointNotInList(TPt3d{1, 2, 3}, wide, 1));
}

}  // namespace
