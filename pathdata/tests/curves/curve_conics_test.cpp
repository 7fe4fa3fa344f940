#include "pathdata/curves/curve_conics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::CurveTest;
using curvetest::ExpectPt;
using Geom::Spline;

class CurveConics : public CurveTest {};

trCircleGeo ArcRec(const TPt3d& c, double r, double a0, double a1, int dir, double z0 = 0,
                   double z1 = 0) {
  trCircleGeo rec;
  rec.centre = c;
  rec.radius = r;
  rec.start = {c.x + r * std::cos(a0), c.y + r * std::sin(a0), z0};
  rec.end = {c.x + r * std::cos(a1), c.y + r * std::sin(a1), z1};
  rec.direction = dir;
  return rec;
}

// Every sampled point lies on the circle within the cubic approximation's error.
void ExpectOnCircle(const Spline& s, const TPt3d& c, double r, double tol) {
  for (int i = 0; i <= 200; ++i) {
    const TPt3d p = s.eval(i / 200.0);
    EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), r, tol) << i;
  }
}

TEST_F(CurveConics, PieceCountFollowsRadiusAgainstTolerance) {
  struct Case {
    double r;
    bool fine;
    double sweep;
    int pieces;
  } cases[] = {{5, false, M_PI / 2, 2},  {20, false, M_PI / 2, 3}, {400, false, M_PI / 2, 6},
               {5, true, M_PI, 12},       {0.1, true, M_PI, 12},    {5, false, 2 * M_PI, 8}};
  for (const Case& k : cases) {
    Spline s;
    const double a1 = k.sweep == 2 * M_PI ? 0.3 : 0.3 + k.sweep;
    ArcToCubicSpline(ArcRec({1, -2, 0}, k.r, 0.3, a1, 1), s, k.fine);
    EXPECT_EQ(s.k_count() - 1, k.pieces) << k.r;
    EXPECT_EQ(s.degree(), 3);
    EXPECT_TRUE(s.evaluable());
    ExpectPt(s.sp(), {1 + k.r * std::cos(0.3), -2 + k.r * std::sin(0.3), 0}, 1e-9);
    // Pieces of at most pi/4 stay within 3e-4 of the radius.
    ExpectOnCircle(s, {1, -2, 0}, k.r, k.r * 3e-4);
  }
}

TEST_F(CurveConics, FullCirclesAndHelicalTurns) {
  Spline s;
  ArcToCubicSpline(ArcRec({0, 0, 0}, 3, 0, 0, 1), s, false);
  EXPECT_TRUE(s.closed());
  EXPECT_TRUE(s.periodic());
  ArcToCubicSpline(ArcRec({0, 0, 0}, 3, 0, 0, 1, 0, 2), s, false);
  EXPECT_FALSE(s.closed());
  EXPECT_EQ(s.k_count() - 1, 24);  // helical: pi/12 pieces
  for (int i = 0; i <= 24; ++i) EXPECT_NEAR(s.eval(i / 24.0).z, 2.0 * i / 24, 1e-12);
}

TEST_F(CurveConics, ClockwiseArcRunsFromItsStart) {
  Spline cw, ccw;
  ArcToCubicSpline(ArcRec({0, 0, 0}, 2, 1.0, -0.5, 0), cw, false);
  ArcToCubicSpline(ArcRec({0, 0, 0}, 2, -0.5, 1.0, 1), ccw, false);
  ExpectPt(cw.sp(), {2 * std::cos(1.0), 2 * std::sin(1.0), 0}, 1e-12);
  ASSERT_EQ(cw.c_count(), ccw.c_count());
  for (int i = 0; i < cw.c_count(); ++i) {
    const Ctrl &a = cw.ctrl(i), &b = ccw.ctrl(ccw.c_count() - 1 - i);
    ExpectPt({a.x, a.y, a.z}, {b.x, b.y, b.z}, 1e-12);
  }
}

