/*
 * Turns point lists and spirals into cubic Bezier splines in two ways. Interpolation solves a
 * tridiagonal system for B-spline control points and converts the result to Bezier segments.
 * Fitting tries one cubic over a run of points, measures the squared error and splits the run at
 * the worst point until the tolerance holds, appending segments from left to right. Both depend on
 * strictly rising parameters, computed from the points or supplied by the caller. The functions
 * that build a whole spline clear the output first and again on failure, while the single-cubic
 * fit appends to what is already there.
 */
#include "pathdata/curves/curve_fit.h"

#include <algorithm>
#include <cmath>

#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_util.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/steppers/recursive_stepper.h"

using Geom::Spline;

namespace {

constexpr double kTiny = 1e-15;

TPt3d Unit(TPt3d v) {
  v.normalize(1.0, kTiny);
  return v;
}

// Strictly rising, with no step vanishing against the whole range.
bool Rising(const double* t, int32_t n) {
  if (n < 2) return false;
  const double span = t[n - 1] - t[0];
  // Written as a negated comparison so that a NaN range is refused along with a zero or falling
  // one.
  if (!(span > 0) || !std::isfinite(span)) return false;
  for (int32_t i = 1; i < n; ++i)
    if (!(t[i] - t[i - 1] > 1e-12 * span)) return false;
  return true;
}

void StartSpline(Spline& s, bool closed) {
  s.reset();
  s.set_degree(3);
  s.set_spline_flags(closed ? Geom::kSplineClosed : 0);
}

// Meant for after the last segment, when the counts are final and the box can take in the whole
// curve; a spline without knots is left alone.
void Finish(Spline& s) {
  if (s.k_count() > 0) {
    s.set_knot_capacity(s.k_count());
    s.set_ctrl_capacity(s.c_count());
    s.calc_bbox();
  }
}

// Clears a partly built spline and yields false, so a caller can fail in one statement without
// handing back leftover segments.
bool Refuse(Spline& s) {
  s.reset();
  return false;
}

// Cubic Bernstein weight i at t. The four weights sum to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and
// 1/8.
double B(int i, double t) {
  const double u = 1 - t;
  switch (i) {
    case 0: return u * u * u;
    case 1: return 3 * t * u * u;
    case 2: return 3 * t * t * u;
    default: return t * t * t;
  }
}

TPt3d CubicAt(const TPt3d q[4], double t) {
  return q[0] * B(0, t) + q[1] * B(1, t) + q[2] * B(2, t) + q[3] * B(3, t);
}

// Least-squares inner points with fixed unit end tangents.
void LeastSquares(const TPt3d* p, int32_t n, const double* t, const TPt3d& t0, const TPt3d& t1,
                  bool closed, TPt3d q[4]) {
  // The end points are pinned, so only the distances of the inner points along the two end
  // tangents remain to be found.
  q[0] = p[0];
  q[3] = p[n - 1];
  double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TPt3d a1 = t0 * B(1, t[i]), a2 = t1 * B(2, t[i]);
    const TPt3d r = p[i] - q[0] * (B(0, t[i]) + B(1, t[i])) - q[3] * (B(2, t[i]) + B(3, t[i]));
    c00 += Dot(a1, a1);
    c01 += Dot(a1, a2);
    c11 += Dot(a2, a2);
    x0 += Dot(r, a1);
    x1 += Dot(r, a2);
  }
  double det = c00 * c11 - c01 * c01;
  // A nearly singular system gets a small substitute determinant. If that is zero too, both
  // distances become -1 and fail the sign test below, which selects the fallback.
  if (std::fabs(det) < 5e-5) det = c00 * c11 * 5e-5;
  double al = det != 0 ? (x0 * c11 - x1 * c01) / det : -1;
  double ar = det != 0 ? (c00 * x1 - c01 * x0) / det : -1;
  TPt3d meet;
  // Computed distances count only if neither is negative nor reaches past the point where the end
  // tangents meet.
  const bool use = TangentLinesMeet(q[0], t0, q[3], t1, meet) && al >= 0 && ar >= 0 &&
                   al <= (meet - q[0]).length() && ar <= (meet - q[3]).length();
  if (!use) {
    // The fallback puts both inner points a third of the chord from their ends, so a chord of 6
    // gives 2. A closed run ends where it starts and its chord would be zero, so the last point
    // but one stands in.
    const TPt3d& last = closed && n >= 2 ? p[n - 2] : p[n - 1];
    al = ar = (q[0] - last).length() / 3;
  }
  q[1] = q[0] + t0 * al;
  q[2] = q[3] - t1 * ar;
}

