/*
 * Converts between splines and a B-spline record with flat arrays, and checks, samples and
 * simplifies that record. Import and simplification ask for the record's fault before they index
 * its arrays, and rely on the counts, multiplicities and rising knots it has confirmed. End
 * multiplicities in the record are one higher than in the spline, so the two converters must stay
 * mirror images. Sampling goes through a converted spline, while simplification works on the
 * expanded knot vector with its own evaluation.
 */
#include "pathdata/curves/neutral_bcurve.h"

#include <cmath>
#include <memory>

#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "services/log.h"

// The size comes from vertex_count and dimension, which must therefore be set first. Existing
// values are overwritten with zeros; on false the array is left as it was.
bool CUiBCurve::alloc_verts() {
  if (vertex_count < 0 || dimension < 2 || dimension > 4) return false;
  vertices.assign(static_cast<size_t>(vertex_count) * static_cast<size_t>(dimension), 0.0);
  return true;
}

bool CUiBCurve::alloc_knots() {
  if (knot_count < 0) return false;
  knot_mults.assign(static_cast<size_t>(knot_count), 0);
  knot_values.assign(static_cast<size_t>(knot_count), 0.0);
  return true;
}

// Returns the first fault found, or an empty string for a usable curve. The array sizes are
// compared with the counts before the loops below index by those counts.
std::string CUiBCurve::fault() const {
  // Counts come from files: every sum below is taken in 64 bits, so no count can overflow it.
  if (degree < 1) return "degree below 1";
  if (dimension < 2 || dimension > 4) return "vertex dimension outside 2 to 4";
  if (int64_t{vertex_count} < int64_t{degree} + 1) return "fewer vertices than degree + 1";
  if (knot_count < 2) return "fewer than two knots";
  if (vertices.size() < static_cast<size_t>(vertex_count) * static_cast<size_t>(dimension))
    return "vertex array shorter than its count";
  if (knot_mults.size() < static_cast<size_t>(knot_count) ||
      knot_values.size() < static_cast<size_t>(knot_count))
    return "knot arrays shorter than their count";
  int64_t sum = 0;
  for (int32_t i = 0; i < knot_count; ++i) {
    if (knot_mults[i] < 1 || int64_t{knot_mults[i]} > int64_t{degree} + 1)
      return "knot multiplicity out of range";
    sum += knot_mults[i];
    if (!std::isfinite(knot_values[i])) return "knot value not finite";
    // Values must rise strictly, so a repeated knot can only be expressed by its multiplicity.
    if (i > 0 && !(knot_values[i] > knot_values[i - 1])) return "knot values not rising";
  }
  // A cubic with 7 vertices needs a sum of 11, for instance multiplicities 4, 3, 4.
  if (sum != static_cast<int64_t>(vertex_count) + degree + 1)
    return "multiplicities do not add up to vertices + degree + 1";
  // Import takes one off each end multiplicity, so 2 is the least that leaves a knot there.
  if (knot_mults[0] < 2 || knot_mults[knot_count - 1] < 2) return "end multiplicity below 2";
  const size_t values = static_cast<size_t>(vertex_count) * static_cast<size_t>(dimension);
  for (size_t i = 0; i < values; ++i)
    if (!std::isfinite(vertices[i])) return "vertex not finite";
  return {};
}

