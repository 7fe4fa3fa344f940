/*
 * Marks the parts of level-1 rings that follow the stock edge and then turns a ring's loop so that
 * no run in material is split by its first and last feature. Stock hits, keyed by ring feature,
 * drive the marking: they are taken in pairs that enclose a run, and each sharp crossing marks
 * outward from it. Turning rewrites the features in place, so hit keys and cached values have to
 * follow. Marking must come first, since it decides which features count as being in material.
 */
#include "toolpaths/pocket/stock_crossings.h"

#include <map>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/reader_positions.h"
#include "toolpaths/pocket/stock_edges.h"
#include "toolpaths/pocket/stock_runs.h"

namespace {

constexpr double kSharpCrossing = 95.0;

// The region feature at key, or the next one (wrapping) when it is not longer than the tolerance.
bool CrossingFeature(trPockShapes& set, const trShape& r, int32_t key, CFeature& f) {
  if (!set.path.get(key, f)) return false;
  if (f.length() > xAccuracy) return true;
  // Only the feature is replaced, not the caller's key, and just one step is taken: the neighbour
  // is accepted whatever its length.
  return set.path.get(key >= r.last ? r.first : key + 1, f);
}

// The angle in degrees between the stock feature's tangent at length t along it and f's start
// tangent; 0 when either has no direction.
double CrossingAngle(const CFeature& stock_feature, double t, const CFeature& f) {
  const double length = stock_feature.length();
  TPt3d a, b;
  // The tangent is asked for by fraction, so t is divided by the length: t = 2 on a feature of
  // length 8 gives 0.25. The 0 returned on failure stays below kSharpCrossing, so such a crossing
  // is never treated as sharp.
  if (length <= 0 || !stock_feature.tangent_at(t / length, a) || !f.tangent_at(0, b)) return 0;
  return VecAngle3dDeg(a, b);
}

bool HasSplitLevel0Parent(trPockShapes& set, const trShape& r) {
  for (const trTransition& t : r.parents) {
    if (!set.valid_shape(t.shape)) continue;
    if (LevelOfShape(t.shape, set.levels) == 0 && set.shape(t.shape).split_source >= 0) return true;
  }
  return false;
}

}  // namespace

void AddCrossingMarks(trPockShapes& set, int32_t r, StockTrimSet& stock, StockTrimSet& second) {
  if (!set.valid_shape(r)) return;
  trShape& region = set.shape(r);
  if (region.stock_hits.empty() || region.stock_hits.size() % 2 != 0) return;
  // A copy, so that the order can be turned and the marking below can change the region without
  // disturbing this loop.
  std::vector<std::pair<int32_t, trHitInfo>> hits(region.stock_hits.begin(), region.stock_hits.end());
  CFeature f;
  // If the first hit's feature already carries mark 2, pairing would start in the wrong gap. Hits
  // at 3, 10, 15 and 20 then become the pairs (10, 15) and (20, 3), the second one wrapping round
  // the ring.
  if (hits.size() > 1 && set.path.get(hits.front().first, f) && IsMotionWithMark(f, 2))
    std::rotate(hits.begin(), hits.begin() + 1, hits.end());
  CPath& boundary = stock.shapes.path;
  for (size_t p = 0; p + 1 < hits.size(); p += 2) {
    for (int side = 0; side < 2; ++side) {
      // Side 0 is the hit that opens the pair's run and is followed backward; side 1 closes it and
      // is followed forward, so both lead away from the run.
      const int32_t key = hits[p + size_t(side)].first;
      const trHitInfo& h = hits[p + size_t(side)].second;
      // Only crossings with a loop of the stock set take part.
      if (!stock.shapes.valid_shape(h.a)) continue;
      CFeature B, S;
      if (!boundary.get(h.b, B)) continue;
      const int32_t source = SourceOfFeature(boundary, h.b);
      // A stock feature without a readable source stands in for its own source.
      if (source < 0 || !boundary.get(source, S)) S = B;
      const bool s_flagged = S.u.std_feat.generated != 0;
      if (B.type == kFeatCircle && S.type == kFeatCircle && s_flagged) {
        // For a circle made from a flagged circle, the marking ends at the ring position nearest
        // the circle's end, and is skipped if that feature already has mark 1.
        if (!CrossingFeature(set, region, key, f) || CrossingAngle(B, h.t, f) <= kSharpCrossing) continue;
        CPockShapeReader reader(set, r);
        int32_t found = 0;
        double parameter = 0;
        if (!NearestReaderPos(reader, B.end(), found, parameter)) continue;
        CFeature g;
        if (!set.path.get(found, g) || IsMotionWithMark(g, 1)) continue;
        if (side == 0) MarkRunBackward(set, r, key, found, parameter, false);
        else MarkRunForward(set, r, key <= region.first ? region.last : key - 1, found, parameter, false);
        continue;
      }
      if (HasSplitLevel0Parent(set, region)) continue;
      if (!CrossingFeature(set, region, key, f)) continue;
      if (f.type == kFeatCircle && f.u.std_feat.corner == 1 && s_flagged) continue;
      if (CrossingAngle(B, h.t, f) <= kSharpCrossing) continue;
      if (side == 0) MarkStockRunBackward(set, r, key <= region.first ? region.last : key - 1, h.b, stock, second);
      else MarkStockRunForward(set, r, key, h.b, stock, second);
    }
  }
}

