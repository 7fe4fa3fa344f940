/*
 * Searches the shape graph and the split map of a pocket for the place where a walk goes on,
 * answering with a shape index, or -1 when nothing fits. Shapes refer to each other by index
 * through their parent and child transitions, and a transition with state -1 counts as released.
 * The two trimmer searches share one stepping routine and differ in direction only. They leave
 * visited marks in the split map, so what a call returns depends on the calls made before it.
 */
#include "toolpaths/pocket/region_visits.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/pockets/pocket_shapes.h"

namespace {

bool Contains(const std::vector<int32_t>& list, int32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

bool IsOpen(const trShape& s) { return s.piece != 0; }

// A negative walk_group means no start has been chosen yet; the region walk then chooses one at
// the first feature.
bool HasStart(const trShape& s) { return s.walk_group >= 0; }

// The entries of the split map on one stock trimmer, ordered by their place along it.
std::vector<LinkSplit*> TrimmerEntries(LinkSplitMap& splits, const trHitInfo& hit) {
  // These point into the caller's map, so a visited mark set through them outlasts the call; they
  // must not be kept once entries are added or removed.
  std::vector<LinkSplit*> out;
  for (LinkSplit& e : splits)
    if (e.hit.a == hit.a) out.push_back(&e);
  // The entry (b 2, t 0.9) sorts before (b 3, t 0.1): t only decides between entries with equal b.
  std::stable_sort(out.begin(), out.end(), [](const LinkSplit* x, const LinkSplit* y) {
    return x->hit.b != y->hit.b ? x->hit.b < y->hit.b : x->hit.t < y->hit.t;
  });
  return out;
}

int32_t TrimmerStep(trPockShapes& set, const std::vector<int32_t>& list, int32_t r, LinkSplitMap& splits,
                    bool strict, bool forwards) {
  if (!set.valid_shape(r)) return -1;
  const trShape& region = set.shape(r);
  int32_t at = region.first;
  if (!forwards) {
    // The closing hit is keyed one past the last feature and wraps at the end of the loop the
    // piece was split from. With a source of 10 to 19, a piece of 15 to 19 looks up 20, which
    // becomes 10.
    at = region.last + 1;
    if (set.valid_shape(region.split_source) && at > set.shape(region.split_source).last)
      at = set.shape(region.split_source).first;
  }
  const auto hit = region.stock_hits.find(at);
  if (hit == region.stock_hits.end()) return -1;
  std::vector<LinkSplit*> entries = TrimmerEntries(splits, hit->second);
  const int32_t n = int32_t(entries.size());
  int32_t start = -1;
  // The hit is matched by exact value, without a tolerance, so the region and the map must hold
  // the same numbers.
  for (int32_t k = 0; k < n; ++k)
    if (entries[size_t(k)]->hit.b == hit->second.b && entries[size_t(k)]->hit.t == hit->second.t) {
      start = k;
      break;
    }
  if (start < 0) return -1;
  // The mark stays even when the step goes on to return -1.
  entries[size_t(start)]->visited = 1;
  int32_t k = start;
  for (;;) {
    // The entries form a ring: with four of them, going backwards from 0 gives 3. A lone entry
    // comes straight back to itself and yields -1.
    k = forwards ? (k + 1) % n : (k + n - 1) % n;
    if (k == start) return -1;
    if (!entries[size_t(k)]->visited) break;
    if (strict) return -1;
  }
  const LinkSplit& e = *entries[size_t(k)];
  // The first entry that stops the loop decides alone; if its side or its shape does not fit, no
  // later entry is tried.
  const bool wanted = forwards ? e.side == 256 : e.side == 0;
  return wanted && Contains(list, e.shape) ? e.shape : -1;
}

}  // namespace

int32_t FirstPieceTransitionTarget(const trPockShapes& set, int32_t g, const std::vector<trTransition>& list) {
  if (!set.valid_shape(g)) return -1;
  const std::vector<int32_t>& pieces = set.shapes[size_t(g)]->runs;
  if (pieces.empty()) return -1;
  // Two passes let a piece without a start win over an earlier one that has a start: with 4
  // started and 6 not, the list 4, 6 gives 6.
  for (const trTransition& t : list)
    if (Contains(pieces, t.shape) && set.valid_shape(t.shape) && !HasStart(*set.shapes[size_t(t.shape)]))
      return t.shape;
  for (const trTransition& t : list)
    if (Contains(pieces, t.shape)) return t.shape;
  return -1;
}

int32_t NextOpenChild(trPockShapes& set, int32_t v) {
  if (!set.valid_shape(v)) return -1;
  // Looks for siblings: the first open child, not yet done, under the unreleased parents of the
  // given shape.
  auto other_open_child = [&](const trShape& of, int32_t except) {
    for (const trTransition& p : of.parents) {
      if (p.state == -1 || !set.valid_shape(p.shape)) continue;
      for (const trTransition& c : set.shape(p.shape).children) {
        if (c.shape == except || !set.valid_shape(c.shape)) continue;
        const trShape& x = set.shape(c.shape);
        if (IsOpen(x) && !x.done) return c.shape;
      }
    }
    return int32_t(-1);
  };
  const trShape& region = set.shape(v);
  for (const trTransition& t : region.children) {
    if (!set.valid_shape(t.shape)) continue;
    const trShape& c = set.shape(t.shape);
    if (c.done || !IsOpen(c)) continue;
    if (IsOpen(region)) return t.shape;
    // A closed region leaves a child alone while one of that child's parents is unreleased, and
    // tries the child's siblings instead. An open region takes the child without this test.
    const bool taken = std::any_of(c.parents.begin(), c.parents.end(), [](const trTransition& p) { return p.state != -1; });
    if (!taken) return t.shape;
    const int32_t other = other_open_child(c, t.shape);
    if (other >= 0) return other;
  }
  return other_open_child(region, v);
}

int32_t NextTrimmerRegion(trPockShapes& set, const std::vector<int32_t>& list, int32_t r, LinkSplitMap& splits,
                          bool strict) {
  return TrimmerStep(set, list, r, splits, strict, false);
}

int32_t NextTrimmerRegionAt(trPockShapes& set, const std::vector<int32_t>& list, int32_t r, LinkSplitMap& splits,
                            bool strict) {
  return TrimmerStep(set, list, r, splits, strict, true);
}

bool SplitSourceHasFeature(trPockShapes& set, int32_t r, const CFeature& a) {
  if (set.levels.empty()) return false;
  const trLevShapes level = set.levels.front();
  const TPt3d as = a.start(), ae = a.end();
  for (int32_t i = level.first; i <= level.last; ++i) {
    if (!set.valid_shape(i) || set.shape(i).split_source != r || !set.shape(i).has_features()) continue;
    CFeature f;
    // Start is compared with start and end with end, so the same line run in reverse does not
    // match.
    for (int32_t k = set.shape(i).first; k <= set.shape(i).last; ++k)
      if (set.path.get(k, f) && SamePoint3d(f.start(), as) && SamePoint3d(f.end(), ae)) return true;
  }
  return false;
}

bool IsFillWithSoleBoss(trPockShapes& set, int32_t a, int32_t b) {
  if (!set.valid_shape(a) || !set.valid_shape(b)) return false;
  const trShape& A = set.shape(a);
  const trShape& B = set.shape(b);
  if (A.wall_class != 1 || A.nesting_parity != 0 || B.wall_class != 2 || B.nesting_parity != 1) return false;
  if (A.children.empty() || B.parents.size() != 1) return false;
  const int32_t b_parent = B.parents.front().shape;
  for (const trTransition& t : A.children) {
    if (!set.valid_shape(t.shape)) continue;
    const trShape& c = set.shape(t.shape);
    // An open piece cut from A itself rules the pair out, whatever its wall class.
    if (c.piece && c.split_source == a) return false;
    // A second island among A's children ends the test, unless it is B or the shape B hangs from.
    if (t.shape != b_parent && t.shape != b && c.wall_class == 2 && c.nesting_parity == 1) return false;
  }
  return true;
}
