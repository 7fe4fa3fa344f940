#include "solids/bi/spin_image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>


namespace bi {
namespace {

struct V3 {
  double x, y, z;
};
V3 Sub(const CBiPoint& a, const CBiPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Axis {
  CBiPoint P;
  V3 V;
  SpinPoint image(const V3& d) const {  // d = p - P
    const double a = Dot(d, V);
    const V3 q{d.x - a * V.x, d.y - a * V.y, d.z - a * V.z};
    return {a, std::sqrt(std::max(0.0, Dot(q, q)))};
  }
};

double Area(const std::vector<SpinPoint>& poly) {
  double s = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const SpinPoint& p = poly[i];
    const SpinPoint& q = poly[(i + 1) % poly.size()];
    s += p.a * q.r - q.a * p.r;
  }
  return 0.5 * s;
}

// The span of r over the facet's slice by the plane a = s across the axis. The slice is a segment
// (a corner, a stretch of an edge, or a chord between two edges); r is largest at one of its ends
// and smallest at the point nearest the axis. `a` holds the corners' own a, so a sample taken at a
// corner's a meets that corner exactly.
bool SliceSpan(const V3 d[3], const double a[3], double s, const Axis& ax, double* lo, double* hi) {
  V3 pts[6];
  int n = 0;
  for (int k = 0; k < 3; ++k)
    if (a[k] == s) pts[n++] = d[k];
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    if ((a[k] < s && s < a[j]) || (a[j] < s && s < a[k])) {
      const double t = (s - a[k]) / (a[j] - a[k]);
      pts[n++] = {d[k].x + t * (d[j].x - d[k].x), d[k].y + t * (d[j].y - d[k].y), d[k].z + t * (d[j].z - d[k].z)};
    }
  }
  if (n == 0) return false;
  int bi = 0, bj = 0;
  double best = -1;
  *hi = 0;
  for (int i = 0; i < n; ++i) {
    *hi = std::max(*hi, ax.image(pts[i]).r);
    for (int j = i + 1; j < n; ++j) {
      const V3 e{pts[j].x - pts[i].x, pts[j].y - pts[i].y, pts[j].z - pts[i].z};
      if (Dot(e, e) > best) best = Dot(e, e), bi = i, bj = j;
    }
  }
  // A facet lying in the plane a = s is its own slice: r is then smallest on one of its sides
  // (or where the axis pierces it, which the caller knows).
  *lo = *hi;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (n < 3 && !(i == bi && j == bj)) continue;
      const V3& p = pts[i];
      const V3 e{pts[j].x - p.x, pts[j].y - p.y, pts[j].z - p.z};
      const double ea = Dot(e, ax.V), pa = Dot(p, ax.V);
      const V3 eq{e.x - ea * ax.V.x, e.y - ea * ax.V.y, e.z - ea * ax.V.z};
      const V3 pq{p.x - pa * ax.V.x, p.y - pa * ax.V.y, p.z - pa * ax.V.z};
      const double den = Dot(eq, eq);
      const double t = den > 0 ? std::clamp(-Dot(pq, eq) / den, 0.0, 1.0) : 0.0;
      *lo = std::min(*lo, ax.image({p.x + t * e.x, p.y + t * e.y, p.z + t * e.z}).r);
    }
  return true;
}

// Points along the axis shared by every image: the halvings of the facets' whole run. An image's
// runs are refined at such points, the first halving fine enough to fall inside each stretch,
// so the images of neighbouring facets are cut at the same places and their union has far fewer
// slabs than it would at each image's own midpoints.
struct Grid {
  double a0 = 0, width = 0;
  // A grid point strictly inside (s, t), of the first halving whose step is no longer than the
  // stretch (or the next that has one), nearest the middle; NaN where there is none.
  double inside(double s, double t) const {
    if (!(width > 0) || !(t > s)) return std::nan("");
    int j = std::max(0, int(std::ceil(std::log2(width / (t - s)))));
    for (; j < 1000; ++j) {
      const double step = std::ldexp(width, -j);
      const double k = std::round((0.5 * (s + t) - a0) / step);
      for (double kk : {k, k - 1, k + 1}) {
        const double g = a0 + kk * step;
        if (g > s && g < t) return g;
      }
      if (step < 1e-300) break;
    }
    return std::nan("");
  }
};

