/*
 * Marks ring features that run along the stock edge and answers the questions asked when a pass is
 * given its entry, exit or neighbours. Marks are kept in a nibble of each stored feature, so a
 * change means reading the feature, altering the copy and putting it back. Ring walks wrap from
 * the last feature to the first, and new marks are entered as stock hits at both ends of the run.
 * The remaining routines are tests on parent and child transitions, corner regions and boxes; they
 * add no marks.
 */
#include "toolpaths/pocket/stock_edges.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;

bool IsMotionKind(int32_t type) { return IsMoveElemKind(type) || type == kFeatAxisMove || type == kFeatSetNodePos; }

bool NearXY(const TPt3d& a, const TPt3d& b, double tol) {
  // Each axis is compared on its own and z is ignored, so points at different heights can match.
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

bool IsFlaggedCircle(const CFeature& f) { return f.type == kFeatCircle && f.u.std_feat.generated != 0; }

// The first key of the region's stock hits at or after k inside [first, last], wrapping to the
// region's first feature; nullptr when the region has no hit in its range.
const std::pair<const int32_t, trHitInfo>* HitAtOrAfter(const trShape& r, int32_t k) {
  // A key outside the region starts from its first feature. With features 10 to 19 and hits at 12
  // and 17, key 18 finds no later hit and wraps to 12, and key 20 also gives 12.
  if (k > r.last || k < r.first) k = r.first;
  auto it = r.stock_hits.lower_bound(k);
  if (it != r.stock_hits.end() && it->first <= r.last) return &*it;
  it = r.stock_hits.lower_bound(r.first);
  if (it != r.stock_hits.end() && it->first <= r.last) return &*it;
  return nullptr;
}

void SetStockMark(CPath& path, int32_t i) {
  CFeature f;
  if (!path.get(i, f)) return;
  f.set_nibble(1, 2, true);
  // get fills a copy, so the mark is lost unless it is put back.
  path.put(i, f);
}

}  // namespace

bool IsMotionWithMark(const CFeature& f, int value) { return IsMotionKind(f.type) && f.nibble(1) == value; }

void CopyUnmarkedRun(int32_t a, CPathRgn& region, CPath& out) {
  CPath* path = region.path();
  for (const CPathShape& s : region.shapes()) {
    if (a < s.first || a > s.last) continue;
    CFeature f;
    // If a itself is marked there is no run to copy, and out stays as it was.
    if (!path->get(a, f) || FeatureIsMarked(f, true)) return;
    auto prev = [&](int32_t i) { return i == s.first ? s.last : i - 1; };
    auto next = [&](int32_t i) { return i == s.last ? s.first : i + 1; };
    int32_t m = prev(a);
    // Walks back to the nearest marked feature, so the copy begins at the start of the run even
    // when a lies in its middle.
    while (m != a) {
      if (path->get(m, f) && FeatureIsMarked(f, true)) break;
      m = prev(m);
    }
    if (m == a) return;  // nothing marked in the shape
    // Ends at the next marked feature, which exists because one was just found. In a shape 10 to
    // 15 with only 11 marked and a = 13, the copy is 12, 13, 14, 15, 10.
    for (int32_t i = next(m); path->get(i, f) && !FeatureIsMarked(f, true); i = next(i)) out.append(f);
    return;
  }
}

