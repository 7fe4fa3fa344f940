/*
 * Finds where a curve comes nearest to a point and, in the XY plane, where a spline's tangent has
 * a given direction or passes through a given point. Rough seeds from the control polygon or from
 * samples go to Newton loops whose step limit keeps shrinking. The nearest-point searches ignore
 * whether a loop converged and compare the distances reached, adding the minima from SegmentMinima
 * and the curve's ends. The tangent searches instead keep a seed only if its loop converged.
 */
#include "pathdata/curves/curve_nearest.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_util.h"
#include "services/alerts.h"

using Geom::GeomBase;
using Geom::Spline;

namespace {

constexpr double kTiny = 1e-15;

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }
double Dist2(const TPt3d& a, const TPt3d& b) {
  const TPt3d d = a - b;
  return Dot(d, d);
}

// The loop shared by the spline and element solvers. derivs(t, out[3]) gives the point and two
// derivatives; step(p, c, c1, c2, dt) the Newton correction.
template <class Derivs, class Step>
bool NewtonLoop(bool closed, const TPt3d& p, double& t, double tol, Derivs derivs, Step step) {
  int mark = 0;
  t = WrapOrClamp(t, closed, mark);
  bool converged = false;
  int limit = 20, count = 0;
  double bound = 1;
  for (;;) {
    TPt3d d[3];
    if (!derivs(t, d)) return false;
    double dt = 0;
    if (!step(p, d[0], d[1], d[2], dt)) {
      converged = converged || xAccuracy * xAccuracy > std::fabs(dt);
      break;
    }
    // Convergence does not end the loop: the count restarts with a limit of 4, so up to five more
    // steps, this one included, refine t.
    if (!converged && std::fabs(dt) < tol) {
      converged = true;
      count = 0;
      limit = 4;
    }
    if (mark != 0) {
      // A negative mark stands for t held at the start, a positive one for the end. If the step
      // points further out, t cannot move and the loop stops; a step back inwards clears the mark.
      if ((mark < 0 && dt < 0) || (mark > 0 && dt > 0)) return converged;
      mark = 0;
    }
    if (std::fabs(dt) > bound) dt = dt < 0 ? -bound : bound;
    // The next step may be at most half of this one: after 0.4 comes no more than 0.2. This damps
    // swings across a root, but a poor seed can also run out of reach before getting there.
    bound = std::fabs(dt) / 2;
    t = WrapOrClamp(t + dt, closed, mark);
    if (++count > limit) break;
  }
  return converged;
}

// Seeds from the control legs (a fraction along leg k, or 0 past the corner at its start).
template <class Fn>
void LegSeeds(const Ctrl* ctrl, int degree, const TPt3d& p, int firstIndex, Fn fn) {
  for (int k = 0; k < degree; ++k) {
    // Counted from the spline's first control point. In later spans ctrl[k - 1] at k = 0 reads
    // into the previous span, so firstIndex must be the number of points that really precede ctrl,
    // 0 for a lone segment.
    const int i = firstIndex + k;
    const TPt3d a = Xyz(ctrl[k]), b = Xyz(ctrl[k + 1]);
    const TPt3d d = b - a;
    const double f = Dot(p - a, d), l = Dot(p - b, d);
    double frac = -1;
    // f - l is the squared leg length, so frac is the projection of p on the leg. For a = (0, 0),
    // b = (4, 0), p = (1, 3): f = 4, l = -12, frac = 4 / 16 = 0.25.
    if (f >= 0 && l < 0) frac = f == l ? 0 : f / (f - l);
    else if (f < 0 && i > 0 && Dot(a - Xyz(ctrl[k - 1]), p - a) >= 0) frac = 0;
    if (frac >= 0) fn(k, frac);
  }
}

// A parameter whose point lies nearer than best by more than rounding: a safer answer replaces
// one found by the control-leg seeds only when it is really nearer, so ties keep the earlier one.
bool ClearlyNearer(double d, double best) { return d < best - 1e-12 * best - 1e-300; }

