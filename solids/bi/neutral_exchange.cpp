// Bodies, faces and edges handed out as neutral objects and taken back: the body interface's
// side, shared by both modellers. Neutral bodies come from files through readers, so every one
// is checked here, whole, before any part of it reaches a modeller.
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "solids/bi/body_store.h"
#include "solids/bi/neutral.h"

namespace bi {
namespace {

// ---- Neutral plain data to objects ------------------------------------------------------------

std::unique_ptr<CUiCurve> ToUi(const NeutralCurve& c) {
  // Kinds without a case give null, so a caller handing the result to set_curve leaves the edge
  // with no curve.
  switch (c.kind) {
    case kLineCurve: return std::make_unique<CUiLine>(c.origin, c.vec);
    case kEllipseCurve: {
      auto e = std::make_unique<CUiEllipse>();
      e->centre = c.origin;
      e->x_axis = c.vec;
      e->normal = c.normal;
      e->major_radius = c.major;
      e->ratio = c.ratio;
      return e;
    }
    case kSplineCurve: {
      auto b = std::make_unique<CUiBCurve>();
      b->degree = c.degree;
      b->rational = c.rational;
      b->dimension = c.rational ? 4 : 3;
      b->closed = c.closed;
      b->periodic = c.periodic;
      // Neutral poles are stored four doubles apiece (x, y, z, weight) even when the curve is not
      // rational, so 16 doubles are 4 vertices.
      b->vertex_count = int32_t(c.poles.size() / 4);
      b->knot_count = int32_t(c.knots.size());
      // Both allocations take no arguments and size the arrays from the counts and dimension set
      // above, so those fields have to be filled first.
      b->alloc_verts();
      b->alloc_knots();
      // The strides differ: the source steps by 4 and the target by the dimension. For a
      // non-rational curve pole 2 is read from index 8 and written at index 6, and its weight is
      // dropped.
      for (int32_t i = 0; i < b->vertex_count; ++i)
        for (int k = 0; k < b->dimension; ++k) b->vertices[size_t(i * b->dimension + k)] = c.poles[size_t(4 * i + k)];
      for (int32_t i = 0; i < b->knot_count; ++i) {
        b->knot_values[size_t(i)] = c.knots[size_t(i)];
        b->knot_mults[size_t(i)] = c.mults[size_t(i)];
      }
      return b;
    }
    default: return nullptr;
  }
}

// Each case fills what is special to its kind and moves the object into `out`; the origin and
// direction common to all surfaces are set once after the switch.
std::unique_ptr<CUiSurface> ToUi(const NeutralSurface& s) {
  std::unique_ptr<CUiSurface> out;
  switch (s.kind) {
    case kPlaneSurface: {
      auto p = std::make_unique<CUiPlane>();
      p->x_dir = s.ref;
      out = std::move(p);
      break;
    }
    case kSphereSurface: {
      auto p = std::make_unique<CUiSphere>();
      p->ref_dir = s.ref;
      p->radius = s.r1;
      out = std::move(p);
      break;
    }
    case kConeSurface: {
      auto p = std::make_unique<CUiCone>();
      p->ref_dir = s.ref;
      p->radius = s.r1;
      p->half_angle = s.angle;
      out = std::move(p);
      break;
    }
    case kTorusSurface: {
      auto p = std::make_unique<CUiTorus>();
      p->ref_dir = s.ref;
      p->major_radius = s.r1;
      p->minor_radius = s.r2;
      out = std::move(p);
      break;
    }
    case kSplineSurface: {
      auto p = std::make_unique<CUiBSurface>();
      p->degree_u = s.degU, p->degree_v = s.degV, p->count_u = s.nU, p->count_v = s.nV;
      p->rational = s.rational;
      p->dimension = s.rational ? 4 : 3;
      p->closed_u = s.closedU, p->closed_v = s.closedV;
      p->periodic_u = s.periodicU, p->periodic_v = s.periodicV;
      p->knot_count_u = int32_t(s.knotsU.size()), p->knot_count_v = int32_t(s.knotsV.size());
      // As with curves, the counts, dimension and rational flag must be in place before the arrays
      // are sized.
      p->alloc_verts();
      p->alloc_knots();
      p->knot_values_u = s.knotsU, p->knot_values_v = s.knotsV;
      p->knot_mults_u.assign(s.multsU.begin(), s.multsU.end());
      p->knot_mults_v.assign(s.multsV.begin(), s.multsV.end());
      // Poles keep their order, so v varies fastest on both sides. A 2 x 3 net has 6 poles and
      // needs 24 source doubles; the last, i = 5, reads 20 to 23. The second loop condition stops
      // the copy early if the source holds fewer.
      const size_t n = size_t(s.nU) * size_t(s.nV);
      for (size_t i = 0; i < n && 4 * i + 3 < s.poles.size(); ++i)
        for (int k = 0; k < p->dimension; ++k) p->vertices[i * size_t(p->dimension) + size_t(k)] = s.poles[4 * i + size_t(k)];
      out = std::move(p);
      break;
    }
    case kSpunSurface: {
      auto p = std::make_unique<CUiSpun>();
      // The profile is a vector used as an optional value: the first element counts, and an empty
      // vector leaves the pointer null.
      if (!s.profile.empty()) p->profile = ToUi(s.profile[0]);
      out = std::move(p);
      break;
    }
    case kExtrudedSurface: {
      auto p = std::make_unique<CUiExtrude>();
      if (!s.profile.empty()) p->profile = ToUi(s.profile[0]);
      out = std::move(p);
      break;
    }
    case kOffsetSurface: {
      auto p = std::make_unique<CUiOffset>();
      // Recursive, since the base may itself be an offset surface; the depth is that of the chain.
      if (!s.base.empty()) p->base = ToUi(s.base[0]);
      p->distance = s.r1;
      out = std::move(p);
      break;
    }
    // Must return here, because `out` is still null and the lines below write through it.
    default: return nullptr;
  }
  out->origin = s.origin;
  out->direction = s.axis;
  return out;
}

// Keeps the low 32 bits of a 64-bit id. The id 4294967301 (2^32 + 5) gives 5, the same key as id
// 5, so keys are distinct only while ids differ in their low halves.
int32_t Key(uint64_t id) { return int32_t(uint32_t(id)); }

// A standalone neutral edge that owns its curve, points and vertices.
std::unique_ptr<CUiEdge> OwnEdge(const NeutralEdge& ne, const Shape& s, const Body& b) {
  // The result shares nothing with the body: curve, points and vertices are fresh copies, and each
  // vertex has a point of its own besides the one in the edge's list.
  auto e = std::make_unique<CUiEdge>(Key(ne.id));
  e->sense = ne.sense;
  e->set_curve(ToUi(ne.curve));
  if (ne.start >= 0 && ne.end >= 0 && ne.start != ne.end) {
    // Start before end, because add_vertex takes its first call as the start and its second as the
    // end.
    for (int v : {ne.start, ne.end}) {
      CBiPoint p = s.vertexPoint(v);
      e->add_point(std::make_unique<CUiPoint>(p));
      auto vx = std::make_unique<CUiVertex>(Key(b.attrs[kVertex][size_t(v)].id));
      vx->set_point(std::make_unique<CUiPoint>(p));
      e->add_vertex(std::move(vx));
    }
  } else if (ne.curve.kind == kLineCurve || ne.curve.kind == kEllipseCurve || ne.curve.kind == kSplineCurve) {
    // A closed edge: its one point is where it starts.
    CBiPoint p = ne.curve.origin;
    // The point at parameter 0: with centre (0, 0, 0), axis (1, 0, 0) and major radius 2 it is (2,
    // 0, 0). The centre itself is not on the curve.
    if (ne.curve.kind == kEllipseCurve) p = ne.curve.origin + ne.curve.vec * ne.curve.major;
    if (ne.curve.kind == kSplineCurve && ne.curve.poles.size() >= 4)
      p = {ne.curve.poles[0], ne.curve.poles[1], ne.curve.poles[2]};
    e->add_point(std::make_unique<CUiPoint>(p));
  }
  return e;
}

// ---- Objects to neutral plain data, with every check -----------------------------------------

// A refused neutral body: topology faults become XBiErrorTopo, malformed numbers CUtX.
struct Refusal {
  // Chooses the exception type and the error number in BiUniversalImport, which catches every
  // refusal thrown while flattening.
  bool topology;
  std::string text;
};
// Being noreturn, these two let a check stand as a plain `if`: the code after it may use the
// pointer or number just tested.
[[noreturn]] void Topo(const std::string& what) { throw Refusal{true, what}; }
[[noreturn]] void Numbers(const std::string& what) { throw Refusal{false, what}; }

// Also keeps the int indices used throughout the flattened body far from overflow.
constexpr size_t kMaxEntities = 1000000;  // faces, edges, vertices or coedges of one body

// Expects a curve that UiCurveFault has passed, since the array reads below trust the counts and
// dimension held in the object.
NeutralCurve FromUi(const CUiCurve& c) {
  NeutralCurve n;
  if (auto* l = dynamic_cast<const CUiLine*>(&c)) {
    n.kind = kLineCurve;
    n.origin = l->origin;
    // Taken over with its length, because a line ends at origin + vector; the ellipse axes below
    // are directions and go through CBiUnitVector.
    n.vec = l->vector;
  } else if (auto* e = dynamic_cast<const CUiEllipse*>(&c)) {
    n.kind = kEllipseCurve;
    n.origin = e->centre;
    n.vec = CBiUnitVector(e->x_axis);
    n.normal = CBiUnitVector(e->normal);
    n.major = e->major_radius;
    // Caps a ratio that rounding has pushed just over 1, such as 1.0000001, so that the minor
    // radius does not exceed the major.
    n.ratio = std::min(e->ratio, 1.0);
  } else if (auto* b = dynamic_cast<const CUiBCurve*>(&c)) {
    n.kind = kSplineCurve;
    n.degree = b->degree;
    // Decided by the dimension and not by the object's own `rational` flag, so that it agrees with
    // where the weights are read from below.
    n.rational = b->dimension == 4;
    n.closed = b->closed;
    n.periodic = b->periodic;
    // Copies knot_count entries, not the whole vector, which may be longer; a shorter one would be
    // read past its end.
    n.knots.assign(b->knot_values.begin(), b->knot_values.begin() + b->knot_count);
    n.mults.assign(b->knot_mults.begin(), b->knot_mults.begin() + b->knot_count);
    // Widened to four doubles per pole whatever the dimension: a missing z becomes 0 and a missing
    // weight 1, so the point (2, 3) is stored as 2, 3, 0, 1.
    n.poles.resize(size_t(b->vertex_count) * 4);
    for (int32_t i = 0; i < b->vertex_count; ++i) {
      const double* v = &b->vertices[size_t(i) * size_t(b->dimension)];
      n.poles[size_t(4 * i)] = v[0];
      n.poles[size_t(4 * i + 1)] = v[1];
      n.poles[size_t(4 * i + 2)] = b->dimension >= 3 ? v[2] : 0.0;
      n.poles[size_t(4 * i + 3)] = b->dimension == 4 ? v[3] : 1.0;
    }
  }
  return n;
}

// Expects a surface that UiSurfaceFault has passed: the spline counts are trusted, and the profile
// and base pointers are followed without a null test.
NeutralSurface FromUi(const CUiSurface& s) {
  // The field r1 serves several kinds: the radius of a sphere or cone, the major radius of a torus
  // and the distance of an offset. ToUi reads it back the same way, so the two functions must be
  // changed together.
  NeutralSurface n;
  n.origin = s.origin;
  n.axis = CBiUnitVector(s.direction);
  if (auto* p = dynamic_cast<const CUiPlane*>(&s)) {
    n.kind = kPlaneSurface;
    n.ref = CBiUnitVector(p->x_dir);
  } else if (auto* p = dynamic_cast<const CUiSphere*>(&s)) {
    n.kind = kSphereSurface;
    n.ref = CBiUnitVector(p->ref_dir);
    n.r1 = p->radius;
  } else if (auto* p = dynamic_cast<const CUiCone*>(&s)) {
    n.kind = kConeSurface;
    n.ref = CBiUnitVector(p->ref_dir);
    n.r1 = p->radius;
    n.angle = p->half_angle;
  } else if (auto* p = dynamic_cast<const CUiTorus*>(&s)) {
    n.kind = kTorusSurface;
    n.ref = CBiUnitVector(p->ref_dir);
    n.r1 = p->major_radius;
    n.r2 = p->minor_radius;
  } else if (auto* p = dynamic_cast<const CUiBSurface*>(&s)) {
    n.kind = kSplineSurface;
    n.degU = p->degree_u, n.degV = p->degree_v, n.nU = p->count_u, n.nV = p->count_v;
    n.rational = p->dimension == 4;
    n.closedU = p->closed_u, n.closedV = p->closed_v;
    n.periodicU = p->periodic_u, n.periodicV = p->periodic_v;
    n.knotsU.assign(p->knot_values_u.begin(), p->knot_values_u.begin() + p->knot_count_u);
    n.knotsV.assign(p->knot_values_v.begin(), p->knot_values_v.begin() + p->knot_count_v);
    n.multsU.assign(p->knot_mults_u.begin(), p->knot_mults_u.begin() + p->knot_count_u);
    n.multsV.assign(p->knot_mults_v.begin(), p->knot_mults_v.begin() + p->knot_count_v);
    const size_t count = size_t(p->count_u) * size_t(p->count_v);
    n.poles.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      const double* v = &p->vertices[i * size_t(p->dimension)];
      for (int k = 0; k < 3; ++k) n.poles[4 * i + size_t(k)] = v[k];
      n.poles[4 * i + 3] = p->dimension == 4 ? v[3] : 1.0;
    }
  } else if (auto* p = dynamic_cast<const CUiSpun*>(&s)) {
    n.kind = kSpunSurface;
    n.profile.push_back(FromUi(*p->profile));
  } else if (auto* p = dynamic_cast<const CUiExtrude*>(&s)) {
    n.kind = kExtrudedSurface;
    n.profile.push_back(FromUi(*p->profile));
  } else if (auto* p = dynamic_cast<const CUiOffset*>(&s)) {
    n.kind = kOffsetSurface;
    n.r1 = p->distance;
    n.base.push_back(FromUi(*p->base));  // depth bounded by UiSurfaceFault
  }
  return n;
}

// Walks a neutral body depth first (manifold, shell, face, loop, coedge, edge, vertex), checks
// each object as it is met and appends it to flat arrays that refer to each other by index. Edges
// and vertices are told apart by address, not by key: two faces share an edge only if their
// coedges point at the same CUiEdge. A fault leaves by throwing Refusal, with the output half
// filled, so the caller must then drop it.
class Flattener {
 public:
  explicit Flattener(NeutralBody& out) : out_(out) {}