TEST_F(CurveConics, ArcsInAnyPlaneAndLongHelices) {
  Geom::Arc3D_POD pod;
  pod.cp = {1, 2, 3};
  pod.axis = {0, -1, 0};
  pod.rvec = {0, 0, 4};
  pod.angle = 900;
  pod.dstep = 5;
  const Geom::Arc3D arc(pod);
  Spline s;
  Arc3DToSpline(arc, s, false);
  // Two full turns and a half: knots at the turn ends 1 and 2, the last 2.5.
  std::vector<double> ends;
  for (int i = 0; i < s.k_count(); ++i) ends.push_back(s.knot(i).value);
  EXPECT_EQ(ends.front(), 0);
  EXPECT_NEAR(ends.back(), 2.5, 1e-12);
  auto has = [&](double v) {
    for (double e : ends)
      if (std::fabs(e - v) < 1e-12) return true;
    return false;
  };
  EXPECT_TRUE(has(1));
  EXPECT_TRUE(has(2));
  EXPECT_TRUE(s.evaluable());
  ExpectPt(s.sp(), arc.sp(), 1e-9);
  ExpectPt(s.ep(), arc.ep(), 1e-9);
  // Every point on the helix's cylinder; the height along the axis is linear in the turn.
  for (int i = 0; i <= 100; ++i) {
    const TPt3d p = s.eval(i / 100.0) - pod.cp;
    EXPECT_NEAR(std::hypot(p.x, p.z), 4, 4 * 3e-4);
  }
  ExpectPt(s.eval(0.4), arc.eval(0.4), 2e-3);  // knot 1 of 2.5: one full turn
  ExpectPt(s.eval(0.8), arc.eval(0.8), 2e-3);

  pod.angle = 90;
  pod.dstep = 0;
  Arc3DToSpline(Geom::Arc3D(pod), s, false);
  ExpectPt(s.sp(), {1, 2, 7}, 1e-12);
  ExpectPt(s.ep(), Geom::Arc3D(pod).ep(), 1e-9);
}

TEST_F(CurveConics, LineSpline) {
  Spline s;
  LineSpline({1, 2, 3}, {4, 6, 3}, s);
  EXPECT_EQ(s.degree(), 1);
  EXPECT_TRUE(s.evaluable());
  EXPECT_NEAR(s.length(), 5, 1e-12);
}

// Points of a spline satisfy the conic's implicit equation.
template <class Eq>
void ExpectOnConic(const Spline& s, Eq eq, double tol) {
  ASSERT_TRUE(s.evaluable());
  for (int i = 0; i <= 50; ++i) EXPECT_NEAR(eq(s.eval(i / 50.0)), 0, tol) << i;
}

TEST_F(CurveConics, EllipseArcs) {
  const double a = 3, b = 2;
  auto eq = [&](const TPt3d& p) { return p.x * p.x / (a * a) + p.y * p.y / (b * b) - 1; };
  Spline s;
  EllipseArcSpline(a, b, {a, 0, 1}, {0, b, 1}, s);
  ASSERT_EQ(s.c_count(), 3);
  EXPECT_TRUE(s.rational());
  EXPECT_EQ(s.ctrl(1).w, M_SQRT1_2);
  EXPECT_EQ(s.knot(0).value, 0);
  EXPECT_EQ(s.knot(1).value, 1);
  ExpectOnConic(s, eq, 1e-12);
  EXPECT_EQ(s.eval(0.5).z, 1);

  // From 30 to 200 degrees of the ellipse's parameter: trimmed at both ends.
  const TPt3d p0{a * std::cos(M_PI / 6), b * std::sin(M_PI / 6), 0};
  const TPt3d p1{a * std::cos(200 * M_PI / 180), b * std::sin(200 * M_PI / 180), 0};
  EllipseArcSpline(a, b, p0, p1, s);
  EXPECT_EQ(s.k_count(), 4);
  ExpectOnConic(s, eq, 1e-12);
  ExpectPt(s.sp(), p0, 1e-6);
  ExpectPt(s.ep(), p1, 1e-6);

  // Whole ellipse: from (a, 0) whatever the start.
  EllipseArcSpline(a, b, p0, p0, s);
  EXPECT_EQ(s.k_count(), 5);
  EXPECT_EQ(s.spline_flags(), 11u);
  ExpectPt(s.sp(), {a, 0, 0}, 0);
  ExpectOnConic(s, eq, 1e-12);
}

