/*
 * Checks Bezier evaluation, derivatives, tangents, splitting, power-basis conversion, sampling,
 * knot spans, Newton steps and control-point predicates against hand-worked values, geometric
 * identities or one another. A control point holds plain coordinates and a separate weight, which
 * shapes the curve only when the rational flag is set. The calls also take the number of points or
 * output slots available and return false when these do not suffice. The snap flag makes a
 * parameter very close to 0 or 1 give the end point exactly.
 */
#include "geometry/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The cosine of 45 degrees. As the middle weight of a quadratic with end weights 1, it makes the
// curve an exact quarter circle.
const double kHalfRoot2 = std::sqrt(2.0) / 2.0;

// A cubic with hand-computed values; held in a vector of exactly four so ASan sees overreads.
std::vector<Ctrl> Cubic() { return {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 3, 1, 1}, {4, 0, 2, 1}}; }

// Quarter of the unit circle from (1, 0) to (0, 1).
std::vector<Ctrl> QuarterCircle() { return {{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}}; }

// The tolerance is absolute and applies to each coordinate, so it suits only values of moderate
// size.
void ExpectNear(const TPt3d& a, const TPt3d& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct CubicCase {
  double t;
  TPt3d p, d1, d2, d3;
};

// The cubic's legs are D0 = (1, 2, 0), D1 = (2, 1, 1) and D2 = (1, -3, 1), and their differences
// are E0 = (1, -1, 1) and E1 = (-1, -4, 0). At t = 0 the second derivative is 6 * E0 = (6, -6, 6),
// and the third is 6 * (-2, -3, -1) at any t.
TEST(BezierTest, CubicValueAndDerivativesMatchClosedForm) {
  // B' = 3[(1-t)^2 D0 + 2t(1-t) D1 + t^2 D2], B'' = 6[(1-t) E0 + t E1], B''' = 6 (E1 - E0).
  const CubicCase cases[] = {
      {0.0, {0, 0, 0}, {3, 6, 0}, {6, -6, 6}, {-12, -18, -6}},
      {0.5, {2, 1.875, 0.625}, {4.5, 0.75, 2.25}, {0, -15, 3}, {-12, -18, -6}},
      {1.0, {4, 0, 2}, {3, -9, 3}, {-6, -24, 0}, {-12, -18, -6}},
  };
  const auto c = Cubic();
  for (const auto& tc : cases) {
    // Snapping may only affect parameters near an end. At 0.5 it must change nothing, and at 0 and
    // 1 the derivatives must still be right.
    for (bool snap : {false, true}) {
      SCOPED_TRACE(testing::Message() << "t=" << tc.t << " snap=" << snap);
      // Orders 0 to 4 need five slots, the point itself being order 0.
      TPt3d d[5];
      ASSERT_TRUE(BezierDerivs(c.data(), 4, 3, false, tc.t, 4, d, 5, snap));
      ExpectNear(d[0], tc.p);
      ExpectNear(d[1], tc.d1);
      ExpectNear(d[2], tc.d2);
      ExpectNear(d[3], tc.d3);
      ExpectNear(d[4], {0, 0, 0});  // beyond the degree

      BezierResult r;
      ASSERT_TRUE(BezierEval(r, 3, 3, c.data(), 4, tc.t, false, snap));
      ExpectNear({r.x, r.y, r.z}, tc.p);
      EXPECT_EQ(r.w, 1.0);

      TPt3d one, two;
      ASSERT_TRUE(BezierFirstDeriv(one, c.data(), 4, 3, false, tc.t, snap));
      ASSERT_TRUE(BezierSecondDeriv(two, c.data(), 4, 3, false, tc.t, snap));
      ExpectNear(one, tc.d1);
      ExpectNear(two, tc.d2);
    }
  }
}

TEST(BezierTest, DimsLimitsTheCombinedCoordinates) {
  const auto c = Cubic();
  BezierResult r;
  // With two dimensions only x and y are combined. The curve's z here is 0.625, yet the result
  // reports 0.
  ASSERT_TRUE(BezierEval(r, 2, 3, c.data(), 4, 0.5, false, false));
  EXPECT_DOUBLE_EQ(r.x, 2.0);
  EXPECT_DOUBLE_EQ(r.y, 1.875);
  EXPECT_EQ(r.z, 0.0);
}

TEST(BezierTest, DegreeOneIsAStraightLine) {
  const std::vector<Ctrl> line = {{1, 2, 3, 1}, {5, -2, 7, 1}};
  for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
    SCOPED_TRACE(t);
    BezierResult r;
    ASSERT_TRUE(BezierEval(r, 3, 1, line.data(), 2, t, false, false));
    ExpectNear({r.x, r.y, r.z}, {1 + 4 * t, 2 - 4 * t, 3 + 4 * t});
    TPt3d d[3];
    ASSERT_TRUE(BezierDerivs(line.data(), 2, 1, false, t, 2, d, 3, false));
    ExpectNear(d[1], {4, -4, 4});
    ExpectNear(d[2], {0, 0, 0});
    TPt3d p, tan;
    ASSERT_TRUE(BezierPointTangent(p, 1, line.data(), 2, t, false, &tan, true));
    ExpectNear(p, {1 + 4 * t, 2 - 4 * t, 3 + 4 * t});
    // Only the tangent's direction is promised, not its length. A positive dot product rules out
    // the reverse direction, and a zero cross product shows that the two are parallel.
    EXPECT_GT(Dot(tan, {4, -4, 4}), 0.0);
    EXPECT_NEAR(Length(Cross(tan, {4, -4, 4})), 0.0, 1e-12);
  }
}

