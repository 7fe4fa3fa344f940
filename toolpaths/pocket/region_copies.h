#pragma once
// Region boxes and copies of the pocket engine: the box of a set's outer regions, a grown region
// box, a region set of one region (with its group region for an island) offset inwards, regions
// from the loops of a path and the copies of flags and paths by source.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CPath;
class CPathRgn;
class trPockShapes;
struct trOpInfo;

// The union in X and Y of the cached boxes of the regions of even nesting parity; empty (and its
// Z left empty) when there is none.
void OuterRegionsBox(trPockShapes& set, CBox3d& out);
// The cached box of region i grown by d on each side in X and Y; returns the new minimum y.
double RegionBoxGrown(int32_t i, trPockShapes& set, double d, CBox3d& out);
