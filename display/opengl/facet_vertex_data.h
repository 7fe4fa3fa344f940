#pragma once
// Solids reach OpenGL as triangle meshes: one region (topology) of a body becomes one
// FacetVertexData of client-side vertex, normal, index and colour arrays, cached by the
// renderer's private data under a text key until the body, its tolerance or the part's unit
// scale changes. Every body change reaches the cache through the body interface's facet-body
// callback, so no entry outlives the facets it was built from.
#include "solids/bi/body_interface.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Offsets of the display preferences record read by the solid drawing.
enum : size_t {
  kPrefsVertexBufferSwitch = 16,  // vertex-buffer objects allowed
  kPrefsLevelOfDetailMode = 24,
};

struct FaceRange {
  int32_t tag = 0;  // the face; 0 for the whole region of a facet body
  int32_t iStartFacet = 0;
  int32_t iNumFacet = 0;
};

class FacetVertexData {
 public:
  FacetVertexData() = default;
  // Deletes the two buffer objects when the extension serves and both names are set.
  ~FacetVertexData();
  FacetVertexData(const FacetVertexData&) = delete;
  FacetVertexData& operator=(const FacetVertexData&) = delete;

  uint32_t buffers[2] = {0, 0};  // never assigned: drawing uses client-side arrays only
  int32_t reserved = 0;
  uint8_t colorsDirty = 1;          // the colours are recomputed before the next coloured draw
  std::set<int32_t> changedFaces;   // when not empty, only these faces are recoloured
  int32_t nFacets = 0;
  int32_t nVertices = 0;
  std::vector<float> fVertices;     // 3 a vertex, modeller units
  std::vector<float> fNormals;      // 3 a vertex, unit normal x inverse unit factor
  std::vector<uint32_t> iIndices;   // 3 a facet
  std::vector<FaceRange> faces;     // in facet order
  std::vector<int32_t> facetFaces;  // the face of each facet (0 for facet bodies)
  std::vector<bool> facetDirty;     // one bit a facet
  std::vector<uint8_t> ubColors;    // RGBA per vertex, 12 bytes a facet
};

// The value of a display-list registry entry.
struct DisplayListEntry {
  int32_t name = 0;
  int32_t count = 0;
  double unitScale = 0;  // the inverse unit factor when registered
  const void* data = nullptr;  // compared by identity only
};

// Key kinds: 0 a face or region display list ("F"), 1 "T", 2 vertex data ("V").
void MakeGLKey(std::string* out, int32_t tag, int32_t kind, int32_t level);
std::string MakeGLKey(int32_t tag, int32_t kind, int32_t level);

// Whole-name search of a space-separated extension list (false for a null, empty or spaced name).
bool ExtensionListHas(const char* extensions, const char* name);
// The same on the current context's GL_EXTENSIONS.
bool IsGLExtensionSupported(const char* name);
// Once a process: are vertex-buffer objects supported (and allowed by the preferences)? The four
// entry points are looked up on the current surface's window system. Tests start it again.
void InitVertexBufferExtension();
bool VertexBufferObjectsSupported();
void ResetVertexBufferExtension();

// The mesh of a facet body's region: one vertex for each polygon corner.
struct FacetBodyMesh {
  std::vector<float> positions, normals;
  std::vector<uint32_t> indices;
};
void CollectFacetBodyPolygons(FacetBodyMesh* mesh, UBiEntity topology);

// A new record for the region at the level of detail (-1 none), or null when it cannot be
// tessellated (no tolerance, the modeller failing twice, missing tables, out of memory).
FacetVertexData* TessellateTopology(UBiEntity topology, int32_t level);

// Tests stand in for the modeller's tessellation (null: BiTesselateFace).
using TessellateFaceProc = int (*)(UBiEntity, int, int, int, double, const CBiUnitVector&, SBiTesselNode**);
void SetTessellateFaceProc(TessellateFaceProc proc);
