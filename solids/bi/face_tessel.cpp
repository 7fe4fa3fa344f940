// Face tessellations for the surfacing engine: one face at a time as a chain of a kind-2 entry
// (points, normals, triangles) and a kind-6 entry (the points merged where they coincide). The
// chain is plain C memory, since the surfacing module reads it and links its own entries in.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "solids/bi/face_tessel.h"

#include "solids/bi/body_store.h"

namespace bi {
namespace {

template <class T>
T* CopyOut(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* out = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  if (out) std::memcpy(out, v.data(), v.size() * sizeof(T));
  return out;
}

void FreePoints(SBiEntryPoints* p) {
  if (!p) return;
  std::free(p->positions);
  std::free(p->normals);
  std::free(p->triangles);
  std::free(p);
}

void FreeVertices(SBiEntryVertices* v) {
  if (!v) return;
  std::free(v->indexMap);
  std::free(v->positions);
  std::free(v->normals);
  std::free(v);
}

bool FaceMeshHolds(const Kernel::SolidMesh& m) {
  const size_t nv = m.positions.size() / 3;
  if (nv == 0 || m.positions.size() != 3 * nv || m.normals.size() != m.positions.size()) return false;
  if (m.facetVertices.size() % 3 != 0) return false;
  for (int32_t v : m.facetVertices)
    if (v < 0 || size_t(v) >= nv) return false;
  for (double x : m.positions)
    if (!std::isfinite(x)) return false;
  return true;
}

// Points closer than this (metres) are one vertex: far below any chordal tolerance, far above
// the rounding of a mesher that evaluates one seam point twice.
constexpr double kWeldGrid = 1e-10;

// The chain of one face's mesh, or null when memory runs out.
SBiTesselEntry* MakeChain(const Kernel::SolidMesh& m) {
  const int32_t n = int32_t(m.positions.size() / 3);
  auto* pts = static_cast<SBiEntryPoints*>(std::calloc(1, sizeof(SBiEntryPoints)));
  auto* verts = static_cast<SBiEntryVertices*>(std::calloc(1, sizeof(SBiEntryVertices)));
  auto* head = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  auto* second = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  bool ok = pts && verts && head && second;
  if (ok) {
    pts->count = n;
    pts->positions = CopyOut(m.positions);
    pts->normals = CopyOut(m.normals);
    pts->triangleCount = int32_t(m.facetVertices.size() / 3);
    pts->triangles = CopyOut(m.facetVertices);
    ok = pts->positions && pts->normals && (pts->triangleCount == 0 || pts->triangles);
  }
  if (ok) {
    std::map<std::tuple<long long, long long, long long>, int32_t> seen;
    std::vector<int32_t> indexMap(static_cast<size_t>(n));
    std::vector<double> pos, sum;
    for (int32_t i = 0; i < n; ++i) {
      const double* p = &m.positions[3 * size_t(i)];
      const auto key = std::make_tuple(std::llround(p[0] / kWeldGrid), std::llround(p[1] / kWeldGrid),
                                       std::llround(p[2] / kWeldGrid));
      auto [it, fresh] = seen.emplace(key, int32_t(pos.size() / 3));
      if (fresh) {
        pos.insert(pos.end(), p, p + 3);
        sum.insert(sum.end(), {0.0, 0.0, 0.0});
      }
      const size_t v = size_t(it->second);
      for (int k = 0; k < 3; ++k) sum[3 * v + size_t(k)] += m.normals[3 * size_t(i) + size_t(k)];
      indexMap[size_t(i)] = it->second;
    }
    // A merged vertex takes the mean of its points' normals (equal on a smooth seam).
    for (size_t v = 0; v < sum.size(); v += 3) {
      const double len = std::sqrt(sum[v] * sum[v] + sum[v + 1] * sum[v + 1] + sum[v + 2] * sum[v + 2]);
      if (len > 0)
        for (int k = 0; k < 3; ++k) sum[v + size_t(k)] /= len;
    }
    verts->pointCount = n;
    verts->indexMap = CopyOut(indexMap);
    verts->count = int32_t(pos.size() / 3);
    verts->positions = CopyOut(pos);
    verts->normals = CopyOut(sum);
    ok = verts->indexMap && verts->positions && verts->normals;
  }
  if (!ok) {
    FreePoints(pts);
    FreeVertices(verts);
    std::free(head);
    std::free(second);
    return nullptr;
  }
  head->kind = kBiEntryPointsNormals;
  head->payload = pts;
  head->next = second;
  second->kind = kBiEntryVertices;
  second->payload = verts;
  second->next = nullptr;
  return head;
}

int MeshFace(UBiEntity face, int32_t options, double tolerance, SBiTesselEntry** out) {
  *out = nullptr;
  if (options != kBiTessOptionToolAxes && options != kBiTessOptionPlain)
    return Fail(kBiErrBadArgument), kBiErrBadArgument;
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  Kernel* k = CurrentKernel();
  if (!k) return Fail(kBiErrNoModeller), kBiErrNoModeller;
  k->setError(0);
  const Resolved rf = TheStore().resolve(face);
  if (!rf.body || rf.kind != kFace) return Fail(kBiErrNoSuchEntity), kBiErrNoSuchEntity;
  Kernel::SolidMesh m;
  if (!k->faceMesh(*rf.body->shape, rf.index, tolerance, m)) return FailKernel(kBiErrNotDone), BiError();
  if (!FaceMeshHolds(m)) return Fail(kBiErrModellerFailure), kBiErrModellerFailure;
  *out = MakeChain(m);
  if (!*out) return Fail(kBiErrModellerFailure), kBiErrModellerFailure;
  return 0;
}

}  // namespace
}  // namespace bi

