// Passes turned round so that they start from the stock side: a pass whose end lies in a stock
// region is cut backwards from a straight approach off that region's offset ring, with its
// retract blocks rebuilt for the new direction.
#include <optional>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/pass_finishing.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/region_copies.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

bool IsDroppedCode(int32_t code) {
  return code == StartEntryCT || code == EndEntryCT || code == StartEntryMark || code == EndEntryMark ||
         code == EndJump || code == NextShapeJmpStart;
}

// The level-0 regions of group g, in index order.
std::vector<int32_t> GroupRegions(trPockShapes& set, int32_t g) {
  std::vector<int32_t> out;
  if (set.levels.empty()) return out;
  for (int32_t i = set.levels[0].first; i <= set.levels[0].last; ++i)
    if (set.valid_shape(i) && GetRegionGroup(i, set.shapes) == g) out.push_back(i);
  return out;
}

// The approach line from K to P crosses a plain or mixed wall of the group.
bool CrossesGroupWall(trPockShapes& set, const std::vector<int32_t>& group, const CFeature& line) {
  for (int32_t r : group) {
    if (set.shape(r).wall_class == 1 || !set.shape(r).has_features()) continue;
    CPockShapeReader loop(set, r);
    if (CrossesLoop(line, loop)) return true;
  }
  return false;
}

// Q's path read backwards into D: entry and jump codes dropped, each retract block replaced by one
// retract and rapid link in the new direction.
void AppendReversed(CPath& Q, CPath& D) {
  bool in_retract = false, after_retract_end = false;
  CFeature f;
  for (int32_t i = Q.count() - 1; i >= 0; --i) {
    Q.get(i, f);
    if (f.type == kFeatCTool) {
      const int32_t code = f.u.ctool.code;
      if (IsDroppedCode(code)) continue;
      if (code == RetractEndCT) {
        after_retract_end = true;
        continue;
      }
      if (code == RetractStartCT) {
        in_retract = true;
        continue;
      }
    }
    if (in_retract) {
      TPt3d from;
      int32_t at = 0;
      if (D.last_point(&from, &at)) ApproachMove(0, D, from, f.end(), false);
      in_retract = after_retract_end = false;
    } else if (after_retract_end) {
      continue;  // one of the old retract moves
    }
    f.reverse();
    D.append(f);
  }
}

}  // namespace

void ReverseStockApproachPasses(trPockShapes& set, const trShapeList& /*regions*/, CPath& /*boundary*/, int32_t first,
                                trPassList& list, double /*s*/, int16_t process, const trOpInfo& info,
                                int32_t /*setting*/) {
  for (size_t q = size_t(std::max(first, 0)); q < list.size(); ++q) {
    trEntryHole& Q = list[q];
    if (!set.valid_shape(Q.group) || !set.valid_shape(Q.region) || !Q.path.is_open()) continue;
    const std::vector<int32_t> group = GroupRegions(set, Q.group);
    TPt3d P;
    int32_t at = 0;
    if (!Q.path.last_point(&P, &at)) continue;
    const int32_t C = FindStockRegionAtPoint(P, set, Q.group);
    if (!set.valid_shape(C)) continue;
    trPockShapes E;
    if (!E.open_path()) continue;
    OffsetSingleRegion(set, C, E, process, info);
    TPt3d K;
    const bool has_k = E.nearest_on_first_level(P, K);
    E.clear();
    CPath D;
    if (!D.open(2, -1)) continue;
    if (has_k) {
      const CFeature line = LineFeature(K, P);
      if (CrossesGroupWall(set, GroupRegions(set, GetRegionGroup(C, set.shapes)), line)) continue;
      std::optional<MarkMoves> feed;
      if (info.IsLimitPairAscending()) feed.emplace(D, StartEntryCT, EndEntryCT);
      D.append(line);
    }
    AppendReversed(Q.path, D);
    TPt3d start;
    if (D.last_point(&start, &at)) Q.start = start;
    Q.path = D;
    Q.region = Q.group;
  }
}
