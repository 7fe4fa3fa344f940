#pragma once
// Ordering and splitting the assembled toolpath of a contour made from solids: with one operation
// per chain its shapes are written column by column (a shape after the shapes of the level above
// that it lies under), and the path is then cut at every jump between shapes, each piece after
// the first going to a new operation of the same process.
#include <cstdint>
#include <vector>

class CPath;
struct CRgnContainer;

// One region per Z level (from the top down) and one shape per chain of path's motion features; a
// chain ends at a non-motion feature, a gap in the moves or a change of level. Regions take
// direction 1; a shape is closed when its ends meet.
void PathToRegionSet(CPath& path, CRgnContainer* set);

// Rewrites op's toolpath column by column when its record asks for one operation per chain.
void OrderContourShapes(int16_t op);
// Cuts op's toolpath at every NextShapeJmpStart; each later piece goes to a new operation of
// process, whose data slot is appended to createdOps.
void SplitOpAtShapeJumps(int16_t op, int16_t process, std::vector<int16_t>& createdOps);