TEST(BezierTest, RationalQuarterCircleStaysOnTheCircle) {
  const auto q = QuarterCircle();
  BezierResult mid;
  ASSERT_TRUE(BezierEval(mid, 3, 2, q.data(), 3, 0.5, true, true));
  EXPECT_NEAR(mid.x, kHalfRoot2, 1e-15);
  EXPECT_NEAR(mid.y, kHalfRoot2, 1e-15);
  // At t = 0.5 the basis values are 0.25, 0.5 and 0.25, so the sum is 0.25 + 0.5 * kHalfRoot2 +
  // 0.25, about 0.854.
  EXPECT_NEAR(mid.w, 0.5 + kHalfRoot2 / 2, 1e-15);  // the weight sum

  for (double t : {0.0, 0.05, 0.2, 0.37, 0.5, 0.61, 0.9, 1.0}) {
    SCOPED_TRACE(t);
    TPt3d d[4];
    ASSERT_TRUE(BezierDerivs(q.data(), 3, 2, true, t, 3, d, 4, true));
    EXPECT_NEAR(Length(d[0]), 1.0, 1e-14);
    // On a circle about the origin the velocity is perpendicular to the radius and
    // C . C'' = -|C'|^2.
    EXPECT_NEAR(Dot(d[0], d[1]), 0.0, 1e-13);
    EXPECT_NEAR(Dot(d[0], d[2]), -Dot(d[1], d[1]), 1e-12);

    TPt3d two;
    ASSERT_TRUE(BezierSecondDeriv(two, q.data(), 3, 2, true, t, true));
    ExpectNear(two, d[2]);

    // The third derivative against a central difference of the second.
    if (t > 0.01 && t < 0.99) {
      // The difference quotient (hi - lo) / (2h) has an error of order h squared, well within the
      // 1e-5 allowed. The guard on t keeps both t - h and t + h inside the curve.
      const double h = 1e-5;
      TPt3d lo, hi;
      ASSERT_TRUE(BezierSecondDeriv(lo, q.data(), 3, 2, true, t - h, false));
      ASSERT_TRUE(BezierSecondDeriv(hi, q.data(), 3, 2, true, t + h, false));
      ExpectNear(d[3], (hi - lo) * (0.5 / h), 1e-5);
    }

    TPt3d p, tan;
    ASSERT_TRUE(BezierPointTangent(p, 2, q.data(), 3, t, true, &tan, true));
    ExpectNear(p, d[0], 1e-14);
    // The cross product grows with both lengths, so the tolerance is scaled by them. The small
    // constant keeps it from reaching zero.
    EXPECT_NEAR(Length(Cross(tan, d[1])), 0.0, 1e-12 * Length(tan) * Length(d[1]) + 1e-14);
    EXPECT_GT(Dot(tan, d[1]), 0.0);
  }
  TPt3d d[5];
  // The array has room for all five results, so the refusal comes from the order and not from the
  // output size.
  EXPECT_FALSE(BezierDerivs(q.data(), 3, 2, true, 0.5, 4, d, 5, true));  // at most three
}

