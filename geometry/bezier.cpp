/*
 * Evaluates, splits, differentiates and samples single Bezier segments, maps spline parameters to
 * spans and tests control polygons. Points come from a nested Bernstein sum, derivatives from the
 * same sum over forward differences, and rational derivatives from the quotient rule on weighted
 * points. Tangents come from a de Casteljau split instead, so that coincident control points can
 * be stepped over. No state is kept between calls, and routines that modify points work on a
 * private copy until they have succeeded.
 */
#include "geometry/bezier.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr double kSnapLow = 1e-7;
constexpr double kSnapHigh = 0.9999999;
constexpr double kTiny = 1e-15;

// Room for a cubic on the stack; higher degrees get a heap copy released on return.
class CtrlBuffer {
 public:
  explicit CtrlBuffer(int n) : data_(n <= 4 ? local_ : (heap_ = std::make_unique<Ctrl[]>(n)).get()) {}
  Ctrl* data() { return data_; }
  Ctrl& operator[](int i) { return data_[i]; }

 private:
  Ctrl local_[4];
  // Must stay declared before data_: members are initialised in declaration order, and the
  // initialiser of data_ assigns to this one.
  std::unique_ptr<Ctrl[]> heap_;
  Ctrl* data_;
};

bool SegmentOk(const Ctrl* ctrl, int count, int degree) {
  // count may exceed degree + 1, since a segment can be the start of a longer array; only the
  // first degree + 1 points are read.
  return ctrl != nullptr && degree >= 0 && degree <= kBezierMaxDegree && count >= degree + 1;
}

double Coord(const Ctrl& c, int i) { return i == 0 ? c.x : i == 1 ? c.y : i == 2 ? c.z : c.w; }
double& Coord(Ctrl& c, int i) { return i == 0 ? c.x : i == 1 ? c.y : i == 2 ? c.z : c.w; }

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }

// Nested Bernstein scheme on the first dims coordinates (dims <= 4, degree >= 1). Rational
// divides by the weight sum, returned in w; false when that sum is zero.
bool Scheme(const Ctrl* p, int n, double t, bool rational, int dims, double s[4], double& w) {
  const double u = 1.0 - t;
  double wsum = rational ? u * p[0].w : 1.0;
  const double f0 = rational ? wsum : u;
  for (int i = 0; i < dims; ++i) s[i] = f0 * Coord(p[0], i);
  std::int64_t binom = 1;
  double tp = 1.0;
  // Each pass adds the next Bernstein term and multiplies the whole sum by u, so earlier terms
  // gather their powers of u on the way. For n = 2 the sum goes from u*p0 to u*u*p0 + 2*t*u*p1,
  // and the last step adds t*t*p2; at t = 0.5 the factors are 0.25, 0.5 and 0.25.
  for (int j = 1; j < n; ++j) {
    binom = binom * (n - j + 1) / j;  // exact: C(n, j-1) * (n-j+1) is divisible by j
    tp *= t;
    double tau = static_cast<double>(binom) * tp;
    if (rational) {
      tau *= p[j].w;
      wsum = (wsum + tau) * u;
    }
    for (int i = 0; i < dims; ++i) s[i] = (s[i] + tau * Coord(p[j], i)) * u;
  }
  // The last term has binomial 1 and no factor u, so it stays outside the loop; tp goes from
  // t^(n-1) to t^n here.
  tp *= t;
  double tau = tp;
  if (rational) {
    tau *= p[n].w;
    wsum += tau;
  }
  for (int i = 0; i < dims; ++i) s[i] += tau * Coord(p[n], i);
  if (rational) {
    // isfinite also catches a NaN sum, which compares unequal to zero and would otherwise spread
    // into every coordinate.
    if (wsum == 0.0 || !std::isfinite(wsum)) return false;
    for (int i = 0; i < dims; ++i) s[i] /= wsum;
  }
  w = rational ? wsum : p[0].w;
  return true;
}

// Polynomial value of all four coordinates of a segment, with the end snap.
void Poly4(const Ctrl* p, int n, double t, bool snap, double out[4]) {
  if (n == 0 || (snap && t < kSnapLow)) {
    for (int i = 0; i < 4; ++i) out[i] = Coord(p[0], i);
    return;
  }
  if (snap && t > kSnapHigh) {
    for (int i = 0; i < 4; ++i) out[i] = Coord(p[n], i);
    return;
  }
  double w = 0;
  // With four dims the weight is combined like any other coordinate, so the separate w is dropped.
  // The result can be ignored because only a rational sum can fail.
  Scheme(p, n, t, false, 4, out, w);
}