TEST_F(CurveConics, HyperbolaArcs) {
  const double a = 1, b = 2;
  const TPt3d c{1, 1, 0};
  auto eq = [&](const TPt3d& p) {
    return (p.x - c.x) * (p.x - c.x) / (a * a) - (p.y - c.y) * (p.y - c.y) / (b * b) - 1;
  };
  auto at = [&](double s, double branch) {
    return TPt3d{c.x + branch * a * std::cosh(s), c.y + b * std::sinh(s), 0.5};
  };
  Spline s;
  struct Case {
    double s0, s1, branch;
  } cases[] = {{-1, 1, 1}, {-0.5, 1.2, 1}, {1.2, -0.3, 1}, {0.2, 1.0, -1}, {-1.5, -0.4, -1}};
  for (const Case& k : cases) {
    const TPt3d p0 = at(k.s0, k.branch), p1 = at(k.s1, k.branch);
    HyperbolaSplineX(a, b, p0, p1, c, s);
    ASSERT_EQ(s.c_count(), 3);
    ExpectOnConic(s, eq, 1e-9);
    ExpectPt(s.sp(), p0, 1e-6);
    ExpectPt(s.ep(), p1, 1e-6);
  }
  // The Y form: (y - cy)^2/a^2 - (x - cx)^2/b^2 = 1.
  const TPt3d q0{c.x + b * std::sinh(-0.7), c.y + a * std::cosh(-0.7), 0};
  const TPt3d q1{c.x + b * std::sinh(0.9), c.y + a * std::cosh(0.9), 0};
  HyperbolaSplineY(a, b, q0, q1, c, s);
  ExpectPt(s.sp(), q0, 1e-6);
  ExpectPt(s.ep(), q1, 1e-6);
  ExpectOnConic(s, [&](const TPt3d& p) {
    return (p.y - c.y) * (p.y - c.y) / (a * a) - (p.x - c.x) * (p.x - c.x) / (b * b) - 1;
  }, 1e-9);
}

// Ends at the vertex have vertical tangents that never meet: alerted, and the spline is left
// empty so that the caller skips the entity.
TEST_F(CurveConics, BadHyperbolaLeavesAnEmptySpline) {
  Spline s;
  HyperbolaSplineX(1, 2, {2, 1, 0}, {2, 1, 0}, {1, 1, 0}, s);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Bad hyperbola");
  EXPECT_EQ(s.k_count(), 0);
  EXPECT_EQ(s.c_count(), 0);
}

TEST_F(CurveConics, ParabolaArcsAreTrimmedAtTheExactParameter) {
  const double k = 0.5;
  auto eq = [&](const TPt3d& p) { return p.y - k * p.x * p.x; };
  Spline s;
  struct Case {
    double x0, x1;
  } cases[] = {{-2, 2}, {-1, 3}, {3, 1}, {0.5, -2}, {-4, -1}, {1, 2}};
  for (const Case& c : cases) {
    const TPt3d p0{c.x0, k * c.x0 * c.x0, 2}, p1{c.x1, k * c.x1 * c.x1, 2};
    ParabolaSplineY(k, p0, p1, s);
    ASSERT_EQ(s.c_count(), 3) << c.x0 << " " << c.x1;
    EXPECT_FALSE(s.rational());
    ExpectOnConic(s, eq, 1e-12);
    ExpectPt(s.sp(), p0, 1e-12);
    ExpectPt(s.ep(), p1, 1e-12);
  }
  ParabolaSplineX(k, {k * 4, 2, 0}, {k, -1, 0}, s);
  ExpectPt(s.sp(), {2, 2, 0}, 1e-12);
  ExpectPt(s.ep(), {0.5, -1, 0}, 1e-12);
  ExpectOnConic(s, [&](const TPt3d& p) { return p.x - k * p.y * p.y; }, 1e-12);
  // Both ends at one abscissa: no arc.
  ParabolaSplineY(k, {1, 0.5, 0}, {1, 0.5, 0}, s);
  EXPECT_EQ(s.k_count(), 0);
}


