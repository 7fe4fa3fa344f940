#pragma once
// The module's data on one face tessellation: the face's triangles as a drop-cutter mesh, its
// drop index, and the kind-8 entry through which the host sees them.
#include <cstdint>
#include <memory>
#include <vector>

#include "solids/bi/tessel_chain.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace ToolpathCore {

struct FaceData {
  SurfEngine::DropMesh mesh;
  // The host's triangle block: indices into the kind-6 arrays (empty without a kind-6 entry)
  // and the face id of every triangle.
  std::vector<int32_t> kind6Triangles;
  std::vector<int32_t> faceIds;
  // Built on demand; HS_FreeTubesFromTessel drops it.
  std::unique_ptr<SurfEngine::DropIndex> index;

  const SurfEngine::DropIndex& Index();
};

// Reads the face's triangles from its chain: the kind-6 vertices through their index map when
// the chain has them, else the kind-2 (or kind-1) points. 0 or a status code of toolpath_core.h.
int ReadFaceMesh(const SBiTesselEntry* chain, FaceData& face);

// Which way the face's triangles look, by their winding (counter-clockwise about the outward
// normal): up when the unit normal's Z is above a hair of 0, down when below.
void FacingSides(const SurfEngine::DropMesh& mesh, bool& up, bool& down);

// Our kind-8 entry on the chain, or null.
FaceData* FindFaceData(SBiTesselEntry* chain);
// Our entry, made and linked in after the head when the chain has none (built from the chain).
// Null with *status set when the chain cannot be read.
FaceData* FaceDataOf(SBiTesselEntry* chain, int* status);
// Replaces our entry by one built afresh; the status as above.
int RebuildFaceData(SBiTesselEntry* chain);
// Unlinks and frees our entry, when there is one.
void FreeFaceData(SBiTesselEntry* chain);

}  // namespace ToolpathCore