  // Solids go first, then sheets, and the edge test comes last because the uses are complete only
  // then. In a cube 24 coedges fall on 12 edges, two each; an edge left with one use means a hole
  // in the skin. Coedges of sheets count too, so a solid's edge that a sheet also uses has three
  // uses and is refused.
  void body(const CUiBody& b) {
    if (b.solids.empty() && b.sheets.empty()) Topo("the neutral body holds no solid and no sheet");
    for (const auto& m : b.solids) manifold(m.get(), true);
    for (const auto& m : b.sheets) manifold(m.get(), false);
    // Every edge of a solid bounds two faces of it (or one face twice, a seam).
    for (size_t e = 0; e < uses_.size(); ++e)
      if (solidEdge_[e] && uses_[e] != 2)
        Topo("edge " + std::to_string(e + 1) + " of a solid bounds " + std::to_string(uses_[e]) +
             " faces, not two");
  }

 private:
  // Throws when n is over the limit. Faces, edges and vertices pass their size plus one before
  // appending; coedges pass a running total for the whole body after each loop.
  void count(size_t n) {
    if (n > kMaxEntities) Numbers("the neutral body has more than 1,000,000 entities of a kind");
  }

  void manifold(const CUiManifold* m, bool solid) {
    if (!m) Topo("a member of the neutral body is missing");
    if (m->shells.empty()) Topo("a manifold without shells");
    NeutralLump lump;
    lump.solid = solid;
    for (const auto& sh : m->shells) {
      if (!sh) Topo("a shell is missing");
      if (sh->faces.empty()) Topo("a shell without faces");
      // Holds indices into out_.faces, in the order of the shell's faces.
      std::vector<int> faces;
      for (const auto& f : sh->faces) faces.push_back(face(f.get(), solid));
      lump.shells.push_back(std::move(faces));
    }
    out_.lumps.push_back(std::move(lump));
  }

