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

// ---- The face model ----

TPt3d P(const FaceVertex& v) { return {v.x, v.y, v.z}; }

// Unit direction between two vertices of the model; fallback when too short.
TPt3d Dir(const CFaceModel& m, int32_t from, int32_t to, const TPt3d& fallback) {
  const FaceVertex& a = m.vertex(from);
  const FaceVertex& b = m.vertex(to);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l = std::hypot(dx, dy);
  return l > 1e-15 ? TPt3d{dx / l, dy / l, 0} : fallback;
}

bool IsReflexAt(const CFaceModel& m, const FaceFin* f) {
  const TPt3d in = Dir(m, f->prev->vertex, f->vertex, TPt3d{0, -1, 0});
  const TPt3d out = Dir(m, f->vertex, f->next->vertex, TPt3d{1, 0, 0});
  return Cross2d(in, out) < -kTurnTol;
}

// The first crossing of the probe p -> p + d with the face's edges, hits at p skipped. None when
// the first other hit lies at the probe's end (it reaches its end without crossing) or there is
// none; else the fin whose edge holds it, with the point.
FaceFin* FindBoundaryHit(const CFaceModel& m, int32_t j, const TPt3d& p, const TPt3d& d, TPt3d* at) {
  // The face's edges in reader order (fin by fin from the first), without building an element
  // per edge: this runs for every candidate diagonal.
  FaceFin* first = m.face(j);
  if (!first || first->next == first) return nullptr;
  constexpr double kEndTol = 1e-12;
  double best = 2;
  FaceFin* bestFin = nullptr;
  bool bestAtEnd = false;
  FaceFin* f = first;
  do {
    const FaceVertex& a = m.vertex(f->vertex);
    const FaceVertex& b = m.vertex(f->next->vertex);
    const TPt3d e{b.x - a.x, b.y - a.y, 0};
    const double den = Cross2d(d, e);
    if (std::fabs(den) > 1e-30) {  // parallel: no single crossing
      const TPt3d ap{a.x - p.x, a.y - p.y, 0};
      const double t = Cross2d(ap, e) / den;  // along the probe
      const double u = Cross2d(ap, d) / den;  // along the edge
      if (t > kEndTol && t <= 1 + kEndTol && u >= -kEndTol && u <= 1 + kEndTol && t < best) {
        best = t;
        bestFin = f;
        bestAtEnd = t >= 1 - kEndTol;
      }
    }
    f = f->next;
  } while (f != first);
  if (!bestFin || bestAtEnd) return nullptr;
  if (at) *at = TPt3d{p.x + best * d.x, p.y + best * d.y, p.z + best * d.z};
  return bestFin;
}

// The face's loop contains the point (even-odd over its edges).
bool FaceContains(const CFaceModel& m, int32_t j, double x, double y) {
  bool in = false;
  const FaceFin* first = m.face(j);
  const FaceFin* f = first;
  do {
    const FaceVertex& a = m.vertex(f->vertex);
    const FaceVertex& b = m.vertex(f->next->vertex);
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    f = f->next;
  } while (f != first);
  return in;
}