// Every local minimum of the distance from p over one segment, fn(u, point, squared distance)
// for each. Dense samples (the span ends among them) bracket the minima; a Newton step on
// g(u) = (C - p) . C', kept inside its bracket by bisection, polishes each one, so that no
// minimum is missed for a far seed and none stops short of the root.
template <class Fn>
void SegmentMinima(const Ctrl* ctrl, int count, int degree, bool rational, const TPt3d& p,
                   Fn fn) {
  // A cubic gets 24 intervals and 25 samples. The arrays are sized for kBezierMaxDegree, which the
  // degree must not exceed.
  constexpr int kPerDegree = 8;
  const int m = std::max(kPerDegree, kPerDegree * degree);
  double d[kPerDegree * kBezierMaxDegree + 1];
  TPt3d pts[kPerDegree * kBezierMaxDegree + 1];
  for (int i = 0; i <= m; ++i) {
    if (!BezierDerivs(ctrl, count, degree, rational, double(i) / m, 0, &pts[i], 1, true)) return;
    d[i] = Dist2(pts[i], p);
  }
  // Half the derivative of the squared distance, with slope its own derivative. A failed
  // evaluation yields 0, which opens no bracket below and ends the polishing.
  auto g = [&](double u, TPt3d* out, double* slope) {
    TPt3d c[3];
    if (!BezierDerivs(ctrl, count, degree, rational, u, 2, c, 3, true)) return 0.0;
    const TPt3d off = c[0] - p;
    if (out) *out = c[0];
    if (slope) *slope = Dot(c[1], c[1]) + Dot(off, c[2]);
    return Dot(off, c[1]);
  };
  for (int i = 0; i <= m; ++i) {
    if ((i > 0 && d[i] > d[i - 1]) || (i < m && d[i] > d[i + 1])) continue;
    double a = double(std::max(i - 1, 0)) / m, b = double(std::min(i + 1, m)) / m;
    double u = double(i) / m;
    TPt3d q = pts[i];
    const double ga = g(a, nullptr, nullptr), gb = g(b, nullptr, nullptr);
    // Without this sign change, as at a segment end where the distance still falls outwards, the
    // sample itself is reported.
    if (ga < 0 && gb > 0) {
      // The distance falls at a and rises at b: the minimum inside stays bracketed.
      for (int it = 0; it < 100; ++it) {
        double slope = 0;
        const double gu = g(u, &q, &slope);
        if (gu == 0) break;
        (gu < 0 ? a : b) = u;
        // Where the slope is not positive Newton could head for a maximum; a - 1 lies outside the
        // bracket and so forces the bisection on the next line.
        double next = slope > 0 ? u - gu / slope : a - 1;
        if (!(next > a && next < b)) next = 0.5 * (a + b);
        const bool settled = std::fabs(next - u) <= 1e-15 || b - a <= 1e-15;
        u = next;
        if (settled) break;
      }
      BezierDerivs(ctrl, count, degree, rational, u, 0, &q, 1, true);
    }
    fn(u, q, Dist2(q, p));
  }
}

}  // namespace

bool SplineNewtonNearest(const Spline& s, const TPt3d& p, double& t, TPt3d& out, double tol) {
  out = {};
  if (!s.evaluable() || !std::isfinite(t)) return false;
  const bool ok = NewtonLoop(
      s.closed(), p, t, tol,
      [&](double u, TPt3d* d) { return s.try_derivs(u, 2, d); },
      [](const TPt3d& q, const TPt3d& c, const TPt3d& c1, const TPt3d& c2, double& dt) {
        return NewtonStep(q, c, c1, c2, dt);
      });
  // Done even when the loop failed, so that out belongs to the final t; SplineNearestParam needs
  // this because it judges by distance alone.
  s.try_eval(t, out);
  return ok;
}

