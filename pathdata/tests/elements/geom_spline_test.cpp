/*
 * Checks spline curves and their paired form with a tool-tip curve: evaluation, editing, storage
 * ownership, text output and binary blocks. Most tests start from three small curves with known
 * closed forms, built by one helper, and compare results with hand values or with a second route
 * to the same quantity. The parameter t runs from 0 to 1 over the whole knot range. Evaluation
 * needs Bezier form, where each knot's multiplicity equals the degree and span i starts at control
 * point i x degree; a valid B-spline must first go through ToBezier, and other forms are refused.
 */
#include "pathdata/elements/geom_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Geom::GeomBase;
using Geom::Spline;
using Geom::SplineIJK;

constexpr double kEps = 1e-12;
// The cosine of 45 degrees, which is both a coordinate of the quarter circle's midpoint and the
// weight its corner control point needs.
const double kHalfRoot2 = std::sqrt(2.0) / 2;

void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Sizes come first because the entries are written through references into the arrays. Those
// writes do not go through anything that updates the box, so it is computed last. A knot is
// {value, multiplicity}. Counts are not checked against each other here, and some tests rely on
// that to build invalid splines.
Spline Make(int degree, const std::vector<Knot>& knots, const std::vector<Ctrl>& ctrl,
            bool rational = false) {
  Spline s;
  s.set_degree(degree);
  s.resize_knots(int32_t(knots.size()));
  s.resize_ctrl(int32_t(ctrl.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  for (size_t i = 0; i < ctrl.size(); ++i) s.ctrl(int(i)) = ctrl[i];
  s.set_rational(rational);
  s.calc_bbox();
  return s;
}

// x = 3t, y = 3t(1 - t): evenly spaced in x.
Spline Cubic() {
  // With control heights 0, 1, 1, 0 the Bezier sum is 3(1-t)²t + 3(1-t)t², which reduces to
  // 3t(1-t).
  return Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}});
}

// Unit quarter circle from (1,0) to (0,1).
Spline QuarterCircle() {
  // At t = 0.5 the weighted x is 0.25 + 0.5 x 0.7071 = 0.6036 and the weight sum is 0.8536, so x =
  // 0.7071, on the circle. With a corner weight of 1 the curve would be a parabola.
  return Make(2, {{0, 2}, {1, 2}}, {{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}}, true);
}

// Two straight spans over knots 2, 3, 5: (0,0,0) -> (1,0,0) -> (1,2,0).
Spline Polyline() {
  // The spans cover 1 and 2 units of the knot range, so their joint lies at t = 1/3 and not at the
  // middle.
  return Make(1, {{2, 1}, {3, 1}, {5, 1}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 2, 0, 1}});
}

TEST(GeomSpline, DefaultIsEmptyOwner) {
  Spline s;
  EXPECT_EQ(s.type(), GeomBase::kSpline);
  EXPECT_EQ(s.degree(), 0);
  EXPECT_EQ(s.k_count(), 0);
  EXPECT_EQ(s.c_count(), 0);
  EXPECT_TRUE(s.owns());
  EXPECT_TRUE(s.get_bbox().IsEmpty());
  // An empty box holds its maximum far below ordinary coordinates, so the first point taken in
  // replaces it.
  EXPECT_EQ(s.get_bbox().max.x, -3.4e38);
  EXPECT_FALSE(s.valid());
  EXPECT_FALSE(s.evaluable());
}

TEST(GeomSpline, CubicEvaluationMatchesClosedForm) {
  Spline s = Cubic();
  ASSERT_TRUE(s.valid());
  ASSERT_TRUE(s.is_bezier());
  for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
    ExpectPt(s.eval(t), {3 * t, 3 * t * (1 - t), 0});
    TPt3d d[4];
    s.derivs(t, 3, d);
    ExpectPt(d[0], {3 * t, 3 * t * (1 - t), 0});
    ExpectPt(d[1], {3, 3 - 6 * t, 0});
    ExpectPt(d[2], {0, -6, 0});
    ExpectPt(d[3], {0, 0, 0});
    TPt3d tan;
    ASSERT_TRUE(s.eval_tan(t, tan));
    // The derivative is (3, 3 - 6t, 0); dividing by its length gives the unit tangent that
    // eval_tan must return.
    const double len = std::hypot(3.0, 3 - 6 * t);
    ExpectPt(tan, {3 / len, (3 - 6 * t) / len, 0});
  }
}