// Gives mark 2 to the features b to d of region a when they only round a corner of the stock or of
// a two-feature boss. A single feature is judged by the boss feature it came from, a longer run by
// the stock feature hit at both of its ends; if a test fails, nothing is changed.
void MarkStockRun(trPockShapes& set, int32_t a, int32_t b, int32_t d, const std::shared_ptr<CTrimmer>& trimmer) {
  if (!set.valid_shape(a)) return;
  trShape& r = set.shape(a);
  const double tol = xAccuracy;
  auto next = [&](int32_t i) { return i >= r.last ? r.first : i + 1; };
  if (b == d) {
    CFeature f;
    if (!set.path.get(b, f) || !IsFlaggedCircle(f)) return;
    const int32_t k = LevelOfShape(a, set.levels);
    // The circle is traced back through its sources, using the region's level, to the feature it
    // was offset from.
    const int32_t c = FollowSourceSteps(b, k, set);
    const int32_t g = RegionOfFeature(c, set.shapes);
    if (!set.valid_shape(g)) return;
    const trShape& boss = set.shape(g);
    if (boss.wall_class != 2 || boss.nesting_parity != 1) return;
    CFeature fc, fn;
    const int32_t cn = c >= boss.last ? boss.first : c + 1;
    if (!set.path.get(c, fc) || !set.path.get(cn, fn)) return;
    // The boss must be a loop of these two features, and the circle must be about its corner.
    if (!NearXY(fc.start(), fn.end(), tol) || !NearXY(fn.start(), fc.end(), tol)) return;
    const FeatCircle& k2 = f.u.std_feat.feat_type.acircle;
    if (!NearXY({k2.centre[0], k2.centre[1], k2.centre[2]}, fc.end(), tol)) return;
    f.set_nibble(1, 2, true);
    set.path.put(b, f);
    // emplace keeps a hit that is already stored under the key; otherwise an empty one is added at
    // the run's first feature and at the one after it.
    r.stock_hits.emplace(b, trHitInfo{});
    r.stock_hits.emplace(next(b), trHitInfo{});
    return;
  }
  const auto* h1 = HitAtOrAfter(r, b);
  // The search starts after d because a hit belongs to the feature where a new run begins, so this
  // one closes the run.
  const auto* h2 = HitAtOrAfter(r, next(d));
  // Both ends must meet the same feature of the same stock loop, or the run does not go round one
  // single arc.
  if (!h1 || !h2 || h1->second.a != h2->second.a || h1->second.b != h2->second.b) return;
  auto* stock = dynamic_cast<G2StockTrimmer*>(trimmer.get());
  if (!stock) return;
  CFeature t;
  if (!stock->inner.shapes.path.get(h1->second.b, t) || !IsFlaggedCircle(t)) return;
  Geom::Arc3D arc;
  // Only a half circle qualifies, as an offset makes round the end of an edge; the allowed
  // difference is 2.6e-7 radians, about 1.5e-5 degrees.
  if (!t.get_arc(arc) || std::fabs(arc.angle() - 180.0) > 2.6e-7 * kRadToDeg) return;
  const trHitInfo first_hit = h1->second, end_hit = h2->second;
  // The test follows the marking so that d is included and a run with d before b can wrap; b and d
  // must both be keys of the region, or the loop would not end.
  for (int32_t i = b;; i = next(i)) {
    SetStockMark(set.path, i);
    if (i == d) break;
  }
  r.stock_hits.emplace(b, first_hit);
  r.stock_hits.emplace(next(d), end_hit);
}

void MarkStockEdges(trPockShapes& set, const trLevShapes& range, const std::shared_ptr<CTrimmer>& trimmer) {
  for (int32_t i = range.first; i <= range.last; ++i) {
    if (!set.valid_shape(i) || !set.shape(i).has_features()) continue;
    const int32_t first = set.shape(i).first, last = set.shape(i).last;
    bool any = false;
    CFeature f;
    // A ring without a feature of mark 2 is left alone; otherwise the whole ring would be taken as
    // one run.
    for (int32_t k = first; k <= last && !any; ++k) any = set.path.get(k, f) && IsMotionWithMark(f, 2);
    if (!any) continue;
    int32_t run = -1;
    for (int32_t k = first; k <= last; ++k) {
      const bool marked = set.path.get(k, f) && IsMotionWithMark(f, 2);
      if (!marked) {
        if (run < 0) run = k;
        continue;
      }
      // The run is handed over once the feature after it is known. In a ring 10 to 19 where only
      // 14 to 16 lack mark 2, the call comes at k = 17 with 14 and 16.
      if (run >= 0) MarkStockRun(set, i, run, k - 1, trimmer);
      run = -1;
    }
    // A run that reaches the last feature has no marked one after it to close it.
    if (run >= 0) MarkStockRun(set, i, run, last, trimmer);
  }
}

// True when the chosen parent's transition sits exactly at the start of a feature with mark 1
// while the feature before it, wrapping at the first, lacks that mark: the pass would begin just
// where a run of mark 1 starts.
bool NeedsExitAtStart(int32_t region, trPockShapes& set) {
  if (!set.valid_shape(region)) return false;
  const trShape& r = set.shape(region);
  const int32_t k = r.chosen_parent;
  if (k < 0 || k >= int32_t(r.parents.size())) return false;
  const trTransition& t = r.parents[size_t(k)];
  CFeature f;
  if (!RegionContainsFeature(t.feature, r) || !set.path.get(t.feature, f) || !IsMotionWithMark(f, 1)) return false;
  if (!NearXY(f.start(), t.point(), xAccuracy)) return false;
  const int32_t prev = t.feature == r.first ? r.last : t.feature - 1;
  return !(set.path.get(prev, f) && IsMotionWithMark(f, 1));
}