// Returns the largest squared distance, to be compared with a squared tolerance. The end points
// are skipped because the cubic passes through them. For n >= 3, worst stays within 1..n-2, so a
// split there leaves two shorter runs of at least two points each; the recursion relies on this to
// end.
double MaxError(const TPt3d* p, int32_t n, const double* t, const TPt3d q[4], int32_t& worst) {
  double e = 0;
  worst = n / 2;
  for (int32_t i = 1; i + 1 < n; ++i) {
    const TPt3d d = CubicAt(q, t[i]) - p[i];
    const double d2 = Dot(d, d);
    if (d2 >= e) {
      e = d2;
      worst = i;
    }
  }
  return e;
}

// One Newton step moving t towards the curve point nearest p. The derivative curves come from
// scaled differences of control points, 3 for the first and 2 for the second. If no step can be
// made, t is kept; the result is not clamped to 0..1.
double NewtonReparam(const TPt3d q[4], const TPt3d& p, double t) {
  const TPt3d d1[3] = {(q[1] - q[0]) * 3, (q[2] - q[1]) * 3, (q[3] - q[2]) * 3};
  const TPt3d d2[2] = {(d1[1] - d1[0]) * 2, (d1[2] - d1[1]) * 2};
  const double u = 1 - t;
  const TPt3d c = CubicAt(q, t);
  const TPt3d c1 = d1[0] * (u * u) + d1[1] * (2 * t * u) + d1[2] * (t * t);
  const TPt3d c2 = d2[0] * u + d2[1] * t;
  double corr = 0;
  return NewtonStep(p, c, c1, c2, corr) ? t + corr : t;
}

void AppendCubic(Spline& s, const TPt3d q[4], double h) { AppendCubicSegment(s, q, h); }

// eps is the squared tolerance, as MaxError returns squared distances. out is borrowed and
// collects segments across the whole recursion.
struct FitCtx {
  double eps;
  int32_t method;
  Spline* out;
};

