/*
 * Answers the host's C calls for cutter paths over one face. A cut request is checked by
 * ReadRequest, gets its mesh and index from the chain through FaceDataOf, has chords worked out
 * plane by plane with CutsAlongLine, and leaves as plain arrays made by CutRecords. The HS_ calls
 * prepare, inspect or drop the data the chain carries between requests. Code that may throw is
 * wrapped, since exceptions must not cross the C boundary.
 */
#include "toolpaths/surfacepasses/module/toolpath_core_module.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "toolpaths/surfacepasses/engine/drop_cuts.h"
#include "toolpaths/surfacepasses/module/face_data.h"

namespace {

using namespace SurfEngine;
using ToolpathCore::FaceData;

constexpr int32_t kMaxPlanes = 10;

// Both lie flat (z = 0), and the normal has unit length once ReadRequest has filled it in.
struct Plane {
  TPt3d point;
  TPt3d normal;
};

// The request's cutter and planes, checked; 0 or a status code.
int ReadRequest(const VSCutRequest& q, DropTool& tool, std::vector<Plane>& planes) {
  tool = {q.cutterRadius, q.cornerRadius};
  // Radius 0 is a point cutter (the waterline host traces fixtures with one): it rides the facets.
  if (!(q.cutterRadius >= 0) || !std::isfinite(q.cutterRadius) || !(q.cornerRadius >= 0) ||
      q.cornerRadius > q.cutterRadius)
    return kCoreBadCutter;
  if (!(q.tolerance > 0) || !std::isfinite(q.tolerance)) return kCoreBadTolerance;
  if (q.faceClass < 1 || q.faceClass > 3) return kCoreBadFaceClass;
  const TPt3d p{q.planePoint[0], q.planePoint[1], 0};
  TPt3d n{q.planeNormal[0], q.planeNormal[1], 0};
  // Only the plan part counts: a normal (3, 4, 7) has length 5 here and becomes (0.6, 0.8, 0).
  // Without the scaling, spacings would not be true distances.
  const double nl = std::hypot(n.x, n.y);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !(nl > 0) || !std::isfinite(nl)) return kCoreBadPlane;
  n *= 1.0 / nl;
  planes.clear();
  planes.push_back({p, n});
  if (q.planeCount > 1 && !q.spacings) return kCoreBadPlane;
  for (int32_t i = 1; i < q.planeCount; ++i) {
    // Listed spacings are measured from the first plane, not from the one before: {2, 5} puts the
    // planes at 0, 2 and 5. With the constant flag and a spacing of 2 they lie at 0, 2 and 4.
    const double o = q.constantSpacing ? i * q.spacings[0] : q.spacings[i - 1];
    if (!std::isfinite(o)) return kCoreBadPlane;
    planes.push_back({p + n * o, n});
  }
  return kCoreOk;
}

VSCut* CutRecords(const std::vector<CutChord>& chords, const Plane& plane, uint32_t attributes,
                  const DropMesh& mesh, int* status) {
  *status = kCoreOk;
  // Null with kCoreOk means no cuts; only the status tells it from a failed allocation.
  if (chords.empty()) return nullptr;
  // Must stay a C allocation, because VS_free_cuts releases it with std::free.
  auto* cuts = static_cast<VSCut*>(std::calloc(chords.size(), sizeof(VSCut)));
  if (!cuts) {
    *status = kCoreNoMemory;
    return nullptr;
  }
  // The plane normal turned a quarter counter-clockwise: n = (1, 0) gives d = (0, 1). A contact
  // normal (0.6, 0, 0.8) is then stored as (0, 0.8, 0.6).
  const TPt3d d{-plane.normal.y, plane.normal.x, 0};
  auto normal = [&](const CutPoint& p, float* out) {
    out[0] = float(Dot(p.normal, d));
    out[1] = float(p.normal.z);
    out[2] = float(Dot(p.normal, plane.normal));
  };
  for (size_t i = 0; i < chords.size(); ++i) {
    const CutChord& c = chords[i];
    VSCut& v = cuts[i];
    // A chord may end on another triangle than it starts on; the start decides the face.
    v.face = mesh.faces.empty() ? 0 : mesh.faces[c.start.triangle];
    v.attr = attributes;
    v.u0 = c.start.u;
    v.z0 = c.start.height;
    v.u1 = c.end.u;
    v.z1 = c.end.height;
    normal(c.start, v.n0);
    normal(c.end, v.n1);
  }
  return cuts;
}

