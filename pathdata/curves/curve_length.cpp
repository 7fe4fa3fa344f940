/*
 * Measures splines, respaces their knots and turns them into points. The work is done one Bezier
 * segment at a time, and the length-based functions build on BezierLength's chord sums. BezSegs
 * and FlattenSpline instead halve a parameter range until BezierChordDeviation puts the curve
 * within tolerance of its chord. SplineC1Params depends on order: arc-length knots first, then
 * MakeC1Knots, then RemapKnots back to 0 to 1.
 */
#include "pathdata/curves/curve_length.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_util.h"
#include "services/alerts.h"

using Geom::Spline;

namespace {

constexpr double kEnd = 1e-7;
constexpr double kTiny = 1e-15;

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }

// Point of a polynomial segment (degree <= 3) in power basis at t, weighted when rational.
TPt3d PowerPoint(const double (*c)[4], int n, double t, bool rational) {
  double v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // Horner's scheme from the highest power down: for a coordinate running from 2 to 6 on a line
    // the coefficients are 2 and 4, and t = 0.25 gives 4 x 0.25 + 2 = 3. The fourth column carries
    // the weight.
    double acc = c[n][i];
    for (int j = n - 1; j >= 0; --j) acc = acc * t + c[j][i];
    v[i] = acc;
  }
  if (rational && v[3] != 0) return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
  return {v[0], v[1], v[2]};
}

// Adjacent segments share a control point, so segment i starts at i x degree. count runs to the
// end of the whole array: in a cubic with 7 points segment 0 gets 7 and segment 1 gets 4. Callees
// use it as a bound, not as the segment's size.
const Ctrl* Segment(const Spline& s, int i, int& count) {
  const int first = i * s.degree();
  count = s.c_count() - first;
  return s.ctrls() + first;
}

int SegmentCount(const Spline& s) { return s.k_count() - 1; }

}  // namespace

// A sum of chords, so it approaches the true length from below as m grows. Above degree 3 the
// range a to b itself is sampled; up to degree 3 the whole segment is measured and a part gets its
// parameter share, so length 8 over 0.25 to 0.5 counts as 2. Unusable input gives 0.
double BezierLength(int degree, const Ctrl* ctrl, int count, double a, double b, bool rational,
                    int m) {
  if (ctrl == nullptr || degree < 0 || count < degree + 1 || degree > kBezierMaxDegree) return 0;
  if (m < 2) m = 2;
  if (degree > 3) {
    double sum = 0;
    BezierResult r;
    if (!BezierEval(r, 3, degree, ctrl, count, a, rational, true)) return 0;
    TPt3d prev{r.x, r.y, r.z};
    for (int j = 1; j <= m; ++j) {
      if (!BezierEval(r, 3, degree, ctrl, count, a + j * (b - a) / m, rational, true)) return 0;
      const TPt3d p{r.x, r.y, r.z};
      sum += (p - prev).length();
      prev = p;
    }
    return sum;
  }
  // Power basis of the (weighted) points: the whole segment in m equal steps.
  Ctrl w[4];
  for (int i = 0; i <= degree; ++i) {
    const Ctrl& c = ctrl[i];
    const double k = rational ? c.w : 1.0;
    // Coordinates are multiplied by the weight so that the polynomial is formed in homogeneous
    // form; PowerPoint divides the weight out again.
    w[i] = {c.x * k, c.y * k, c.z * k, rational ? c.w : 1.0};
  }
  double coeffs[16] = {};
  if (!BezierToPowerBasis(degree, 4, w, degree + 1, coeffs, 16)) return 0;
  const double(*c)[4] = reinterpret_cast<const double(*)[4]>(coeffs);
  double sum = 0;
  TPt3d prev = Xyz(ctrl[0]);
  for (int j = 1; j <= m; ++j) {
    // The last point is the control point itself, which keeps rounding in the power basis out of
    // the segment's end.
    const TPt3d p = j == m ? Xyz(ctrl[degree]) : PowerPoint(c, degree, double(j) / m, rational);
    sum += (p - prev).length();
    prev = p;
  }
  const double share = std::fabs(b - a);
  return std::fabs(1 - share) < kEnd ? sum : share * sum;
}

