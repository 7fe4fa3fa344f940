// The level of a pocket with Trim regions re-generated once more on a copy of its regions, with
// the tool's distance table, and the passes built there as plain walls merged into the level's
// records group by group.
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/regions/path_region.h"
#include "document/processes.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_drivers.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/record_merging.h"
#include "toolpaths/pocket/region_output.h"

namespace {

// Method 1 with wall class 2 on level 1 is the one case that makes RegenerateTrimPasses do any
// work.
bool HasTrimPlainWallOnLevelOne(trPockShapes& S) {
  if (S.levels.size() < 2) return false;
  for (int32_t i = S.levels[1].first; i <= S.levels[1].last; ++i)
    if (S.valid_shape(i) && S.shape(i).region_method == 1 && S.shape(i).wall_class == 2) return true;
  return false;
}

}  // namespace

// The wall classes are overwritten in the set for good, so it must be a set the caller can spare;
// RegenerateTrimPasses hands in its own copy.
void BuildPassesAsPlainWalls(trPockShapes& set, double a, double b, int16_t process, const trOpInfo& info,
                             int32_t setting, trPassList& passes) {
  for (const trLevShapes& level : set.levels)
    for (int32_t i = level.first; i <= level.last; ++i)
      if (set.valid_shape(i) && (set.shape(i).wall_class == 1 || set.shape(i).wall_class == 3))
        set.shape(i).wall_class = 2;
  const int32_t tool = GetProcessTool(process);
  std::unique_ptr<CleanupRegionSet> cleanup;
  CleanupRegionSet::Create(cleanup, set, tool, info, b);
  // Both runs append to the same list and share one cleanup set. An abort in the first skips the
  // second.
  BuildClosedRegionPasses(set, info, tool, false, false, setting, cleanup.get(), passes, false, false);
  if (!IsOpCreationAborted())
    BuildClosedRegionPasses(set, info, tool, true, false, setting, cleanup.get(), passes, false, a <= 0);
  for (trEntryHole& r : passes) r.start_clip = 0;
}

void RegenerateTrimPasses(int32_t n, trPassList& list, trPockShapes& S, const trShapeList& regions, CPath& boundary,
                          double r, double s, const trOpInfo& info, int16_t process, int32_t setting, int32_t f1) {
  if (!HasTrimPlainWallOnLevelOne(S)) return;
  // The existing records are grouped before anything new is built, starting at n, while the new
  // list L is grouped from 0.
  RecordGroupMap a_map;
  GroupRecordsByKey(n, list, a_map);
  trPockShapes N;
  N.path = boundary;
  CopyShapeList(regions, N.shapes);
  const int32_t tool = GetProcessTool(process);
  RegenerateOffsetLevels(N, r, s, info, tool, setting, f1);
  // The merge pairs the regions of two levels, so any other number of levels leaves list
  // unchanged.
  if (N.levels.size() != 2) return;
  // Methods are carried over by index, which relies on the level 0 regions having the same numbers
  // in both sets.
  for (int32_t i = S.levels[0].first; i <= S.levels[0].last; ++i)
    if (S.valid_shape(i) && N.valid_shape(i)) N.shape(i).region_method = S.shape(i).region_method;
  std::vector<std::shared_ptr<CPathRgn>> outer;
  // The outer regions are taken and grouped before ExtendOpenSides changes N, so they show the
  // sides without the extension.
  BuildOuterShapeRegions(N, info, tool, outer);
  RecordGroupMap groups;
  GroupRegionsByRegionGroup(outer, N, groups);
  ExtendOpenSides(N, GetMTlRad(tool));
  trPassList L;
  BuildPassesAsPlainWalls(N, r, s, process, info, setting, L);
  MergeRecordsPerRegion(N, info, L);
  RecordGroupMap b_map;
  GroupRecordsByKey(0, L, b_map);
  MergeTrimPassRecords(n, list, L, S, N, outer, groups, a_map, b_map, process, info);
  // L is only a working list, and the loop trees of its records are released once the merge has
  // read them.
  for (trEntryHole& rec : L) FreeLoopTreeNode(rec);
}
