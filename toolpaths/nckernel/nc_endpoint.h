#pragma once
// A surface point where two offset surface pieces meet (along a crease or at a vertex), with a
// fan of unit normals turning from one side's normal to the other's and, for each normal, the
// cutter's tip point. Blending fills the fan so that the tips follow the cutter's true offset
// arc closely enough for the level cut.
//
// The two arrays are kernel blocks (NC_Malloc) of exactly `count` entries, both null when
// `count` is 0; zMin, zMax and box cover the tips. A record in a chain is a kernel block owned
// by the chain's owner (an edge or a knob); a record on the stack owns only its arrays. The
// kernel allocator throws std::bad_alloc when the heap is out: every operation here then leaves
// the record as it was or empty, never holding a freed or half-filled array.
#include <cstdint>
#include <vector>

#include "toolpaths/solidsupport/kernel_boxes.h"

class NC_Tool;
struct OffsetFacet;

// What the edges and knobs hand their triangles to, one facet record at a time.
class NC_FacetVisitor {
 public:
  virtual ~NC_FacetVisitor() = default;
  virtual void Visit(const OffsetFacet& facet) = 0;
};

// Origin tags of the end points, edges and knobs.
inline constexpr int32_t NC_Tag_EdgeConstructor = 33;
inline constexpr int32_t NC_Tag_EdgeAddSegment = 34;
inline constexpr int32_t NC_Tag_EdgeAddSegment2 = 35;
inline constexpr int32_t NC_Tag_EdgeZCut = 36;
inline constexpr int32_t NC_Tag_EdgeCreateKnobs = 37;
inline constexpr int32_t NC_Tag_EdgeAddSegSil = 38;
inline constexpr int32_t NC_Tag_KnobComputePoints = 39;
inline constexpr int32_t NC_Tag_KnobAddPoint = 40;
inline constexpr int32_t NC_Tag_EndPointAssignment = 42;
inline constexpr int32_t NC_Tag_EndPointSet2 = 44;
inline constexpr int32_t NC_Tag_EndPointAddPoint = 45;
inline constexpr int32_t NC_Tag_EndPointBlend = 46;
inline constexpr int32_t NC_Tag_EndPointBlend2 = 47;

inline constexpr int32_t NC_EndPointNoId = -9999;

struct NC_EndPoint {
  double point[3];
  double* tips;     // count x (x, y, z)
  double* normals;  // count unit vectors
  int32_t count;
  double zMin, zMax;
  uint8_t flag;
  int32_t id;
  NC_Box3 box;
  NC_EndPoint* next;
};

// ---- Life cycle ----

void NC_EndPoint_Init(NC_EndPoint* e);
void NC_EndPoint_Reset(NC_EndPoint* e);
// Frees both arrays, then resets (the link to next is dropped, not freed).
void NC_EndPoint_Clear(NC_EndPoint* e);
// Frees every end point of the chain starting at *link (arrays and records) and nulls the link.
void NC_EndPoint_FreeChain(NC_EndPoint** link);
// For e and every end point after it: frees the arrays and re-initialises the record.
void NC_EndPoint_FreePoints(NC_EndPoint* e);
// The chain after target is freed and target cleared; then source is copied, next included (the
// reference itself), with the arrays duplicated.
NC_EndPoint* NC_EndPoint_Assignment(NC_EndPoint* target, const NC_EndPoint* source);
void NC_EndPoint_set2(NC_EndPoint* e, const double* point, const double* tip1, const double* normal1,
                      const double* tip2, const double* normal2, int32_t id);
// The two tips from the cutter, then NC_EndPoint_set2.
void NC_EndPoint_Setup(NC_EndPoint* e, const double* point, const double* normal1, const double* normal2,
                       const NC_Tool& tool, int32_t id);
// Into a filled e: o is linked right after e and e's range and box grow by o's. Into an empty e:
// o is copied (next included) and o stays with the caller. Returns 1.
int32_t NC_EndPoint_AddPoint(NC_EndPoint* e, NC_EndPoint* o);

// ---- Measures ----

double NC_EndPoint_NormalTurn(const NC_EndPoint* e, int32_t i);
double NC_EndPoint_TipTurn(const NC_EndPoint* e, int32_t i);
// The largest turn and its first index; 999999 (index untouched) with fewer than two entries.
double NC_EndPoint_MaxNormalTurn(const NC_EndPoint* e, int32_t* index);
double NC_EndPoint_MaxTipTurn(const NC_EndPoint* e, int32_t* index);
double NC_EndPoint_TotalTurn(const NC_EndPoint* e);
void NC_EndPoint_MeanNormal(const NC_EndPoint* e, double* out);
bool NC_EndPoint_IsHorizontal(const NC_EndPoint* e, double t);
double NC_EndPoint_LargestGap(const NC_EndPoint* e, int32_t* index);

// ---- Blending. Codes: 1 not applicable (not exactly two normals), 0 fewer than two asked, 2 done.

// The arc fan of n normals about the axis, the reference direction choosing the turn; the most
// upward normal of the arc is put in when the arc passes over it.
int32_t NC_EndPoint_Blend2(NC_EndPoint* e, const double* axis, const double* reference, int32_t n,
                           const NC_Tool& tool);
// The chord fan of n normals, for an end point without a usable axis.
int32_t NC_EndPoint_Blend_2(NC_EndPoint* e, int32_t n, const NC_Tool& tool);
// Halves every fan step whose tip chord strays from the tip of its mean normal by more than tol.
// False (nothing changed) when no entry was added. The angle is not used.
bool NC_EndPoint_Blend_3(NC_EndPoint* e, double angle, double tol, const NC_Tool& tool);
// Brings the end point to n entries by halving its largest tip gaps; false when it has n already.
bool NC_EndPoint_Blend(NC_EndPoint* e, int32_t n, const NC_Tool& tool);
// Puts the mean of normals i and i + 1 between them; the arrays must hold count + 1 entries.
// False unless 0 <= i < count - 1.
bool NC_EndPoint_InsertMid(NC_EndPoint* e, int32_t i, const NC_Tool& tool);
// The fraction of the total turn at each normal: 0, the inner ones, 1.
void NC_EndPoint_Params(const NC_EndPoint* e, std::vector<double>* values);
// m entries at the given fractions of the turn from the first normal to the last (m >= 2).
void NC_EndPoint_Reparam(NC_EndPoint* e, const NC_Tool& tool, const std::vector<double>& values);

// ---- Debug drawing ----

void NC_EndPoint_Draw(const NC_EndPoint* e, int32_t colour);
void NC_EndPoint_DrawNormals(const NC_EndPoint* e, int32_t colour);