TEST(GeomSpline, DerivativesAreByTheNormalisedParameter) {
  Spline s = Polyline();
  ASSERT_TRUE(s.evaluable());
  struct Case {
    double t;
    TPt3d point;
    TPt3d d1;
  };
  // u = 2 + 3t; span 0 is (u - 2, 0, 0), span 1 is (1, u - 3, 0).
  const Case cases[] = {
      {0, {0, 0, 0}, {3, 0, 0}},
      {1.0 / 6, {0.5, 0, 0}, {3, 0, 0}},
      {0.5, {1, 0.5, 0}, {0, 3, 0}},
      {2.0 / 3, {1, 1, 0}, {0, 3, 0}},
      {1, {1, 2, 0}, {0, 3, 0}},
      {0.5e-7, {0, 0, 0}, {3, 0, 0}},  // within the end tolerance: the start itself
  };
  // One unit of t is three units of knot value, so both spans, which move 1 per knot unit, have
  // speed 3. For t = 0.5, u = 3.5 lies in the second span and y = u - 3 = 0.5.
  for (const Case& c : cases) {
    TPt3d p, d1, local;
    ASSERT_TRUE(Geom::SplinePoint(s, c.t, 1e-7, p));
    ExpectPt(p, c.point, 1e-9);
    ASSERT_TRUE(Geom::SplineFirstDeriv(s, c.t, 1e-7, &d1, &local));
    ExpectPt(d1, c.d1, 1e-9);
    // The local derivative is compared by direction only: it is rescaled to the expected length
    // first, as its own scale may be that of the span.
    ExpectPt(local * (c.d1.length() / local.length()), c.d1, 1e-9);
  }
}

TEST(GeomSpline, PointTangentAndHighDerivatives) {
  // Coincident first control points: the start tangent leads to the first distinct one.
  Spline s = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
  struct Case {
    double t;
    TPt3d point;
    TPt3d dir;  // expected unit direction of the tangent
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {kHalfRoot2, kHalfRoot2, 0}},
      {1, {2, 0, 0}, {kHalfRoot2, -kHalfRoot2, 0}},
      {0.5, s.eval(0.5), [&] {
         TPt3d u;
         s.eval_tan(0.5, u);
         return u;
       }()},
  };
  // With the first two control points equal, the true derivative at t = 0 is zero. The expected
  // direction there comes from the third point, (1, 1, 0), and at t = 1 from the last two points.
  for (const Case& c : cases) {
    TPt3d p, tan;
    ASSERT_TRUE(Geom::SplinePointTangent(s, c.t, 1e-7, p, &tan));
    ExpectPt(p, c.point);
    // The tangent is normalised here, so the test relies on its direction and not on its length.
    ASSERT_TRUE(tan.normalize(1.0, 1e-15));
    ExpectPt(tan, c.dir, 1e-12);
  }
  // The middle of the second span of a polyline heads along it.
  TPt3d p, tan;
  // u = 2 + 3 x 0.8 = 4.4, so y = 4.4 - 3 = 1.4 on the vertical span.
  ASSERT_TRUE(Geom::SplinePointTangent(Polyline(), 0.8, 1e-7, p, &tan));
  ExpectPt(p, {1, 1.4, 0});
  EXPECT_GT(tan.y, 0);
  EXPECT_EQ(tan.x, 0);

  // Derivatives beyond the degree are zero for a polynomial; a rational spline gives three.
  TPt3d d[5];
  ASSERT_TRUE(Cubic().try_derivs(0.3, 4, d));
  ExpectPt(d[4], {0, 0, 0});
  EXPECT_FALSE(QuarterCircle().try_derivs(0.3, 4, d));
  EXPECT_TRUE(QuarterCircle().try_derivs(0.3, 3, d));
}

