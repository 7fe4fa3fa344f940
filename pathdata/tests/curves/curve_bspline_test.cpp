#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_length.h"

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

// Textbook de Boor evaluation (Cox-de Boor basis over the expanded knots with one extra copy of
// each end value), independent of the library: u is a knot value inside the domain.
TPt3d DeBoor(const Spline& s, double u) {
  std::vector<double> U;
  s.expand_knots(U);
  U.insert(U.begin(), U.front());
  U.push_back(U.back());
  const int p = s.degree(), n = s.c_count();
  std::vector<double> N(U.size() - 1, 0.0);
  // Span: last i with U[i] <= u < U[i+1], kept inside [p, n - 1].
  int span = p;
  for (int i = p; i < n; ++i)
    if (U[size_t(i)] <= u) span = i;
  N[size_t(span)] = 1;
  for (int d = 1; d <= p; ++d)
    for (int i = span - d; i <= span; ++i) {
      double v = 0;
      const double a = U[size_t(i + d)] - U[size_t(i)], b = U[size_t(i + d + 1)] - U[size_t(i + 1)];
      if (a > 0) v += (u - U[size_t(i)]) / a * N[size_t(i)];
      if (b > 0) v += (U[size_t(i + d + 1)] - u) / b * N[size_t(i + 1)];
      N[size_t(i)] = v;
    }
  TPt3d num;
  double w = 0;
  for (int i = span - p; i <= span; ++i) {
    const Ctrl& c = s.ctrl(i);
    const double k = N[size_t(i)] * (s.rational() ? c.w : 1);
    num += TPt3d{c.x, c.y, c.z} * k;
    w += k;
  }
  return num * (1 / w);
}

// The converted spline (Bezier form, knots from a to b) traces the original's domain.
void ExpectSameShape(const Spline& before, const Spline& after, double a, double b) {
  ASSERT_TRUE(after.evaluable());
  for (int i = 0; i <= 40; ++i) {
    const double u = a + (b - a) * i / 40;
    ExpectPt(after.eval((u - after.knot(0).value) /
                        (after.knot(after.k_count() - 1).value - after.knot(0).value)),
             DeBoor(before, u), 1e-9);
  }
}

class CurveBSpline : public CurveTest {};

TEST_F(CurveBSpline, ClampedCubicGainsAFullInteriorKnot) {
  const Spline before = Make(3, {{0, 3}, {1, 1}, {2, 3}},
                             {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 3, 1, 1}, {4, 1, 0, 1}, {5, 0, 2, 1}});
  Spline s = before;
  ASSERT_TRUE(s.ToBezier());
  ASSERT_EQ(s.k_count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.knot(i).value, double(i));
    EXPECT_EQ(s.knot(i).mult, 3);
  }
  EXPECT_EQ(s.c_count(), 7);
  ExpectSameShape(before, s, 0, 2);
}

TEST_F(CurveBSpline, UniformCubicKeepsOnlyItsDomain) {
  // Seven control points, all multiplicities 1: expanded knots 0..8, domain [E[2], E[6]] = [2, 6].
  std::vector<Knot> knots;
  for (int i = 0; i < 9; ++i) knots.push_back({double(i), 1});
  const Spline before = Make(3, knots,
                             {{0, 0, 0, 1}, {1, 3, 0, 1}, {3, 4, 1, 1}, {5, 2, 0, 1},
                              {6, -1, 2, 1}, {8, 0, 0, 1}, {9, 3, 1, 1}});
  Spline s = before;
  ASSERT_TRUE(s.ToBezier());
  ASSERT_EQ(s.k_count(), 5);
  EXPECT_EQ(s.knot(0).value, 2);
  EXPECT_EQ(s.knot(4).value, 6);
  EXPECT_EQ(s.c_count(), 13);
  ExpectSameShape(before, s, 2, 6);

  Spline ends = before;
  ASSERT_TRUE(ends.ToBezier(true));
  ASSERT_EQ(ends.k_count(), 5);
  EXPECT_EQ(ends.knot(0).mult, 3);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(ends.knot(i).mult, 1);
  EXPECT_EQ(ends.knot(4).mult, 3);
  EXPECT_TRUE(ends.valid());
  for (int i = 0; i <= 8; ++i) {
    const double u = 2 + 0.5 * i;
    ExpectPt(DeBoor(ends, u), DeBoor(before, u), 1e-9);
  }
}

