#pragma once
// The facet record that the slicing kernel's offset walls and face milling share: a triangle
// with vertex normals, its plane, its box, a slicing state, a kind and three source ids. The
// kernel stores records of it in its bucket grids next to its domes.
#include <cstdint>
#include <memory>
#include <vector>

#include "toolpaths/solidsupport/kernel_boxes.h"

#pragma pack(push, 1)
struct OffsetFacet {
  double vertexA[3], vertexB[3], vertexC[3];
  double normalA[3], normalB[3], normalC[3];
  double planeNormal[3];
  double planeD;  // planeNormal . vertexA
  NC_Box3 box;
  int32_t state;   // only 0 is sliced; 1 once a level passed below the facet; 3 fresh
  int32_t kind;    // 0 to 8; 5 a two-point edge facet
  int32_t facing;  // 0 all vertex normals z >= 0, 1 all z <= 0, 2 mixed
  int32_t idA, idB, idC;
};
#pragma pack(pop)
using NCFacet = OffsetFacet;
using FaceMillFacet = OffsetFacet;

inline constexpr int32_t kFacetNoId = -999999;

void OffsetFacet_Init(OffsetFacet* f);  // zero vertices, normals (0, 0, 1), empty box, state 3, kind 8
void OffsetFacet_Copy(OffsetFacet* to, const OffsetFacet* from);
// Corners, normals, box, plane (collinear corners: the normalised mean of the normals, or
// (0, 0, 1) when they cancel), facing and the ids.
void OffsetFacet_SetWithNormals(OffsetFacet* f, const double* a, const double* b, const double* c,
                                const double* na, const double* nb, const double* nc, int32_t state, int32_t kind,
                                int32_t idA, int32_t idB, int32_t idC);
// As above with the plane normal as all three vertex normals.
void OffsetFacet_Set(OffsetFacet* f, const double* a, const double* b, const double* c, int32_t state,
                     int32_t kind, int32_t idA, int32_t idB, int32_t idC);
// Each point moved by d times the horizontal part of its normal (z dropped, normalised when
// longer than 1e-9, else used as it is), then as OffsetFacet_SetWithNormals with the moved points
// and the normals unchanged.
void OffsetFacet_SetOffset(OffsetFacet* f, const double* a, const double* b, const double* c, const double* na,
                           const double* nb, const double* nc, double d, int32_t state, int32_t kind, int32_t idA,
                           int32_t idB, int32_t idC);
// Flags each unflagged point that the facet hides: over it in XY and more than d under an upward
// plane (above a downward one by more than -d). True when any flag was set.
bool OffsetFacet_TestPoints(const OffsetFacet* f, const double* points, int32_t n, double d, uint8_t* flags);
void OffsetFacet_ClearMark(OffsetFacet* f);  // a state of 1 becomes 0
// True when the facet and the box overlap within t in XY.
bool OffsetFacet_OverlapsBox(const OffsetFacet* f, const NC_Box2* box, double t);
// The point lies in the facet's XY triangle, its edges included.
bool PointInNCFacet(const OffsetFacet* f, const double* p, double t);

// The surface a facet approximates: projects a point with its normal onto the surface.
class NC_SurfaceEvaluator {
 public:
  virtual ~NC_SurfaceEvaluator() = default;
  virtual void ProjectToSurface(const double* p, const double* n, double* outPoint, double* outNormal) const = 0;
};

// The part surface behind a cutter's tip surface: a tip point's contact point, its normal kept.
class NC_Tool;
class NC_ToolSurface : public NC_SurfaceEvaluator {
 public:
  explicit NC_ToolSurface(std::shared_ptr<const NC_Tool> tool) : tool_(std::move(tool)) {}
  void ProjectToSurface(const double* p, const double* n, double* outPoint, double* outNormal) const override;

 private:
  std::shared_ptr<const NC_Tool> tool_;
};

inline constexpr int32_t kFacetRefineDepthLimit = 10;

