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

// The closed loops the pocket loop builder traces through path (read as one boundary shape over
// all its features) become region's loops, each feature marked as material (move class 1, a
// fresh attribute word) with its flag byte cleared. The region is left as it was when no loop is
// traced.
void RegionFromPathLoops(CPath& path, CPathRgn& region);
// RegionFromPathLoops when path holds a motion feature; otherwise region is left unchanged.
void RegionFromPath(CPath& path, CPathRgn& region);
// Every feature of d whose source index names a flagged circle in s's path gets its flag byte set.
void CopyCircleFlagsFromSources(CPathRgn& s, CPathRgn& d);
// The first path of list holding a motion feature derived from the same source as a feature of p
// is copied into out; with fewer than two paths the first one is (nothing for an empty list).
void PickPathBySource(CPath& p, const std::vector<CPath*>& list, CPath& out);
// n becomes region i of s alone (an island with its group region first, linked as parent and
// child), offset inwards by the process tool's radius and its diameter step.
void OffsetSingleRegion(trPockShapes& s, int32_t i, trPockShapes& n, int16_t process, const trOpInfo& info);
