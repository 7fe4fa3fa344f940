#include "pathdata/convex/convex_split.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kTurnTol = 1e-14;

TPt3d P(const PolyVertex& v) { return {v.x, v.y, v.z}; }

// Unit direction in XY; (1, 0) when too short.
TPt3d Dir(double dx, double dy) {
  const double l = std::hypot(dx, dy);
  return l > 1e-15 ? TPt3d{dx / l, dy / l, 0} : TPt3d{1, 0, 0};
}
TPt3d Dir(const PolyVertex& a, const PolyVertex& b) { return Dir(b.x - a.x, b.y - a.y); }
double Cross2d(const TPt3d& u, const TPt3d& v) { return u.x * v.y - u.y * v.x; }
double Orient(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

size_t Next(const Polygon& f, size_t i) { return i + 1 == f.size() ? 0 : i + 1; }
size_t Prev(const Polygon& f, size_t i) { return i == 0 ? f.size() - 1 : i - 1; }

bool IsReflex(const Polygon& f, size_t i) {
  const TPt3d in = Dir(f[Prev(f, i)], f[i]);
  const TPt3d out = Dir(f[i], f[Next(f, i)]);
  return Cross2d(in, out) < -kTurnTol;
}

// Segments ab and cd meet (touching counts).
bool SegmentsMeet(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c, const PolyVertex& d) {
  const double d1 = Orient(c, d, a), d2 = Orient(c, d, b), d3 = Orient(a, b, c), d4 = Orient(a, b, d);
  auto on = [](const PolyVertex& p, const PolyVertex& q, const PolyVertex& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  if (d1 == 0 && on(c, d, a)) return true;
  if (d2 == 0 && on(c, d, b)) return true;
  if (d3 == 0 && on(a, b, c)) return true;
  if (d4 == 0 && on(a, b, d)) return true;
  return false;
}

bool PointInFace(const Polygon& f, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = f.size() - 1; i < f.size(); j = i++) {
    if ((f[i].y > y) != (f[j].y > y) &&
        x < (f[j].x - f[i].x) * (y - f[i].y) / (f[j].y - f[i].y) + f[i].x)
      in = !in;
  }
  return in;
}

// The diagonal between positions v and l of the face crosses or touches no other edge and runs
// inside the face.
bool FreeDiagonal(const Polygon& f, size_t v, size_t l) {
  for (size_t k = 0; k < f.size(); ++k) {
    const size_t k1 = Next(f, k);
    if (k == v || k == l || k1 == v || k1 == l) continue;
    if (SegmentsMeet(f[v], f[l], f[k], f[k1])) return false;
  }
  return PointInFace(f, (f[v].x + f[l].x) / 2, (f[v].y + f[l].y) / 2);
}

// The corner at position c of the face stays convex when its outgoing edge goes to w instead.
bool ResolvesCorner(const Polygon& f, size_t c, const PolyVertex& w) {
  const TPt3d in = Dir(f[Prev(f, c)], f[c]);
  const TPt3d out = Dir(f[c], f[Next(f, c)]);
  const TPt3d u = Dir(f[c], w);
  return Cross2d(in, u) >= -kTurnTol && Cross2d(u, out) >= -kTurnTol;
}

// Cuts face f along the diagonal between positions r and c into f (r .. c) and g (c .. r).
void CutFace(Polygon& f, size_t r, size_t c, Polygon& g) {
  const double dx = f[c].x - f[r].x, dy = f[c].y - f[r].y;
  const double l = std::hypot(dx, dy);
  const TPt3d n = l > 1e-15 ? TPt3d{dy / l, -dx / l, 0} : TPt3d{1, 0, 0};
  const TPt3d nn{-n.x, -n.y, 0};
  auto diagonal = [](PolyVertex v, const TPt3d& b) {
    v.kind = 2;
    v.tag = -1;
    v.b = b;
    return v;
  };
  auto follows = [](PolyVertex& v, const TPt3d& a) {
    if (v.kind == 1) v.b = v.a;
    v.kind = 2;
    v.a = a;
  };
  Polygon one, two;
  for (size_t i = r;; i = Next(f, i)) {
    one.push_back(f[i]);
    if (i == c) break;
  }
  one.back() = diagonal(one.back(), nn);  // c -> r
  follows(one.front(), nn);               // the edge after it leaves r
  for (size_t i = c;; i = Next(f, i)) {
    two.push_back(f[i]);
    if (i == r) break;
  }
  two.back() = diagonal(two.back(), n);  // r -> c
  follows(two.front(), n);
  f.swap(one);
  g.swap(two);
}

// Tries to resolve the first reflex corner of the face by a diagonal; false when none is free.
bool ResolveFirstReflex(Polygon& f, size_t r, Polygon& g) {
  const size_t n = f.size();
  const TPt3d in = Dir(f[Prev(f, r)], f[r]);
  const TPt3d out = Dir(f[r], f[Next(f, r)]);
  struct Cand {
    size_t pos;
    double d2;
  };
  std::vector<Cand> cands;
  for (size_t k = 0; k < n; ++k) {
    if (k == r || k == Next(f, r) || k == Prev(f, r)) continue;
    const TPt3d w = Dir(f[k].x - f[r].x, f[k].y - f[r].y);
    if (Cross2d(in, w) >= -kTurnTol && Cross2d(out, w) >= -kTurnTol) {
      const double dx = f[k].x - f[r].x, dy = f[k].y - f[r].y;
      cands.push_back({k, dx * dx + dy * dy});
    }
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d2 < b.d2; });
  // Prefer a reflex vertex whose corner the same diagonal resolves: two corners for one cut.
  for (const Cand& c : cands) {
    if (!IsReflex(f, c.pos) || !ResolvesCorner(f, c.pos, f[r])) continue;
    if (FreeDiagonal(f, r, c.pos)) {
      CutFace(f, r, c.pos, g);
      return true;
    }
  }
  for (const Cand& c : cands) {
    if (FreeDiagonal(f, r, c.pos)) {
      CutFace(f, r, c.pos, g);
      return true;
    }
  }
  return false;
}

