/*
 * Thin adapters that hand the pocket's shape set, its path and the operation record to the path
 * layer. Moving a link end and adding an overlap share one walk, OffsetLoopFromPoint; the two
 * differ in its last argument and in whether the walk's own result is passed on.
 */
#include "toolpaths/pocket/link_routing.h"

#include "pathdata/leads/entry_moves.h"
#include "pathdata/leads/island_links.h"
#include "pathdata/pockets/pocket_shapes.h"

void RouteLinkLine(trPockShapes& set, CFeature& line, PathBuffer& buffer) { RouteAroundIslands(set, line, buffer); }

void RouteLinkPoint(const TPt3d& point, int32_t feature, trPockShapes& set, double distance, CPath& scratch,
                    TPt3d& moved, int32_t& moved_feature) {
  // Preset, so that the outputs hold the unmoved end when the walk finds no run; its result is not
  // looked at here.
  moved = point;
  moved_feature = feature;
  OffsetLoopFromPoint(point, feature, &set, distance, set.path, scratch, moved, moved_feature, false);
}

bool AddOverlapMove(const TPt3d& start, int32_t feature, trPockShapes& set, double distance, CPath& out,
                    TPt3d& end, int32_t& end_feature) {
  end = start;
  end_feature = feature;
  return OffsetLoopFromPoint(start, feature, &set, distance, set.path, out, end, end_feature, true);
}

bool AddSpringPasses(const TPt3d& start, int32_t feature, const trOpInfo& info, trPockShapes& set, CPath& out) {
  return BuildSpringPasses(start, feature, &set, info, set.path, out);
}

void BuildEntryMove(const trOpInfo& info, const TPt3d& point, const trShape& region, int32_t tool, CPath& out) {
  EntryMoveBuilder(info, point, region, tool, out);
}
