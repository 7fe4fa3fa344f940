#pragma once
// The machining boundary of a surfacing run: the shapes of the process geometry as closed
// polylines at one Z (the model's boundary chains), refused when two of them cross, and the
// regions of the process's multi-level geometry at a set of Z values.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/regions/path_region_table.h"
#include "toolpaths/solidsupport/surface_model.h"

class CPath;
class CPathRgn;

inline constexpr int16_t kSurfaceNoMemory = -5262;
inline constexpr int16_t kSurfaceChainsCross = -5279;

// The chains of the shapes of the process's primary geometry holder at z, with the box list
// made of their XY boxes. 0 with nothing changed when the holder has no shape; -5262 when
// memory runs out (the chains made so far stay with the model); -5279 when two chains cross.
int16_t MakeBoundaryChains(SurfaceModel& model, double z, int16_t process);
// Chain `index` from the elements first to last of the path (wrapping past its end to 0),
// markers skipped, every element put at z, circles stepped at the part machining tolerance.
int16_t MakeChainFromPath(int32_t index, int32_t first, int32_t last, CPath& path, int32_t count,
                          BoundaryChain* chains, double z);
// The chain as LINE elements, one per pair of points, appended to the path.
void ChainToPath(int32_t index, const SurfaceModel& model, CPath& path);
// 0, or -5279 when any two chains meet.
int16_t CheckChainsCross(const SurfaceModel& model);
// The offset set's order and each chain's points reversed.
void ReverseChains(std::vector<double>& offsets, int32_t chainCount, BoundaryChain* chains);

// The process's multi-Z geometry at each Z as one region of the context's direction at that Z,
// inserted into the context's region set, which keeps its levels highest first and joins a Z
// within its level tolerance to the level already there; an empty region inserts nothing, and
// without a set nothing is made.
struct LevelRegionContext {
  int32_t direction = 0;
  int16_t process = 0;
  bool stockSolid = false;  // the multi-Z geometry's add-boundary flag
  CRgnContainer* regions = nullptr;  // the caller's
};
void MakeLevelRegions(const double* firstZ, const double* endZ, LevelRegionContext& context);
