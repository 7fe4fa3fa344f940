#pragma once
// The slicing kernel's axis-aligned boxes, in part units. NC_Box2 is the XY box of features,
// cells and loops (32 bytes: xmin, ymin, xmax, ymax); NC_Box3 adds z (xmin, ymin, zmin, xmax,
// ymax, zmax). Both are plain values: the operations allocate nothing and cannot fail, and they
// do not check that min <= max. The tests that name no margin of their own widen by the kernel
// tolerance NC_PointTol as it stands at the call (it follows the part's units).
//
// Points are the kernel's three doubles (x, y, z) by address; point results of a 2-D box have
// z 0.
#include <cstdint>

#include "platform/vecmat.h"

struct trFeature;

// Packed like every kernel record: a box sits unaligned inside features and loops, and is
// handed on by address from there.
#pragma pack(push, 1)
struct NC_Box2 {
  double xmin, ymin, xmax, ymax;
};
struct NC_Box3 {
  double xmin, ymin, zmin, xmax, ymax, zmax;
};
#pragma pack(pop)
static_assert(sizeof(NC_Box2) == 32 && sizeof(NC_Box3) == 48);

// ---- NC_Box2 ----

void NC_Clear32(NC_Box2* box);                        // all four bounds 0
void NC_Copy32(NC_Box2* to, const NC_Box2* from);     // a 32-byte record copy
void NC_Box2_Set(NC_Box2* box, double xmin, double ymin, double xmax, double ymax);
void NC_Box2_FromPoints(NC_Box2* box, const double* p, const double* q);  // XY extent of p and q
void NC_Box2_AroundPoint(NC_Box2* box, const double* p);                  // p widened by NC_PointTol
void NC_Box2_AddPoint(NC_Box2* box, const double* p);
void NC_Box2_Union(NC_Box2* box, const NC_Box2* other);
// The XY box of a LINE or arc element; any other type leaves the box as it was.
void NC_Box2_OfFeature(NC_Box2* box, const trFeature& geom);
NC_Box2 NC_Box2_OfFeatureRet(const trFeature& geom);

// Both boxes widened by NC_PointTol overlap (touching counts).
bool NC_Box2_Overlaps(const NC_Box2* a, const NC_Box2* b);
// a widened by x overlaps b (a is a loop's box in the loop code).
bool NC_Box2_OverlapsTol(const NC_Box2* a, const NC_Box2* b, double x);
// The XY bounds of a 3-D box, its z bounds dropped: of the kernel's box, and of the solids' and
// passes' CBox3d (maximum corner first there), which the projection hands to the engine set-up.
NC_Box2 NC_Box2_OfBox3(const NC_Box3* box);
NC_Box2 NC_Box2_OfBox3(const CBox3d& box);
// The same against the XY bounds of a 3-D box.
bool NC_Box2_OverlapsBox3(const NC_Box2* a, const NC_Box3* b, double d);
bool NC_Box2_ContainsPoint(const NC_Box2* box, const double* p);     // within NC_PointTol
bool NC_Box2_ContainsBox(const NC_Box2* box, const NC_Box2* inner);  // both corners, within NC_PointTol
bool NC_Box2_Contains(const NC_Box2* box, const NC_Box2* inner, double t);  // both corners, within t
// With f the signed offset n . p - e of the corners taken in turn (xmin, ymin), (xmax, ymin),
// (xmax, ymax), (xmin, ymax): true when two consecutive corners give f f' < s. With s 0 the line
// must strictly separate two corners; any s > 0 also takes a corner on the line.
bool NC_Box2_CrossesLine(const NC_Box2* box, const double* normal, double e, double s);
double NC_Box2_PointDistance(const NC_Box2* box, const double* p);  // 0 on or inside
double NC_Box2_Distance(const NC_Box2* a, const NC_Box2* b);        // 0 when they touch or overlap
// The box shrunk by d on every side when 0 < d < 0.5, else the zero box.
void NC_Box2_Inset(const NC_Box2* box, NC_Box2* out, double d);
// The four corners (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax), z 0.
void NC_Box2_Corners(const NC_Box2* box, TPt3d corners[4]);
TPt3d NC_Point_ToXY(const double* p);  // (x, y, 0); on a box's first two bounds its min corner
TPt3d NC_Box2_MinCorner(const NC_Box2* box);
TPt3d NC_Box2_MaxCorner(const NC_Box2* box);
TPt3d NC_Box2_Centre(const NC_Box2* box);
// The XY distances between the two min corners and between the two max corners are below d.
bool NC_Box2_CornersMatch(const NC_Box2* a, const NC_Box2* b, double d);

// ---- NC_Box3 ----

void NC_Box3_Clear(NC_Box3* box);
void NC_Box3_Reset(NC_Box3* box);
void NC_Box3_Copy(NC_Box3* to, const NC_Box3* from);
void NC_Box3_SetPoint(NC_Box3* box, const double* p);     // min = max = p
void NC_Box3_AroundPoint(NC_Box3* box, const double* p);  // p widened by NC_PointTol on all axes
void NC_Box3_FromPoints(NC_Box3* box, const double* a, const double* b);
void NC_Box3_AddPoint(NC_Box3* box, const double* p);
void NC_Box3_Union(NC_Box3* box, const NC_Box3* other);
void NC_Box3_UniteInto(NC_Box3* target, const NC_Box3* box, const double* p);  // target = box and p
void NC_Box3_OfTriangle(NC_Box3* box, const double* p, const double* q, const double* r);
bool NC_Box3_Overlaps(const NC_Box3* a, const NC_Box3* b);  // both widened by NC_PointTol
double NC_Box3_DiagonalXY(const NC_Box3* box);

// ---- Point measures ----

bool NC_PointsCloser2d(const double* p, const double* q, double m);  // XY distance below m
double NC_DistSq2d(const double* p, const double* q);
double NC_DistSq3d(const double* p, const double* q);
double NC_Dot3d(const double* u, const double* v);