// The caller owns the returned object. Negative counts become 0 and the result is not checked
// here; fault() tells whether it is usable.
CUiBCurve* SplineToUiBCurve(const Geom::Spline& s, bool toModeller) {
  auto* c = new CUiBCurve;
  const bool rational = s.rational();
  c->degree = s.degree();
  c->vertex_count = std::max(s.c_count(), 0);
  c->rational = rational;
  c->dimension = rational ? 4 : 3;
  c->knot_count = std::max(s.k_count(), 0);
  c->closed = s.closed();
  c->periodic = s.periodic();
  c->alloc_verts();
  c->alloc_knots();
  for (int32_t i = 0; i < c->vertex_count; ++i) {
    const Ctrl& p = s.ctrl(i);
    double* v = &c->vertices[static_cast<size_t>(i) * c->dimension];
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    // Only the three coordinates are scaled; the weight is a ratio and is stored unchanged.
    if (toModeller) Pt3dToModeller(v);
    if (rational) v[3] = p.w;
  }
  for (int32_t i = 0; i < c->knot_count; ++i) {
    c->knot_values[i] = s.knot(i).value;
    c->knot_mults[i] = static_cast<int32_t>(std::lround(s.knot(i).mult));
  }
  if (c->knot_count > 0) {
    // Two cubic Bezier segments carry multiplicities 3, 3, 3 in the spline; raising the ends gives
    // 4, 3, 4, the sum of 11 that 7 controls need.
    c->knot_mults[0] += 1;
    c->knot_mults[c->knot_count - 1] += 1;
  }
  return c;
}

// The target is emptied before anything else, so a refused curve or a failed Bezier conversion
// leaves it empty rather than holding its former shape.
bool UiBCurveToSpline(const CUiBCurve& c, bool fromModeller, Geom::Spline& s) {
  s.reset();
  const std::string why = c.fault();
  if (!why.empty()) {
    KvLogInfo("UiBCurveToSpline: curve refused (%s)", why.c_str());
    return false;
  }
  uint32_t flags = 0;
  if (c.rational) flags |= Geom::kSplineRational;
  if (c.closed) flags |= Geom::kSplineClosed;
  if (c.periodic) flags |= Geom::kSplinePeriodic;
  s.set_spline_flags(flags);
  s.set_degree(c.degree);
  s.resize_knots(c.knot_count);
  s.resize_ctrl(c.vertex_count);
  for (int32_t i = 0; i < c.knot_count; ++i) {
    s.knot(i).value = c.knot_values[i];
    s.knot(i).mult = c.knot_mults[i];
  }
  s.knot(0).mult -= 1;
  s.knot(c.knot_count - 1).mult -= 1;
  const int d = c.dimension;
  for (int32_t i = 0; i < c.vertex_count; ++i) {
    const double* v = &c.vertices[static_cast<size_t>(i) * d];
    // The dimension decides what is read: two-dimensional vertices get z = 0, and below four
    // dimensions the weight is 1 whatever the rational flag says.
    double p[3] = {v[0], v[1], d >= 3 ? v[2] : 0.0};
    if (fromModeller) VectorFromModeller(p);
    Ctrl& q = s.ctrl(i);
    q.x = p[0];
    q.y = p[1];
    q.z = p[2];
    q.w = d >= 4 ? v[3] : 1.0;
  }
  s.calc_bbox();
  if (!BSpline_to_Bezier(s, false)) {
    s.reset();
    return false;
  }
  return true;
}

namespace {

// Halves a parameter interval until its chord meets the limits; a limit of zero or less is
// switched off. It holds references, so the spline and both lists must outlive it, and the lists
// grow in step.
struct Segmenter {
  const Geom::Spline& s;
  double chord, angle, len;
  std::vector<TPt3d>& pts;
  std::vector<double>& ts;  // normalised

