/*
 * Cuts and re-seams splines held as chains of Bezier segments in which neighbours share an end
 * control point. Both entry points copy the segments they need into separate control lists, split
 * the ones a cut falls in, and hand the lists with their new knot values to one rebuild step that
 * writes the spline back. Knots are spaced by the original parameter widths, so what is kept of
 * the curve keeps its speed.
 */
#include "pathdata/curves/curve_trim.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using Geom::Spline;

namespace {

constexpr double kEnd = 1e-7;

using Seg = std::vector<Ctrl>;

// Segment j begins at control j * p because neighbours share a point; for degree 3, segment 2 is
// controls 6 to 9.
Seg SegmentOf(const Spline& s, int j) {
  const int p = s.degree();
  return Seg(s.ctrls() + j * p, s.ctrls() + j * p + p + 1);
}

// [t, 1] of a segment.
void KeepRight(Seg& g, double t, int p, bool rational) {
  if (t > 0) BezierSplitRight(g.data(), p + 1, t, p, rational);
}
// [0, t] of a segment.
void KeepLeft(Seg& g, double t, int p, bool rational) {
  if (t >= 1) return;
  // The split keeps the right part only, so the polygon is reversed, cut and reversed back: [0,
  // 0.25] is what remains of the reversed segment after a cut at 0.75.
  std::reverse(g.begin(), g.end());
  BezierSplitRight(g.data(), p + 1, 1 - t, p, rational);
  std::reverse(g.begin(), g.end());
}

// Needs one more knot than segments. After the first segment the leading control is skipped as a
// repeat of the previous end, so two cubic segments give 7 controls.
void Rebuild(Spline& s, const std::vector<Seg>& segs, const std::vector<double>& knots) {
  const int p = s.degree();
  s.resize_knots(int32_t(knots.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = {knots[i], double(p)};
  s.resize_ctrl(int32_t(segs.size()) * p + 1);
  int at = 0;
  for (size_t i = 0; i < segs.size(); ++i)
    for (int k = i == 0 ? 0 : 1; k <= p; ++k) s.ctrl(at++) = segs[i][size_t(k)];
}

void SetXyz(Ctrl& c, const TPt3d& p) {
  c.x = p.x;
  c.y = p.y;
  c.z = p.z;
}

}  // namespace

bool SplineTrimEnds(Spline& s, double t0, double t1, const TPt3d* start, const TPt3d* end,
                    double) {
  if (!s.evaluable() || !std::isfinite(t0) || !std::isfinite(t1)) return false;
  if (t0 > t1) std::swap(t0, t1);
  t0 = std::clamp(t0, 0.0, 1.0);
  t1 = std::clamp(t1, 0.0, 1.0);
  if (!(t0 < kEnd && t1 > 1 - kEnd)) {
    const int p = s.degree();
    const bool rat = s.rational();
    const int kc = s.k_count();
    int i0 = 0, i1 = 0;
    double l0 = 0, l1 = 0;
    SplineFindSpan(kc, s.knots(), t0, kEnd, i0, l0);
    SplineFindSpan(kc, s.knots(), t1, kEnd, i1, l1);
    // A start on a knot begins the next span rather than ending the one before.
    if (l0 >= 1 && i0 + 1 < kc - 1) {
      ++i0;
      l0 = 0;
    }
    // With both parameters on one knot the start has moved to the next span while the end stayed
    // behind; the interval then shrinks to the start of that span.
    if (i1 < i0) {
      i1 = i0;
      l1 = 0;
    }
    const double k0 = s.knot(0).value, kl = s.knot(kc - 1).value;
    const double u0 = k0 + t0 * (kl - k0), u1 = k0 + t1 * (kl - k0);
    std::vector<Seg> segs;
    std::vector<double> knots{u0};
    for (int j = i0; j <= std::max(i0, i1); ++j) {
      Seg g = SegmentOf(s, j);
      if (j == i0 && j == i1) {
        KeepRight(g, l0, p, rat);
        // The first cut leaves [l0, 1] reparametrised to [0, 1], so the end has to be rescaled: l0
        // = 0.25 and l1 = 0.75 give 0.5 / 0.75 = 2/3.
        KeepLeft(g, l0 < 1 ? (l1 - l0) / (1 - l0) : 0, p, rat);
      } else if (j == i0) {
        KeepRight(g, l0, p, rat);
      } else if (j == i1) {
        KeepLeft(g, l1, p, rat);
      }
      segs.push_back(std::move(g));
      knots.push_back(j == std::max(i0, i1) ? u1 : s.knot(j + 1).value);
    }
    Rebuild(s, segs, knots);
  }
  if (start) SetXyz(s.ctrl(0), *start);
  if (end) SetXyz(s.ctrl(s.c_count() - 1), *end);
  s.calc_bbox();
  s.set_closed(false);
  s.set_periodic(false);
  return true;
}

bool SplineSetSeam(Spline& s, double t, double tol) {
  if (!s.closed() || !s.evaluable() || !std::isfinite(t)) return false;
  t -= std::floor(t);
  const int p = s.degree();
  const int kc = s.k_count(), spans = kc - 1;
  const double k0 = s.knot(0).value, kl = s.knot(kc - 1).value, range = kl - k0;
  const double u = k0 + t * range;
  int j = 0;
  while (j + 1 < spans && u >= s.knot(j + 1).value) ++j;
  // Snap onto a knot within the tolerance.
  bool onKnot = false;
  if (std::fabs(u - s.knot(j).value) <= tol * range) onKnot = true;
  else if (std::fabs(u - s.knot(j + 1).value) <= tol * range) {
    // The last knot of a closed curve is its start, so the modulo turns it into span 0.
    j = (j + 1) % spans;
    onKnot = true;
  }
  std::vector<Seg> order;
  std::vector<double> widths;
  const bool rat = s.rational();
  Seg left;
  double leftWidth = 0;
  int first = j;
  // A seam inside a span splits it in two: the right part opens the new curve and the left part is
  // held back to close it.
  if (!onKnot) {
    const double a = s.knot(j).value, b = s.knot(j + 1).value;
    const double local = (u - a) / (b - a);
    Seg right = SegmentOf(s, j);
    left = right;
    KeepRight(right, local, p, rat);
    KeepLeft(left, local, p, rat);
    order.push_back(right);
    widths.push_back(b - u);
    leftWidth = u - a;
    first = j + 1;
  }
  for (int k = 0; k < spans; ++k) {
    const int idx = (first + k) % spans;
    if (!onKnot && idx == j) break;
    if (onKnot && k > 0 && idx == j) break;
    order.push_back(SegmentOf(s, idx));
    widths.push_back(s.knot(idx + 1).value - s.knot(idx).value);
  }
  if (!onKnot) {
    order.push_back(left);
    widths.push_back(leftWidth);
  }
  std::vector<double> knots{k0};
  for (double w : widths) knots.push_back(knots.back() + w);
  // Summed widths may drift by rounding, so the last knot is set outright. Knots 0, 1, 3 with the
  // seam at 1 have widths 2, 1 and become 0, 2, 3.
  knots.back() = kl;
  Rebuild(s, order, knots);
  s.calc_bbox();
  return true;
}
