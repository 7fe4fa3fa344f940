// Splines into lines and arcs: which segments become lines, arcs or spans, how neighbours merge,
// and that the result stays on the spline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using curvetest::ExpectPt;
using curvetest::Make;

// Used for degrees to radians and for wrapping angles in the helpers below.
constexpr double kPi = 3.14159265358979323846;
// The tolerance handed to the conversions. It is twenty times the xAccuracy of 0.00005 that the
// fixture sets, so a test can tell which of the two governs a decision.
constexpr double kTol = 1e-3;

using Segment = std::vector<Ctrl>;

// Weight 1 on each point keeps the curves built from it polynomial, so arcs made this way are
// approximations and not exact circles.
Ctrl C(const TPt3d& p) { return {p.x, p.y, p.z, 1}; }

// A cubic Bezier segment of the arc about centre (radius r, in the plane spanned by the unit
// vectors u and v) from angle a0 to a1 in degrees.
Segment ArcCubic(const TPt3d& centre, double r, double a0, double a1, const TPt3d& u = {1, 0, 0},
                 const TPt3d& v = {0, 1, 0}) {
  const double t0 = a0 * kPi / 180, t1 = a1 * kPi / 180;
  // Handle length as a share of the radius that makes the cubic follow the arc: a 45 degree piece
  // gives 4/3 * tan(11.25 deg), about 0.265, so 2.65 at radius 10. When a1 < a0, k turns negative
  // and flips the counterclockwise tangents, which gives a clockwise piece without a separate
  // case.
  const double k = 4.0 / 3.0 * std::tan((t1 - t0) / 4);
  auto at = [&](double t) { return centre + u * (r * std::cos(t)) + v * (r * std::sin(t)); };
  auto tan = [&](double t) { return u * (-r * std::sin(t)) + v * (r * std::cos(t)); };
  const TPt3d p0 = at(t0), p3 = at(t1);
  return {C(p0), C(p0 + tan(t0) * k), C(p3 - tan(t1) * k), C(p3)};
}

// Inner points at the thirds make the position linear in the parameter, so the segment runs at
// constant speed.
Segment LineCubic(const TPt3d& a, const TPt3d& b) {
  return {C(a), C(a + (b - a) * (1.0 / 3)), C(a + (b - a) * (2.0 / 3)), C(b)};
}

// An S bend from a to b: the inner points pulled to opposite sides of the chord.
Segment SCubic(const TPt3d& a, const TPt3d& b, double bulge) {
  const TPt3d d = b - a;
  // side is the chord turned by 90 degrees in XY with its length kept, so bulge is a fraction of
  // the chord. From (2, 0) to (4, 0) with 0.4 the inner points sit 0.8 above and 0.8 below it. The
  // two pulls cancel at t = 0.5, where the curve crosses its own chord.
  const TPt3d side{-d.y, d.x, 0};
  return {C(a), C(a + d * (1.0 / 3) + side * bulge), C(a + d * (2.0 / 3) - side * bulge), C(b)};
}

// A cubic spline in Bezier form through the segments (each starts where the last ended); the
// knots are the given values, or 0, 1, 2, ... when none are given.
Geom::Spline BezierSpline(const std::vector<Segment>& segs, std::vector<double> knotValues = {}) {
  // n segments need n + 1 knots, one for each joint and both ends.
  if (knotValues.empty())
    for (size_t i = 0; i <= segs.size(); ++i) knotValues.push_back(double(i));
  std::vector<Knot> knots;
  // Multiplicity 3 equals the degree, so the curve passes through the control point at each knot
  // and every segment is a Bezier piece of its own.
  for (double k : knotValues) knots.push_back({k, 3});
  std::vector<Ctrl> ctrl;
  // Later segments skip their first point, which is the previous one's last. The total must be 3n
  // + 1, for example 13 points for four segments.
  for (size_t i = 0; i < segs.size(); ++i)
    for (size_t j = i == 0 ? 0 : 1; j < segs[i].size(); ++j) ctrl.push_back(segs[i][j]);
  return Make(3, knots, ctrl);
}