// The coordinates are mostly not exact in binary and the weights differ. Weighting a point and
// dividing again could therefore change its last bits, which the exact comparisons would show.
TEST(BezierTest, SnappedEndsComeBackBitForBit) {
  const std::vector<Ctrl> c = {
      {0.1, 1.0 / 3, -7.3e-9, 0.7}, {2, 3, 4, 1.3}, {5, 6, 7, 0.9}, {1.0 / 7, 2.0 / 9, 3.3, 1.1}};
  for (bool rational : {false, true}) {
    // 5e-8 and 0.99999995 lie just inside the curve, close enough to be snapped to the ends.
    for (double t : {0.0, 5e-8, 1.0, 0.99999995}) {
      SCOPED_TRACE(testing::Message() << "t=" << t << " rational=" << rational);
      const Ctrl& end = t < 0.5 ? c.front() : c.back();
      BezierResult r;
      ASSERT_TRUE(BezierEval(r, 3, 3, c.data(), 4, t, rational, true));
      EXPECT_EQ(r.x, end.x);
      EXPECT_EQ(r.y, end.y);
      EXPECT_EQ(r.z, end.z);
      // A snapped result carries the end point's own weight, even when the curve is evaluated as
      // non-rational.
      EXPECT_EQ(r.w, end.w);
      TPt3d p;
      ASSERT_TRUE(BezierPointTangent(p, 3, c.data(), 4, t, rational, nullptr, true));
      EXPECT_EQ(p, (TPt3d{end.x, end.y, end.z}));
      TPt3d d[2];
      ASSERT_TRUE(BezierDerivs(c.data(), 4, 3, rational, t, 1, d, 2, true));
      EXPECT_EQ(d[0], (TPt3d{end.x, end.y, end.z}));
    }
  }
}

TEST(BezierTest, TangentSkipsCoincidentEndPoints) {
  const std::vector<Ctrl> c = {{1, 1, 0, 1}, {1, 1, 0, 1}, {3, 1, 0, 1}, {3, 4, 0, 1}};
  TPt3d p, tan;
  ASSERT_TRUE(BezierPointTangent(p, 3, c.data(), 4, 0.0, false, &tan, true));
  // The first two points coincide, so the first leg is zero and the tangent comes from the next
  // distinct point: (3, 1) - (1, 1). It is the plain difference, not multiplied by the degree.
  ExpectNear(tan, {2, 0, 0});
  const std::vector<Ctrl> e = {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 3, 0, 1}, {2, 3, 0, 1}};
  ASSERT_TRUE(BezierPointTangent(p, 3, e.data(), 4, 1.0, false, &tan, true));
  // At the end the search runs backwards: the last two points coincide, so (2, 3) - (2, 0) is
  // used.
  ExpectNear(tan, {0, 3, 0});
  const std::vector<Ctrl> all(4, Ctrl{2, 2, 2, 1});
  // With no distinct point there is no direction. The call still succeeds and gives a zero vector,
  // so callers must check for that before normalizing.
  ASSERT_TRUE(BezierPointTangent(p, 3, all.data(), 4, 0.0, false, &tan, true));
  ExpectNear(tan, {0, 0, 0});
}