  // Returns the index of the new face. The face is appended after its loops are done, so a refusal
  // on the way leaves no partial face in the array.
  int face(const CUiFace* f, bool solid) {
    // Numbers in messages count from 1 in the order the faces are met, over the whole body: the
    // third face reached is "face 3", whichever shell holds it.
    const std::string name = "face " + std::to_string(out_.faces.size() + 1);
    if (!f) Topo("a face is missing");
    if (!f->surface) Topo(name + " has no surface");
    // Must come before FromUi, which relies on this check having passed.
    if (std::string why = UiSurfaceFault(f->surface.get()); !why.empty()) Numbers(name + ": " + why);
    if (f->sense != 0 && f->sense != 1) Numbers(name + ": sense flag not 0 or 1");
    NeutralFace nf;
    nf.surface = FromUi(*f->surface);
    nf.sense = f->sense;
    for (const auto& l : f->loops) {
      if (!l) Topo(name + ": a loop is missing");
      if (l->coedges.empty()) Topo(name + ": a loop without coedges");
      NeutralLoop nl;
      // Any kind other than kUiLoopInner is passed on as 1.
      nl.kind = l->kind == kUiLoopInner ? 2 : 1;
      for (const auto& c : l->coedges) {
        if (!c || !c->edge) Topo(name + ": a coedge without its edge");
        if (c->sense != 0 && c->sense != 1) Numbers(name + ": coedge sense not 0 or 1");
        NeutralCoedge nc;
        nc.edge = edge(c->edge.get(), solid);
        nc.sense = c->sense;
        // Counts coedges rather than faces, which is how a seam, used twice by one face, reaches
        // the two uses a solid needs.
        ++uses_[size_t(nc.edge)];
        nl.coedges.push_back(nc);
      }
      // Needs the edges and vertices of the loop to be in the output already, since it looks them
      // up there by index.
      chain(name, nl);
      coedges_ += nl.coedges.size();
      count(coedges_);
      nf.loops.push_back(std::move(nl));
    }
    count(out_.faces.size() + 1);
    out_.faces.push_back(std::move(nf));
    return int(out_.faces.size() - 1);
  }