// Hyperbola arcs start and end at the given points and lie on the hyperbola, whichever end is the
// near one and however long the arc: random arcs on both branches, both forms, with the three
// arcs that once ended elsewhere among them.
TEST_F(CurveConics, HyperbolaArcsEndAtTheirPointsOnRandomArcs) {
  struct Case {
    double a, b;
    TPt3d c;
    double s0, s1, branch;
    bool yForm;
  };
  std::vector<Case> cases = {{1, 1, {0, 0, 0}, std::asinh(-5.0), std::asinh(-4.0), 1, false},
                             {1, 1, {0, 0, 0}, std::asinh(-3.0), std::asinh(3.0), 1, false},
                             {1, 1, {0, 0, 0}, std::asinh(-2.0), std::asinh(5.0), 1, false}};
  std::mt19937 rng(75003);
  std::uniform_real_distribution<double> ax(0.3, 4), ctr(-10, 10), par(-2.6, 2.6);
  for (int i = 0; i < 300; ++i) {
    Case k{ax(rng), ax(rng), {ctr(rng), ctr(rng), 0}, par(rng), par(rng), i % 2 ? 1.0 : -1.0,
           i % 3 == 0};
    if (std::fabs(k.s0 - k.s1) < 1e-3 || std::fabs(std::fabs(k.s0) - std::fabs(k.s1)) < 1e-6)
      continue;
    cases.push_back(k);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    // (u, v) in the hyperbola's own axes: u^2/a^2 - v^2/b^2 = 1.
    auto at = [&](double s) {
      const double u = k.branch * k.a * std::cosh(s), v = k.b * std::sinh(s);
      return k.yForm ? TPt3d{k.c.x + v, k.c.y + u, 2} : TPt3d{k.c.x + u, k.c.y + v, 2};
    };
    const TPt3d p0 = at(k.s0), p1 = at(k.s1);
    Spline s;
    if (k.yForm)
      HyperbolaSplineY(k.a, k.b, p0, p1, k.c, s);
    else
      HyperbolaSplineX(k.a, k.b, p0, p1, k.c, s);
    ASSERT_TRUE(s.evaluable());
    EXPECT_LE((s.sp() - p0).length(), xAccuracy);
    EXPECT_LE((s.ep() - p1).length(), xAccuracy);
    const double v0 = std::min(k.s0, k.s1), v1 = std::max(k.s0, k.s1);
    for (int j = 0; j <= 64; ++j) {
      const TPt3d p = s.eval(j / 64.0);
      const long double u = k.yForm ? p.y - k.c.y : p.x - k.c.x;
      const long double v = k.yForm ? p.x - k.c.x : p.y - k.c.y;
      // The branch point at the same v; on it, and between the ends.
      const long double sv = std::asinh(v / k.b);
      EXPECT_NEAR(double(u), double(k.branch * k.a * std::cosh(sv)), xAccuracy) << j;
      EXPECT_GE(double(sv), v0 - 1e-6) << j;
      EXPECT_LE(double(sv), v1 + 1e-6) << j;
    }
  }
}

// Ellipse arcs run counter-clockwise from their start to their end, also when the end lies in
// the start's quadrant behind it (the arc then goes almost all the way round): random arcs against
// the sweep of the ellipse's parameter angle, the 340-degree arc that once collapsed among them.
TEST_F(CurveConics, EllipseArcsSweepFromStartToEndOnRandomArcs) {
  struct Case {
    double a, b, t0, t1;
  };
  const double deg = M_PI / 180;
  std::vector<Case> cases = {{2, 1, 120 * deg, 100 * deg}};
  std::mt19937 rng(75004);
  std::uniform_real_distribution<double> ax(0.3, 5), ang(0, 2 * M_PI), small(0.01, 1.2);
  for (int i = 0; i < 300; ++i) {
    const double a = ax(rng), b = ax(rng), t0 = ang(rng);
    // Every third case ends shortly behind its start, mostly in the same quadrant.
    const double t1 = i % 3 == 0 ? t0 - small(rng) * (std::fmod(t0, M_PI / 2) + 1e-3) : ang(rng);
    cases.push_back({a, b, t0, t1});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    const TPt3d p0{k.a * std::cos(k.t0), k.b * std::sin(k.t0), 0};
    const TPt3d p1{k.a * std::cos(k.t1), k.b * std::sin(k.t1), 0};
    if ((p0 - p1).length() < 1e-3) continue;
    Spline s;
    EllipseArcSpline(k.a, k.b, p0, p1, s);
    ASSERT_TRUE(s.evaluable());
    EXPECT_LE((s.sp() - p0).length(), xAccuracy);
    EXPECT_LE((s.ep() - p1).length(), xAccuracy);
    long double want = std::fmod((long double)k.t1 - k.t0, 2 * M_PI);
    if (want <= 0) want += 2 * M_PI;
    // The parameter angle along the spline, unwrapped: it rises by the counter-clockwise sweep.
    long double prev = std::atan2(s.sp().y / k.b, s.sp().x / k.a), total = 0;
    for (int j = 1; j <= 400; ++j) {
      const TPt3d p = s.eval(j / 400.0);
      EXPECT_NEAR(p.x * p.x / (k.a * k.a) + p.y * p.y / (k.b * k.b), 1, 1e-9) << j;
      const long double now = std::atan2(p.y / k.b, p.x / k.a);
      long double step = now - prev;
      if (step > M_PI) step -= 2 * M_PI;
      if (step < -M_PI) step += 2 * M_PI;
      EXPECT_GE(double(step), -1e-9) << j;
      total += step;
      prev = now;
    }
    EXPECT_NEAR(double(total), double(want), 1e-6);
  }
}