double SplineLength(const Spline& s, double a, double b, int m) {
  if (!s.evaluable() || !std::isfinite(a) || !std::isfinite(b)) return 0;
  // The order of a and b does not matter; the length is not signed.
  if (a > b) std::swap(a, b);
  int ia = 0, ib = 0;
  double la = 0, lb = 0;
  SplineFindSpan(s.k_count(), s.knots(), a, kEnd, ia, la);
  SplineFindSpan(s.k_count(), s.knots(), b, kEnd, ib, lb);
  if (ib < ia) return 0;
  const int n = s.degree();
  const bool rat = s.rational();
  int count = 0;
  if (ia == ib) {
    const Ctrl* c = Segment(s, ia, count);
    return BezierLength(n, c, count, la, lb, rat, m);
  }
  double sum = 0;
  // Only the first and last segments are partial. From local 0.5 in segment 0 to local 0.25 in
  // segment 2 the parts are 0.5 to 1, 0 to 1 and 0 to 0.25.
  for (int i = ia; i <= ib; ++i) {
    const Ctrl* c = Segment(s, i, count);
    const double from = i == ia ? la : 0, to = i == ib ? lb : 1;
    sum += BezierLength(n, c, count, from, to, rat, m);
  }
  return sum;
}

// The result is a fraction of the whole knot range, chosen so that a step covers about x on the
// segment with the most length per parameter, and less elsewhere. Segments of length 10 and 30
// over knots 0, 1, 2 give f = 30 x 2 = 60, so x = 6 returns 0.1.
double SplineParamStep(const Spline& s, double x) {
  if (!s.evaluable()) return 1;
  double fastest = 0;
  for (int i = 0; i < SegmentCount(s); ++i) {
    int count = 0;
    const Ctrl* c = Segment(s, i, count);
    double l = BezierLength(s.degree(), c, count, 0, 1, s.rational(), 16);
    const double span = s.knot(i + 1).value - s.knot(i).value;
    if (span > kEnd) l /= span;
    fastest = std::max(fastest, l);
  }
  const double f = fastest * (s.knot(s.k_count() - 1).value - s.knot(0).value);
  // The negation also catches NaN; a curve without length, or one shorter than x by this measure,
  // is taken in a single step.
  if (!(f > 0) || x > f) return 1;
  return std::max(x, 0.0) / f;
}

bool SplineArcParams(Spline& s) {
  if (!s.evaluable()) return false;
  const int k = s.k_count();
  std::vector<double> at(k, 0.0);
  for (int i = 1; i < k; ++i) {
    int count = 0;
    const Ctrl* c = Segment(s, i - 1, count);
    at[i] = at[i - 1] + BezierLength(s.degree(), c, count, 0, 1, s.rational(), 256);
  }
  const double total = at[k - 1];
  // Segment lengths 1 and 3 give the knots 0, 0.25 and 1. A curve with practically no length gets
  // 0, 1, 2 and so on, because dividing by its total would be meaningless.
  for (int i = 0; i < k; ++i) s.knot(i).value = total < xAccuracy ? double(i) : at[i] / total;
  return true;
}

bool SplineC1Params(Spline& s) {
  if (!s.evaluable() || s.k_count() <= 2 || s.degree() < 2) return false;
  // MakeC1Knots keeps the first interval and those after corners, so they must already be in
  // proportion to length. Its scaling changes the total, which is why the remapping comes last.
  SplineArcParams(s);
  MakeC1Knots(s);
  return RemapKnots(s, 0, 1);
}

bool MakeC1Knots(Spline& s) {
  if (!s.is_bezier() && (!KnotStructureOk(s) || !BSpline_to_Bezier(s, false))) return false;
  const int d = s.degree();
  const int32_t n = s.k_count();
  if (d < 1 || n < 2) return false;
  // In Bezier form the join at knot i is control point i x d; the curve's derivative there is
  // d x leg / interval on either side, so equal directions become equal derivatives when the
  // intervals keep the ratio of the legs. Earlier joins change the intervals before later ones.
  std::vector<double> interval(size_t(n - 1));
  for (int32_t i = 0; i + 1 < n; ++i) interval[size_t(i)] = s.knot(i + 1).value - s.knot(i).value;
  for (int32_t i = 1; i + 1 < n; ++i) {
    const Ctrl& p = s.ctrl(i * d - 1);
    const Ctrl& q = s.ctrl(i * d);
    const Ctrl& r = s.ctrl(i * d + 1);
    const TPt3d before{q.x - p.x, q.y - p.y, q.z - p.z}, after{r.x - q.x, r.y - q.y, r.z - q.z};
    const double lb = before.length(), la = after.length();
    // Without a leg on both sides there is no direction to match, so the interval stays as it was.
    if (lb < kTiny || la < kTiny) continue;
    const TPt3d cross = Cross(before * (1 / lb), after * (1 / la));
    // The squared sine of the angle between the legs: above about 1.7e-5 in the sine the join is a
    // corner, which no choice of knots can smooth.
    if (Dot(cross, cross) > 3e-10) continue;
    // With a previous interval of 0.5 and legs of 1 and 3 the new interval is 1.5, and both sides
    // give d x 2: 1 / 0.5 and 3 / 1.5.
    interval[size_t(i)] = interval[size_t(i - 1)] * (la / lb);
  }
  // Rebuilt from the first knot, which does not move; the later ones shift with the intervals
  // before them.
  for (int32_t i = 0; i + 1 < n; ++i) s.knot(i + 1).value = s.knot(i).value + interval[size_t(i)];
  return true;
}