// The first crossing of the ray from position r of the face along d with an edge of the face,
// hits at the start skipped: the edge's start position and the parameter along it. False when
// the ray meets nothing before its end.
bool FirstEdgeHit(const Polygon& f, size_t r, const TPt3d& d, size_t* edge, double* t) {
  const PolyVertex& v = f[r];
  double best = 2.0;
  const double startTol = 1e-12;
  for (size_t k = 0; k < f.size(); ++k) {
    if (k == r || Next(f, k) == r) continue;  // the corner's own edges meet it at the start
    const PolyVertex& a = f[k];
    const PolyVertex& b = f[Next(f, k)];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = d.x * ey - d.y * ex;
    if (std::fabs(den) < 1e-30) continue;  // parallel: no single crossing
    const double wx = a.x - v.x, wy = a.y - v.y;
    const double s = (wx * ey - wy * ex) / den;  // along the ray
    const double u = (wx * d.y - wy * d.x) / den;  // along the edge
    if (s <= startTol || s >= 1.0 || u < 0.0 || u > 1.0) continue;
    if (s < best) {
      best = s;
      *edge = k;
      *t = u;
    }
  }
  return best <= 1.0;
}

// Inserts a vertex at parameter t of the edge leaving position k of face f, after k. An edge
// whose vectors vary along it gets the interpolated vector at the new vertex (end of the first
// piece, start of the second). Answers the new vertex's position.
size_t SplitEdgeAt(Polygon& f, size_t k, double t) {
  const PolyVertex a = f[k], b = f[Next(f, k)];
  PolyVertex x = a;
  x.x = a.x + (b.x - a.x) * t;
  x.y = a.y + (b.y - a.y) * t;
  x.z = a.z + (b.z - a.z) * t;
  if (a.kind != 1) {
    const TPt3d m = Dir(a.a.x + (a.b.x - a.a.x) * t, a.a.y + (a.b.y - a.a.y) * t);
    f[k].b = m;
    x.a = m;
  }
  f.insert(f.begin() + std::ptrdiff_t(k + 1), x);
  return k + 1;
}

