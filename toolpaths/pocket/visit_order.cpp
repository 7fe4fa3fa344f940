/*
 * Decides in which order the regions of an offset pocket are visited. ChooseTransition gives one
 * region its entry, lets WalkTransitions spread it and numbers what was reached, then starts
 * parents from their children until nothing more can start. The numbers are kept in link_state[1]
 * of the shapes and rise across all walks, while link_state[0] holds the separate reachability
 * state used to link regions the order could not join. Transitions must be placed before
 * numbering, since the numbering follows chosen parents and sorts children by their stored points.
 */
#include "toolpaths/pocket/visit_order.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/region_visits.h"
#include "toolpaths/pocket/transition_walk.h"

namespace {

bool InRange(int32_t f, const trShape& s) { return s.has_features() && f >= s.first && f <= s.last; }
bool IsOpen(const trShape& s) { return s.piece != 0; }
bool HasStart(const trShape& s) { return s.walk_group >= 0; }
// 0 means not numbered yet, and kVisitOnBehalf marks a region that waits for its parent to be
// numbered first.
int32_t Visit(const trShape& s) { return s.link_state[1]; }

CFeature Read(trPockShapes& set, int32_t i) {
  CFeature f;
  set.path.get(i, f);
  return f;
}

TPt3d Nearest(const CFeature& asker, const CFeature& on, const TPt3d& p) {
  TPt3d q;
  NearestPointOnFeature(asker, on, p, q);
  return q;
}

// The last feature of u (down to its first) whose source lies in g; u's first at the latest.
int32_t LastFeatureFrom(trPockShapes& set, const trShape& u, const trShape& g) {
  for (int32_t f = u.last; f >= u.first; --f)
    if (InRange(SourceOfFeature(set.path, f), g)) return f;
  return u.first;
}

// Numbering resumes from this value, so regions numbered 1 to 3 by earlier walks are followed by
// 4. The waiting mark is not a number and is left out.
int32_t HighestVisit(trPockShapes& set) {
  int32_t n = 0;
  for (int32_t r = 0; r < set.count(); ++r)
    if (set.valid_shape(r) && Visit(set.shape(r)) != kVisitOnBehalf) n = std::max(n, Visit(set.shape(r)));
  return n;
}

// The order matters: the walk chooses the parents, children and points that the numbering then
// reads.
void WalkAndNumber(int32_t r, trPockShapes& set) {
  TransitionWalkRecords records;
  WalkTransitions(r, 1, set, records);
  if (IsOpCreationAborted()) return;
  int32_t counter = HighestVisit(set);
  NumberRegionsUpward(r, set, counter);
}

// Sets u's start from m, the region below it that has one. True when u got a start.
bool StartFromChild(trPockShapes& set, int32_t m, int32_t u, trTransition& t) {
  // The result is whether u ends up with a group. t is the caller's copy of m's parent transition,
  // and a feature found here goes back through it.
  trShape& M = set.shape(m);
  trShape& U = set.shape(u);
  const int32_t m_level = LevelOfShape(m, set.levels);
  // The joint is already placed, so the point on u is read from u's own transition to m and
  // becomes u's entry. Nothing is searched.
  if (t.feature >= 0) {
    const int32_t k = ChildTransitionTo(u, set.shapes, m);
    if (k < 0) return false;
    const trTransition mirror = U.children[size_t(k)];
    const int32_t G = mirror.feature;
    U.walk_group = FindSourceOnLevelOne(G, m_level, set);
    const int32_t h = HolderOfSource(set, SourceOfFeature(set.path, G), U.parents);
    if (h >= 0) SetChosenParent(set, u, h, G, mirror.point());
    return HasStart(U);
  }
  // Between closed regions u waits for the right child: the one with the highest number, or the
  // lowest when u is mostly material. With children numbered 2 and 5 and u not mostly material,
  // child 2 is refused and child 5 starts it.
  if (!IsOpen(M) && !IsOpen(U)) {
    const bool reversed = IsMostlyMaterial(U);
    for (const trTransition& c : U.children) {
      if (!set.valid_shape(c.shape)) continue;
      const int32_t v = Visit(set.shape(c.shape));
      if (reversed ? v < Visit(M) : v > Visit(M)) return false;
    }
  }
  if (IsOpen(U)) {
    U.walk_group = FindSourceOnLevelOne(U.first, m_level - 1, set);
    const int32_t g = HolderOfSource(set, SourceOfFeature(set.path, U.first), U.parents);
    if (g < 0) return HasStart(U);
    int32_t f = U.first;
    TPt3d point = Read(set, f).start();
    // An open region in an open holder is entered at its start. In a closed holder the joint is
    // the end of its last feature offset from that holder.
    if (!IsOpen(set.shape(g))) {
      f = LastFeatureFrom(set, U, set.shape(g));
      point = Read(set, f).end();
    }
    SetChosenParent(set, u, g, f, point);
    return HasStart(U);
  }
  // u closed: a feature of m offset from u whose link chain holds.
  auto candidate = [&](int32_t f) {
    const int32_t src = SourceOfFeature(set.path, f);
    return InRange(src, U) && FollowLinkChain(src, u, m_level - 1, set, false);
  };
  const int32_t I = ChosenParentFeature(set.shapes, m);
  int32_t chosen = -1;
  TPt3d point;
  const int32_t n = M.last - M.first + 1;
  if (n <= 0) return false;
  // With material on the same side the search runs backwards from m's entry and wraps round: for
  // features 10 to 13 and entry 11 it tries 11, 10, 13, 12. The joint is the end of the feature
  // found.
  if (IsMostlyMaterial(M) == IsMostlyMaterial(U)) {
    int32_t f = InRange(I, M) ? I : M.last;
    for (int32_t k = 0; k < n && chosen < 0; ++k, f = f == M.first ? M.last : f - 1)
      if (candidate(f)) chosen = f;
    if (chosen >= 0) point = Read(set, chosen).end();
  } else {
    // With material on opposite sides the search runs forwards and the entry feature comes after
    // those behind it: for features 10 to 13 and entry 11 it tries 12, 13, 11, 10.
    for (int32_t f = (InRange(I, M) ? I + 1 : M.first); f <= M.last && chosen < 0; ++f)
      if (candidate(f)) chosen = f;
    if (chosen < 0 && InRange(I, M) && candidate(I)) chosen = I;
    for (int32_t f = M.first; f <= M.last && chosen < 0; ++f)
      if (candidate(f)) chosen = f;
    if (chosen >= 0) point = Read(set, chosen).start();  // the end of the reversed feature
  }
  if (chosen < 0) return false;
  t.feature = chosen;
  t.set_point(point);
  // G is the feature of u that the chosen one was offset from, and the joint is projected onto it
  // to give u's own entry point.
  const int32_t G = SourceOfFeature(set.path, chosen);
  U.walk_group = FindSourceOnLevelOne(G, LevelOfShape(u, set.levels), set);
  const int32_t h = HolderOfSource(set, SourceOfFeature(set.path, G), U.parents);
  const CFeature gf = Read(set, G);
  const TPt3d at = Nearest(Read(set, chosen), gf, point);
  if (h >= 0) SetChosenParent(set, u, h, G, at);
  if (IsMostlyMaterial(U)) SetChosenChild(set, u, m, G, at);
  // A holder that is mostly material also gets its child transition to u, one source step further
  // out.
  if (h >= 0 && IsMostlyMaterial(set.shape(h))) {
    const int32_t hs = SourceOfFeature(set.path, G);
    SetChosenChild(set, h, u, hs, Nearest(gf, Read(set, hs), at));
  }
  return HasStart(U);
}

}  // namespace