TEST(BezierTest, SplitRightGivesTheRightPart) {
  for (bool rational : {false, true}) {
    SCOPED_TRACE(rational);
    auto c = rational ? QuarterCircle() : Cubic();
    const int n = static_cast<int>(c.size()) - 1;
    // The split overwrites the points in place, so the comparison needs its own copy of the whole
    // curve.
    const auto orig = c;
    const double t = 0.3;
    ASSERT_TRUE(BezierSplitRight(c.data(), n + 1, t, n, rational));
    BezierResult at;
    ASSERT_TRUE(BezierEval(at, 3, n, orig.data(), n + 1, t, rational, false));
    ExpectNear({c[0].x, c[0].y, c[0].z}, {at.x, at.y, at.z});
    // The right part keeps the original end point untouched, hence the exact comparison.
    EXPECT_EQ(c[n].x, orig[n].x);
    for (double s : {0.25, 0.5, 0.75}) {
      BezierResult a, b;
      ASSERT_TRUE(BezierEval(a, 3, n, c.data(), n + 1, s, rational, false));
      // Parameter s on the right part maps to t + s * (1 - t) on the whole curve: with t = 0.3, s
      // = 0.5 is compared at 0.65.
      ASSERT_TRUE(BezierEval(b, 3, n, orig.data(), n + 1, t + s * (1 - t), rational, false));
      ExpectNear({a.x, a.y, a.z}, {b.x, b.y, b.z});
    }
  }
}

TEST(BezierTest, HigherDegreeUsesAHeapCopy) {
  // Degree 5 with all points on y = 2x: every evaluation stays on the line.
  std::vector<Ctrl> c;
  // Each point an evaluation or split forms is a weighted mean of these, so y = 2x must survive
  // whatever the parameter, and no closed form is needed for degree 5.
  for (int i = 0; i <= 5; ++i) c.push_back({double(i * i), double(2 * i * i), 0, 1});
  TPt3d d[3];
  ASSERT_TRUE(BezierDerivs(c.data(), 6, 5, false, 0.4, 2, d, 3, false));
  EXPECT_NEAR(d[0].y, 2 * d[0].x, 1e-12);
  EXPECT_NEAR(d[1].y, 2 * d[1].x, 1e-12);
  TPt3d p, tan;
  ASSERT_TRUE(BezierPointTangent(p, 5, c.data(), 6, 0.7, false, &tan, false));
  EXPECT_NEAR(p.y, 2 * p.x, 1e-12);
  BezierResult at;
  // Evaluated before the split, because the split replaces the points it would need.
  ASSERT_TRUE(BezierEval(at, 3, 5, c.data(), 6, 0.6, false, false));
  ASSERT_TRUE(BezierSplitRight(c.data(), 6, 0.6, 5, false));
  EXPECT_NEAR(c[0].x, at.x, 1e-12);
  EXPECT_NEAR(c[0].y, at.y, 1e-12);
  EXPECT_EQ(c[5].x, 25.0);
}