  // The coedges of a loop meet end to start, all round.
  void chain(const std::string& name, const NeutralLoop& l) {
    // Gives the vertices at which a coedge begins and finishes as its loop runs: an edge from
    // vertex 3 to vertex 7 taken with sense 0 goes from 7 to 3.
    auto ends = [&](const NeutralCoedge& c, int& a, int& b) {
      const NeutralEdge& e = out_.edges[size_t(c.edge)];
      a = c.sense ? e.start : e.end;
      b = c.sense ? e.end : e.start;
    };
    // A lone coedge has to close on itself: both ends the same vertex, or no vertices at all, when
    // both are -1. Indices are compared here, not positions.
    if (l.coedges.size() == 1) {
      const NeutralEdge& e = out_.edges[size_t(l.coedges[0].edge)];
      if (e.start != e.end) Topo(name + ": a loop of one open edge");
      return;
    }
    for (size_t i = 0; i < l.coedges.size(); ++i) {
      int a0, a1, b0, b1;
      ends(l.coedges[i], a0, a1);
      // The remainder brings the last coedge back to the first, so the closing joint is tested
      // like the others: in a loop of 4, coedge 3 is matched with coedge 0.
      ends(l.coedges[(i + 1) % l.coedges.size()], b0, b1);
      // Also keeps -1, the index of an edge without vertices, from being used to look up a point
      // below.
      if (a1 < 0 || b0 < 0) Topo(name + ": a closed edge in a loop of several edges");
      if (a1 != b0) {
        // Different vertex objects may stand at one joint if they lie within 1e-6 m: a gap of 4e-7
        // passes and one of 2e-6 is refused. The vertices are not merged; both stay in the output.
        CBiVector gap = out_.vertices[size_t(a1)] - out_.vertices[size_t(b0)];
        if (gap.length() > 1e-6) Topo(name + ": the coedges of a loop do not meet");
      }
    }
  }