// a is a feature of region i and p the point on it where the tool comes in. The return value is 0
// on every path, also after an abort.
int32_t ChooseTransition(int32_t i, trPockShapes& set, int32_t a, const TPt3d& p, int32_t b) {
  if (!set.valid_shape(i)) return 0;
  trShape& R = set.shape(i);
  R.walk_group = FindSourceOnLevelOne(a, b, set);
  const int32_t src = SourceOfFeature(set.path, a);
  const int32_t g = HolderOfSource(set, src, R.parents);
  if (g >= 0) {
    // The given feature and point hold unless an open region sits in a closed holder; then the end
    // of its last feature from that holder is used.
    if (!IsOpen(R) || IsOpen(set.shape(g))) {
      SetChosenParent(set, i, g, a, p);
    } else {
      const int32_t f = LastFeatureFrom(set, R, set.shape(g));
      SetChosenParent(set, i, g, f, Read(set, f).end());
    }
    if (IsMostlyMaterial(set.shape(g)) && src >= 0)
      SetChosenChild(set, g, i, src, Nearest(Read(set, a), Read(set, src), p));
  }
  WalkAndNumber(i, set);
  if (IsOpCreationAborted()) return 0;

  // Carry starts upwards until a sweep finds nothing more to start.
  for (bool changed = true; changed;) {
    changed = false;
    // Deeper levels go first, so a start found there can move up through several levels within one
    // sweep.
    for (int32_t level = int32_t(set.levels.size()) - 1; level >= 1; --level) {
      const trLevShapes range = set.levels[size_t(level)];
      for (int32_t m = range.first; m <= range.last; ++m) {
        if (!set.valid_shape(m) || set.shape(m).done || !HasStart(set.shape(m))) continue;
        for (size_t k = 0; k < set.shape(m).parents.size(); ++k) {
          const int32_t u = set.shape(m).parents[k].shape;
          if (!set.valid_shape(u)) continue;
          const trShape& U = set.shape(u);
          // Parents that are done, already started, split into pieces or unable to take m as a
          // child are passed over.
          if (U.done || HasStart(U) || !U.runs.empty() || !set.CanTakeChild(m, u)) continue;
          // StartFromChild works on a copy, which is written back even when u did not start, so a
          // joint found on the way is kept.
          trTransition t = set.shape(m).parents[k];
          const bool started = StartFromChild(set, m, u, t);
          if (k < set.shape(m).parents.size()) {
            set.shape(m).parents[k].feature = t.feature;
            set.shape(m).parents[k].set_point(t.point());
          }
          if (!started) continue;
          changed = true;
          WalkAndNumber(u, set);
          if (IsOpCreationAborted()) return 0;
        }
      }
    }
  }
  return 0;
}