using namespace bi;

int BiTesselateFace(UBiEntity face, int32_t, int32_t options, double, double tolerance, const CBiUnitVector&,
                    SBiTesselEntry** out) {
  if (!out) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  const int rc = MeshFace(face, options, tolerance, out);
  if (rc == 0) Succeed();
  return rc;
}

int BiTesselateFaces(const UBiEntity* faces, const int32_t* use, const double* tolerances, const int32_t*,
                     int32_t count, int32_t options, double, const CBiUnitVector&, SBiTesselEntry** out,
                     BiTessStopProc stop, BiTessPushProc push, BiTessPopProc pop) {
  if (!out || count < 0 || (count > 0 && (!faces || !use || !tolerances)))
    return Fail(kBiErrBadArgument), kBiErrBadArgument;
  for (int32_t i = 0; i < count; ++i) out[i] = nullptr;
  auto undo = [&](int rc) {
    for (int32_t i = 0; i < count; ++i) {
      BiFreeTessel(out[i]);
      out[i] = nullptr;
    }
    return rc;
  };
  for (int32_t i = 0; i < count; ++i) {
    if (stop && stop()) return undo((Fail(kBiErrNotDone), kBiErrNotDone));
    if (!use[i] || !(tolerances[i] > 0)) continue;
    if (push) push(1.0 / double(count - i));
    const int rc = MeshFace(faces[i], options, tolerances[i], &out[i]);
    if (pop) pop();
    if (rc != 0) return undo(rc);
  }
  Succeed();
  return 0;
}

void BiFreeTessel(SBiTesselEntry* chain) {
  // Only our own entries are freed; a module entry still on the chain is the module's (its
  // library may be gone), so it is stepped over and left as it is.
  while (chain) {
    SBiTesselEntry* next = chain->next;
    if (chain->kind == kBiEntryPoints || chain->kind == kBiEntryPointsNormals) {
      FreePoints(static_cast<SBiEntryPoints*>(chain->payload));
      std::free(chain);
    } else if (chain->kind == kBiEntryVertices) {
      FreeVertices(static_cast<SBiEntryVertices*>(chain->payload));
      std::free(chain);
    }
    chain = next;
  }
}