// Value and derivatives 1..k of the polynomial segment on all four coordinates:
// derivative j is n(n-1)...(n-j+1) times the segment of the j-th forward differences.
void PolyDerivs4(const Ctrl* p, int n, double t, int k, bool snap, double out[][4]) {
  Poly4(p, n, t, snap, out[0]);
  CtrlBuffer work(n + 1);
  for (int i = 0; i <= n; ++i) work[i] = p[i];
  double factor = 1.0;
  for (int j = 1; j <= k; ++j) {
    // A polynomial of degree n has no derivative above the n-th, and the difference table has no
    // entries left to take.
    if (j > n) {
      for (int i = 0; i < 4; ++i) out[j][i] = 0.0;
      continue;
    }
    // Ascending m lets the differences be taken in place, because work[m + 1] still holds the
    // previous level when work[m] is replaced.
    for (int m = 0; m <= n - j; ++m)
      for (int i = 0; i < 4; ++i) Coord(work[m], i) = Coord(work[m + 1], i) - Coord(work[m], i);
    // The factor builds up over the passes: for a cubic it is 3, then 6, then 6.
    factor *= n - j + 1;
    Poly4(work.data(), n - j, t, snap, out[j]);
    for (int i = 0; i < 4; ++i) out[j][i] *= factor;
  }
}

// The first k ≥ 1 (or last k < n when fromEnd) control point whose x, y or z differs from the
// reference by more than 1e-15; -1 when none does.
int FirstDistinct(const Ctrl* p, int n, const Ctrl& ref, bool fromEnd) {
  auto differs = [&ref](const Ctrl& c) {
    return std::fabs(c.x - ref.x) > kTiny || std::fabs(c.y - ref.y) > kTiny ||
           std::fabs(c.z - ref.z) > kTiny;
  };
  if (fromEnd) {
    for (int k = n - 1; k >= 0; --k)
      if (differs(p[k])) return k;
  } else {
    for (int k = 1; k <= n; ++k)
      if (differs(p[k])) return k;
  }
  return -1;
}

}  // namespace

bool BezierEval(BezierResult& result, int dims, int degree, const Ctrl* ctrl, int count, double t,
                bool rational, bool snap) {
  result = {};
  if (!SegmentOk(ctrl, count, degree) || dims < 1 || dims > 4) return false;
  const Ctrl* whole = nullptr;
  if (degree == 0 || (snap && t < kSnapLow)) whole = &ctrl[0];
  else if (snap && t > kSnapHigh) whole = &ctrl[degree];
  // At an end every other Bernstein term vanishes, so the control point itself is the value and a
  // rational weight sum equals that point's own weight. Copying it avoids rounding, and dims is
  // not applied here.
  if (whole) {
    result = {whole->x, whole->y, whole->z, whole->w};
    return true;
  }
  double s[4] = {0, 0, 0, 0};
  double w = 0;
  const int combined = dims < 3 ? dims : 3;  // the fourth value is always the weight sum or w0
  if (!Scheme(ctrl, degree, t, rational, combined, s, w)) return false;
  result = {s[0], s[1], s[2], w};
  return true;
}

bool BezierSplitRight(Ctrl* ctrl, int count, double t, int degree, bool rational) {
  if (!SegmentOk(ctrl, count, degree)) return false;
  const int n = degree;
  const double u = 1.0 - t;
  // Work on a copy so that a zero weight sum leaves the caller's points as they were.
  CtrlBuffer p(n + 1);
  for (int i = 0; i <= n; ++i) p[i] = ctrl[i];
  // Each pass stops one point earlier than the last, so the points it leaves behind are already
  // final points of the right part. For x values 0, 2, 4 at t = 0.5, pass one gives 1, 3, 4 and
  // pass two gives 2, 3, 4: the curve point followed by the rest of the polygon.
  for (int r = 1; r <= n; ++r) {
    for (int k = 0; k <= n - r; ++k) {
      Ctrl& a = p[k];
      const Ctrl& b = p[k + 1];
      if (rational) {
        // The points are stored without their weight multiplied in, so each blend weights them,
        // sums and divides again; the sum becomes the new point's weight.
        const double wa = u * a.w, wb = t * b.w;
        const double w = wa + wb;
        if (w == 0.0 || !std::isfinite(w)) return false;
        a = {(wa * a.x + wb * b.x) / w, (wa * a.y + wb * b.y) / w, (wa * a.z + wb * b.z) / w, w};
      } else {
        a = {u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w};
      }
    }
  }
  for (int i = 0; i <= n; ++i) ctrl[i] = p[i];
  return true;
}