TEST(GeomSpline, RationalQuarterCircleLiesOnTheCircle) {
  Spline s = QuarterCircle();
  ASSERT_TRUE(s.evaluable());
  ExpectPt(s.eval(0.5), {kHalfRoot2, kHalfRoot2, 0});
  for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    const TPt3d p = s.eval(t);
    EXPECT_NEAR(p.length(), 1.0, kEps);
    TPt3d d[4];
    s.derivs(t, 3, d);
    EXPECT_NEAR(Dot(d[1], p), 0.0, 1e-12);  // tangent square to the radius
    // First and second derivatives agree with central differences of the point.
    const double h = 1e-5;
    // A central difference errs by about h squared, 1e-10, plus rounding of about 1e-16 / h, both
    // well under the 1e-7 allowed. The t values stay clear of 0 and 1, so t - h and t + h are
    // inside the curve and clear of end snapping.
    const TPt3d fd1 = (s.eval(t + h) - s.eval(t - h)) * (0.5 / h);
    ExpectPt(d[1], fd1, 1e-7);
    TPt3d d1b, d1c;
    TPt3d tmp[2];
    s.derivs(t + h, 1, tmp);
    d1b = tmp[1];
    s.derivs(t - h, 1, tmp);
    d1c = tmp[1];
    // The second derivative is checked by differencing first derivatives. A second difference of
    // points would divide their rounding by h squared and lose far more digits.
    ExpectPt(d[2], (d1b - d1c) * (0.5 / h), 1e-5);
    TPt3d second;
    ASSERT_TRUE(Geom::SplineSecondDeriv(s, t, 1e-7, &second, nullptr));
    ExpectPt(second, d[2], 1e-10);
  }
}

TEST(GeomSpline, SnappedEndsComeBackBitForBit) {
  Spline s = Make(2, {{0, 2}, {0.3, 2}, {1.7, 2}},
                  {{0.1, 1.0 / 3, -2.7e-9, 1}, {5, 5, 5, 0.4}, {2, 2, 2, 1.3}, {7, 1, 0, 2},
                   {1.0 / 7, M_PI, 1e10, 0.9}},
                  true);
  ASSERT_TRUE(s.evaluable());
  // Compared exactly, not within a tolerance. Multiplying an end point by its weight, such as 0.9,
  // and dividing it out again can change the last bit, so the ends have to come back as the stored
  // points. A parameter of 1e-8 is near enough to the start to count as it.
  EXPECT_EQ(s.eval(0), s.sp());
  EXPECT_EQ(s.eval(1), s.ep());
  EXPECT_EQ(s.eval(1e-8), s.sp());
  TPt3d p;
  EXPECT_FALSE(s.try_eval(std::nan(""), p));
  // A snapped end point is what eval gives back.
  s.set_sp({0.123456789, 9.87654321e-3, 1.0 / 3});
  s.set_ep({-1.0 / 9, 2.0 / 7, 1e-300});
  EXPECT_EQ(s.eval(0), (TPt3d{0.123456789, 9.87654321e-3, 1.0 / 3}));
  EXPECT_EQ(s.eval(1), (TPt3d{-1.0 / 9, 2.0 / 7, 1e-300}));
  EXPECT_EQ(s.get_bbox().min.x, -1.0 / 9);  // the box follows moved ends
}

TEST(GeomSpline, ValidityTable) {
  struct Case {
    const char* name;
    int degree;
    std::vector<Knot> knots;
    int ctrl;
    bool valid;
    bool bezier;
    bool evaluable;
  };
  const Case cases[] = {
      {"cubic bezier", 3, {{0, 3}, {1, 3}}, 4, true, true, true},
      {"two-span bezier", 2, {{0, 2}, {1, 2}, {3, 2}}, 5, true, true, true},
      {"multiplicity short by one", 3, {{0, 3}, {1, 2}}, 4, false, false, false},
      {"single knot", 3, {{0, 3}}, 1, false, false, false},
      {"knots within 1e-7", 1, {{0, 1}, {5e-8, 1}}, 1, false, false, false},
      {"b-spline form", 3, {{0, 3}, {0.5, 1}, {1, 3}}, 5, true, false, false},
      {"knots not rising", 1, {{0, 1}, {2, 1}, {1, 1}}, 3, true, true, false},
      {"repeated interior knot", 1, {{0, 1}, {0.5, 1}, {0.5, 1}, {1, 1}}, 4, true, true, false},
      {"degree beyond the kernel", 31, {{0, 31}, {1, 31}}, 32, true, true, false},
  };
  // In the valid rows the control points number the sum of the multiplicities minus the degree
  // plus 1: the two-span row has 6 - 2 + 1 = 5. The row that is one short has 5 - 3 + 1 = 3
  // against 4 given. Validity ignores the order of the knots and the degree limit, which only
  // evaluable checks.
  for (const Case& c : cases) {
    std::vector<Ctrl> ctrl(size_t(c.ctrl));
    for (int i = 0; i < c.ctrl; ++i) ctrl[size_t(i)] = {double(i), 0, 0, 1};
    Spline s = Make(c.degree, c.knots, ctrl);
    EXPECT_EQ(s.valid(), c.valid) << c.name;
    EXPECT_EQ(s.is_bezier(), c.bezier) << c.name;
    EXPECT_EQ(s.evaluable(), c.evaluable) << c.name;
    // A valid B-spline with rising knots converts; the others are refused.
    const bool converts = c.evaluable || std::string(c.name) == "b-spline form";
    // ToBezier changes the spline in place, so the three queries above have to come before it.
    EXPECT_EQ(s.ToBezier(), converts) << c.name;
    if (converts) EXPECT_TRUE(s.evaluable()) << c.name;
  }
}

