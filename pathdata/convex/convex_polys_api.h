#pragma once
// The plug-in interface of the convex split: whether a planar polygon given as 3-D points is
// convex, and its convex pieces in the caller's coordinates. The polygon may lie in any plane;
// its point list is closed (the last point repeats the first and is counted).
#include <cstdint>

struct PolyList;

// The polygon functions are exported to plug-ins as they stand (C linkage); the list is freed
// through the exported qv_DeletePolyList, which calls DeletePolyList.
extern "C" {
// 1 convex, 0 not. Convex means: every clear turn bends the same way, the turns add up to one
// full turn (a pentagram, which winds twice, is not convex) and no edge runs straight back
// along the one before it. Degenerate input (fewer than 4 points, all points at point 0, all
// points on one line) counts as convex.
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
}  // extern "C"

void DeletePolyList(PolyList* list);
