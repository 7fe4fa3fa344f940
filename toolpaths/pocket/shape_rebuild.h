#pragma once
// Re-deriving the shapes of a pocket level: the current shapes cut to a new region (an offset
// boundary, the part's section at a height, or a chosen list of shapes), then built again as a
// shape set with their nesting and wall classes.
#include <cstdint>
#include <vector>

#include "document/op_info_setters.h"  // GetProcessInfoSetting, the cut-direction setting
#include "pathdata/pockets/pocket_shapes.h"

class CPath;
class CPathRgn;


// The shapes (over path) cut to region: region is first offset in place by b and then replaced
// by its cleaned offset by a (each only when at least the tolerance); the shapes become the
// intersection of their region with it, nested and classified again. An empty region empties the
// set and succeeds. False when the cut could not keep the plain walls.
bool RebuildShapeSet(CPathRgn& region, double a, double b, CPath& path, trShapeList& shapes);
// The shapes cut to the part's section of the process at section_height, placed at height. A
// section that cannot be computed aborts the operation creation (false). When the cut fails it is
// tried again with the region grown by the tolerance; when that fails too the first result stays
// and the answer is false.
bool RebuildShapesAtHeight(int16_t op, int16_t process, double section_height, double height, CPath& path,
                           trShapeList& shapes);
// The shapes cut to the region of the listed shapes of from (over path), at height distance.
bool RebuildShapesFromList(int16_t process, const std::vector<int32_t>& ids, const trShapeList& from,
                           double distance, double a, double b, CPath& path, trShapeList& shapes);
