/*
 * Changes the knots and control points of a spline while keeping its shape, exactly or within a
 * tolerance. The expanded knot list has control points + degree - 1 entries, so a clamped end has
 * multiplicity p, not p + 1. In Bezier form joint k therefore sits at control point k * p, which
 * elevation, knot removal and segment dropping rely on. Conversion and insertion check the
 * structure first, work on vector copies and write back through Store, so a refused call leaves
 * the spline alone. RemoveKnots takes joints below multiplicity p, so steps that need Bezier form
 * belong before it or after a new conversion.
 */
#include "pathdata/curves/curve_bspline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "services/alerts.h"

using Geom::Spline;

namespace {

// Weighted combination a P + b Q of control points (homogeneous when rational).
Ctrl Blend(const Ctrl& p, const Ctrl& q, double alpha, bool rational) {
  if (!rational) {
    const double b = 1 - alpha;
    return {alpha * p.x + b * q.x, alpha * p.y + b * q.y, alpha * p.z + b * q.z,
            alpha * p.w + b * q.w};
  }
  // Each point counts by its weight: weights 1 and 3 at alpha 0.5 give a = 0.5, b = 1.5 and w = 2,
  // so the result lies three quarters of the way to q.
  const double a = alpha * p.w, b = (1 - alpha) * q.w;
  const double w = a + b;
  // A zero or overflowed weight sum cannot be divided out, so q is taken unchanged.
  if (w == 0 || !std::isfinite(w)) return q;
  return {(a * p.x + b * q.x) / w, (a * p.y + b * q.y) / w, (a * p.z + b * q.z) / w, w};
}

// Compares axis by axis and leaves the weights out; RemoveKnots tests those separately.
bool Near(const Ctrl& a, const Ctrl& b, double x) {
  return std::fabs(a.x - b.x) <= x && std::fabs(a.y - b.y) <= x && std::fabs(a.z - b.z) <= x;
}

// Boehm insertion of u with the expanded knots e, k the index in e of the last entry <= u and
// s the multiplicity u already has. The control array grows by one.
void InsertOne(std::vector<Ctrl>& P, const std::vector<double>& e, int p, double u, int k, int s,
               bool rational) {
  const int from = k - s + 1;
  P.insert(P.begin() + from, P[size_t(from)]);
  // Runs downwards because each result needs the old P[j - 1]; going up would blend points already
  // replaced. With e = 0,0,0,1,1,1, p = 3, u = 0.25 and s = 0, k is 2 and j takes 3, 2, 1, each
  // with alpha 0.75.
  for (int j = from; j >= k - p + 2; --j) {
    const double den = e[size_t(j - 1)] - e[size_t(j + p - 1)];
    const double alpha = den == 0 ? 0 : (u - e[size_t(j + p - 1)]) / den;
    P[size_t(j)] = Blend(P[size_t(j - 1)], P[size_t(j)], alpha, rational);
  }
}

int LastAtOrBelow(const std::vector<double>& e, double u) {
  int k = -1;
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i] <= u) k = int(i);
  return k;
}

