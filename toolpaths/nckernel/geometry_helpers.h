#pragma once
// Small stateless 3-D helpers the slicing kernel is written on. Points and vectors are three
// doubles (x, y, z) passed by address; results go through output addresses, which may be an
// input where a function reads all its inputs first (the normalisers do). Tolerances are in part
// units (tolerances.h) except those ending in Abs and the two cosine limits.
//
// Codes of a point's position on a feature: 0 inside, 1 off, 2 at its start, 3 at its end.
#include <cstdint>

void NC_Vec_Add(const double* a, const double* b, double* out);
void NC_Vec_Sub(const double* a, const double* b, double* out);
void NC_Vec_Scale(double s, const double* v, double* out);
void NC_Vec_Cross(const double* a, const double* b, double* out);
void NC_Vec_CrossTo(double* out, const double* a, const double* b);
void NC_Point_Mid(double* out, const double* a, const double* b);
// The angle in [0, pi] between unit vectors; a dot product a little above 1 gives no NaN.
double NC_Vec_Angle(const double* u, const double* v);
double NC_Vec_AngleOf(const double* u, const double* v);
// The angle in [0, pi] between two unit vectors, as the blend-face projection measures the turn
// of a surface normal: acos |a . b| (clamped to 1), pi minus that when a . b is negative.
double AngleBetween(const double* a, const double* b);
// The distance from p to its foot on the line through lineStart and lineEnd (unclamped non-zero),
// or on the segment between them (0: the foot stays between the ends). Ends closer than 1e-9 make
// lineStart the foot, so a drive segment of no length measures from its start.
double DistanceToLine(int32_t unclamped, const double* p, const double* lineStart, const double* lineEnd,
                      double* foot);
// v turned about the unit axis k by angle (right-hand rule).
void NC_Vec_Rotate(double* out, const double* k, const double* v, double angle);

// v divided by its length; a vector shorter than NC_ZeroTol is rescaled first, the zero vector
// gives (1, 0, 0). The checked forms answer true only when the length reached NC_ZeroTol.
void NC_Vec_Normalize(const double* v, double* out);
bool NC_Vec_NormalizeChecked(const double* v, double* out);
// The same rules over the 3-D length, writing only out x and y; the zero vector gives (1, 0).
bool NC_Vec_NormalizeXY(const double* v, double* out);
// In place: components below 10 x NC_PointTolAbs in size become 0, those above 10 x NC_CosTol
// become 1, then the vector is normalised.
void NC_Vec_Snap(double* v);
void NC_Vec_SnapTol(double* v, double lo, double hi);

// The plane through three points: unit normal and offset (P0 . n); false when they are collinear.
bool NC_Plane_Normal(const double* p0, const double* p1, const double* p2, double* normal, double* offset);
// P moved along d onto the plane n . X = b; false when d runs along the plane.
bool NC_Plane_Project(const double* n, double b, const double* d, const double* p, double* out);
// The foot of P on the line AB; clamp 0 keeps it on the segment.
void NC_Line_Foot(double* out, int32_t clamp, const double* a, const double* b, const double* p);
double NC_Line_Distance(int32_t clamp, const double* p, const double* a, const double* b, double* foot);
// P near segment AB, whose ends are extended by x: the distance (99999999.0 when not near).
bool NC_Segment_Near(const double* a, const double* b, const double* p, double x, double* distance, double* foot);
double NC_Segment_NearerOffset(const double* p, double d, const double* a, const double* b, double* out);
double NC_Plane_NearerOffset(const double* p, double a, const double* n, double b, double* out);
bool NC_Point_ShortOfStep(const double* p0, double a, const double* p, const double* d);

// XY crossing and touching tests.
bool NC_Segment_Straddles2(const double* p1, const double* p2, const double* q1, const double* q2, double t);
bool NC_Segment_Crosses2(const double* a1, const double* a2, const double* b1, const double* b2, double t);
bool NC_Segment_StraddlesB(const double* p1, const double* p2, const double* q1, const double* q2, double t);
bool NC_Segment_Crosses2b(const double* a1, const double* a2, const double* b1, const double* b2, double t);
int32_t NC_Segment_Side2(const double* a, const double* b, const double* q1, const double* q2, double t);
bool NC_Segments_Touch(const double* a1, const double* a2, const double* b1, const double* b2, double t);
bool NC_Segments_Touch2(const double* a1, const double* a2, const double* b1, const double* b2, double t);
bool NC_Segments_TouchAny(int32_t dimensions, const double* a1, const double* a2, const double* b1,
                          const double* b2, double t);
int32_t NC_Dir_TurnSide(const double* p1, const double* p2, const double* d1, const double* d2, double t);
bool NC_Tri_Contains(const double* a, const double* b, const double* c, const double* p, double t);
bool NC_Range_Contains(double p, double q, double v, double t);
bool NC_Range_ContainsY(const double* p, const double* q, double v, double t);

// Position of P on a line from start to end, or on an arc about centre (sense 1 counter-clockwise),
// a and b extending it before its start and after its end.
int32_t NC_Line_Locate(const double* start, const double* end, double a, double b, const double* p);
int32_t NC_Arc_Locate(const double* centre, const double* start, const double* end, int32_t sense, double a,
                      double b, const double* p);

// Surface normals along edges: where they turn horizontal lies the silhouette.
bool NC_Normal_AtRatio(const double* a, const double* na, const double* b, const double* nb, const double* q,
                       double t, double* out);
bool NC_Normal_Horizontal(const double* na, const double* nb, double* out);
bool NC_Silhouette_OnEdge(const double* a, const double* na, const double* b, const double* nb, double* point,
                          double* normal);
bool NC_Segment_UpperPart(const double* a, const double* na, const double* b, const double* nb, double* oa,
                          double* ona, double* ob, double* onb);
bool NC_Segment_UpperPart2(const double* a, const double* na, const double* ma, const double* b, const double* nb,
                           const double* mb, double t, double* oa, double* ona, double* oma, double* ob,
                           double* onb, double* omb);
bool NC_Normal_CrossPoint(const double* a, const double* na, const double* b, const double* nb, double* point,
                          double* normal);
bool NC_Segment_AtZ(const double* a, const double* b, const double* na, const double* nb, double z, double* point,
                    double* normal);

// Segments against the vertical cylinder and the sphere of radius R - t.
bool NC_Segment_HitsCylinder(const double* s, const double* p, const double* e, double r, double t);
bool NC_Segment_HitsSphere(const double* c, const double* a, const double* b, double r, double t);

// The sort record of chained pieces: chain number and key.
#pragma pack(push, 1)
struct NC_ChainKey {
  int32_t chain;
  double x;
};
#pragma pack(pop)
static_assert(sizeof(NC_ChainKey) == 12);

// The run of keys within t of value in keys sorted by x: first and last index (-1 when none).
bool NC_ChainKey_FindRange(const NC_ChainKey* keys, int32_t n, double value, double t, int32_t* first,
                           int32_t* last);
