/*
 * Checks cutting a spline to a parameter range and moving the start of a closed one, mostly
 * against an untouched copy of a circle. Parameters passed in run from 0 to 1 over the whole
 * spline, while knots keep their own range, so the tests convert between the two. Each case works
 * on a fresh copy, since both operations change the spline in place.
 */
#include "pathdata/curves/curve_trim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using Geom::Spline;

class CurveTrim : public CurveTest {};

TEST_F(CurveTrim, TrimKeepsTheCurveBetweenTheParameters) {
  const Spline c = Circle(2, 4, 1);
  struct Case {
    double t0, t1;
  } cases[] = {{0.3, 0.6}, {0.6, 0.3}, {0.1, 0.2}, {0.25, 0.75}, {0, 0.4}, {0.55, 1}};
  for (const Case& k : cases) {
    Spline s = c;
    ASSERT_EQ(s.trim_ends(k.t0, k.t1, nullptr, nullptr, 1e-6), 0) << k.t0;
    // A reversed pair such as {0.6, 0.3} must keep the same piece in the same direction, starting
    // at 0.3.
    const double a = std::min(k.t0, k.t1), b = std::max(k.t0, k.t1);
    ASSERT_TRUE(s.evaluable());
    EXPECT_FALSE(s.closed());
    ExpectPt(s.sp(), c.eval(a), 1e-12);
    ExpectPt(s.ep(), c.eval(b), 1e-12);
    for (int i = 0; i <= 20; ++i) {
      const TPt3d p = s.eval(i / 20.0);
      EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-12);
    }
    // Knot values are the original's: the trimmed spline runs over [a, b] of the old range.
    EXPECT_NEAR(s.knot(0).value, 4 * a, 1e-12);
    // For {0.25, 0.75} the knots run from 1 to 3.
    EXPECT_NEAR(s.knot(s.k_count() - 1).value, 4 * b, 1e-12);
    EXPECT_NEAR(curvetest::SampledLength(s, 0, 1, 4000), curvetest::SampledLength(c, a, b, 4000), 1e-6);
  }
}

TEST_F(CurveTrim, WholeRangeOnlySnapsTheEnds) {
  Spline s = Circle(1, 2);
  const TPt3d a{1.00001, 0, 0}, b{-1, 0.00002, 0};
  EXPECT_EQ(s.trim_ends(0, 1, &a, &b, 1e-3), 0);
  EXPECT_EQ(s.c_count(), 5);
  // Exact equality: the end takes the given point itself, not the curve's own point 1e-5 away.
  EXPECT_EQ(s.sp(), a);
  EXPECT_EQ(s.ep(), b);
  // One-ended trims through GeomBase::trim.
  Spline t = Circle(1, 2);
  const TPt3d q{0, 1, 0};
  ASSERT_TRUE(t.trim(0.5, &q, true));
  ExpectPt(t.ep(), q, 0);
  ExpectPt(t.sp(), {1, 0, 0}, 0);
  // The cut falls on the middle knot, leaving one span.
  EXPECT_EQ(t.k_count(), 2);
}

TEST_F(CurveTrim, TooShortARangeIsWidened) {
  Spline s = curvetest::Arch();
  // The second knot (0.4 + 1e-9) goes up by 1.
  EXPECT_NEAR(s.trim_ends(0.4, 0.4 + 1e-9, nullptr, nullptr, 1e-6), 1.4 + 1e-9, 1e-12);
  EXPECT_TRUE(s.valid());
}

TEST_F(CurveTrim, SeamMovesTheStartOfAClosedSpline) {
  const Spline c = Circle(3, 4);
  for (double t : {0.3, 0.5, 0.9}) {
    Spline s = c;
    ASSERT_TRUE(s.set_seam(t, 1e-9));
    EXPECT_TRUE(s.closed());
    ASSERT_TRUE(s.evaluable());
    EXPECT_EQ(s.knot(0).value, 0);
    EXPECT_EQ(s.knot(s.k_count() - 1).value, 4);
    ExpectPt(s.sp(), c.eval(t), 1e-12);
    ExpectPt(s.ep(), c.eval(t), 1e-12);
    // The same circle, shifted in parameter.
    for (int i = 0; i <= 20; ++i) {
      const double u = i / 20.0;
      // With t = 0.9 and u = 0.3 the sum wraps past the old seam to 0.2.
      ExpectPt(s.eval(u), c.eval(std::fmod(t + u, 1.0)), 1e-9);
    }
  }
  Spline open = curvetest::Arch();
  EXPECT_FALSE(open.set_seam(0.5, 1e-9));
}

}  // namespace
