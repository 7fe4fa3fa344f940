/*
 * Dispatch layer between the pocket stages: a call looks up its slot in one shared table of
 * functions and uses the slot when it is filled. Otherwise the link end test, the chain test and
 * the open region rebuild run their own code, while the two offset routines answer false. Slots
 * are read at each call, so a change takes effect at the next one.
 */
#include "toolpaths/pocket/link_seams.h"

#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_chain.h"
#include "toolpaths/pocket/link_routing.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/wall_extensions.h"

// Built on the first call; callers share this one object and may change its slots.
PocketLinkSeams& PocketLinkSeams::Get() {
  static PocketLinkSeams seams;
  return seams;
}

bool LinkEndsAllowed(int32_t f, const TPt3d& point, bool routed, trPockShapes& set, const trOpInfo& info, int32_t a,
                     int32_t b) {
  const auto& s = PocketLinkSeams::Get().linkEndsAllowed;
  if (s) return s(f, point, routed, set, info, a, b);
  // The far end of a routed link lies where the routing along the loop takes it.
  int32_t moved_feature = f;
  TPt3d moved = point;
  if (routed) {
    CPath scratch;
    // When the scratch path cannot be opened the end stays unmoved, and the exit is tested at the
    // link's own point.
    if (scratch.open(2, -1)) {
      RouteLinkPoint(point, f, set, PocketOverlapDistance(info), scratch, moved, moved_feature);
      scratch.close();
    }
  }
  // The entry is tested at the unmoved point and the exit at the moved one; a failing entry skips
  // the exit test.
  return CanBuildEntryAt(f, point, set, info, a, b != 0) && CanBuildExitAt(moved_feature, moved, set, info, a, b != 0);
}

bool FollowLinkChain(int32_t f, int32_t shape, int32_t steps, trPockShapes& set, bool strict) {
  const auto& s = PocketLinkSeams::Get().followLinkChain;
  return s ? s(f, shape, steps, set, strict) : FollowLinkChainOf(f, shape, steps, set, strict);
}

bool OffsetShapeRange(trPockShapes& set, CPath& path, double distance, const trLevShapes& level, int32_t a,
                      int32_t kind, int32_t source, int32_t target, bool first_try) {
  const auto& s = PocketLinkSeams::Get().offsetShapeRange;
  return s ? s(set, path, distance, level, a, kind, source, target, first_try) : false;
}

bool OffsetLevelWithRetry(trPockShapes& set, const LevelHeights& heights, const LevelOffsetOptions& options,
                          const CAttStamper& stamper) {
  const auto& s = PocketLinkSeams::Get().offsetLevelWithRetry;
  return s ? s(set, heights, options, stamper) : false;
}

void RebuildOpenRegions(trPockShapes& set, const trLevShapes& range, CPath* target, const std::vector<int32_t>* links,
                        int32_t tool) {
  const auto& s = PocketLinkSeams::Get().rebuildOpenRegions;
  if (s) {
    s(set, range, target, links, tool);
    return;
  }
  RebuildOpenRegionsWith(set, range, tool, 0, 0);
}