  // Returns the index of the edge, adding it on first sight. A repeat skips the checks and may
  // raise the solid flag but never clears it, so a sheet that meets the edge later does not exempt
  // it from the two-face rule.
  int edge(const CUiEdge* e, bool solid) {
    auto it = edges_.find(e);
    if (it != edges_.end()) {
      if (solid) solidEdge_[size_t(it->second)] = true;
      return it->second;
    }
    const std::string name = "edge " + std::to_string(out_.edges.size() + 1);
    if (!e->curve) Topo(name + " has no curve");
    if (std::string why = UiCurveFault(e->curve.get()); !why.empty()) Numbers(name + ": " + why);
    if (e->sense != 0 && e->sense != 1) Numbers(name + ": sense flag not 0 or 1");
    // Either both ends have a vertex or neither has; the negations turn the pointers into truth
    // values so that they can be compared.
    if (!e->start != !e->end) Topo(name + " has only one vertex");
    NeutralEdge ne;
    ne.curve = FromUi(*e->curve);
    ne.sense = e->sense;
    ne.start = vertex(e->start.get());
    ne.end = vertex(e->end.get());
    count(out_.edges.size() + 1);
    out_.edges.push_back(std::move(ne));
    // uses_ and solidEdge_ run parallel to out_.edges and must grow with it. The use itself is
    // counted by face(), so the count starts at 0.
    uses_.push_back(0);
    solidEdge_.push_back(solid);
    int i = int(out_.edges.size() - 1);
    edges_.emplace(e, i);
    return i;
  }

  // Returns -1 for no vertex, the mark by which chain() knows an edge without ends. Vertices are
  // shared by address, as edges are.
  int vertex(const CUiVertex* v) {
    if (!v) return -1;
    auto it = vertices_.find(v);
    if (it != vertices_.end()) return it->second;
    if (!v->point) Topo("vertex " + std::to_string(out_.vertices.size() + 1) + " has no point");
    CBiPoint p = v->point->point();
    // The limit is in metres, so a coordinate may reach 1,000 km either way.
    for (double c : {p.x, p.y, p.z})
      if (!std::isfinite(c) || std::fabs(c) > 1e6)
        Numbers("vertex " + std::to_string(out_.vertices.size() + 1) + " not finite");
    count(out_.vertices.size() + 1);
    out_.vertices.push_back(p);
    // There is no modeller id for a vertex that comes from outside; the 0 keeps vertexIds in step
    // with vertices.
    out_.vertexIds.push_back(0);
    int i = int(out_.vertices.size() - 1);
    vertices_.emplace(v, i);
    return i;
  }

