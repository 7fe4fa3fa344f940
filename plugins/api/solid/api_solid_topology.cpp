// The topology of a solid's body for plug-ins: lumps, the faces and edges of the body and of a
// lump, the loops and edges of a face, the edges at a vertex and the geometry id of an entity.
// Faces and edges of a body are listed lump by lump, in the modeller's order inside each lump;
// every count walks the same way as its list. While facet bodies are not handled, a facet body
// is either refused (-1) or shown as its one face that carries facets, function by function.
#include <algorithm>
#include <vector>

#include "plugins/api/api_codes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"

using apisolid::FacetRefused;
using apisolid::Valid;

namespace {

CBiBody BodyOf(int32_t solid) { return CBiBody(GetSolidBiId(solid)); }

// The face of a facet body that stands for the whole body: its first face with facets.
CBiFace FacetBodyFace(int32_t solid) {
  // The strips themselves are not used; a count above 0 settles it. Without such a face an empty
  // CBiFace comes back, which the list exports turn into -1.
  for (CBiTopology t = BodyOf(solid).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      SBiFacetStrip* strips = nullptr;
      if (f.polygons(&strips) > 0) return f;
    }
  return CBiFace();
}

std::vector<CBiFace> LumpFaces(const CBiTopology& t) {
  std::vector<CBiFace> out;
  for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}
std::vector<CBiEdge> LumpEdges(const CBiTopology& t) {
  std::vector<CBiEdge> out;
  for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) out.push_back(e);
  return out;
}

// The walk behind both the counts and the lists of a body. A buffer sized by a count therefore
// fits the list that follows, as long as the body does not change between the two calls.
template <typename T, typename Of>
std::vector<T> BodyWalk(int32_t solid, Of of) {
  std::vector<T> out;
  for (CBiTopology t = BodyOf(solid).first_topology(); t.is(); t = t.next()) {
    const std::vector<T> part = of(t);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// A null array skips the writing and is not an error. Otherwise the caller must have room for one
// entry per item, since no size is passed in that could be checked.
template <typename T, typename E, typename F>
void Write(const std::vector<E>& items, T* out, F value) {
  if (out)
    for (size_t i = 0; i < items.size(); ++i) out[i] = value(items[i]);
}

int32_t Packed(const CBiEntity& e) { return apisolid::PackedOf(e); }
int64_t Whole(const CBiEntity& e) { return int64_t(apisolid::WholeOf(e)); }

// The lump checks: -2 a number outside the body's lumps, -3 a lump the modeller cannot give.
int32_t LumpOf(int32_t solid, int32_t lump, CBiTopology* out) {
  const CBiBody body = BodyOf(solid);
  // The range is tested before topology_n is called, so a number outside it never reaches the
  // modeller, and out is then left unwritten.
  if (lump < 0 || lump >= body.n_topologies()) return -2;
  *out = body.topology_n(lump);
  return out->is() ? 0 : -3;
}

CBiFace FaceById(int32_t solid, uint64_t id) { return CBiFace(apisolid::EntityOf(solid, id).entity()); }

// The edges of one loop of a face: face edges s to s + n - 1, s the edges of the loops before.
int32_t LoopRange(const CBiFace& f, int32_t loop, int* first, int* count) {
  // Loops are numbered from 0. With loops of 4, 1 and 3 edges, loop 2 starts at 4 + 1 = 5 and has
  // 3 edges, so it covers face edges 5 to 7; loop 3 would give -3.
  if (loop < 0 || loop >= f.n_loops()) return -3;
  int s = 0;
  for (int i = 0; i < loop; ++i) s += f.loop_n(i);
  *first = s;
  *count = f.loop_n(loop);
  return 0;
}

// Takes count edges starting at first, so it serves a whole face, with first 0, and a single loop,
// with the range from LoopRange. senses may be null but ids may not, unless count is 0. Entry k of
// both arrays belongs to the same edge of the face.
template <typename Id, typename Pack>
int32_t FaceEdges(const CBiFace& f, int first, int count, Id* ids, int32_t* senses, Pack pack) {
  for (int k = 0; k < count; ++k) {
    ids[k] = pack(f.edge_n(first + k));
    if (senses) senses[k] = f.fin_cv_same_dir(first + k) ? 1 : 0;
  }
  return 0;
}

// The face functions, compact (facet bodies not looked at) and whole (facet bodies refused).
template <typename FaceId>
int32_t ResolveFace(int32_t solid, FaceId face, bool lm, CBiFace* out) {
  // lm tells which form the face id has: a whole id is used as it is, a compact one is widened
  // first. The result -1 is about the solid, -2 about a face that cannot be found in it.
  if (!Valid(solid)) return -1;
  if (lm && FacetRefused(solid)) return -1;
  *out = FaceById(solid, lm ? uint64_t(face) : apisolid::WholeOf(int32_t(face)));
  return out->is() ? 0 : -2;
}

template <typename FaceId>
int32_t NumLoops(int32_t solid, FaceId face, bool lm, int32_t* count) {
  CBiFace f;
  // A non-zero code is passed straight on, and count stays unwritten in that case.
  if (int32_t r = ResolveFace(solid, face, lm, &f)) return r;
  if (count) *count = f.n_loops();
  return 0;
}
template <typename FaceId>
int32_t NumEdges(int32_t solid, FaceId face, bool lm, int32_t* count) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, lm, &f)) return r;
  if (count) *count = f.n_edges();
  return 0;
}
template <typename FaceId>
int32_t LoopNumEdges(int32_t solid, FaceId face, int32_t loop, bool lm, int32_t* count) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, lm, &f)) return r;
  int s = 0, n = 0;
  // The -3 of a bad loop number stays apart from the -2 of a missing face, so a caller can tell
  // which argument was wrong.
  if (int32_t r = LoopRange(f, loop, &s, &n)) return r;
  if (count) *count = n;
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_GetSolNumLumps(int32_t solid, int32_t* count) {
  if (!Valid(solid)) return -1;
  // A refused facet body counts as one lump, and in the next export as one face, to match the
  // single face its lists give.
  if (count) *count = FacetRefused(solid) ? 1 : BodyOf(solid).n_topologies();
  return 0;
}