bool BezierDerivs(const Ctrl* ctrl, int count, int degree, bool rational, double t, int k,
                  TPt3d* out, int outCount, bool snap) {
  // This refusal leaves out untouched because its size cannot be relied on; the later ones happen
  // after k + 1 entries have been zeroed.
  if (out == nullptr || k < 0 || outCount < k + 1) return false;
  for (int j = 0; j <= k; ++j) out[j] = {};
  // The quotient formulas below are written out up to the third derivative, and the array a has
  // just four rows to match.
  if (!SegmentOk(ctrl, count, degree) || (rational && k > 3)) return false;
  const int n = degree;

  if (!rational) {
    double stackVals[4][4];
    std::unique_ptr<double[][4]> heapVals;
    double(*vals)[4] = stackVals;
    if (k > 3) vals = (heapVals = std::make_unique<double[][4]>(k + 1)).get();
    PolyDerivs4(ctrl, n, t, k, snap, vals);
    for (int j = 0; j <= k; ++j) out[j] = {vals[j][0], vals[j][1], vals[j][2]};
    return true;
  }

  // A = segment of the weighted points, w = segment of the weights, C = A / w.
  CtrlBuffer weighted(n + 1);
  for (int i = 0; i <= n; ++i) {
    const Ctrl& c = ctrl[i];
    weighted[i] = {c.w * c.x, c.w * c.y, c.w * c.z, c.w};
  }
  double a[4][4];
  PolyDerivs4(weighted.data(), n, t, k, snap, a);
  const double w = a[0][3];
  if (w == 0.0 || !std::isfinite(w)) {
    for (int j = 0; j <= k; ++j) out[j] = {};
    return false;
  }
  BezierResult pt;
  // Taking the point from BezierEval instead of dividing A by w makes a snapped end exactly the
  // control point and keeps both routines in agreement.
  if (!BezierEval(pt, 3, n, ctrl, count, t, true, snap)) return false;
  TPt3d A[4], d[4];
  double wd[4];
  for (int j = 0; j <= k; ++j) {
    A[j] = {a[j][0], a[j][1], a[j][2]};
    wd[j] = a[j][3];
  }
  d[0] = {pt.x, pt.y, pt.z};
  // Differentiating A = w * C by the product rule and solving for the highest derivative of C
  // gives these lines. The factors are binomial (1, 2, 1 and 1, 3, 3, 1), and each line needs the
  // lower derivatives already in d.
  if (k >= 1) d[1] = (A[1] - wd[1] * d[0]) * (1.0 / w);
  if (k >= 2) d[2] = (A[2] - 2.0 * wd[1] * d[1] - wd[2] * d[0]) * (1.0 / w);
  if (k >= 3) d[3] = (A[3] - 3.0 * wd[1] * d[2] - 3.0 * wd[2] * d[1] - wd[3] * d[0]) * (1.0 / w);
  for (int j = 0; j <= k; ++j) out[j] = d[j];
  return true;
}

bool BezierFirstDeriv(TPt3d& out, const Ctrl* ctrl, int count, int degree, bool rational, double t,
                      bool snap) {
  TPt3d d[2];
  // The array size passes the first check in BezierDerivs, so d is zeroed even when the segment is
  // refused and out becomes zero with it.
  const bool ok = BezierDerivs(ctrl, count, degree, rational, t, 1, d, 2, snap);
  out = d[1];
  return ok;
}

bool BezierSecondDeriv(TPt3d& out, const Ctrl* ctrl, int count, int degree, bool rational,
                       double t, bool snap) {
  TPt3d d[3];
  const bool ok = BezierDerivs(ctrl, count, degree, rational, t, 2, d, 3, snap);
  out = d[2];
  return ok;
}