// Every routine that assumes Bezier form refuses a spline that is not in it, rather than read
// the control point of span i at i x degree past the array's end.
TEST(GeomSpline, NonBezierSplineIsRefusedNotRead) {
  // Valid B-spline: a cubic with one simple interior knot, five control points. In Bezier
  // indexing its second span would start at control point 3 and need points up to 6.
  Spline bs = Make(3, {{0, 3}, {0.5, 1}, {1, 3}},
                   {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 2, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}});
  // Valid counts, knots that fold back.
  Spline folded = Make(1, {{0, 1}, {2, 1}, {1, 1}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}});
  // Not valid at all.
  Spline bad = Make(3, {{0, 3}, {1, 2}}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}});
  for (const Spline* s : {&bs, &folded, &bad}) {
    // Outputs start at 7 so that a refusal is seen to reset them: points and derivatives to zero,
    // a tangent to +X.
    TPt3d p{7, 7, 7};
    EXPECT_FALSE(s->try_eval(0.9, p));
    EXPECT_EQ(p, (TPt3d{}));
    EXPECT_EQ(s->eval(0.9), (TPt3d{}));
    TPt3d tan{7, 7, 7};
    EXPECT_FALSE(s->eval_tan(0.9, tan));
    EXPECT_EQ(tan, (TPt3d{1, 0, 0}));
    TPt3d d[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    EXPECT_FALSE(s->try_derivs(0.9, 2, d));
    s->derivs(0.9, 2, d);
    for (const TPt3d& v : d) EXPECT_EQ(v, (TPt3d{}));
    EXPECT_FALSE(Geom::SplinePointTangent(*s, 0.9, 1e-7, p, &tan));
    EXPECT_EQ(s->length(), 0);
    // The list starts with one entry to show that a refused search empties it. The return of -1
    // keeps a refusal distinct from 0, a search that found no crossings.
    std::vector<ParamPoint> list{{0.5, {}}};
    EXPECT_EQ(s->plane_crossings({0, 0, 0}, {1, 0, 0}, list), -1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(s->coord_crossings(0.5, 0, list), -1);
    EXPECT_FALSE(s->flatten(0.01, list));
    std::vector<CurveHit> hits;
    EXPECT_EQ(s->intersect(Geom::Line({0, 0, 0}, {1, 1, 0}), hits), -1);
  }
  // Refused trims leave the spline as it was.
  Spline copy = bs;
  // The trims work on a copy, and its count and end point are checked afterwards, because a
  // refusal halfway through an edit would leave a damaged curve.
  EXPECT_FALSE(copy.trim(0.5, nullptr, true));
  EXPECT_LT(copy.trim_ends(0.2, 0.8, nullptr, nullptr, 1e-3), 0);
  EXPECT_EQ(copy.c_count(), 5);
  EXPECT_EQ(copy.ep(), (TPt3d{4, 0, 0}));
}

TEST(GeomSpline, ReverseReflectsKnotsAndKeepsShape) {
  Spline s = Cubic();
  s.reverse();
  EXPECT_EQ(s.sp(), (TPt3d{3, 0, 0}));
  EXPECT_EQ(s.knot(0).value, 0);
  EXPECT_EQ(s.knot(1).value, 1);
  s.reverse();
  Spline ref = Cubic();
  ASSERT_EQ(s.c_count(), ref.c_count());
  // Two reversals must restore the arrays bit for bit; the knots 0 and 1 reflect without rounding.
  EXPECT_EQ(std::memcmp(s.ctrls(), ref.ctrls(), sizeof(Ctrl) * 4), 0);
  EXPECT_EQ(std::memcmp(s.knots(), ref.knots(), sizeof(Knot) * 2), 0);

  Spline p = Polyline();
  Spline r = Polyline();
  r.reverse();
  // Knots 2, 3, 5 become 2, 4, 5; the range stays.
  EXPECT_EQ(r.knot(0).value, 2);
  // Each knot becomes first + last - value, here 2 + 5 - 3 = 4. The short span is now the last
  // one, which is what makes the reversed curve at t match the original at 1 - t.
  EXPECT_EQ(r.knot(1).value, 4);
  EXPECT_EQ(r.knot(2).value, 5);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) ExpectPt(r.eval(t), p.eval(1 - t), 1e-12);
}

