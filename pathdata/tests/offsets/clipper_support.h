#pragma once
// Random star-shaped test polygons with arcs, their flattening, and the comparison measures
// (area, symmetric Hausdorff distance) against Clipper's integer polygons.
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/tests/readers_test_support.h"

namespace cliptest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1e7;  // part units to Clipper's integers

struct Pt {
  double x, y;
};
using Poly = std::vector<Pt>;

// Corner points of an element chain flattened within chord error t (closing point left out).
inline Poly Flatten(const std::vector<CFeature>& chain, double t) {
  Poly out;
  for (const CFeature& f : chain) {
    int n = 1;
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = f.length() / r;
      const double step = r > t ? 2 * std::acos(1 - t / r) : kPi;
      n = std::max(1, int(std::ceil(sweep / step)));
    }
    for (int i = 0; i < n; ++i) {
      const TPt3d p = f.point_at(double(i) / n);
      out.push_back({p.x, p.y});
    }
  }
  return out;
}

// The exact area enclosed by a closed chain of lines and arcs (shoelace plus arc segments).
inline double ChainArea(const std::vector<CFeature>& chain) {
  double a = 0;
  for (const CFeature& f : chain) {
    const TPt3d s = f.start(), e = f.end();
    a += 0.5 * (s.x * e.y - e.x * s.y);
    if (IsCircleKind(f.type)) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = f.length() / r;  // radians
      const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
      a += f.u.std_feat.feat_type.acircle.direction == 1 ? seg : -seg;
    }
  }
  return a;
}

inline ClipperLib::Path ToClipper(const Poly& p) {
  ClipperLib::Path out;
  for (const Pt& q : p) out.push_back({ClipperLib::cInt(std::llround(q.x * kScale)), ClipperLib::cInt(std::llround(q.y * kScale))});
  return out;
}

inline Poly FromClipper(const ClipperLib::Path& p) {
  Poly out;
  for (const auto& q : p) out.push_back({double(q.X) / kScale, double(q.Y) / kScale});
  return out;
}

inline double PolyArea(const Poly& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& u = p[i];
    const Pt& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5 * a;
}

inline double PolyPerimeter(const Poly& p) {
  double l = 0;
  for (size_t i = 0; i < p.size(); ++i) l += std::hypot(p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].y - p[i].y);
  return l;
}

inline double SegDist(const Pt& p, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double s = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  s = std::clamp(s, 0.0, 1.0);
  return std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy);
}

// Points of p every `spacing` along its sides (vertices included).
inline Poly Densify(const Poly& p, double spacing) {
  Poly out;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / spacing)));
    for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
  }
  return out;
}

// Largest distance from the points of `from` to the polyline `to`, looked up in a grid of `to`'s
// sides: distances beyond `cap` count as cap (the callers compare with a bound far below it).
inline double OneSided(const Poly& from, const Poly& to, double cap) {
  double minx = 1e300, miny = 1e300;
  for (const Pt& p : to) {
    minx = std::min(minx, p.x);
    miny = std::min(miny, p.y);
  }
  const double cell = cap;
  std::unordered_map<long long, std::vector<size_t>> grid;
  auto key = [](long long i, long long j) { return i * 1000003LL + j; };
  for (size_t i = 0; i < to.size(); ++i) {
    const Pt& a = to[i];
    const Pt& b = to[(i + 1) % to.size()];
    // Filed under the cells of points every half cell along the side: a point within one cell of
    // the side finds it among the 5 x 5 cells around its own.
    const int n = std::max(1, int(std::ceil(2 * std::hypot(b.x - a.x, b.y - a.y) / cell)));
    long long lastKey = -1;
    for (int k = 0; k <= n; ++k) {
      const double x = a.x + (b.x - a.x) * k / n, y = a.y + (b.y - a.y) * k / n;
      const long long c = key((long long)std::floor((x - minx) / cell), (long long)std::floor((y - miny) / cell));
      if (c != lastKey) grid[c].push_back(i);
      lastKey = c;
    }
  }
  double worst = 0;
  for (const Pt& p : from) {
    double best = cap;
    const long long u0 = (long long)std::floor((p.x - minx) / cell), v0 = (long long)std::floor((p.y - miny) / cell);
    for (long long u = u0 - 2; u <= u0 + 2; ++u)
      for (long long v = v0 - 2; v <= v0 + 2; ++v) {
        auto it = grid.find(key(u, v));
        if (it == grid.end()) continue;
        for (size_t i : it->second) best = std::min(best, SegDist(p, to[i], to[(i + 1) % to.size()]));
      }
    worst = std::max(worst, best);
  }
  return worst;
}

// Symmetric Hausdorff distance of two closed polylines, sampled at `spacing` along each; values
// above cap are reported as cap.
inline double Hausdorff(const Poly& a, const Poly& b, double spacing, double cap) {
  return std::max(OneSided(Densify(a, spacing), b, cap), OneSided(Densify(b, spacing), a, cap));
}