double SplineNearestParam(const Spline& s, const TPt3d& p, TPt3d& out, double tol) {
  out = {};
  if (!s.evaluable()) return 0;
  double bestT = 0;
  // The start point is the first candidate, so there is a result even if no seed leads anywhere.
  // The end must be strictly nearer to replace it, so coinciding ends keep parameter 0.
  TPt3d best = s.sp();
  double bestD = Dist2(best, p);
  const int n = s.degree();
  for (int j = 0; j + 1 < s.k_count(); ++j) {
    // Ctrl index j*n + k has the corner test against index j*n + k - 1 even across spans.
    const Ctrl* seg = s.ctrls() + j * n;
    LegSeeds(seg, n, p, j * n, [&](int k, double frac) {
      double t = 0;
      SplineGlobalParam(s.k_count(), s.knots(), j, (k + frac) / n, t);
      TPt3d q;
      SplineNewtonNearest(s, p, t, q, tol);
      const double d = Dist2(q, p);
      if (d < bestD) {
        bestD = d;
        bestT = t;
        best = q;
      }
    });
    // The leg seeds may lead Newton to a farther minimum or stop it short; every minimum of
    // the span, its joints included, is a candidate too.
    SegmentMinima(seg, s.c_count() - j * n, n, s.rational(), p,
                  [&](double u, const TPt3d& q, double d) {
                    if (!ClearlyNearer(d, bestD)) return;
                    double t = 0;
                    SplineGlobalParam(s.k_count(), s.knots(), j, u, t);
                    bestD = d;
                    bestT = t;
                    best = q;
                  });
  }
  if (Dist2(s.ep(), p) < bestD) {
    bestT = 1;
    best = s.ep();
  }
  out = best;
  return bestT;
}

bool BezierNewtonNearest(const Ctrl* ctrl, int count, int degree, bool rational, bool clamp,
                         double start, const TPt3d& p, double& t, TPt3d& out) {
  t = start;
  out = {};
  double bound = 1;
  int lastEnd = 0;
  for (int step = 0; step < 9; ++step) {
    TPt3d d[2];
    if (!BezierDerivs(ctrl, count, degree, rational, t, 1, d, 2, true)) return false;
    out = d[0];
    const double g = Dot(p - d[0], d[1]);
    const double f = Dot(d[1], d[1]);
    if (f < kTiny) return false;
    double dt = g / f;
    // dt * g is the squared distance this step would cover along the tangent, so the loop ends
    // once that distance is below 0.02 * xAccuracy (0.02 squared is 0.0004). The step is not
    // taken, so t and out still match.
    if (std::fabs(dt * g) < 0.0004 * xAccuracy * xAccuracy) return true;
    if (std::fabs(dt) > bound) dt = dt < 0 ? -bound : bound;
    bound = std::fabs(dt) / 2;
    t += dt;
    if (clamp) {
      int end = 0;
      if (t < 0) t = 0, end = -1;
      if (t > 1) t = 1, end = 1;
      // Pushed out at the same end twice running: t was already there when out was computed, so
      // the pair is usable although the result is false.
      if (end != 0 && end == lastEnd) return false;
      lastEnd = end;
    }
  }
  TPt3d d[1];
  BezierDerivs(ctrl, count, degree, rational, t, 0, d, 1, true);
  out = d[0];
  return false;
}

bool BezierNearestParam(const Ctrl* ctrl, int count, int degree, bool rational, bool clamp,
                        const TPt3d& p, double& t, TPt3d& out) {
  t = 0;
  out = {};
  if (ctrl == nullptr || degree < 1 || count < degree + 1) return false;
  double bestD = Dist2(Xyz(ctrl[0]), p);
  out = Xyz(ctrl[0]);
  LegSeeds(ctrl, degree, p, 0, [&](int k, double frac) {
    double u = 0;
    TPt3d q;
    BezierNewtonNearest(ctrl, count, degree, rational, clamp, (k + frac) / degree, p, u, q);
    const double d = Dist2(q, p);
    if (d < bestD) {
      bestD = d;
      t = u;
      out = q;
    }
  });
  SegmentMinima(ctrl, count, degree, rational, p, [&](double u, const TPt3d& q, double d) {
    if (!ClearlyNearer(d, bestD)) return;
    bestD = d;
    t = u;
    out = q;
  });
  if (Dist2(Xyz(ctrl[degree]), p) < bestD) {
    t = 1;
    out = Xyz(ctrl[degree]);
  }
  return true;
}