int16_t GetCuts(const VSCutRequest* request, SBiTesselEntry* tessel, const double* range, int32_t* counts,
                VSCut** arrays) {
  if (!request) return kCoreNullArgument;
  const int32_t planeCount = request->planeCount;
  // Comes before any write, since the plane count tells how many output places there are.
  if (planeCount < 1 || planeCount > kMaxPlanes) return kCoreBadPlaneCount;
  if (!counts || !arrays) return kCoreNullArgument;
  // Cleared before the remaining checks, so that early returns leave empty results and the
  // clean-up loop at the end can free each place, used or not.
  for (int32_t i = 0; i < planeCount; ++i) {
    counts[i] = 0;
    arrays[i] = nullptr;
  }
  if (!tessel) return kCoreNullArgument;
  int status = kCoreOk;
  try {
    DropTool tool;
    std::vector<Plane> planes;
    status = ReadRequest(*request, tool, planes);
    if (status != kCoreOk) return int16_t(status);
    // Uses the entry on the chain or links in a new one, so a request may change the chain.
    FaceData* face = ToolpathCore::FaceDataOf(tessel, &status);
    if (!face) return int16_t(status);
    const DropIndex& index = face->Index();
    // Class 2 becomes 0x200.
    const uint32_t attributes = uint32_t(request->faceClass) << 8;
    std::vector<CutChord> chords;
    for (int32_t i = 0; i < planeCount && status == kCoreOk; ++i) {
      CutLine line{planes[size_t(i)].point, planes[size_t(i)].normal, request->tolerance, 0};
      // Without a range the line keeps CutLine's own default bounds.
      if (range) line.lo = range[0], line.hi = range[1];
      if (!CutsAlongLine(index, tool, line, index.Box(), chords)) {
        status = kCoreBadPlane;
        break;
      }
      // A failed allocation sets status, which ends the loop before the next plane.
      arrays[i] = CutRecords(chords, planes[size_t(i)], attributes, face->mesh, &status);
      counts[i] = int32_t(chords.size());
    }
  } catch (const std::bad_alloc&) {
    status = kCoreNoMemory;
  } catch (...) {
    // Any other exception is reported under the same code as running out of memory.
    status = kCoreNoMemory;
  }
  // One failing plane withdraws the whole batch: if the third of three fails, the arrays of the
  // first two are freed as well.
  if (status != kCoreOk)
    for (int32_t i = 0; i < planeCount; ++i) {
      std::free(arrays[i]);
      arrays[i] = nullptr;
      counts[i] = 0;
    }
  return int16_t(status);
}

}  // namespace

extern "C" {

// Null is accepted, so the array place of a plane without cuts can be passed as it is.
void VS_free_cuts(VSCut* cuts) { std::free(cuts); }

int16_t VS_get_cuts(const VSCutRequest* request, SBiTesselEntry* tessel, int32_t* counts, VSCut** arrays) {
  return GetCuts(request, tessel, nullptr, counts, arrays);
}

int16_t VS_get_cuts_bull(const VSCutRequest* request, SBiTesselEntry* tessel, int32_t* counts,
                         VSCut** arrays) {
  return GetCuts(request, tessel, nullptr, counts, arrays);
}

int16_t VS_get_cuts_in_range(const VSCutRequest* request, SBiTesselEntry* tessel, const double* range,
                             int32_t* counts, VSCut** arrays) {
  return GetCuts(request, tessel, range, counts, arrays);
}

int16_t VS_get_cuts_bull_in_range(const VSCutRequest* request, SBiTesselEntry* tessel, const double* range,
                                  int32_t* counts, VSCut** arrays) {
  return GetCuts(request, tessel, range, counts, arrays);
}

void HS_OffsetSurf(void* work, const double* planeNormal, double offset, double radiusDifference,
                   SBiTesselEntry* tessel, int32_t faceSide) {
  // The drop index serves every cutter and offset: the offset surface of a ball is implicit in
  // its drop, so only the face's mesh and index are hung. A chain that cannot be read gets
  // nothing, and its requests then report why.
  try {
    ToolpathCore::RebuildFaceData(tessel);
    // Building the index now spares the first request that work.
    if (FaceData* f = ToolpathCore::FindFaceData(tessel)) f->Index();
  } catch (...) {
    // If the index cannot be built the entry goes too; a later request then starts from the chain
    // again.
    ToolpathCore::FreeFaceData(tessel);
  }
}

void HS_CheckSurfSide(int32_t reserved, SBiTesselEntry* tessel, int32_t* sideA, int32_t* sideB) {
  bool up = false, down = false;
  try {
    if (tessel) {
      // Local to the call: when no entry is hung, the mesh is read here, used and dropped, and the
      // chain stays unchanged.
      FaceData face;
      if (const FaceData* hung = ToolpathCore::FindFaceData(tessel))
        ToolpathCore::FacingSides(hung->mesh, up, down);
      else if (ToolpathCore::ReadFaceMesh(tessel, face) == kCoreOk)
        ToolpathCore::FacingSides(face.mesh, up, down);
    }
  } catch (...) {
    // An exception could leave one flag set, so both go back to the answer for an unreadable
    // chain.
    up = down = false;
  }
  if (sideA) *sideA = up ? 1 : 0;
  if (sideB) *sideB = down ? 1 : 0;
}

// A string literal; the caller must not free it.
const char* VS_GetVersion(int32_t reserved) { return "Korvanex drop-cutter 1.0"; }

void HS_FreeTubesFromTessel(SBiTesselEntry* tessel) {
  // The mesh stays, so FaceData::Index can build the index again. A null chain finds no entry and
  // nothing happens.
  if (FaceData* f = ToolpathCore::FindFaceData(tessel)) f->index.reset();
}

// Mesh, index and triangle block go together, so host pointers into them end here.
void HS_FreeOffsetSurf(SBiTesselEntry* tessel) { ToolpathCore::FreeFaceData(tessel); }

}  // extern "C"
