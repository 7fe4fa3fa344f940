// The net-curve questions against closed forms: a rational quadratic quarter circle (points on
// the unit circle, tangents square to the radius), straight polygons whose length is known, and
// knot spans worked out by hand.
#include "pathdata/curves/net_curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The quarter of the unit circle from (1, 0) to (0, 1): corner weight cos 45 degrees.
const Ctrl kQuarter[3] = {{1, 0, 0, 1}, {1, 1, 0, std::sqrt(0.5)}, {0, 1, 0, 1}};

TEST(NetCurves, PointsAndUnitTangentsOfARationalQuarterCircle) {
  for (double t : {0.0, 0.2, 0.5, 0.77, 1.0}) {
    TPt3d p, d;
    ASSERT_TRUE(EvalNetCurve(p, 2, kQuarter, 3, t, true, &d));
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << t;
    EXPECT_NEAR(d.length(), 1.0, 1e-12) << t;
    EXPECT_NEAR(p.x * d.x + p.y * d.y, 0.0, 1e-12) << t;  // square to the radius
    EXPECT_GT(p.x * d.y - p.y * d.x, 0.0) << t;           // counter-clockwise
  }
  TPt3d mid, none;
  ASSERT_TRUE(EvalNetCurve(mid, 2, kQuarter, 3, 0.5, true, nullptr));
  EXPECT_NEAR(mid.x, std::cos(kPi / 4), 1e-12);
  // The same net read without its weights is the parabola through the corner's middle.
  const TPt3d poly = EvalNetCurveTangent(2, kQuarter, 3, 0.5, false, &none);
  EXPECT_NEAR(poly.x, 0.75, 1e-12);
  EXPECT_NEAR(poly.y, 0.75, 1e-12);
  EXPECT_NEAR(none.x, -std::sqrt(0.5), 1e-12);
}

TEST(NetCurves, EndsAreExactAndDegenerateRowsGiveTheUAxis) {
  const Ctrl row[4] = {{0, 0, 0}, {0, 0, 0}, {2, 0, 1}, {3, 3, 3}};
  TPt3d p, d;
  ASSERT_TRUE(EvalNetCurve(p, 3, row, 4, 5e-8, false, &d));
  EXPECT_EQ(p.x, 0.0);
  EXPECT_NEAR(d.x, 2 / std::sqrt(5.0), 1e-12);  // the first leg of length, not the zero one
  EXPECT_NEAR(d.z, 1 / std::sqrt(5.0), 1e-12);
  p = EvalNetCurveTangent(3, row, 4, 0.99999995, false);
  EXPECT_EQ(p.z, 3.0);
  const Ctrl point[3] = {{4, 5, 6}, {4, 5, 6}, {4, 5, 6}};
  ASSERT_TRUE(EvalNetCurve(p, 2, point, 3, 0.3, false, &d));
  EXPECT_EQ(d.x, 1.0);
  EXPECT_EQ(d.y, 0.0);
  EXPECT_FALSE(EvalNetCurve(p, 3, point, 3, 0.3, false, &d));  // a cubic needs four points
}

TEST(NetCurves, LengthsOfStraightAndCircularRows) {
  const Ctrl cubic[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  const Ctrl quartic[5] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}};
  struct Case {
    int degree;
    const Ctrl* ctrl;
    double t0, t1;
    int chords;
    double length;
  } cases[] = {{3, cubic, 0, 1, 8, 3}, {3, cubic, 0, 0.5, 8, 1.5}, {4, quartic, 0, 1, 8, 4},
               {4, quartic, 0.25, 0.75, 0, 2}, {4, quartic, 0, 1, 1, 4}};
  for (const Case& c : cases)
    EXPECT_NEAR(NetCurveLength(c.degree, c.ctrl, c.degree + 1, c.t0, c.t1, false, c.chords), c.length, 1e-12)
        << c.degree << " " << c.t1;
  const double arc = NetCurveLength(2, kQuarter, 3, 0, 1, true, 64);
  EXPECT_NEAR(arc, kPi / 2, 1e-3);
  EXPECT_LT(arc, kPi / 2);  // chords lie inside the arc
}

TEST(NetCurves, InflectionsOfControlPolygons) {
  const Ctrl s[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  const Ctrl c[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  // A turn back of less than a degree (cross product 0.01) does not count; one of 0.0995 does.
  const Ctrl smallTurnBack[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1.01, 0}};
  const Ctrl turnBack[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1.1, 0}};
  EXPECT_TRUE(NetPolygonHasInflection(4, s));
  EXPECT_FALSE(NetPolygonHasInflection(4, c));
  EXPECT_FALSE(NetPolygonHasInflection(4, smallTurnBack));
  EXPECT_TRUE(NetPolygonHasInflection(4, turnBack));
  EXPECT_FALSE(NetPolygonHasInflection(2, s));
}

TEST(NetCurves, KnotSpansOfNormalisedParameters) {
  const Knot knots[3] = {{0, 4}, {0.5, 1}, {2, 4}};
  struct Case {
    double t;
    int span;
    double local;
  } cases[] = {{0.0, 0, 0}, {4e-5, 0, 0}, {0.1, 0, 0.4}, {0.25, 0, 1}, {0.5, 1, 1.0 / 3},
               {1 - 4e-5, 1, 1}, {1.0, 1, 1}};
  for (const Case& c : cases) {
    int span = -1;
    double local = -1;
    ASSERT_TRUE(FindKnotSpan(3, knots, c.t, 5e-5, span, local));
    EXPECT_EQ(span, c.span) << c.t;
    EXPECT_NEAR(local, c.local, 1e-12) << c.t;
    if (c.t > 5e-5 && c.t < 1 - 5e-5) EXPECT_NEAR(KnotSpanParam(3, knots, span, local), c.t, 1e-12);
  }
  EXPECT_NEAR(KnotSpanParam(3, knots, 1, 0.5), 0.625, 1e-12);
  EXPECT_EQ(KnotSpanParam(3, knots, 2, 0.5), 0.0);  // no third span
  int span = 0;
  double local = 0;
  EXPECT_FALSE(FindKnotSpan(1, knots, 0.5, 5e-5, span, local));
}

}  // namespace