bool CurveNewtonNearest2d(const GeomBase& curve, const TPt3d& p, double& t, TPt3d& out,
                          double tol) {
  out = {};
  if (!std::isfinite(t)) return false;
  const bool ok = NewtonLoop(
      curve.closed(), p, t, tol,
      [&](double u, TPt3d* d) {
        curve.derivs(u, 2, d);
        return true;
      },
      [](const TPt3d& q, const TPt3d& c, const TPt3d& c1, const TPt3d& c2, double& dt) {
        return NewtonStepXY(q, c, c1, c2, dt);
      });
  out = curve.eval(t);
  return ok;
}

namespace {

// Tangent inversion; target(c) gives the wanted XY direction at the curve point c.
template <class Target>
bool TanInverse(const Spline& s, double& t, TPt3d& out, double tol, Target target) {
  out = {};
  if (!s.evaluable() || !std::isfinite(t)) return false;
  const bool closed = s.closed();
  int mark = 0;
  // An open spline forgives an overshoot of up to tol and snaps it to the end; anything further
  // raises an alert and leaves out at (0, 0, 0).
  if (t < 0 || t > 1) {
    if (closed) {
      t = WrapOrClamp(t, true, mark);
    } else if (t < 0 && t >= -tol) {
      t = 0;
    } else if (t > 1 && t <= 1 + tol) {
      t = 1;
    } else {
      OK_Alert("CurveTanInverse: ", "parameter outside valid domain.", "");
      return false;
    }
  }
  const double acc2 = xAccuracy * xAccuracy;
  bool converged = false, stopped = false;
  int limit = 20, count = 0;
  double bound = 1;
  for (;;) {
    TPt3d d[3], g, a;
    if (!s.try_derivs(t, 2, d)) return false;
    // Local-parameter derivatives: the span ratio scales them, the angle condition does not.
    TPt3d byLocal;
    SplineFirstDeriv(s, t, 1e-7, nullptr, &byLocal);
    SplineSecondDeriv(s, t, 1e-7, nullptr, &a);
    TPt3d tl{byLocal.x, byLocal.y, 0};
    a.z = 0;
    g = {d[1].x, d[1].y, 0};
    TPt3d u = target(TPt3d{d[0].x, d[0].y, 0});
    if (Dot(tl, tl) < acc2) break;
    // With no second derivative the tangent does not turn here and no step can be formed, so the
    // spot counts only if the tangent already lies along the wanted direction.
    if (Dot(a, a) < acc2) {
      if (!converged) {
        const double tn = tl.length(), un = u.length();
        const double sine = (tl.x * u.y - tl.y * u.x) / (tn * (un > 0 ? un : 1));
        converged = std::fabs(sine) < 5e-5;
      }
      break;
    }
    double c = tl.x * a.y - tl.y * a.x;
    const double sign = c < 0 ? -1 : 1;
    // Keeps the radius of curvature rho finite where the curve is nearly straight; the sign was
    // taken before.
    if (std::fabs(c) < 5e-5) c = 1;
    const double tn = tl.length();
    const double rho = tn * tn * tn / std::fabs(c);
    const TPt3d n = TPt3d{-tl.y / tn, tl.x / tn, 0} * (sign * rho);
    const double gg = Dot(g, g);
    // With angle e between tangent and u this is rho * sin e * cos e / |g|, about the arc length
    // that turns the tangent by e, as a parameter step: rho = 2, e = 0.1, |g| = 10 give about
    // 0.0199. Reversing u flips both factors, so opposite directions count as parallel.
    double dt = gg <= kTiny ? 0 : Dot(u, n) * Dot(u, g) / gg;
    if (!converged && std::fabs(dt) < tol) {
      converged = true;
      count = 0;
      limit = 4;
    }
    if (std::fabs(dt) > bound) dt = dt < 0 ? -bound : bound;
    bound = std::fabs(dt) / 2;
    const double next = t + dt;
    // The step leaves an open spline: out still gets the end point, but the result is false even
    // if the loop had converged.
    if (!closed && (next < 0 || next > 1)) {
      t = next < 0 ? 0 : 1;
      stopped = true;
      break;
    }
    t = WrapOrClamp(next, closed, mark);
    if (++count > limit) break;
  }
  s.try_eval(t, out);
  return converged && !stopped;
}

}  // namespace

