#include "pathdata/curves/curve_crossings.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_util.h"

using Geom::Spline;

namespace {

constexpr double kFlat = 1e-12;
constexpr double kMinStep = 1e-10;

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }
double Get(const TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
void Set(TPt3d& p, int i, double v) { (i == 0 ? p.x : i == 1 ? p.y : p.z) = v; }

// The crossing condition f(C) = 0 with its derivative along C'.
struct Condition {
  bool plane;
  TPt3d q, n;
  double x;
  int index;
  double f(const TPt3d& c) const { return plane ? Dot(c - q, n) : Get(c, index) - x; }
  double v(const TPt3d& d) const { return plane ? Dot(n, d) : Get(d, index); }
  // The point of a flat stretch moved onto the plane or the level.
  TPt3d onto(TPt3d c, double fc) const {
    if (plane) return c - n * fc;
    Set(c, index, x);
    return c;
  }
};

template <class Derivs>
bool Refine(const Condition& cond, bool closed, bool halve, bool bezier, int maxSteps,
            Derivs derivs, double& t, TPt3d& out) {
  const double small = 0.02 * xAccuracy;
  int mark = 0;
  if (bezier) t = std::clamp(t, 0.0, 1.0);
  else t = WrapOrClamp(t, closed, mark);
  double bound = 1;
  int lastEnd = 0;
  for (int step = 0; step < maxSteps; ++step) {
    TPt3d d[2];
    if (!derivs(t, d)) return false;
    const double f = cond.f(d[0]), v = cond.v(d[1]);
    if (std::fabs(v) < kFlat) {
      if (std::fabs(f) >= small) return false;
      out = cond.onto(d[0], f);
      return true;
    }
    if (std::fabs(f) < small) {
      out = d[0] + d[1] * (-f / v);
      return true;
    }
    double dt = -f / v;
    if (!bezier && mark != 0) {
      if ((mark < 0 && dt < 0) || (mark > 0 && dt > 0)) return false;
      mark = 0;
    }
    if (halve) {
      if (std::fabs(dt) > bound) dt = dt < 0 ? -bound : bound;
      bound = std::fabs(dt) / 2;
    }
    if (std::fabs(dt) < kMinStep) return false;
    if (bezier) {
      t += dt;
      int end = 0;
      if (t < 0) t = 0, end = -1;
      if (t > 1) t = 1, end = 1;
      if (end != 0 && end == lastEnd) return false;
      lastEnd = end;
    } else {
      t = WrapOrClamp(t + dt, closed, mark);
    }
  }
  return false;
}

bool RefineSpline(const Spline& s, const Condition& cond, double& t, TPt3d& out) {
  out = {};
  if (!s.evaluable() || !std::isfinite(t)) return false;
  return Refine(cond, s.closed(), true, false, 10,
                [&](double u, TPt3d* d) { return s.try_derivs(u, 1, d); }, t, out);
}

bool RefineBezier(const Ctrl* ctrl, int count, int degree, bool rational, const Condition& cond,
                  double& t, TPt3d& out) {
  out = {};
  if (!std::isfinite(t)) return false;
  return Refine(cond, false, false, true, 7,
                [&](double u, TPt3d* d) {
                  return BezierDerivs(ctrl, count, degree, rational, u, 1, d, 2, true);
                },
                t, out);
}

// Isolates the sign changes of the condition over one segment: with positive weights the
// weighted values w_i f(P_i) are the Bernstein coefficients of a function of the same sign as f
// along the curve, so a segment whose coefficients keep one side holds no crossing and one whose
// coefficients change side once holds exactly one, with f on opposite sides at its ends. Anything
// else is halved (de Casteljau on the coefficients). bracket(u0, u1) for each isolated crossing.
template <class Bracket>
void IsolateSignChanges(const double* coeff, int degree, double u0, double u1, int depth,
                        Bracket& bracket) {
  int changes = 0;
  for (int i = 1; i <= degree; ++i) changes += (coeff[i] > 0) != (coeff[i - 1] > 0);
  if (changes == 0) return;
  if (changes == 1 || depth >= 48 || u1 - u0 <= 1e-13) {
    if ((coeff[0] > 0) != (coeff[degree] > 0)) bracket(u0, u1);
    return;
  }
  double left[kBezierMaxDegree + 1], right[kBezierMaxDegree + 1], work[kBezierMaxDegree + 1];
  std::copy(coeff, coeff + degree + 1, work);
  for (int r = 0; r <= degree; ++r) {
    left[r] = work[0];
    right[degree - r] = work[degree - r];
    for (int i = 0; i < degree - r; ++i) work[i] = 0.5 * (work[i] + work[i + 1]);
  }
  const double um = 0.5 * (u0 + u1);
  IsolateSignChanges(left, degree, u0, um, depth + 1, bracket);
  IsolateSignChanges(right, degree, um, u1, depth + 1, bracket);
}

// The crossing inside [t0, t1], where f lies on opposite sides at the two ends: Newton steps
// kept inside the shrinking bracket by bisection, until f is as small as the seeded refinement
// asks. False only when the curve cannot be evaluated.
template <class Derivs>
bool RefineBracket(const Condition& cond, Derivs derivs, double t0, double t1, double& t,
                   TPt3d& out) {
  const double small = 0.02 * xAccuracy;
  TPt3d d[2];
  if (!derivs(t0, d)) return false;
  const bool lowPositive = cond.f(d[0]) > 0;
  double lo = t0, hi = t1;
  t = 0.5 * (lo + hi);
  for (int it = 0; it < 200; ++it) {
    if (!derivs(t, d)) return false;
    const double f = cond.f(d[0]), v = cond.v(d[1]);
    if (std::fabs(f) < small || hi - lo <= 1e-15) {
      // On the level: one tangent step when it stays within the bracket's width, else the
      // point moved straight onto the plane or level.
      const bool step = std::fabs(v) >= kFlat && std::fabs(f / v) <= hi - lo;
      out = step ? d[0] + d[1] * (-f / v) : cond.onto(d[0], f);
      return true;
    }
    ((f > 0) == lowPositive ? lo : hi) = t;
    double next = std::fabs(v) < kFlat ? lo - 1 : t - f / v;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    t = next;
  }
  if (!derivs(t, d)) return false;
  out = cond.onto(d[0], cond.f(d[0]));
  return true;
}

// Weighted condition values of one segment's control points.
void SegmentCoeffs(const Ctrl* ctrl, int degree, bool rational, const Condition& cond,
                   double* coeff) {
  for (int i = 0; i <= degree; ++i)
    coeff[i] = cond.f(Xyz(ctrl[i])) * (rational ? ctrl[i].w : 1.0);
}

void SortByParam(std::vector<ParamPoint>& out) {
  std::stable_sort(out.begin(), out.end(),
                   [](const ParamPoint& a, const ParamPoint& b) { return a.t < b.t; });
}

// Walks the control points; seed(k, fraction) for every leg whose ends lie on both sides.
template <class Seed>
void Seeds(const Ctrl* ctrl, int nctrl, const Condition& cond, bool strict, Seed seed) {
  double b = cond.f(Xyz(ctrl[0]));
  for (int i = 1; i < nctrl; ++i) {
    const double c = cond.f(Xyz(ctrl[i]));
    const bool sb = strict ? b > 0 : b >= 0, sc = strict ? c > 0 : c >= 0;
    if (sb != sc) seed(i - 1, std::fabs(c - b) < 1e-15 ? 0 : -b / (c - b));
    b = c;
  }
}

int SplineCrossings(const Spline& s, const Condition& cond, std::vector<ParamPoint>& out) {
  out.clear();
  if (!s.evaluable()) return 0;
  const int n = s.degree(), spans = s.k_count() - 1;
  if (n < 1) return spans;
  auto tryAt = [&](int leg, double frac) {
    const int span = std::min(leg / n, spans - 1);
    const double local = (leg - span * n + frac) / n;
    double t = 0;
    SplineGlobalParam(s.k_count(), s.knots(), span, local, t);
    TPt3d p;
    if (RefineSpline(s, cond, t, p) && IsNewParamPoint(p, out)) out.push_back({t, p});
  };
  if (cond.plane && std::fabs(cond.f(s.sp())) <= xAccuracy) tryAt(0, 0);
  Seeds(s.ctrls(), s.c_count(), cond, true, tryAt);
  if (cond.plane && std::fabs(cond.f(s.ep())) <= xAccuracy) tryAt(s.c_count() - 2, 1);
  // The leg seeds miss crossings whose Newton walk leaves the curve (uneven weights); every
  // isolated sign change is refined inside its own bracket as well.
  if (n <= kBezierMaxDegree) {
    auto derivs = [&](double u, TPt3d* d) { return s.try_derivs(u, 1, d); };
    for (int j = 0; j < spans; ++j) {
      double coeff[kBezierMaxDegree + 1];
      SegmentCoeffs(s.ctrls() + j * n, n, s.rational(), cond, coeff);
      auto bracket = [&](double u0, double u1) {
        double t0 = 0, t1 = 0, t = 0;
        SplineGlobalParam(s.k_count(), s.knots(), j, u0, t0);
        SplineGlobalParam(s.k_count(), s.knots(), j, u1, t1);
        TPt3d p;
        if (RefineBracket(cond, derivs, t0, t1, t, p) && IsNewParamPoint(p, out))
          out.push_back({t, p});
      };
      IsolateSignChanges(coeff, n, 0.0, 1.0, 0, bracket);
    }
    SortByParam(out);
  }
  return spans;
}

int BezierCrossings(const Ctrl* ctrl, int count, int degree, bool rational, const Condition& cond,
                    std::vector<ParamPoint>& out) {
  out.clear();
  if (ctrl == nullptr || degree < 1 || count < degree + 1) return 0;
  Seeds(ctrl, degree + 1, cond, false, [&](int k, double frac) {
    double t = (k + frac) / degree;
    TPt3d p;
    if (RefineBezier(ctrl, count, degree, rational, cond, t, p) && IsNewParamPoint(p, out))
      out.push_back({t, p});
  });
  if (degree <= kBezierMaxDegree) {
    auto derivs = [&](double u, TPt3d* d) {
      return BezierDerivs(ctrl, count, degree, rational, u, 1, d, 2, true);
    };
    double coeff[kBezierMaxDegree + 1];
    SegmentCoeffs(ctrl, degree, rational, cond, coeff);
    auto bracket = [&](double u0, double u1) {
      double t = 0;
      TPt3d p;
      if (RefineBracket(cond, derivs, u0, u1, t, p) && IsNewParamPoint(p, out))
        out.push_back({t, p});
    };
    IsolateSignChanges(coeff, degree, 0.0, 1.0, 0, bracket);
    SortByParam(out);
  }
  return int(out.size());
}

Condition PlaneCond(const TPt3d& q, const TPt3d& n) { return {true, q, n, 0, 0}; }
Condition CoordCond(double x, int index) { return {false, {}, {}, x, index}; }

}  // namespace

