#include "pathdata/curves/curve_approach.h"

#include <algorithm>
#include <cmath>

#include "pathdata/curves/curve_nearest.h"

namespace {

double Dist(const TPt3d& p, const TPt3d& q) {
  const TPt3d d = p - q;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Alternate projections from t on a: each step moves to the nearest point on the other curve,
// so the distance never grows; it stops when neither point moves by tol.
CurveApproach Refine(const Geom::Spline& a, const Geom::Spline& b, double t, double tol) {
  TPt3d p = a.eval(t), q;
  double u = SplineNearestParam(b, p, q, tol);
  for (int i = 0; i < 100; ++i) {
    TPt3d p2;
    const double t2 = SplineNearestParam(a, q, p2, tol);
    TPt3d q2;
    const double u2 = SplineNearestParam(b, p2, q2, tol);
    const bool still = Dist(p2, p) <= tol * 1e-3 && Dist(q2, q) <= tol * 1e-3;
    if (Dist(p2, q2) > Dist(p, q)) break;  // no better: keep the last pair
    t = t2, u = u2, p = p2, q = q2;
    if (still) break;
  }
  return CurveApproach{t, u, Dist(p, q)};
}

}  // namespace

int ClosestApproach(const Geom::Spline& a, const Geom::Spline& b, std::vector<CurveApproach>& out,
                    double tol) {
  out.clear();
  if (!a.evaluable() || !b.evaluable()) return 0;
  // Enough samples per span that a minimum between two samples is not missed.
  const int n = 32 * std::max(1, a.k_count() - 1) + 1;
  std::vector<double> t(static_cast<size_t>(n)), d(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    t[size_t(i)] = double(i) / (n - 1);
    TPt3d q;
    SplineNearestParam(b, a.eval(t[size_t(i)]), q, tol);
    d[size_t(i)] = Dist(a.eval(t[size_t(i)]), q);
  }
  for (int i = 0; i < n; ++i) {
    const size_t k = size_t(i);
    const bool fallsIn = i == 0 || d[k] < d[k - 1] - tol * 1e-3;
    const bool risesAfter = i == n - 1 || d[k] <= d[k + 1] + tol * 1e-3;
    if (!fallsIn || !risesAfter) continue;
    const CurveApproach c = Refine(a, b, t[k], tol);
    const bool known = std::any_of(out.begin(), out.end(), [&](const CurveApproach& o) {
      return Dist(a.eval(o.t), a.eval(c.t)) <= tol;
    });
    if (!known) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [&](const CurveApproach& x, const CurveApproach& y) {
    if (std::fabs(x.distance - y.distance) > tol) return x.distance < y.distance;
    return x.t < y.t;
  });
  return int(out.size());
}