TEST(GeomSpline, TransformMovesPointsNotWeights) {
  Spline s = QuarterCircle();
  trMatrix id;
  const CBox3d before = s.get_bbox();
  s.transform(id);
  EXPECT_EQ(std::memcmp(&before, &s.get_bbox(), sizeof(CBox3d)), 0);

  trMatrix m;
  RotationMatrix(m, 1.0, 0.0);  // quarter turn about Z
  TranslateMatrix(m, {0, 0, 2});
  // The quarter turn takes (x, y) to (-y, x) and the shift adds 2 to z, so the start (1, 0, 0)
  // lands on (0, 1, 2). Scaling or moving a weight along with its point would change the shape.
  s.transform(m);
  EXPECT_EQ(s.ctrl(1).w, kHalfRoot2);
  ExpectPt(s.sp(), {0, 1, 2});
  ExpectPt(s.ep(), {-1, 0, 2});
  ExpectPt(s.eval(0.5), {-kHalfRoot2, kHalfRoot2, 2});
  ExpectPt(s.get_bbox().min, {-1, 0, 2});
  ExpectPt(s.get_bbox().max, {0, 1, 2});
}

TEST(GeomSpline, ViewsCopiesAndOwnership) {
  Knot knots[2] = {{0, 3}, {1, 3}};
  Ctrl ctrl[4] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
  Geom::SplineHeader h;
  h.degree = 3;
  h.knot_count = 2;
  h.ctrl_count = 4;
  // A spline built on outside arrays is a view: it neither copies nor frees them, reports a
  // capacity of -1, and is usable only while those arrays live.
  Spline view(h, knots, ctrl);
  EXPECT_FALSE(view.owns());
  EXPECT_EQ(view.knot_capacity(), -1);
  EXPECT_TRUE(view.evaluable());

  Spline copy(view);  // a copy of a view is another view on the same arrays
  EXPECT_FALSE(copy.owns());
  EXPECT_EQ(copy.ctrls(), ctrl);
  // Until this call, writing through the copy would change the caller's arrays. Afterwards the
  // edits below reach only its own storage.
  copy.make_own();
  EXPECT_TRUE(copy.owns());
  EXPECT_NE(copy.ctrls(), ctrl);
  EXPECT_EQ(copy.ctrl_capacity(), 4);
  copy.ctrl(0).x = 99;
  copy.translate({1, 1, 1});
  EXPECT_EQ(ctrl[0].x, 0);  // the viewed arrays are untouched
  EXPECT_EQ(ctrl[3].y, 0);

  // Growing a view copies what it sees and never frees the viewed arrays.
  Spline grown(view);
  // Resizing one array makes the spline the owner of both, so the knots must be copied too,
  // although only the control points grow.
  grown.resize_ctrl(6);
  EXPECT_TRUE(grown.owns());
  EXPECT_EQ(grown.c_count(), 6);
  EXPECT_EQ(grown.ctrl(3).x, 3);
  EXPECT_EQ(grown.k_count(), 2);
  EXPECT_EQ(grown.knot(1).mult, 3);

  // Owner copies are deep; assignment swaps in a copy.
  Spline a = Cubic();
  Spline b;
  // After the assignment b has its own arrays, so the write on the next line must not show in a.
  b = a;
  b.ctrl(1).x = 42;
  EXPECT_EQ(a.ctrl(1).x, 1);
  Spline c(std::move(b));
  EXPECT_EQ(c.ctrl(1).x, 42);

  c.reset();
  EXPECT_EQ(c.c_count(), 0);
  EXPECT_EQ(c.ctrls(), nullptr);
  EXPECT_EQ(c.knot_capacity(), 0);
  view.reset();  // a view drops its pointers without freeing them
  EXPECT_EQ(view.knots(), nullptr);
  EXPECT_EQ(knots[1].value, 1);

  // A view over nothing describes nothing.
  Spline empty(h, nullptr, nullptr);
  EXPECT_EQ(empty.c_count(), 0);
  EXPECT_FALSE(empty.valid());
}