// The polygon of one facet's image, counter-clockwise, or its chord when thinner than the
// tolerance. The image of a triangle is the area between the largest and the smallest r of its
// slices across the axis; it is sampled at the corners, at the points of the edges nearest the
// axis and where the axis pierces the facet, and given as the upper run of the samples out and
// the lower run back. Walking the images of the facet's corners and edges in their own order
// instead folds over itself wherever two corners share an image (the long facets of a block's
// side about its axis) or an edge's image turns back at its point nearest the axis.
std::vector<SpinPoint> FacetImage(const std::array<CBiPoint, 3>& f, const Axis& ax, double tol, const Grid& grid,
                                  SpinPoint* inward) {
  V3 d[3];
  double a[3];
  for (int k = 0; k < 3; ++k) d[k] = Sub(f[size_t(k)], ax.P), a[k] = Dot(d[k], ax.V);
  {
    // The side of the facet its body lies on (against its outward normal), seen in the half-plane
    // at its centre.
    const V3 n0 = Cross(Sub(f[1], f[0]), Sub(f[2], f[0]));
    const double nl = std::sqrt(Dot(n0, n0));
    const V3 c{(d[0].x + d[1].x + d[2].x) / 3, (d[0].y + d[1].y + d[2].y) / 3, (d[0].z + d[1].z + d[2].z) / 3};
    const double ca = Dot(c, ax.V);
    const V3 rho{c.x - ca * ax.V.x, c.y - ca * ax.V.y, c.z - ca * ax.V.z};
    const double rl = std::sqrt(Dot(rho, rho));
    *inward = {0, 0};
    if (nl > 0) {
      inward->a = -Dot(n0, ax.V) / nl;
      if (rl > 0) inward->r = -Dot(n0, rho) / (nl * rl);
    }
  }
  std::vector<double> samples(a, a + 3);
  for (int k = 0; k < 3; ++k) {
    // The point of the edge nearest the axis: the distance squared is a quadratic in t.
    const V3& p = d[k];
    const V3& q = d[(k + 1) % 3];
    const V3 e{q.x - p.x, q.y - p.y, q.z - p.z};
    const double ea = Dot(e, ax.V), pa = a[k];
    const V3 eq{e.x - ea * ax.V.x, e.y - ea * ax.V.y, e.z - ea * ax.V.z};
    const V3 pq{p.x - pa * ax.V.x, p.y - pa * ax.V.y, p.z - pa * ax.V.z};
    const double den = Dot(eq, eq);
    if (den > 0) {
      const double t = -Dot(pq, eq) / den;
      if (t > 1e-9 && t < 1 - 1e-9) samples.push_back(pa + t * ea);
    }
  }
  // The axis through the facet reaches r = 0 inside it.
  const V3 e1 = Sub(f[1], f[0]), e2 = Sub(f[2], f[0]);
  const V3 n = Cross(e1, e2);
  const double nv = Dot(n, ax.V);
  bool pierced = false;
  if (std::fabs(nv) > 1e-300) {
    const double s = Dot(n, d[0]) / nv;  // P + s V lies in the facet's plane
    const V3 x{ax.V.x * s - d[0].x, ax.V.y * s - d[0].y, ax.V.z * s - d[0].z};
    const double a11 = Dot(e1, e1), a12 = Dot(e1, e2), a22 = Dot(e2, e2);
    const double b1 = Dot(x, e1), b2 = Dot(x, e2), det = a11 * a22 - a12 * a12;
    if (det > 0) {
      const double u = (b1 * a22 - b2 * a12) / det, v = (b2 * a11 - b1 * a12) / det;
      pierced = u > 0 && v > 0 && u + v < 1;
      if (pierced) samples.push_back(s);
    }
  }
  const double amin = *std::min_element(a, a + 3), amax = *std::max_element(a, a + 3);
  for (double& s : samples) s = std::clamp(s, amin, amax);
  std::sort(samples.begin(), samples.end());
  samples.erase(std::unique(samples.begin(), samples.end()), samples.end());
  struct Span {
    double s, lo, hi;
  };
  std::vector<Span> spans;
  for (double s : samples) {
    Span p{s, 0, 0};
    if (SliceSpan(d, a, s, ax, &p.lo, &p.hi)) spans.push_back(p);
  }
  if (pierced && amin == amax)
    for (Span& p : spans) p.lo = 0;
  // Between samples both runs are convex in a (the distance from the axis along a line is), so a
  // straight run between two samples can miss the image by far more than the tolerance on a long
  // facet: such a run is split at the grid point inside it until that point lies within a
  // quarter of the tolerance of the straight run (less, the further it is off the middle).
  std::vector<SpinPoint> upper, lower;
  std::function<void(const Span&, const Span&, int)> refine = [&](const Span& p, const Span& q, int depth) {
    if (depth == 0 || !(q.s - p.s > 0)) return;
    Span m{grid.inside(p.s, q.s), 0, 0};
    if (std::isnan(m.s) || !SliceSpan(d, a, m.s, ax, &m.lo, &m.hi)) return;
    // A concave miss that is zero at both ends is at least min(w, 1 - w) times its largest at w,
    // so a point off the middle proves less: near an end it proves nothing and the run is split.
    const double w = (m.s - p.s) / (q.s - p.s), lim = 0.5 * tol * std::min(w, 1 - w);
    if (std::min(w, 1 - w) >= 0.25 && std::fabs(m.lo - (p.lo + w * (q.lo - p.lo))) <= lim &&
        std::fabs(m.hi - (p.hi + w * (q.hi - p.hi))) <= lim)
      return;
    refine(p, m, depth - 1);
    upper.push_back({m.s, m.hi});
    lower.push_back({m.s, m.lo});
    refine(m, q, depth - 1);
  };
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i > 0) refine(spans[i - 1], spans[i], 14);
    upper.push_back({spans[i].s, spans[i].hi});
    lower.push_back({spans[i].s, spans[i].lo});
  }
  if (upper.empty()) return {};
  // Upper run left to right, lower run back: clockwise in (a, r); reversed below.
  std::vector<SpinPoint> poly = upper;
  for (size_t i = lower.size(); i-- > 0;) poly.push_back(lower[i]);
  double area = Area(poly);
  if (area < 0) {
    std::reverse(poly.begin(), poly.end());
    area = -area;
  }
  // The longest chord of the image and its width across that chord.
  size_t bi = 0, bj = 0;
  double best = -1;
  for (size_t i = 0; i < poly.size(); ++i)
    for (size_t j = i + 1; j < poly.size(); ++j) {
      const double da = poly[j].a - poly[i].a, dr = poly[j].r - poly[i].r;
      if (da * da + dr * dr > best) best = da * da + dr * dr, bi = i, bj = j;
    }
  const double length = std::sqrt(std::max(best, 0.0));
  if (length <= 0) return {};
  if (poly.size() >= 3 && area / length >= tol) return poly;
  // Too thin to unite soundly: handed back as its chord, widened once the chords on one line
  // are merged.
  return {poly[bi], poly[bj]};
}