TEST(BezierTest, PowerBasisReproducesTheCurve) {
  const auto c = Cubic();
  // Four powers of three coordinates each, stored power by power, so the entry for a power and an
  // axis is at 3 * power + axis.
  double coeffs[12];
  ASSERT_TRUE(BezierToPowerBasis(3, 3, c.data(), 4, coeffs, 12));
  // x(t) = 3t + 3t^2 - 2t^3 by hand.
  EXPECT_DOUBLE_EQ(coeffs[0], 0);
  // From x values 0, 1, 3, 4: the linear term is 3 * (1 - 0) = 3, the quadratic 3 * (0 - 2 + 3) =
  // 3 and the cubic 4 - 9 + 3 - 0 = -2.
  EXPECT_DOUBLE_EQ(coeffs[3], 3);
  EXPECT_DOUBLE_EQ(coeffs[6], 3);
  EXPECT_DOUBLE_EQ(coeffs[9], -2);
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    BezierResult r;
    ASSERT_TRUE(BezierEval(r, 3, 3, c.data(), 4, t, false, false));
    const double v[3] = {r.x, r.y, r.z};
    for (int i = 0; i < 3; ++i) {
      // Horner's scheme from the highest power down, one axis at a time.
      const double p = coeffs[i] + t * (coeffs[3 + i] + t * (coeffs[6 + i] + t * coeffs[9 + i]));
      EXPECT_NEAR(p, v[i], 1e-12);
    }
  }
  EXPECT_FALSE(BezierToPowerBasis(3, 3, c.data(), 4, coeffs, 11));
}

TEST(BezierTest, SampleSteps) {
  const std::vector<Ctrl> line = {{0, 0, 0, 1}, {1, 0, 0, 1}};
  TPt3d out[5];
  ASSERT_TRUE(BezierSample(1, false, line.data(), 2, 5, out, 5));
  // Five samples include both ends, so the step is 1 / 4.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i].x, i * 0.25, 1e-15);
  EXPECT_EQ(out[4].x, 1.0);
  // A single sample gives the start, a case where a step of 1 / (count - 1) would divide by zero.
  // Zero samples succeed without touching the output, so a null pointer is accepted there.
  ASSERT_TRUE(BezierSample(1, false, line.data(), 2, 1, out, 5));
  EXPECT_EQ(out[0].x, 0.0);
  EXPECT_TRUE(BezierSample(1, false, line.data(), 2, 0, nullptr, 0));
  EXPECT_FALSE(BezierSample(1, false, line.data(), 2, 5, out, 4));
}

TEST(BezierTest, BadInputIsRefused) {
  const auto c = Cubic();
  BezierResult r;
  TPt3d d[4];
  TPt3d p;
  // The split writes to its points, so it gets a modifiable copy instead of the shared curve.
  Ctrl buf[4] = {c[0], c[1], c[2], c[3]};
  EXPECT_FALSE(BezierEval(r, 3, 3, c.data(), 3, 0.5, false, false));  // too few points
  EXPECT_FALSE(BezierEval(r, 3, -1, c.data(), 4, 0.5, false, false));
  EXPECT_FALSE(BezierEval(r, 0, 3, c.data(), 4, 0.5, false, false));
  EXPECT_FALSE(BezierEval(r, 5, 3, c.data(), 4, 0.5, false, false));
  EXPECT_FALSE(BezierEval(r, 3, 3, nullptr, 4, 0.5, false, false));
  EXPECT_FALSE(BezierEval(r, 3, kBezierMaxDegree + 1, c.data(), 4, 0.5, false, false));
  EXPECT_EQ(r.x, 0.0);
  EXPECT_FALSE(BezierDerivs(c.data(), 3, 3, false, 0.5, 1, d, 2, false));
  // Order 3 gives four results, the point included, so three slots are one too few.
  EXPECT_FALSE(BezierDerivs(c.data(), 4, 3, false, 0.5, 3, d, 3, false));  // output too small
  EXPECT_FALSE(BezierDerivs(c.data(), 4, 3, false, 0.5, -1, d, 3, false));
  EXPECT_FALSE(BezierFirstDeriv(p, c.data(), 2, 3, false, 0.5, false));
  EXPECT_FALSE(BezierSecondDeriv(p, nullptr, 4, 3, false, 0.5, false));
  EXPECT_FALSE(BezierPointTangent(p, 3, c.data(), 3, 0.5, false, nullptr, false));
  EXPECT_FALSE(BezierSplitRight(buf, 3, 0.5, 3, false));
  EXPECT_FALSE(BezierSample(3, false, c.data(), 3, 4, d, 4));
  EXPECT_FALSE(CtrlTurnsBack(3, c.data(), 3));

  // Weights summing to zero: refused, and the split leaves the points as they were.
  const std::vector<Ctrl> zero = {{0, 0, 0, 1}, {1, 0, 0, -1}};
  // At 0.5 the weights 1 and -1 add up to 0.5 - 0.5 = 0, which leaves nothing to divide by.
  EXPECT_FALSE(BezierEval(r, 3, 1, zero.data(), 2, 0.5, true, false));
  EXPECT_FALSE(BezierDerivs(zero.data(), 2, 1, true, 0.5, 1, d, 2, false));
  Ctrl z[2] = {zero[0], zero[1]};
  EXPECT_FALSE(BezierSplitRight(z, 2, 0.5, 1, true));
  EXPECT_EQ(z[1].x, 1.0);
  EXPECT_EQ(z[1].w, -1.0);
}