void NumberRegionsUpward(int32_t a, trPockShapes& set, int32_t& counter) {
  NumberRegionsAlongLoop(a, set, counter);
  // The guard limits the climb to the number of regions, which ends it even if chosen parents form
  // a ring.
  for (int32_t x = a, guard = 0; guard < set.count(); ++guard) {
    if (IsOpCreationAborted()) return;
    const int32_t p = ChosenParentTarget(set.shapes, x);
    if (!set.valid_shape(p)) return;
    const int32_t level = LevelOfShape(p, set.levels);
    const trShape& P = set.shape(p);
    // Level 0 ends the climb, and so does a class 1 region on level 1 unless it has
    // fewest_offsets.
    if (!(level > 1 || (level == 1 && (P.wall_class != 1 || P.fewest_offsets)))) return;
    NumberRegionsAlongLoop(p, set, counter);
    x = p;
  }
}

void NumberRegionsAlongLoop(int32_t r, trPockShapes& set, int32_t& counter) {
  if (!set.valid_shape(r)) return;
  {
    const trShape& R = set.shape(r);
    // A region is numbered once, and a split region not at all, since its pieces carry the
    // numbers.
    if (Visit(R) != 0 || !R.runs.empty()) return;
  }
  const int32_t q = ChosenParentTarget(set.shapes, r);
  // When r is the chosen child of an unnumbered parent, the parent goes first. The temporary mark
  // keeps that nested call from taking r as pending and coming back here. Example: from counter 0,
  // with a childless sibling c, q gets 1, c gets 2 and r gets 3.
  if (set.valid_shape(q) && Visit(set.shape(q)) == 0 && ChosenChildTarget(set.shapes, q) == r) {
    const trShape& Q = set.shape(q);
    const int32_t level = LevelOfShape(q, set.levels);
    const bool top = Q.wall_class == 1 ? level <= 1 : level == 0;
    if (!top) {
      set.shape(r).link_state[1] = kVisitOnBehalf;
      NumberRegionsAlongLoop(q, set, counter);
    }
  }
  set.shape(r).link_state[1] = ++counter;

  auto pending_child = [&](int32_t c) {
    return set.valid_shape(c) && Visit(set.shape(c)) == 0 && set.shape(c).runs.empty();
  };
  auto pending_count = [&] {
    int32_t n = 0;
    for (const trTransition& t : set.shape(r).children) n += pending_child(t.shape) ? 1 : 0;
    return n;
  };
  auto number_last = [&] {
    for (const trTransition& t : set.shape(r).children)
      if (pending_child(t.shape)) {
        NumberRegionsAlongLoop(t.shape, set, counter);
        return;
      }
  };
  // A single child needs no position along the loop, so it is numbered even if its transition has
  // no feature yet.
  int32_t pending = pending_count();
  if (pending == 1) number_last();
  if (pending <= 1) return;

  // Along the loop from the entry: the child whose transition point comes first on the rest of
  // each feature is numbered next.
  const trShape& R0 = set.shape(r);
  if (!R0.has_features()) return;
  // The walk runs against the stored direction where the region is mostly material, so each
  // feature is reversed before its parameters are measured.
  const bool backwards = IsMostlyMaterial(R0);
  const double e = 0.0002 * xAccuracy;
  // The walk begins at the region's entry, or at its first feature when the entry is not one of
  // its own.
  int32_t f = InRange(ChosenParentFeature(set.shapes, r), R0) ? ChosenParentFeature(set.shapes, r) : R0.first;
  TPt3d from = set.valid_shape(q) ? ChosenParentPoint(set.shapes, r) : Read(set, f).start();
  bool first = true;
  int32_t wraps = 0;
  for (int32_t guard = 0; guard < 4 * (R0.last - R0.first + 2) + 4 * pending + 8; ++guard) {
    CFeature feature = Read(set, f);
    if (backwards) feature.reverse();
    const double t0 = first ? ParamOfPoint(from, feature) : 0.0;
    bool pass_over = false;
    // An entry at the very end of a feature leaves nothing ahead on it, so the feature is passed
    // over. A full circle is exempt, because its end is also its start and the whole turn is still
    // to come.
    if (first) {
      const TPt3d end = feature.end();
      const bool full_circle = feature.type == kFeatCircle && std::fabs(feature.start().x - end.x) <= xAccuracy &&
                               std::fabs(feature.start().y - end.y) <= xAccuracy;
      pass_over = !full_circle && std::fabs(end.x - from.x) <= e && std::fabs(end.y - from.y) <= e &&
                  std::fabs(end.z - from.z) <= e;
    }
    int32_t best = -1;
    double best_t = 2;
    if (!pass_over) {
      for (const trTransition& t : set.shape(r).children) {
        if (t.feature != f || !pending_child(t.shape)) continue;
        const int where = LocateOnFeatureTol(feature, t.point(), e, false);
        if (where == kLocOutside) continue;
        // Points at the ends are set to exactly 0 or 1, so rounding does not put them before the
        // start or past the end.
        const double tt = where == kLocAtStart ? 0.0 : where == kLocAtEnd ? 1.0 : ParamOfPoint(t.point(), feature);
        // Children behind the current position wait for the next pass: entering at 0.5 with
        // children at 0.3 and 0.7 takes 0.7 now and 0.3 after the loop has wrapped.
        if (tt < t0 - 1e-9) continue;
        // Between open regions the first fitting child in list order is taken, without comparing
        // positions.
        if (IsOpen(set.shape(r)) && IsOpen(set.shape(t.shape))) {
          best = t.shape;
          best_t = tt;
          break;
        }
        if (tt < best_t) {
          best = t.shape;
          best_t = tt;
        }
      }
    }
    if (best >= 0) {
      NumberRegionsAlongLoop(best, set, counter);
      // The last one left is numbered at once, which also covers a child whose transition could
      // not be found on the loop.
      if (--pending == 1) {
        number_last();
        return;
      }
      if (pending <= 0) return;
      if (best_t < 1.0 - 1e-9) {
        // Go on along the same feature from the chosen point.
        from = feature.point_at(best_t);
        first = true;
        continue;
      }
    }
    first = false;
    // Step to the next feature along the walk, counting the passes over the loop's end.
    if (!backwards) {
      if (f == R0.last) {
        f = R0.first;
        // A second wrap is needed because the walk may begin in the middle of a feature; the first
        // wrap leads back to the part before the entry.
        if (++wraps == 2) return;
      } else {
        ++f;
      }
    } else {
      if (f == R0.first) {
        f = R0.last;
        if (++wraps == 2) return;
      } else {
        --f;
      }
    }
  }
}