bool CurveTanInverse(const Spline& s, const TPt3d& d, double& t, TPt3d& out, double tol) {
  TPt3d u{d.x, d.y, 0};
  u.normalize(1.0, kTiny);
  return TanInverse(s, t, out, tol, [u](const TPt3d&) { return u; });
}

bool CurveTanInverseFrom(const Spline& s, const TPt3d& q, double& t, TPt3d& out, double tol) {
  const TPt3d q2{q.x, q.y, 0};
  return TanInverse(s, t, out, tol, [q2](const TPt3d& c) {
    // The wanted direction depends on the curve point, so it is formed anew for each step; at q
    // itself there is none and (1, 0, 0) stands in.
    TPt3d u = c - q2;
    if (!u.normalize(1.0, kTiny)) u = {1, 0, 0};
    return u;
  });
}

// Returns the number of spans, not of tangents found; that is the size of out.
int CurveTangentsParallel(const Spline& s, const TPt3d& d, std::vector<ParamPoint>& out) {
  out.clear();
  if (!s.evaluable()) return 0;
  const int n = s.degree(), spans = s.k_count() - 1;
  if (n < 1) return spans;
  const double tol = s.param_accy(xAccuracy);
  auto cross = [&](int i) {
    const TPt3d leg = Xyz(s.ctrl(i + 1)) - Xyz(s.ctrl(i));
    return leg.x * d.y - leg.y * d.x;
  };
  const int legs = s.c_count() - 1;
  double prev = cross(0);
  for (int g = 1; g < legs; ++g) {
    const double c = cross(g);
    // A zero counts with either neighbour, so a leg exactly parallel to d can seed twice;
    // IsNewParamPoint screens the results for repeats.
    if ((prev <= 0 && c >= 0) || (prev >= 0 && c <= 0)) {
      const double frac = c == prev ? 0 : -prev / (c - prev);
      // Between the middles of legs g - 1 and g, in control-index units.
      const double pos = g - 0.5 + frac;
      // For a cubic with prev = -1 and c = 3 at g = 2, frac is 0.25 and pos 1.75: span 0, local
      // value about 0.58.
      int span = std::min(int(pos / n), spans - 1);
      double t = 0;
      SplineGlobalParam(s.k_count(), s.knots(), span, std::min(1.0, (pos - span * n) / n), t);
      TPt3d p;
      if (CurveTanInverse(s, d, t, p, tol) && IsNewParamPoint(p, out)) out.push_back({t, p});
    }
    prev = c;
  }
  return spans;
}

int CurveTangentsFromPoint(const Spline& s, const TPt3d& q, std::vector<ParamPoint>& out) {
  out.clear();
  if (!s.evaluable()) return 0;
  const int n = s.degree(), spans = s.k_count() - 1;
  if (n < 1) return spans;
  const double tol = s.param_accy(xAccuracy);
  for (int j = 0; j < spans; ++j) {
    const Ctrl* seg = s.ctrls() + j * n;
    const int count = s.c_count() - j * n;
    double prevF = 0, prevL = 0;
    for (int k = 0; k <= n; ++k) {
      const double local = double(k) / n;
      TPt3d c, tan;
      BezierPointTangent(c, n, seg, count, local, s.rational(), &tan, true);
      // Zero where the tangent line at c passes through q in XY, so a sign change between two
      // samples brackets a tangent point.
      const double f = tan.x * (c.y - q.y) - tan.y * (c.x - q.x);
      if (k > 0 && ((prevF <= 0 && f >= 0) || (prevF >= 0 && f <= 0))) {
        const double frac = f == prevF ? 0 : -prevF / (f - prevF);
        double t = 0;
        // Linear guess between the samples: f = -1 at 1/3 and f = 1 at 2/3 start the search at
        // local 0.5.
        SplineGlobalParam(s.k_count(), s.knots(), j, prevL + frac * (local - prevL), t);
        TPt3d p;
        if (CurveTanInverseFrom(s, q, t, p, tol) && IsNewParamPoint(p, out)) out.push_back({t, p});
      }
      prevF = f;
      prevL = local;
    }
  }
  return spans;
}