TEST(BezierTest, DegreeZeroIsTheFirstPoint) {
  const Ctrl one[1] = {{3, 4, 5, 0.5}};
  BezierResult r;
  ASSERT_TRUE(BezierEval(r, 3, 0, one, 1, 0.4, true, false));
  // The single point comes back as it is: its weight of 0.5 is reported but does not scale the
  // coordinates.
  EXPECT_EQ(r.x, 3.0);
  EXPECT_EQ(r.w, 0.5);
  TPt3d d[2];
  ASSERT_TRUE(BezierDerivs(one, 1, 0, false, 0.4, 1, d, 2, false));
  ExpectNear(d[1], {0, 0, 0});
}

struct SpanCase {
  double s;
  int span;
  double local;
};

// The global parameter runs from 0 to 1 over the knot range 2 to 8. So s = 0.25 is knot value 3.5,
// local (3.5 - 2) / 2 = 0.75 in span 0, and s = 0.5 is 5, local 0.25 in span 1. At s = 1/3 the
// value falls on the inner knot and belongs to the left span as local 1.
TEST(BezierTest, FindSpanAndGlobalParam) {
  const Knot knots[] = {{2, 2}, {4, 2}, {8, 2}};
  const SpanCase cases[] = {
      {0.0, 0, 0.0}, {0.5e-7, 0, 0.0}, {0.25, 0, 0.75}, {1.0 / 3, 0, 1.0}, {0.5, 1, 0.25},
      {1.0, 1, 1.0}, {1 - 0.5e-7, 1, 1.0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.s);
    int span = -1;
    double local = -1;
    ASSERT_TRUE(SplineFindSpan(3, knots, tc.s, 1e-7, span, local));
    EXPECT_EQ(span, tc.span);
    EXPECT_NEAR(local, tc.local, 1e-12);
    double s = -1;
    ASSERT_TRUE(SplineGlobalParam(3, knots, span, local, s));
    // Near the ends s was snapped, so converting back gives exactly 0 or 1 and not the 0.5e-7
    // offset. Such cases are left out of the comparison.
    if (tc.s > 1e-7 && tc.s < 1 - 1e-7) {
      EXPECT_NEAR(s, tc.s, 1e-12);
    }
  }
  // A knot range of zero length has no usable scale. Both directions then answer 0 and report
  // success instead of dividing by zero.
  const Knot flat[] = {{3, 2}, {3, 2}};
  int span = -1;
  double local = -1, s = -1;
  ASSERT_TRUE(SplineFindSpan(2, flat, 0.5, 1e-7, span, local));
  EXPECT_EQ(span, 0);
  EXPECT_EQ(local, 0.0);
  ASSERT_TRUE(SplineGlobalParam(2, flat, 0, 0.5, s));
  EXPECT_EQ(s, 0.0);

  EXPECT_FALSE(SplineFindSpan(1, knots, 0.5, 1e-7, span, local));
  EXPECT_FALSE(SplineFindSpan(3, nullptr, 0.5, 1e-7, span, local));
  // Three knots bound two spans, 0 and 1, so 2 is already out of range.
  EXPECT_FALSE(SplineGlobalParam(3, knots, 2, 0.5, s));
  EXPECT_FALSE(SplineGlobalParam(3, knots, -1, 0.5, s));
}