// h is the parameter length this run occupies in the output. Segments appended before a failure
// stay in the output, so the caller has to clear it.
bool FitRecursive(const FitCtx& c, const TPt3d* p, int32_t n, const TPt3d* tans, const TPt3d& t0,
                  const TPt3d& t1, double h, bool closed) {
  // Two points end the recursion: the handles are a third of the chord long and no error is
  // measured.
  if (n == 2) {
    const double d = (p[1] - p[0]).length();
    const TPt3d q[4] = {p[0], p[0] + t0 * (d / 3), p[1] - t1 * (d / 3), p[1]};
    AppendCubic(*c.out, q, h);
    return true;
  }
  std::vector<double> t(static_cast<size_t>(n));
  if (!ComputeParams(c.method, p, n, t.data()) || !Rising(t.data(), n)) return false;
  TPt3d q[4];
  int32_t worst = n / 2;
  for (int iter = 0; iter < 5; ++iter) {
    // The first pass uses the computed parameters; each later one first moves them towards the
    // previous cubic, then fits again.
    if (iter > 0)
      for (int32_t i = 0; i < n; ++i) t[size_t(i)] = NewtonReparam(q, p[i], t[size_t(i)]);
    LeastSquares(p, n, t.data(), t0, t1, closed, q);
    const double e = MaxError(p, n, t.data(), q, worst);
    if (e <= c.eps) {
      AppendCubic(*c.out, q, h);
      return true;
    }
    // A squared error above 100 x eps is a distance over 10 times the tolerance. Reparametrising
    // is then given up and the run is split at once.
    if (iter == 0 && e > 100 * c.eps) break;
  }
  const int32_t k = worst;
  TPt3d tk;
  if (tans) {
    // Supplied inner tangents are used at the length given, whereas the end tangents have been
    // through Unit.
    tk = tans[k];
  } else {
    double tt[3];
    if (!ComputeParams(c.method, p + k - 1, 3, tt)) return false;
    // The direction of the parabola through the split point and its two neighbours. Both halves
    // receive the same tk, which keeps the tangent direction continuous at the joint.
    tk = QuadTangent(p[k - 1], p[k], p[k + 1], tt[1]);
  }
  // Newton steps can push a parameter outside 0..1; clamping keeps both halves from getting a
  // negative length.
  const double sk = std::clamp(t[size_t(k)], 0.0, 1.0);
  // The left half goes first because segments are appended in curve order. The lengths add up to
  // h: with h = 1 and sk = 0.4 the halves get 0.4 and 0.6. Both halves are open runs, even when
  // the whole curve is closed.
  return FitRecursive(c, p, k + 1, tans, t0, tk, h * sk, false) &&
         FitRecursive(c, p + k, n - k, tans ? tans + k : nullptr, tk, t1, h - h * sk, false);
}

// Like FitRecursive, but the caller's parameters are kept: no reparametrising, one fit per run,
// and each segment spans its own part of t. The parameters must already be strictly rising, since
// their differences are divisors here.
bool FitWithParams(const FitCtx& c, const TPt3d* p, int32_t n, const double* t,
                   const TPt3d* tans, const TPt3d& t0, const TPt3d& t1, bool closed) {
  if (n == 2) {
    const double d = (p[1] - p[0]).length();
    const TPt3d q[4] = {p[0], p[0] + t0 * (d / 3), p[1] - t1 * (d / 3), p[1]};
    AppendCubic(*c.out, q, t[1] - t[0]);
    return true;
  }
  std::vector<double> local(static_cast<size_t>(n));
  const double span = t[n - 1] - t[0];
  // Parameters 2, 3, 6 become 0, 0.25, 1, and the segment is stored with length 4.
  for (int32_t i = 0; i < n; ++i) local[size_t(i)] = (t[i] - t[0]) / span;
  TPt3d q[4];
  int32_t worst = n / 2;
  LeastSquares(p, n, local.data(), t0, t1, closed, q);
  if (MaxError(p, n, local.data(), q, worst) <= c.eps) {
    AppendCubic(*c.out, q, span);
    return true;
  }
  const int32_t k = worst;
  const TPt3d tk = tans ? tans[k]
                        : QuadTangent(p[k - 1], p[k], p[k + 1],
                                      (t[k] - t[k - 1]) / (t[k + 1] - t[k - 1]));
  return FitWithParams(c, p, k + 1, t, tans, t0, tk, false) &&
         FitWithParams(c, p + k, n - k, t + k, tans ? tans + k : nullptr, tk, t1, false);
}

// End tangents from four or more points: the interpolating cubics of the first and last four.
bool EndTangents4(const TPt3d* p, int32_t n, const double* t, TPt3d& t0, TPt3d& t1) {
  // Maps the two inner parameters of four to fractions of their range, as CubicThrough4 expects.
  auto norm = [](const double* u, double& a, double& b) {
    const double s = u[3] - u[0];
    a = (u[1] - u[0]) / s;
    b = (u[2] - u[0]) / s;
  };
  double a = 0, b = 0;
  TPt3d p1, p2;
  norm(t, a, b);
  if (!CubicThrough4(p, a, b, p1, p2)) return false;
  t0 = Unit(p1 - p[0]);
  norm(t + n - 4, a, b);
  if (!CubicThrough4(p + n - 4, a, b, p1, p2)) return false;
  t1 = Unit(p[n - 1] - p2);
  return true;
}

}  // namespace