// The band of width tol about the chord p-q, its ends drawn out by tol / 2.
std::vector<SpinPoint> Band(const SpinPoint& p, const SpinPoint& q, double tol) {
  const double length = std::hypot(q.a - p.a, q.r - p.r);
  const double ua = (q.a - p.a) / length, ur = (q.r - p.r) / length;
  const double h = 0.5 * tol, na = -ur * h, nr = ua * h, ea = ua * h, er = ur * h;
  return {{p.a - ea - na, p.r - er - nr},
          {q.a + ea - na, q.r + er - nr},
          {q.a + ea + na, q.r + er + nr},
          {p.a - ea + na, p.r - er + nr}};
}

// The band of width tol on one side of the chord p-q: side +1 to the left of p to q, -1 to the
// right. Only the body's own side is widened, so a face seen edge-on stays where it is.
std::vector<SpinPoint> SideBand(const SpinPoint& p, const SpinPoint& q, double tol, int side) {
  const double length = std::hypot(q.a - p.a, q.r - p.r);
  const double na = -(q.r - p.r) / length * tol * side, nr = (q.a - p.a) / length * tol * side;
  std::vector<SpinPoint> b = {p, q, {q.a + na, q.r + nr}, {p.a + na, p.r + nr}};
  if (side < 0) std::reverse(b.begin(), b.end());
  return b;
}


}  // namespace

// ---- The union of polygons, slab by slab --------------------------------------------------------

namespace {

// A non-vertical edge, its ends ordered along a. The value at a slab's end is the edge's own end
// where the two meet, so the cells on either side of a cut agree exactly.
struct SlabEdge {
  double a0, r0, a1, r1;
  int poly;
  double at(double s) const {
    if (s == a0) return r0;
    if (s == a1) return r1;
    return r0 + (s - a0) * (r1 - r0) / (a1 - a0);
  }
};

// The area a slab's union covers between two lines: from lo0 to hi0 at its start and lo1 to hi1
// at its end.
struct Cell {
  double lo0, hi0, lo1, hi1;
};

struct Slab {
  double s0, s1;
  std::vector<Cell> cells;  // upwards, apart from one another
};

struct Strip {
  const SlabEdge* lo;
  const SlabEdge* hi;
};

class SlabUnion {
 public:
  SlabUnion(double tol, double gap, bool floor) : tol_(tol), gap_(gap), floor_(floor) {}

