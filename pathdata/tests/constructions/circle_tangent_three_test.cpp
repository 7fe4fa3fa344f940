/*
 * Checks the circles tangent to three elements, and the quadratic, fillet, location and tip radius
 * helpers, against plane geometry worked out by hand. Small builders make point, line and arc
 * features; a solver fills a SolutionBlock, Read turns its circles into centre and radius pairs,
 * and Miss measures how far such a circle is from touching an element. Expected counts are exact
 * where the geometry is simple and lower bounds in the table of mixed cases. Candidate order is
 * not relied on, so results are sorted or searched.
 */
#include "pathdata/constructions/circle_tangent_three.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "pathdata/constructions/fillet_features.h"
#include "pathdata/elements/feature_locate.h"

namespace {

CFeature Pt(double x, double y, double z = 0) {
  CFeature f;
  f.set_type(kFeatPoint);
  f.set_start({x, y, z});
  f.set_end({x, y, z});
  return f;
}
CFeature Ln(double x0, double y0, double x1, double y1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({x0, y0, 0});
  f.set_end({x1, y1, 0});
  return f;
}
// Angles are in degrees. With the defaults start and end coincide, which the tests use for a whole
// circle; direction 1 runs counter-clockwise and 0 clockwise, so 0, 90, 1 is the upper right
// quarter.
CFeature Arc(double cx, double cy, double r, double a0 = 0, double a1 = 0, int32_t dir = 1) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(PointOnCircleAt({cx, cy, 0}, a0, r));
  f.set_end(PointOnCircleAt({cx, cy, 0}, a1, r));
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = r;
  c.centre[0] = cx;
  c.centre[1] = cy;
  c.centre[2] = 0;
  c.direction = dir;
  return f;
}

struct Found {
  TPt3d c;
  double r;
};
std::vector<Found> Read(const SolutionBlock& b) {
  std::vector<Found> out;
  for (int i = 0; i < b.circleCount; ++i) {
    Found f;
    int32_t dir, slot;
    SolutionCircle(b, i, f.c, f.r, dir, &slot);
    EXPECT_EQ(slot, i);  // the centre point added just before
    EXPECT_EQ(SolutionPointKind(b, slot), 2);
    out.push_back(f);
  }
  return out;
}

// Distance from the candidate to the element's tangency: 0 when it touches.
double Miss(const Found& f, const CFeature& e) {
  // Only the line's equation counts, not its ends, so a circle touching the extension of a segment
  // also scores 0.
  if (e.type == kFeatLine) return std::fabs(LineEquationValue(f.c, FeatureLineGeo(e)) - f.r);
  const TPt3d cc = e.type == kFeatPoint ? e.start() : FeatureCentre(e);
  // A point is treated as a circle of radius 0, for which both distances below become the same
  // test, d against f.r.
  const double ri = e.type == kFeatPoint ? 0 : e.u.std_feat.feat_type.acircle.radius;
  const double d = std::hypot(f.c.x - cc.x, f.c.y - cc.y);
  // Touching from outside needs d = f.r + ri, and touching with one circle inside the other needs
  // d = |f.r - ri|. A candidate of radius 2 at distance 3 from the centre of a circle of radius 5
  // gives |3 - 7| = 4 and |3 - 3| = 0, so it touches from inside.
  return std::min(std::fabs(d - (f.r + ri)), std::fabs(d - std::fabs(f.r - ri)));
}

TEST(CircleTangentThree, PointsCollinearOrOnACircle) {
  SolutionBlock b;
  // Three points on one line have no circle through them, so the count is 0 rather than a huge
  // radius.
  EXPECT_EQ(CircleTangentThree(Pt(0, 0), Pt(1, 1), Pt(2, 2), b), 0);
  ASSERT_EQ(CircleTangentThree(Pt(2, 0, 3), Pt(0, 2), Pt(-2, 0), b), 1);
  const auto f = Read(b);
  EXPECT_NEAR(f[0].c.x, 0, 1e-9);
  EXPECT_NEAR(f[0].c.y, 0, 1e-9);
  EXPECT_NEAR(f[0].c.z, 3, 1e-12);  // the first element's z
  EXPECT_NEAR(f[0].r, 2, 1e-9);
}

