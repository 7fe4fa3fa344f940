/*
 * Searches the features of pocket shapes for places to start or to link, and redoes a level's
 * offset when a single level is wanted. The searches run through a shape's feature range and take
 * the first feature that passes, most of them following source references from feature to feature
 * down the levels. They report failure by -1 or false. A redone level is built in a copy, which
 * replaces the caller's set only once the offset has succeeded.
 */
#include "toolpaths/pocket/shape_starts.h"

#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_algo.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/direct_links.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

// The feature after f in the shape's range, wrapping from the last to the first.
int32_t NextWrapped(int32_t f, const trShape& s) { return f >= s.last ? s.first : f + 1; }

// Features that are not scan motions have no midpoint here and give the origin.
TPt3d Midpoint(const CFeature& f) { return IsScanMotion(f) ? f.point_at(0.5) : TPt3d{}; }

bool IsReversedStock(const trShape& s) { return s.wall_class == 1 && s.marked_fraction > 0.9; }

}  // namespace

// The point is written only when a start is found, while mode is set on every call. Mode tells
// which search was used, not whether it succeeded: it stays 1 when the reader finds nothing and
// the link chain search over one level supplies the start.
int32_t FindShapeStart(int32_t x, int32_t levels, trPockShapes& set, bool use_marks, TPt3d& point, int32_t& mode) {
  mode = 0;
  if (!set.valid_shape(x) || !set.shape(x).has_features()) return -1;
  trShape& s = set.shape(x);
  CFeature f;
  set.path.get(s.first, f);
  if (IsNotToCutMotion(f)) return -1;

  int32_t start = -1;
  if (levels == 1 && use_marks && s.wall_class != 1) {
    mode = 1;
    CPockShapeReader r(set, x);
    r.reset();
    if (FindFirstMarked2(r) >= 0) {
      // Steps past the marked feature, so the search for a feature not in air begins behind it.
      r.next();
      if (!r.at_end()) start = FindSourcedFeatureNotInAir(r);
    }
    if (start < 0)
      for (int32_t i = s.first; i <= s.last; ++i)
        if (FollowLinkChain(i, x, 1, set, false)) {
          start = i;
          break;
        }
  } else {
    // Mixed shapes look for a start that leads to a plain-wall shape, islands for one that leads
    // to an outer shape; the first start found stays when there is none.
    const bool mixed = s.wall_class == 3;
    const bool look_on = mixed || (s.nesting_parity & 1) == 1;
    // Follows feature i to its source on the first level and judges the shape there: a mixed shape
    // wants wall class 2, an island an even nesting parity.
    auto better = [&](int32_t i) {
      const int32_t on_one = FindSourceOnLevelOne(i, levels, set);
      if (!set.valid_shape(on_one)) return false;
      const trShape& t = set.shape(on_one);
      return mixed ? t.wall_class == 2 : (t.nesting_parity & 1) == 0;
    };
    // Suppose features 4, 6 and 9 hold their chains and only 9 leads to a wanted shape: 4 is kept
    // as a fallback, 6 changes nothing and 9 replaces it. If 9 failed as well, 4 would be the
    // answer. A shape that is neither mixed nor an island stops at 4.
    for (int32_t i = s.first; i <= s.last; ++i) {
      if (!FollowLinkChain(i, x, levels, set, false)) continue;
      if (start < 0) {
        start = i;
        if (!look_on || better(i)) break;
      } else if (better(i)) {
        start = i;
        break;
      }
    }
  }
  if (start >= 0) {
    set.path.get(start, f);
    point = f.start();
  }
  return start;
}

bool FindLinkFeature(int32_t shape, int32_t target, int32_t source, trPockShapes& set, double a, int32_t b,
                     int32_t& feature, int32_t& q, CFeature& link) {
  if (!set.valid_shape(shape) || !set.shape(shape).has_features()) return false;
  const trShape& s = set.shape(shape);
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i) {
    if (!FollowLinkChain(i, shape, source, set, false)) continue;
    set.path.get(i, f);
    // The middle is tried first, so a link at a feature's end is used only when the middle gives
    // none.
    for (double u : {0.5, 0.0, 1.0}) {
      if (NormalLinkToRegion(f, u, shape, target, source, set, a, b, q, link)) {
        feature = i;
        return true;
      }
    }
  }
  return false;
}

bool MoveParentTransitionPoint(int32_t i, trPockShapes& set, const trOpInfo& info, int32_t a, int32_t b,
                               bool skip_short) {
  if (!set.valid_shape(i) || !set.shape(i).has_features()) return false;
  trShape& s = set.shape(i);
  const int32_t k = s.chosen_parent;
  if (k < 0 || k >= int32_t(s.parents.size())) return false;
  int32_t begin = s.parents[size_t(k)].feature;
  // The stored feature may lie outside the shape's range, and then the loop below would never come
  // back to it.
  if (!RegionContainsFeature(begin, s)) begin = s.first;
  const bool routed = OverlapApplies(info, set, i);
  CFeature f;
  int32_t at = begin;
  // Tries each feature once, beginning with the current one. With a range of 10 to 13 and a start
  // at 12 the order is 12, 13, 10, 11.
  do {
    set.path.get(at, f);
    if (!(skip_short && f.length() <= 0.005)) {
      const TPt3d mid = Midpoint(f);
      if (LinkEndsAllowed(at, mid, routed, set, info, a, b)) {
        s.parents[size_t(k)].feature = at;
        s.parents[size_t(k)].set_point(mid);
        return true;
      }
    }
    at = NextWrapped(at, s);
  } while (at != begin);
  return false;
}

