/*
 * Cuts and rotates splines whose neighbouring Bezier segments share a control point: segment i of
 * degree d owns ctrl[i*d] to ctrl[i*d + d]. Each edit locates the segment and local parameter,
 * works on a copy and assigns it back only at the end, so a failed split leaves the caller's
 * spline alone. Knots and control points must always be removed or added together to keep that
 * form.
 */
#include "geometry/spline_trim.h"

#include "geometry/bezier.h"
#include "geometry/plane_geom.h"

#include <algorithm>
#include <cmath>

namespace {

// A parameter this close to 0 or 1 counts as the end itself, which avoids splitting off slivers.
constexpr double kLow = 1e-7, kHigh = 0.9999999;

bool BezierForm(const StoredSpline& s) {
  const int k = int(s.knots.size());
  // Degree 3 with 4 knots means 3 segments and 10 control points.
  return s.degree >= 1 && s.degree <= kBezierMaxDegree && k >= 2 &&
         int(s.ctrl.size()) == s.degree * (k - 1) + 1;
}

bool Locate(const StoredSpline& s, double t, int& seg, double& local) {
  return SplineFindSpan(int(s.knots.size()), s.knots.data(), t, kLow, seg, local);
}

// Keeps [u, 1] of the segment starting at ctrl[first].
bool KeepRight(StoredSpline& s, int first, double u) {
  return BezierSplitRight(s.ctrl.data() + first, s.degree + 1, u, s.degree, s.flags & 1);
}
// Keeps [0, v]: the reversed points split at 1 - v, reversed back.
bool KeepLeft(StoredSpline& s, int first, double v) {
  Ctrl* c = s.ctrl.data() + first;
  // Reversed points run the curve backwards: to keep [0, 0.25], the split at 0.75 keeps the far
  // quarter, and the second reversal restores the direction.
  std::reverse(c, c + s.degree + 1);
  const bool ok = BezierSplitRight(c, s.degree + 1, 1 - v, s.degree, s.flags & 1);
  std::reverse(c, c + s.degree + 1);
  return ok;
}

double Dist2(const Ctrl& c, const TPt3d& p, bool z) {
  const double dx = c.x - p.x, dy = c.y - p.y, dz = z ? c.z - p.z : 0;
  return dx * dx + dy * dy + dz * dz;
}

void Set(Ctrl& c, const TPt3d& p) {
  c.x = p.x;
  c.y = p.y;
  c.z = p.z;
}

}  // namespace

void SnapSplineEnds(StoredSpline& s, const TPt3d* start, const TPt3d* end, double tol) {
  if (s.ctrl.empty() || (!start && !end)) return;
  Ctrl& a = s.ctrl.front();
  Ctrl& b = s.ctrl.back();
  const TPt3d& p = start ? *start : *end;
  double da = Dist2(a, p, false), db = Dist2(b, p, false);
  // Ends above each other tie in plan. For ends (0,0,0) and (0,0,5) and the point (0,0,5), z makes
  // the distances 25 and 0, so the back end is taken.
  if (std::fabs(da - db) <= tol && std::fabs(a.z - b.z) > tol) {
    da = Dist2(a, p, true);
    db = Dist2(b, p, true);
  }
  const bool nearStart = da <= db;
  if (start) {
    Set(nearStart ? a : b, *start);
    if (end) Set(nearStart ? b : a, *end);
  } else {
    Set(nearStart ? a : b, *end);
  }
}

bool TrimSplineRange(StoredSpline& s, const double* t0p, const double* t1p, const TPt3d* start,
                     const TPt3d* end, double tol) {
  double t0 = t0p ? *t0p : 0, t1 = t1p ? *t1p : 1;
  if (!std::isfinite(t0) || !std::isfinite(t1) || !BezierForm(s)) return false;
  if (t0 > t1) std::swap(t0, t1);
  // The whole range needs no split; only the ends are snapped, and the closed and periodic flags
  // stay.
  if (t0 < kLow && t1 > kHigh) {
    SnapSplineEnds(s, start, end, tol);
    return true;
  }
  StoredSpline w = s;  // the caller's spline stays as it was when a split fails
  const int d = w.degree;
  int k = int(w.knots.size());
  // a and b are the first and last segments kept; u and v are the cuts inside them.
  int a = 0, b = k - 2;
  double u = 0, v = 1;
  if (t0 > kLow && !Locate(w, t0, a, u)) return false;
  if (t1 < kHigh && !Locate(w, t1, b, v)) return false;
  if (t0 > kLow) {
    // A cut at the far end of a segment is moved to the start of the next one.
    if (a < k - 2 && u > kHigh) {
      ++a;
      u = 0;
    }
    if (a > 0) {
      w.knots.erase(w.knots.begin(), w.knots.begin() + a);
      // With d = 3 and a = 2, six points go; the shared seventh becomes the new first point.
      w.ctrl.erase(w.ctrl.begin(), w.ctrl.begin() + size_t(a) * d);
      b -= a;
      k -= a;
    }
  }
  if (t1 < kHigh) {
    if (b > 0 && v < kLow) {
      --b;
      v = 1;
    }
    if (b < k - 2) {
      w.knots.resize(size_t(b) + 2);
      w.ctrl.resize(size_t(d) * (b + 1) + 1);
      k = b + 2;
    }
  }
  if (t0 > kLow && u > 0) {
    if (!KeepRight(w, 0, u)) return false;
    w.knots[0].value = w.knots[0].value + (w.knots[1].value - w.knots[0].value) * u;
    // When both cuts share a segment, v must be measured on what is left of it: u = 0.2 and v =
    // 0.6 give 0.5. The test avoids dividing by almost 0.
    if (b == 0) v = 1 - u < 1e-15 ? 0 : (v - u) / (1 - u);
  }
  if (t1 < kHigh && v < 1) {
    if (!KeepLeft(w, d * (k - 2), v)) return false;
    // Interpolates back from the last knot: values 6 and 10 with v = 0.25 give 7.
    w.knots[k - 1].value = w.knots[k - 1].value + (w.knots[k - 2].value - w.knots[k - 1].value) * (1 - v);
  }
  SnapSplineEnds(w, start, end, tol);
  w.flags &= ~kSplineTrimClears;
  s = std::move(w);
  return true;
}