void AlignRingsToStock(trPockShapes& set, const trLevShapes& range, const std::shared_ptr<CTrimmer>& trimmer) {
  for (int32_t j = range.first; j <= range.last; ++j) {
    if (!set.valid_shape(j) || !set.shape(j).has_features()) continue;
    if (LevelOfShape(j, set.levels) != 1) continue;
    {
      CPockShapeReader reader(set, j);
      if (FindFirstMarked2(reader) < 0) continue;
    }
    // The cast also gives null for an empty trimmer, and the ring is then left as it is.
    auto* stock = dynamic_cast<G2StockTrimmer*>(trimmer.get());
    if (!stock) continue;
    AddCrossingMarks(set, j, stock->inner, stock->outer);
    trShape& r = set.shape(j);
    const int32_t first = r.first, last = r.last, n = last - first + 1;
    CFeature f;
    auto in_material = [&](int32_t i) { return set.path.get(i, f) && IsMotionWithMark(f, 1); };
    // Unless both end features have mark 1, no marked run passes over the loop's seam and there is
    // nothing to turn.
    if (!in_material(first) || !in_material(last)) continue;
    int32_t l = 0;
    int32_t i = last;
    // Counts the run backward from last. The bound lets l reach n + 1, which happens only when the
    // whole ring is in material.
    while (in_material(i) && l <= n) {
      ++l;
      i = i <= first ? last : i - 1;
    }
    if (l > n) {
      r.stock_hits.clear();
      return;
    }
    // With features 10 to 19 and 17 to 19 in material, l is 3 and e is 17, so the new order is 17,
    // 18, 19, 10 to 16.
    const int32_t e = i >= last ? first : i + 1;
    std::vector<CFeature> loop;
    loop.reserve(size_t(n));
    for (int32_t k = 0, m = e; k < n; ++k, m = m >= last ? first : m + 1) {
      set.path.get(m, f);
      loop.push_back(f);
    }
    for (int32_t k = 0; k < n; ++k) set.path.put(first + k, loop[size_t(k)]);
    std::map<int32_t, trHitInfo> moved;
    // Hits move with their features: in that example key 17 becomes 10 + (3 + 7) % 10 = 10 and key
    // 12 becomes 15. A second map is needed because a new key may equal one not yet moved.
    for (auto& [k, hit] : r.stock_hits) moved.emplace(first + (l + k - first) % n, hit);
    r.stock_hits.swap(moved);
    // The cached box and centroid were worked out before the features were rewritten, so they are
    // marked as not valid.
    r.box_valid = 0;
    r.centroid_valid = 0;
  }
}