TEST(BezierTest, NewtonStepMovesTowardsTheFoot) {
  // Line C(t) = (t, 0, 0) near P = (0.7, 1, 0) at t = 0.2: one step lands on 0.7.
  double corr = 0;
  // The arguments are the target point, the curve point and its first two derivatives. The result
  // is a correction, not a new parameter: (0.7 - 0.2) * 1 / 1 = 0.5, to be added to 0.2.
  ASSERT_TRUE(NewtonStep({0.7, 1, 0}, {0.2, 0, 0}, {1, 0, 0}, {0, 0, 0}, corr));
  EXPECT_NEAR(corr, 0.5, 1e-15);
  // The z values 9 and 5 must be ignored. If they entered the dot products, the correction would
  // no longer be 0.5.
  ASSERT_TRUE(NewtonStepXY({0.7, 1, 9}, {0.2, 0, 0}, {1, 0, 5}, {0, 0, 0}, corr));
  EXPECT_NEAR(corr, 0.5, 1e-15);
  // A stationary point of the curve gives no valid step.
  EXPECT_FALSE(NewtonStep({1, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, corr));
}

TEST(BezierTest, PlanarityOfControlPoints) {
  TPt3d n;
  const Ctrl tri[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
  EXPECT_TRUE(CtrlPlanar(3, tri, 1e-6, &n));
  ExpectNear(n, {0, 0, 1});

  // Points on one line fit many planes, so the test asks only for a unit normal perpendicular to
  // the line.
  const Ctrl along[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {3, 0, 0, 1}};
  EXPECT_TRUE(CtrlPlanar(3, along, 1e-6, &n));
  EXPECT_NEAR(n.x, 0.0, 1e-15);
  EXPECT_NEAR(Length(n), 1.0, 1e-15);

  // Off the plane on either side.
  const Ctrl above[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0.5, 1}};
  // The last point lies off the plane on the negative side. A check that compared a signed
  // distance with the tolerance would accept this one and refuse only the other.
  const Ctrl below[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, -0.5, 1}};
  EXPECT_FALSE(CtrlPlanar(4, above, 1e-6, nullptr));
  EXPECT_FALSE(CtrlPlanar(4, below, 1e-6, nullptr));

  const Ctrl same[] = {{2, 2, 2, 1}, {2, 2, 2, 1}};
  EXPECT_TRUE(CtrlPlanar(2, same, 1e-6, &n));
  // Coincident points define no direction at all, so the normal falls back to the Z axis.
  ExpectNear(n, {0, 0, 1});
  EXPECT_FALSE(CtrlPlanar(-1, same, 1e-6, &n));
}

// The arch's legs (1, 1), (1, 0), (1, -1) turn clockwise at both inner points, with cross products
// -1 and -1. The other polygon's legs (1, 1), (1, -2), (1, 1) give -3 and then 3, and that change
// of sign is what counts as turning back.
TEST(BezierTest, TurnsBackAndRational) {
  const Ctrl arch[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
  const Ctrl ess[] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 0, 0, 1}};
  EXPECT_FALSE(CtrlTurnsBack(3, arch, 4));
  EXPECT_TRUE(CtrlTurnsBack(3, ess, 4));
  const auto q = QuarterCircle();
  // The first argument here is the number of points, whereas CtrlTurnsBack above takes the degree
  // first and the count last.
  EXPECT_TRUE(CtrlIsRational(3, q.data()));
  EXPECT_FALSE(CtrlIsRational(4, arch));
}

}  // namespace