// The part of an edge facet (kind 5, the edge from vertexB to vertexC, the top of a strip
// that hangs down to vertexA's height) at or above z, its ends at height z; ordered so that the facet's plane normal lies to the right of it in XY.
bool CutEdgeFacetAtZ(const OffsetFacet* f, double z, double* p0, double* p1, double* n0, double* n1);
// Where a facet's edges cross the level z, walking A-B, B-C, C-A: the first two crossings with
// their normals and surface points (from the three vertices' surface points in surface, A, B, C
// order). An edge whose ends both lie within 1e-12 of z is the segment itself. Answers the number
// of crossings kept (0, 1 or 2).
struct NCFacetCut {
  double p[2][3], n[2][3], s[2][3];
};
int32_t NCFacetCrossingsAtZ(const OffsetFacet* f, const NC_SurfaceEvaluator& surface, const double* const sp[3],
                            double z, NCFacetCut* cut);
// The class of a cut segment against the surface the facet approximates: 0 the segment lies on
// that surface, 1 it runs off it, 2 the facet's own plane orients it. The loop building of the
// level cut owns the distinction; until it lands every segment is class 0.
int32_t ClassifyZCutSegment(const OffsetFacet* f, const double* const sp[3], const NCFacetCut& cut);
inline constexpr int32_t kSwitchShow4I = 148;   // "SHOW4_I": each cut segment, colour by its class
inline constexpr int32_t kSwitchShow4II = 149;  // "SHOW4_II": each cut segment again, colour 1
// The segment where the facet crosses the level z, ordered so that the z of (plane normal x
// (p1 - p0)) is not negative: 0 none, 2 on a flat facet (plane normal z above 0.9999), -1 on a
// segment of class 1, 1 otherwise. Only facets of state 0 and facing 0 are cut; a level below a
// facet's box sets its state to 1. Edge facets (kind 5) are cut through CutEdgeFacetAtZ.
int32_t SliceNCFacet(OffsetFacet* f, const NC_SurfaceEvaluator& surface, double z, double* p0, double* p1,
                     double* n0, double* n1);
// SliceNCFacet through the surface behind the cutter's tip surface, with the state and box rules
// for edge facets as well (their facing is not asked). 0 without a cutter.
int32_t OffsetFacet_ZCut(OffsetFacet* f, const std::shared_ptr<const NC_Tool>& tool, double z, double* p0,
                         double* p1, double* n0, double* n1);
// The facet with its vertices and normals replaced by their surface projections (facing 0 only).
bool ReprojectNCFacet(OffsetFacet* f, const NC_SurfaceEvaluator& surface);
// Splits a facet whose edges stray from the surface by tol or more (at most ten levels deep) and
// appends its pieces; 0 when nothing was added.
int32_t RefineNCFacetAdaptive(const OffsetFacet* f, const NC_SurfaceEvaluator& surface, double tol,
                              const bool flags[3], std::vector<OffsetFacet>* out);
// The points of the edge from a up to (not including) b, halved until each piece's surface
// midpoint lies within tol of its chord (at most ten halvings deep).
void SubdivideEdge(const NC_SurfaceEvaluator& surface, double tol, const double* a, const double* na, const double* b,
                   const double* nb, std::vector<double>* points, std::vector<double>* normals);
// False when either far point lies below z 0; otherwise the points from p to q (q included),
// subdivided as SubdivideEdge does, with their normals.
bool ProjectedEdgePolyline(const NC_SurfaceEvaluator& surface, double tol, const double* p, const double* np,
                           const double* q, const double* nq, const double* farP, const double* farQ,
                           std::vector<double>* points, std::vector<double>* normals);
// A fan about the facet's centre over its flagged edges subdivided.
void RefineNCFacetFan(const NC_SurfaceEvaluator& surface, double tol, const double* const v[3],
                      const double* const n[3], const bool flags[3], int32_t state, int32_t kind, int32_t idA,
                      int32_t idB, int32_t idC, std::vector<OffsetFacet>* out);
// The mean of the points (three doubles each); false for none. The list is emptied either way.
bool CentroidOfPoints(std::vector<double>* points, double* out);

inline constexpr int32_t kSwitchShow3I = 122;  // "SHOW3_I" every kind; 123 to 128 "SHOW3_J" to "SHOW3_O"
inline constexpr int32_t kSwitchShow3P = 129;  // "SHOW3_P": the plane normal as well
void OffsetFacet_DebugDraw(const OffsetFacet* f);
// Kind-5 records only: a marker at vertexB when a is set, at vertexC when b is set.
void OffsetFacet_ShowMarks(const OffsetFacet* f, bool a, bool b);