// The same point put into the face that shares the edge (the cut's other side, running the
// other way), so that the pieces still meet vertex to vertex.
void SplitTwinEdge(std::vector<Polygon>& faces, size_t j, const PolyVertex& a, const PolyVertex& b,
                   double t) {
  for (size_t o = 0; o < faces.size(); ++o) {
    if (o == j) continue;
    Polygon& g = faces[o];
    for (size_t k = 0; k < g.size(); ++k) {
      const PolyVertex& s = g[k];
      const PolyVertex& e = g[Next(g, k)];
      if (s.x == b.x && s.y == b.y && e.x == a.x && e.y == a.y) {
        SplitEdgeAt(g, k, 1.0 - t);
        return;
      }
    }
  }
}

// The reflex corner at position r of face j that no free diagonal resolves: a ray along the
// corner's bisector finds the edge facing it, which is split where it is hit, and the diagonal
// goes to the new vertex. False when the ray meets nothing.
bool ResolveByBisector(std::vector<Polygon>& faces, size_t j, size_t r, Polygon& g) {
  Polygon& f = faces[j];
  const TPt3d in = Dir(f[Prev(f, r)], f[r]);
  const TPt3d out = Dir(f[r], f[Next(f, r)]);
  const double reach = 2e9 * xAccuracy;
  TPt3d d{in.x - out.x, in.y - out.y, 0};
  const double l = std::hypot(d.x, d.y);
  d = l > 1e-15 ? TPt3d{d.x / l * reach, d.y / l * reach, 0} : TPt3d{reach, 0, 0};
  size_t edge = 0;
  double t = 0;
  if (!FirstEdgeHit(f, r, d, &edge, &t)) return false;
  const PolyVertex a = f[edge], b = f[Next(f, edge)];
  const size_t c = SplitEdgeAt(f, edge, t);
  if (c <= r) ++r;
  SplitTwinEdge(faces, j, a, b, t);
  Polygon& face = faces[j];  // the twin split may have grown the list
  if (!FreeDiagonal(face, r, c)) return false;
  CutFace(face, r, c, g);
  return true;
}

bool InsideTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c, const PolyVertex& p) {
  return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

// Ear clipping of one face into triangles; false when no ear is left (a self-crossing face).
bool ClipEars(Polygon f, std::vector<Polygon>& pieces) {
  while (f.size() > 3) {
    bool cut = false;
    for (size_t i = 0; i < f.size() && !cut; ++i) {
      const size_t p = Prev(f, i), q = Next(f, i);
      if (Orient(f[p], f[i], f[q]) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < f.size() && empty; ++k) {
        if (k == p || k == i || k == q) continue;
        if (InsideTriangle(f[p], f[i], f[q], f[k])) empty = false;
      }
      if (!empty) continue;
      Polygon g;
      // Cut along p - q: the triangle p, i, q and the rest.
      CutFace(f, p, q, g);  // f = p .. q (the ear), g = q .. p (the rest)
      pieces.push_back(f);
      f.swap(g);
      cut = true;
    }
    if (!cut) {
      pieces.push_back(f);
      return false;
    }
  }
  pieces.push_back(f);
  // A last triangle that turns clockwise is left by a polygon that crosses itself.
  return f.size() < 3 || Orient(f[0], f[1], f[2]) >= -1e-12;
}

}  // namespace