  TPt3d at(double t) const {
    TPt3d p;
    s.try_eval(t, p);
    return p;
  }
  static double dist(const TPt3d& a, const TPt3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  static double off_chord(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double l2 = dx * dx + dy * dy + dz * dz;
    // A chord without length, as on a piece that returns to its start, falls back to the distance
    // from that point.
    if (l2 <= 0) return dist(p, a);
    double u = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l2;
    u = std::clamp(u, 0.0, 1.0);
    return dist(p, {a.x + u * dx, a.y + u * dy, a.z + u * dz});
  }
  bool too_coarse(double ta, double tb, const TPt3d& pa, const TPt3d& pb) const {
    if (len > 0 && dist(pa, pb) > len) return true;
    // Three samples are taken because an S-shaped piece can cross its chord in the middle, where a
    // single sample would see no deviation.
    if (chord > 0)
      for (double f : {0.25, 0.5, 0.75})
        if (off_chord(at(ta + f * (tb - ta)), pa, pb) > chord) return true;
    if (angle > 0) {
      TPt3d u, v;
      if (s.try_tangent(ta, u) && s.try_tangent(tb, v)) {
        // The clamp keeps rounding from pushing the cosine outside the domain of acos. The limit
        // is in radians, and the test is passed over when either end has no tangent.
        const double c = std::clamp(u.x * v.x + u.y * v.y + u.z * v.z, -1.0, 1.0);
        if (std::acos(c) > angle) return true;
      }
    }
    return false;
  }
  // Appends the points after ta up to and including tb.
  void piece(double ta, double tb, const TPt3d& pa, const TPt3d& pb, int depth) {
    // The depth limit ends the recursion even where no chord can satisfy the limits, as at a sharp
    // corner under an angle limit. The start point is not appended, so pieces join without
    // duplicates.
    if (depth < 24 && too_coarse(ta, tb, pa, pb)) {
      const double tm = 0.5 * (ta + tb);
      const TPt3d pm = at(tm);
      piece(ta, tm, pa, pm, depth + 1);
      piece(tm, tb, pm, pb, depth + 1);
      return;
    }
    pts.push_back(pb);
    ts.push_back(tb);
  }
};

}  // namespace

// Returns the number of points, with one parameter for each; a refused curve gives 0 and empty
// lists.
int32_t BiUniversalSegmentUiBCurve(const CUiBCurve& curve, double chord_tol, double angle_tol,
                                   double max_len, std::vector<TPt3d>& points,
                                   std::vector<double>& params) {
  points.clear();
  params.clear();
  Geom::Spline s;
  if (!UiBCurveToSpline(curve, false, s) || !s.evaluable()) return 0;
  const int n = s.k_count();
  const double k0 = s.knot(0).value, k1 = s.knot(n - 1).value;
  std::vector<double> ts;
  Segmenter seg{s, chord_tol, angle_tol, max_len, points, ts};
  TPt3d prev = seg.at(0.0);
  points.push_back(prev);
  ts.push_back(0.0);
  // Spans are refined one at a time, so each distinct knot becomes an output point and a corner at
  // a knot is not cut off.
  for (int i = 0; i + 1 < n; ++i) {
    const double ta = (s.knot(i).value - k0) / (k1 - k0);
    const double tb = i + 2 == n ? 1.0 : (s.knot(i + 1).value - k0) / (k1 - k0);
    const TPt3d pb = seg.at(tb);
    seg.piece(ta, tb, prev, pb, 0);
    prev = pb;
  }
  params.reserve(ts.size());
  // Sampling ran over normalised parameters; this maps them back to the curve's own knot range, so
  // 0.5 on knots 2 to 6 is reported as 4.
  for (double t : ts) params.push_back(k0 + t * (k1 - k0));
  return static_cast<int32_t>(points.size());
}

namespace {

struct Pt3 {
  double v[3] = {0, 0, 0};
};

// De Boor at t on the full knot vector u (degree p, points q).
Pt3 DeBoor(const std::vector<double>& u, const std::vector<Pt3>& q, int p, double t) {
  const int n = int(q.size()) - 1;
  // The search stops at n, so the end parameter is evaluated in the last span instead of running
  // past the control points.
  int k = p;
  while (k < n && t >= u[size_t(k + 1)]) ++k;
  std::vector<Pt3> d(size_t(p + 1));
  for (int j = 0; j <= p; ++j) d[size_t(j)] = q[size_t(k - p + j)];
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      // j runs downwards because d[j] still needs the previous round's d[j - 1].
      const int i = k - p + j;
      const double den = u[size_t(i + p - r + 1)] - u[size_t(i)];
      const double a = den > 0 ? (t - u[size_t(i)]) / den : 0;
      for (int c = 0; c < 3; ++c) d[size_t(j)].v[c] = (1 - a) * d[size_t(j - 1)].v[c] + a * d[size_t(j)].v[c];
    }
  return d[size_t(p)];
}

double Dist(const Pt3& a, const Pt3& b) {
  return std::sqrt((a.v[0] - b.v[0]) * (a.v[0] - b.v[0]) + (a.v[1] - b.v[1]) * (a.v[1] - b.v[1]) +
                   (a.v[2] - b.v[2]) * (a.v[2] - b.v[2]));
}

// The control points of the curve on u without its occurrence at index r (u[r] interior),
// found by undoing the insertion from both ends and meeting in the middle; false when the
// numbers break down.
bool RemoveOnce(const std::vector<double>& u, const std::vector<Pt3>& q, int p, size_t r, std::vector<double>& u2,
                std::vector<Pt3>& q2) {
  const double x = u[r];
  u2 = u;
  u2.erase(u2.begin() + long(r));
  const int n = int(q.size()) - 1;  // q0 .. qn; the new curve has n points
  int k = p;
  while (k + 1 < int(u2.size()) && u2[size_t(k + 1)] <= x) ++k;
  const int lo = k - p + 1;  // unknowns lo .. k - 1
  if (lo < 1 || k > n - 1) return false;
  std::vector<double> a(size_t(k + 1), 0);
  // Inserting x makes q[i] = (1 - a[i]) * q2[i - 1] + a[i] * q2[i]; these are the ratios that the
  // two loops below solve for q2.
  for (int i = lo; i <= k; ++i) {
    const double den = u2[size_t(i + p)] - u2[size_t(i)];
    a[size_t(i)] = den > 0 ? (x - u2[size_t(i)]) / den : 0;
  }
  q2.assign(size_t(n), Pt3{});
  // Controls outside the affected range carry over, those after it shifted by one. With p = 3 and
  // k = 5, new points 0 to 2 are old 0 to 2, new 5 is old 6, and only 3 and 4 have to be solved.
  for (int j = 0; j < lo; ++j) q2[size_t(j)] = q[size_t(j)];
  for (int j = k; j < n; ++j) q2[size_t(j)] = q[size_t(j + 1)];
  // There is one equation more than there are unknowns, and the one where the two loops meet goes
  // unused. The result is therefore exact only for a redundant knot, and the caller has to measure
  // the deviation.
  const int mid = (lo + k - 1) / 2;
  for (int i = lo; i <= mid; ++i) {
    if (!(a[size_t(i)] > 1e-12)) return false;
    for (int c = 0; c < 3; ++c)
      q2[size_t(i)].v[c] = (q[size_t(i)].v[c] - (1 - a[size_t(i)]) * q2[size_t(i - 1)].v[c]) / a[size_t(i)];
  }
  for (int i = k; i > mid + 1; --i) {
    if (!(1 - a[size_t(i)] > 1e-12)) return false;
    for (int c = 0; c < 3; ++c)
      q2[size_t(i - 1)].v[c] = (q[size_t(i)].v[c] - a[size_t(i)] * q2[size_t(i)].v[c]) / (1 - a[size_t(i)]);
  }
  for (const Pt3& pt : q2)
    for (double c : pt.v)
      if (!std::isfinite(c)) return false;
  return true;
}

}  // namespace