  // Held by reference, so the caller's body has to outlive the flattener.
  NeutralBody& out_;
  std::unordered_map<const CUiEdge*, int> edges_;
  std::unordered_map<const CUiVertex*, int> vertices_;
  std::vector<int> uses_;
  std::vector<bool> solidEdge_;
  size_t coedges_ = 0;
};

// Faces of the body in one region, as neutral faces of the body; their edges and vertices are
// added once each.
bool ExportRegion(const Body& b, int region, NeutralBody& nb, std::vector<int>& edgeIndex,
                  std::vector<int>& vertexIndex, std::vector<int>& faces, bool pcurves) {
  // edgeIndex and vertexIndex translate the body's own indices into places in `nb`, -1 until first
  // met. The caller passes the same two for each region, so an entity already exported is found
  // again. On false, `nb` is left partly filled.
  const Shape& s = *b.shape;
  const Topology& t = s.topology();
  auto vertex = [&](int v) {
    if (v < 0) return -1;
    if (vertexIndex[size_t(v)] < 0) {
      vertexIndex[size_t(v)] = int(nb.vertices.size());
      nb.vertices.push_back(s.vertexPoint(v));
      nb.vertexIds.push_back(b.attrs[kVertex][size_t(v)].id);
    }
    return vertexIndex[size_t(v)];
  };
  for (size_t f = 0; f < t.faceRegion.size(); ++f) {
    if (t.faceRegion[f] != region) continue;
    NeutralFace nf;
    // The coedges come back with the body's edge numbers; they are renumbered below to places in
    // nb.edges.
    if (!s.faceNeutral(int(f), pcurves, nf)) return false;
    nf.id = b.attrs[kFace][f].id;
    for (NeutralLoop& l : nf.loops)
      for (NeutralCoedge& c : l.coedges) {
        const int e = c.edge;
        if (edgeIndex[size_t(e)] < 0) {
          NeutralEdge ne;
          if (!s.edgeNeutral(e, ne)) return false;
          ne.id = b.attrs[kEdge][size_t(e)].id;
          // Likewise replaces the body's vertex numbers by places in nb.vertices, with -1 kept for
          // an end that has none.
          ne.start = vertex(ne.start);
          ne.end = vertex(ne.end);
          edgeIndex[size_t(e)] = int(nb.edges.size());
          nb.edges.push_back(std::move(ne));
        }
        c.edge = edgeIndex[size_t(e)];
      }
    for (NeutralLoop& l : nf.paramLoops)  // every edge of these is in the loops above
      for (NeutralCoedge& c : l.coedges) c.edge = c.edge >= 0 ? edgeIndex[size_t(c.edge)] : -1;
    faces.push_back(int(nb.faces.size()));
    nb.faces.push_back(std::move(nf));
  }
  return true;
}

// Option 101: a coedge's curve in its surface's parameter plane, a line as its midpoint and one
// hundredth of its chord, so that a writer spanning base - 50 direction to base + 50 direction
// gives the segment itself. A coedge without one gets a node without a curve.
std::unique_ptr<CUiParamNode> ParamNode(const NeutralCurve& pc, int32_t tag) {
  auto node = std::make_unique<CUiParamNode>();
  node->tag = tag;
  // The line runs from its origin to origin + vec. From (0, 0) to (2, 0) the node gets base (1, 0)
  // and vector (0.02, 0), and 50 vectors either way lead back to 0 and 2.
  if (pc.kind == kLineCurve) {
    node->curve = std::make_unique<CUiLine>(pc.origin + pc.vec * 0.5, pc.vec * 0.01);
  } else if (pc.kind != kNoCurve) {
    node->curve = ToUi(pc);
  }
  return node;
}

// The neutral body of one lump, shells sharing their edges and vertices.
void AddLump(CUiBody& body, const NeutralBody& nb, const NeutralLump& lump, bool pcurves) {
  std::unique_ptr<CUiManifold> m;
  if (lump.solid) m = std::make_unique<CUiManifold>();
  else m = std::make_unique<CUiSheet>();
  for (const std::vector<int>& faces : lump.shells) {
    auto shell = std::make_unique<CUiShell>();
    // Maps from places in `nb` to the objects of this shell. The plain pointers stay valid when
    // the shell is moved into the manifold, since the objects themselves do not move. The maps
    // start empty for each shell, so an edge used by two shells is copied into both.
    std::unordered_map<int, CUiVertex*> vs;
    std::unordered_map<int, CUiEdge*> es;
    auto vertex = [&](int i) -> CUiVertex* {
      if (i < 0) return nullptr;
      if (auto it = vs.find(i); it != vs.end()) return it->second;
      auto v = std::make_unique<CUiVertex>(Key(nb.vertexIds[size_t(i)]));
      v->set_point(std::make_unique<CUiPoint>(nb.vertices[size_t(i)]));
      return vs[i] = shell->add_vertex(std::move(v));
    };
    auto edge = [&](int i) -> CUiEdge* {
      if (auto it = es.find(i); it != es.end()) return it->second;
      const NeutralEdge& ne = nb.edges[size_t(i)];
      auto e = std::make_unique<CUiEdge>(Key(ne.id));
      e->sense = ne.sense;
      e->set_curve(ToUi(ne.curve));
      // The vertices are added to the shell first and then only referred to, so the shell owns
      // them and the edge does not.
      e->set_vertices(vertex(ne.start), vertex(ne.end));
      for (CUiVertex* v : {e->start.get(), e->end.get()})
        if (v) e->add_point(std::make_unique<CUiPoint>(*v->point.get()));
      return es[i] = shell->add_edge(std::move(e));
    };
    for (int fi : faces) {
      const NeutralFace& nf = nb.faces[size_t(fi)];
      auto f = std::make_unique<CUiFace>(nf.sense);
      f->key = Key(nf.id);
      f->set_surface(ToUi(nf.surface));
      for (const NeutralLoop& nl : nf.loops) {
        auto l = std::make_unique<CUiLoop>(nl.kind);
        for (const NeutralCoedge& nc : nl.coedges) {
          CUiEdge* e = edge(nc.edge);
          auto c = std::make_unique<CUiCoEdge>(nc.sense);
          c->edge.refer(e);
          // The plain pointer is kept because `c` is empty after the move; the edge then records
          // it as its first coedge, or as its second if the first is taken.
          CUiCoEdge* raw = l->add_coedge(std::move(c));
          (e->first_coedge ? e->second_coedge : e->first_coedge) = raw;
          if (pcurves) l->param_nodes.push_back(ParamNode(nc.pcurve, e->key));
        }
        f->add_loop(std::move(l));
      }
      for (const NeutralLoop& nl : nf.paramLoops) {
        auto l = std::make_unique<CUiLoop>(nl.kind);
        for (const NeutralCoedge& nc : nl.coedges) {
          // A side that is no edge has index -1 and gets tag 0.
          const int32_t tag = nc.edge >= 0 ? Key(nb.edges[size_t(nc.edge)].id) : 0;
          l->param_nodes.push_back(ParamNode(nc.pcurve, tag));
        }
        f->param_loops.push_back(std::move(l));
      }
      shell->add_face(std::move(f));
    }
    m->add_shell(std::move(shell));
  }
  // The cast for a sheet holds because `m` was created as a CUiSheet exactly when the lump is not
  // solid; both tests must stay the same.
  if (lump.solid) body.add_solid(std::move(m));
  else body.add_sheet(std::unique_ptr<CUiSheet>(static_cast<CUiSheet*>(m.release())));
}

}  // namespace

// Returns false for null, for a surface with a fault and for a class FromUi does not know. In the
// last case `out` has already been overwritten.
bool NeutralSurfaceFromUi(const CUiSurface* surface, NeutralSurface& out) {
  if (!surface || !UiSurfaceFault(surface).empty()) return false;
  out = FromUi(*surface);
  return out.kind != kNoSurface;
}

}  // namespace bi

using namespace bi;

// ---- The B-spline record ----------------------------------------------------------------------

SBiSplineCurve::SBiSplineCurve(const SBiSplineCurve& o) { *this = o; }