bool RemapKnots(Spline& s, double a, double b) {
  const int k = s.k_count();
  if (k < 2) return false;
  const double k0 = s.knot(0).value, kl = s.knot(k - 1).value;
  if (!(kl - k0 > 0)) return false;
  // Knots 2, 3, 6 mapped to 0 to 1 have d = 0.25 and become 0, 0.25, 1.
  const double d = (b - a) / (kl - k0);
  if (std::fabs(k0 - a) < kEnd && std::fabs(d - 1) < kEnd) return true;
  for (int i = 0; i < k; ++i) s.knot(i).value = a + d * (s.knot(i).value - k0);
  // Set outright so that rounding cannot leave the last knot just beside b.
  s.knot(k - 1).value = b;
  return true;
}

int SampleBySpacing(const Spline& s, double x, std::vector<TPt3d>& out) {
  out.clear();
  if (!s.evaluable() || !(x > 0)) return 0;
  const int segs = SegmentCount(s);
  std::vector<int> per(segs, 0);
  long long total = 0;
  for (int i = 0; i < segs; ++i) {
    int count = 0;
    const Ctrl* c = Segment(s, i, count);
    const double l = BezierLength(s.degree(), c, count, 0, 1, s.rational(), 16);
    // Rounded up, so the average spacing does not exceed x by this measured length: 10 at spacing
    // 3 makes 4 pieces. A segment of no length gets 0 pieces and is skipped below.
    const double n = std::ceil(l / x);
    // A spacing far below the curve's size would ask for more points than memory holds.
    if (!(n < 1e7)) return 0;
    per[i] = int(n);
    total += per[i];
  }
  if (total == 0) return 0;
  out.reserve(size_t(total + 1));
  for (int i = 0; i < segs; ++i) {
    if (per[i] == 0) continue;
    int count = 0;
    const Ctrl* c = Segment(s, i, count);
    std::vector<TPt3d> pts(per[i] + 1);
    BezierSample(s.degree(), s.rational(), c, count, per[i] + 1, pts.data(), per[i] + 1);
    // Each segment starts where the previous segment's last sample was written.
    if (!out.empty()) out.pop_back();
    out.insert(out.end(), pts.begin(), pts.end());
  }
  return int(out.size());
}