bool BezierPointTangent(TPt3d& point, int degree, const Ctrl* ctrl, int count, double t,
                        bool rational, TPt3d* tangent, bool snap) {
  point = {};
  if (tangent) *tangent = {};
  if (!SegmentOk(ctrl, count, degree)) return false;
  const int n = degree;
  if (snap && (t < kSnapLow || t > kSnapHigh)) {
    const bool atStart = t < kSnapLow;
    const Ctrl& end = atStart ? ctrl[0] : ctrl[n];
    point = Xyz(end);
    if (tangent) {
      // The search runs inwards from the end in question, so doubled end points are stepped over.
      // If all points coincide with the end, the difference of last and first is used.
      const int k = FirstDistinct(ctrl, n, end, !atStart);
      if (k < 0) *tangent = Xyz(ctrl[n]) - Xyz(ctrl[0]);
      else *tangent = atStart ? Xyz(ctrl[k]) - point : point - Xyz(ctrl[k]);
    }
    return true;
  }
  // For t beyond the middle split the reversed copy at 1 - t: the short side keeps precision.
  const bool reversed = t > 0.5;
  CtrlBuffer p(n + 1);
  for (int i = 0; i <= n; ++i) p[i] = reversed ? ctrl[n - i] : ctrl[i];
  if (!BezierSplitRight(p.data(), n + 1, reversed ? 1.0 - t : t, n, rational)) return false;
  point = Xyz(p[0]);
  if (tangent) {
    const int k = FirstDistinct(p.data(), n, p[0], false);
    // p[0] is now the curve point, and the leg to the next distinct point is tangent there. On the
    // reversed copy (t = 0.8 is split at 0.2) that leg runs towards smaller t, so its sign is
    // turned.
    const TPt3d leg = k < 0 ? Xyz(p[n]) - point : Xyz(p[k]) - point;
    *tangent = reversed ? -leg : leg;
  }
  return true;
}

bool BezierToPowerBasis(int degree, int dims, const Ctrl* ctrl, int count, double* coeffs,
                        int coeffCount) {
  if (!SegmentOk(ctrl, count, degree) || dims < 1 || dims > 4 || coeffs == nullptr ||
      coeffCount < (degree + 1) * dims)
    return false;
  const int n = degree;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < dims; ++i) coeffs[j * dims + i] = Coord(ctrl[j], i);
  // After pass r, entry r holds the r-th difference of P_0.
  for (int r = 1; r <= n; ++r)
    for (int k = n; k >= r; --k)
      for (int i = 0; i < dims; ++i) coeffs[k * dims + i] -= coeffs[(k - 1) * dims + i];
  // The coefficient of t^j is C(n, j) times the j-th difference; the first and last binomials are
  // 1 and are skipped. Values 0, 1, 4 have the differences 0, 1, 2 and give 2t + 2t^2.
  std::int64_t binom = 1;
  for (int j = 1; j < n; ++j) {
    binom = binom * (n - j + 1) / j;
    for (int i = 0; i < dims; ++i) coeffs[j * dims + i] *= static_cast<double>(binom);
  }
  return true;
}

bool BezierSample(int degree, bool rational, const Ctrl* ctrl, int count, int sampleCount,
                  TPt3d* out, int outCount) {
  if (!SegmentOk(ctrl, count, degree)) return false;
  if (sampleCount <= 0) return true;
  if (out == nullptr || outCount < sampleCount) return false;
  if (sampleCount == 1) {
    out[0] = Xyz(ctrl[0]);
    return true;
  }
  // A single sample has returned above, so the divisor is at least 1; five samples step by 0.25.
  const double step = 1.0 / (sampleCount - 1);
  double t = 0.0;
  for (int i = 0; i < sampleCount; ++i, t += step) {
    BezierResult r;
    // t is a running sum and can miss 1 slightly through rounding; the snap then still returns the
    // last control point itself.
    if (!BezierEval(r, 3, degree, ctrl, count, t, rational, true)) return false;
    out[i] = {r.x, r.y, r.z};
  }
  return true;
}

bool SplineFindSpan(int knotCount, const Knot* knots, double s, double endTol, int& span,
                    double& local) {
  span = 0;
  local = 0.0;
  if (knots == nullptr || knotCount < 2) return false;
  const int m = knotCount - 1;
  // The end tests also clamp: an s below 0 gives the start of the first span and an s above 1 the
  // end of the last.
  if (s < endTol) return true;
  if (s > 1.0 - endTol) {
    span = m - 1;
    local = 1.0;
    return true;
  }
  // With knots 0, 1, 3 and s = 0.5, u is 1.5, the search stops at d = 2, and the result is span 1
  // with local 0.25. A value exactly on an inner knot belongs to the span that ends there.
  const double u = knots[0].value + s * (knots[m].value - knots[0].value);
  int d = 1;
  while (d < m && !(u <= knots[d].value)) ++d;
  span = d - 1;
  const double len = knots[d].value - knots[d - 1].value;
  // A span of zero length has no inner parameter, so its start is returned instead of dividing by
  // zero.
  local = len == 0.0 ? 0.0 : (u - knots[d - 1].value) / len;
  return true;
}

bool SplineGlobalParam(int knotCount, const Knot* knots, int span, double local, double& s) {
  s = 0.0;
  if (knots == nullptr || knotCount < 2 || span < 0 || span > knotCount - 2) return false;
  const double total = knots[knotCount - 1].value - knots[0].value;
  if (total == 0.0) return true;
  const double k0 = knots[span].value, k1 = knots[span + 1].value;
  // Undoes the mapping of SplineFindSpan: knots 0, 1, 3 with span 1 and local 0.25 give (1 + 0.5 -
  // 0) / 3 = 0.5.
  s = (k0 + local * (k1 - k0) - knots[0].value) / total;
  return true;
}