void FindReflexVertices(const Polygon& poly, std::vector<int32_t>& out) {
  out.clear();
  const size_t n = poly.size();
  if (n <= 3) return;
  TPt3d in = Dir(poly[n - 1], poly[0]);
  const TPt3d first = in;
  for (size_t i = 0; i < n; ++i) {
    const TPt3d outDir = i + 1 < n ? Dir(poly[i], poly[i + 1]) : first;
    if (Cross2d(in, outDir) < -kTurnTol) out.push_back(int32_t(i));
    in = outDir;
  }
}

int32_t SplitPolygonConvex(const Polygon& poly, std::vector<Polygon>& out) {
  out.clear();
  std::vector<int32_t> reflex;
  FindReflexVertices(poly, reflex);
  if (reflex.empty()) {
    out.push_back(poly);
    return 0;
  }
  std::vector<Polygon> faces{poly};
  std::vector<Polygon> done;
  bool failed = false;
  for (size_t j = 0; j < faces.size(); ++j) {
    for (;;) {
      Polygon& f = faces[j];
      size_t r = f.size();
      if (f.size() > 3)
        for (size_t i = 0; i < f.size(); ++i)
          if (IsReflex(f, i)) {
            r = i;
            break;
          }
      if (r == f.size()) break;
      Polygon g;
      if (ResolveFirstReflex(f, r, g) || ResolveByBisector(faces, j, r, g)) {
        faces.push_back(std::move(g));
        continue;
      }
      // Neither a free diagonal nor the bisector resolves this corner: the face is finished by
      // ear clipping, so that every piece is convex.
      std::vector<Polygon> ears;
      if (!ClipEars(f, ears)) failed = true;
      faces[j] = ears.front();
      for (size_t k = 1; k < ears.size(); ++k) faces.push_back(std::move(ears[k]));
      if (failed) break;
    }
    if (failed) break;
  }
  out = std::move(faces);
  return failed ? -1 : 1;
}

void WritePolygonPath(const Polygon& poly, CPath& path) {
  if (poly.empty()) return;
  CFeature f;
  f.set_type(kFeatLine);
  const size_t n = poly.size();
  f.set_start(P(poly[n - 1]));
  f.set_end(P(poly[0]));
  path.append(f);
  for (size_t i = 0; i + 1 < n; ++i) {
    f.set_start(P(poly[i]));
    f.set_end(P(poly[i + 1]));
    path.append(f);
  }
}

void CopyPolygon(const Polygon& poly, Polygon& out) {
  out.assign(poly.begin(), poly.end());
  out.shrink_to_fit();
}

bool SegmentHitsPolygon(const Polygon& poly, const TPt3d& p, const TPt3d& d, TPt3d& out) {
  double best = 2;
  bool any = false;
  const size_t n = poly.size();
  for (size_t i = 0; i < n && n >= 2; ++i) {
    const PolyVertex& a = poly[i];
    const PolyVertex& b = poly[Next(poly, i)];
    const TPt3d e{b.x - a.x, b.y - a.y, 0};
    const double den = Cross2d(d, e);
    if (std::fabs(den) <= 1e-15) continue;
    const TPt3d ap{a.x - p.x, a.y - p.y, 0};
    const double t = Cross2d(ap, e) / den;  // along the segment
    const double s = Cross2d(ap, d) / den;  // along the edge
    if (t <= 1e-12 || t > 1 + 1e-12 || s < -1e-12 || s > 1 + 1e-12) continue;
    if (t < best) {
      best = t;
      any = true;
    }
  }
  if (!any || best >= 1 - 1e-12) return false;  // reaches its end without crossing
  out = {p.x + best * d.x, p.y + best * d.y, p.z + best * d.z};
  return true;
}

CFeature& CFaceReader::current(CFeature& f) {
  const Polygon& face = *face_;
  const PolyVertex& a = face[size_t(index_)];
  const PolyVertex& b = face[size_t(index_) + 1 == face.size() ? 0 : size_t(index_) + 1];
  f = CFeature();
  f.set_type(kFeatLine);
  f.set_start(P(a));
  f.set_end(P(b));
  return f;
}
