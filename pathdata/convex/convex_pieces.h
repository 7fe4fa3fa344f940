#pragma once
// Paths as polygons and polygons cut into convex pieces, for the callers that sweep or extrude a
// closed outline one convex piece at a time.
#include <cstdint>
#include <vector>

#include "pathdata/convex/convex_split.h"

class CLoopReader;
class CPath;

// The reader's elements as a polygon within the tolerance: each element's start, then the inner
// points of its subdivision. Every vertex holds the normal of the edge leaving it (a) and of the
// edge arriving at it (b; the first vertex arrives from the last edge), normalSide 1: right of
// the direction of travel, 0: left. An element's start is kind 1 when the two agree and kind 2
// at a corner; inner points are kind 1.
void PathToPolygon(CLoopReader& reader, int32_t normalSide, double tolerance, Polygon& out);
// A simple counter-clockwise polygon as convex pieces: the polygon itself (result 0) when it is
// convex, else the pieces (1); -1 when a piece could not be finished (a self-crossing polygon).
int32_t SplitConvex(const Polygon& poly, std::vector<Polygon>& out);
// The polygon as a closed path of LINE elements, appended to path.
void PolygonToPath(const Polygon& poly, CPath& path);
