/*
 * Keeps a growable list of splines and edits splines at the level of knots and control points:
 * joining two end to end, appending spans, cutting at corners and separating coincident control
 * points. Cutting relies on Bezier form, where span i of degree p starts at control point i * p,
 * and hands its pieces to a SplineList. Neighbouring spans share one control point, which is why
 * joins drop a point and cuts duplicate one.
 */
#include "pathdata/curves/curve_assembly.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_util.h"

using Geom::Spline;

namespace {

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }
bool Same(const Ctrl& a, const Ctrl& b, double x) {
  return std::fabs(a.x - b.x) <= x && std::fabs(a.y - b.y) <= x && std::fabs(a.z - b.z) <= x;
}

}  // namespace

// ---- SplineList ----

int32_t SplineList::GrownCapacity(int32_t need) const {
  // Doubles from grow_, which must be positive for the loop to end: 16 with a need of 50 gives 64.
  // The 64-bit counter keeps the doubling itself from overflowing.
  int64_t c = grow_;
  while (c < need) c *= 2;
  return int32_t(c);
}

void SplineList::InsertCopies(int32_t a, int32_t b, const Spline* source) {
  if (b <= 0) return;
  a = std::clamp(a, 0, count());
  const int32_t need = count() + b;
  // A source inside the list is copied before the elements move.
  const Spline copy = source ? *source : Spline();
  if (cap_ < need) {
    cap_ = GrownCapacity(need);
    items_.reserve(size_t(cap_));
  }
  for (int32_t i = 0; i < b; ++i) {
    Spline fresh;
    if (source) {
      fresh = copy;
      fresh.make_own();
    }
    items_.insert(items_.begin() + a + i, std::move(fresh));
  }
}

int32_t SplineList::Append(const Spline& source, int32_t copies) {
  const int32_t at = count();
  InsertCopies(at, copies, &source);
  return at;
}

void SplineList::Resize(int32_t m, bool exact) {
  if (m < 0) m = 0;
  if (m < count()) items_.resize(size_t(m));
  int32_t cap = cap_;
  if (exact) cap = m;
  else if (cap < m) cap = GrownCapacity(m);
  if (cap != cap_) {
    cap_ = cap;
    if (exact) {
      // reserve never shrinks a vector, so an exact size moves the elements into a new one.
      std::vector<Spline> moved;
      moved.reserve(size_t(cap));
      for (Spline& s : items_) moved.push_back(std::move(s));
      items_.swap(moved);
    } else {
      items_.reserve(size_t(cap));
    }
  }
  while (count() < m) items_.emplace_back();
}

// ---- Joining and appending ----

void ScaleWeights(int32_t n, Ctrl* ctrl, double factor) {
  for (int32_t i = 1; i < n; ++i) ctrl[i].w *= factor;
}

// Appends src to d and consumes src. The first point of src is dropped in favour of d's last, so
// the two must already meet; this is not checked. On false, d is unchanged.
bool JoinSpline(Spline&& src, Spline& d) {
  Spline s(std::move(src));
  s.make_own();
  if (s.k_count() < 1 || s.c_count() < 1 || d.k_count() < 1 || d.c_count() < 1) return false;
  if (s.degree() != d.degree()) {
    Spline& low = s.degree() < d.degree() ? s : d;
    const int q = std::max(s.degree(), d.degree());
    Spline raised = low;
    if (!ElevateDegree(raised, q)) return false;
    low = std::move(raised);
  }
  for (int i = 0; i < s.c_count(); ++i)
    if (std::fabs(s.ctrl(i).w) <= 1e-12) s.ctrl(i).w = 1;
  const double w0 = s.ctrl(0).w;
  // A common factor on all weights keeps the shape. If d ends with weight 2 and s has 0.5, 1, 0.5,
  // the factor is 4 and the points copied below get 4 and 2.
  ScaleWeights(s.c_count(), s.ctrls(), d.ctrl(d.c_count() - 1).w / w0);

  const int nd = d.c_count(), kd = d.k_count();
  // Continues d's parameter without a gap: if d ends at 5 and s starts at 2, a knot at 4 in s
  // lands at 7.
  const double shift = d.knot(kd - 1).value - s.knot(0).value;
  d.resize_ctrl(nd + s.c_count() - 1);
  for (int i = 1; i < s.c_count(); ++i) d.ctrl(nd + i - 1) = s.ctrl(i);
  d.resize_knots(kd + s.k_count() - 1);
  for (int i = 1; i < s.k_count(); ++i) {
    Knot k = s.knot(i);
    k.value += shift;
    d.knot(kd + i - 1) = k;
  }
  if (s.rational()) d.set_rational(true);
  d.set_closed(false);
  if (Same(d.ctrl(0), d.ctrl(d.c_count() - 1), xAccuracy)) {
    TPt3d te, ts;
    if (d.try_tangent(1, te) && d.try_tangent(0, ts)) {
      const TPt3d c = Cross(te, ts);
      // The dot product rejects opposite tangents, whose cross product is also near zero, so a
      // cusp at the seam stays open.
      if (Dot(c, c) <= 0.000304586475188836 && Dot(te, ts) > 0) d.set_closed(true);
    }
  }
  CBox3d box = d.get_bbox();
  const CBox3d& sb = s.get_bbox();
  if (!sb.IsEmpty()) {
    box.AddPoint(sb.min);
    box.AddPoint(sb.max);
  }
  d.set_bbox(box);
  return true;
}