// A counter-clockwise star-shaped polygon of 5 to 20 vertices between radii R and 2R about the
// origin, every vertex angle at least 30 degrees; some sides become arcs bulging out or in.
struct TestShape {
  std::vector<CFeature> chain;
  double minHalfEdge = 0;    // half the shortest chord
  double minCot = 0;         // the largest cot(alpha / 2) over the vertices
  double minOutArc = 1e300;  // the smallest radius of an arc bulging out
  double minInArc = 1e300;   // of an arc bulging in
  bool convex = true;
};

inline double TurnAngle(double ax, double ay, double bx, double by) {  // interior angle, degrees
  const double c = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / kPi;
}

inline bool MakeShape(std::mt19937& rng, double R, bool arcs, bool convex, TestShape& out) {
  std::uniform_int_distribution<int> count(5, 20);
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = convex ? std::uniform_int_distribution<int>(5, 9)(rng) : count(rng);
  std::vector<double> ang(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ang[size_t(i)] = 2 * kPi * (i + 0.2 + 0.6 * unit(rng)) / n;
  std::vector<Pt> v;
  for (int i = 0; i < n; ++i) {
    const double r = convex ? R * 1.5 : R * (1 + unit(rng));
    v.push_back({r * std::cos(ang[size_t(i)]), r * std::sin(ang[size_t(i)])});
  }
  // Sides: a bulge (signed sagitta over half the chord) per side, 0 for a line.
  std::vector<double> bulge(static_cast<size_t>(n), 0.0);
  if (arcs)
    for (int i = 0; i < n; ++i) {
      const double u = unit(rng);
      if (u < 0.25) bulge[size_t(i)] = 0.15 + 0.2 * unit(rng);                 // out
      else if (u < 0.45 && !convex) bulge[size_t(i)] = -(0.15 + 0.2 * unit(rng));  // in
    }
  out = TestShape{};
  out.minHalfEdge = 1e300;
  for (int i = 0; i < n; ++i) {
    const Pt& p = v[size_t((i + n - 1) % n)];
    const Pt& q = v[size_t(i)];
    const Pt& s = v[size_t((i + 1) % n)];
    // Tangent directions at q: incoming chord turned by the arc's half angle, likewise outgoing.
    auto dir = [](const Pt& a, const Pt& b, double k, bool atEnd) {
      const double h = 2 * std::atan(k);  // half the arc's sweep
      const double base = std::atan2(b.y - a.y, b.x - a.x);
      return atEnd ? base + h : base - h;  // bulging out (k > 0) on a ccw loop turns right then left
    };
    const double in = dir(p, q, bulge[size_t((i + n - 1) % n)], true);
    const double outd = dir(q, s, bulge[size_t(i)], false);
    double turn = outd - in;
    while (turn > kPi) turn -= 2 * kPi;
    while (turn < -kPi) turn += 2 * kPi;
    const double interior = kPi - turn;  // ccw: a left turn leaves an interior angle below 180
    const double alpha = interior <= kPi ? interior : 2 * kPi - interior;
    if (alpha < 30 * kPi / 180) return false;
    if (interior > kPi) out.convex = false;
    out.minCot = std::max(out.minCot, 1 / std::tan(alpha / 2));
    const double half = 0.5 * std::hypot(s.x - q.x, s.y - q.y);
    out.minHalfEdge = std::min(out.minHalfEdge, half);
  }
  for (int i = 0; i < n; ++i) {
    const Pt& a = v[size_t(i)];
    const Pt& b = v[size_t((i + 1) % n)];
    const double k = bulge[size_t(i)];
    if (k == 0) {
      out.chain.push_back(readtest::Line({a.x, a.y, 0}, {b.x, b.y, 0}));
      continue;
    }
    const double half = 0.5 * std::hypot(b.x - a.x, b.y - a.y);
    const double h = std::fabs(k) * half;
    const double r = (half * half + h * h) / (2 * h);
    // Centre on the chord's normal: for a bulge out (to the right of a ccw side) it lies left.
    const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y);
    const double nx = -(b.y - a.y) / (2 * half), ny = (b.x - a.x) / (2 * half);  // left normal
    const double off = r - h;
    const double cx = k > 0 ? mx + nx * off : mx - nx * off, cy = k > 0 ? my + ny * off : my - ny * off;
    CFeature f = readtest::Line({a.x, a.y, 0}, {b.x, b.y, 0});
    f.set_type(kFeatCircle);
    f.set_start({a.x, a.y, 0});
    f.set_end({b.x, b.y, 0});
    FeatCircle& c = f.u.std_feat.feat_type.acircle;
    c.radius = r;
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.centre[2] = 0;
    c.direction = k > 0 ? 1 : 0;  // out: the centre lies inside, so the arc turns left
    out.chain.push_back(f);
    if (k > 0) out.minOutArc = std::min(out.minOutArc, r);
    else out.minInArc = std::min(out.minInArc, r);
  }
  return true;
}

}  // namespace cliptest