// Walks down with two marks: candidate, the last feature before the first reversed stock shape,
// and at, where the walk stops. With ordinary shapes on levels 3 and 2, reversed stock on 1 and a
// marked feature on 0, candidate is the feature on level 2 and at the one on level 0. The direct
// link is then tested between them.
int32_t FindLinkAlongSources(int32_t f, int32_t i, int32_t level, trPockShapes& set, const void* passes,
                             TPt3d link[2], bool allow_odd) {
  int32_t candidate = -1;
  bool after_reversed = false;
  int32_t at = f;
  int32_t shape = i;
  CFeature e;
  for (int32_t lv = level;; ) {
    if (!set.valid_shape(shape)) return -1;
    const trShape& s = set.shape(shape);
    if (s.wall_class == 2 || ((s.nesting_parity & 1) == 1 && !allow_odd)) return -1;
    if (!set.path.get(at, e)) return -1;
    // Above level 0 the walk needs a source to go on to, so a motion without one ends the search.
    if (lv > 0 && IsScanMotion(e) && FeatureSourceId(e) < 0) return -1;
    const bool marked = FeatureIsMarked(e);
    if (e.nibble(0) > 0 && !marked) return -1;
    if (IsReversedStock(s)) {
      after_reversed = true;
    } else if (!after_reversed) {
      candidate = at;
    } else if (marked) {
      // The first marked feature on an ordinary shape beyond the reversed stock is the far side of
      // the link; the walk need not reach level 0.
      break;
    }
    if (lv <= 0) break;
    at = FeatureSourceId(e);
    shape = RegionOfFeature(at, set.shapes);
    // Each step goes one level or more down; anything else is a broken source chain.
    const int32_t down = LevelOfShape(shape, set.levels);
    // The level must fall strictly with each step, which also guarantees that the loop ends.
    if (down >= lv) return -1;
    lv = down;
  }
  // Happens when shape i is itself reversed stock, as no feature came before it.
  if (candidate < 0) return -1;
  const int32_t holder = RegionOfFeature(candidate, set.shapes);
  TPt3d p1, p2;
  if (!FindDirectLink(candidate, at, holder, LevelOfShape(holder, set.levels), set, passes, p1, p2)) return -1;
  if (link) {
    link[0] = p1;
    link[1] = p2;
  }
  return candidate;
}

// If xAccuracy were 0.001, a distance of 5 that fails would be tried again as 5.002. The last
// argument is true for the first try and false for the second.
bool OffsetWithRetry(trPockShapes& set, CPath& path, double distance, const trLevShapes& level, int32_t a,
                     int32_t kind, int32_t source, int32_t target) {
  if (OffsetShapeRange(set, path, distance, level, a, kind, source, target, true)) return true;
  return OffsetShapeRange(set, path, distance + 2 * xAccuracy, level, a, kind, source, target, false);
}

namespace {

// The range of shapes behind the last closed level. With 10 shapes and a last level ending at 7 it
// is 8 to 9; when the levels cover every shape, first exceeds last and the range is empty.
trLevShapes Unlevelled(const trPockShapes& set) {
  trLevShapes r;
  r.first = set.levels.empty() ? 0 : set.levels.back().last + 1;
  r.last = set.count() - 1;
  return r;
}

}  // namespace

bool RedoLevelAsOne(trPockShapes& set, trPockShapes& source, const LevelHeights& heights,
                    const LevelOffsetOptions& options, const std::vector<int32_t>* links) {
  // Source and set must be different objects, because set is cleared and overwritten at the end.
  if (&set == &source) return false;
  trPockShapes scratch;
  if (!CopyPocketShapes(0, set.count() - 1, set, scratch)) return false;
  trPockShapes fresh;
  if (!CopyPocketShapes(0, source.count() - 1, source, fresh)) return false;
  // Dropping the old level bounds and closing once puts all copied shapes into a single level 0,
  // whatever levels source had.
  fresh.levels.clear();
  fresh.close_level();
  for (int32_t i = fresh.levels[0].first; i <= fresh.levels[0].last; ++i) {
    trShape& s = fresh.shape(i);
    if (s.wall_class == 1 && s.region_method != 0) s.region_method = 0;
  }
  CIndexStamper stamper;
  if (!OffsetLevelWithRetry(fresh, heights, options, stamper) || IsOpCreationAborted()) {
    fresh.clear();
    scratch.clear();
    return false;  // set keeps what it held
  }
  // The range is taken after the offset, so it follows the levels as they stand by then.
  RebuildOpenRegions(fresh, Unlevelled(fresh), nullptr, links, options.tool);
  RebuildOpenRegions(scratch, Unlevelled(scratch), nullptr, links, options.tool);
  set.clear();
  set = fresh;
  scratch.clear();
  return true;
}
