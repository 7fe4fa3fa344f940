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