void Store(Spline& s, const std::vector<Knot>& knots, const std::vector<Ctrl>& ctrl) {
  s.resize_knots(int32_t(knots.size()));
  s.resize_ctrl(int32_t(ctrl.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  for (size_t i = 0; i < ctrl.size(); ++i) s.ctrl(int(i)) = ctrl[i];
  s.calc_bbox();
}

}  // namespace

bool KnotStructureOk(const Spline& s) {
  const int p = s.degree();
  if (p < 1 || p > kBezierMaxDegree || s.k_count() < 2 || s.c_count() < 1) return false;
  double sum = 0;
  for (int i = 0; i < s.k_count(); ++i) {
    const Knot& k = s.knot(i);
    // A NaN multiplicity slips through both range tests and is caught by the floor comparison,
    // since NaN differs from itself.
    if (!std::isfinite(k.value) || k.mult < 0 || k.mult > p || k.mult != std::floor(k.mult))
      return false;
    if (i > 0 && k.value < s.knot(i - 1).value) return false;
    sum += k.mult;
  }
  // One cubic segment has two knots of multiplicity 3 and four control points: 3 + 3 = 4 + 3 - 1.
  return sum == double(s.c_count()) + p - 1;
}

bool BSpline_to_Bezier(Spline& s, bool endsOnly) {
  if (!KnotStructureOk(s)) {
    OK_Alert("Calculation error in BSpline_to_Bezier.", "", "");
    return false;
  }
  const int p = s.degree();
  const bool rational = s.rational();
  std::vector<Knot> K(s.knots(), s.knots() + s.k_count());
  std::vector<Ctrl> P(s.ctrls(), s.ctrls() + s.c_count());
  std::vector<double> e;
  s.expand_knots(e);
  // Domain ends: the knots at which p copies are reached from the front and from the back.
  int first = -1, last = -1;
  // An unclamped end needs several knots to gather p copies: with p = 3 and single knots the
  // domain starts at index 2.
  double run = 0;
  for (int i = 0; i < int(K.size()) && first < 0; ++i)
    if ((run += K[size_t(i)].mult) >= p) first = i;
  run = 0;
  for (int i = int(K.size()) - 1; i >= 0 && last < 0; --i)
    if ((run += K[size_t(i)].mult) >= p) last = i;
  if (first < 0 || last < 0 || last <= first) {
    OK_Alert("Calculation error in BSpline_to_Bezier.", "", "");
    return false;
  }
  const int mFirst = int(K[size_t(first)].mult), mLast = int(K[size_t(last)].mult);
  for (int l = first; l <= last; ++l) {
    if (endsOnly && l != first && l != last) continue;
    const double u = K[size_t(l)].value;
    while (K[size_t(l)].mult < p) {
      const int k = LastAtOrBelow(e, u);
      InsertOne(P, e, p, u, k, int(K[size_t(l)].mult), rational);
      K[size_t(l)].mult += 1;
      // The copy goes in right after the last entry <= u, so e stays sorted and the next pass
      // finds a k that counts it.
      e.insert(e.begin() + k + 1, u);
    }
  }
  if (last + 1 < int(K.size())) {
    K.resize(size_t(last + 1));
    if (mLast < p) P.resize(P.size() - size_t(p - mLast));
  }
  if (first > 0) {
    K.erase(K.begin(), K.begin() + first);
    if (mFirst < p) P.erase(P.begin(), P.begin() + (p - mFirst));
  }
  Store(s, K, P);
  return true;
}

int InsertKnotAt(Spline& s, double param, double e) {
  if (!KnotStructureOk(s) || !(param >= 0 && param <= 1) || !(e >= 0)) return -1;
  const int kc = s.k_count();
  const double k0 = s.knot(0).value, kl = s.knot(kc - 1).value;
  const double u = k0 + param * (kl - k0);
  // The end is settled first because the span test below excludes a u this close to the last knot.
  if (std::fabs(u - kl) <= e) return kc - 1;
  std::vector<double> E;
  s.expand_knots(E);
  const int p = s.degree();
  for (int k = 1; k < kc; ++k) {
    const double lo = s.knot(k - 1).value, hi = s.knot(k).value;
    // Lowering both bounds by e hands a u just below hi to the next span, which returns the
    // existing knot. With e = 0.01 and knots 0, 1, 2, u = 0.995 fails the first span and gives
    // index 1 from the second.
    if (!(lo - e <= u && u < hi - e)) continue;
    if (std::fabs(u - lo) <= e) return k - 1;
    std::vector<Knot> K(s.knots(), s.knots() + kc);
    std::vector<Ctrl> P(s.ctrls(), s.ctrls() + s.c_count());
    const int last = LastAtOrBelow(E, lo);
    // Here u lies strictly between two knots, so its multiplicity is 0 and the last entry at lo is
    // also the last one <= u.
    InsertOne(P, E, p, u, last, 0, s.rational());
    K.insert(K.begin() + k, Knot{u, 1});
    Store(s, K, P);
    return k;
  }
  return -1;
}

bool ElevateDegree(Spline& s, int q) {
  const int p0 = s.degree();
  if (q <= p0 || q > kBezierMaxDegree || !s.is_bezier() || p0 < 1) return false;
  const bool rational = s.rational();
  const int segs = s.k_count() - 1;
  std::vector<Ctrl> P(s.ctrls(), s.ctrls() + s.c_count());
  // Raises one degree per pass, mixing neighbouring points of each old segment by l / (c + 1). A
  // line from 0 to 3 becomes 0, 1.5, 3 and then 0, 1, 2, 3.
  for (int c = p0; c < q; ++c) {
    std::vector<Ctrl> R;
    R.reserve(size_t(segs * (c + 1) + 1));
    R.push_back(P[0]);
    for (int j = 0; j < segs; ++j) {
      const Ctrl* seg = &P[size_t(j * c)];
      for (int l = 1; l <= c; ++l)
        R.push_back(Blend(seg[l - 1], seg[l], double(l) / (c + 1), rational));
      R.push_back(seg[c]);
    }
    P.swap(R);
  }
  std::vector<Knot> K(s.knots(), s.knots() + s.k_count());
  for (Knot& k : K) k.mult = q;
  s.set_degree(q);
  Store(s, K, P);
  return true;
}

bool RemoveKnots(Spline& s, double x) {
  const int p = s.degree();
  if (p < 2 || s.k_count() < 3 || !s.is_bezier()) return false;
  const bool rational = s.rational();
  std::vector<Ctrl> P(s.ctrls(), s.ctrls() + s.c_count());
  std::vector<bool> gone(P.size(), false);
  bool any = false;
  // The tests below compare plain positions, which says something about a rational curve's
  // smoothness only while the weights around the joint agree.
  auto weightsAgree = [&](int j) {
    for (int d : {-1, 1, -2, 2}) {
      if ((d == 2 || d == -2) && p < 3) continue;
      if (std::fabs(P[size_t(j + d)].w - P[size_t(j)].w) > 5e-5) return false;
    }
    return true;
  };
  for (int k = 1; k < s.k_count() - 1; ++k) {
    const int j = k * p;
    if (rational && !weightsAgree(j)) continue;
    const double hL = s.knot(k).value - s.knot(k - 1).value;
    const double hR = s.knot(k + 1).value - s.knot(k).value;
    if (!(hL > 0) || !(hR > 0)) continue;
    const Ctrl &L1 = P[size_t(j - 1)], &R1 = P[size_t(j + 1)];
    if (p >= 3) {
      const Ctrl &L2 = P[size_t(j - 2)], &R2 = P[size_t(j + 2)];
      const double a = (hL + hR) / hL, b = hR / hL, c = (hL + hR) / hR, d = hL / hR;
      // A extends the leg from L2 to L1 by hR / hL of its length, B the leg from R2 to R1 by hL /
      // hR. Where they meet, that one point replaces L1, the joint and R1. For x = t^3 on knots 0,
      // 1, 2 the points around the joint are 0, 0, 1, 2, 4, so A = 0 and B = 2 * 2 - 4 = 0.
      const Ctrl A{a * L1.x - b * L2.x, a * L1.y - b * L2.y, a * L1.z - b * L2.z, P[size_t(j)].w};
      const Ctrl B{c * R1.x - d * R2.x, c * R1.y - d * R2.y, c * R1.z - d * R2.z, P[size_t(j)].w};
      if (Near(A, B, x)) {
        P[size_t(j)] = A;
        // Points are only marked here, so joint k stays at k * p and the next joint can still read
        // a neighbour that is due to go.
        gone[size_t(j - 1)] = gone[size_t(j + 1)] = true;
        s.knot(k).mult -= 2;
        any = true;
        continue;
      }
    }
    const double h = hL + hR;
    // At a C1 joint the point divides L1 to R1 as hL : hR; spans of 1 and 3 put it a quarter of
    // the way along.
    const Ctrl M{(hR * L1.x + hL * R1.x) / h, (hR * L1.y + hL * R1.y) / h,
                 (hR * L1.z + hL * R1.z) / h, 1};
    if (Near(P[size_t(j)], M, x)) {
      gone[size_t(j)] = true;
      s.knot(k).mult -= 1;
      any = true;
    }
  }
  if (any) {
    std::vector<Ctrl> kept;
    for (size_t i = 0; i < P.size(); ++i)
      if (!gone[i]) kept.push_back(P[i]);
    s.resize_ctrl(int32_t(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) s.ctrl(int(i)) = kept[i];
    s.calc_bbox();
  }
  // True even when no joint qualified and the spline is as before.
  return true;
}

void ClampMultiplicities(Spline& s) {
  const int p = s.degree();
  if (p < 0 || s.k_count() <= 0) return;
  std::vector<Ctrl> P(s.ctrls(), s.ctrls() + s.c_count());
  double before = 0;
  for (int i = 0; i < s.k_count(); ++i) {
    Knot& k = s.knot(i);
    const double d = std::floor(k.mult);
    if (d > p) {
      const int drop = int(d) - p;
      // before sums multiplicities already clamped, so the index fits the shortened P. With p = 3
      // and multiplicities 3, 5, 3 the second knot loses points 4 and 5, while point 3 stays as
      // the joint.
      const int from = int(before) + 1;
      if (from >= 0 && from < int(P.size())) {
        const int to = std::min(int(P.size()), from + drop);
        P.erase(P.begin() + from, P.begin() + to);
      }
      k.mult = p;
    }
    before += k.mult;
  }
  if (int(P.size()) != s.c_count()) {
    s.resize_ctrl(int32_t(P.size()));
    for (size_t i = 0; i < P.size(); ++i) s.ctrl(int(i)) = P[i];
    s.calc_bbox();
  }
}

void DropDegenerateSegments(Spline& s, double x) {
  const int p = s.degree();
  const int kc = s.k_count();
  if (p < 1 || kc < 2 || !s.is_bezier()) return;
  for (int i = 1; i < kc - 1; ++i)
    if (s.knot(i).mult < p) return;
  std::vector<bool> dropKnot(size_t(kc), false), dropCtrl(size_t(s.c_count()), false);
  int remaining = kc;
  for (int j = 0; j + 1 < kc; ++j) {
    const Ctrl& first = s.ctrl(j * p);
    bool flat = true;
    // Measured from the segment's first point, so that small steps cannot add up to a long segment
    // that still counts as flat.
    for (int l = 1; l <= p && flat; ++l) flat = Near(s.ctrl(j * p + l), first, x);
    // The segment's end knot goes and its first point stays, so a following segment takes over the
    // interval: knots 0, 1, 2 with a flat first segment become 0, 2. Requiring three remaining
    // knots leaves at least one segment.
    if (flat && remaining >= 3) {
      dropKnot[size_t(j + 1)] = true;
      for (int l = 1; l <= p; ++l) dropCtrl[size_t(j * p + l)] = true;
      --remaining;
    }
  }
  if (remaining == kc) return;
  std::vector<Knot> K;
  std::vector<Ctrl> P;
  for (int i = 0; i < kc; ++i)
    if (!dropKnot[size_t(i)]) K.push_back(s.knot(i));
  for (int i = 0; i < s.c_count(); ++i)
    if (!dropCtrl[size_t(i)]) P.push_back(s.ctrl(i));
  Store(s, K, P);
}