TEST_F(CurveBSpline, BezierFormIsUnchanged) {
  const Spline c = Circle(2, 4);
  Spline s = c;
  ASSERT_TRUE(BSpline_to_Bezier(s, false));
  ASSERT_EQ(s.c_count(), c.c_count());
  for (int i = 0; i < c.c_count(); ++i) EXPECT_EQ(s.ctrl(i).w, c.ctrl(i).w);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// A knot structure the expanded array cannot hold is refused with the alert, spline unchanged.
TEST_F(CurveBSpline, BadKnotStructuresAreRefusedUnchanged) {
  const std::vector<Ctrl> five{{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}};
  struct Case {
    const char* what;
    std::vector<Knot> knots;
    int ctrl;
  } cases[] = {
      {"multiplicity above the degree", {{0, 5}, {1, 2}}, 5},
      {"fractional multiplicity", {{0, 3}, {0.5, 0.5}, {1, 2.5}}, 4},
      {"negative multiplicity", {{0, 3}, {0.5, -1}, {1, 3}}, 3},
      {"one knot", {{0, 3}}, 1},
      {"sum short by one", {{0, 3}, {0.5, 1}, {1, 2}}, 5},
  };
  for (const Case& c : cases) {
    OSKClearMessageBoxLog();
    Spline s = Make(3, c.knots, std::vector<Ctrl>(five.begin(), five.begin() + c.ctrl));
    const Spline keep = s;
    EXPECT_FALSE(BSpline_to_Bezier(s, false)) << c.what;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << c.what;
    EXPECT_EQ(OSKMessageBoxLog()[0].text, "Calculation error in BSpline_to_Bezier.");
    ASSERT_EQ(s.k_count(), keep.k_count()) << c.what;
    EXPECT_EQ(s.c_count(), keep.c_count()) << c.what;
    for (int i = 0; i < s.k_count(); ++i) EXPECT_EQ(s.knot(i).mult, keep.knot(i).mult);
    EXPECT_EQ(InsertKnotAt(s, 0.3, 1e-9), -1) << c.what;
    EXPECT_EQ(s.k_count(), keep.k_count()) << c.what;
  }
}

TEST_F(CurveBSpline, ClampMultiplicitiesDropsTheExtraPoints) {
  Spline s = Make(2, {{0, 3}, {1, 2}}, {{0, 0, 0, 1}, {9, 9, 9, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}});
  ClampMultiplicities(s);
  EXPECT_EQ(s.knot(0).mult, 2);
  ASSERT_EQ(s.c_count(), 3);
  EXPECT_EQ(s.ctrl(1).x, 1);
  EXPECT_TRUE(s.evaluable());
}

TEST_F(CurveBSpline, InsertKnotAtKeepsTheShape) {
  const Spline q = Circle(2, 1);  // rational: the homogeneous rule keeps it on the circle
  struct Case {
    double s;
    int index;
    int knots;
  } cases[] = {{0, 0, 2}, {1, 1, 2}, {1 - 1e-10, 1, 2}, {0.3, 1, 3}};
  for (const Case& c : cases) {
    Spline s = q;
    EXPECT_EQ(InsertKnotAt(s, c.s, 1e-9), c.index) << c.s;
    EXPECT_EQ(s.k_count(), c.knots) << c.s;
    EXPECT_TRUE(s.valid());
    for (int i = 0; i <= 10; ++i) ExpectPt(DeBoor(s, i / 10.0), DeBoor(q, i / 10.0), 1e-12);
  }
  // Near an interior knot: that knot's index, nothing changes.
  Spline two = Circle(2, 2);
  EXPECT_EQ(two.insert_knot(0.5 + 1e-12, 1e-9), 1);
  EXPECT_EQ(two.k_count(), 3);
  EXPECT_EQ(two.insert_knot(1.5, 1e-9), -1);
}

TEST_F(CurveBSpline, ElevateQuadraticToCubic) {
  Spline s = Make(2, {{0, 2}, {1, 2}, {3, 2}},
                  {{0, 0, 0, 1}, {3, 3, 0, 1}, {6, 0, 0, 1}, {7, -3, 3, 1}, {9, 0, 0, 1}});
  const Spline before = s;
  ASSERT_TRUE(s.elevate_degree(3));
  EXPECT_EQ(s.degree(), 3);
  ASSERT_EQ(s.c_count(), 7);
  ExpectPt({s.ctrl(1).x, s.ctrl(1).y, 0}, {2, 2, 0}, 1e-12);  // P0/3 + 2 P1/3
  ExpectPt({s.ctrl(2).x, s.ctrl(2).y, 0}, {4, 2, 0}, 1e-12);  // 2 P1/3 + P2/3
  for (int i = 0; i <= 20; ++i) ExpectPt(s.eval(i / 20.0), before.eval(i / 20.0), 1e-12);
  const Spline c = Circle(1, 4);
  Spline r = c;
  ASSERT_TRUE(ElevateDegree(r, 4));
  for (int i = 0; i <= 20; ++i) ExpectPt(r.eval(i / 20.0), c.eval(i / 20.0), 1e-12);
  EXPECT_FALSE(r.elevate_degree(4));
}

TEST_F(CurveBSpline, RemoveKnotsAtSmoothJoints) {
  // C2 joint: the Bezier form of a clamped cubic with a simple interior knot.
  const Spline original = Make(3, {{0, 3}, {1, 1}, {2, 3}},
                               {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 3, 1, 1}, {4, 1, 0, 1}, {5, 0, 2, 1}});
  Spline c2 = original;
  ASSERT_TRUE(c2.ToBezier());
  ASSERT_TRUE(c2.remove_knots(1e-9));
  EXPECT_EQ(c2.knot(1).mult, 1);
  ASSERT_EQ(c2.c_count(), 5);
  for (int i = 0; i < 5; ++i) ExpectPt({c2.ctrl(i).x, c2.ctrl(i).y, c2.ctrl(i).z},
                                       {original.ctrl(i).x, original.ctrl(i).y, original.ctrl(i).z},
                                       1e-9);
  // Only tangent continuity: one point goes.
  Spline c1 = Make(3, {{0, 3}, {1, 3}, {2, 3}},
                   {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}, {4, 1, 0, 1},
                    {5, 3, 0, 1}, {6, 0, 0, 1}});
  ASSERT_TRUE(c1.remove_knots(1e-9));
  EXPECT_EQ(c1.knot(1).mult, 2);
  EXPECT_EQ(c1.c_count(), 6);
  EXPECT_TRUE(c1.valid());
  // A corner stays.
  Spline corner = Make(3, {{0, 3}, {1, 3}, {2, 3}},
                       {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}, {3, 2, 0, 1},
                        {5, 3, 0, 1}, {6, 0, 0, 1}});
  ASSERT_TRUE(corner.remove_knots(1e-9));
  EXPECT_EQ(corner.c_count(), 7);
}