bool ReseatClosedSpline(StoredSpline& s, double t, double tol) {
  (void)tol;
  if (!(s.flags & kCurveClosed) || !BezierForm(s) || !std::isfinite(t)) return false;
  StoredSpline w = s;
  const int d = w.degree;
  int k = int(w.knots.size());
  int seg = 0;
  double u = 0;
  if (!Locate(w, t, seg, u)) return false;
  int e = seg;
  if (u > kHigh) {
    // The far end of the last segment is the closing point, which is the start again, so nothing
    // needs rotating.
    e = seg + 1 >= k - 1 ? 0 : seg + 1;
  } else if (u > kLow) {
    const double value = w.knots[seg].value + (w.knots[seg + 1].value - w.knots[seg].value) * u;
    std::vector<Ctrl> left(w.ctrl.begin() + size_t(seg) * d, w.ctrl.begin() + size_t(seg) * d + d + 1);
    std::vector<Ctrl> right = left;
    StoredSpline tmp;
    tmp.degree = w.degree;
    tmp.flags = w.flags;
    tmp.ctrl = left;
    if (!KeepLeft(tmp, 0, u)) return false;
    left = tmp.ctrl;
    tmp.ctrl = right;
    if (!KeepRight(tmp, 0, u)) return false;
    right = tmp.ctrl;
    // The segment's d + 1 points become the 2d + 1 points of its two halves.
    std::vector<Ctrl> pts(left);
    // Both halves contain the split point, so the second copy is skipped.
    pts.insert(pts.end(), right.begin() + 1, right.end());
    w.ctrl.erase(w.ctrl.begin() + size_t(seg) * d, w.ctrl.begin() + size_t(seg) * d + d + 1);
    w.ctrl.insert(w.ctrl.begin() + size_t(seg) * d, pts.begin(), pts.end());
    // One more knot goes with the d extra points, so the copy stays in Bezier form.
    w.knots.insert(w.knots.begin() + seg + 1, Knot{value, double(d)});
    ++k;
    e = seg + 1;
  }
  if (e == 0) {
    s = std::move(w);
    return true;
  }
  const double f = w.knots[0].value, g = w.knots[k - 1].value, h = w.knots[e].value;
  std::vector<Knot> knots;
  for (int i = e; i < k; ++i) knots.push_back({w.knots[i].value + f - h, w.knots[i].mult});
  // Knots 0, 4, 10 reseated at 4 become 0, 6, 10: the tail moves down by 4, the head up by 6. Knot
  // 0 is left out because the old last knot already stands for the same point.
  for (int i = 1; i <= e; ++i) knots.push_back({w.knots[i].value + g - h, w.knots[i].mult});
  const int n = int(w.ctrl.size());
  std::vector<Ctrl> ctrl(w.ctrl.begin() + size_t(e) * d, w.ctrl.end());
  // Point 0 is skipped, as it coincides with the last point of a closed curve; the total stays n.
  ctrl.insert(ctrl.end(), w.ctrl.begin() + 1, w.ctrl.begin() + size_t(e) * d + 1);
  if (int(ctrl.size()) != n || int(knots.size()) != k) return false;
  w.knots = std::move(knots);
  w.ctrl = std::move(ctrl);
  s = std::move(w);
  return true;
}

namespace {
template <typename T>
bool NotIn(const TPt3d& p, const T* list, int32_t count) {
  // A null list counts as empty, whatever count says.
  for (int32_t i = 0; list && i < count; ++i) {
    if (std::fabs(list[i].x - p.x) <= xAccuracy && std::fabs(list[i].y - p.y) <= xAccuracy &&
        std::fabs(list[i].z - p.z) <= xAccuracy)
      return false;
  }
  return true;
}
}  // namespace

bool PointNotInList(const TPt3d& p, const ParamPoint32* list, int32_t count) {
  return NotIn(p, list, count);
}
bool PointNotInList(const TPt3d& p, const ParamPoint40* list, int32_t count) {
  return NotIn(p, list, count);
}