std::vector<CFeature> Elements(CPath& p) { return readtest::PathElements(p); }

// Only the geometry is filled in. The arc's normal is not part of the feature and has to travel
// beside it, and the slot that refers to a normal is not set here.
CFeature Circle(const trCircleGeo& c) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(c.start);
  f.trFeature::set_end(c.end);
  f.u.std_feat.feat_type.acircle.radius = c.radius;
  SetFeatureCentre(f, c.centre);
  f.u.std_feat.feat_type.acircle.direction = c.direction;
  return f;
}

// Distance of p from an element of the result: a LINE's segment or a CIRCLE's arc (in the plane
// of its normal); spans are not measured.
double DistanceFrom(const TPt3d& p, const CFeature& f, const std::vector<TPt3d>& normals) {
  if (f.type == kFeatLine) {
    const TPt3d a = f.start(), d = f.end() - a;
    // Projects p onto the line as a fraction of its length. The clamp below makes the ends count
    // as nearest for points beyond them. The line must have a length, as a zero one would divide
    // by zero.
    double t = Dot(p - a, d) / Dot(d, d);
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + d * t));
  }
  if (f.type == kFeatCircle) {
    const trCircleGeo c = FeatureCircleGeo(f);
    // The slot is the arc's index into the normals returned with the path; at() throws if the two
    // do not match.
    const TPt3d n = normals.at(size_t(f.u.std_feat.ref.slot));
    const TPt3d off = p - c.centre;
    // Splits the offset into a height along the normal and a part in the arc's plane, which holds
    // only for a unit normal.
    const double h = Dot(off, n);
    const TPt3d inPlane = off - n * h;
    // Within the arc's sweep: the angle from the start, about n, not beyond the end's.
    auto angle = [&](const TPt3d& q) {
      const TPt3d a = c.start - c.centre, b = q;
      double ang = std::atan2(Dot(Cross(a, b), n), Dot(a, b));
      // atan2 gives -pi to pi, and the shift makes it a sweep from 0 up to a full turn. The small
      // margin keeps a point at the start, rounded to just below zero, from being read as almost a
      // full turn. A half arc comes out as about pi whichever sign rounding gives it.
      return ang < -1e-9 ? ang + 2 * kPi : ang;
    };
    const double sweep = angle(c.end - c.centre);
    // Within the sweep the nearest arc point lies radially, so the distance combines the radial
    // gap with the height off the plane. Outside it, one of the two ends is nearest.
    if (angle(inPlane) <= sweep + 1e-6)
      return std::hypot(Length(inPlane) - c.radius, h);
    return std::min(Length(p - c.start), Length(p - c.end));
  }
  // Large enough to lose in a minimum over several elements, so a sample covered by nothing but a
  // span shows up as a failure.
  return 1e9;
}

class SplineLinesArcs : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    readtest::PathDocFixture::SetUp();
    // Set after the base SetUp, which runs later than the construction of accuracy_, so the tests
    // see this value whatever the base does.
    xAccuracy = 0.00005;
  }
  XAccuracyScope accuracy_{0.00005};
  // GoogleTest builds a new fixture for each test, so this starts empty; loops within one test
  // reuse it across conversions.
  std::vector<TPt3d> normals_;
};

TEST_F(SplineLinesArcs, ThreeCollinearCubicSegmentsBecomeOneLine) {
  const Geom::Spline s = curvetest::StraightCubic({0, 0, 0}, {3, 1, 2}, 3);
  normals_.push_back({9, 9, 9});  // cleared by the conversion
  auto path = SplineToArcsAndLines(s, kTol, normals_);
  ASSERT_TRUE(path);
  const auto out = Elements(*path);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int32_t(out[0].type), kFeatLine);
  ExpectPt(out[0].start(), {0, 0, 0}, 1e-12);
  ExpectPt(out[0].end(), {3, 1, 2}, 1e-12);
  EXPECT_TRUE(normals_.empty());
}

