#pragma once
// Reordering of a contour toolpath that cuts several Z levels. The path is split into levels and
// shapes (every pass is a run of motion elements behind an EndJump control record), then written
// back level by level, or column by column: shapes of adjacent levels that lie over each other
// are chained top to bottom, and each column is cut before the next one starts.
#include <cstdint>
#include <map>
#include <vector>

#include "pathdata/shapeorder/shape_align.h"

class CLoopReader;
class CPath;
class CPathRgn;
struct CRgnContainer;
struct PathBufParams;
struct trOpInfo;

struct ShapeLinks {
  ShapeID up;    // the shape of the level above in the same column
  ShapeID down;  // the shape of the level below
};
using ShapeNodeMap = std::map<ShapeID, ShapeLinks>;

// The whole reordering of an operation's toolpath. 0, -5501 when the toolpath holds no shape,
// -5256 when the user stopped. The toolpath is replaced only on success.
int16_t ReorderContourShapes(int16_t op);
int16_t WriteOrderedShapes(const trOpInfo* record, int32_t tool, CRgnContainer& set, CPath& out);
void SplitContourPath(CPath& path, const PathBufParams& params, CRgnContainer& set);

int16_t WriteShapesByLevel(CRgnContainer& set, CPath& out);
// A smooth closed loop unchanged; anything else restarted in the middle of its first motion
// element.
void WriteShapeFromMiddle(CLoopReader& reader, CPath& out);

int16_t WriteShapesByColumn(CRgnContainer& set, CPath& out, int32_t a, const trOpInfo* record);
int16_t BuildShapeColumns(CRgnContainer& set, int32_t a, ShapeNodeMap& map, std::vector<ShapeID>& heads);
ShapeColumn CollectColumn(const ShapeNodeMap& map, const ShapeID& head);
int16_t EmitColumn(const ShapeColumn& column, int32_t a, const trOpInfo* record, CPath& out);

// The neighbour level's shape that x stacks with; the runners-up of the same flag and nesting
// depth are pushed onto pending.
ShapeID FindShapeAbove(CRgnContainer& set, int32_t a, const ShapeID& x, std::vector<ShapeID>& pending);
ShapeID FindShapeBelow(CRgnContainer& set, int32_t a, const ShapeID& x, std::vector<ShapeID>& pending);
std::vector<ShapeID> CollectStackCandidates(const ShapeID& x, int32_t a, CPathRgn& level);

// The two loops meet, or a lies inside b (or that cannot be decided).
bool ShapesStack(const ShapeID& a, const ShapeID& b);
// The shape runs with its region when its loop turns the region's way.
void SetShapeDirectionFlag(CPathRgn& region, int32_t shape);
