#pragma once
// Where a point lies on a path, compared in XY at the geometric tolerance.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;

// The first element whose nearest point lies within the geometric tolerance of p in XY: 0 inside
// it, 2 at its start, 3 at its end; 1 when no element holds p (outputs untouched). The parameter
// is 0 at the start, 1 at the end, else the element's parameter of p.
int32_t LocatePointOnPath(const TPt3d& p, CPath& path, int32_t* feature, double* param);
