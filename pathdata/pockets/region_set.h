#pragma once
// Between path regions and pocket shape sets: CPathRgn::BuildRegionSet (declared with the region)
// turns a region's loops into shapes; ShapesToRegion turns shapes back into a region with islands.
#include <cstdint>

#include "pathdata/pockets/pocket_shapes.h"

class CPathRgn;
class CLoopReader;

// The region of shapes [first, last]: nesting by loop containment between shapes of different
// parity, each shape keeping only its parent with the most parents; the shapes of the wanted
// parity (1 with parity_flag, else 0) become outer loops, each followed by its children as islands.
// With parity_flag, an even shape whose only parent is keep_target is left out. The region keeps
// its direction and z.
void ShapesToRegion(CPathRgn& region, int32_t first, int32_t last, trShapeList& shapes, CPath& path,
                    int32_t parity_flag, int32_t keep_target);
void AllShapesToRegion(CPathRgn& region, trShapeList& shapes, CPath& path);

// Loop a lies inside loop b (the loop containment test; orientation worked out by the test).
bool ShapeLoopInside(trShape& a, trShape& b, CPath& path);

struct RgnBoolStatus;

// out = the union of b and what lies outside a's plain walls.
void UnionWithPlainWalls(CPathRgn& a, CPathRgn& b, CPathRgn& out);
// out = the area of a inside b, keeping a's plain walls where the cut would only follow them. A
// failed intersection (no crossing used, or a has mixed walls) keeps a itself when the boolean
// reported an error. False when crossings were used and the walls cannot be kept (a has no
// plain-wall shape or the cut left no mixed shape), or the second cut used a crossing.
bool IntersectRegionsKeepingWalls(CPathRgn& a, CPathRgn& b, CPathRgn& out);