namespace {

// What stays fixed during one BezSegs recursion. The pointers are borrowed from the call, and k is
// the number of derivatives wanted per sample.
struct SegsState {
  const Ctrl* ctrl;
  int count, degree, k;
  bool rational;
  double tolSq;
  std::vector<BezSample>* out;
};

// Weighted control points of the part [a, b] of one segment, by two de Casteljau cuts.
void SubSegment(const Ctrl* ctrl, int degree, bool rational, double a, double b,
                double (*h)[4]) {
  double w[kBezierMaxDegree + 1][4];
  for (int i = 0; i <= degree; ++i) {
    const double wt = rational ? ctrl[i].w : 1.0;
    w[i][0] = ctrl[i].x * wt, w[i][1] = ctrl[i].y * wt, w[i][2] = ctrl[i].z * wt, w[i][3] = wt;
  }
  // The cut at b keeps [0, b]: the first point of every de Casteljau level.
  for (int r = 0; r <= degree; ++r) {
    for (int k = 0; k < 4; ++k) h[r][k] = w[0][k];
    // Working in place is possible because step i reads entry i + 1 before that entry is
    // overwritten.
    for (int i = 0; i < degree - r; ++i)
      for (int k = 0; k < 4; ++k) w[i][k] = (1 - b) * w[i][k] + b * w[i + 1][k];
  }
  // The cut of that at a / b keeps its end: the last point of every level, in reverse.
  const double u = b > 0 ? a / b : 0;
  // The second cut works on the part [0, b], where a sits at a / b: for 0.25 to 0.5 that is u =
  // 0.5.
  for (int i = 0; i <= degree; ++i)
    for (int k = 0; k < 4; ++k) w[i][k] = h[i][k];
  for (int r = 0; r <= degree; ++r) {
    for (int k = 0; k < 4; ++k) h[degree - r][k] = w[degree - r][k];
    for (int i = 0; i < degree - r; ++i)
      for (int k = 0; k < 4; ++k) w[i][k] = (1 - u) * w[i][k] + u * w[i + 1][k];
  }
}

// Derivatives beyond st.k are not copied into the sample.
BezSample Sample(const SegsState& st, double t) {
  BezSample r;
  r.t = t;
  TPt3d d[3];
  BezierDerivs(st.ctrl, st.count, st.degree, st.rational, t, st.k, d, 3, false);
  r.p = d[0];
  if (st.k >= 1) r.d1 = d[1];
  if (st.k >= 2) r.d2 = d[2];
  return r;
}

// m is the sample halfway between a and b, handed down so that it is not evaluated twice. Only the
// end b is written, and the first half goes before the second, so out rises in t; the caller must
// have written the very first point. At depth 20 the chord is accepted whatever its deviation.
void SegsRecurse(const SegsState& st, const BezSample& a, const BezSample& b, const BezSample& m,
                 int depth) {
  if (depth < 20) {
    // The whole part between the chord's ends must lie near the chord segment, not only a few
    // samples near its line: a closed segment is not one zero-length chord.
    const double dev = BezierChordDeviation(st.ctrl, st.count, st.degree, st.rational, a.t, b.t,
                                            a.p, b.p);
    if (!(dev * dev < st.tolSq)) {
      const BezSample q1 = Sample(st, (a.t + m.t) / 2), q3 = Sample(st, (m.t + b.t) / 2);
      SegsRecurse(st, a, m, q1, depth + 1);
      SegsRecurse(st, m, b, q3, depth + 1);
      return;
    }
  }
  st.out->push_back(b);
}

}  // namespace

double SegmentDistanceSq(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const TPt3d d = b - a;
  const double len2 = Dot(d, d);
  // The clamp measures points beyond an end to that end: (5, 0) against the segment from (0, 0) to
  // (2, 0) gives 3 squared = 9. A segment of no length is treated as the point a.
  const double t = len2 > 0 ? std::clamp(Dot(p - a, d) / len2, 0.0, 1.0) : 0.0;
  const TPt3d q = a + d * t - p;
  return Dot(q, q);
}

// With positive weights the curve part lies in the hull of its own control points, so the farthest
// of these bounds the deviation from above. The bound can be generous: a quadratic whose middle
// point stands 2 above the chord returns 2 although the curve rises only to 1. Callers may
// therefore split more often than strictly needed.
double BezierChordDeviation(const Ctrl* ctrl, int count, int degree, bool rational, double a,
                            double b, const TPt3d& pa, const TPt3d& pb) {
  if (ctrl == nullptr || degree < 1 || degree > kBezierMaxDegree || count < degree + 1) return 0;
  double h[kBezierMaxDegree + 1][4];
  SubSegment(ctrl, degree, rational, a, b, h);
  double worst = 0;
  bool hull = true;
  for (int i = 0; i <= degree && hull; ++i) {
    // The hull property needs positive weights, and the division below needs a weight other than
    // zero.
    if (!(h[i][3] > 0)) {
      hull = false;
      break;
    }
    const TPt3d q{h[i][0] / h[i][3], h[i][1] / h[i][3], h[i][2] / h[i][3]};
    worst = std::max(worst, SegmentDistanceSq(q, pa, pb));
  }
  if (!hull) {
    // No convex hull to lean on: dense samples of the part.
    worst = 0;
    for (int i = 0; i <= 32; ++i) {
      TPt3d q;
      BezierDerivs(ctrl, count, degree, rational, a + (b - a) * i / 32, 0, &q, 1, false);
      worst = std::max(worst, SegmentDistanceSq(q, pa, pb));
    }
  }
  return std::sqrt(worst);
}

