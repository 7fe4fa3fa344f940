/*
 * Rebuilds the parent lists of regions on level 2 and deeper, with matching child entries, once
 * regions have been split into the pieces listed in their runs. RelinkToSplitPieces picks the
 * regions and RelinkOne sorts each old parent by whether the child is open and the parent split.
 * An open child finds its pieces by its two ends, a closed one by the source features of its path,
 * so runs, piece and split_source must be filled in beforehand.
 */
#include "toolpaths/pocket/region_relink.h"

#include <algorithm>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/region_visits.h"

namespace {

bool HasTarget(const std::vector<trTransition>& list, int32_t target) {
  return std::any_of(list.begin(), list.end(), [&](const trTransition& t) { return t.shape == target; });
}

// A fresh pair: not taken, no feature; the point is set later by the transition choice.
void Link(trPockShapes& set, int32_t child, int32_t parent) {
  if (!set.valid_shape(child) || !set.valid_shape(parent)) return;
  // Each side is checked on its own, so linking twice adds nothing and a half-present pair is
  // completed.
  if (!HasTarget(set.shape(child).parents, parent)) set.shape(child).parents.push_back({parent, -1, -1, 0, 0, 0});
  if (!HasTarget(set.shape(parent).children, child)) set.shape(parent).children.push_back({child, -1, -1, 0, 0, 0});
}

// Feature f of the set's path was offset from a feature of region t.
bool ComesFrom(trPockShapes& set, int32_t f, int32_t t) {
  const int32_t source = SourceOfFeature(set.path, f);
  return source >= 0 && RegionContainsFeature(source, set.shape(t));
}

void RelinkClosedToPieces(trPockShapes& set, int32_t r, int32_t t) {
  const trShape& region = set.shape(r);
  const std::vector<int32_t> pieces = set.shape(t).runs;
  std::vector<int32_t> met;
  for (int32_t p : pieces) {
    if (!set.valid_shape(p)) continue;
    for (int32_t f = region.first; f <= region.last; ++f)
      if (ComesFrom(set, f, p)) {
        met.push_back(p);
        break;
      }
  }
  if (!met.empty()) {
    for (int32_t p : met) Link(set, r, p);
    return;
  }
  // No feature came from a piece, so the source of the region's first feature is looked up in the
  // gaps between pieces; n and m index pieces, and equal values give one link.
  int32_t n = -1, m = -1;
  if (FindPieceGap(set.shapes, SourceOfFeature(set.path, region.first), t, n, m)) {
    Link(set, r, pieces[size_t(n)]);
    if (m != n) Link(set, r, pieces[size_t(m)]);
  }
}

void RelinkOne(trPockShapes& set, int32_t r, LinkSplitMap& splits) {
  std::vector<trTransition> old;
  // The list starts empty, so a parent that no branch below adds again is gone.
  old.swap(set.shape(r).parents);
  for (const trTransition& tr : old) {
    const int32_t t = tr.shape;
    if (!set.valid_shape(t)) continue;
    const bool r_open = set.shape(r).piece != 0;
    const std::vector<int32_t> pieces = set.shape(t).runs;
    if (r_open && pieces.empty()) {
      const trShape& region = set.shape(r);
      bool found = false;
      for (int32_t f = region.first; f <= region.last && !found; ++f) found = ComesFrom(set, f, t);
      if (!found) continue;  // nothing of r was offset from t: the transition is dropped
      const int32_t source = set.shape(r).split_source;
      auto& children = set.shape(t).children;
      // The entry for the uncut ring gives way to its pieces: if 9 and 10 both have split_source
      // 7, children {7} becomes {9}, then {9, 10}.
      children.erase(std::remove_if(children.begin(), children.end(),
                                    [&](const trTransition& c) { return c.shape == source; }),
                     children.end());
      if (!HasTarget(children, r)) children.push_back({r, -1, -1, 0, 0, 0});
      set.shape(r).parents.push_back(tr);
      continue;
    }
    if (r_open) {
      const int32_t first = NextTrimmerRegionAt(set, pieces, r, splits, true);
      const int32_t last = NextTrimmerRegion(set, pieces, r, splits, true);
      if (first >= 0 && last >= 0 && first != last) {
        // Every piece from the one the start meets to the one the end meets, in ring order.
        const auto a = std::find(pieces.begin(), pieces.end(), first) - pieces.begin();
        const auto b = std::find(pieces.begin(), pieces.end(), last) - pieces.begin();
        const size_t n = pieces.size();
        // Wraps past the end of the list: with 5 pieces, a = 3 and b = 1 link pieces 3, 4, 0 and
        // 1.
        for (size_t k = size_t(a);; k = (k + 1) % n) {
          Link(set, r, pieces[k]);
          if (k == size_t(b)) break;
        }
        continue;
      }
      if (first >= 0 || last >= 0) {
        Link(set, r, first >= 0 ? first : last);
        continue;
      }
    }
    // Also reached by an open region when neither end met a piece.
    if (!pieces.empty()) {
      RelinkClosedToPieces(set, r, t);
    } else if (!set.shape(t).piece) {
      set.shape(r).parents.push_back({t, -1, -1, 0, 0, 0});
    }
  }
}

}  // namespace

void RelinkToSplitPieces(trPockShapes& set, LinkSplitMap& splits) {
  for (int32_t level = int32_t(set.levels.size()) - 1; level >= 2; --level) {
    const trLevShapes range = set.levels[size_t(level)];
    for (int32_t r = range.first; r <= range.last; ++r) {
      if (!set.valid_shape(r)) continue;
      const trShape& region = set.shape(r);
      // A region that was itself split keeps its old parents; its pieces are relinked instead.
      if (region.region_method == 1 || !region.runs.empty() || region.parents.empty()) continue;
      RelinkOne(set, r, splits);
    }
  }
}