namespace {

bool NewtonCore(double g, double f, double h, double& correction) {
  // The second-order divisor h replaces f only when it has the same sign and is larger, so the
  // step is never longer than g / f. With g = 2 and f = 4, h = 8 gives 0.25, while h = 1 or h = -3
  // leaves 0.5.
  if (std::fabs(h) > std::fabs(f) && h * f > 0) f = h;
  if (f < kTiny) {
    correction = g;
    return false;
  }
  correction = g / f;
  return true;
}

}  // namespace

bool NewtonStep(const TPt3d& p, const TPt3d& c, const TPt3d& c1, const TPt3d& c2,
                double& correction) {
  const TPt3d d = p - c;
  const double f = Dot(c1, c1);
  // These are the slope of half the squared distance with its sign turned, the squared speed, and
  // the full second derivative, so g / h is the plain Newton step towards the minimum.
  return NewtonCore(Dot(d, c1), f, f - Dot(d, c2), correction);
}

bool NewtonStepXY(const TPt3d& p, const TPt3d& c, const TPt3d& c1, const TPt3d& c2,
                  double& correction) {
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double f = c1.x * c1.x + c1.y * c1.y;
  return NewtonCore(dx * c1.x + dy * c1.y, f, f - (dx * c2.x + dy * c2.y), correction);
}

bool CtrlPlanar(int count, const Ctrl* ctrl, double tol, TPt3d* normal) {
  if (normal) *normal = {0, 0, 1};
  if (count < 0 || (count > 0 && ctrl == nullptr)) return false;
  bool haveFirst = false, haveNormal = false;
  TPt3d first, n;
  for (int i = 1; i < count; ++i) {
    TPt3d leg = Xyz(ctrl[i]) - Xyz(ctrl[0]);
    if (!(leg.length() > kTiny)) continue;
    leg.normalize();
    if (!haveFirst) {
      first = leg;
      haveFirst = true;
    } else if (!haveNormal) {
      n = Cross(first, leg);
      // Both legs have unit length, so this is the sine of the angle between them. Nearly
      // collinear points do not fix the plane, as their cross product would give an unreliable
      // direction.
      if (n.length() > 5e-5) {
        n.normalize();
        haveNormal = true;
      }
    } else if (std::fabs(Dot(leg, n)) > tol) {
      // Both sides of the plane count: a point below it is as far off as one above.
      if (normal) *normal = n;
      return false;
    }
  }
  if (normal) {
    if (haveNormal) {
      *normal = n;
    } else if (haveFirst) {
      // Any perpendicular of the line will do; the y axis takes over when the line runs along x
      // and the first product nearly vanishes.
      TPt3d c = Cross(first, {1, 0, 0});
      if (!(c.length() > 5e-5)) c = Cross(first, {0, 1, 0});
      c.normalize();
      *normal = c;
    }
  }
  return true;
}

bool CtrlTurnsBack(int degree, const Ctrl* ctrl, int count) {
  if (!SegmentOk(ctrl, count, degree)) return false;
  bool haveLeg = false, haveCross = false;
  TPt3d prevLeg, prevCross;
  for (int k = 0; k < degree; ++k) {
    TPt3d leg = Xyz(ctrl[k + 1]) - Xyz(ctrl[k]);
    if (!(leg.length() > kTiny)) continue;
    leg.normalize();
    if (haveLeg) {
      TPt3d c = Cross(prevLeg, leg);
      // For unit legs the length is the sine of the turn, about one degree at this limit. Smaller
      // turns set no direction but still move prevLeg on.
      if (c.length() > 0.01745) {
        c.normalize();
        // Opposed cross products mean a left turn followed by a right turn: (0,0), (1,0), (1,1),
        // (2,1) gives +z and then -z.
        if (haveCross && Dot(c, prevCross) < 0) return true;
        prevCross = c;
        haveCross = true;
      }
    }
    prevLeg = leg;
    haveLeg = true;
  }
  return false;
}

bool CtrlIsRational(int count, const Ctrl* ctrl) {
  if (ctrl == nullptr || count < 2) return false;
  // Equal weights cancel out of the quotient whatever their size, so a segment whose weights are
  // all 2 counts as polynomial.
  for (int i = 1; i < count; ++i)
    if (std::fabs(ctrl[i].w - ctrl[0].w) > 5e-5) return true;
  return false;
}