SBiSplineCurve& SBiSplineCurve::operator=(const SBiSplineCurve& o) {
  // Without this, self-assignment would free the arrays before copying from them.
  if (this == &o) return *this;
  degree = o.degree, rational = o.rational, closed = o.closed, periodic = o.periodic;
  // A null array is copied as length 0, whatever count stands beside it.
  alloc_controls(o.controls ? o.n_controls : 0);
  if (n_controls) std::memcpy(controls, o.controls, sizeof(double) * 4 * size_t(n_controls));
  alloc_knots(o.knots ? o.n_knots : 0);
  if (n_knots) std::memcpy(knots, o.knots, sizeof(double) * size_t(n_knots));
  return *this;
}

SBiSplineCurve::~SBiSplineCurve() {
  delete[] controls;
  delete[] knots;
}

// Replaces the array with n controls of four doubles, all zero; the old contents are lost. Zero
// gives a null pointer, and a negative n changes nothing and returns false.
bool SBiSplineCurve::alloc_controls(int32_t n) {
  if (n < 0) return false;
  delete[] controls;
  controls = n ? new double[4 * size_t(n)]() : nullptr;
  n_controls = n;
  return true;
}

// Follows the same rules as alloc_controls, with one double per knot.
bool SBiSplineCurve::alloc_knots(int32_t n) {
  if (n < 0) return false;
  delete[] knots;
  knots = n ? new double[size_t(n)]() : nullptr;
  n_knots = n;
  return true;
}

std::unique_ptr<CUiCurve> bi::NeutralCurveToUi(const NeutralCurve& c) { return ToUi(c); }

// ---- Extraction ---------------------------------------------------------------------------------

std::unique_ptr<CUiEdge> CBiEdge::extract(int) const {
  Resolved r = TheStore().resolve(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity), nullptr;
  if (!Modeller()) return nullptr;
  NeutralEdge ne;
  if (!r.body->shape->edgeNeutral(r.index, ne)) return FailKernel(kBiErrNotAvailable), nullptr;
  ne.id = r.body->attrs[kEdge][size_t(r.index)].id;
  Succeed();
  return OwnEdge(ne, *r.body->shape, *r.body);
}

std::unique_ptr<SBiSplineCurve> CBiEdge::spline_edge() const {
  Resolved r = TheStore().resolve(tag_);
  if (!r.body || r.kind != kEdge) return Fail(kBiErrNoSuchEntity), nullptr;
  if (!Modeller()) return nullptr;
  NeutralCurve c;
  // A call that succeeds but yields another kind of curve is refused too, since the record can
  // hold nothing but a spline.
  if (!r.body->shape->edgeSpline(r.index, c) || c.kind != kSplineCurve)
    return FailKernel(kBiErrNotAvailable), nullptr;
  auto s = std::make_unique<SBiSplineCurve>();
  s->degree = c.degree;
  s->rational = c.rational;
  s->closed = c.closed;
  s->periodic = c.periodic;
  s->alloc_controls(int32_t(c.poles.size() / 4));
  std::copy(c.poles.begin(), c.poles.begin() + 4 * s->n_controls, s->controls);
  int32_t n = 0;
  // The record lists every knot out in full, without multiplicities. Values 0 and 1 with
  // multiplicity 4 each become eight knots, 0 0 0 0 1 1 1 1, so the length is the sum of the
  // multiplicities.
  for (int m : c.mults) n += m;
  s->alloc_knots(n);
  int32_t k = 0;
  for (size_t i = 0; i < c.knots.size(); ++i)
    for (int j = 0; j < c.mults[i]; ++j) s->knots[k++] = c.knots[i];
  Succeed();
  return s;
}

std::unique_ptr<CUiFace> CBiFace::extract(int withParamLoops) const {
  Resolved r = TheStore().resolve(tag_);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity), nullptr;
  if (!Modeller()) return nullptr;
  const Shape& s = *r.body->shape;
  NeutralFace nf;
  if (!s.faceNeutral(r.index, withParamLoops != 0, nf)) return FailKernel(kBiErrNotAvailable), nullptr;
  // All edges are fetched before the result is built, one entry per coedge in loop order. An edge
  // the modeller cannot give ends the call here.
  std::vector<NeutralEdge> edges;
  for (const NeutralLoop& l : nf.loops)
    for (const NeutralCoedge& c : l.coedges) {
      NeutralEdge ne;
      if (!s.edgeNeutral(c.edge, ne)) return FailKernel(kBiErrNotAvailable), nullptr;
      ne.id = r.body->attrs[kEdge][size_t(c.edge)].id;
      edges.push_back(std::move(ne));
    }
  auto f = std::make_unique<CUiFace>(nf.sense);
  f->key = Key(r.body->attrs[kFace][size_t(r.index)].id);
  f->set_surface(ToUi(nf.surface));
  size_t k = 0;
  for (const NeutralLoop& nl : nf.loops) {
    auto l = std::make_unique<CUiLoop>(nl.kind);
    for (const NeutralCoedge& nc : nl.coedges) {
      // Relies on walking the loops in the same order as the pass above. A seam met twice has two
      // entries and so becomes two separate edge copies.
      const NeutralEdge& ne = edges[k++];
      auto c = std::make_unique<CUiCoEdge>(nc.sense);
      // Each coedge owns its edge here, unlike in an exported body, where the shell owns it and
      // coedges refer to it.
      CUiEdge* e = c->edge.own(OwnEdge(ne, s, *r.body));
      e->first_coedge = c.get();
      // Coedges without a parameter curve get no node, so nodes are matched to edges by tag, not
      // by position. Lines keep their full origin and vector here; the midpoint form of ParamNode
      // belongs to whole-body export.
      if (withParamLoops && nc.pcurve.kind != kNoCurve) {
        auto node = std::make_unique<CUiParamNode>();
        node->tag = e->key;
        node->curve = ToUi(nc.pcurve);
        l->param_nodes.push_back(std::move(node));
      }
      l->add_coedge(std::move(c));
    }
    f->add_loop(std::move(l));
  }
  Succeed();
  return f;
}