int SplinePlaneCrossings(const Spline& s, const TPt3d& q, const TPt3d& n,
                         std::vector<ParamPoint>& out) {
  return SplineCrossings(s, PlaneCond(q, n), out);
}

int SplineCoordCrossings(const Spline& s, double x, int index, std::vector<ParamPoint>& out) {
  out.clear();
  if (index < 0 || index > 2 || !s.evaluable()) return 0;
  const CBox3d& box = s.get_bbox();
  if (x < Get(box.min, index) || x > Get(box.max, index)) return s.k_count() - 1;
  return SplineCrossings(s, CoordCond(x, index), out);
}

int BezierPlaneCrossings(const Ctrl* ctrl, int count, int degree, bool rational, const TPt3d& q,
                         const TPt3d& n, std::vector<ParamPoint>& out) {
  return BezierCrossings(ctrl, count, degree, rational, PlaneCond(q, n), out);
}

int BezierCoordCrossings(const Ctrl* ctrl, int count, int degree, bool rational, double x,
                         int index, std::vector<ParamPoint>& out) {
  out.clear();
  if (index < 0 || index > 2) return 0;
  return BezierCrossings(ctrl, count, degree, rational, CoordCond(x, index), out);
}

bool SplinePlaneCrossing(const Spline& s, const TPt3d& q, const TPt3d& n, double& t, TPt3d& out) {
  return RefineSpline(s, PlaneCond(q, n), t, out);
}

bool SplineCoordCrossing(const Spline& s, double x, int index, double& t, TPt3d& out) {
  if (index < 0 || index > 2) return false;
  return RefineSpline(s, CoordCond(x, index), t, out);
}

bool BezierPlaneCrossing(const Ctrl* ctrl, int count, int degree, bool rational, const TPt3d& q,
                         const TPt3d& n, double& t, TPt3d& out) {
  return RefineBezier(ctrl, count, degree, rational, PlaneCond(q, n), t, out);
}

bool BezierCoordCrossing(const Ctrl* ctrl, int count, int degree, bool rational, double x,
                         int index, double& t, TPt3d& out) {
  if (index < 0 || index > 2) return false;
  return RefineBezier(ctrl, count, degree, rational, CoordCond(x, index), t, out);
}