  std::vector<std::vector<SpinPoint>> run(const std::vector<std::vector<SpinPoint>>& polygons) {
    collect(polygons);
    sweep();
    fill();
    return loops();
  }

 private:
  double tol_, gap_;
  bool floor_;
  std::vector<SlabEdge> edges_;
  std::vector<Slab> slabs_;
  std::vector<std::pair<double, size_t>> order_;  // scratch of `groups`

  double value(const SlabEdge* e, double s) const {
    const double v = e->at(s);
    return floor_ ? std::max(v, 0.0) : v;
  }

  void collect(const std::vector<std::vector<SpinPoint>>& polygons) {
    for (size_t k = 0; k < polygons.size(); ++k) {
      const std::vector<SpinPoint>& poly = polygons[k];
      for (size_t i = 0; i < poly.size(); ++i) {
        SpinPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        if (!(p.a != q.a)) continue;  // vertical: its ends are cuts, the cells there close it
        if (q.a < p.a) std::swap(p, q);
        if (floor_ && ((p.r < 0 && q.r > 0) || (p.r > 0 && q.r < 0))) {
          // Cut where it meets the axis, so that r clamped at 0 stays straight in each slab.
          const double t = p.r / (p.r - q.r);
          const double c = std::clamp(p.a + t * (q.a - p.a), p.a, q.a);
          if (c > p.a) edges_.push_back({p.a, p.r, c, 0.0, int(k)});
          if (q.a > c) edges_.push_back({c, 0.0, q.a, q.r, int(k)});
          continue;
        }
        edges_.push_back({p.a, p.r, q.a, q.r, int(k)});
      }
    }
  }