TEST(CircleTangentThree, ParallelLinesAndAPoint) {
  SolutionBlock b;
  // The lines are 2 apart, so the radius must be 1 and the centre must lie on y = 1. Being 1 away
  // from (1, 1) leaves the centres (0, 1) and (2, 1).
  ASSERT_EQ(CircleTangentThree(Ln(-5, 0, 5, 0), Ln(-5, 2, 5, 2), Pt(1, 1), b), 2);
  for (const Found& f : Read(b)) EXPECT_NEAR(f.r, 1, 1e-9);
  // With the point on the lower line the two solutions merge into the one centre (1, 1), and it
  // must be counted once.
  ASSERT_EQ(CircleTangentThree(Ln(-5, 0, 5, 0), Ln(-5, 2, 5, 2), Pt(1, 0), b), 1);
  // The same line drawn backwards counts as coincident, not as a second line.
  EXPECT_EQ(CircleTangentThree(Ln(-5, 0, 5, 0), Ln(5, 0, -5, 0), Pt(1, 1), b), 0);
}

TEST(CircleTangentThree, TwoPointsInsideACircleGiveBothInnerCircles) {
  SolutionBlock b;
  const CFeature c = Arc(0, 0, 5), p = Pt(-1, 0), q = Pt(1, 0);
  // By symmetry the centre is (0, k) with radius sqrt(1 + k * k). Touching the big circle from
  // inside needs |k| + radius = 5, so k is 2.4 or -2.4 and the radius 2.6 both times.
  const int n = CircleTangentThree(c, p, q, b);
  ASSERT_EQ(n, 2);
  for (const Found& f : Read(b)) {
    EXPECT_GT(f.r, 0);
    EXPECT_LT(Miss(f, c), 1e-9);
    EXPECT_LT(Miss(f, p), 1e-9);
    EXPECT_LT(Miss(f, q), 1e-9);
  }
}