int32_t qv_GetSolNumFaces(int32_t solid, int32_t* count) {
  if (!Valid(solid)) return -1;
  if (count) *count = FacetRefused(solid) ? 1 : int32_t(BodyWalk<CBiFace>(solid, LumpFaces).size());
  return 0;
}

int32_t qv_GetSolFaceList(int32_t solid, int32_t* ids) {
  if (!Valid(solid)) return -1;
  if (FacetRefused(solid)) {
    // The count export answers 1 for such a body without looking for facets, so a body with none
    // shows up here, as -1.
    const CBiFace f = FacetBodyFace(solid);
    if (!f.is()) return -1;
    if (ids) ids[0] = Packed(f);
    return 0;
  }
  Write(BodyWalk<CBiFace>(solid, LumpFaces), ids, Packed);
  return 0;
}

int32_t qv_GetSolFaceListLM(int32_t solid, int64_t* ids) {
  if (!Valid(solid)) return -1;
  if (FacetRefused(solid)) {
    const CBiFace f = FacetBodyFace(solid);
    if (!f.is()) return -1;
    if (ids) ids[0] = Whole(f);
    return 0;
  }
  Write(BodyWalk<CBiFace>(solid, LumpFaces), ids, Whole);
  return 0;
}

int32_t qv_GetSolFaceListIdLM(int32_t solid, int32_t* tags, int64_t* ids) {
  if (!Valid(solid)) return -1;
  // Both arrays are filled from one list, so entry i of tags and entry i of ids are the same face.
  // Either array may be null.
  std::vector<CBiFace> faces;
  if (FacetRefused(solid)) {
    const CBiFace f = FacetBodyFace(solid);
    if (!f.is()) return -1;
    faces.push_back(f);
  } else {
    faces = BodyWalk<CBiFace>(solid, LumpFaces);
  }
  Write(faces, tags, [](const CBiFace& f) { return int32_t(f.entity()); });
  Write(faces, ids, Whole);
  return 0;
}