// Steps are 1, the chord, or the chord's square root for the remaining methods, then scaled to end
// at 1. Points at 0, 1 and 5 on a line give 0, 0.5, 1 uniformly, 0, 0.2, 1 by chord, and 0, 1/3, 1
// by square root. Repeated points give equal parameters except in the uniform method, so callers
// that need rising values check separately.
bool ComputeParams(int32_t method, const TPt3d* pts, int32_t n, double* params) {
  if (pts == nullptr || params == nullptr || n < 1 || method < 0 || method > 3) return false;
  params[0] = 0;
  for (int32_t i = 1; i < n; ++i) {
    const double d = (pts[i] - pts[i - 1]).length();
    params[i] = params[i - 1] + (method == kParamUniform ? 1.0 : method == kParamChord ? d : std::sqrt(d));
  }
  const double total = params[n - 1];
  if (!(total >= 1e-7)) return false;
  for (int32_t i = 0; i < n; ++i) params[i] /= total;
  return true;
}

// Middle control point of the parabola that starts at q0, passes q1 at t and ends at q2. Values 0,
// 3, 4 at t = 0.5 give 4. At t = 0 or 1 the equation has no solution, and the midpoint of the ends
// is returned.
TPt3d QuadMiddlePoint(const TPt3d& q0, const TPt3d& q1, const TPt3d& q2, double t) {
  const double den = 2 * t * (1 - t);
  if (den == 0) return (q0 + q2) * 0.5;
  return (q1 - q0 * ((1 - t) * (1 - t)) - q2 * (t * t)) * (1 / den);
}

TPt3d QuadTangent(const TPt3d& q0, const TPt3d& q1, const TPt3d& q2, double t) {
  const TPt3d m = QuadMiddlePoint(q0, q1, q2, t);
  return Unit((m - q0) * (1 - t) + (q2 - m) * t);
}

bool CubicThrough4(const TPt3d q[4], double a, double b, TPt3d& p1, TPt3d& p2) {
  // B1(a) P1 + B2(a) P2 = Q1 - B0(a) Q0 - B3(a) Q3, and the same at b.
  const double m11 = B(1, a), m12 = B(2, a), m21 = B(1, b), m22 = B(2, b);
  const double det = m11 * m22 - m12 * m21;
  // The determinant vanishes when a equals b or either lies at 0 or 1, where the inner points are
  // not determined.
  if (!(std::fabs(det) > kTiny)) return false;
  const TPt3d r1 = q[1] - q[0] * B(0, a) - q[3] * B(3, a);
  const TPt3d r2 = q[2] - q[0] * B(0, b) - q[3] * B(3, b);
  p1 = (r1 * m22 - r2 * m12) * (1 / det);
  p2 = (r2 * m11 - r1 * m21) * (1 / det);
  return true;
}

