#pragma once
// Level regions from solids by the scan-grid waterline: a solid's outline at a list of heights
// for the profiler, and the part and fixture regions of the pocket engine's solid roughing.
#include <cstdint>
#include <vector>

#include "toolpaths/solidsupport/point_lists.h"

struct CRgnContainer;
struct SurfaceParams;
struct trOpInfo;
class SurfaceModel;
class TessellationSet;

// The outline of solid `solid` at every Z, one region per level into out: a flat cutter of the
// process tool's radius run around all its faces, each region then moved back in by the
// radius in two halves and turned to the direction type. 0 (also for no Z, out untouched), or a
// code of the parameters (-5253), the tessellation or the waterline run; after a failed run out
// gets nothing.
int16_t BodyOutlinesAtLevels(int32_t solid, int32_t tool, const trOpInfo& info, int32_t directionType,
                             const std::vector<double>& zs, CRgnContainer& out);

// The regions of a record's faces at the levels (type 2), inside the boundary chains when the
// model has them; the faces' outlines added. 0 or the run's code.
int16_t LevelRegionsForRecord(const trOpInfo& info, TessellationSet& tessel, SurfaceParams& params,
                              SurfaceModel& model, int32_t setting, int32_t tool, const ZLevelList& levels,
                              CRgnContainer& regions);

// The pocket engine's solid roughing: the levels (with a flat flag per level in merged-levels
// mode), the part regions and the fixture regions per level, the fixture solids cut to the
// stock boxes grown by twice the tool radius; where the run does not keep them apart the
// fixture is subtracted from the part level by level. 0 with empty outputs when nothing is
// selected to cut, else 0 or the first failing step's code.
int32_t PocketRegionsFromSolids(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* fixture,
                                std::vector<double>& zs, std::vector<bool>& flatFlags);

// The pocket engine's section regions answered by PocketRegionsFromSolids.
void InstallSolidPocketRegionHooks();