// link_state[0] is 0 for reachable, 1 for not reachable, 2 for still to be tested and 3 for being
// tested. 0 and 1 are taken as final answers, so a caller that wants a fresh test must set 2
// first. A negative n makes the level be looked up.
bool RegionReachable(int32_t i, int32_t n, trPockShapes& set) {
  if (!set.valid_shape(i)) return false;
  trShape& R = set.shape(i);
  if (R.link_state[0] == 0 || R.link_state[0] == 3) return true;
  if (R.link_state[0] == 1) return false;
  auto unreachable = [&] {
    set.shape(i).link_state[0] = 1;
    return false;
  };
  if (R.nesting_parity != 1 || !R.runs.empty()) return unreachable();
  if (R.wall_class == 1) {
    if ((n < 0 ? LevelOfShape(i, set.levels) : n) == 1) return unreachable();
  } else if (n == 1 && IsOpen(R)) {
    return unreachable();
  }
  // State 3 is set before the recursion, so a region met again through its children's parents
  // counts as reachable for now and the recursion ends.
  R.link_state[0] = 3;
  const std::vector<trTransition> children = R.children;
  // Every child must pass the island test, and all of its other parents must be reachable too; one
  // failure makes this region unreachable.
  for (const trTransition& c : children) {
    if (!set.valid_shape(c.shape) || !set.shape(c.shape).runs.empty()) continue;
    if (!IsEvenUnderIslands(set.shapes, c.shape)) return unreachable();
    const std::vector<trTransition> parents = set.shape(c.shape).parents;
    for (const trTransition& p : parents) {
      if (!set.valid_shape(p.shape) || set.shape(p.shape).link_state[0] == 3) continue;
      if (!RegionReachable(p.shape, -1, set)) return unreachable();
    }
  }
  set.shape(i).link_state[0] = 0;
  return true;
}