bool CornerWithinReach(const CleanupRef& entry, CleanupRegionSet& corners, const CFeature& F, TPt3d& out) {
  std::shared_ptr<CRandomReader> reader = corners.ShapeReaderFrom(&entry);
  if (!reader) return false;
  reader->reset();
  if (reader->at_end()) return false;
  CFeature C;
  reader->current(C);
  TPt3d ref = C.start();
  if (!IsFlaggedCircle(C)) {
    TPt3d tf, tc;
    // When the two start tangents point against each other or are at right angles, the corner
    // feature's end is the reference; a flagged circle keeps its start.
    if (F.tangent_at(0, tf) && C.tangent_at(0, tc) && tf.x * tc.x + tf.y * tc.y + tf.z * tc.z <= 0) ref = C.end();
  }
  if (!NearestPointOnFeature(C, F, ref, out)) return false;
  // The reach is measured in the plane from the reference point, not from F, and out is already
  // filled when the answer is false.
  return std::hypot(out.x - ref.x, out.y - ref.y) <= corners.Distance() + xAccuracy;
}

// Tests the region's own transitions at feature v first, which needs no corner set, and then the
// corner references kept for v, leaving out the one given as skip.
bool TouchesCorner(int32_t v, const CFeature& F, int32_t i, trPockShapes& set, CleanupRegionSet* corners,
                   const CleanupRef* skip) {
  if (set.valid_shape(i)) {
    const trShape& r = set.shape(i);
    auto on_feature = [&](const trTransition& t) {
      if (t.feature != v) return false;
      return PointOnFeature(F, t.point());
    };
    for (const trTransition& t : r.parents)
      if (on_feature(t)) return true;
    for (const trTransition& t : r.children)
      if (on_feature(t)) return true;
  }
  if (!corners) return false;
  for (const CleanupRef* e = corners->FirstRef(v); e; e = corners->NextRef(e)) {
    if (skip && e->region == skip->region && e->shape == skip->shape) continue;
    TPt3d p;
    if (CornerWithinReach(*e, *corners, F, p)) return true;
  }
  return false;
}

bool NeedsAllowanceExit(int32_t i, trPockShapes& set, int32_t a, const trOpInfo& info, bool check_exit) {
  if (a != 1 || !set.valid_shape(i) || set.shape(i).piece) return false;
  if (ChosenParentIsClass1(i, set) || !HasWallAllowance(info)) return false;
  // With check_exit set, a region that NeedsExitAtStart already covers is turned down, so it is
  // not given two exits.
  return !check_exit || !NeedsExitAtStart(i, set);
}

bool FindForeignPassRecord(trPockShapes& set, const std::set<int32_t>& regions, int32_t& out) {
  out = -1;
  for (const int32_t i : regions) {
    if (!set.valid_shape(i)) continue;
    const trShape& r = set.shape(i);
    for (const trTransition& t : r.children) {
      if (!set.valid_shape(t.shape)) continue;
      const trShape& c = set.shape(t.shape);
      // Only finished children with a record count. The search stops at the first match, with
      // regions in ascending order, so the result is the same from run to run.
      if (c.done && c.pass_record >= 0 && c.pass_record != r.pass_record) {
        out = c.pass_record;
        return true;
      }
    }
  }
  return false;
}

bool InsideRegionBox(trPockShapes& set, const CBox3d& box, double margin) {
  // The test runs only when the number of levels is a multiple of five, and otherwise answers
  // false at once; that spares the box comparisons on the levels between.
  if (set.levels.empty() || set.levels.size() % 5 != 0) return false;
  const trLevShapes& last = set.levels.back();
  for (int32_t i = last.first; i <= last.last; ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& r = set.shape(i);
    CFeature f;
    if (r.has_features() && set.path.get(r.first, f) && IsMotionWithMark(f, 3)) continue;
    if (r.piece || r.nesting_parity == 1) continue;
    const CBox3d& c = r.cached_box(set.path);
    // The box widened by margin must fit inside one region's box: with a margin of 2, a box from x
    // = 10 to 20 needs a region reaching from 8 to 22. Only boxes are compared, so true does not
    // prove that the area lies inside the region's outline.
    if (box.max.x + margin <= c.max.x && box.max.y + margin <= c.max.y && box.min.x - margin >= c.min.x &&
        box.min.y - margin >= c.min.y)
      return true;
  }
  return false;
}