// Takes the parameters in either order and returns the worst deviation of the segments between
// them, all against the one chord pa-pb.
double SplineChordDeviation(const Spline& s, double t0, double t1, const TPt3d& pa,
                            const TPt3d& pb) {
  if (!s.evaluable()) return 0;
  int j0 = 0, j1 = 0;
  double u0 = 0, u1 = 0;
  if (!SplineFindSpan(s.k_count(), s.knots(), std::min(t0, t1), 0, j0, u0) ||
      !SplineFindSpan(s.k_count(), s.knots(), std::max(t0, t1), 0, j1, u1))
    return 0;
  const int n = s.degree();
  double worst = 0;
  for (int j = j0; j <= j1; ++j) {
    const double a = j == j0 ? u0 : 0, b = j == j1 ? u1 : 1;
    if (b < a) continue;
    worst = std::max(worst, BezierChordDeviation(s.ctrls() + j * n, s.c_count() - j * n, n,
                                                 s.rational(), a, b, pa, pb));
  }
  return worst;
}

int BezSegs(int degree, bool rational, const Ctrl* ctrl, int count, double x, int k,
            std::vector<BezSample>& out) {
  out.clear();
  // A sample has room for the first and second derivative only.
  if (k > 2) {
    OK_Alert("BezSegs: more than 2 derivatives not supported", "", "");
    return 0;
  }
  if (k < 0 || ctrl == nullptr || degree < 0 || degree > kBezierMaxDegree || count < degree + 1)
    return 0;
  const SegsState st{ctrl, count, degree, k, rational, x * x, &out};
  const BezSample a = Sample(st, 0), b = Sample(st, 1), m = Sample(st, 0.5);
  out.push_back(a);
  SegsRecurse(st, a, b, m, 0);
  // Counts chords, one fewer than the points: a straight segment returns 1 with 2 samples in out.
  return int(out.size()) - 1;
}

namespace {

// Working state of one flattening.
class Flattener {
 public:
  Flattener(const Spline& s, double x, std::vector<ParamPoint>& out, bool adjust)
      : s_(s), out_(out), tolSq_(x * x), adjust_(adjust) {}

  void Run() {
    out_.clear();
    TPt3d start;
    if (!Point(0, 0, start)) return;
    out_.push_back({0, start});
    last_ = start;
    // Degree 1 emits its chords without computing a midpoint, so mid_ needs a value from the
    // start.
    mid_ = start;
    const int segs = s_.k_count() - 1;
    for (int i = 0; i < segs; ++i) {
      span_ = i;
      FlattenSegment(0, 1);
    }
  }

 private:
  bool Point(int span, double t, TPt3d& p, TPt3d* tangent = nullptr) const {
    int count = 0;
    const Ctrl* c = Segment(s_, span, count);
    return BezierPointTangent(p, s_.degree(), c, count, t, s_.rational(), tangent, true);
  }

  void FlattenSegment(double b, double c) {
    start_ = last_;
    int count = 0;
    const Ctrl* ctrl = Segment(s_, span_, count);
    const int n = s_.degree();
    // A control polygon that turns back is cut into n + 1 equal ranges before any deviation test,
    // so a cubic starts with four ranges of a quarter each. The last range ends exactly at c,
    // because Emit recognises the curve's end by its parameter.
    if (n > 2 && CtrlTurnsBack(n, ctrl, count)) {
      const double step = (c - b) / (n + 1);
      for (int j = 0; j <= n; ++j) {
        const double from = b + j * step, to = j == n ? c : b + (j + 1) * step;
        start_ = last_;
        Point(span_, to, end_);
        Range(from, to, 0);
      }
      return;
    }
    Point(span_, c, end_);
    if (n <= 1) {
      Emit(end_, c);
      return;
    }
    Range(b, c, 0);
  }

  // Expects start_ and end_ to hold the curve points at a and b. mid_ is refreshed before the
  // test, so that an emitted chord comes with its own midpoint for TangentPoint.
  void Range(double a, double b, int depth) {
    const double m = (a + b) / 2;
    TPt3d mp;
    Point(span_, m, mp);
    mid_ = mp;
    int count = 0;
    const Ctrl* ctrl = Segment(s_, span_, count);
    const double dev =
        BezierChordDeviation(ctrl, count, s_.degree(), s_.rational(), a, b, start_, end_);
    if (dev * dev < tolSq_ || depth >= 20) {
      Emit(end_, b);
      return;
    }
    // The first half overwrites end_, so the far end is kept here and restored for the second
    // half.
    const TPt3d end = end_;
    end_ = mp;
    Range(a, m, depth + 1);
    start_ = mp;
    end_ = end;
    Range(m, b, depth + 1);
  }