  // Every polygon covers the strips between the 1st and 2nd, 3rd and 4th ... of its edges across
  // the slab, in their order at its middle (edges of one simple polygon do not cross).
  void sweep() {
    std::vector<double> cuts;
    for (const SlabEdge& e : edges_) cuts.push_back(e.a0), cuts.push_back(e.a1);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::sort(edges_.begin(), edges_.end(), [](const SlabEdge& x, const SlabEdge& y) { return x.a0 < y.a0; });
    std::vector<const SlabEdge*> active;
    struct Key {
      int poly;
      double mid, ends;
      const SlabEdge* e;
    };
    std::vector<Key> keys;
    std::vector<Strip> strips;
    size_t next = 0;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double s0 = cuts[k], s1 = cuts[k + 1], mid = 0.5 * (s0 + s1);
      active.erase(std::remove_if(active.begin(), active.end(), [&](const SlabEdge* e) { return e->a1 <= s0; }),
                   active.end());
      while (next < edges_.size() && edges_[next].a0 <= s0) active.push_back(&edges_[next++]);
      keys.clear();
      for (const SlabEdge* e : active) keys.push_back({e->poly, e->at(mid), e->at(s0) + e->at(s1), e});
      std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        if (x.poly != y.poly) return x.poly < y.poly;
        if (x.mid != y.mid) return x.mid < y.mid;
        return x.ends < y.ends;
      });
      strips.clear();
      for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        while (j < keys.size() && keys[j].poly == keys[i].poly) ++j;
        for (size_t m = i; m + 1 < j; m += 2) strips.push_back({keys[m].e, keys[m + 1].e});
        i = j;
      }
      resolve(s0, s1, strips, 0);
    }
  }

  struct Interval {
    double lo, hi;
  };

  // The strips' intervals at s merged where they overlap or lie closer than the gap: each strip's
  // group in `group`, the groups' spans in `out`.
  void groups(const std::vector<Strip>& strips, double s, std::vector<int>& group, std::vector<Interval>& out,
              std::vector<Interval>& at) {
    const size_t n = strips.size();
    at.resize(n);
    order_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const double u = value(strips[i].lo, s), v = value(strips[i].hi, s);
      at[i] = {std::min(u, v), std::max(u, v)};
      order_[i] = {at[i].lo, i};
    }
    std::sort(order_.begin(), order_.end());
    group.assign(n, -1);
    out.clear();
    for (const auto& [lo, i] : order_) {
      if (out.empty() || at[i].lo > out.back().hi + gap_) out.push_back(at[i]);
      else out.back().hi = std::max(out.back().hi, at[i].hi);
      group[i] = int(out.size()) - 1;
    }
  }

  // One slab's cells. Where the strips form the same groups at both ends and the middle, each
  // group's lower side is the least of linear functions (concave) and its upper side the greatest
  // (convex), so a straight side is at most twice its miss at the middle from the true one; the
  // slab is halved where that is over tol / 8 or the groups change. A slab narrower than tol / 16
  // takes each strip as the box it sweeps across the slab: every point of the box lies within the
  // slab's width of the strip.
  void resolve(double s0, double s1, const std::vector<Strip>& strips, int depth) {
    Slab slab{s0, s1, {}};
    if (strips.empty()) {
      slabs_.push_back(std::move(slab));
      return;
    }
    const double mid = 0.5 * (s0 + s1);
    std::vector<int> g0, gm, g1;
    std::vector<Interval> i0, im, i1, a0, am, a1;
    groups(strips, s0, g0, i0, a0);
    groups(strips, mid, gm, im, am);
    groups(strips, s1, g1, i1, a1);
    bool same = g0 == gm && gm == g1;
    if (same)
      for (size_t g = 0; g < i0.size() && same; ++g) {
        const double lo = 0.5 * (i0[g].lo + i1[g].lo), hi = 0.5 * (i0[g].hi + i1[g].hi);
        same = im[g].lo - lo <= tol_ / 8 && hi - im[g].hi <= tol_ / 8;
      }
    if (same) {
      for (size_t g = 0; g < i0.size(); ++g) slab.cells.push_back({i0[g].lo, i0[g].hi, i1[g].lo, i1[g].hi});
      slabs_.push_back(std::move(slab));
      return;
    }
    if (s1 - s0 > tol_ / 16 && mid > s0 && mid < s1 && depth < 60) {
      resolve(s0, mid, strips, depth + 1);
      resolve(mid, s1, strips, depth + 1);
      return;
    }
    std::vector<Interval> boxes;
    for (size_t i = 0; i < strips.size(); ++i)
      boxes.push_back({std::min(a0[i].lo, a1[i].lo), std::max(a0[i].hi, a1[i].hi)});
    std::sort(boxes.begin(), boxes.end(), [](const Interval& x, const Interval& y) { return x.lo < y.lo; });
    std::vector<Interval> merged;
    for (const Interval& b : boxes) {
      if (merged.empty() || b.lo > merged.back().hi + gap_) merged.push_back(b);
      else merged.back().hi = std::max(merged.back().hi, b.hi);
    }
    for (const Interval& b : merged) slab.cells.push_back({b.lo, b.hi, b.lo, b.hi});
    slabs_.push_back(std::move(slab));
  }

  // Gaps between a slab's cells that reach no open gap past the polygons, through cuts where
  // they overlap, are enclosed and filled. Without `floor` the gap below every cell is open; with
  // it that gap ends at the axis and is open only through slabs where nothing lies. Gaps meet
  // only where they overlap by more than the gap under which strips are one: a sliver between
  // an image and the axis, 1e-21 wide, opens nothing.
  void fill() {
    std::vector<int> parent;
    auto find = [&](int x) {
      while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
      return x;
    };
    auto join = [&](int x, int y) { parent[size_t(find(x))] = find(y); };
    parent.push_back(0);  // 0: open
    // Gap j of slab k lies below cell j (j = number of cells: above the last).
    std::vector<int> first(slabs_.size());
    for (size_t k = 0; k < slabs_.size(); ++k) {
      first[k] = int(parent.size());
      const size_t n = slabs_[k].cells.size();
      for (size_t j = 0; j <= n; ++j) parent.push_back(int(parent.size()));
      join(first[k] + int(n), 0);
      if (!floor_ || n == 0) join(first[k], 0);
    }
    const double below = -HUGE_VAL, above = HUGE_VAL;
    auto span = [&](const Slab& sl, size_t j, bool end) -> Interval {
      const size_t n = sl.cells.size();
      const double lo = j == 0 ? (floor_ ? 0.0 : below) : (end ? sl.cells[j - 1].hi1 : sl.cells[j - 1].hi0);
      const double hi = j == n ? above : (end ? sl.cells[j].lo1 : sl.cells[j].lo0);
      return {lo, hi};
    };
    for (size_t k = 0; k + 1 < slabs_.size(); ++k) {
      const Slab &l = slabs_[k], &r = slabs_[k + 1];
      if (l.s1 != r.s0) continue;
      const size_t nl = l.cells.size(), nr = r.cells.size();
      for (size_t i = 0, j = 0; i <= nl && j <= nr;) {
        const Interval x = span(l, i, true), y = span(r, j, false);
        if (std::min(x.hi, y.hi) - std::max(x.lo, y.lo) > gap_) join(first[k] + int(i), first[k + 1] + int(j));
        if (x.hi < y.hi) ++i;
        else ++j;
      }
    }
    // Slabs apart from one another along a have open ends.
    for (size_t k = 0; k < slabs_.size(); ++k) {
      const bool openBefore = k == 0 || slabs_[k - 1].s1 != slabs_[k].s0;
      const bool openAfter = k + 1 == slabs_.size() || slabs_[k + 1].s0 != slabs_[k].s1;
      for (size_t j = 0; j <= slabs_[k].cells.size(); ++j) {
        const Interval before = span(slabs_[k], j, false), after = span(slabs_[k], j, true);
        if ((openBefore && before.hi - before.lo > gap_) || (openAfter && after.hi - after.lo > gap_))
          join(first[k] + int(j), 0);
      }
    }
    const int open = find(0);
    for (size_t k = 0; k < slabs_.size(); ++k) {
      std::vector<Cell>& cells = slabs_[k].cells;
      if (cells.empty()) continue;
      std::vector<Cell> out;
      if (floor_ && find(first[k]) != open) {
        cells[0].lo0 = 0;
        cells[0].lo1 = 0;
      }
      for (size_t j = 0; j < cells.size(); ++j) {
        if (j > 0 && find(first[k] + int(j)) != open) {
          out.back().hi0 = cells[j].hi0;
          out.back().hi1 = cells[j].hi1;
        } else {
          out.push_back(cells[j]);
        }
      }
      cells = std::move(out);
    }
  }

  struct Pt {
    double a, r;
    bool operator<(const Pt& o) const { return a < o.a || (a == o.a && r < o.r); }
    bool operator==(const Pt& o) const { return a == o.a && r == o.r; }
  };
  struct Edge {
    Pt p, q;
  };

  // The boundary: each cell's lower side forwards and upper side back, and along each cut the
  // stretches one side covers and the other does not (up where only the slab before covers, down
  // where only the slab after does). These meet end to end exactly, the values at a cut being
  // the same numbers on both sides.
  std::vector<std::vector<SpinPoint>> loops() {
    if (slabs_.empty()) return {};
    std::vector<Edge> edges;
    for (const Slab& sl : slabs_)
      for (const Cell& c : sl.cells) {
        edges.push_back({{sl.s0, c.lo0}, {sl.s1, c.lo1}});
        edges.push_back({{sl.s1, c.hi1}, {sl.s0, c.hi0}});
      }
    static const std::vector<Cell> none;
    for (size_t k = 0; k <= slabs_.size(); ++k) {
      const bool leftHere = k > 0;
      const bool rightHere = k < slabs_.size();
      const double s = rightHere ? slabs_[k].s0 : slabs_[k - 1].s1;
      const std::vector<Cell>& left = leftHere && slabs_[k - 1].s1 == s ? slabs_[k - 1].cells : none;
      const std::vector<Cell>& right = rightHere ? slabs_[k].cells : none;
      if (leftHere && rightHere && slabs_[k - 1].s1 != s) {
        // The cut closing the slab before stands alone.
        cut(slabs_[k - 1].s1, slabs_[k - 1].cells, none, edges);
      }
      cut(s, left, right, edges);
    }
    std::map<Pt, std::vector<size_t>> from;
    for (size_t i = 0; i < edges.size(); ++i) from[edges[i].p].push_back(i);
    std::vector<bool> used(edges.size(), false);
    std::vector<std::vector<SpinPoint>> out;
    std::vector<double> areas;
    for (size_t e0 = 0; e0 < edges.size(); ++e0) {
      if (used[e0]) continue;
      std::vector<Pt> loop;
      size_t e = e0;
      used[e] = true;
      loop.push_back(edges[e].p);
      bool closed = false;
      for (size_t guard = 0; guard <= edges.size(); ++guard) {
        const Pt at = edges[e].q;
        if (at == edges[e0].p) {
          closed = true;
          break;
        }
        loop.push_back(at);
        const std::vector<size_t>& next = from[at];
        // Where loops touch at a point, the turn furthest to the left keeps to the cell just
        // walked along, so each part comes out as its own loop.
        size_t best = SIZE_MAX;
        double bestTurn = -HUGE_VAL;
        const double da = at.a - edges[e].p.a, dr = at.r - edges[e].p.r;
        for (size_t n : next) {
          if (used[n]) continue;
          const double ea = edges[n].q.a - at.a, er = edges[n].q.r - at.r;
          const double turn = std::atan2(da * er - dr * ea, da * ea + dr * er);
          if (turn > bestTurn) bestTurn = turn, best = n;
        }
        if (best == SIZE_MAX) break;
        used[best] = true;
        e = best;
      }
      if (!closed) continue;
      std::vector<SpinPoint> poly = Simplify(loop);
      if (poly.size() < 3) continue;
      const double area = Area(poly);
      if (!(area > 0)) continue;
      out.push_back(std::move(poly));
      areas.push_back(area);
    }
    std::vector<size_t> order(out.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return areas[x] > areas[y]; });
    std::vector<std::vector<SpinPoint>> sorted;
    for (size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
  }

  static void cut(double s, const std::vector<Cell>& left, const std::vector<Cell>& right, std::vector<Edge>& edges) {
    std::vector<double> v;
    for (const Cell& c : left) v.push_back(c.lo1), v.push_back(c.hi1);
    for (const Cell& c : right) v.push_back(c.lo0), v.push_back(c.hi0);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    size_t i = 0, j = 0;
    for (size_t k = 0; k + 1 < v.size(); ++k) {
      const double m = 0.5 * (v[k] + v[k + 1]);
      while (i < left.size() && left[i].hi1 < m) ++i;
      while (j < right.size() && right[j].hi0 < m) ++j;
      const bool inL = i < left.size() && left[i].lo1 < m;
      const bool inR = j < right.size() && right[j].lo0 < m;
      if (inL && !inR) edges.push_back({{s, v[k]}, {s, v[k + 1]}});
      if (inR && !inL) edges.push_back({{s, v[k + 1]}, {s, v[k]}});
    }
  }

  // Corners on a straight run (every cut a side crosses puts one there) are dropped, walking
  // from the loop's least corner (a corner for certain) and keeping a corner only where it lies
  // off the run from the last kept corner to the next.
  std::vector<SpinPoint> Simplify(const std::vector<Pt>& loop) const {
    const size_t n = loop.size();
    if (n < 3) return {};
    const size_t start = size_t(std::min_element(loop.begin(), loop.end()) - loop.begin());
    const double eps = gap_ * 1e-6;
    auto straight = [&](const Pt& p, const Pt& c, const Pt& q) {
      const double la = q.a - p.a, lr = q.r - p.r, len = std::hypot(la, lr);
      return len > 0 && (c.a - p.a) * la + (c.r - p.r) * lr >= 0 && (q.a - c.a) * la + (q.r - c.r) * lr >= 0 &&
             std::fabs((c.a - p.a) * lr - (c.r - p.r) * la) <= eps * len;
    };
    std::vector<Pt> kept;
    for (size_t k = 0; k <= n; ++k) {
      const Pt& c = loop[(start + k) % n];
      while (kept.size() >= 2 && straight(kept[kept.size() - 2], kept.back(), c)) kept.pop_back();
      if (k < n) kept.push_back(c);
    }
    std::vector<SpinPoint> pts;
    for (const Pt& p : kept) pts.push_back({p.a, p.r});
    return pts;
  }
};

}  // namespace