int CBiFace::surf_class() const {
  Resolved r = TheStore().resolve(tag_);
  if (!r.body || r.kind != kFace) return Fail(kBiErrNoSuchEntity);
  if (!Modeller()) return 0;
  int c = r.body->shape->surfaceClass(r.index);
  // The classes are those of EUiSurface, 1 to 9; a number outside them is reported as not
  // available.
  if (c < 1 || c > 9) return FailKernel(kBiErrNotAvailable);
  Succeed();
  return c;
}

// ---- Whole bodies -------------------------------------------------------------------------------

std::unique_ptr<CUiBody> BiUniversalExport(CBiId id, int option) {
  if (!Modeller()) return nullptr;
  Body* b = TheStore().body(id);
  // An id of 0 counts as a bad argument, any other id without a body as no such body.
  if (!b) return Fail(id ? kBiErrNoSuchBody : kBiErrBadArgument), nullptr;
  // Options 0 and 100 give the same result here; 101 adds the parameter curves.
  if (option != 0 && option != 100 && option != 101) return Fail(kBiErrBadArgument), nullptr;
  const Topology& t = b->shape->topology();
  NeutralBody nb;
  // Kept outside the loop so that the numbering of edges and vertices runs through all regions.
  std::vector<int> edgeIndex(t.count(kEdge), -1), vertexIndex(t.count(kVertex), -1);
  for (size_t region = 0; region < t.regionType.size(); ++region) {
    if (t.regionType[region] == 3) return Fail(kBiErrWrongKind), nullptr;  // wires have no faces
    NeutralLump lump;
    // Each region becomes one lump with a single shell holding all its faces: type 1 a solid, the
    // other types let through a sheet.
    lump.solid = t.regionType[region] == 1;
    std::vector<int> faces;
    if (!ExportRegion(*b, int(region), nb, edgeIndex, vertexIndex, faces, option == 101))
      return FailKernel(kBiErrNotAvailable), nullptr;
    lump.shells.push_back(std::move(faces));
    nb.lumps.push_back(std::move(lump));
  }
  // Objects are built only once all regions have been read, so a failure above returns without a
  // half-made body.
  auto body = std::make_unique<CUiBody>();
  for (const NeutralLump& l : nb.lumps) AddLump(*body, nb, l, option == 101);
  Succeed();
  return body;
}

// Reports failure by throwing, besides recording the error number, where the export returns null.
// The order is flatten and check, then build the shapes, then register them as bodies; a refusal
// in the first two steps adds no body to the store.
CBiIds BiUniversalImport(const CUiBody* neutral) {
  Kernel* k = Modeller();
  if (!k) throw CUtX("no solid modeller is loaded", kBiErrNoModeller);
  if (!neutral) {
    Fail(kBiErrBadArgument);
    throw CUtX("no neutral body", kBiErrBadArgument);
  }
  NeutralBody nb;
  try {
    // The modeller is not called until this has returned, so a fault found late in the body still
    // costs it nothing.
    Flattener(nb).body(*neutral);
  } catch (const Refusal& r) {
    const int n = r.topology ? kBiErrNeutralTopology : kBiErrNeutralGeometry;
    Fail(n);
    if (r.topology) throw XBiErrorTopo(r.text, n);
    throw CUtX(r.text, n);
  }
  std::vector<std::unique_ptr<Shape>> shapes;
  std::string why;
  bool done = false;
  try {
    done = k->importNeutral(nb, shapes, why);
  } catch (const std::exception& x) {
    // Set before lastError() is read below, so that an exception is reported as a modeller failure
    // and not under an earlier number. `done` is still false at this point.
    k->setError(kBiErrModellerFailure);
    why = x.what();
  }
  if (!done || shapes.empty()) {
    // Falls back to a general failure when the modeller gave no number, as when it reports success
    // but returns no shapes.
    const int n = k->lastError() ? k->lastError() : kBiErrModellerFailure;
    Fail(n);
    if (why.empty()) why = "the modeller could not build the neutral body";
    if (n == kBiErrNeutralTopology) throw XBiErrorTopo(why, n);
    throw CUtX(why, n);
  }
  CBiIds ids;
  // One body per shape, with the ids in the order the modeller returned them.
  for (auto& s : shapes) ids.push_back(CBiId{AddFreshBody(std::move(s))->id});
  Succeed();
  return ids;
}

// These two are second names for the calls above, with the same options, errors and ownership.
std::unique_ptr<CUiBody> BiOmnigeomExport(CBiId body, int option) { return BiUniversalExport(body, option); }
CBiIds BiOmnigeomImport(const CUiBody* neutral) { return BiUniversalImport(neutral); }