TEST_F(CurveBSpline, DropDegenerateSegments) {
  Spline s = Make(1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
                  {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1e-6, 0, 1}, {2, 0, 0, 1}});
  DropDegenerateSegments(s, 1e-4);
  ASSERT_EQ(s.k_count(), 3);
  EXPECT_EQ(s.knot(2).value, 3);
  ASSERT_EQ(s.c_count(), 3);
  EXPECT_EQ(s.ctrl(2).x, 2);
  Spline dot = Make(1, {{0, 1}, {1, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}});
  DropDegenerateSegments(dot, 1e-4);
  EXPECT_EQ(dot.k_count(), 2);
  EXPECT_EQ(dot.c_count(), 2);
}

// Two cubic spans meeting at (3, 0) with legs of lengths 1 and 2 along x: the curve turns
// smoothly there but its derivative jumps while both knot intervals are 1. After the re-spacing
// the second interval is 2, the one-sided derivatives (measured on the textbook evaluation) agree
// and the control points are those of before. A corner keeps its knots, and so does a join with
// a leg of no length.
TEST_F(CurveBSpline, MakeC1KnotsEvensTheDerivativeAtSmoothJoins) {
  const std::vector<Ctrl> smooth = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1},
                                    {5, 0, 0, 1}, {6, 2, 0, 1}, {8, 2, 0, 1}};
  Spline s = Make(3, {{0, 3}, {1, 3}, {2, 3}}, smooth);
  ASSERT_TRUE(MakeC1Knots(s));
  ASSERT_EQ(s.k_count(), 3);
  EXPECT_DOUBLE_EQ(s.knot(1).value, 1);
  EXPECT_DOUBLE_EQ(s.knot(2).value, 3);
  for (int i = 0; i < 7; ++i)
    ExpectPt({s.ctrl(i).x, s.ctrl(i).y, s.ctrl(i).z}, {smooth[size_t(i)].x, smooth[size_t(i)].y, 0}, 0);
  const double h = 1e-6;
  const TPt3d at = DeBoor(s, 1);
  const TPt3d left = (at - DeBoor(s, 1 - h)) * (1 / h), right = (DeBoor(s, 1 + h) - at) * (1 / h);
  EXPECT_NEAR(left.x, 3, 1e-4);
  EXPECT_NEAR(right.x, 3, 1e-4);
  EXPECT_NEAR(right.y, left.y, 1e-4);

  std::vector<Ctrl> corner = smooth;
  corner[4] = {3, 2, 0, 1};
  Spline c = Make(3, {{0, 3}, {1, 3}, {2, 3}}, corner);
  ASSERT_TRUE(MakeC1Knots(c));
  EXPECT_DOUBLE_EQ(c.knot(2).value, 2);
  std::vector<Ctrl> stub = smooth;
  stub[2] = stub[3];
  Spline d = Make(3, {{0, 3}, {1, 3}, {2, 3}}, stub);
  ASSERT_TRUE(MakeC1Knots(d));
  EXPECT_DOUBLE_EQ(d.knot(2).value, 2);
}

// A clamped cubic with a simple inner knot is C2 already: it is brought to Bezier form and its
// knots and shape stay. A knot structure that cannot be read is refused.
TEST_F(CurveBSpline, MakeC1KnotsConvertsAndKeepsAContinuousCurve) {
  const Spline before = Make(3, {{0, 3}, {1, 1}, {3, 3}},
                             {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 3, 0, 1}, {5, 1, 0, 1}, {7, 0, 0, 1}});
  Spline s = before;
  ASSERT_TRUE(MakeC1Knots(s));
  EXPECT_TRUE(s.is_bezier());
  ASSERT_EQ(s.k_count(), 3);
  EXPECT_NEAR(s.knot(1).value, 1, 1e-12);
  EXPECT_NEAR(s.knot(2).value, 3, 1e-12);
  ExpectSameShape(before, s, 0, 3);
  Spline bad = Make(3, {{0, 3}, {1, 5}, {2, 3}}, {{0, 0, 0, 1}, {1, 0, 0, 1}});
  EXPECT_FALSE(MakeC1Knots(bad));
}

}  // namespace
