// The solid tessellation the slicing kernel cuts: the faces of one body as one mesh in typed
// nodes, and the radius of curvature that chooses each face's tolerance.
#include <cmath>
#include <memory>

#include "solids/bi/body_store.h"

namespace bi {
namespace {

// Copies a vector into an array from new[], which the node list then owns and BiFreeTessel
// releases with delete[].
template <class T>
T* Copy(const std::vector<T>& v) {
  // An empty vector gives null, so a reader must go by the count beside the pointer. delete[]
  // accepts the null.
  if (v.empty()) return nullptr;
  T* out = new T[v.size()];
  std::copy(v.begin(), v.end(), out);
  return out;
}

// What the kernel handed back must hold together before anyone indexes by it.
bool MeshHolds(const Kernel::SolidMesh& m, size_t faceCount, size_t edgeCount) {
  // The division rounds down, so the product tested next exposes a partial vertex: 10 coordinates
  // give nv 3, and 9 is not 10.
  const size_t nv = m.positions.size() / 3, nf = m.facetFace.size();
  if (m.positions.size() != 3 * nv || m.normals.size() != m.positions.size()) return false;
  if (m.facetVertices.size() != 3 * nf || m.cornerTwin.size() != 3 * nf) return false;
  if (m.edgeCorners.size() != m.edgeIndex.size()) return false;
  for (int32_t v : m.facetVertices)
    if (v < 0 || size_t(v) >= nv) return false;
  // The bound is the face count of the whole body, not of the requested list, as facetFace holds
  // indices in the shape's order.
  for (int32_t f : m.facetFace)
    if (f < 0 || size_t(f) >= faceCount) return false;
  // Only the upper bound is tested, so a negative twin passes and reaches the caller. The signed
  // cast matters: compared with a size_t, -1 would turn into a huge number and be refused.
  for (int32_t t : m.cornerTwin)
    if (t >= int64_t(3 * nf)) return false;
  for (size_t i = 0; i < m.edgeCorners.size(); ++i)
    if (m.edgeCorners[i] < 0 || size_t(m.edgeCorners[i]) >= 3 * nf || m.edgeIndex[i] < 0 ||
        size_t(m.edgeIndex[i]) >= edgeCount)
      return false;
  return true;
}

}  // namespace
}  // namespace bi

using namespace bi;

