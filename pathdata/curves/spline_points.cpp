#include "pathdata/curves/spline_points.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples of a span used to place the points by arc length.
constexpr int kTableRows = 64;
// Bisections of one interval that still leave it longer than the step mean a spline that does
// not evaluate continuously: give up rather than loop.
constexpr int kMaxBisections = 40;

double Dist(const TPt3d& a, const TPt3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Appends the points of (t0, t1] of the spline: first by equal arc length on the sampled table,
// then every interval still longer than step is halved in parameter until it is not.
bool AppendSpan(const Geom::Spline& s, double t0, double t1, double step, std::vector<TPt3d>& out) {
  double params[kTableRows + 1];
  double lengths[kTableRows + 1];
  TPt3d prev;
  if (!s.try_eval(t0, prev)) return false;
  lengths[0] = 0;
  params[0] = t0;
  for (int i = 1; i <= kTableRows; ++i) {
    params[i] = t0 + (t1 - t0) * i / kTableRows;
    TPt3d p;
    if (!s.try_eval(params[i], p)) return false;
    lengths[i] = lengths[i - 1] + Dist(prev, p);
    prev = p;
  }
  const double total = lengths[kTableRows];
  const double pieces = std::ceil(total / step);
  if (!std::isfinite(pieces) || pieces > double(kMaxSplinePoints)) return false;
  const int n = std::max(1, int(pieces));
  if (out.size() + size_t(n) > size_t(kMaxSplinePoints)) return false;
  std::vector<double> at;
  at.reserve(size_t(n) + 1);
  at.push_back(t0);
  int row = 0;
  for (int k = 1; k < n; ++k) {
    const double want = total * k / n;
    while (row < kTableRows - 1 && lengths[row + 1] < want) ++row;
    const double seg = lengths[row + 1] - lengths[row];
    const double f = seg > 0 ? (want - lengths[row]) / seg : 0;
    at.push_back(params[row] + f * (params[row + 1] - params[row]));
  }
  at.push_back(t1);
  TPt3d last = out.back();
  for (size_t k = 1; k < at.size(); ++k) {
    // A stack of parameters still to reach, nearest last.
    std::vector<double> pending{at[k]};
    double from = at[k - 1];
    int depth = 0;
    while (!pending.empty()) {
      const double t = pending.back();
      TPt3d p;
      if (!s.try_eval(t, p)) return false;
      if (Dist(last, p) > step) {
        if (++depth > kMaxBisections) return false;
        pending.push_back(0.5 * (from + t));
        continue;
      }
      if (out.size() >= size_t(kMaxSplinePoints)) return false;
      out.push_back(p);
      last = p;
      from = t;
      pending.pop_back();
      depth = 0;
    }
  }
  return true;
}

}  // namespace

int32_t SplinePointList(const Geom::Spline& spline, double step, std::vector<TPt3d>& out) {
  out.clear();
  if (!(step > 0) || !std::isfinite(step) || !spline.evaluable() || spline.k_count() < 2)
    return 0;
  const double k0 = spline.knot(0).value;
  const double total = spline.knot(spline.k_count() - 1).value - k0;
  if (!(total > 0)) return 0;
  TPt3d start;
  if (!spline.try_eval(0, start)) return 0;
  out.push_back(start);
  for (int32_t i = 0; i + 1 < spline.k_count(); ++i) {
    const double a = (spline.knot(i).value - k0) / total;
    const double b = (spline.knot(i + 1).value - k0) / total;
    if (!(b > a)) continue;  // a repeated knot spans nothing
    if (!AppendSpan(spline, a, b, step, out)) {
      out.clear();
      return 0;
    }
  }
  return int32_t(out.size());
}