void AppendKnot(Spline& s, const Knot& k) {
  const int32_t n = s.k_count();
  if (n >= s.knot_capacity()) s.set_knot_capacity(n + 16);
  s.set_knot_count(n + 1);
  s.knot(n) = k;
}

void AppendCtrlPoint(Spline& s, const Ctrl& c) {
  const int32_t n = s.c_count();
  if (n >= s.ctrl_capacity()) s.set_ctrl_capacity(n + 64);
  s.set_ctrl_count(n + 1);
  s.ctrl(n) = c;
}

// Only the first call uses q[0]; later calls take s's last point as the start, so q[0] has to
// match it. One call gives 2 knots and 4 points, two give 3 and 7.
void AppendCubicSegment(Spline& s, const TPt3d q[4], double h) {
  if (s.k_count() <= 0) {
    AppendKnot(s, {0, 3});
    AppendCtrlPoint(s, {q[0].x, q[0].y, q[0].z, 1});
  }
  AppendKnot(s, {s.knot(s.k_count() - 1).value + h, 3});
  for (int i = 1; i < 4; ++i) AppendCtrlPoint(s, {q[i].x, q[i].y, q[i].z, 1});
}

// ---- Cutting ----

void ExtractPiece(const Spline& s, int32_t ka, int32_t kb, int32_t ca, int32_t cd,
                  SplineList& out) {
  if (ka < 0 || kb >= s.k_count() || kb < ka || ca < 0 || cd >= s.c_count() || cd < ca) return;
  Spline piece;
  piece.set_degree(s.degree());
  piece.set_spline_flags(s.spline_flags() & ~uint32_t(Geom::kSplineClosed | Geom::kSplinePeriodic));
  piece.resize_knots(kb - ka + 1);
  piece.resize_ctrl(cd - ca + 1);
  for (int32_t i = ka; i <= kb; ++i) piece.knot(i - ka) = s.knot(i);
  for (int32_t i = ca; i <= cd; ++i) piece.ctrl(i - ca) = s.ctrl(i);
  // The box of the whole spline is reused, so it may be larger than the piece.
  piece.set_bbox(s.get_bbox());
  const int32_t at = out.count();
  out.Resize(at + 1, false);
  out[at].swap(piece);
}

// Only interior knots are tested, not the ends. When nothing is cut, out stays empty and the
// caller still has s as the whole.
void SplitAtCorners(const Spline& s, SplineList& out, double x) {
  out.Clear();
  const int p = s.degree();
  if (!s.is_bezier() || p < 1) return;
  // Squared to match LineDistanceSq, with a floor equal to a distance of 1e-5.
  const double a = std::max(x * x, 1e-10);
  int32_t prevKnot = 0, prevCtrl = 0;
  bool cut = false;
  for (int i = 1; i < s.k_count() - 1; ++i) {
    const int c = i * p;
    bool corner = p == 1;
    if (!corner) {
      // Neighbours that coincide with the corner candidate give no direction, so the search steps
      // past them.
      int g = c - 1, h = c + 1;
      while (g >= 0 && Same(s.ctrl(g), s.ctrl(c), x)) --g;
      while (h < s.c_count() && Same(s.ctrl(h), s.ctrl(c), x)) ++h;
      corner = g >= 0 && h < s.c_count() &&
               LineDistanceSq(Xyz(s.ctrl(c)), Xyz(s.ctrl(g)), Xyz(s.ctrl(h))) > a;
    }
    if (!corner) continue;
    ExtractPiece(s, prevKnot, i, prevCtrl, c, out);
    prevKnot = i;
    prevCtrl = c;
    cut = true;
  }
  if (cut) ExtractPiece(s, prevKnot, s.k_count() - 1, prevCtrl, s.c_count() - 1, out);
}

bool SpreadCoincidentCtrl(int32_t n, Ctrl* ctrl, double x, bool* mixed) {
  if (mixed) *mixed = false;
  if (ctrl == nullptr || n < 2) return false;
  const bool first = Same(ctrl[0], ctrl[1], x);
  bool isMixed = false;
  for (int32_t i = 1; i + 1 < n; ++i)
    if (Same(ctrl[i], ctrl[i + 1], x) != first) {
      isMixed = true;
      break;
    }
  // When every neighbouring pair agrees nothing moves, and the result tells whether they all
  // coincide.
  if (!isMixed) return first;
  if (mixed) *mixed = true;
  auto spread = [x](const TPt3d& from, const TPt3d& to) {
    const TPt3d d = to - from;
    const double l = d.length();
    const double f = l > 0 ? std::min(x / 2, l / 2) / l : 0;
    return from + d * f;
  };
  int32_t j = 1;
  while (j < n && Same(ctrl[j], ctrl[0], x)) ++j;
  if (j == n) return false;
  // The first and last points never move. With x 0.01, three points at 0 and the next at 1 along
  // X, points 1 and 2 go to 0.005 here, and the loop below then pulls point 1 back to 0.0025.
  if (j > 1) {
    const TPt3d p = spread(Xyz(ctrl[0]), Xyz(ctrl[j]));
    for (int32_t i = 1; i < j; ++i) ctrl[i].x = p.x, ctrl[i].y = p.y, ctrl[i].z = p.z;
  }
  for (int32_t k = 2; k < n; ++k) {
    if (!Same(ctrl[k - 1], ctrl[k], x)) continue;
    const TPt3d pk = Xyz(ctrl[k]);
    const TPt3d p = spread(pk, Xyz(ctrl[k - 2]));
    ctrl[k - 1].x = p.x, ctrl[k - 1].y = p.y, ctrl[k - 1].z = p.z;
  }
  return true;
}