// Lying on one infinite line is not enough to merge. In "back along itself" a merged line from 0
// to 1 would lose the stretch out to x = 2. The uneven case has collinear points but varying
// speed, and still counts as straight. In the last case the first joint splits and the second
// merges, giving two lines from three segments.
TEST_F(SplineLinesArcs, StraightSegmentsMergeOnlyAlongOneDirection) {
  // {segments, number of LINEs}
  struct Case {
    const char* name;
    std::vector<Segment> segs;
    size_t lines;
  } cases[] = {
      {"corner", {LineCubic({0, 0, 0}, {2, 0, 0}), LineCubic({2, 0, 0}, {2, 3, 0})}, 2},
      {"back along itself", {LineCubic({0, 0, 0}, {2, 0, 0}), LineCubic({2, 0, 0}, {1, 0, 0})}, 2},
      {"straight, uneven control points",
       {{C({0, 0, 0}), C({0.1, 0, 0}), C({1.9, 0, 0}), C({2, 0, 0})}, LineCubic({2, 0, 0}, {5, 0, 0})},
       1},
      {"corner, then on", {LineCubic({0, 0, 0}, {1, 0, 0}), LineCubic({1, 0, 0}, {1, 1, 0}),
                           LineCubic({1, 1, 0}, {1, 2, 0})}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = SplineToArcsAndLines(BezierSpline(c.segs), kTol, normals_);
    ASSERT_TRUE(path);
    const auto out = Elements(*path);
    ASSERT_EQ(out.size(), c.lines);
    for (const CFeature& f : out) EXPECT_EQ(int32_t(f.type), kFeatLine);
    const Ctrl& e = c.segs.back().back();
    ExpectPt(out.back().end(), {e.x, e.y, e.z}, 1e-12);
  }
}

TEST_F(SplineLinesArcs, QuarterCircleInTwoCubicsBecomesOneCircleWithItsNormalAtIndexZero) {
  // Keeps the tilted v a unit vector, without which ArcCubic would draw an ellipse.
  const double r2 = 1 / std::sqrt(2.0);
  struct Case {
    const char* name;
    TPt3d u, v, normal;
  } cases[] = {
      {"flat", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"tilted", {1, 0, 0}, {0, r2, r2}, {0, -r2, r2}},
      {"upright, clockwise from above", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  const TPt3d centre{2, -1, 0.5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Geom::Spline s = BezierSpline(
        {ArcCubic(centre, 10, 0, 45, c.u, c.v), ArcCubic(centre, 10, 45, 90, c.u, c.v)});
    auto path = SplineToArcsAndLines(s, kTol, normals_);
    ASSERT_TRUE(path);
    const auto out = Elements(*path);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(int32_t(out[0].type), kFeatCircle);
    EXPECT_EQ(int32_t(out[0].u.std_feat.ref.slot), 0);
    ASSERT_EQ(normals_.size(), 1u);
    // The expected normal is u x v, so the arc runs counterclockwise about it.
    ExpectPt(normals_[0], c.normal, 1e-6);
    const trCircleGeo g = FeatureCircleGeo(out[0]);
    ExpectPt(g.start, centre + c.u * 10, 1e-9);
    ExpectPt(g.end, centre + c.v * 10, 1e-9);
    // The ends are control points and come back almost exactly. Centre and radius are derived from
    // cubics that only approximate the circle, hence the looser bound.
    ExpectPt(g.centre, centre, 2e-4);
    EXPECT_NEAR(g.radius, 10, 2e-4);
    // The direction stays 1 even for the arc that is clockwise from above, because the flipped
    // normal carries the sense.
    EXPECT_EQ(int32_t(g.direction), 1);
  }
}

TEST_F(SplineLinesArcs, ArcsOfOneCircleMergeOnlyWhenTheirNormalsAgree) {
  // Two halves of a quarter circle, handed in with normals that differ by the given amount.
  trCircleGeo a, b;
  TPt3d na, nb;
  const double s45 = std::sqrt(0.5) * 10;
  // Points at 0, 22.5 and 45 degrees; the second arc continues through 67.5 to 90, so both share
  // centre, radius and the normal (0, 0, 1).
  ASSERT_TRUE(CircleThrough3Points({10, 0, 0}, {10 * std::cos(kPi / 8), 10 * std::sin(kPi / 8), 0},
                                   {s45, s45, 0}, a, na));
  ASSERT_TRUE(CircleThrough3Points({s45, s45, 0}, {10 * std::cos(3 * kPi / 8), 10 * std::sin(3 * kPi / 8), 0},
                                   {0, 10, 0}, b, nb));
  struct Case {
    // The shifts 4e-5 and 6e-5 bracket xAccuracy: normals are compared at that accuracy and not at
    // the much wider kTol.
    double shift;
    size_t elements;
  } cases[] = {{0, 1}, {4e-5, 1}, {6e-5, 2}, {1e-3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    std::vector<TPt3d> normals;
    SplineMergeState state;
    const CFeature fa = Circle(a), fb = Circle(b);
    MergeFeature(state, &fa, na, kTol, path, normals);
    MergeFeature(state, &fb, nb + TPt3d{c.shift, 0, 0}, kTol, path, normals);
    // A null feature ends the sequence, so the path and normals are read only after this call.
    MergeFeature(state, nullptr, {}, kTol, path, normals);
    const auto out = Elements(path);
    ASSERT_EQ(out.size(), c.elements);
    // A merged pair leaves a single normal, so slots and normals stay in step.
    ASSERT_EQ(normals.size(), c.elements);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(int32_t(out[i].u.std_feat.ref.slot), int32_t(i));
    ExpectPt(out.front().start(), {10, 0, 0}, 1e-12);
    ExpectPt(out.back().end(), {0, 10, 0}, 1e-12);
    if (c.elements == 1) ExpectPt(FeatureCentre(out[0]), {0, 0, 0}, 1e-9);
  }
}

TEST_F(SplineLinesArcs, SBendsBecomeOneSpanCoveringTheirParameterRange) {
  // line, two S bends, line; knots 0, 2, 3, 5, 10.
  const Geom::Spline s =
      BezierSpline({LineCubic({0, 0, 0}, {2, 0, 0}), SCubic({2, 0, 0}, {4, 0, 0}, 0.4),
                    SCubic({4, 0, 0}, {6, 0, 0}, 0.4), LineCubic({6, 0, 0}, {6, 5, 0})},
                   {0, 2, 3, 5, 10});
  auto path = SplineToArcsAndLines(s, kTol, normals_);
  ASSERT_TRUE(path);
  const auto out = Elements(*path);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(int32_t(out[0].type), kFeatLine);
  EXPECT_EQ(int32_t(out[1].type), kFeatCurveSpan);
  EXPECT_EQ(int32_t(out[2].type), kFeatLine);
  ExpectPt(out[1].start(), {2, 0, 0}, 1e-12);
  ExpectPt(out[1].end(), {6, 0, 0}, 1e-12);
  // The range is normalised over all knots: the bends run from knot 2 to knot 5 of 0 to 10, giving
  // 0.2 and 0.5. The inner knot at 3 leaves no trace.
  EXPECT_FLOAT_EQ(out[1].u.std_feat.feat_type.aspan.t0, 0.2f);
  EXPECT_FLOAT_EQ(out[1].u.std_feat.feat_type.aspan.t1, 0.5f);
  EXPECT_TRUE(normals_.empty());
}

TEST_F(SplineLinesArcs, ASplineOfLinesAndArcsComesBackOnTheSplineWithinTheTolerance) {
  // line, quarter arc in two pieces (tangent), line, half arc the other way in three pieces.
  const Geom::Spline s = BezierSpline({
      LineCubic({-5, -10, 0}, {-5, 0, 0}),
      ArcCubic({0, 0, 0}, 5, 180, 135),
      ArcCubic({0, 0, 0}, 5, 135, 90),
      LineCubic({0, 5, 0}, {8, 5, 0}),
      ArcCubic({8, 8, 0}, 3, -90, -30),
      ArcCubic({8, 8, 0}, 3, -30, 30),
      ArcCubic({8, 8, 0}, 3, 30, 90),
  });
  auto path = SplineToArcsAndLines(s, kTol, normals_);
  ASSERT_TRUE(path);
  const auto out = Elements(*path);
  // Seven segments become four elements. Lines and arcs meet tangentially here, yet a smooth joint
  // does not merge elements of different kinds.
  ASSERT_EQ(out.size(), 4u);
  const int32_t kinds[] = {kFeatLine, kFeatCircle, kFeatLine, kFeatCircle};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(int32_t(out[i].type), kinds[i]) << i;
    if (i > 0) ExpectPt(out[i].start(), out[i - 1].end(), 1e-12);
  }
  ExpectPt(out.front().start(), s.sp(), 1e-12);
  ExpectPt(out.back().end(), s.ep(), 1e-12);
  ASSERT_EQ(normals_.size(), 2u);
  ExpectPt(normals_[0], {0, 0, -1}, 1e-6);  // clockwise seen from above
  ExpectPt(normals_[1], {0, 0, 1}, 1e-6);
  // Every sample of the spline lies within the tolerance of the result.
  for (int i = 0; i <= 700; ++i) {
    const TPt3d p = s.eval(i / 700.0);
    double best = 1e9;
    for (const CFeature& f : out) best = std::min(best, DistanceFrom(p, f, normals_));
    EXPECT_LE(best, kTol) << "sample " << i;
  }
}

TEST_F(SplineLinesArcs, ASplineThatCollapsesToAPointIsOnePoint) {
  // With all points equal there is no direction to make a line from, yet the path still holds one
  // element and is not empty.
  const Geom::Spline s = BezierSpline({LineCubic({1, 2, 3}, {1, 2, 3}), LineCubic({1, 2, 3}, {1, 2, 3})});
  auto path = SplineToArcsAndLines(s, kTol, normals_);
  ASSERT_TRUE(path);
  const auto out = Elements(*path);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int32_t(out[0].type), kFeatPoint);
  ExpectPt(out[0].start(), {1, 2, 3}, 0);
}

TEST_F(SplineLinesArcs, TwoConversionsInterleavedDoNotDisturbEachOther) {
  // The elements of two conversions fed alternately, each through its own state, give what each
  // gives alone.
  const Geom::Spline lines = curvetest::StraightCubic({0, 0, 0}, {3, 0, 0}, 3);
  const Geom::Spline arcs =
      BezierSpline({ArcCubic({0, 0, 0}, 4, 0, 45), ArcCubic({0, 0, 0}, 4, 45, 90),
                    LineCubic({0, 4, 0}, {-3, 4, 0})});
  std::vector<TPt3d> na, nb;
  auto alone = SplineToArcsAndLines(lines, kTol, na);
  auto alone2 = SplineToArcsAndLines(arcs, kTol, nb);
  ASSERT_TRUE(alone && alone2);

  auto segments = [](const Geom::Spline& s) {
    std::vector<std::pair<CFeature, TPt3d>> out;
    for (int32_t i = 1; i < s.k_count(); ++i) {
      CFeature f;
      TPt3d n;
      // Neighbouring segments share a control point, so each starts 3 further on and reads 4
      // points.
      BezierToLineOrArc(s.ctrls() + (i - 1) * 3, 3, false, kTol, f, n);
      out.push_back({f, n});
    }
    return out;
  };
  const auto sa = segments(lines), sb = segments(arcs);
  CPath pa, pb;
  ASSERT_TRUE(pa.open(2, -1));
  ASSERT_TRUE(pb.open(2, -1));
  std::vector<TPt3d> ma, mb;
  SplineMergeState a, b;
  for (size_t i = 0; i < std::max(sa.size(), sb.size()); ++i) {
    // Each conversion keeps its own state, path and normals; sharing the state would let a line of
    // one affect the pending arc of the other.
    if (i < sa.size()) MergeFeature(a, &sa[i].first, sa[i].second, kTol, pa, ma);
    if (i < sb.size()) MergeFeature(b, &sb[i].first, sb[i].second, kTol, pb, mb);
  }
  MergeFeature(a, nullptr, {}, kTol, pa, ma);
  MergeFeature(b, nullptr, {}, kTol, pb, mb);
  const auto ea = Elements(pa), eb = Elements(pb), wa = Elements(*alone), wb = Elements(*alone2);
  ASSERT_EQ(ea.size(), wa.size());
  ASSERT_EQ(eb.size(), wb.size());
  // Fixes the count outright, one arc and one line, so agreement between two equally wrong results
  // cannot pass.
  ASSERT_EQ(eb.size(), 2u);
  for (size_t i = 0; i < ea.size(); ++i) {
    EXPECT_EQ(int32_t(ea[i].type), int32_t(wa[i].type));
    ExpectPt(ea[i].end(), wa[i].end(), 1e-12);
  }
  for (size_t i = 0; i < eb.size(); ++i) {
    EXPECT_EQ(int32_t(eb[i].type), int32_t(wb[i].type));
    ExpectPt(eb[i].end(), wb[i].end(), 1e-12);
  }
  EXPECT_EQ(ma.size(), na.size());
  EXPECT_EQ(mb.size(), nb.size());
}

TEST_F(SplineLinesArcs, CircleThroughThreePoints) {
  trCircleGeo c;
  TPt3d n;
  ASSERT_TRUE(CircleThrough3Points({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, c, n));
  ExpectPt(c.centre, {0, 0, 0}, 1e-12);
  EXPECT_NEAR(c.radius, 1, 1e-12);
  ExpectPt(n, {0, 0, 1}, 1e-12);
  EXPECT_EQ(int32_t(c.direction), 1);
  ASSERT_TRUE(CircleThrough3Points({0, 0, 1}, {0, 1, 0}, {0, 0, -1}, c, n));  // in the YZ plane
  ExpectPt(c.centre, {0, 0, 0}, 1e-12);
  // The normal follows the order of the points by the right-hand rule: (0, 1, -1) x (0, 0, -2)
  // points along -x.
  ExpectPt(n, {-1, 0, 0}, 1e-12);
  // Start equal to middle, middle equal to end, and three distinct points on one line: none of
  // these defines a circle.
  struct Bad {
    TPt3d a, m, b;
  } bad[] = {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
             {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
             {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}};
  for (const Bad& b : bad) {
    trCircleGeo untouched;
    // A marker value that shows a failed call leaves the caller's radius as it was.
    untouched.radius = 7;
    EXPECT_FALSE(CircleThrough3Points(b.a, b.m, b.b, untouched, n));
    EXPECT_EQ(untouched.radius, 7);
  }
}

TEST_F(SplineLinesArcs, AWholeSplineArcFitIsTakenAsItIs) {
  SplineArcHooks hooks;
  hooks.splineAsArc = [](const Geom::Spline& s, CFeature& f, double, TPt3d& n) {
    trCircleGeo c;
    // Taken at a quarter because the S bend's midpoint lies on the chord, where the three points
    // would be collinear and the fit would fail. At 0.25 the curve is at (0.5, 0.225).
    TPt3d mid = s.eval(0.25);
    if (!CircleThrough3Points(s.sp(), mid, s.ep(), c, n)) return false;
    f = Circle(c);
    return true;
  };
  SetSplineArcHooks(hooks);
  const Geom::Spline s = BezierSpline({SCubic({0, 0, 0}, {2, 0, 0}, 0.4)});
  auto path = SplineToArcsAndLines(s, kTol, normals_);
  // The hooks outlive the call, so they are cleared before the first ASSERT, which could leave the
  // test early and pass them on to later tests.
  SetSplineArcHooks({});
  ASSERT_TRUE(path);
  const auto out = Elements(*path);
  // The arc through these points bends to one side while the spline bends to both, so the hook's
  // answer is accepted without being measured against the curve.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int32_t(out[0].type), kFeatCircle);
  EXPECT_EQ(normals_.size(), 1u);
  // Unregistered, the same spline is a span.
  path = SplineToArcsAndLines(s, kTol, normals_);
  ASSERT_EQ(path->count(), 1);
  EXPECT_EQ(path->type_at(0), kFeatCurveSpan);
}

}  // namespace
