/*
 * Turns a face's tessellation chain into a checked triangle mesh and hangs it on that same chain
 * for later calls. ReadFaceMesh does the reading, RebuildFaceData wraps the result in an entry
 * linked after the head, and FaceDataOf returns the entry's data, building it first if need be.
 * The entry owns the data until FreeFaceData unlinks it, so pointers to the data or its index last
 * no longer than that.
 */
#include "toolpaths/surfacepasses/module/face_data.h"

#include <cmath>
#include <new>

#include "toolpaths/surfacepasses/module/toolpath_core_module.h"

namespace ToolpathCore {

namespace {

// The chain entry, the host-read record it points to and our face data, in one allocation. The
// entry comes first, so a kind-8 entry of ours is known by its payload pointing just past it.
struct ModuleEntry {
  SBiTesselEntry entry;
  SBiEntryModuleData host;
  // Owned by the entry and deleted with it; host.sideA is a second pointer to the same object.
  FaceData* face;
};
// The casts between the entry and the whole ModuleEntry hold only for a standard-layout type with
// the entry as first member.
static_assert(std::is_standard_layout_v<ModuleEntry>);

ModuleEntry* AsOurs(SBiTesselEntry* e) {
  if (!e || e->kind != kBiEntryModuleData) return nullptr;
  ModuleEntry* m = reinterpret_cast<ModuleEntry*>(e);
  return e->payload == static_cast<void*>(&m->host) ? m : nullptr;
}

bool Finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Below this share of its length a triangle normal's Z counts as level: a vertical wall's
// rounding does not make it face both ways.
constexpr double kLevelShare = 1e-9;

}  // namespace

// Built once and then reused. The reference ends when index is reset or the FaceData is freed.
const SurfEngine::DropIndex& FaceData::Index() {
  if (!index) index = std::make_unique<SurfEngine::DropIndex>(mesh);
  return *index;
}

// The first entry of each kind with a payload wins. On failure face may be left partly filled, so
// callers must discard it.
int ReadFaceMesh(const SBiTesselEntry* chain, FaceData& face) {
  const SBiEntryPoints* pts = nullptr;
  const SBiEntryVertices* verts = nullptr;
  for (const SBiTesselEntry* e = chain; e; e = e->next) {
    if (!e->payload) continue;
    if (e->kind == kBiEntryPointsNormals && !pts)
      pts = static_cast<const SBiEntryPoints*>(e->payload);
    else if (e->kind == kBiEntryVertices && !verts)
      verts = static_cast<const SBiEntryVertices*>(e->payload);
  }
  // A second pass, so a kind-2 entry is preferred wherever it stands in the chain.
  if (!pts)
    for (const SBiTesselEntry* e = chain; e && !pts; e = e->next)
      if (e->kind == kBiEntryPoints && e->payload) pts = static_cast<const SBiEntryPoints*>(e->payload);
  // Negative counts must stop here, as the casts to size_t below would make them huge.
  if (!pts || pts->count < 0 || pts->triangleCount < 0) return kCoreBadTessel;
  if (pts->triangleCount > 0 && !pts->triangles) return kCoreBadTessel;
  // The merged vertices serve when their map covers every point.
  const bool merged = verts && verts->indexMap && verts->positions && verts->count >= 0 &&
                      verts->pointCount == pts->count;
  // Two triangles over 6 points may share 4 merged vertices; the mesh then holds 4.
  const int32_t vertexCount = merged ? verts->count : pts->count;
  const double* positions = merged ? verts->positions : pts->positions;
  if (vertexCount > 0 && !positions) return kCoreBadTessel;

  SurfEngine::DropMesh& m = face.mesh;
  m = {};
  face.kind6Triangles.clear();
  face.faceIds.clear();
  m.vertices.resize(size_t(vertexCount));
  for (int32_t i = 0; i < vertexCount; ++i) {
    const double* p = positions + 3 * size_t(i);
    if (!Finite3(p)) return kCoreBadTessel;
    m.vertices[size_t(i)] = {p[0], p[1], p[2]};
  }
  const size_t tris = size_t(pts->triangleCount);
  m.indices.resize(3 * tris);
  for (size_t k = 0; k < 3 * tris; ++k) {
    // Triangles index the points even when vertices are merged, so the index is checked against
    // the point count before the map is read, and the mapped value against the vertex count.
    int32_t v = pts->triangles[k];
    if (v < 0 || v >= pts->count) return kCoreBadTessel;
    if (merged) {
      v = verts->indexMap[v];
      if (v < 0 || v >= verts->count) return kCoreBadTessel;
    }
    m.indices[k] = uint32_t(v);
  }
  // Only merged indices refer to the kind-6 arrays; otherwise the block stays empty and the host
  // sees 0 triangles.
  if (merged) face.kind6Triangles.assign(m.indices.begin(), m.indices.end());
  m.faces.assign(tris, 0);
  face.faceIds.assign(tris, 0);
  return m.IsValid() ? kCoreOk : kCoreBadTessel;
}

void FacingSides(const SurfEngine::DropMesh& mesh, bool& up, bool& down) {
  up = down = false;
  for (size_t t = 0; t < mesh.TriangleCount() && !(up && down); ++t) {
    const TPt3d& a = mesh.vertices[mesh.indices[3 * t]];
    const TPt3d n = Cross(mesh.vertices[mesh.indices[3 * t + 1]] - a, mesh.vertices[mesh.indices[3 * t + 2]] - a);
    const double len = n.length();
    // Skips triangles without area, and also a NaN length, which fails the comparison.
    if (!(len > 0)) continue;
    // Comparing with a share of the length saves normalising: a normal (3, 0, 4) has length 5, and
    // 4 > 5e-9 counts as up.
    if (n.z > kLevelShare * len) up = true;
    else if (n.z < -kLevelShare * len) down = true;
  }
}

FaceData* FindFaceData(SBiTesselEntry* chain) {
  for (SBiTesselEntry* e = chain; e; e = e->next)
    if (ModuleEntry* m = AsOurs(e)) return m->face;
  return nullptr;
}

FaceData* FaceDataOf(SBiTesselEntry* chain, int* status) {
  *status = kCoreOk;
  if (FaceData* f = FindFaceData(chain)) return f;
  *status = RebuildFaceData(chain);
  return *status == kCoreOk ? FindFaceData(chain) : nullptr;
}

int RebuildFaceData(SBiTesselEntry* chain) {
  if (!chain) return kCoreNullArgument;
  auto face = std::make_unique<FaceData>();
  // Read into fresh data before the old entry is freed, so an unreadable chain keeps the entry it
  // had.
  const int status = ReadFaceMesh(chain, *face);
  if (status != kCoreOk) return status;
  FreeFaceData(chain);
  // Allocated before face.release(), so if new throws, the unique_ptr still frees the data.
  auto* m = new ModuleEntry{};
  m->face = face.release();
  m->entry.kind = kBiEntryModuleData;
  m->entry.payload = &m->host;
  m->host.sideA = m->face;
  m->host.sideB = nullptr;
  m->host.triangleCount = int32_t(m->face->kind6Triangles.size() / 3);
  // Points into the vectors of FaceData, which must not be resized while the entry hangs on the
  // chain.
  m->host.triangles = m->face->kind6Triangles.empty() ? nullptr : m->face->kind6Triangles.data();
  m->host.faces = m->host.triangleCount ? m->face->faceIds.data() : nullptr;
  m->host.entity = 0;
  // After the head, so the caller's pointer to the chain stays the body interface's entry.
  m->entry.next = chain->next;
  chain->next = &m->entry;
  return kCoreOk;
}

// Starts behind the head, which could not be unlinked without changing the caller's pointer.
// Stopping at the first match is enough because RebuildFaceData removes the old entry before
// linking another.
void FreeFaceData(SBiTesselEntry* chain) {
  for (SBiTesselEntry* prev = chain; prev && prev->next; prev = prev->next) {
    if (ModuleEntry* m = AsOurs(prev->next)) {
      prev->next = m->entry.next;
      delete m->face;
      delete m;
      return;
    }
  }
}

}  // namespace ToolpathCore