int32_t qv_GetSolNumEdges(int32_t solid, int32_t* count) {
  if (!Valid(solid) || FacetRefused(solid)) return -1;
  if (count) *count = int32_t(BodyWalk<CBiEdge>(solid, LumpEdges).size());
  return 0;
}

int32_t qv_GetSolEdgeList(int32_t solid, int32_t* ids) {
  if (!Valid(solid) || FacetRefused(solid)) return -1;
  Write(BodyWalk<CBiEdge>(solid, LumpEdges), ids, Packed);
  return 0;
}

int32_t qv_GetSolEdgeListLM(int32_t solid, int64_t* ids) {
  if (!Valid(solid) || FacetRefused(solid)) return -1;
  Write(BodyWalk<CBiEdge>(solid, LumpEdges), ids, Whole);
  return 0;
}

int32_t qv_GetSolFacetTol(int32_t solid, double* tol) {
  // A facet body's triangles are its own: it has no tolerance to make them by.
  if (!Valid(solid) || IsFacetSolid(solid)) return -1;
  double t = 0;
  GetBodyFacetTolerance(GetSolidBiId(solid), &t);
  if (tol) *tol = t;
  return 0;
}

// ---- One lump ----

int32_t qv_GetSolLumpNumFaces(int32_t solid, int32_t lump, int32_t* count) {
  if (!Valid(solid)) return -1;
  // Asked before the lump number is looked at, so for a refused facet body any number gives a
  // count of 1.
  if (FacetRefused(solid)) {
    if (count) *count = 1;
    return 0;
  }
  CBiTopology t;
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  if (count) *count = int32_t(LumpFaces(t).size());
  return 0;
}

int32_t qv_GetSolLumpFaceListLM(int32_t solid, int32_t lump, int64_t* ids) {
  if (!Valid(solid)) return -1;
  CBiTopology t;
  // Here the lump number is checked before the facet body is considered, so a bad one gives -2 or
  // -3 for a facet body as well.
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  if (FacetRefused(solid)) {
    const CBiFace f = FacetBodyFace(solid);
    if (!f.is()) return -1;
    if (ids) ids[0] = Whole(f);
    return 0;
  }
  Write(LumpFaces(t), ids, Whole);
  return 0;
}

int32_t qv_GetSolLumpNumEdges(int32_t solid, int32_t lump, int32_t* count) {
  if (!Valid(solid) || FacetRefused(solid)) return -1;
  CBiTopology t;
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  if (count) *count = int32_t(LumpEdges(t).size());
  return 0;
}

int32_t qv_GetSolLumpEdgeListLM(int32_t solid, int32_t lump, int64_t* ids) {
  if (!Valid(solid) || FacetRefused(solid)) return -1;
  CBiTopology t;
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  Write(LumpEdges(t), ids, Whole);
  return 0;
}

int32_t qv_GetSolLumpBBox(int32_t solid, int32_t lump, double* box) {
  if (!Valid(solid)) return -1;
  CBiTopology t;
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  // There is no facet test in this export or the next, so a facet body's lumps give their box and
  // tag too. The box is converted in place to part units and goes out minimum corner first.
  CBiBBox b = t.bbox();
  BiBoxFromModeller(b);
  if (box) {
    const double v[6] = {b.minpnt.x, b.minpnt.y, b.minpnt.z, b.maxpnt.x, b.maxpnt.y, b.maxpnt.z};
    std::copy(v, v + 6, box);
  }
  return 0;
}

int32_t qv_GetSolLumpId(int32_t solid, int32_t lump, int32_t* tag) {
  if (!Valid(solid)) return -1;
  CBiTopology t;
  if (int32_t r = LumpOf(solid, lump, &t)) return r;
  if (tag) *tag = int32_t(t.entity());
  return 0;
}

// ---- One face ----