// Passes through all n points with n + 2 control points: the two end points, plus n unknowns from
// the system below. A closed curve expects the last point to repeat the first.
bool InterpolateCubic(int32_t n, const TPt3d* pts, bool closed, const double* t, Spline& out) {
  StartSpline(out, closed);
  if (pts == nullptr || t == nullptr || n < 2 || (closed && n < 3) || !Rising(t, n))
    return Refuse(out);
  out.set_spline_flags(closed ? Geom::kSplineClosed : 0);
  // End conditions: the second and the last-but-one control points.
  TPt3d d1, dn;
  if (closed) {
    const double d0 = t[1] - t[0], de = t[n - 1] - t[n - 2];
    // The chord between the neighbours of the closing point sets the direction on both sides.
    // Dividing by the step lengths makes the first derivative v / (d0 + de) on either side, so the
    // closure is smooth.
    const TPt3d v = pts[1] - pts[n - 2];
    d1 = pts[0] + v * (d0 / (3 * (d0 + de)));
    dn = pts[0] - v * (de / (3 * (d0 + de)));
  } else if (n == 2) {
    d1 = (pts[0] * 2 + pts[1]) * (1.0 / 3);
    dn = (pts[0] + pts[1] * 2) * (1.0 / 3);
  } else {
    // b is the middle point of the parabola through the first three points, and c is the weight of
    // the first. The parabola is cut at t[1] and its first part raised to degree 3, which yields
    // d1. The other end mirrors this.
    const double c = (t[1] - t[2]) / (t[0] - t[2]);
    const TPt3d b = (pts[1] - pts[0] * (c * c) - pts[2] * ((1 - c) * (1 - c))) * (1 / (2 * c * (1 - c)));
    d1 = pts[0] * (1.0 / 3) + (pts[0] * c + b * (1 - c)) * (2.0 / 3);
    const double v = (t[n - 2] - t[n - 1]) / (t[n - 3] - t[n - 1]);
    const TPt3d b2 = (pts[n - 2] - pts[n - 3] * (v * v) - pts[n - 1] * ((1 - v) * (1 - v))) *
                     (1 / (2 * v * (1 - v)));
    dn = pts[n - 1] * (1.0 / 3) + (b2 * v + pts[n - 1] * (1 - v)) * (2.0 / 3);
  }
  // Tridiagonal system over control points 1..n: identity rows at both ends.
  auto delta = [&](int32_t j) { return j < 0 || j >= n - 1 ? 0.0 : t[j + 1] - t[j]; };
  std::vector<double> lo(size_t(n), 0), di(size_t(n), 1), up(size_t(n), 0);
  std::vector<TPt3d> rhs(static_cast<size_t>(n));
  rhs[0] = d1;
  rhs[size_t(n - 1)] = dn;
  for (int32_t i = 1; i + 1 < n; ++i) {
    // Row i says that the curve at t[i] equals pts[i]. Its three weights sum to 1; with four equal
    // steps they are 1/6, 2/3 and 1/6.
    const double dm2 = delta(i - 2), dm1 = delta(i - 1), d0 = delta(i), dp1 = delta(i + 1);
    const double s1 = dm2 + dm1 + d0, s2 = dm1 + d0 + dp1, row = dm1 + d0;
    const double alpha = d0 * d0 / s1;
    const double beta = d0 * (dm2 + dm1) / s1 + dm1 * (d0 + dp1) / s2;
    const double gamma = dm1 * dm1 / s2;
    lo[size_t(i)] = alpha / row;
    di[size_t(i)] = beta / row;
    up[size_t(i)] = gamma / row;
    rhs[size_t(i)] = pts[i];
  }
  // Factor without pivoting, then forward and back substitution.
  std::vector<double> u(static_cast<size_t>(n)), l(size_t(n), 0);
  u[0] = di[0];
  for (int32_t i = 1; i < n; ++i) {
    l[size_t(i)] = lo[size_t(i)] / u[size_t(i - 1)];
    u[size_t(i)] = di[size_t(i)] - l[size_t(i)] * up[size_t(i - 1)];
    if (!(std::fabs(u[size_t(i)]) > kTiny)) return Refuse(out);
  }
  std::vector<TPt3d> y(static_cast<size_t>(n));
  y[0] = rhs[0];
  for (int32_t i = 1; i < n; ++i) y[size_t(i)] = rhs[size_t(i)] - y[size_t(i - 1)] * l[size_t(i)];
  std::vector<TPt3d> x(static_cast<size_t>(n));
  x[size_t(n - 1)] = y[size_t(n - 1)] * (1 / u[size_t(n - 1)]);
  for (int32_t i = n - 2; i >= 0; --i)
    x[size_t(i)] = (y[size_t(i)] - x[size_t(i + 1)] * up[size_t(i)]) * (1 / u[size_t(i)]);

  out.resize_knots(n);
  // Each knot holds its value and multiplicity, 3 at the ends and 1 between. Five points give a
  // sum of 9 for 7 control points.
  for (int32_t i = 0; i < n; ++i) out.knot(i) = {t[i], i == 0 || i == n - 1 ? 3.0 : 1.0};
  out.resize_ctrl(n + 2);
  out.ctrl(0) = {pts[0].x, pts[0].y, pts[0].z, 1};
  for (int32_t i = 0; i < n; ++i) out.ctrl(i + 1) = {x[size_t(i)].x, x[size_t(i)].y, x[size_t(i)].z, 1};
  out.ctrl(n + 1) = {pts[n - 1].x, pts[n - 1].y, pts[n - 1].z, 1};
  if (!BSpline_to_Bezier(out, false)) return Refuse(out);
  out.calc_bbox();
  return true;
}

