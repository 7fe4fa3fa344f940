/*
 * Builds and checks a neutral boundary model of curves, surfaces and topology. Its add methods
 * move each object into the list or slot of its parent and hand back a plain pointer to it, while
 * a shell also indexes its edges and vertices by key. The B-spline surface arrays are sized by the
 * alloc methods from counts set beforehand, and are then filled by the caller. Adding checks
 * nothing but null, so geometry is judged separately by UiCurveFault and UiSurfaceFault, which
 * find the concrete kind by dynamic_cast. They return the text of the first fault met, or an empty
 * string if there is none.
 */
#include "solids/bi/neutral.h"

#include <cmath>

namespace {

// Neutral coordinates from files: finite and within 1,000 km of the origin, so no modeller
// arithmetic on them can overflow.
constexpr double kMaxCoord = 1e6;
// The fault texts spell this limit and the next one out as 25 and 1,000,000, so number and text
// must change together.
constexpr int32_t kMaxDegree = 25;           // the largest degree the modellers take
constexpr int64_t kMaxControls = 1000000;    // per curve or surface

bool Finite(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoord; }
bool Finite(const CBiPoint& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }
bool Finite(const CBiVector& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// Non-zero, finite direction.
bool Direction(const CBiVector& v) { return Finite(v) && v.length() > 1e-12; }
// The tolerance scales with both lengths, so the vectors need not be unit: lengths 10 and 2 allow
// a product of up to 2e-5. A zero vector would pass, as 0 <= 0, so callers test Direction first.
bool Perpendicular(const CBiVector& a, const CBiVector& b) {
  return std::fabs(a % b) <= 1e-6 * a.length() * b.length();
}

// An interior knot of multiplicity degree + 1 would break the curve apart: the modellers take
// at most the degree there.
std::string InteriorFault(int32_t degree, int32_t knots, const std::vector<int32_t>& mults) {
  // The first and last knots are left out because they may reach degree + 1. With two knots there
  // is no interior and the loop does not run. The caller must have made sure that mults holds at
  // least knots entries.
  for (int32_t i = 1; i + 1 < knots; ++i)
    if (mults[size_t(i)] > degree) return "interior knot multiplicity above the degree";
  return {};
}

// One direction of a B-spline: the CUiBCurve rules.
std::string KnotFault(const char* dir, int32_t degree, int32_t count, int32_t knots,
                      const std::vector<int32_t>& mults, const std::vector<double>& values) {
  // The order of the tests matters: the knot count and array sizes are settled before anything is
  // indexed, and the ends are read only once at least two knots are known to exist.
  std::string d = dir;
  if (degree < 1) return "degree in " + d + " below 1";
  if (degree > kMaxDegree) return "degree in " + d + " above 25";
  if (int64_t{count} < int64_t{degree} + 1) return "fewer vertices in " + d + " than degree + 1";
  if (knots < 2) return "fewer than two knots in " + d;
  if (mults.size() < size_t(knots) || values.size() < size_t(knots))
    return "knot arrays in " + d + " shorter than their count";
  // Summed in 64 bits, so a long list of multiplicities cannot overflow before it is compared.
  int64_t sum = 0;
  for (int32_t i = 0; i < knots; ++i) {
    // Degree + 1 is let through here for the sake of the end knots; InteriorFault holds the inner
    // ones to the degree afterwards.
    if (mults[size_t(i)] < 1 || int64_t{mults[size_t(i)]} > int64_t{degree} + 1)
      return "knot multiplicity in " + d + " out of range";
    sum += mults[size_t(i)];
    if (!std::isfinite(values[size_t(i)])) return "knot value in " + d + " not finite";
    // Equal neighbours are refused too: a repeated knot must be given once, with a higher
    // multiplicity.
    if (i > 0 && !(values[size_t(i)] > values[size_t(i - 1)])) return "knot values in " + d + " not rising";
  }
  // For example, degree 3 with 4 vertices and two knots of multiplicity 4 gives 8 = 4 + 3 + 1.
  if (sum != int64_t{count} + degree + 1)
    return "multiplicities in " + d + " do not add up to vertices + degree + 1";
  if (mults[0] < 2 || mults[size_t(knots - 1)] < 2) return "end multiplicity in " + d + " below 2";
  return InteriorFault(degree, knots, mults);
}

// Control values: x, y, z within range, weights positive.
std::string VertexFault(const std::vector<double>& v, size_t n, int32_t dimension, bool rational) {
  // Vertices lie one after another, dimension values each: with dimension 4, vertex 2 starts at
  // v[8] and its weight is v[11]. The array length is not tested here, so v must already be known
  // to hold n * dimension values.
  for (size_t i = 0; i < n; ++i) {
    const double* p = &v[i * size_t(dimension)];
    for (int32_t k = 0; k < std::min(dimension, int32_t{3}); ++k)
      if (!Finite(p[k])) return "vertex not finite";
    // A fourth value is held to the weight range even when rational is false; the flag only picks
    // the message. The bounds also keep out weights so small or large that dividing by them would
    // spoil the coordinates.
    if (dimension == 4 && !(std::isfinite(p[3]) && p[3] > 1e-12 && p[3] < 1e12))
      return rational ? "weight not positive" : "fourth coordinate not a weight";
  }
  return {};
}

}  // namespace

// ---- Surfaces -----------------------------------------------------------------------------------

bool CUiBSurface::alloc_verts() {
  // Negative counts are refused before the casts, which would turn them into huge sizes. A count
  // of zero is accepted and leaves an empty array.
  if (count_u < 0 || count_v < 0 || dimension < 3 || dimension > 4) return false;
  vertices.assign(size_t(count_u) * size_t(count_v) * size_t(dimension), 0.0);
  return true;
}

// Earlier contents are overwritten. The zero multiplicities are placeholders that KnotFault
// refuses, so fault() reports the surface until they are filled in.
bool CUiBSurface::alloc_knots() {
  if (knot_count_u < 0 || knot_count_v < 0) return false;
  knot_mults_u.assign(size_t(knot_count_u), 0);
  knot_values_u.assign(size_t(knot_count_u), 0.0);
  knot_mults_v.assign(size_t(knot_count_v), 0);
  knot_values_v.assign(size_t(knot_count_v), 0.0);
  return true;
}

// KnotFault must pass in both directions first: it guarantees at least two vertices each way, so
// the product below is positive.
std::string CUiBSurface::fault() const {
  if (dimension < 3 || dimension > 4) return "vertex dimension outside 3 and 4";
  if (rational && dimension != 4) return "rational without weights";
  std::string f = KnotFault("u", degree_u, count_u, knot_count_u, knot_mults_u, knot_values_u);
  if (f.empty()) f = KnotFault("v", degree_v, count_v, knot_count_v, knot_mults_v, knot_values_v);
  if (!f.empty()) return f;
  // The product of two 32-bit counts fits in 64 bits. Limiting it before multiplying by the
  // dimension keeps the size test and the indexing in VertexFault free of overflow.
  const int64_t n = int64_t{count_u} * count_v;
  if (n > kMaxControls) return "more than 1,000,000 vertices";
  if (vertices.size() < size_t(n) * size_t(dimension)) return "vertex array shorter than its count";
  return VertexFault(vertices, size_t(n), dimension, rational);
}

// The profile is solely owned, so a copy of the surface needs its own, made through copy_geom to
// keep the concrete curve kind. A missing profile stays missing.
CUiSpun::CUiSpun(const CUiSpun& o) : CUiSurface(o), profile(o.profile ? o.profile->copy_geom() : nullptr) {}
CUiExtrude::CUiExtrude(const CUiExtrude& o)
    : CUiSurface(o), profile(o.profile ? o.profile->copy_geom() : nullptr) {}
CUiOffset::CUiOffset(const CUiOffset& o)
    : CUiSurface(o), base(o.base ? o.base->copy_geom() : nullptr), distance(o.distance) {}

CUiOffset::~CUiOffset() {
  // Unlink a chain of offsets of offsets before it is freed, so its length costs no stack.
  std::unique_ptr<CUiSurface> b = std::move(base);
  while (b) {
    auto* o = dynamic_cast<CUiOffset*>(b.get());
    // The inner base is taken out before b is reassigned. The offset freed by that assignment then
    // has no base, so its own destructor ends at once instead of descending. A base that is not an
    // offset yields null and ends the walk.
    std::unique_ptr<CUiSurface> next = o ? std::move(o->base) : nullptr;
    b = std::move(next);
  }
}

// ---- Topology -----------------------------------------------------------------------------------

CUiEdge::~CUiEdge() {
  // A list of edges is freed edge by edge along its next links.
  std::unique_ptr<CUiEdge> n = std::move(next);
  while (n) {
    // Detaching the rest first means the edge freed on the next line has no successor left to
    // destroy.
    std::unique_ptr<CUiEdge> after = std::move(n->next);
    n = std::move(after);
  }
}

CUiPoint* CUiEdge::add_point(std::unique_ptr<CUiPoint> p) {
  if (!p) return nullptr;
  points.push_back(std::move(p));
  return points.back().get();
}

// The first vertex goes to the start and any later one to the end, so the order of calls sets the
// direction of the edge.
CUiVertex* CUiEdge::add_vertex(std::unique_ptr<CUiVertex> v) {
  if (!v) return nullptr;
  if (!start) return start.own(std::move(v));
  return end.own(std::move(v));
}

CUiCoEdge* CUiLoop::add_coedge(std::unique_ptr<CUiCoEdge> c) {
  if (!c) return nullptr;
  coedges.push_back(std::move(c));
  return coedges.back().get();
}

CUiLoop* CUiFace::add_loop(std::unique_ptr<CUiLoop> l) {
  if (!l) return nullptr;
  loops.push_back(std::move(l));
  return loops.back().get();
}

CUiFace* CUiShell::add_face(std::unique_ptr<CUiFace> f) {
  if (!f) return nullptr;
  faces.push_back(std::move(f));
  return faces.back().get();
}
CUiEdge* CUiShell::add_edge(std::unique_ptr<CUiEdge> e) {
  if (!e) return nullptr;
  // The key is read before the move, after which e is null. It is indexed as it stands now, so
  // changing an edge's key later does not update the lookup. The index holds plain pointers and
  // relies on edges to keep the objects alive.
  edgeKeys_.emplace(e->key, e.get());
  edges.push_back(std::move(e));
  return edges.back().get();
}
CUiVertex* CUiShell::add_vertex(std::unique_ptr<CUiVertex> v) {
  if (!v) return nullptr;
  vertexKeys_.emplace(v->key, v.get());
  vertices.push_back(std::move(v));
  return vertices.back().get();
}
// An unknown key gives null, which callers must expect.
CUiEdge* CUiShell::get_edge(int32_t key) const {
  auto it = edgeKeys_.find(key);
  return it == edgeKeys_.end() ? nullptr : it->second;
}
CUiVertex* CUiShell::get_vertex(int32_t key) const {
  auto it = vertexKeys_.find(key);
  return it == vertexKeys_.end() ? nullptr : it->second;
}

// Null is ignored and returned as null. The list owns the object through a pointer, so the
// returned address stays valid when the list grows.
template <class T>
static T* Append(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> x) {
  if (!x) return nullptr;
  list.push_back(std::move(x));
  return list.back().get();
}
CUiShell* CUiManifold::add_shell(std::unique_ptr<CUiShell> s) { return Append(shells, std::move(s)); }
CUiSurface* CUiManifold::add_surface(std::unique_ptr<CUiSurface> s) { return Append(surfaces, std::move(s)); }
CUiCurve* CUiManifold::add_curve(std::unique_ptr<CUiCurve> c) { return Append(curves, std::move(c)); }
CUiPoint* CUiManifold::add_point(std::unique_ptr<CUiPoint> p) { return Append(points, std::move(p)); }
CUiManifold* CUiBody::add_solid(std::unique_ptr<CUiManifold> m) { return Append(solids, std::move(m)); }
CUiSheet* CUiBody::add_sheet(std::unique_ptr<CUiSheet> s) {
  // Sheets are stored as CUiManifold, so Append would return the base type; the pointer is kept
  // beforehand to return a CUiSheet. The explicit conversion below lets both arguments agree on
  // the template type.
  CUiSheet* raw = s.get();
  Append(sheets, std::unique_ptr<CUiManifold>(std::move(s)));
  return raw;
}

// ---- Checks -------------------------------------------------------------------------------------

std::string UiCurveFault(const CUiCurve* c) {
  if (!c) return "no curve";
  if (auto* l = dynamic_cast<const CUiLine*>(c)) {
    if (!Finite(l->origin) || !Finite(l->vector)) return "line not finite";
    if (!(l->vector.length() > 1e-12)) return "line of zero length";
    return {};
  }
  if (auto* e = dynamic_cast<const CUiEllipse*>(c)) {
    if (!Finite(e->centre) || !std::isfinite(e->major_radius) || !std::isfinite(e->ratio))
      return "ellipse not finite";
    if (!(e->major_radius > 1e-9 && e->major_radius <= kMaxCoord)) return "ellipse radius out of range";
    // The slack above 1 admits a circle whose ratio was rounded slightly upwards.
    if (!(e->ratio > 1e-9 && e->ratio <= 1 + 1e-12)) return "ellipse ratio outside (0, 1]";
    if (!Direction(e->x_axis) || !Direction(e->normal)) return "ellipse axis of zero length";
    if (!Perpendicular(e->x_axis, e->normal)) return "ellipse axis not perpendicular to its normal";
    return {};
  }
  if (auto* b = dynamic_cast<const CUiBCurve*>(c)) {
    // The curve's own check runs first because InteriorFault and VertexFault index the arrays
    // without testing their sizes.
    std::string f = b->fault();
    if (!f.empty()) return f;
    if (b->degree > kMaxDegree) return "degree above 25";
    if (b->vertex_count > kMaxControls) return "more than 1,000,000 vertices";
    if (b->rational && b->dimension != 4) return "rational without weights";
    if (std::string i = InteriorFault(b->degree, b->knot_count, b->knot_mults); !i.empty()) return i;
    return VertexFault(b->vertices, size_t(b->vertex_count), b->dimension, b->rational);
  }
  return "curve of an unknown kind";
}

std::string UiSurfaceFault(const CUiSurface* s) {
  // Offsets of offsets are walked, not recursed into; their depth is bounded all the same.
  int depth = 0;
  while (s) {
    // Applies to every kind, and again to each base reached through offsets. A zero direction
    // passes here, as only the kinds that use it demand a length.
    if (!Finite(s->origin) || !Finite(s->direction)) return "surface not finite";
    if (auto* o = dynamic_cast<const CUiOffset*>(s)) {
      if (!Direction(o->direction)) return "offset direction of zero length";
      if (!Finite(o->distance)) return "offset distance not finite";
      // Eight nested offsets pass and the ninth is refused.
      if (++depth > 8) return "offsets nested deeper than 8";
      if (!o->base) return "offset without a base surface";
      s = o->base.get();
      continue;
    }
    if (auto* p = dynamic_cast<const CUiPlane*>(s)) {
      if (!Direction(p->direction) || !Direction(p->x_dir)) return "plane direction of zero length";
      if (!Perpendicular(p->direction, p->x_dir)) return "plane X direction not in the plane";
      return {};
    }
    // Shared by sphere, cone and torus. Lengths are tested before the angle because Perpendicular
    // accepts zero vectors.
    auto frame = [&](const CBiVector& ref) -> std::string {
      if (!Direction(s->direction) || !Direction(ref)) return "axis of zero length";
      if (!Perpendicular(s->direction, ref)) return "reference direction not perpendicular to the axis";
      return {};
    };
    if (auto* sp = dynamic_cast<const CUiSphere*>(s)) {
      if (!(sp->radius > 1e-9 && sp->radius <= kMaxCoord)) return "sphere radius out of range";
      return frame(sp->ref_dir);
    }
    if (auto* c = dynamic_cast<const CUiCone*>(s)) {
      // Staying 1e-6 short of a right angle keeps the tangent of the half-angle below about a
      // million.
      if (!std::isfinite(c->half_angle) || !(std::fabs(c->half_angle) < M_PI / 2 - 1e-6))
        return "cone half-angle outside (-90, 90) degrees";
      // Exactly zero means a cylinder and is allowed; a tiny non-zero angle is neither one nor a
      // usable cone.
      if (c->half_angle != 0 && std::fabs(c->half_angle) < 1e-9) return "cone half-angle too small for a cone";
      // A cylinder needs a real radius, while a cone may have radius 0, with its origin at the
      // apex. The comparisons are written so that a NaN radius fails.
      if (!(c->radius <= kMaxCoord && (c->half_angle == 0 ? c->radius > 1e-9 : c->radius >= 0)))
        return "cone radius out of range";
      return frame(c->ref_dir);
    }
    if (auto* t = dynamic_cast<const CUiTorus*>(s)) {
      if (!(t->major_radius > 1e-9 && t->major_radius <= kMaxCoord && t->minor_radius > 1e-9 &&
            t->minor_radius <= kMaxCoord))
        return "torus radius out of range";
      return frame(t->ref_dir);
    }
    if (auto* b = dynamic_cast<const CUiBSurface*>(s)) return b->fault();
    if (auto* r = dynamic_cast<const CUiSpun*>(s)) {
      if (!Direction(r->direction)) return "axis of zero length";
      if (!r->profile) return "revolved surface without a profile";
      // The profile's fault text is passed on unchanged, so it reads as a curve fault.
      return UiCurveFault(r->profile.get());
    }
    if (auto* x = dynamic_cast<const CUiExtrude*>(s)) {
      if (!Direction(x->direction)) return "extrusion direction of zero length";
      if (!x->profile) return "extruded surface without a profile";
      return UiCurveFault(x->profile.get());
    }
    return "surface of an unknown kind";
  }
  // Reached only when the argument itself is null, since a missing base is reported inside the
  // loop.
  return "no surface";
}
