#pragma once
// Entry clearance shapes: one module-wide pocket shape set (rEntryShapes) whose level 1 holds the
// clearance loops of the pocket being machined, and the queries the entry and lead moves ask of
// it. Only level 1 is read; a set with fewer than two levels has no walls. Every query uses only
// the shapes of level 1 that share a group with the caller's shape. Distances are in XY; 999999.9
// stands for "no wall". Main thread only: the set is not re-entrant.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"

class CLoopReader;
class CPathReader;
class CRandomReader;
struct trOpInfo;

inline constexpr double kNoWallDistance = 999999.9;

extern trPockShapes rEntryShapes;

// Empties rEntryShapes; when i > 0 fills it with copies of shapes 0 to i-1 and their features and
// asks the pocket engine for the offset levels at the entry clearance of info plus extra.
void BuildEntryShapes(const trOpInfo& info, int32_t i, const trShapeList& shapes, CPath& path, double extra,
                      double step, int32_t flags);
void ClearEntryShapes();

// Some group of shape i of rEntryShapes is a group of shape; false when shape i has none.
bool ShapesShareGroup(int32_t i, const trShape& shape);
double DistanceToWalls(const TPt3d& point, const trShape& shape);
double DistanceToLoop(const TPt3d& point, CLoopReader& loop);
double DistanceToFeature(const TPt3d& point, const CFeature& f);
// Free length of the ray from point along direction (a unit vector).
double RayDistanceToWalls(const TPt3d& point, const TPt3d& direction, const trShape& shape);
// Turns direction round when the ray from point the opposite way is freer.
void OrientRampDirection(const TPt3d& point, TPt3d& direction, const trShape& shape);
// boundary_type 3 (open pocket): always clear.
bool IsEntryPointClear(const TPt3d& point, const trShape& shape, int32_t boundary_type);
bool FindClearEntryPoint(trPockShapes& set, int32_t i, int32_t side, const TPt3d& point, TPt3d& loop_point,
                         TPt3d& entry_point);
// The point moved half way to the nearest wall along the loop's normal (side 1: left of travel).
TPt3d CentreEntryPoint(trPockShapes& set, int32_t shape, int32_t level, int32_t side, const TPt3d& point,
                       int32_t element);

// The reader once round its loop from the point on element i (MakeReaderSpanAt).
std::shared_ptr<CRandomReader> MakeReaderSpanAtPoint(CPathReader& reader, int32_t i, const TPt3d& point);
// i when the reader reads path and i lies in its range, else the reader's first index.
int32_t ClampIndexToReader(int32_t i, CPath* path, CPathReader& reader);
bool PointInBoxXY(const TPt3d& p, const CBox3d& box);
CBox3d GrowBox(const CBox3d& box, double d);