// Resolves the requested faces to indices, has the kernel mesh them, checks the mesh and copies it
// into a list of two nodes, vertices then facets. On success the caller owns the list and frees it
// with BiFreeTessel; on failure `*out` is null.
int VOZ_BiTesselateSolid(UBiEntity topology, UBiEntity body, int mode, double, double baseTolerance,
                         const CBiUnitVector&, const UBiEntity* faces, const double* tolerances,
                         int count, SBiTessNode** out) {
  if (!out) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  *out = nullptr;
  // Written as a negated comparison so that a NaN tolerance is refused as well.
  if (!faces || !tolerances || count <= 0 || !(baseTolerance > 0))
    return Fail(kBiErrBadArgument), kBiErrBadArgument;
  Kernel* k = Modeller();
  if (!k) return BiError();
  const Resolved rb = TheStore().resolve(body);
  if (!rb.body || rb.kind != kBodyKind) return Fail(kBiErrNoSuchBody), kBiErrNoSuchBody;
  // `topology` may be null. Otherwise it only has to belong to the same body; what is meshed is
  // decided by `faces` alone.
  if (topology) {
    const Resolved rt = TheStore().resolve(topology);
    if (rt.body != rb.body) return Fail(kBiErrNoSuchEntity), kBiErrNoSuchEntity;
  }
  std::vector<int> index(static_cast<size_t>(count));
  std::vector<double> tol(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Resolved rf = TheStore().resolve(faces[i]);
    // A face of another body is refused, since its index would pick an unrelated face of this
    // shape.
    if (rf.body != rb.body || rf.kind != kFace) return Fail(kBiErrNoSuchEntity), kBiErrNoSuchEntity;
    if (!(tolerances[i] > 0) || !std::isfinite(tolerances[i]))
      return Fail(kBiErrBadArgument), kBiErrBadArgument;
    // `index` and `tol` run in parallel: entry i of both belongs to faces[i].
    index[size_t(i)] = rf.index;
    tol[size_t(i)] = tolerances[i];
  }
  Kernel::SolidMesh m;
  if (!k->tessellateSolid(*rb.body->shape, index, tol, mode, m)) return FailKernel(kBiErrNotDone), BiError();
  const Topology& t = rb.body->shape->topology();
  if (!MeshHolds(m, t.count(kFace), t.count(kEdge))) return Fail(kBiErrModellerFailure), kBiErrModellerFailure;

  const Body* b = rb.body;
  // Turns a shape index into the entity tag callers know, by way of the id in the body's
  // attributes. Its index must already have passed MeshHolds.
  auto tagOf = [&](int kind, int32_t i) {
    return int32_t(TheStore().tagOf(b->id, kind, b->attrs[kind][size_t(i)].id));
  };
  auto vb = std::make_unique<SBiTessVertices>();
  vb->count = int32_t(m.positions.size() / 3);
  vb->positions = Copy(m.positions);
  vb->normals = Copy(m.normals);
  const size_t nc = m.facetVertices.size();
  vb->cornerCount = int32_t(nc);
  vb->cornerVertex = Copy(m.facetVertices);
  std::vector<int32_t> other(nc);
  // The vertex at the corner before c in the same facet, wrapping round. For facet 1, corners 3, 4
  // and 5 take the vertices of corners 5, 3 and 4: c = 4 gives 4 - 1 + 0 = 3.
  for (size_t c = 0; c < nc; ++c) other[c] = m.facetVertices[c - c % 3 + (c + 2) % 3];
  vb->cornerOther = Copy(other);
  vb->cornerTwin = Copy(m.cornerTwin);

  auto fb = std::make_unique<SBiTessFacets>();
  fb->count = int32_t(m.facetFace.size());
  fb->corners = Copy(m.facetVertices);
  std::vector<int32_t> faceTags(m.facetFace.size());
  for (size_t f = 0; f < faceTags.size(); ++f) faceTags[f] = tagOf(kFace, m.facetFace[f]);
  fb->faces = Copy(faceTags);
  fb->edges.count = int32_t(m.edgeCorners.size());
  fb->edges.corners = Copy(m.edgeCorners);
  std::vector<int32_t> keys(m.edgeIndex.size());
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = tagOf(kEdge, m.edgeIndex[i]);
  fb->edges.keys = Copy(keys);

  auto* facetNode = new SBiTessNode;
  facetNode->type = kBiTessFacets;
  // release() hands the block over to the node, which holds a plain pointer; from here
  // BiFreeTessel is what deletes it.
  facetNode->facets = fb.release();
  auto* head = new SBiTessNode;
  head->type = kBiTessVertices;
  head->vertices = vb.release();
  head->next = facetNode;
  *out = head;
  Succeed();
  return 0;
}

// Frees each node with whichever blocks it carries; a null list is a no-op.
void BiFreeTessel(SBiTessNode* list) {
  while (list) {
    // Read first, because the node is deleted before the loop moves on.
    SBiTessNode* next = list->next;
    if (list->points) {
      delete[] list->points->positions;
      delete[] list->points->normals;
      delete list->points;
    }
    if (list->vertices) {
      SBiTessVertices* v = list->vertices;
      delete[] v->positions;
      delete[] v->normals;
      delete[] v->cornerVertex;
      delete[] v->cornerOther;
      delete[] v->cornerTwin;
      delete v;
    }
    if (list->facets) {
      SBiTessFacets* f = list->facets;
      delete[] f->corners;
      delete[] f->faces;
      // The edge block is a member of the facets, not a separate allocation, so just its two
      // arrays are deleted.
      delete[] f->edges.corners;
      delete[] f->edges.keys;
      delete f;
    }
    delete list;
    list = next;
  }
}

// Returns 0 on failure, but a flat face also has radius 0, so a caller must consult the error
// state to tell them apart.
double BiRadiusOfCurvature(UBiEntity face, UBiEntity body) {
  Kernel* k = Modeller();
  if (!k) return 0;
  const Resolved rf = TheStore().resolve(face);
  if (!rf.body || rf.kind != kFace) return Fail(kBiErrNoSuchEntity), 0;
  // The body is optional; when given, it must be the one the face belongs to.
  if (body) {
    const Resolved rb = TheStore().resolve(body);
    if (rb.body != rf.body) return Fail(kBiErrNoSuchEntity), 0;
  }
  double r = 0;
  if (!k->radiusOfCurvature(*rf.body->shape, rf.index, r)) return FailKernel(kBiErrNotAvailable), 0;
  Succeed();
  return r;
}