  void Emit(const TPt3d& p, double local) {
    double sp = 0;
    SplineGlobalParam(s_.k_count(), s_.knots(), span_, local, sp);
    // The order here gives the order in out: the tangent point after the start, then the one
    // before the end, then the chord's end itself. A size of 1 means that only the start has been
    // written.
    if (adjust_ && out_.size() == 1 && span_ == 0) AdjustStart(p, local);
    if (adjust_ && span_ == s_.k_count() - 2 && local > 1 - kEnd && out_.size() >= 1)
      AdjustEnd(p, sp);
    out_.push_back({sp, p});
    last_ = p;
  }

  // lambda with base + lambda T - C' parallel to w, from the largest component of w x T.
  bool TangentPoint(const TPt3d& base, const TPt3d& w, const TPt3d& t, TPt3d& q) const {
    const TPt3d wt = Cross(w, t);
    TPt3d n = wt;
    if (!n.normalize(1.0, kTiny)) return false;
    TPt3d c = mid_ - n * Dot(mid_ - base, n);
    const TPt3d wc = Cross(w, c - base);
    int k = 0;
    // Dividing by the largest component avoids one that is near zero merely because of how the
    // plane lies.
    if (std::fabs(wt.y) > std::fabs(wt.x)) k = 1;
    if (std::fabs(wt.z) > std::fabs(k == 0 ? wt.x : wt.y)) k = 2;
    const double den = k == 0 ? wt.x : k == 1 ? wt.y : wt.z;
    const double num = k == 0 ? wc.x : k == 1 ? wc.y : wc.z;
    if (!(std::fabs(den) > kTiny)) return false;
    q = base + t * (num / den);
    return true;
  }

  void AdjustStart(const TPt3d& e, double local) {
    const TPt3d s = out_[0].pt;
    const TPt3d w = e - s;
    TPt3d p, t;
    if (!Point(0, 0, p, &t) || !t.normalize(1.0, kTiny)) return;
    const double wl = w.length();
    // The quotient is the sine of the angle between chord and unit tangent; when it is tiny the
    // chord already leaves along the tangent and no extra point is added.
    if (!(wl > kTiny) || !(Cross(w, t).length() / wl > xAccuracy)) return;
    TPt3d q;
    if (!TangentPoint(s, w, t, q)) return;
    const double ww = Dot(w, w);
    // The parameter follows the point's projection on the chord: a projection of 0.75 on a chord
    // of 4 gives 0.1875 of local. The clamp below keeps it between the neighbouring points'
    // parameters.
    const double ql = ww <= kTiny ? 0 : local * Dot(q - s, w) / ww;
    double sq = 0;
    SplineGlobalParam(s_.k_count(), s_.knots(), 0, std::clamp(ql, 0.0, local), sq);
    out_.push_back({sq, q});
  }

  void AdjustEnd(const TPt3d& e, double se) {
    const ParamPoint l = out_.back();
    // The chord is taken backwards from the end, whereas t still points forwards; lambda simply
    // comes out negative.
    const TPt3d d = l.pt - e;
    TPt3d p, t;
    if (!Point(span_, 1, p, &t) || !t.normalize(1.0, kTiny)) return;
    const double dl = d.length();
    if (!(dl > kTiny) || !(Cross(d, t).length() / dl > xAccuracy)) return;
    TPt3d q;
    if (!TangentPoint(e, d, t, q)) return;
    const double dd = Dot(d, d);
    // The projection is measured from the end, so it is turned round: a point a quarter of the way
    // back from e gets 0.75 of the step from l.t to se.
    const double share = std::clamp(1 - Dot(q - e, d) / dd, 0.0, 1.0);
    out_.push_back({l.t + (se - l.t) * share, q});
  }

  const Spline& s_;
  std::vector<ParamPoint>& out_;
  double tolSq_;
  bool adjust_;
  // Point, Range and Emit read the segment from here, so it must be set before FlattenSegment is
  // called.
  int span_ = 0;
  // last_ is the point emitted last, start_ and end_ are the ends of the chord under test, and
  // mid_ is the latest midpoint.
  TPt3d last_, start_, end_, mid_;
};

}  // namespace

bool FlattenSpline(const Spline& s, double x, std::vector<ParamPoint>& out, bool adjustEnds) {
  out.clear();
  // The tolerance must be positive; zero, negative values and NaN are refused with out empty.
  if (!s.evaluable() || !(x > 0)) return false;
  Flattener(s, x, out, adjustEnds).Run();
  return !out.empty();
}
