#include "solids/bi/spin_image.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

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

// The polygon of one facet's image, counter-clockwise, widened to the tolerance when thinner.
std::vector<SpinPoint> FacetImage(const std::array<CBiPoint, 3>& f, const Axis& ax, double tol) {
  std::vector<SpinPoint> poly;
  V3 d[3];
  for (int k = 0; k < 3; ++k) d[k] = Sub(f[size_t(k)], ax.P);
  for (int k = 0; k < 3; ++k) {
    const V3& p = d[k];
    const V3& q = d[(k + 1) % 3];
    poly.push_back(ax.image(p));
    // The point of the edge nearest the axis: the distance squared is a quadratic in t.
    const V3 e{q.x - p.x, q.y - p.y, q.z - p.z};
    const double ea = Dot(e, ax.V), pa = Dot(p, ax.V);
    const V3 eq{e.x - ea * ax.V.x, e.y - ea * ax.V.y, e.z - ea * ax.V.z};
    const V3 pq{p.x - pa * ax.V.x, p.y - pa * ax.V.y, p.z - pa * ax.V.z};
    const double den = Dot(eq, eq);
    if (den > 0) {
      const double t = -Dot(pq, eq) / den;
      if (t > 1e-9 && t < 1 - 1e-9) poly.push_back(ax.image({p.x + t * e.x, p.y + t * e.y, p.z + t * e.z}));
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
      if (pierced) poly.push_back({s, 0});
    }
  }
  if (pierced) {  // the image then spans the hull of its points
    std::sort(poly.begin(), poly.end(), [](const SpinPoint& p, const SpinPoint& q) {
      return p.a < q.a || (p.a == q.a && p.r < q.r);
    });
    auto turn = [](const SpinPoint& o, const SpinPoint& p, const SpinPoint& q) {
      return (p.a - o.a) * (q.r - o.r) - (p.r - o.r) * (q.a - o.a);
    };
    std::vector<SpinPoint> hull(2 * poly.size());
    size_t k = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
      while (k >= 2 && turn(hull[k - 2], hull[k - 1], poly[i]) <= 0) --k;
      hull[k++] = poly[i];
    }
    for (size_t i = poly.size() - 1, t = k + 1; i-- > 0;) {
      while (k >= t && turn(hull[k - 2], hull[k - 1], poly[i]) <= 0) --k;
      hull[k++] = poly[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    poly = std::move(hull);
  }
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
  std::map<std::pair<int64_t, int64_t>, std::vector<std::pair<double, double>>> chords;
  std::map<std::pair<int64_t, int64_t>, std::pair<double, SpinPoint>> lines;  // angle, a point
  auto addImage = [&](std::vector<SpinPoint> poly) {
    if (poly.size() >= 3) return add(poly);
    if (poly.size() != 2) return;
    SpinPoint p = poly[0], e = poly[1];
    if (e.a < p.a || (e.a == p.a && e.r < p.r)) std::swap(p, e);
    const double ang = std::atan2(e.r - p.r, e.a - p.a);
    const double ua = std::cos(ang), ur = std::sin(ang);
    const double off = p.r * ua - p.a * ur;  // signed distance of the line from the origin
    const auto k = std::make_pair(std::llround(ang / 1e-7), std::llround(off / q));
    auto& line = lines[k];
    if (chords[k].empty()) line = {ang, SpinPoint{-off * ur, off * ua}};
    const SpinPoint o = line.second;
    const double t0 = (p.a - o.a) * ua + (p.r - o.r) * ur, t1 = (e.a - o.a) * ua + (e.r - o.r) * ur;
    chords[k].push_back({std::min(t0, t1), std::max(t0, t1)});
  };
  for (const auto& f : facets) {
    std::vector<SpinPoint> poly = FacetImage(f, ax, tolerance);
    // The mirror image across the axis closes the ring of images around the section where
    // the body reaches the axis; the half below the axis is cut away at the end.
    std::vector<SpinPoint> mirror(poly.rbegin(), poly.rend());
    for (SpinPoint& p : mirror) p.r = -p.r;
    addImage(std::move(poly));
    addImage(std::move(mirror));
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
      add(Band({o.a + t0 * ua, o.r + t0 * ur}, {o.a + t1 * ua, o.r + t1 * ur}, tolerance));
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