int32_t qv_GetSolFaceNumLoops(int32_t solid, int32_t face, int32_t* count) { return NumLoops(solid, face, false, count); }
int32_t qv_GetSolFaceNumLoopsLM(int32_t solid, int64_t face, int32_t* count) { return NumLoops(solid, face, true, count); }
int32_t qv_GetSolFaceNumEdges(int32_t solid, int32_t face, int32_t* count) { return NumEdges(solid, face, false, count); }
int32_t qv_GetSolFaceNumEdgesLM(int32_t solid, int64_t face, int32_t* count) { return NumEdges(solid, face, true, count); }
int32_t qv_GetSolFaceLoopNumEdges(int32_t solid, int32_t face, int32_t loop, int32_t* count) {
  return LoopNumEdges(solid, face, loop, false, count);
}
int32_t qv_GetSolFaceLoopNumEdgesLM(int32_t solid, int64_t face, int32_t loop, int32_t* count) {
  return LoopNumEdges(solid, face, loop, true, count);
}

int32_t qv_GetSolFaceEdgeList(int32_t solid, int32_t face, int32_t* ids, int32_t* senses) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, false, &f)) return r;
  // The edges come loop after loop, so the counts from qv_GetSolFaceLoopNumEdges, taken in turn
  // from loop 0, cut this list into its loops.
  return FaceEdges(f, 0, f.n_edges(), ids, senses, Packed);
}

int32_t qv_GetSolFaceEdgeListLM(int32_t solid, int64_t face, int64_t* ids, int32_t* senses) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, true, &f)) return r;
  return FaceEdges(f, 0, f.n_edges(), ids, senses, Whole);
}

int32_t qv_GetSolFaceLoopEdgeList(int32_t solid, int32_t face, int32_t loop, int32_t* ids, int32_t* senses) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, false, &f)) return r;
  int s = 0, n = 0;
  // A bad loop number stops here, before ids or senses is touched.
  if (int32_t r = LoopRange(f, loop, &s, &n)) return r;
  return FaceEdges(f, s, n, ids, senses, Packed);
}

int32_t qv_GetSolFaceLoopEdgeListLM(int32_t solid, int64_t face, int32_t loop, int64_t* ids, int32_t* senses) {
  CBiFace f;
  if (int32_t r = ResolveFace(solid, face, true, &f)) return r;
  int s = 0, n = 0;
  if (int32_t r = LoopRange(f, loop, &s, &n)) return r;
  return FaceEdges(f, s, n, ids, senses, Whole);
}

// ---- Vertices and geometry ids ----

int32_t qv_GetVertNumEdgesLM(int32_t solid, int64_t vertex, int32_t* count) {
  // Cleared before the checks, so that after a failure the caller reads 0 edges and not an old
  // number.
  if (count) *count = 0;
  if (!Valid(solid)) return -1;
  const CBiVertex v(apisolid::EntityOf(solid, uint64_t(vertex)).entity());
  if (!v.is()) return -2;
  if (count) *count = v.n_edges();
  return 0;
}

int32_t qv_GetVertEdgeListLM(int32_t solid, int64_t vertex, int64_t* ids) {
  if (!Valid(solid)) return -1;
  const CBiVertex v(apisolid::EntityOf(solid, uint64_t(vertex)).entity());
  if (!v.is()) return -2;
  // ids needs room for as many entries as qv_GetVertNumEdgesLM reports for the vertex.
  if (ids)
    for (int i = 0; i < v.n_edges(); ++i) ids[i] = Whole(v.edge_n(i));
  return 0;
}

int32_t qv_GetTopoGeoIDLM(int32_t solid, int64_t entity, int32_t* geometry) {
  // Tested before the solid, because the next line already writes through the pointer.
  if (!geometry) return -4;
  *geometry = 0;
  if (!Valid(solid)) return -1;
  const CBiGeometry g(apisolid::EntityOf(solid, uint64_t(entity)));
  // Both the entity and its geometry must be there. An entity that exists but has no geometry also
  // gives -3, with the id left at 0.
  if (!g.is() || !g.geometry_is()) return -3;
  *geometry = int32_t(uint64_t(g.geometry_id()));
  return 0;
}

}  // extern "C"