bool InterpolateWithMethod(int32_t n, const TPt3d* pts, bool closed, int32_t method, Spline& out) {
  if (n < 2 || pts == nullptr) return Refuse(out);
  std::vector<double> t(static_cast<size_t>(n));
  if (!ComputeParams(method, pts, n, t.data())) return Refuse(out);
  return InterpolateCubic(n, pts, closed, t.data(), out);
}

bool MakeInterpSpline(int32_t n, const TPt3d* pts, int32_t ntan, const TPt3d* tangents,
                      int32_t method, bool closed, double tol, Spline& out) {
  StartSpline(out, closed);
  if (pts == nullptr || n < 2 || (closed && n < 3) || !(tol >= 0)) return Refuse(out);
  std::vector<double> t(static_cast<size_t>(n));
  if (!ComputeParams(method, pts, n, t.data()) || !Rising(t.data(), n)) return Refuse(out);
  TPt3d t0, t1;
  // Given tangents take precedence, and the first and last serve the ends. Only when there is one
  // per point do the inner ones reach the fit as well.
  if (tangents && ntan > 0) {
    t0 = Unit(tangents[0]);
    t1 = Unit(tangents[ntan - 1]);
  } else if (closed) {
    // The last point repeats the first, so the neighbour before the closing point is pts[n - 2].
    // One shared tangent keeps the closure smooth.
    const TPt3d q[3] = {pts[n - 2], pts[0], pts[1]};
    double tt[3];
    if (!ComputeParams(method, q, 3, tt)) return Refuse(out);
    t0 = t1 = QuadTangent(q[0], q[1], q[2], tt[1]);
  } else if (n == 2) {
    t0 = t1 = Unit(pts[1] - pts[0]);
  } else if (n == 3) {
    const TPt3d b = QuadMiddlePoint(pts[0], pts[1], pts[2], t[1]);
    t0 = Unit(b - pts[0]);
    t1 = Unit(pts[2] - b);
  } else if (!EndTangents4(pts, n, t.data(), t0, t1)) {
    return Refuse(out);
  }
  const FitCtx ctx{tol * tol, method, &out};
  if (!FitRecursive(ctx, pts, n, ntan == n ? tangents : nullptr, t0, t1, 1.0, closed))
    return Refuse(out);
  Finish(out);
  return out.k_count() > 0;
}

