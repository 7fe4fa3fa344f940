#pragma once
// The facet view of one tessellation prepared for one cutter: the facets and vertices the body
// interface made, one kind code per facet, and what the level cut needs (the top of each
// facet's tip surface, offset facets in a bucket grid). After NC_Facets_OffsetVertices every
// vertex position is a cutter tip point; the vertex normals stay the surface normals.
#include <cstdint>
#include <vector>

#include "solids/bi/body_interface.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/offset_facet.h"

class NC_Tool;
class NC_FacetVisitor;
struct NC_Dome;

inline constexpr int32_t NC_Tag_FacetsSet = 29;
inline constexpr int32_t NC_Tag_FacetsSortZ = 30;

// Kind = 3 x orientation + state. Orientation 0 positive (every vertex normal z >= 0),
// 1 negative (every z <= 0), 2 border; state 0 live, 1 done at this level, 2 excluded.
using NC_FacetKind = uint16_t;
inline constexpr NC_FacetKind kFacetUnclassified = 9;

struct NC_Facets {
  double floorZ;
  const SBiTessFacets* triangles;
  SBiTessVertices* vertices;
  const SBiTessEdgeTable* modelEdges;
  int32_t* cornerFacet;  // facet of every corner id (tag 29)
  int32_t markOffset;
  const NC_Tool* tool;
  double chordTol;
  NC_Box3 box;
  double* tops;    // per facet, the highest z of its tip surface (tag 30)
  int32_t* order;  // reserved; freed when set
  NC_Dome* domes;
  int32_t domeCount;
  void* spare;  // freed when set; nothing sets it
  NC_Dumpster domeGrid;
  std::vector<OffsetFacet>* offsetFacets;
  NC_Dumpster offsetGrid;
  NC_FacetKind* kinds;  // tag 29
  int32_t positiveCount, negativeCount, borderCount;
};

void NC_Facets_Init(NC_Facets* f);
void NC_Facets_Destroy(NC_Facets* f);
void NC_Facets_Release(NC_Facets* f);
void NC_Facets_Reset(NC_Facets* f);
void NC_Facets_Set(NC_Facets* f, double floorZ, const SBiTessFacets* facets, SBiTessVertices* vertices,
                   const SBiTessEdgeTable* edges, const NC_Tool* tool, double chordTol);

int32_t NC_Facets_Count(const NC_Facets* f);
// Vertex ids, positions and normals of facet i (pointers into the vertex block).
void NC_Facets_Corners(const NC_Facets* f, int32_t i, int32_t out[3]);
void NC_Facets_Positions(const NC_Facets* f, int32_t i, const double* out[3]);
void NC_Facets_Normals(const NC_Facets* f, int32_t i, const double* out[3]);
int32_t NC_Facets_FaceId(const NC_Facets* f, int32_t i);  // -999 for a negative index
// The facet across edge k of facet i (the edge ending at corner k), -2 when none.
int32_t NC_Facets_Neighbour(const NC_Facets* f, int32_t i, int32_t k);
double NC_Facets_MinZ(const NC_Facets* f, int32_t i);
// For each edge (ending at corner k): a neighbour exists and lies on another face.
void NC_Facets_FaceBorders(const NC_Facets* f, int32_t i, bool out[3]);

// Kind queries and setters: a setter keeps the orientation.
inline int32_t NC_FacetKind_Orientation(NC_FacetKind k) { return k / 3; }
inline int32_t NC_FacetKind_State(NC_FacetKind k) { return k % 3; }
inline NC_FacetKind NC_FacetKind_WithState(NC_FacetKind k, int32_t s) { return NC_FacetKind(k - k % 3 + s); }

void NC_Facets_SmoothSeams(NC_Facets* f);
void NC_Facets_Classify(NC_Facets* f);
void NC_Facets_OffsetVertices(NC_Facets* f);
void NC_Facets_SortZ(NC_Facets* f);
void NC_Facets_ResetLevel(NC_Facets* f);
// One directed edge A -> B, each end as contact point, tip point and unit normal; the kept part
// into out (start contact, start tip, start normal, end contact, end tip, end normal; 18
// doubles). 0 nothing kept, 1 all, 2 the end replaced, 3 the start replaced.
int32_t NC_Facets_ClipEdge(const NC_Tool* tool, const double* cA, const double* tA, const double* nA,
                           const double* cB, const double* tB, const double* nB, double* out);