// At most one link is made per call, because each link changes the graph the states were computed
// on. An interrupt sets the abort flag and returns false, so the caller has to check the flag to
// tell the two apart.
bool LinkFirstUnreachable(int32_t i, int32_t n, trPockShapes& set, const trOpInfo& info) {
  if (n < 0 || size_t(n) >= set.levels.size()) return false;
  const trLevShapes range = set.levels[size_t(n)];
  CProcInterrupter stop;
  for (int32_t r = range.first; r <= range.last; ++r) {
    if (stop.IsInterrupted()) {
      SetOpCreationAborted(true);
      return false;
    }
    if (!set.valid_shape(r)) continue;
    const trShape& x = set.shape(r);
    if (x.link_state[0] == 1 && x.runs.empty() && LinkRegions(i, r, n, set, info)) return true;
  }
  return false;
}

void LinkUnreachableRegions(trPockShapes& set, const trOpInfo& info) {
  // Levels are handled from the deepest up to level 1; level 0 is not linked.
  for (int32_t level = int32_t(set.levels.size()) - 1; level >= 1; --level) {
    const trLevShapes range = set.levels[size_t(level)];
    // Each round recomputes the states and adds one link at most. The bound allows one round more
    // than the level has regions.
    for (int32_t guard = 0; guard <= range.last - range.first + 1; ++guard) {
      for (int32_t j = range.first; j <= range.last; ++j) {
        // Results of 0 from the last round or from a recursion go back to 2, as RegionReachable
        // would otherwise return them untested. Regions before j keep the result just found.
        for (int32_t k = j; k <= range.last; ++k)
          if (set.valid_shape(k) && set.shape(k).link_state[0] == 0) set.shape(k).link_state[0] = 2;
        RegionReachable(j, level, set);
      }
      if (IsOpCreationAborted()) return;
      bool linked = false;
      for (int32_t i = range.first; i <= range.last && !linked; ++i)
        if (set.valid_shape(i) && set.shape(i).link_state[0] == 0) linked = LinkFirstUnreachable(i, level, set, info);
      if (!linked) break;
    }
  }
}