TEST(GeomSpline, ResizeKeepsLeadingEntries) {
  Spline s = Cubic();
  s.resize_ctrl(2);
  EXPECT_EQ(s.c_count(), 2);
  // Shrinking gives up the capacity as well, so growing back to 3 makes a new entry rather than
  // recovering the old one.
  EXPECT_EQ(s.ctrl_capacity(), 2);
  EXPECT_EQ(s.ctrl(1).y, 1);
  s.resize_ctrl(3);
  EXPECT_EQ(s.ctrl(1).x, 1);
  EXPECT_EQ(s.ctrl(2).w, 1);  // new entries are fresh control points
  s.resize_knots(-1);         // keeps the count
  EXPECT_EQ(s.k_count(), 2);
  // Zero drops the array altogether, unlike a negative count, which means no change.
  s.resize_knots(0);
  EXPECT_EQ(s.knots(), nullptr);
}

TEST(GeomSpline, TextForm) {
  std::ostringstream os;
  os << Cubic();
  // The text lists knots as {multiplicity, value}, the reverse of the initialiser order. The box
  // is that of the control points: its top is y = 1, although the curve itself peaks at 0.75.
  EXPECT_EQ(os.str(),
            "degree = 3\nnon-rational\nopen\nnon-periodic\n"
            "bbox = {min (0, 0, 0), max (3, 1, 0)}\nvalid bezier form\n"
            "\n2 knots\n{3, 0}\n{3, 1}\n"
            "\n4 control points\n(0, 0, 0, 1)\n(1, 1, 0, 1)\n(2, 1, 0, 1)\n(3, 0, 0, 1)\n");
  Spline q = QuarterCircle();
  q.set_closed(true);
  q.set_periodic(true);
  std::ostringstream qs;
  qs << q;
  EXPECT_NE(qs.str().find("rational\nclosed\nperiodic\n"), std::string::npos);
  Spline bad = Make(3, {{0, 3}, {1, 2}}, {{0, 0, 0, 1}});
  std::ostringstream bs;
  bs << bad;
  EXPECT_NE(bs.str().find("\nNOT VALID\n"), std::string::npos);
  std::ostringstream bspl;
  bspl << Make(3, {{0, 3}, {0.5, 1}, {1, 3}}, std::vector<Ctrl>(5));
  EXPECT_NE(bspl.str().find("\nvalid bspline form\n"), std::string::npos);
}

