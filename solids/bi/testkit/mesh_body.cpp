/*
 * Turns lists of triangles into shapes that the test kernel can query. A MeshShape takes a
 * MeshBodySpec, and its build() checks the mesh and derives twins, model edges and regions; the
 * other methods read those results, so build() has to succeed first. The free functions take any
 * Shape, look for the mesh type behind it and copy, split, tessellate or register it. A copy or a
 * split goes through a changed spec and a new build() instead of patching derived data. The
 * generators at the end only fill specs, which become bodies through MakeMeshBody.
 */
#include "solids/bi/testkit/mesh_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "solids/bi/body_store.h"

namespace bi {
namespace {

// A null transform stands for the identity, so the box queries need no branch of their own.
CBiPoint Apply(const CBiTransform* t, const CBiPoint& p) { return t ? t->apply(p) : p; }

// Uses the 3x3 part alone, because a direction must turn and scale with the body but not shift
// with it.
CBiVector Linear(const CBiTransform& t, const CBiVector& v) {
  const auto& m = t.matrix();
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Per-corner data is stored flat: corner k of triangle t is entry 3 t + k, so entry / 3 gives back
// the triangle and entry % 3 the corner. Entry 7, for instance, is corner 1 of triangle 2. twin_
// and edgeOf_ follow this layout, and tessellate() relies on it when it renumbers.
class MeshShape : public Shape {
 public:
  explicit MeshShape(MeshBodySpec spec) : s_(std::move(spec)) {}

  // Checks the mesh and builds its topology; false with `why` when it does not hold.
  bool build(std::string& why) {
    const size_t nt = s_.triangles.size();
    // These returns use the comma operator: the message is assigned to why first, then false is
    // returned. The three size checks come before the loops below, which index normals and
    // triangleFace by triangle number.
    if (s_.normals.size() != nt) return why = "the mesh has " + std::to_string(s_.normals.size()) +
                                              " normal triples for " + std::to_string(nt) + " triangles", false;
    if (s_.triangleFace.size() != nt) return why = "the mesh has " + std::to_string(s_.triangleFace.size()) +
                                                   " face ids for " + std::to_string(nt) + " triangles", false;
    if (nt == 0 || s_.faces.empty()) return why = "the mesh has no triangles or no faces", false;
    // This has to run before the positions become map keys: a NaN compares false with everything
    // and would break the ordering the map depends on.
    for (const CBiPoint& p : s_.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return why = "a point is not finite", false;
    // Equal positions are one point, so that twins come from the positions themselves.
    std::map<std::tuple<double, double, double>, int> same;
    canon_.resize(s_.points.size());
    for (size_t i = 0; i < s_.points.size(); ++i) {
      const CBiPoint& p = s_.points[i];
      // emplace keeps an entry that is already there, so canon_[i] is the lowest index with that
      // exact position. If points 0 and 4 coincide, canon_[4] is 0. There is no tolerance: points
      // that differ in the last bit stay apart, and the triangles that use them do not become
      // neighbours.
      canon_[i] = same.emplace(std::make_tuple(p.x, p.y, p.z), int(i)).first->second;
    }
    for (size_t t = 0; t < nt; ++t) {
      for (int k = 0; k < 3; ++k) {
        const int p = s_.triangles[t][size_t(k)];
        if (p < 0 || size_t(p) >= s_.points.size())
          return why = "triangle " + std::to_string(t) + " has corner " + std::to_string(p) + ", which is no point of the body", false;
        const CBiVector& n = s_.normals[t][size_t(k)];
        // Written as a negated comparison so that a NaN length is refused too. The normal need not
        // have unit length; the readers that need a unit normal scale it themselves.
        if (!(n.length() > 0) || !std::isfinite(n.length())) return why = "triangle " + std::to_string(t) + " has a zero normal", false;
      }
      const int f = s_.triangleFace[t];
      if (f < 0 || size_t(f) >= s_.faces.size())
        return why = "triangle " + std::to_string(t) + " has face id " + std::to_string(f) + ", which the body does not have", false;
      const auto& q = s_.triangles[t];
      // Compares canonical points, so two different indices at one position also count as a
      // repeated corner. Without this a triangle could have an edge from a point to itself.
      if (canon_[size_t(q[0])] == canon_[size_t(q[1])] || canon_[size_t(q[1])] == canon_[size_t(q[2])] ||
          canon_[size_t(q[0])] == canon_[size_t(q[2])])
        return why = "triangle " + std::to_string(t) + " repeats a corner", false;
    }
    // Corner 3 t + k: the edge from corner k - 1 to corner k.
    std::map<std::pair<int, int>, int> directed;
    for (size_t t = 0; t < nt; ++t)
      for (int k = 0; k < 3; ++k) {
        // (k + 2) % 3 is k - 1 without going negative: for k = 0 the edge runs from corner 2 to
        // corner 0. Since a direction may occur only once, at most two triangles meet on a pair of
        // positions, and they must turn consistently.
        const int a = P(t, (k + 2) % 3), b = P(t, k);
        if (!directed.emplace(std::make_pair(a, b), int(3 * t + size_t(k))).second)
          return why = "a triangle edge is used twice in the same direction (triangle " + std::to_string(t) + ")", false;
      }
    // In twin_, -1 marks a free triangle edge. In edgeOf_, -1 marks an edge that is free or lies
    // inside one face, so it is not part of a model edge.
    twin_.assign(3 * nt, -1);
    edgeOf_.assign(3 * nt, -1);
    bool closed = true;
    std::map<std::pair<int, int>, int> pairEdge;
    topo_.faceRegion.assign(s_.faces.size(), 0);
    topo_.faceEdges.assign(s_.faces.size(), {});
    topo_.faceEdgeSense.assign(s_.faces.size(), {});
    for (size_t t = 0; t < nt; ++t)
      for (int k = 0; k < 3; ++k) {
        const size_t c = 3 * t + size_t(k);
        // Looks up the same edge run backwards. This needs the complete directed map, hence the
        // separate pass; the result is symmetric, so the twin of a twin is the corner itself.
        auto it = directed.find(std::make_pair(P(t, k), P(t, (k + 2) % 3)));
        if (it == directed.end()) {
          closed = false;
          continue;
        }
        twin_[c] = it->second;
        const int fa = s_.triangleFace[t], fb = s_.triangleFace[size_t(it->second) / 3];
        if (fa == fb) continue;
        auto key = std::minmax(fa, fb);
        // The number offered is the map's size before insertion, which is also the next index in
        // the topo_ edge vectors, as both grow together. A known pair of faces gives back its old
        // number, so two faces that touch along several separate stretches still share one model
        // edge.
        auto [e, fresh] = pairEdge.emplace(std::make_pair(key.first, key.second), int(pairEdge.size()));
        if (fresh) {
          topo_.edgeFaces.push_back({key.first, key.second});
          topo_.edgeVertices.push_back({});
          topo_.edgeRegion.push_back(0);
          for (int f : {key.first, key.second}) {
            topo_.faceEdges[size_t(f)].push_back(e->second);
            topo_.faceEdgeSense[size_t(f)].push_back(1);
          }
        }
        // The twin corner reaches this line in its own turn with the same ordered face pair, so
        // both sides of a shared stretch carry the same edge number.
        edgeOf_[c] = e->second;
      }
    // Regions: the triangles connected through shared edges, in the order of their first
    // triangle; a region is solid when none of its triangle edges is free.
    std::vector<int> region(nt, -1);
    std::vector<bool> regionClosed;
    for (size_t t0 = 0; t0 < nt; ++t0) {
      if (region[t0] >= 0) continue;
      const int r = int(regionClosed.size());
      regionClosed.push_back(true);
      // An explicit stack keeps the flood fill from recursing deeply on large meshes. A triangle
      // gets its region number before it is pushed, so it enters the stack only once.
      std::vector<size_t> stack{t0};
      region[t0] = r;
      while (!stack.empty()) {
        const size_t t = stack.back();
        stack.pop_back();
        for (int k = 0; k < 3; ++k) {
          const int c = twin_[3 * t + size_t(k)];
          if (c < 0) {
            regionClosed[size_t(r)] = false;
            continue;
          }
          if (region[size_t(c) / 3] < 0) region[size_t(c) / 3] = r, stack.push_back(size_t(c) / 3);
        }
      }
    }
    topo_.regionType.clear();
    for (bool c : regionClosed) topo_.regionType.push_back(c ? 1 : 2);
    // Runs backwards so that the lowest numbered triangle of a face writes last and decides its
    // region. If a face has triangles 2 and 9 in regions 0 and 1, it ends in region 0. A face
    // without triangles keeps the 0 set earlier.
    for (size_t t = nt; t-- > 0;) topo_.faceRegion[size_t(s_.triangleFace[t])] = region[t];
    for (size_t e = 0; e < topo_.edgeFaces.size(); ++e) topo_.edgeRegion[e] = topo_.faceRegion[size_t(topo_.edgeFaces[e][0])];
    const bool allSolid = std::find(regionClosed.begin(), regionClosed.end(), false) == regionClosed.end();
    // One free triangle edge anywhere makes the whole body type 5; otherwise it is 9 for a single
    // closed region and 10 for several. massProps() depends on this order when it tests for a type
    // below 9.
    topo_.type = allSolid ? (regionClosed.size() > 1 ? 10 : 9) : 5;
    (void)closed;
    topo_.faceLoops.assign(s_.faces.size(), 1);
    tolerances_.assign(s_.faces.size(), 0);
    return true;
  }

  const MeshBodySpec& spec() const { return s_; }
  const std::vector<double>& tolerances() const { return tolerances_; }

  // Copies the facets of the asked faces as they are; the tolerances are recorded but do not
  // change the result. tols must have an entry for each entry of faces. A face named twice is
  // output once and keeps the later tolerance. On a face index out of range m is left alone, but
  // tolerances_ has already been reset and perhaps partly filled.
  bool tessellate(const std::vector<int>& faces, const std::vector<double>& tols, Kernel::SolidMesh& m) const {
    std::vector<char> asked(s_.faces.size(), 0);
    tolerances_.assign(s_.faces.size(), 0);
    for (size_t i = 0; i < faces.size(); ++i) {
      if (faces[i] < 0 || size_t(faces[i]) >= s_.faces.size()) return false;
      asked[size_t(faces[i])] = 1;
      tolerances_[size_t(faces[i])] = tols[i];
    }
    m = Kernel::SolidMesh{};
    const size_t nt = s_.triangles.size();
    std::vector<int> newFacet(nt, -1);
    // Corners become one output vertex only if position, face and unit normal all agree. Smooth
    // parts of a face therefore share vertices, while creases and face borders split them: a
    // corner of a block gives three vertices, one for each face that meets there.
    std::map<std::tuple<int, int, double, double, double>, int> vertex;
    for (size_t t = 0; t < nt; ++t) {
      const int f = s_.triangleFace[t];
      if (!asked[size_t(f)]) continue;
      // Facets are numbered without gaps over the asked faces only, so they differ from the
      // triangle numbers in the spec as soon as a face is left out.
      newFacet[t] = int(m.facetFace.size());
      m.facetFace.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const CBiUnitVector n(s_.normals[t][size_t(k)]);
        auto [it, fresh] = vertex.emplace(std::make_tuple(P(t, k), f, n.x, n.y, n.z), int(m.positions.size() / 3));
        if (fresh) {
          const CBiPoint& p = s_.points[size_t(P(t, k))];
          m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
          m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
        }
        m.facetVertices.push_back(it->second);
      }
    }
    m.cornerTwin.assign(m.facetVertices.size(), -1);
    // A second pass is needed because a twin may belong to a later triangle, whose facet number is
    // not known during the first.
    for (size_t t = 0; t < nt; ++t) {
      if (newFacet[t] < 0) continue;
      for (int k = 0; k < 3; ++k) {
        const int c = twin_[3 * t + size_t(k)];
        if (c < 0 || newFacet[size_t(c) / 3] < 0) continue;
        // Corner order within a triangle is unchanged, so only the triangle part is renumbered. If
        // triangle 5 became facet 2, its corner 1 moves from entry 16 to entry 7. Where the
        // neighbouring face was not asked for, cornerTwin stays -1 as on a free edge.
        const int mine = 3 * newFacet[t] + k, other = 3 * newFacet[size_t(c) / 3] + c % 3;
        m.cornerTwin[size_t(mine)] = other;
        // Both corners of a shared stretch pass here, so each stretch of a model edge is listed
        // twice, once from either side.
        if (edgeOf_[3 * t + size_t(k)] >= 0) {
          m.edgeCorners.push_back(mine);
          m.edgeIndex.push_back(edgeOf_[3 * t + size_t(k)]);
        }
      }
    }
    return true;
  }

  // ---- Shape ---------------------------------------------------------------------------------
  const Topology& topology() const override { return topo_; }
  // A corner holds only the end point of its triangle edge. The start point of a model edge
  // stretch comes in through the twin corner, which runs the other way and has the same edge
  // number. Kinds other than face and edge give a box to which nothing was added.
  CBiBBox box(int kind, int index, bool, const CBiTransform* t) const override {
    CBiBBox b;
    for (size_t tr = 0; tr < s_.triangles.size(); ++tr)
      for (int k = 0; k < 3; ++k) {
        const size_t c = 3 * tr + size_t(k);
        const bool in = kind == kFace ? s_.triangleFace[tr] == index
                        : kind == kEdge ? (edgeOf_[c] == index || (twin_[c] >= 0 && edgeOf_[size_t(twin_[c])] == index))
                                        : false;
        if (in) b.add(Apply(t, s_.points[size_t(s_.triangles[tr][size_t(k)])]));
      }
    return b;
  }
  // Goes through the triangles and not the point list, so a point that no triangle uses does not
  // enlarge the box.
  CBiBBox bodyBox(bool, const CBiTransform* t) const override {
    CBiBBox b;
    for (const auto& q : s_.triangles)
      for (int p : q) b.add(Apply(t, s_.points[size_t(p)]));
    return b;
  }
  CBiPoint vertexPoint(int) const override { return CBiPoint{}; }
  // Each triangle becomes a strip of its own with three points, whatever tolerance is asked for.
  // Coordinates are narrowed to float here, unlike in tessellate(). A face index without triangles
  // gives an empty list and still true.
  bool faceStrips(int face, double, std::vector<Strip>& out) const override {
    out.clear();
    for (size_t t = 0; t < s_.triangles.size(); ++t) {
      if (s_.triangleFace[t] != face) continue;
      Strip st;
      for (int k = 0; k < 3; ++k) {
        const CBiPoint& p = s_.points[size_t(s_.triangles[t][size_t(k)])];
        const CBiUnitVector n(s_.normals[t][size_t(k)]);
        st.points.push_back({float(p.x), float(p.y), float(p.z)});
        st.normals.push_back({float(n.x), float(n.y), float(n.z)});
      }
      out.push_back(std::move(st));
    }
    return true;
  }
  bool edgePoints(int, double, std::vector<CBiPoint>&) const override { return false; }
  // Area is half the length of the cross product of two sides. Volume sums signed tetrahedra from
  // the origin: the triangle (1,0,0), (0,1,0), (0,0,1) adds 1/6. Parts outside the body cancel
  // only when the surface is closed and turns outward, which is why the volume is set to 0 when
  // any region is open.
  bool massProps(double, MassProps& out) const override {
    out = MassProps{};
    for (const auto& q : s_.triangles) {
      const CBiPoint &a = s_.points[size_t(q[0])], &b = s_.points[size_t(q[1])], &c = s_.points[size_t(q[2])];
      const CBiVector cr = (b - a) * (c - a);
      out.area += cr.length() / 2;
      out.volume += (CBiVector{a.x, a.y, a.z} % ((CBiVector{b.x, b.y, b.z}) * CBiVector{c.x, c.y, c.z})) / 6;
    }
    if (topo_.type < 9) out.volume = 0;
    return true;
  }
  bool faceEval(int, double, double, CBiPoint&) const override { return false; }
  bool faceParam(int, const CBiPoint&, double&, double&) const override { return false; }
  bool faceNormal(int, double, double, CBiUnitVector&) const override { return false; }
  bool faceBounds(int, double[4]) const override { return false; }
  bool edgeEval(int, double, CBiPoint&) const override { return false; }
  bool edgeParam(int, const CBiPoint&, double&) const override { return false; }
  bool edgeBounds(int, double[2]) const override { return false; }
  bool faceNeutral(int face, bool, NeutralFace& out) const override {
    if (face < 0 || size_t(face) >= s_.faces.size() || s_.faces[size_t(face)].surface.kind == kNoSurface) return false;
    out = NeutralFace{};
    out.surface = s_.faces[size_t(face)].surface;
    out.sense = s_.faces[size_t(face)].sense;
    return true;
  }
  int surfaceClass(int face) const override {
    return face < 0 || size_t(face) >= s_.faces.size() ? 0 : s_.faces[size_t(face)].surface.kind;
  }
  // From the corner normals of the face's triangles; a plane is a face given a plane surface.
  int faceDirectionClass(int face, const CBiVector& d) const override {
    if (face < 0 || size_t(face) >= s_.faces.size()) return kBiFaceOther;
    std::vector<double> dots;
    for (size_t t = 0; t < s_.triangles.size(); ++t) {
      if (s_.triangleFace[t] != face) continue;
      for (const CBiVector& n : s_.normals[t]) {
        const double len = n.length();
        // Divides by the length because build() accepts normals that are not unit. d is used as
        // given, so the values are cosines only for a unit d.
        dots.push_back((n.x * d.x + n.y * d.y + n.z * d.z) / len);
      }
    }
    return DirectionClassOfNormals(s_.faces[size_t(face)].surface.kind == kPlaneSurface, dots);
  }
  bool check() const override { return true; }
  bool write(std::vector<uint8_t>&) const override { return false; }

  MeshBodySpec s_;
  std::vector<int> canon_, twin_, edgeOf_;
  Topology topo_;
  // Mutable because tessellate() is const yet has to remember the tolerances of the last call for
  // MeshBodyTolerances. build() fills it with zeros.
  mutable std::vector<double> tolerances_;

 private:
  int P(size_t t, int k) const { return canon_[size_t(s_.triangles[t][size_t(k)])]; }
};

const MeshShape* AsMesh(const Shape& s) { return dynamic_cast<const MeshShape*>(&s); }

}  // namespace

bool IsMeshShape(const Shape& s) { return AsMesh(s) != nullptr; }

// Returns null for a shape that is not a mesh, and also when the transformed mesh no longer
// builds, for example when a scale of zero makes corners coincide. A null t gives a plain copy.
std::unique_ptr<Shape> CopyMeshShape(const Shape& s, const CBiTransform* t) {
  const MeshShape* m = AsMesh(s);
  if (!m) return nullptr;
  MeshBodySpec spec = m->spec();
  if (t) {
    for (CBiPoint& p : spec.points) p = t->apply(p);
    const auto& a = t->matrix();
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Normals go with the inverse transpose: the cofactor matrix, turned by the sign of det.
    for (auto& tri : spec.normals)
      for (CBiVector& n : tri) {
        const CBiVector c0 = Linear(*t, {1, 0, 0}), c1 = Linear(*t, {0, 1, 0}), c2 = Linear(*t, {0, 0, 1});
        // c0, c1 and c2 are the columns of the matrix, and their cross products are the columns of
        // the cofactor matrix. Scaling x by 2 turns the normal (1,1,0) into (1,2,0), which is
        // still perpendicular to the direction (1,-1,0) after that has become (2,-1,0). The result
        // is not scaled to unit length.
        CBiVector r = (c1 * c2) * n.x + (c2 * c0) * n.y + (c0 * c1) * n.z;
        n = det < 0 ? r * -1.0 : r;
      }
    // A mirroring transform reverses the sense in which triangles turn. Swapping two corners makes
    // them turn outward again, and the normals are swapped in step so that each stays with its own
    // corner.
    if (det < 0)
      for (auto& tri : spec.triangles) std::swap(tri[1], tri[2]);
    if (det < 0)
      for (auto& tri : spec.normals) std::swap(tri[1], tri[2]);
  }
  auto out = std::make_unique<MeshShape>(std::move(spec));
  std::string why;
  if (!out->build(why)) return nullptr;
  return out;
}

std::unique_ptr<Shape> MeshRegionShape(const Shape& s, int region, History& h) {
  const MeshShape* m = AsMesh(s);
  const Topology& t = s.topology();
  if (!m || region < 0 || size_t(region) >= t.regionType.size()) return nullptr;
  const MeshBodySpec& in = m->spec();
  MeshBodySpec spec;
  std::vector<int> newFace(in.faces.size(), -1), oldFace, newPoint(in.points.size(), -1);
  // Faces keep their relative order. newFace maps old to new with -1 for a face left out, and
  // oldFace maps back for the history below.
  for (size_t f = 0; f < in.faces.size(); ++f)
    if (t.faceRegion[f] == region) newFace[f] = int(spec.faces.size()), oldFace.push_back(int(f)), spec.faces.push_back(in.faces[f]);
  for (size_t tr = 0; tr < in.triangles.size(); ++tr) {
    if (newFace[size_t(in.triangleFace[tr])] < 0) continue;
    std::array<int, 3> q{};
    for (int k = 0; k < 3; ++k) {
      // p refers to the map entry itself, so the first use of a point gives it a number and later
      // uses find it. Points that only other regions use are never copied.
      int& p = newPoint[size_t(in.triangles[tr][size_t(k)])];
      if (p < 0) p = int(spec.points.size()), spec.points.push_back(in.points[size_t(in.triangles[tr][size_t(k)])]);
      q[size_t(k)] = p;
    }
    spec.triangles.push_back(q);
    spec.normals.push_back(in.normals[tr]);
    spec.triangleFace.push_back(newFace[size_t(in.triangleFace[tr])]);
  }
  auto out = std::make_unique<MeshShape>(std::move(spec));
  std::string why;
  if (!out->build(why)) return nullptr;
  const Topology& o = out->topology();
  h = History();
  h.from[kFace].resize(o.count(kFace));
  for (size_t f = 0; f < oldFace.size(); ++f) h.from[kFace][f].push_back(Source{0, kFace, oldFace[f]});
  h.from[kEdge].resize(o.count(kEdge));
  for (size_t e = 0; e < o.edgeFaces.size(); ++e) {
    // Edges are matched through their faces, which works because a pair of faces has just one
    // model edge. If new faces 0 and 1 were old faces 3 and 5, the new edge between them comes
    // from the old edge of the pair 3, 5. Both sides are ordered by minmax before they are
    // compared.
    const auto pair = std::minmax(oldFace[size_t(o.edgeFaces[e][0])], oldFace[size_t(o.edgeFaces[e][1])]);
    for (size_t d = 0; d < t.edgeFaces.size(); ++d)
      if (std::minmax(t.edgeFaces[d][0], t.edgeFaces[d][1]) == pair) h.from[kEdge][e].push_back(Source{0, kEdge, int(d)});
  }
  return out;
}

bool MeshTessellate(const Shape& s, const std::vector<int>& faces, const std::vector<double>& tols,
                    Kernel::SolidMesh& out) {
  const MeshShape* m = AsMesh(s);
  return m && m->tessellate(faces, tols, out);
}

bool MeshRadius(const Shape& s, int face, double& radius) {
  const MeshShape* m = AsMesh(s);
  if (!m || face < 0 || size_t(face) >= m->spec().faces.size()) return false;
  radius = m->spec().faces[size_t(face)].radius;
  return true;
}

// The mesh is built before the modeller is looked for, so a bad mesh reports a bad argument even
// when no modeller is installed. *why is written only on failure. The shape takes a copy of spec,
// which leaves spec.faces available for the selection flags.
CBiId MakeMeshBody(const MeshBodySpec& spec, std::string* why) {
  std::string w;
  auto shape = std::make_unique<MeshShape>(spec);
  if (!shape->build(w)) {
    if (why) *why = w;
    Fail(kBiErrBadArgument);
    return CBiId{};
  }
  if (!CurrentKernel()) {
    if (why) *why = "no modeller is installed";
    Fail(kBiErrNoModeller);
    return CBiId{};
  }
  Body* b = AddFreshBody(std::move(shape));
  for (size_t f = 0; f < spec.faces.size(); ++f) b->attrs[kFace][f].selected = spec.faces[f].selected;
  Succeed();
  return CBiId{b->id};
}

// An unknown id and a body that is not a mesh both give an empty list. A mesh body that has not
// been tessellated yet gives a zero per face.
std::vector<double> MeshBodyTolerances(CBiId id) {
  Body* b = TheStore().body(id);
  if (!b) return {};
  const MeshShape* m = AsMesh(*b->shape);
  return m ? m->tolerances() : std::vector<double>{};
}

// ---- Test bodies -------------------------------------------------------------------------------

namespace {

// Collects a spec piece by piece; point() and face() return the index that tri() and flat()
// expect. flat() takes its normal from the turning of the corners, so they must run
// counter-clockwise seen from outside. A reference from surf() points into the faces vector and
// must not be used after another call of face().
struct Builder {
  MeshBodySpec s;
  int point(const CBiPoint& p) {
    s.points.push_back(p);
    return int(s.points.size()) - 1;
  }
  void tri(int a, int b, int c, const CBiVector& na, const CBiVector& nb, const CBiVector& nc, int face) {
    s.triangles.push_back({a, b, c});
    s.normals.push_back({na, nb, nc});
    s.triangleFace.push_back(face);
  }
  void flat(int a, int b, int c, int face) {
    const CBiPoint &pa = s.points[size_t(a)], &pb = s.points[size_t(b)], &pc = s.points[size_t(c)];
    const CBiUnitVector n((pb - pa) * (pc - pa));
    tri(a, b, c, n, n, n, face);
  }
  int face(double radius = 0, int kind = kPlaneSurface) {
    MeshFaceSpec f;
    f.radius = radius;
    f.surface.kind = kind;
    s.faces.push_back(f);
    return int(s.faces.size()) - 1;
  }
  NeutralSurface& surf(int f) { return s.faces[size_t(f)].surface; }
};

// Twice the signed area of the triangle in XY, with z ignored: positive when a, b, c turn left, 0
// when they lie on a line. (0,0), (1,0), (0,1) gives 1.
double Cross(const CBiPoint& a, const CBiPoint& b, const CBiPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The polygon (counter-clockwise in XY) cut into counter-clockwise triangles of its corners by
// ear clipping: a fan from one corner covers ground outside a polygon that is not convex.
// Refuses a polygon that runs clockwise or crosses itself.
std::vector<std::array<int, 3>> EarClip(const std::vector<CBiPoint>& poly) {
  const int n = int(poly.size());
  if (n < 3) throw std::invalid_argument("MeshPrism: a polygon needs at least 3 corners");
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    const CBiPoint &p = poly[size_t(i)], &q = poly[size_t((i + 1) % n)];
    // The shoelace sum, twice the signed area: a unit square run counter-clockwise gives 2 and
    // clockwise gives -2. The negated test below also refuses a flat polygon and NaN coordinates.
    twice += p.x * q.y - q.x * p.y;
  }
  if (!(twice > 0)) throw std::invalid_argument("MeshPrism: the polygon must run counter-clockwise in XY");
  // Two sides that are not neighbours must not meet (touching counts).
  const auto onSegment = [](const CBiPoint& a, const CBiPoint& b, const CBiPoint& p) {
    // Tests only the bounding box of the segment, which is enough because the callers below use it
    // when p is already known to lie on the line through a and b.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
  };
  for (int i = 0; i < n; ++i)
    for (int j = i + 2; j < n; ++j) {
      // The first and the last side share corner 0, so they are neighbours although their indices
      // are far apart. Other neighbours are left out by starting j at i + 2.
      if (i == 0 && j == n - 1) continue;
      const CBiPoint &a = poly[size_t(i)], &b = poly[size_t(i + 1)], &c = poly[size_t(j)], &d = poly[size_t((j + 1) % n)];
      const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
      // A true crossing needs the ends of each segment on opposite sides of the other. For
      // (0,0)-(2,2) and (0,2)-(2,0) the four values are 4, -4, -4 and 4, so they meet. The tests
      // for 0 catch an end that touches the other segment or sides that overlap on one line.
      const bool meet = (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) ||
                        (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) ||
                        (d3 == 0 && onSegment(c, d, a)) || (d4 == 0 && onSegment(c, d, b));
      if (meet) throw std::invalid_argument("MeshPrism: the polygon crosses itself");
    }
  std::vector<int> left(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) left[size_t(i)] = i;
  std::vector<std::array<int, 3>> out;
  // A corner that turns left, with no other corner in or on the triangle it makes with its
  // neighbours, is an ear. A corner where the polygon runs straight on is none (its triangle
  // would be flat): it goes with a neighbour's ear.
  const auto isEar = [&](size_t k) {
    const size_t m = left.size();
    const int a = left[(k + m - 1) % m], b = left[k], c = left[(k + 1) % m];
    const CBiPoint &pa = poly[size_t(a)], &pb = poly[size_t(b)], &pc = poly[size_t(c)];
    if (Cross(pa, pb, pc) <= 0) return false;
    for (const int v : left) {
      if (v == a || v == b || v == c) continue;
      const CBiPoint& p = poly[size_t(v)];
      if ((p.x == pa.x && p.y == pa.y) || (p.x == pb.x && p.y == pb.y) || (p.x == pc.x && p.y == pc.y)) continue;
      if (Cross(pa, pb, p) >= 0 && Cross(pb, pc, p) >= 0 && Cross(pc, pa, p) >= 0) return false;
    }
    return true;
  };
  // Each pass cuts off one corner and emits one triangle, and the last three corners form the
  // final one, so n corners give n - 2 triangles. left holds indices into poly, so the output
  // keeps the polygon's own numbering while the list shrinks.
  while (left.size() > 3) {
    size_t k = 0;
    while (k < left.size() && !isEar(k)) ++k;
    if (k == left.size()) throw std::invalid_argument("MeshPrism: the polygon crosses itself");
    const size_t m = left.size();
    out.push_back({left[(k + m - 1) % m], left[k], left[(k + 1) % m]});
    left.erase(left.begin() + std::ptrdiff_t(k));
  }
  if (Cross(poly[size_t(left[0])], poly[size_t(left[1])], poly[size_t(left[2])]) <= 0)
    throw std::invalid_argument("MeshPrism: the polygon crosses itself");
  out.push_back({left[0], left[1], left[2]});
  return out;
}

void Plane(NeutralSurface& s, const CBiPoint& o, const CBiVector& n) {
  s.kind = kPlaneSurface;
  s.origin = o;
  s.axis = CBiUnitVector(n);
  // The reference direction must not run along the axis, so a nearly vertical normal takes x and
  // the others take z. The generators here pass only vertical or horizontal normals, for which ref
  // is exactly perpendicular to the axis.
  s.ref = std::fabs(n.z) > 0.9 ? CBiVector{1, 0, 0} : CBiVector{0, 0, 1};
}

}  // namespace

// Faces are numbered bottom 0, top 1, then the sides from 2 on in polygon order, or a single side
// face 2. The windings and the cap normals assume that z0 lies below z1.
MeshBodySpec MeshPrism(const std::vector<CBiPoint>& poly, double z0, double z1, bool oneSide) {
  Builder b;
  const int n = int(poly.size());
  const int bottom = b.face(), top = b.face();
  Plane(b.surf(bottom), {poly[0].x, poly[0].y, z0}, {0, 0, -1});
  Plane(b.surf(top), {poly[0].x, poly[0].y, z1}, {0, 0, 1});
  std::vector<int> lo(static_cast<size_t>(n)), hi(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) lo[size_t(i)] = b.point({poly[size_t(i)].x, poly[size_t(i)].y, z0}),
                              hi[size_t(i)] = b.point({poly[size_t(i)].x, poly[size_t(i)].y, z1});
  // Both caps use the same triangulation. The bottom swaps the last two corners so that its
  // triangles turn outward when seen from below.
  for (const auto& [u, v, w] : EarClip(poly))
    b.flat(lo[size_t(u)], lo[size_t(w)], lo[size_t(v)], bottom), b.flat(hi[size_t(u)], hi[size_t(v)], hi[size_t(w)], top);
  auto outward = [&](int i) {  // of side i, from poly[i] to poly[i + 1]
    const CBiPoint &p = poly[size_t(i)], &q = poly[size_t((i + 1) % n)];
    // Turns the side's direction a quarter to the right, which points away from a polygon run
    // counter-clockwise: the side from (0,0) to (2,0) gives (0,-1,0).
    return CBiVector(CBiUnitVector(CBiVector{q.y - p.y, p.x - q.x, 0}));
  };
  const int side = oneSide ? b.face() : -1;
  if (oneSide) b.s.faces[size_t(side)].surface.kind = kNoSurface;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n, f = oneSide ? side : b.face();
    CBiVector ni = outward(i), nj = ni;
    if (oneSide) {
      // Each corner takes the mean direction of the two sides that meet there. Adjacent sides add
      // the same two vectors in the same order, so their normals at the shared corner are
      // identical and tessellate() merges the vertices.
      ni = CBiUnitVector(outward((i + n - 1) % n) + outward(i));
      nj = CBiUnitVector(outward(i) + outward(j));
    } else {
      Plane(b.surf(f), {poly[size_t(i)].x, poly[size_t(i)].y, z0}, ni);
    }
    b.tri(lo[size_t(i)], lo[size_t(j)], hi[size_t(j)], ni, nj, nj, f);
    b.tri(lo[size_t(i)], hi[size_t(j)], hi[size_t(i)], ni, nj, ni, f);
  }
  return b.s;
}

// The corner order fixes the side faces: 2 at lo.y, 3 at hi.x, 4 at hi.y and 5 at lo.x. Swapping
// lo and hi in just one of x and y makes the polygon clockwise, and EarClip throws.
MeshBodySpec MeshBlock(const CBiPoint& lo, const CBiPoint& hi) {
  return MeshPrism({{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}}, lo.z, hi.z);
}

// Faces are numbered bottom 0, side 1 and, when r1 is above 0, top 2. The reference cone is taken
// only after the last call of face(), which could otherwise move the vector under it.
MeshBodySpec MeshFrustum(const CBiPoint& c, double r0, double r1, double h, int sides) {
  Builder b;
  const int bottom = b.face(), side = b.face(std::max(r0, r1), kConeSurface);
  const int top = r1 > 0 ? b.face() : -1;
  Plane(b.surf(bottom), c, {0, 0, -1});
  if (top >= 0) Plane(b.surf(top), {c.x, c.y, c.z + h}, {0, 0, 1});
  NeutralSurface& cone = b.surf(side);
  cone.origin = c;
  cone.axis = {0, 0, 1};
  cone.ref = {1, 0, 0};
  cone.r1 = r0;
  // Negative when the frustum narrows upward (the radius shrinks along the axis).
  cone.angle = std::atan2(r1 - r0, h);
  // The unit normal of the slanted side, split into its radial and vertical parts. With r0 = 3, r1
  // = 0 and h = 4 the hypotenuse is 5, so nr is 0.8 and nz 0.6, perpendicular to the slant (-3,
  // 4).
  const double nz = (r0 - r1) / std::hypot(h, r0 - r1), nr = h / std::hypot(h, r0 - r1);
  const int cb = b.point(c), ct = top >= 0 ? b.point({c.x, c.y, c.z + h}) : -1;
  std::vector<int> lo, hi;
  std::vector<CBiVector> nrm;
  for (int i = 0; i < sides; ++i) {
    const double u = 2 * M_PI * i / sides, cu = std::cos(u), su = std::sin(u);
    lo.push_back(b.point({c.x + r0 * cu, c.y + r0 * su, c.z}));
    hi.push_back(top >= 0 ? b.point({c.x + r1 * cu, c.y + r1 * su, c.z + h}) : -1);
    nrm.push_back({nr * cu, nr * su, nz});
  }
  // A pointed cone uses one tip point and one triangle per segment. A ring of radius 0 would put
  // all its points at one position, and build() refuses triangles that repeat a corner.
  const int apex = top >= 0 ? -1 : b.point({c.x, c.y, c.z + h});
  for (int i = 0; i < sides; ++i) {
    const size_t a = size_t(i), n = size_t((i + 1) % sides);
    b.flat(cb, lo[n], lo[a], bottom);
    if (top >= 0) {
      b.flat(ct, hi[a], hi[n], top);
      b.tri(lo[a], lo[n], hi[n], nrm[a], nrm[n], nrm[n], side);
      b.tri(lo[a], hi[n], hi[a], nrm[a], nrm[n], nrm[a], side);
    } else {
      // The tip has no single normal, so each triangle uses the mean of its two lower corners
      // there. Those differ from segment to segment, so the tip is split into several vertices in
      // the tessellation.
      b.tri(lo[a], lo[n], apex, nrm[a], nrm[n], CBiUnitVector(nrm[a] + nrm[n]), side);
    }
  }
  return b.s;
}

MeshBodySpec MeshSphereCap(const CBiPoint& c, double r, double cut, int rings, int sides) {
  Builder b;
  const int base = b.face(), sph = b.face(r, kSphereSurface);
  Plane(b.surf(base), {c.x, c.y, c.z + cut}, {0, 0, -1});
  NeutralSurface& s = b.surf(sph);
  s.origin = c;
  s.axis = {0, 0, 1};
  s.ref = {1, 0, 0};
  s.r1 = r;
  // The latitude of the rim: cut = 0 gives 0 and so a hemisphere, cut = r / 2 gives 30 degrees.
  const double lat0 = std::asin(cut / r);
  // rows[j]: the ring at latitude lat0 + j (pi/2 - lat0) / rings; the last is the pole.
  std::vector<std::vector<int>> rows;
  std::vector<std::vector<CBiVector>> nrm;
  for (int j = 0; j < rings; ++j) {
    const double lat = lat0 + (M_PI / 2 - lat0) * j / rings;
    std::vector<int> row;
    std::vector<CBiVector> nr;
    for (int i = 0; i < sides; ++i) {
      const double u = 2 * M_PI * i / sides;
      const CBiVector n{std::cos(lat) * std::cos(u), std::cos(lat) * std::sin(u), std::sin(lat)};
      row.push_back(b.point({c.x + r * n.x, c.y + r * n.y, c.z + r * n.z}));
      nr.push_back(n);
    }
    rows.push_back(row);
    nrm.push_back(nr);
  }
  const int pole = b.point({c.x, c.y, c.z + r}), centre = b.point({c.x, c.y, c.z + cut});
  for (int i = 0; i < sides; ++i) {
    const size_t a = size_t(i), n = size_t((i + 1) % sides);
    b.flat(centre, rows[0][n], rows[0][a], base);
    // Written as j + 1 < size so that a single ring gives no bands at all, only the fan to the
    // pole. The base disc reuses the points of rows[0], which closes the body along the rim.
    for (size_t j = 0; j + 1 < rows.size(); ++j) {
      b.tri(rows[j][a], rows[j][n], rows[j + 1][n], nrm[j][a], nrm[j][n], nrm[j + 1][n], sph);
      b.tri(rows[j][a], rows[j + 1][n], rows[j + 1][a], nrm[j][a], nrm[j + 1][n], nrm[j + 1][a], sph);
    }
    b.tri(rows.back()[a], rows.back()[n], pole, nrm.back()[a], nrm.back()[n], {0, 0, 1}, sph);
  }
  return b.s;
}

MeshBodySpec MeshHeightField(double x0, double y0, double dx, double dy, int nx, int ny,
                             const std::vector<double>& hgt, double zBase) {
  Builder b;
  const int top = b.face(0, kNoSurface), bottom = b.face();
  Plane(b.surf(bottom), {x0, y0, zBase}, {0, 0, -1});
  const int W = nx + 1, H = ny + 1;
  // Heights are stored row by row with x running fastest, and there is one more grid point than
  // cells each way. With nx = 2 and ny = 1 there are 6 values, and point (1, 1) is number 4.
  auto z = [&](int i, int j) { return hgt[size_t(j * W + i)]; };
  std::vector<int> tp(size_t(W * H)), bp(size_t(W * H), -1);
  std::vector<CBiVector> tn(size_t(W * H));
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      tp[size_t(j * W + i)] = b.point({x0 + i * dx, y0 + j * dy, z(i, j)});
      // Clamping the indices gives a central difference inside the grid and a one-sided one at the
      // border, and the divisor counts the cells actually spanned. With dx = 0.5 and neighbours of
      // height 1 and 3, the slope inside is 2 / (0.5 * 2) = 2.
      const double gx = (z(std::min(i + 1, nx), j) - z(std::max(i - 1, 0), j)) / (dx * (std::min(i + 1, nx) - std::max(i - 1, 0)));
      const double gy = (z(i, std::min(j + 1, ny)) - z(i, std::max(j - 1, 0))) / (dy * (std::min(j + 1, ny) - std::max(j - 1, 0)));
      tn[size_t(j * W + i)] = CBiUnitVector(CBiVector{-gx, -gy, 1});
      bp[size_t(j * W + i)] = b.point({x0 + i * dx, y0 + j * dy, zBase});
    }
  auto id = [&](int i, int j) { return size_t(j * W + i); };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const size_t a = id(i, j), c = id(i + 1, j), d = id(i + 1, j + 1), e = id(i, j + 1);
      b.tri(tp[a], tp[c], tp[d], tn[a], tn[c], tn[d], top);
      b.tri(tp[a], tp[d], tp[e], tn[a], tn[d], tn[e], top);
    }
  // The rim counter-clockwise seen from above; each of the four sides a face of its own.
  std::vector<std::pair<size_t, int>> rim;  // grid index, side
  // Each run stops short of its last corner, which the next run starts with, so each border point
  // occurs once: nx = 2 and ny = 1 give 2 + 1 + 2 + 1 = 6 entries. The stored side belongs to the
  // stretch that starts at the point.
  for (int i = 0; i < nx; ++i) rim.push_back({id(i, 0), 0});
  for (int j = 0; j < ny; ++j) rim.push_back({id(nx, j), 1});
  for (int i = nx; i > 0; --i) rim.push_back({id(i, ny), 2});
  for (int j = ny; j > 0; --j) rim.push_back({id(0, j), 3});
  const CBiVector out[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  int sideFace[4];
  for (int k = 0; k < 4; ++k) {
    sideFace[k] = b.face();
    // The chosen rim entries 0, nx, nx + ny and 2 nx + ny are where the four runs start, so the
    // plane's origin is a base corner on that side.
    Plane(b.surf(sideFace[k]), b.s.points[size_t(bp[rim[size_t(k == 0 ? 0 : k == 1 ? nx : k == 2 ? nx + ny : 2 * nx + ny)].first])], out[k]);
  }
  for (size_t r = 0; r < rim.size(); ++r) {
    const size_t a = rim[r].first, n = rim[(r + 1) % rim.size()].first;
    const int f = sideFace[rim[r].second];
    const CBiVector& o = out[rim[r].second];
    // Heights along the rim must differ from zBase. Where they are equal, the top and base points
    // coincide, a side triangle repeats a corner and build() refuses the mesh.
    b.tri(bp[a], bp[n], tp[n], o, o, o, f);
    b.tri(bp[a], tp[n], tp[a], o, o, o, f);
  }
  // The bottom: the grid again, turned to face down.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const size_t a = id(i, j), c = id(i + 1, j), d = id(i + 1, j + 1), e = id(i, j + 1);
      b.flat(bp[a], bp[d], bp[c], bottom);
      b.flat(bp[a], bp[e], bp[d], bottom);
    }
  return b.s;
}

}  // namespace bi
