#pragma once
// Projection of a point along a direction onto a face, beside the face's own proj_vec.
#include "solids/bi/body_interface.h"

// The error number of a projection whose line does not meet the face within its boundary.
constexpr int kBiErrProjectionMissed = 95;

// The point where the line through p along direction (metres, the solid's own CS; any non-zero
// length) meets the face within its boundary, nearest p along the line when the Newton walk
// from the face point nearest p finds it. 0 with *out set; otherwise the error number (also in
// BiError): kBiErrNoSuchEntity, kBiErrBadArgument for a zero direction or a null out,
// kBiErrProjectionMissed when the line misses the face; *out is then left as it was.
int BiFaceProjVec(const CBiFace& face, const CBiPoint& p, const CBiVector& direction, CBiPoint* out);
