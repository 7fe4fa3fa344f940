#pragma once
// The plug-in interface of the convex split: whether a planar polygon given as 3-D points is
// convex, and its convex pieces in the caller's coordinates. The polygon may lie in any plane;
// its point list is closed (the last point repeats the first and is counted).
#include <cstdint>

struct PolyList;

// 1 convex (degenerate input counts as convex), 0 not.
int32_t qv_IsPolyConvex(int32_t count, const double* points);
// *out = null first; -3 when reserved is not 0; -1 for fewer than two points, no point apart
// from the first, or points on one line; else 0 and *out the pieces, each running the same way
// round as the input.
int32_t qv_MakeConvexPolys(int32_t count, const double* points, int32_t reserved, PolyList** out);
// -1 for a null list, else 0 and the number of pieces.
int32_t qv_GetPolyListCount(const PolyList* list, int32_t* count);
// -1 null list, -2 bad index, else 0 and the number of points of piece index.
int32_t qv_GetPolyNumVerts(const PolyList* list, int32_t index, int32_t* count);
// -1 null list, -2 bad index, -3 reserved not 0 (nothing written), else 0 and the points.
int32_t qv_GetPolyVerts(const PolyList* list, int32_t index, double* points, int32_t reserved);
void qv_DeletePolyList(PolyList* list);