// The diagonal from fin from's vertex to fin to's vertex meets no edge of face j before its end
// and runs inside the face (a diagonal along an edge of the face is no diagonal).
bool DiagonalIsFree(const CFaceModel& m, int32_t j, const FaceFin* from, const FaceFin* to) {
  const TPt3d a = P(m.vertex(from->vertex)), b = P(m.vertex(to->vertex));
  if (FindBoundaryHit(m, j, a, TPt3d{b.x - a.x, b.y - a.y, b.z - a.z}, nullptr)) return false;
  return FaceContains(m, j, (a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Splits fin f's edge at point x: a new fin after f starts there (and after f's twin, the twins
// crossed over), with the edge vectors interpolated where they vary along the edge.
FaceFin* SplitFinAt(CFaceModel& m, FaceFin* f, const TPt3d& x) {
  const int32_t v = m.add_vertex(x.x, x.y, x.z);
  auto split = [&](FaceFin* g) {
    FaceFin data = *g;
    data.vertex = v;
    data.twin = nullptr;
    data.reflex = 0;
    if (g->kind != 1) {
      const FaceVertex& s = m.vertex(g->vertex);
      const FaceVertex& e = m.vertex(g->next->vertex);
      const double len2 = (e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y);
      const double t = len2 > 0 ? ((x.x - s.x) * (e.x - s.x) + (x.y - s.y) * (e.y - s.y)) / len2 : 0;
      const double ix = g->a.x + (g->b.x - g->a.x) * t, iy = g->a.y + (g->b.y - g->a.y) * t;
      const double l = std::hypot(ix, iy);
      const TPt3d mid = l > 1e-15 ? TPt3d{ix / l, iy / l, 0} : TPt3d{1, 0, 0};
      g->b = mid;
      data.a = mid;
    }
    return m.insert_after(g, data);
  };
  FaceFin* twin = f->twin;
  FaceFin* n = split(f);
  m.set_vertex_fin(v, n);
  if (twin) {
    FaceFin* mt = split(twin);
    f->twin = mt;
    mt->twin = f;
    n->twin = twin;
    twin->twin = n;
  }
  return n;
}

// Cuts the face of fins r and c along the diagonal between their vertices: r's side keeps the
// face number, c's side becomes a new face. Edge data and reflex flags as the split needs them.
void InsertDiagonal(CFaceModel& m, FaceFin* r, FaceFin* c, bool cWasReflex) {
  const int32_t j = r->face;
  const int32_t g = m.add_face();
  const FaceVertex& rv = m.vertex(r->vertex);
  const FaceVertex& cv = m.vertex(c->vertex);
  const double dx = cv.x - rv.x, dy = cv.y - rv.y;
  const double l = std::hypot(dx, dy);
  const TPt3d n = l > 1e-15 ? TPt3d{dy / l, -dx / l, 0} : TPt3d{1, 0, 0};
  const TPt3d nn{-n.x, -n.y, 0};
  FaceFin* rPrev = r->prev;
  FaceFin* cPrev = c->prev;
  // c -> r closes r's side, r -> c closes c's side.
  FaceFin dcr = *c, drc = *r;
  dcr.kind = drc.kind = 2;
  dcr.tag = drc.tag = -1;
  dcr.b = nn;
  drc.b = n;
  dcr.reflex = drc.reflex = 0;
  FaceFin* toR = m.insert_after(cPrev, dcr);  // after c's predecessor: ... cPrev, toR, c ...
  FaceFin* toC = m.insert_after(rPrev, drc);  // ... rPrev, toC, r ...
  // Relink into the two loops: r .. cPrev, toR (back to r) and c .. rPrev, toC (back to c).
  toR->next = r;
  r->prev = toR;
  toC->next = c;
  c->prev = toC;
  cPrev->next = toR;
  toR->prev = cPrev;
  rPrev->next = toC;
  toC->prev = rPrev;
  toR->twin = toC;
  toC->twin = toR;
  auto follows = [](FaceFin* f, const TPt3d& a) {
    if (f->kind == 1) f->b = f->a;
    f->kind = 2;
    f->a = a;
  };
  follows(r, nn);
  follows(c, n);
  m.set_face(j, r);
  m.set_face(g, c);
  for (FaceFin* f = c;; f = f->next) {
    f->face = g;
    if (f == toC) break;
  }
  for (FaceFin* f = r;; f = f->next) {
    f->face = j;
    if (f == toR) break;
  }
  r->reflex = 0;
  toC->reflex = 0;
  c->reflex = cWasReflex && IsReflexAt(m, c) ? 1 : 0;
  toR->reflex = cWasReflex && IsReflexAt(m, toR) ? 1 : 0;
}

// Resolves the first reflex corner of face j; false when neither a free diagonal nor the
// bisector probe could.
bool ResolveReflex(CFaceModel& m, int32_t j, FaceFin* r) {
  const TPt3d v = P(m.vertex(r->vertex));
  const TPt3d out = Dir(m, r->vertex, r->next->vertex, TPt3d{1, 0, 0});
  const TPt3d in = Dir(m, r->prev->vertex, r->vertex, TPt3d{1, 0, 0});
  struct Cand {
    FaceFin* fin;
    double d2;
  };
  std::vector<Cand> cands;
  for (FaceFin* c = m.face(j)->next;; c = c->next) {
    if (c != r) {
      const FaceVertex& l = m.vertex(c->vertex);
      const double dx = l.x - v.x, dy = l.y - v.y;
      const double len = std::hypot(dx, dy);
      const TPt3d w = len > 1e-15 ? TPt3d{dx / len, dy / len, 0} : TPt3d{1, 0, 0};
      if (Cross2d(in, w) >= -kTurnTol && Cross2d(out, w) >= -kTurnTol) cands.push_back({c, dx * dx + dy * dy});
    }
    if (c == m.face(j)) break;
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) { return a.d2 < b.d2; });
  // A reflex candidate whose corner the same diagonal resolves: two corners for one cut.
  for (const Cand& c : cands) {
    if (!c.fin->reflex || c.fin == r->next || c.fin == r->prev) continue;
    const TPt3d ic = Dir(m, c.fin->prev->vertex, c.fin->vertex, TPt3d{1, 0, 0});
    const TPt3d oc = Dir(m, c.fin->vertex, c.fin->next->vertex, TPt3d{1, 0, 0});
    const TPt3d u = Dir(m, c.fin->vertex, r->vertex, TPt3d{1, 0, 0});
    if (Cross2d(ic, u) < -kTurnTol || Cross2d(oc, u) < -kTurnTol) continue;
    if (DiagonalIsFree(m, j, c.fin, r)) {
      InsertDiagonal(m, r, c.fin, true);
      return true;
    }
  }
  for (const Cand& c : cands) {
    if (c.fin == r->next || c.fin == r->prev) continue;  // an edge, not a diagonal
    if (DiagonalIsFree(m, j, r, c.fin)) {
      InsertDiagonal(m, r, c.fin, c.fin->reflex != 0);
      return true;
    }
  }
  // No vertex in the sector can be reached: the cut runs along the corner's bisector to the edge
  // it faces, which is split there.
  const double reach = 2e9 * xAccuracy;
  TPt3d d{in.x - out.x, in.y - out.y, 0};
  const double dl = std::hypot(d.x, d.y);
  d = dl > 1e-15 ? TPt3d{d.x / dl * reach, d.y / dl * reach, 0} : TPt3d{reach, 0, 0};
  TPt3d hit;
  FaceFin* edge = FindBoundaryHit(m, j, v, d, &hit);
  if (!edge) return false;
  FaceFin* c = SplitFinAt(m, edge, hit);
  if (!DiagonalIsFree(m, j, r, c)) return false;
  InsertDiagonal(m, r, c, false);
  return true;
}

// The face's first fin with the reflex flag; null when none.
FaceFin* FirstReflex(const CFaceModel& m, int32_t j) {
  FaceFin* first = m.face(j);
  if (!first) return nullptr;
  FaceFin* f = first;
  do {
    if (f->reflex) return f;
    f = f->next;
  } while (f != first);
  return nullptr;
}

int32_t FinCount(const CFaceModel& m, int32_t j) {
  const FaceFin* first = m.face(j);
  if (!first) return 0;
  int32_t n = 0;
  const FaceFin* f = first;
  do {
    ++n;
    f = f->next;
  } while (f != first);
  return n;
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

CFaceModel::~CFaceModel() {
  for (FaceFin* f : fins_) delete f;
}

int32_t CFaceModel::add_face() {
  faces_.push_back(nullptr);
  return int32_t(faces_.size()) - 1;
}

int32_t CFaceModel::add_vertex(double x, double y, double z) {
  FaceVertex v;
  v.x = x;
  v.y = y;
  v.z = z;
  vertices_.push_back(v);
  return int32_t(vertices_.size()) - 1;
}

FaceFin* CFaceModel::append_fin(int32_t j, const FaceFin& data) {
  FaceFin*& first = faces_[size_t(j)];
  if (!first) {
    FaceFin* f = new FaceFin(data);
    fins_.push_back(f);
    f->face = j;
    f->prev = f->next = f;
    first = f;
    return f;
  }
  FaceFin* f = insert_after(first->prev, data);
  f->face = j;
  return f;
}

FaceFin* CFaceModel::insert_after(FaceFin* at, const FaceFin& data) {
  FaceFin* f = new FaceFin(data);
  fins_.push_back(f);
  f->face = at->face;
  f->prev = at;
  f->next = at->next;
  at->next->prev = f;
  at->next = f;
  return f;
}

int32_t BuildFaceModel(const Polygon& poly, const std::vector<int32_t>& reflex, CFaceModel& model) {
  const int32_t j = model.add_face();
  for (size_t i = 0; i < poly.size(); ++i) {
    const PolyVertex& p = poly[i];
    FaceFin data;
    data.vertex = model.add_vertex(p.x, p.y, p.z);
    data.face = j;
    data.tag = p.tag;
    data.reflex = std::find(reflex.begin(), reflex.end(), int32_t(i)) != reflex.end() ? 1 : 0;
    data.kind = p.kind;
    data.a = p.a;
    data.b = p.b;
    model.set_vertex_fin(data.vertex, model.append_fin(j, data));
  }
  return j;
}

void ExtractFaces(const CFaceModel& model, std::vector<Polygon>& out) {
  out.assign(size_t(model.face_count()), Polygon{});
  for (int32_t j = 0; j < model.face_count(); ++j) {
    const FaceFin* first = model.face(j);
    if (!first) continue;
    Polygon& poly = out[size_t(j)];
    const FaceFin* f = first;
    do {
      const FaceVertex& v = model.vertex(f->vertex);
      PolyVertex pv;
      pv.x = v.x;
      pv.y = v.y;
      pv.z = v.z;
      pv.kind = f->kind;
      pv.a = f->a;
      pv.b = f->b;
      pv.tag = f->tag;
      poly.push_back(pv);
      f = f->next;
    } while (f != first);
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
  CFaceModel model;
  BuildFaceModel(poly, reflex, model);
  // Faces made on the way are processed when their turn comes. A face whose corner neither a
  // free diagonal nor the bisector resolves is left to be finished by ear clipping; so is one
  // that keeps asking for more cuts than it has corners (a self-crossing input).
  std::vector<int32_t> unresolved;
  for (int32_t j = 0; j < model.face_count(); ++j) {
    int32_t budget = 2 * FinCount(model, j) + 8;
    while (FaceFin* r = FirstReflex(model, j)) {
      if (--budget < 0 || !ResolveReflex(model, j, r)) {
        unresolved.push_back(j);
        break;
      }
    }
  }
  ExtractFaces(model, out);
  bool failed = false;
  for (int32_t j : unresolved) {
    std::vector<Polygon> ears;
    if (!ClipEars(out[size_t(j)], ears)) failed = true;
    out[size_t(j)] = ears.front();
    for (size_t k = 1; k < ears.size(); ++k) out.push_back(std::move(ears[k]));
  }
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
  if (poly.size() < 2) return false;
  CFaceModel model;
  const int32_t j = BuildFaceModel(poly, {}, model);
  return FindBoundaryHit(model, j, p, d, &out) != nullptr;
}

CFeature& CFaceReader::current(CFeature& f) {
  const FaceVertex& a = model_->vertex(current_->vertex);
  const FaceVertex& b = model_->vertex(following_->vertex);
  f = CFeature();
  f.set_type(kFeatLine);
  f.set_start(P(a));
  f.set_end(P(b));
  return f;
}