std::vector<std::vector<SpinPoint>> UniteFilled(const std::vector<std::vector<SpinPoint>>& polygons, double tol,
                                                double gap, bool floor) {
  if (!(tol > 0) || !(gap >= 0)) return {};
  return SlabUnion(tol, gap, floor).run(polygons);
}

bool SpinImageLoops(const std::vector<std::array<CBiPoint, 3>>& facets, const CBiPoint& origin,
                    const CBiUnitVector& spin, double tolerance,
                    std::vector<std::vector<SpinPoint>>& loops) {
  loops.clear();
  if (!(tolerance > 0)) return false;
  const Axis ax{origin, {spin.x, spin.y, spin.z}};
  std::vector<std::vector<SpinPoint>> level;
  level.reserve(facets.size());
  std::set<std::vector<int64_t>> seen;  // facets of one turned surface share their image
  const double q = tolerance * 0.01;
  auto add = [&](std::vector<SpinPoint> poly) {
    // Corners closer than a hundredth of the tolerance are one corner, as where a facet's corner
    // lies next to the point where the axis pierces it.
    std::vector<SpinPoint> kept;
    for (const SpinPoint& p : poly)
      if (kept.empty() || std::hypot(p.a - kept.back().a, p.r - kept.back().r) > q) kept.push_back(p);
    while (kept.size() > 1 && std::hypot(kept.front().a - kept.back().a, kept.front().r - kept.back().r) <= q)
      kept.pop_back();
    if (kept.size() < 3) return;
    poly = std::move(kept);
    std::vector<int64_t> key;
    for (const SpinPoint& p : poly) key.push_back(std::llround(p.a / q)), key.push_back(std::llround(p.r / q));
    if (!seen.insert(key).second) return;
    level.push_back(std::move(poly));
  };
  // Chords of thin images by their line (direction and offset), as parameter intervals.
  // The key holds the side a chord is widened to as well (0: both ways).
  using LineKey = std::tuple<int64_t, int64_t, int>;
  std::map<LineKey, std::vector<std::pair<double, double>>> chords;
  std::map<LineKey, std::pair<double, SpinPoint>> lines;  // angle, a point
  auto addImage = [&](std::vector<SpinPoint> poly, const SpinPoint& inward) {
    if (poly.size() >= 3) return add(poly);
    if (poly.size() != 2) return;
    SpinPoint p = poly[0], e = poly[1];
    if (e.a < p.a || (e.a == p.a && e.r < p.r)) std::swap(p, e);
    const double ang = std::atan2(e.r - p.r, e.a - p.a);
    const double ua = std::cos(ang), ur = std::sin(ang);
    const double off = p.r * ua - p.a * ur;  // signed distance of the line from the origin
    const double across = -ur * inward.a + ua * inward.r;  // inward along the chord's left normal
    // A facet square to the axis is seen exactly edge-on: its image is the segment itself and is
    // widened on the body's side only, so the end of a turned part stays where it is. Other thin
    // images are chords of a curved run that cut inside it, and are widened both ways.
    const int side = std::fabs(inward.a) < 1 - 1e-6 ? 0 : across > 0.5 ? 1 : across < -0.5 ? -1 : 0;
    const LineKey k{std::llround(ang / 1e-7), std::llround(off / q), side};
    auto& line = lines[k];
    if (chords[k].empty()) line = {ang, SpinPoint{-off * ur, off * ua}};
    const SpinPoint o = line.second;
    const double t0 = (p.a - o.a) * ua + (p.r - o.r) * ur, t1 = (e.a - o.a) * ua + (e.r - o.r) * ur;
    chords[k].push_back({std::min(t0, t1), std::max(t0, t1)});
  };
  Grid grid;
  {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto& f : facets)
      for (const CBiPoint& p : f) {
        const double s = Dot(Sub(p, ax.P), ax.V);
        lo = std::min(lo, s), hi = std::max(hi, s);
      }
    if (hi > lo) grid = {lo, hi - lo};
  }
  for (const auto& f : facets) {
    SpinPoint inward;
    addImage(FacetImage(f, ax, tolerance, grid, &inward), inward);
  }
  for (auto& [k, list] : chords) {
    std::sort(list.begin(), list.end());
    const double ang = lines[k].first;
    const SpinPoint o = lines[k].second;
    const double ua = std::cos(ang), ur = std::sin(ang);
    for (size_t i = 0; i < list.size();) {
      double t0 = list[i].first, t1 = list[i].second;
      size_t j = i + 1;
      for (; j < list.size() && list[j].first <= t1 + q; ++j) t1 = std::max(t1, list[j].second);
      const SpinPoint p{o.a + t0 * ua, o.r + t0 * ur}, e{o.a + t1 * ua, o.r + t1 * ur};
      const int side = std::get<2>(k);
      add(side ? SideBand(p, e, tolerance, side) : Band(p, e, tolerance));
      i = j;
    }
  }
  // The axis closes the images of a body that reaches it (the surface's images alone leave the
  // section open along the axis); strips closer than a hundredth of the tolerance are one.
  // United in pairs, level by level: a slab's work grows with the images across it, and most
  // images lie inside others (the long facets of a block's sides each cross the whole part), so
  // each union's outline is far smaller than its operands. A union only ever grows its area, by
  // at most its tolerance, so the levels share the tolerance out.
  if (level.empty()) return true;
  int levels = 1;
  for (size_t n = level.size(); n > 1; n = (n + 1) / 2) ++levels;
  const double each = tolerance / levels;
  std::vector<std::vector<std::vector<SpinPoint>>> sets;
  sets.reserve(level.size());
  for (auto& poly : level) sets.push_back({std::move(poly)});
  do {
    std::vector<std::vector<std::vector<SpinPoint>>> next;
    next.reserve((sets.size() + 1) / 2);
    for (size_t i = 0; i < sets.size(); i += 2) {
      if (i + 1 < sets.size()) sets[i].insert(sets[i].end(), sets[i + 1].begin(), sets[i + 1].end());
      next.push_back(UniteFilled(sets[i], each, q, true));
    }
    sets = std::move(next);
  } while (sets.size() > 1);
  loops = std::move(sets.front());
  return true;
}

}  // namespace bi