TEST(CircleTangentThree, EveryCandidateTouchesAllThree) {
  struct Case {
    const char* name;
    CFeature a, b, c;
    int atLeast;
  };
  const Case cases[] = {
      {"line point point", Ln(-5, 0, 5, 0), Pt(0, 2), Pt(1, 3), 2},
      {"circle point point", Arc(0, 0, 1), Pt(3, 0), Pt(0, 4), 2},
      {"line circle point", Ln(-5, -2, 5, -2), Arc(0, 0, 1), Pt(3, 1), 2},
      {"circle circle point", Arc(0, 0, 1), Arc(5, 0, 1.5), Pt(2, 3), 2},
      {"two lines point", Ln(0, 0, 5, 0), Ln(0, 0, 0, 5), Pt(2, 1), 2},
      {"two lines circle", Ln(0, 0, 5, 0), Ln(0, 0, 0, 5), Arc(4, 4, 1), 4},
      {"line two circles", Ln(-9, 0, 9, 0), Arc(-2, 3, 1), Arc(3, 2, 1.2), 4},
      {"three circles", Arc(0, 0, 1), Arc(6, 0, 1.5), Arc(2, 5, 0.7), 8},
      {"three equal circles", Arc(0, 0, 1), Arc(6, 0, 1), Arc(3, 5, 1), 8},
      {"three lines", Ln(0, 0, 4, 0), Ln(4, 0, 0, 3), Ln(0, 3, 0, 0), 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SolutionBlock b;
    const int n = CircleTangentThree(k.a, k.b, k.c, b);
    // The table gives a lower bound; what matters for any further candidate is that it passes the
    // tangency checks below.
    EXPECT_GE(n, k.atLeast);
    for (const Found& f : Read(b)) {
      EXPECT_LT(Miss(f, k.a), 1e-7);
      EXPECT_LT(Miss(f, k.b), 1e-7);
      EXPECT_LT(Miss(f, k.c), 1e-7);
    }
  }
}

TEST(CircleTangentThree, OtherElementTypesGiveNothing) {
  CFeature rapid = Ln(0, 0, 1, 0);
  // The coordinates remain those of a valid line, so the type alone must cause the refusal.
  rapid.set_type(kFeatRapid);
  SolutionBlock b;
  EXPECT_EQ(CircleTangentThree(rapid, Pt(0, 1), Pt(1, 1), b), 0);
}

TEST(SolveQuadratic, Cases) {
  double a, b;
  // The roots of x * x - 3x + 2 are 1 and 2; max and min keep the test independent of the order in
  // which they are returned.
  ASSERT_TRUE(SolveQuadratic(1, -3, 2, a, b));
  EXPECT_DOUBLE_EQ(std::max(a, b), 2);
  EXPECT_DOUBLE_EQ(std::min(a, b), 1);
  EXPECT_FALSE(SolveQuadratic(1, 0, 1, a, b));
  // A zero leading coefficient falls back to the linear equation 2x - 4 = 0. With the middle one
  // zero as well, nothing is left to solve and the result is false.
  ASSERT_TRUE(SolveQuadratic(0, 2, -4, a, b));
  EXPECT_DOUBLE_EQ(a, 2);
  EXPECT_FALSE(SolveQuadratic(0, 0, 1, a, b));
}

TEST(FilletFeatures, RightTurnBetweenLines) {
  CFeature r;
  // At a right angle the arc starts as far from the corner as its radius. Radius 1 therefore uses
  // 1 of the 3 units on each line, while radius 5 would need 5.
  ASSERT_TRUE(FilletFeatures(Ln(-3, 0, 0, 0), Ln(0, 0, 0, -3), 1, 0, r));
  EXPECT_EQ(int(r.type), int(kFeatCircle));
  EXPECT_NEAR(r.start().x, -1, 1e-12);
  EXPECT_NEAR(r.start().y, 0, 1e-12);
  EXPECT_NEAR(r.end().x, 0, 1e-12);
  EXPECT_NEAR(r.end().y, -1, 1e-12);
  EXPECT_NEAR(FeatureCentre(r).x, -1, 1e-12);
  EXPECT_NEAR(FeatureCentre(r).y, -1, 1e-12);
  // Too big for the segments: written but not accepted.
  EXPECT_FALSE(FilletFeatures(Ln(-3, 0, 0, 0), Ln(0, 0, 0, -3), 5, 0, r));
  EXPECT_EQ(int(r.type), int(kFeatCircle));
  // Wrong turn direction: no candidate.
  EXPECT_FALSE(FilletFeatures(Ln(-3, 0, 0, 0), Ln(0, 0, 0, -3), 1, 1, r));
}

TEST(FilletFeatures, ArcThenLineExchangesEnds) {
  // Clockwise along the circle of radius 5 from (0, 5) to (5, 0), then a right turn towards the
  // centre: the fillet sits inside the circle, above the line.
  const CFeature arc = Arc(0, 0, 5, 90, 0, 0);
  const CFeature line = Ln(5, 0, 0, 0);
  CFeature r;
  ASSERT_TRUE(FilletFeatures(arc, line, 1, 0, r));
  // The centre is 1 above the line and 5 - 1 = 4 from the origin, so its x is sqrt(16 - 1).
  EXPECT_NEAR(FeatureCentre(r).x, std::sqrt(15.0), 1e-9);
  EXPECT_NEAR(FeatureCentre(r).y, 1, 1e-9);
  // Start on the arc, end on the line.
  EXPECT_NEAR(std::hypot(r.start().x, r.start().y), 5, 1e-9);
  EXPECT_NEAR(r.end().y, 0, 1e-9);
  EXPECT_NEAR(r.end().x, std::sqrt(15.0), 1e-9);
}

TEST(LocateOnFeature, LinesArcsAndOthers) {
  const CFeature l = Ln(0, 0, 4, 0);
  EXPECT_EQ(LocateOnFeature(l, {2, 0, 0}, false), kLocInside);
  EXPECT_EQ(LocateOnFeature(l, {0, 0, 0}, false), kLocAtStart);
  EXPECT_EQ(LocateOnFeature(l, {5, 0, 0}, false), kLocOutside);
  const CFeature a = Arc(0, 0, 1, 0, 90, 1);
  EXPECT_EQ(LocateOnFeature(a, PointOnCircleAt({0, 0, 0}, 45, 1), true), kLocInside);
  EXPECT_EQ(LocateOnFeature(a, PointOnCircleAt({0, 0, 0}, 180, 1), true), kLocOutside);
  // A point feature has no extent to lie on, so even its own position is reported as outside.
  EXPECT_EQ(LocateOnFeature(Pt(0, 0), {0, 0, 0}, true), kLocOutside);
  // The position is 0.01 past the end: within the tolerance of 0.02 it counts as the end, while
  // the default tolerance puts it outside.
  EXPECT_EQ(LocateOnFeatureTol(l, {4.01, 0, 0}, 0.02, false), kLocAtEnd);
  EXPECT_EQ(LocateOnFeature(l, {4.01, 0, 0}, false), kLocOutside);
}

}  // namespace