TEST(GeomSpline, ShapeQueries) {
  Spline line = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 1, 1}, {1, 1e-6, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}});
  // One control point lies 1e-6 off the line, between the two tolerances tried.
  EXPECT_TRUE(line.is_straight(1e-5));
  EXPECT_FALSE(line.is_straight(1e-7));
  EXPECT_TRUE(line.is_const_coord(2, 0));
  EXPECT_FALSE(line.is_const_coord(0, 0.5));
  EXPECT_TRUE(line.is_axis_parallel(0, 1e-5));
  EXPECT_FALSE(line.is_axis_parallel(1, 1e-5));
  // Closed polygon: the direction to the first point away from the start.
  Spline loop = Make(2, {{0, 2}, {1, 2}}, {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 0, 1}});
  EXPECT_TRUE(loop.is_straight(1e-9));
  Spline bend =
      Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}});
  // The end returns to the start, so the chord has no length. Measured along the direction to (1,
  // 0, 0), the control point (1, 1, 0) is 1 away.
  EXPECT_FALSE(bend.is_straight(1e-3));
  Spline dot = Make(2, {{0, 2}, {1, 2}}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  EXPECT_TRUE(dot.is_straight(0));
  TPt3d n;
  EXPECT_TRUE(Cubic().is_planar(1e-9, &n));
  // Only the size of z is checked, as a plane's normal may point to either side.
  EXPECT_NEAR(std::fabs(n.z), 1.0, kEps);
  Spline twisted = Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}});
  EXPECT_FALSE(twisted.is_planar(1e-3, &n));

  Spline s = Cubic();
  s.shift_coord(2, 1.5);
  EXPECT_EQ(s.ctrl(2).z, 1.5);
  // The curve is flat in z, so both faces of the box move to 1.5. The stored box has to follow
  // every such edit without a separate call.
  EXPECT_EQ(s.get_bbox().max.z, 1.5);
  EXPECT_EQ(s.get_bbox().min.z, 1.5);
  s.translate({1, 0, 0});
  EXPECT_EQ(s.get_bbox().max.x, 4);
  EXPECT_EQ(s.sp().x, 1);

  std::vector<double> flat;
  Polyline().expand_knots(flat);
  EXPECT_EQ(flat, (std::vector<double>{2, 3, 5}));
  // The vector still holds the polyline's knots here, so the result must replace them. Each value
  // is repeated by its multiplicity, which makes the length equal to mult_sum, 6.
  Cubic().expand_knots(flat);
  EXPECT_EQ(flat, (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(Cubic().mult_sum(), 6);
}

TEST(GeomSpline, AppendToEmptyOrFromEmpty) {
  Spline empty;
  Spline a = Cubic();
  EXPECT_TRUE(a.append(empty));
  EXPECT_EQ(a.c_count(), 4);
  // Appending to an empty spline copies the other one into storage of its own, so the two can be
  // changed or destroyed independently.
  EXPECT_TRUE(empty.append(a));
  EXPECT_EQ(empty.c_count(), 4);
  EXPECT_TRUE(empty.owns());
  EXPECT_NE(empty.ctrls(), a.ctrls());
  ExpectPt(empty.eval(0.5), a.eval(0.5));
}

TEST(GeomSplineIJK, ToolAxisFromTipCurve) {
  // Built from a path alone, the pair gets a tip curve one unit above it in z. The tool axis at t
  // is the direction from the path point to the tip point, so both curves have to be transformed,
  // reversed and trimmed together.
  SplineIJK s(QuarterCircle());
  EXPECT_EQ(s.type(), GeomBase::kSplineIJK);
  EXPECT_TRUE(s.valid());
  EXPECT_TRUE(s.pair_evaluable());
  for (double t : {0.0, 0.3, 0.5, 1.0}) ExpectPt(s.tl_norm(t), {0, 0, 1});
  EXPECT_EQ(s.tip().get_bbox().max.z, 1);

  trMatrix m;
  RotationMatrix(m, {0, 1, 0}, 1.0, 0.0);  // quarter turn about Y: Z goes to X
  s.transform(m);
  for (double t : {0.0, 0.5, 1.0}) ExpectPt(s.tl_norm(t), {1, 0, 0});

  std::shared_ptr<GeomBase> c = s.clone();
  EXPECT_EQ(c->type(), GeomBase::kSplineIJK);
  ExpectPt(c->tl_norm(0.5), {1, 0, 0});

  const TPt3d start = s.sp();
  s.reverse();
  ExpectPt(s.ep(), start);
  // Had only the path been reversed, the tip would now sit over the other end and this difference
  // would not be the axis.
  ExpectPt(s.tip().ep() - s.ep(), {1, 0, 0});

  // A tip curve that cannot be evaluated gives the default axis.
  SplineIJK broken(QuarterCircle(), Spline());
  EXPECT_FALSE(broken.valid());
  ExpectPt(broken.tl_norm(0.5), {0, 0, 1});
  // Trimming is refused for both curves alike.
  EXPECT_FALSE(broken.trim(0.5, nullptr, true));
  EXPECT_EQ(broken.c_count(), 3);
}

TEST(GeomSplineBlock, RoundTripAndRefusals) {
  Spline s = QuarterCircle();
  std::vector<uint8_t> block(Geom::SplineBlockSize(s));
  // The block is a 62 byte head, in which the box fills bytes 14 to 61, then 16 bytes a knot and
  // 32 a control point: 62 + 32 + 96 = 190 here.
  EXPECT_EQ(block.size(), 62u + 2 * 16 + 3 * 32);
  ASSERT_TRUE(Geom::EncodeSplineBlock(s, block.data(), block.size()));
  EXPECT_EQ(block[0], 2);     // degree, little-endian
  EXPECT_EQ(block[2], 1);     // rational bit
  EXPECT_EQ(block[6], 2);     // knot count
  EXPECT_EQ(block[10], 3);    // control points
  double boxMaxX = 0, boxMinY = 0, firstWeight = 0;
  std::memcpy(&boxMaxX, block.data() + 14, 8);  // box maximum first, then minimum at 38
  std::memcpy(&boxMinY, block.data() + 38 + 8, 8);
  // Two knots of 16 bytes follow the head, then x, y and z of the first control point take 24,
  // which puts its weight at byte 118.
  std::memcpy(&firstWeight, block.data() + 62 + 32 + 24, 8);
  EXPECT_EQ(boxMaxX, 1);
  EXPECT_EQ(boxMinY, 0);
  EXPECT_EQ(firstWeight, 1);

  Spline back;
  size_t used = 0;
  std::string err;
  ASSERT_TRUE(Geom::DecodeSplineBlock(block.data(), block.size(), back, &used, &err)) << err;
  EXPECT_EQ(used, block.size());
  EXPECT_EQ(std::memcmp(back.ctrls(), s.ctrls(), 3 * sizeof(Ctrl)), 0);
  EXPECT_EQ(std::memcmp(&back.get_bbox(), &s.get_bbox(), sizeof(CBox3d)), 0);
  EXPECT_EQ(back.eval(0.5), s.eval(0.5));

  const std::vector<uint8_t> original = block;
  struct Bad {
    const char* name;
    size_t len;
    size_t patchAt;
    std::vector<uint8_t> patch;
  };
  const double nan = std::nan("");
  std::vector<uint8_t> nanBytes(8);
  std::memcpy(nanBytes.data(), &nan, 8);
  const Bad bads[] = {
      {"header cut", 40, 0, {}},
      {"arrays cut", block.size() - 1, 0, {}},
      {"negative knot count", block.size(), 6, {0xff, 0xff, 0xff, 0xff}},
      {"huge control count", block.size(), 10, {0xff, 0xff, 0xff, 0x7f}},
      {"knot value NaN", block.size(), 62, nanBytes},
      {"weight NaN", block.size(), 62 + 32 + 24, nanBytes},
  };
  for (const Bad& b : bads) {
    std::vector<uint8_t> data = original;
    std::copy(b.patch.begin(), b.patch.end(), data.begin() + long(b.patchAt));
    const std::vector<uint8_t> before = data;
    // The target starts as a filled spline, so the zero count below shows that a refused block
    // empties it instead of leaving old data or half of the new.
    Spline out = Cubic();
    err.clear();
    EXPECT_FALSE(Geom::DecodeSplineBlock(data.data(), b.len, out, &used, &err)) << b.name;
    EXPECT_FALSE(err.empty()) << b.name;
    EXPECT_EQ(out.c_count(), 0) << b.name;
    EXPECT_EQ(data, before) << b.name;  // the stored bytes are never rewritten
  }

  // A block that fits but breaks the knot convention reads as it is and says so.
  Spline invalid = Make(3, {{0, 3}, {1, 2}}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}});
  std::vector<uint8_t> ib(Geom::SplineBlockSize(invalid));
  ASSERT_TRUE(Geom::EncodeSplineBlock(invalid, ib.data(), ib.size()));
  // Decoding checks sizes and numbers but not the knot convention, so a true result does not mean
  // the curve can be evaluated; the caller still has to ask valid or evaluable.
  ASSERT_TRUE(Geom::DecodeSplineBlock(ib.data(), ib.size(), back, nullptr, &err));
  EXPECT_FALSE(back.valid());
  EXPECT_EQ(back.knot(1).mult, 2);
  TPt3d p;
  EXPECT_FALSE(back.try_eval(0.5, p));

  // A buffer one byte short is refused; callers get the size to provide from SplineBlockSize.
  EXPECT_FALSE(Geom::EncodeSplineBlock(s, block.data(), block.size() - 1));
}

TEST(GeomSplineBlock, PathAndTipRoundTrip) {
  SplineIJK s(Cubic());
  std::vector<uint8_t> block(Geom::SplineIJKBlockSize(s));
  ASSERT_TRUE(Geom::EncodeSplineIJKBlock(s, block.data(), block.size()));
  SplineIJK back;
  std::string err;
  ASSERT_TRUE(Geom::DecodeSplineIJKBlock(block.data(), block.size(), back, &err)) << err;
  EXPECT_EQ(back.tip().ctrl(2).z, 1);
  ExpectPt(back.tl_norm(0.4), {0, 0, 1});
  // The tip part cut short.
  EXPECT_FALSE(Geom::DecodeSplineIJKBlock(block.data(), block.size() - 8, back, &err));
  EXPECT_NE(err.find("tool-tip"), std::string::npos);
  EXPECT_EQ(back.c_count(), 0);
}

}  // namespace
