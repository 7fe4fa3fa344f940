#pragma once
// One body's faces as the kernel cuts them: tessellated by the body interface, moved into the
// operation coordinate system in part units, and prepared for one cutter (facets classified and
// offset, crease edges and knobs, wall and seam offset facets, statistics counters).
#include <cstdint>
#include <vector>

#include "solids/bi/body_interface.h"
#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/nckernel/offset_facet.h"

struct NC_Edge;
struct NC_Knob;
class NC_Tool;
class NC_FacetVisitor;

inline constexpr int32_t NC_Tag_TessCreate = 27;
inline constexpr int32_t kTessCounterCount = 24;

// A face of a face list: its entity, the list's coordinate system and the body's tag.
struct NC_TessFace {
  UBiEntity entity = 0;
  int16_t cs = 0;
  UBiEntity body = 0;
};
// Every face of a body, in the body's face order, listed in coordinate system cs.
std::vector<NC_TessFace> NC_TessFaces_OfBody(CBiId body, int16_t cs);

struct NC_Tess {
  int32_t body;
  SBiTessNode* nodes;  // owned; freed with BiFreeTessel
  SBiTessVertices* vertices;
  const SBiTessFacets* facetBlock;
  const SBiTessEdgeTable* edgeTable;
  double tol;
  const NC_Tool* tool;
  NC_Facets facets;
  NC_Edge* creases;
  NC_Knob* knobs;
  NC_Edge* silhouettes;
  std::vector<OffsetFacet> offsetFacets;
  std::vector<int32_t> counters;
  int16_t faceCS = 0;  // the coordinate system the faces were listed in

  NC_Tess();
  ~NC_Tess();
  // The tessellation set relocates records: the new one takes everything, the old is left empty.
  NC_Tess(NC_Tess&& other) noexcept;
  NC_Tess(const NC_Tess&) = delete;
  NC_Tess& operator=(const NC_Tess&) = delete;
  NC_Tess& operator=(NC_Tess&&) = delete;
};

void NC_Tess_Init(NC_Tess* t);
void NC_Tess_Destroy(NC_Tess* t);
void NC_Tess_Release(NC_Tess* t);
// 0 when the tessellation holds a vertex block and a facet block, 1 otherwise.
int32_t NC_Tess_Create(NC_Tess* t, double floorZ, const NC_TessFace* faces, int32_t count, const NC_Tool* tool,
                       double tol);
// The second half of the creation: takes the node list (already in part units and the operation
// coordinate system) and sets up the facets. 1 when it has no vertex or facet block.
int32_t NC_Tess_Adopt(NC_Tess* t, double floorZ, SBiTessNode* nodes, const NC_Tool* tool, double tol);
// 1 when the record has no usable tessellation (nothing is prepared), else 0.
int32_t NC_Tess_Prepare(NC_Tess* t);
void NC_Tess_TransformNode(SBiTessNode* node, const trMatrix& m, double scale);
void NC_Tess_Visit(const NC_Tess* t, NC_FacetVisitor& visitor);
bool NC_Tess_TestPoints(NC_Tess* t, const double* points, int32_t n, double d, uint8_t* flags);
// True when the record holds both blocks (the cut and the preparation skip any other).
bool NC_Tess_Usable(const NC_Tess* t);

void NC_Tess_CountInc(NC_Tess* t, int32_t i);
void NC_Tess_CountAdd(NC_Tess* t, int32_t i, int32_t n);
void NC_Tess_CountDec(NC_Tess* t, int32_t i);
void NC_Tess_CountReset(NC_Tess* t);
void NC_Tess_CountCopy(NC_Tess* t, const std::vector<int32_t>& other);

// A crease segment along one tessellation edge: A the side of the half-edge processed, B its
// neighbour's.
struct NC_CreaseSeg {
  int32_t index;  // edge-table entry it came from; -1 once used
  int32_t key;    // model-edge key
  double start[3], end[3];
  double nAStart[3], nAEnd[3], nBEnd[3], nBStart[3];
};
// Crease edges along the convex model edges with the knobs where they meet, into the record's
// lists (null when none).
void NC_Tess_Blend_2(NC_Tess* t);
// The crease segments of the half-edge P -> Q (A normals of its facet, B of the neighbour's);
// true when any was appended. A half-edge smooth at both ends gives none unless smooth is set
// (a silhouette inside one smooth surface still needs its segment).
bool NC_Tess_EdgeCrease(const NC_Tess* t, const double* P, const double* Q, const double* nAP, const double* nAQ,
                        const double* nBQ, const double* nBP, std::vector<NC_CreaseSeg>& out, bool smooth = false);
// The crease segments along half-edge L and its twin M where a facet facing the cutter meets
// one facing away, each split so that its offset keeps within 0.1 tol of its chord; true when
// any was appended.
bool NC_Tess_CreaseSegs(const NC_Tess* t, int32_t L, int32_t M, std::vector<NC_CreaseSeg>& out);
// The segment, halved at its midpoint (normals the normalised means) until the offset midpoint
// lies within limit of the chord of the offset ends; the offset uses the side facing away.
void NC_Tess_CreaseSplit(const NC_CreaseSeg& seg, const NC_Tool* tool, double limit, std::vector<NC_CreaseSeg>& out);
// The older crease rule ("OLDBLEND"), run on a prepared record (tip positions): one crease
// segment per tessellation edge of a convex model edge, into the record's lists as
// NC_Tess_Blend_2 does.
void NC_Tess_Blend(NC_Tess* t);
// Kind-5 wall facets hanging from every silhouette crease and silhouette line down below the
// lowest level that will be cut, with rounded chains of corner facets where two of them meet
// at a convex turn; into the record's own offset facets. Runs on contact positions.
void NC_Tess_BuildWalls(NC_Tess* t);
// The floor the walls hang down to: below the facets' lowest z and the record's floor z by at
// least twice the cutter's reach, so that no level of the cut passes under a wall.
double NC_Tess_WallFloor(const NC_Tess* t);
// Kind-7 facets over the gaps that open between the offset facets of neighbouring facets of a
// cone face (gaps up to zeroTol are closed already): one into the record's own offset facets,
// the same moved by d along its horizontal normals into the facets' offset facets. Runs on tip
// positions.
void NC_Tess_ConeSeams(NC_Tess* t, double zeroTol, double d);
