#include "solids/bi/spin_image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"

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

// The polygon of one facet's image, counter-clockwise, or its chord when thinner than the
// tolerance. The image of a triangle is the area between the largest and the smallest r of its
// slices across the axis; it is sampled at the corners, at the points of the edges nearest the
// axis and where the axis pierces the facet, and given as the upper run of the samples out and
// the lower run back. Walking the images of the facet's corners and edges in their own order
// instead folds over itself wherever two corners share an image (the long facets of a block's
// side about its axis) or an edge's image turns back at its point nearest the axis.
std::vector<SpinPoint> FacetImage(const std::array<CBiPoint, 3>& f, const Axis& ax, double tol,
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
  // facet: such a run is halved until its middle lies within a quarter of the tolerance.
  std::vector<SpinPoint> upper, lower;
  std::function<void(const Span&, const Span&, int)> refine = [&](const Span& p, const Span& q, int depth) {
    if (depth == 0 || !(q.s - p.s > 0)) return;
    Span m{0.5 * (p.s + q.s), 0, 0};
    if (!SliceSpan(d, a, m.s, ax, &m.lo, &m.hi)) return;
    if (std::fabs(m.lo - 0.5 * (p.lo + q.lo)) <= 0.25 * tol && std::fabs(m.hi - 0.5 * (p.hi + q.hi)) <= 0.25 * tol)
      return;
    refine(p, m, depth - 1);
    upper.push_back({m.s, m.hi});
    lower.push_back({m.s, m.lo});
    refine(m, q, depth - 1);
  };
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i > 0) refine(spans[i - 1], spans[i], 12);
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

CFeature Line(const SpinPoint& p, const SpinPoint& q) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(TPt3d{p.a, p.r, 0});
  f.set_end(TPt3d{q.a, q.r, 0});
  return f;
}

}  // namespace

bool SpinImageLoops(const std::vector<std::array<CBiPoint, 3>>& facets, const CBiPoint& origin,
                    const CBiUnitVector& spin, double tolerance,
                    std::vector<std::vector<SpinPoint>>& loops) {
  loops.clear();
  if (!(tolerance > 0)) return false;
  const Axis ax{origin, {spin.x, spin.y, spin.z}};
  // The booleans locate crossings within xAccuracy: far below the facet tolerance here.
  XAccuracyScope accuracy(tolerance * 0.01);
  std::vector<CPathRgn> level;
  level.reserve(facets.size());
  std::set<std::vector<int64_t>> seen;  // facets of one turned surface share their image
  const double q = tolerance * 0.01;
  auto add = [&](std::vector<SpinPoint> poly) {
    // Corners closer than the accuracy are one corner to the booleans: an edge shorter than that
    // has no direction they could go by, as where a facet's corner lies next to the point where
    // the axis pierces it.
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
    CPathRgn r(1, 0);
    r.ensure_path();
    r.begin_shape(true, true);
    for (size_t i = 0; i < poly.size(); ++i) r.add(Line(poly[i], poly[(i + 1) % poly.size()]));
    if (r.end_shape()) level.push_back(std::move(r));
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
  for (const auto& f : facets) {
    SpinPoint inward;
    std::vector<SpinPoint> poly = FacetImage(f, ax, tolerance, &inward);
    // The mirror image across the axis closes the ring of images around the section where
    // the body reaches the axis; the half below the axis is cut away at the end.
    std::vector<SpinPoint> mirror(poly.rbegin(), poly.rend());
    for (SpinPoint& p : mirror) p.r = -p.r;
    addImage(std::move(poly), inward);
    addImage(std::move(mirror), SpinPoint{inward.a, -inward.r});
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
  if (level.empty()) return true;
  const RgnBoolOptions options{UnionHitFilter, xAccuracy, 0};
  // United in pairs, level by level, so each boolean meets loops of like size.
  while (level.size() > 1) {
    std::vector<CPathRgn> next;
    next.reserve((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2) {
      CPathRgn out(1, 0);
      RgnBoolStatus status;
      RgnUnion(status, level[i], level[i + 1], out, options);
      // A union that discarded its crossings hands back both operands as they are: loops lying
      // over one another, no outline.
      if (status.error != 0) return false;
      // Holes are filled: only outer loops are carried on.
      CPathRgn outer(1, 0);
      outer.ensure_path();
      for (int32_t s = 0; s < out.shape_count(); ++s)
        if (out.shapes()[size_t(s)].outer) outer.append_shape(out, s, false);
      next.push_back(std::move(outer));
    }
    if (level.size() % 2) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  CPathRgn whole(1, 0), below(1, 0);
  SplitRgnByPlane(level.front(), 1, 0.0, 0, whole, below);
  CPath* path = whole.path();
  for (const CPathShape& s : whole.shapes()) {
    if (!s.outer) continue;
    std::vector<SpinPoint> loop;
    for (int32_t i = s.first; i <= s.last; ++i) {
      CFeature f;
      if (!path->get(i, f)) continue;
      const TPt3d p = f.start();
      loop.push_back({p.x, p.y});
    }
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return true;
}

}  // namespace bi