// Removes interior knots in place and returns how many. A faulty curve gives -1; a rational one or
// a tolerance not above zero gives 0. The record is not written to unless a removal succeeded.
int32_t BiUniversalSimplifyUiBCurve(CUiBCurve& curve, double tolerance) {
  if (!curve.fault().empty()) return -1;
  if (curve.rational || !(tolerance > 0)) return 0;
  const int p = curve.degree, d = curve.dimension;
  std::vector<double> u;
  for (int32_t i = 0; i < curve.knot_count; ++i)
    for (int32_t m = 0; m < curve.knot_mults[size_t(i)]; ++m) u.push_back(curve.knot_values[size_t(i)]);
  std::vector<Pt3> q(size_t(curve.vertex_count));
  for (int32_t i = 0; i < curve.vertex_count; ++i)
    for (int c = 0; c < std::min(d, 3); ++c) q[size_t(i)].v[c] = curve.vertices[size_t(i * d + c)];
  // The curve as given, sampled in every span: each removal is measured against it.
  std::vector<double> ts;
  std::vector<Pt3> was;
  constexpr int kSamples = 16;
  for (int32_t i = 0; i + 1 < curve.knot_count; ++i) {
    const double a = curve.knot_values[size_t(i)], b = curve.knot_values[size_t(i + 1)];
    for (int s = 0; s < kSamples; ++s) ts.push_back(a + (b - a) * s / kSamples);
  }
  ts.push_back(curve.knot_values.back());
  for (double t : ts) was.push_back(DeBoor(u, q, p, t));
  int32_t removed = 0;
  // An accepted removal shifts the indices and changes the controls, so the scan starts over; the
  // loop ends after a full pass without a removal.
  for (bool again = true; again;) {
    again = false;
    // The first and last p + 1 entries are left alone: for a cubic with 11 entries, r runs from 4
    // to 6.
    for (size_t r = size_t(p + 1); r + size_t(p + 1) < u.size(); ++r) {
      if (u[r] == u[r + 1]) continue;  // the last occurrence of each value
      std::vector<double> u2;
      std::vector<Pt3> q2;
      if (!RemoveOnce(u, q, p, r, u2, q2)) continue;
      bool within = true;
      // The samples in was belong to the curve as given, so deviations cannot add up unnoticed
      // over successive removals.
      for (size_t s = 0; s < ts.size() && within; ++s) within = Dist(DeBoor(u2, q2, p, ts[s]), was[s]) <= tolerance;
      if (!within) continue;
      u.swap(u2);
      q.swap(q2);
      ++removed;
      again = true;
      break;
    }
  }
  if (removed == 0) return 0;
  curve.vertex_count = int32_t(q.size());
  // alloc_verts takes its size from vertex_count, so the new count has to be stored first.
  curve.alloc_verts();
  for (int32_t i = 0; i < curve.vertex_count; ++i)
    for (int c = 0; c < std::min(d, 3); ++c) curve.vertices[size_t(i * d + c)] = q[size_t(i)].v[c];
  std::vector<double> values;
  std::vector<int32_t> mults;
  // Folds the expanded vector back into distinct values: 0, 0, 0, 0, 1, 1, 2, 2, 2, 2 becomes 0,
  // 1, 2 with multiplicities 4, 2, 4. Exact comparison works because repeats are copies of one
  // value.
  for (double x : u) {
    if (!values.empty() && values.back() == x) ++mults.back();
    else values.push_back(x), mults.push_back(1);
  }
  curve.knot_count = int32_t(values.size());
  curve.knot_values = values;
  curve.knot_mults = mults;
  return removed;
}

// Goes through a temporary record without changing units, so the chord and length limits are in
// the spline's own units. The parameters in out lie in its knot range, and out stays empty when
// the curve is refused.
void SegmentSplineUniversal(const Geom::Spline& s, double chord_tol, double angle_tol,
                            double max_len, std::vector<ParamPoint>& out) {
  out.clear();
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(s, false));
  std::vector<TPt3d> pts;
  std::vector<double> params;
  const int32_t n = BiUniversalSegmentUiBCurve(*c, chord_tol, angle_tol, max_len, pts, params);
  if (n <= 0) return;
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out.push_back({params[i], pts[i]});
}