// Takes regions with fewest_offsets below level 1 out of the graph and hangs their children
// directly on the level 1 regions above. Example: in the chain 1, 2, 3, 4 with region 1 on level 1
// and 3 so marked, 2 and 3 become done and 4 gets 1 as parent, provided a feature of 4 has its
// source in 1.
void RelinkFewestOffsetChildren(trPockShapes& set) {
  for (int32_t level = int32_t(set.levels.size()) - 1; level >= 0; --level) {
    const trLevShapes range = set.levels[size_t(level)];
    for (int32_t d = range.first; d <= range.last; ++d) {
      if (!set.valid_shape(d) || !set.shape(d).fewest_offsets || set.shape(d).done) continue;
      if (LevelOfShape(d, set.levels) <= 1) continue;
      std::vector<int32_t> first_ring;
      // Each entry pairs a region with the child it was reached from, which is needed to cut the
      // right transition at level 1.
      std::deque<std::pair<int32_t, int32_t>> queue{{d, d}};
      std::vector<uint8_t> seen(size_t(set.count()), 0);
      while (!queue.empty()) {
        // Plain variables: the lambda below captures `from`, and a structured binding cannot
        // be captured by the older compilers of the fuzz build.
        const int32_t x = queue.front().first;
        const int32_t from = queue.front().second;
        queue.pop_front();
        if (!set.valid_shape(x)) continue;
        // This comes before the seen test, so a level 1 region reached through several children
        // loses the transition to each of them but is listed once.
        if (LevelOfShape(x, set.levels) == 1) {
          auto& children = set.shape(x).children;
          children.erase(std::remove_if(children.begin(), children.end(),
                                        [&](const trTransition& t) { return t.shape == from; }),
                         children.end());
          if (std::find(first_ring.begin(), first_ring.end(), x) == first_ring.end()) first_ring.push_back(x);
          continue;
        }
        if (seen[size_t(x)]) continue;
        seen[size_t(x)] = 1;
        set.shape(x).done = 1;
        for (const trTransition& t : set.shape(x).parents) queue.push_back({t.shape, x});
      }
      const std::vector<trTransition> children = set.shape(d).children;
      for (const trTransition& ct : children) {
        const int32_t c = ct.shape;
        if (!set.valid_shape(c)) continue;
        std::vector<trTransition> rebuilt;
        for (const trTransition& pt : set.shape(c).parents) {
          if (pt.shape != d) {
            rebuilt.push_back(pt);
            continue;
          }
          // The removed parent is replaced by each level 1 region that a feature of c was offset
          // from. If none fits, the transition is simply dropped.
          for (int32_t r : first_ring) {
            const trShape& ring = set.shape(r);
            const trShape& C = set.shape(c);
            bool from_ring = false;
            for (int32_t f = C.first; f <= C.last && !from_ring; ++f)
              from_ring = InRange(SourceOfFeature(set.path, f), ring);
            if (!from_ring) continue;
            // Feature -1 marks the new pair as unplaced, so a later WalkTransitions works out its
            // joint.
            rebuilt.push_back({r, -1, -1, 0, 0, 0});
            set.shape(r).children.push_back({c, -1, -1, 0, 0, 0});
          }
        }
        set.shape(c).parents = std::move(rebuilt);
      }
    }
  }
}