// Largest distance of the spline from the helix (a circle when flat) about c of radius r, from
// angle a0 sweeping by sweep radians (signed) while rising from z0 to z1: each sample is compared
// with the helix point at its own angle, which bounds its distance from the helix.
double HelixDeviation(const Spline& s, const TPt3d& c, double r, double a0, double sweep,
                      double z0, double z1) {
  double worst = 0;
  long double prev = a0;
  for (int i = 0; i <= 3000; ++i) {
    const TPt3d p = s.eval(i / 3000.0);
    long double a = std::atan2((long double)p.y - c.y, (long double)p.x - c.x);
    while (a - prev > M_PI) a -= 2 * M_PI;
    while (a - prev < -M_PI) a += 2 * M_PI;
    prev = a;
    const long double share = sweep != 0 ? (a - a0) / sweep : 0;
    const long double radial = std::hypot((long double)p.x - c.x, (long double)p.y - c.y) - r;
    const long double height = p.z - (z0 + (z1 - z0) * share);
    worst = std::max(worst, double(std::hypot(radial, height)));
  }
  return worst;
}

// Arcs and helices as cubic splines stay within xAccuracy of the arc for any radius and rise:
// random arcs in inch and metric parts, with the three arcs that once strayed among them.
TEST_F(CurveConics, ArcSplinesStayWithinTheToleranceOnRandomArcs) {
  struct Case {
    double r, a0, sweep, z0, z1, tol;
    bool fine;
  };
  const double deg = M_PI / 180;
  std::vector<Case> cases = {{199, 0.2, 90 * deg, 0, 0, 0.00005, false},
                             {20000, 0.2, 90 * deg, 0, 0, 0.00005, false},
                             {9, 0, 15 * deg, 0, 4, 0.00005, false}};
  std::mt19937 rng(75007);
  std::uniform_real_distribution<double> lr(std::log(0.05), std::log(30000.0)), ang(0, 2 * M_PI),
      sw(0.05, 2 * M_PI - 0.01), rise(-6, 6);
  for (int i = 0; i < 150; ++i) {
    const double r = std::exp(lr(rng)), a0 = ang(rng), sweep = (i % 2 ? 1 : -1) * sw(rng);
    const double z1 = i % 3 == 0 ? rise(rng) : 0;
    cases.push_back({r, a0, sweep, 0, z1, i % 4 == 0 ? 0.00127 : 0.00005, i % 5 == 0});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << " r " << k.r << " sweep " << k.sweep);
    XAccuracyScope tol(k.tol);
    const TPt3d c{3, -1, 0};
    const trCircleGeo rec = ArcRec(c, k.r, k.a0, k.a0 + k.sweep, k.sweep > 0 ? 1 : 0, k.z0, k.z1);
    Spline s;
    ArcToCubicSpline(rec, s, k.fine);
    ASSERT_TRUE(s.evaluable());
    EXPECT_LE((s.sp() - rec.start).length(), xAccuracy);
    EXPECT_LE((s.ep() - rec.end).length(), xAccuracy);
    EXPECT_LE(HelixDeviation(s, c, k.r, k.a0, k.sweep, k.z0, k.z1), xAccuracy);
  }
  // The same through the toolpath arc form, tipped out of the plan plane.
  Geom::Arc3D_POD pod;
  pod.cp = {0, 0, 0};
  pod.axis = {0, 0, 1};
  pod.rvec = {9, 0, 0};
  pod.angle = 15;
  pod.dstep = 4;
  Spline s;
  Arc3DToSpline(Geom::Arc3D(pod), s, false);
  EXPECT_LE(HelixDeviation(s, pod.cp, 9, 0, 15 * deg, 0, 4), xAccuracy);
  pod.angle = 800;
  Arc3DToSpline(Geom::Arc3D(pod), s, false);
  EXPECT_LE(HelixDeviation(s, pod.cp, 9, 0, 800 * deg, 0, 4), xAccuracy);
}

}  // namespace