bool MakeInterpSplineWithParams(int32_t n, const TPt3d* pts, int32_t ntan, const TPt3d* tangents,
                                const double* params, bool closed, double tol, Spline& out) {
  StartSpline(out, closed);
  if (pts == nullptr || params == nullptr || n < 2 || (closed && n < 3) || !(tol >= 0) ||
      !Rising(params, n))
    return Refuse(out);
  const double* t = params;
  TPt3d t0, t1;
  if (tangents && ntan > 0) {
    t0 = Unit(tangents[0]);
    t1 = Unit(tangents[ntan - 1]);
  } else if (closed) {
    // s is where pts[n - 2] would lie one period earlier. With t = 0, 1, 3, 4 it is -1, which puts
    // the closing point at fraction 0.5 between its neighbours.
    const double s = t[0] - (t[n - 1] - t[n - 2]);
    t0 = t1 = QuadTangent(pts[n - 2], pts[0], pts[1], (t[0] - s) / (t[1] - s));
  } else if (n == 2) {
    t0 = t1 = Unit(pts[1] - pts[0]);
  } else if (n == 3) {
    const TPt3d b = QuadMiddlePoint(pts[0], pts[1], pts[2], (t[1] - t[0]) / (t[2] - t[0]));
    t0 = Unit(b - pts[0]);
    t1 = Unit(pts[2] - b);
  } else if (!EndTangents4(pts, n, t, t0, t1)) {
    return Refuse(out);
  }
  const FitCtx ctx{tol * tol, kParamChord, &out};
  if (!FitWithParams(ctx, pts, n, t, ntan == n ? tangents : nullptr, t0, t1, closed))
    return Refuse(out);
  Finish(out);
  return out.k_count() > 0;
}

// Appends at most one segment and leaves out unchanged when the fit fails; worst then tells the
// caller where to split, or is 0 if no fit was measured. The fit runs on chord parameters, and
// params only sets the segment's length.
bool FitOneCubic(int32_t n, const double* params, const TPt3d* pts, const TPt3d& t0,
                 const TPt3d& t1, double tolSq, bool closed, int32_t* worst, Spline& out) {
  if (worst) *worst = 0;
  if (pts == nullptr || n < 2) return false;
  const TPt3d u0 = Unit(t0), u1 = Unit(t1);
  if (n == 2) {
    const double d = (pts[1] - pts[0]).length();
    const TPt3d q[4] = {pts[0], pts[0] + u0 * (d / 3), pts[1] - u1 * (d / 3), pts[1]};
    AppendCubic(out, q, params ? params[1] - params[0] : 1.0);
    return true;
  }
  std::vector<double> t(static_cast<size_t>(n));
  if (!ComputeParams(kParamChord, pts, n, t.data()) || !Rising(t.data(), n)) return false;
  TPt3d q[4];
  LeastSquares(pts, n, t.data(), u0, u1, closed, q);
  int32_t w = 0;
  const double e = MaxError(pts, n, t.data(), q, w);
  if (worst) *worst = w;
  // An error equal to the tolerance is rejected here, whereas the recursive fits accept it.
  if (e >= tolSq) return false;
  AppendCubic(out, q, params ? params[n - 1] - params[0] : 1.0);
  return true;
}

bool SpiralToSpline(const Geom::Spiral& spiral, Spline& out, bool keepParams) {
  StartSpline(out, false);
  FeatStepper::SegParams seg;
  seg.tol = 50 * xAccuracy;
  SpiralFeatStepper st(spiral, seg);
  std::vector<TPt3d> pts{st.start_pos()};
  std::vector<double> params{st.start_value()};
  // A stepper that never ends would fill memory: a spiral needs far fewer steps than this.
  for (int guard = 0; !st.at_end() && guard < 1000000; ++guard) {
    // Each step adds only its end, since the start is the previous step's end or the point stored
    // before the loop. The values must be read before next() moves on.
    pts.push_back(st.end_pos());
    params.push_back(st.end_value());
    st.next();
  }
  TPt3d tans[2];
  // End tangents come from the spiral itself rather than being estimated from the samples.
  spiral.eval_tan(0, tans[0]);
  spiral.eval_tan(1, tans[1]);
  const int32_t n = int32_t(pts.size());
  // Keeping parameters carries the stepper's values into the segment lengths; otherwise the
  // lengths are shares of a total of 1.
  if (keepParams)
    return MakeInterpSplineWithParams(n, pts.data(), 2, tans, params.data(), false, xAccuracy, out);
  return MakeInterpSpline(n, pts.data(), 2, tans, kParamCentripetal2, false, xAccuracy, out);
}