namespace {

// The sides of a 3-4-5 triangle: the inscribed circle (radius 1) and the three escribed ones
// (radii 2, 3 and 6).
TEST(CircleTangentThree, TriangleSidesGiveInscribedAndEscribedCircles) {
  SolutionBlock b;
  const CFeature a = Ln(0, 0, 4, 0), c = Ln(4, 0, 0, 3), d = Ln(0, 3, 0, 0);
  // The area is 6 and the half perimeter 6, so the inscribed radius is 6 / 6 = 1 and the escribed
  // ones are 6 / (6 - 3), 6 / (6 - 4) and 6 / (6 - 5).
  ASSERT_EQ(CircleTangentThree(a, c, d, b), 4);
  std::vector<double> radii;
  for (const Found& f : Read(b)) {
    radii.push_back(f.r);
    for (const CFeature* e : {&a, &c, &d}) EXPECT_LT(Miss(f, *e), 1e-9);
  }
  std::sort(radii.begin(), radii.end());
  const double want[] = {1, 2, 3, 6};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(radii[i], want[i], 1e-9);
}

// Three equal circles of radius r at the corners of a triangle: the all-same-side solutions are
// the circle through the centres, shrunk and grown by r.
TEST(CircleTangentThree, ThreeEqualCirclesIncludeTheCentreCircleLessAndMoreR) {
  SolutionBlock b;
  const double r = 0.5;
  const CFeature c1 = Arc(0, 0, r), c2 = Arc(6, 0, r), c3 = Arc(0, 8, r);
  const int n = CircleTangentThree(c1, c2, c3, b);
  ASSERT_GE(n, 2);
  // The circle through (0, 0), (6, 0) and (0, 8): centre (3, 4), radius 5.
  bool less = false, more = false;
  for (const Found& f : Read(b)) {
    for (const CFeature* e : {&c1, &c2, &c3}) EXPECT_LT(Miss(f, *e), 1e-8);
    // Candidates with other centres are legitimate solutions too; they only have to touch, and are
    // passed over here.
    if (std::hypot(f.c.x - 3, f.c.y - 4) < 1e-9) {
      less |= std::fabs(f.r - (5 - r)) < 1e-9;
      more |= std::fabs(f.r - (5 + r)) < 1e-9;
    }
  }
  EXPECT_TRUE(less);
  EXPECT_TRUE(more);
}

TEST(CircleTangentThree, TipRadiusOfTwoFlanks) {
  // Take half width w = 1, an angle of 30 degrees and h = 1. A centre at height y is cos 30 - y *
  // sin 30 from each flank, and the top of the circle at h needs y = 1 - r, which gives r =
  // sqrt(3) - 1, about 0.732.
  struct Case {
    double w, angle, h;
    int32_t result;
    double radius;
  };
  const Case cases[] = {
      {1, 0, 2, 0, 1.0},                     // straight flanks: the circle of the half width
      {1, 30, 1, 0, std::sqrt(3.0) - 1.0},   // converging flanks, centre on the axis
      {1, 0, 0.5, -2, -7.0},                 // the only circle above the origin lies above h
  };
  for (const Case& c : cases) {
    // A value no solution can have: the failing case expects it back, which proves that the output
    // is left alone on failure.
    double r = -7.0;
    EXPECT_EQ(qvi_CalcBEMTipRad(c.w, c.angle, c.h, &r), c.result) << c.w << " " << c.angle;
    EXPECT_NEAR(r, c.radius, 1e-9) << c.w << " " << c.angle << " " << c.h;
  }
}

}  // namespace