// The facet's tip surface cut at level z: -2, -1, 1 or 2 with the oriented segment S -> E and
// its normals; 0 when it gives none.
int32_t NC_Facets_CutAtZ(NC_Facets* f, int32_t i, double z, double* s, double* e, double* ns, double* ne);
bool NC_Facets_BuildOffsetFacets(NC_Facets* f, double d);
void NC_Facets_AddOffsetFacet(NC_Facets* f, const OffsetFacet& o);
void NC_Facets_GridOffsetFacets(NC_Facets* f, double d);
bool NC_Facets_TestPoints(NC_Facets* f, const double* points, int32_t n, double d, uint8_t* flags);
void NC_Facets_Visit(const NC_Facets* f, NC_FacetVisitor& visitor);

int32_t NC_Facets_NormalPairKind(const double* p, const double* q, const double* u, const double* w);
// The surface class of facet i's face: 0 cylinder, 1 cone, 2 sphere, 3 revolved, 4 B-spline,
// 5 anything else.
int32_t NC_Facets_FaceClass(const NC_Facets* f, int32_t i);

// The side of the crease along corner a's edge seen from its twin b: false (flag untouched) when
// both facets are degenerate or horizontal; otherwise true with flag 1 or 0 (see nc_facets.cpp).
bool NC_Facets_EdgeSide(const NC_Facets* f, int32_t a, int32_t b, int32_t* flag);

// Debug drawings (debug mode only, through the kernel's drawing seam), colour 0, 1 or 2.
void NC_Facets_DrawFacet(const NC_Facets* f, int32_t i, int32_t colour);
void NC_Facets_DrawFace(const NC_Facets* f, int32_t faceId, int32_t colour);
void NC_Facets_DrawAll(const NC_Facets* f, int32_t colour);
void NC_Facets_DrawPositive(const NC_Facets* f, int32_t colour);
void NC_Facets_DrawBorderOffsets(const NC_Facets* f, const NC_Tool* tool, int32_t colour);

// The segment inside border facet i where its interpolated vertex normals turn horizontal, with
// the horizontal normals at its ends, oriented so that (start normal x (E - S)).z >= 0; false
// for any other facet or when the crossings meet in one point.
bool NC_Facets_BorderSilhouette(const NC_Facets* f, int32_t i, double* s, double* ns, double* e, double* ne);

// ---- Silhouettes as edges (the older silhouette rule) ----
struct NC_Loop;
struct NC_Edge;
inline constexpr int32_t NC_Tag_FacetsComputeSil = 31;
// The silhouette line of border facet i as a LINE feature appended to loop, oriented as
// NC_Facets_BorderSilhouette orients it, owner id and grid index minus the facet's face id;
// false when both ends lie below floorZ or the crossings meet.
bool NC_Facets_SilSegment(const NC_Facets* f, double floorZ, int32_t i, NC_Loop* loop);
// The silhouette along corner c's edge where a facet facing up meets one facing down, as a LINE
// feature (grid index the smaller face id, owner id the larger). Corners reached are entered in
// visited (one flag per corner id) and skipped afterwards, the tessellation's tables untouched.
bool NC_Facets_SilEdge(const NC_Facets* f, double floorZ, int32_t c, NC_Loop* loop, std::vector<bool>& visited);
// NC_Facets_SilEdge for facet i's three corners in order; true when any appended a feature.
bool NC_Facets_SilEdges(const NC_Facets* f, double floorZ, int32_t i, NC_Loop* loop, std::vector<bool>& visited);
// The whole silhouette as chained kind-3 edges with junction edges where chains meet; null when
// there is none.
void NC_Facets_ComputeSil(NC_Facets* f, NC_Edge** out);

inline constexpr int32_t NC_Tag_FacetsBuildDome = 32;
// One dome per positive or border facet, in a bucket grid with margin d.
void NC_Facets_BuildDome(NC_Facets* f, double d);
