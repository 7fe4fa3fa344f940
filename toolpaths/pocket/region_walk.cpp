/*
 * Writes the cutting moves of one pocket region into a buffer and recurses into neighbouring
 * regions where its loop crosses to them. Each region being walked has a frame on a shared stack:
 * a feature is read, cut at a crossing, written up to the cut, and its rest is taken up again
 * after the nested walk returns. Done flags and walk states in the shape set carry progress
 * between the nested walks, and a file-wide pair of indices stops two regions from handing over to
 * each other without end. Leftover loops from cleanup are worked in as excursions from the same
 * path.
 */
#include "toolpaths/pocket/region_walk.h"

#include "geometry/arc_measures.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/pocket_geometry.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/cleanup_moves.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/pass_cuts.h"
#include "toolpaths/pocket/pass_moves.h"
#include "toolpaths/pocket/link_routing.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_copies.h"
#include "toolpaths/pocket/region_methods.h"
#include "toolpaths/pocket/region_visits.h"
#include "toolpaths/pocket/shape_checkers.h"
#include "toolpaths/pocket/stock_edges.h"
#include "toolpaths/pocket/visit_order.h"

void AddTraverseLink(int32_t kind, CPath& path, const TPt3d& from, const TPt3d& to, bool draw) {
  ApproachMove(kind, path, from, to, draw);
}

int32_t TrimBreakLinkKind(int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to, const trHitInfo& hit) {
  if (option == 0) return kTraverseRetract;
  // Any option other than 0, 1 and 2 gives -1, for which AddTrimBreakLink writes no move at all.
  if (option != 1 && option != 2) return -1;
  // Option 1 makes a direct move a rapid and otherwise retracts; option 2 makes it a feed and
  // otherwise uses the caller's fallback.
  const int32_t not_direct = option == 1 ? kTraverseRetract : fallback;
  auto* g2 = dynamic_cast<G2StockTrimmer*>(hit.trimmer.get());
  if (!g2 || !g2->inner.shapes.valid_shape(hit.a)) return not_direct;
  trPockShapes& stock = g2->inner.shapes;
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(from);
  line.set_end(to);
  {
    CPockShapeReader shape(stock, hit.a);
    // This test has to come before the midpoint test: once the line is known not to cross the
    // loop, one point of it tells the side of the whole line.
    if (CrossesLoop(line, shape)) return not_direct;
  }
  TPt3d mid;
  MidPoint3d(mid, from, to);
  CPockShapeReader shape(stock, hit.a);
  bool on = false;
  const bool outside = PointOutsideLoop(mid, shape, on);
  if (on) return not_direct;  // undecided: the safe move
  const bool island = stock.shape(hit.a).nesting_parity == 1;
  // The move stays on the stock's side of the break: inside an outer stock shape, outside an island.
  if (outside == island) return option == 1 ? kTraverseRapid : kTraverseFeed;
  return not_direct;
}

void AddTrimBreakLink(CPath& path, int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to,
                      const trHitInfo& hit) {
  const int32_t kind = TrimBreakLinkKind(fallback, option, from, to, hit);
  if (kind >= 0) AddTraverseLink(kind, path, from, to, false);
}

// ---- The region loop walk ----

namespace {

// The (region, first open child) pair of the previous walk.
int32_t gGuardRegion = -1;
// Both indices outlive the walk that set them, and nested walks overwrite them.
int32_t gGuardChild = -1;

bool IsOpenRegion(const trShape& s) { return s.piece != 0; }

// This is a box test that ignores z: with t at 0.001, offsets of 0.0009 in both x and y pass
// although the points are about 0.0013 apart.
bool NearXY(const TPt3d& a, const TPt3d& b, double t) { return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t; }

// Arcs need their own treatment because coinciding ends can mean a full circle and not an empty
// feature.
bool IsArcType(int32_t type) { return type == kFeatCircle || type == kFeatArcThread; }

// Rules applied to a feature that starts (or ends) where the walk says: arcs get their centre
// back, and an open arc whose ends now coincide is a line.
void SettleFeature(CFeature& f, bool open_arc) {
  // The centre is recalculated before the type may change, and only for circles; on a negative
  // result the old centre stays. A full circle passed with open_arc false keeps its type although
  // its ends coincide.
  if (f.type == kFeatCircle) {
    trCircleGeo arc = FeatureCircleGeo(f);
    if (ArcRecalcCenter(arc) >= 0) SetFeatureCentre(f, arc.centre);
  }
  if (open_arc && NearXY(f.start(), f.end(), xAccuracy))
    f.set_type(f.type == kFeatArcThread ? kFeatThread : kFeatLine);
}

// Steps round the region as a ring: in a region of 10 to 14, forwards from 14 gives 10 and
// backwards from 10 gives 14.
int32_t NextIndex(const trShape& r, int32_t i, bool backwards) {
  if (backwards) return i <= r.first ? r.last : i - 1;
  return i >= r.last ? r.first : i + 1;
}

void WriteMotion(CPath& path, CPocketBuffer& buffer) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && IsMoveElemKind(f.type)) buffer.add(f);
}

bool HasMotion(CPath& path) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && IsMoveElemKind(f.type)) return true;
  return false;
}

// The area a cleanup move cleared joins the walk's cleared regions, when the move has motion and
// the leftover loop, read on from the entry, comes from the rings of level 1 or the boundary.
void AddClearedRegion(CPathRgn* cleared, CleanupRegionSet& cleanup, const CleanupRef& ref, trPockShapes& set,
                      CPath& move) {
  if (!cleared || !HasMotion(move) || set.levels.size() < 2) return;
  const trLevShapes& level1 = set.levels[1];
  if (!set.valid_shape(level1.last)) return;
  std::shared_ptr<CRandomReader> loop = cleanup.ShapeReaderFrom(&ref);
  if (!loop) return;
  loop->reset();
  // The last feature of the last level 1 shape is the upper bound for source ids, so a loop that
  // stems only from deeper levels adds nothing.
  if (FindFeatureUpToSourceId(*loop, set.shape(level1.last).last) < 0) return;
  CPathRgn region(cleared->direction(), cleared->z());
  RegionFromPathLoops(move, region);
  if (region.shape_count() > 0) cleared->append_region(region);
}

// The corner between the current feature (cut at its end) and the next is cut off by an
// excursion through the leftover loop that starts with the corner's arc: from a point of the
// current feature to a point of the next, both where the corner offset by the cleanup distance
// falls. The walk goes on with the rest of the next feature (frame.next_split). False when the
// corner cannot be cut off so: something else happens on the next feature's first part, or the
// excursion would meet the cut-off corner elsewhere than at its two ends.
bool CornerDetour(int32_t r, trPockShapes& set, CleanupRegionSet& cleanup, const CleanupRef& ref, WalkFrame& w,
                  bool backwards, CPocketBuffer& buffer, CPathRgn* cleared) {
  const int32_t ni = NextIndex(set.shape(r), w.current, backwards);
  CFeature N;
  if (!set.path.get(ni, N) || !IsMoveElemKind(N.type)) return false;
  // Reversed like the current feature, so that the start of N is the corner in either walking
  // direction.
  if (backwards) N.reverse();
  double ra = 0.5, rb = 0.5;
  SplitRatios(w.current_feature, N, cleanup.Distance(), ra, rb);
  CFeature n_rest;
  // The split leaves the part next to the corner in N and puts the remainder in n_rest; the
  // current feature is split the same way further down, with c_rest as its part at the corner.
  if (!N.split_at(rb, nullptr, n_rest)) return false;
  if (TouchesCorner(ni, N, r, set, &cleanup, &ref)) return false;
  CFeature c_first = w.current_feature, c_rest;
  if (!c_first.split_at(ra, nullptr, c_rest)) return false;
  std::shared_ptr<CRandomReader> loop = cleanup.ShapeReaderFrom(&ref);
  if (!loop) return false;
  CPath move;
  if (!move.open(2, -1)) return false;
  loop->reset();
  BuildCleanupMove(move, *loop, cleanup.Distance(), c_first.end(), N.end());
  // The frame and the buffer are untouched up to here, so after a false return the caller can go
  // on with the uncut feature.
  const bool ok = HasMotion(move) && !CrossesOnlyAt(move, c_rest, N);
  if (ok) {
    buffer.add(c_first);
    w.emitting = 0;
    WriteMotion(move, buffer);
    AddClearedRegion(cleared, cleanup, ref, set, move);
    cleanup.MarkShapeUsed(&ref);
    w.current_split[0] = c_first;
    w.current_split[1] = c_rest;
    w.next_split = n_rest;
    // The frame moves to the next feature here, so the caller must not step again; it takes
    // next_split in place of reading that feature.
    w.current = ni;
  }
  move.close();
  return ok;
}

bool FirstLoopIsCornerArc(CleanupRegionSet& cleanup, const CleanupRef& ref) {
  std::shared_ptr<CRandomReader> loop = cleanup.ShapeReaderFrom(&ref);
  if (!loop) return false;
  loop->reset();
  return FirstFeatureIsMarkedCircle(*loop);
}

// Out of p into the entry's leftover loop and back to p.
void CleanupExcursion(CleanupRegionSet& cleanup, const CleanupRef& ref, const TPt3d& p, CPocketBuffer& buffer,
                      trPockShapes& set, CPathRgn* cleared) {
  std::shared_ptr<CRandomReader> loop = cleanup.ShapeReaderFrom(&ref);
  if (loop) {
    CPath move;
    if (move.open(2, -1)) {
      loop->reset();
      BuildCleanupMove(move, *loop, cleanup.Distance(), p, p);
      WriteMotion(move, buffer);
      AddClearedRegion(cleared, cleanup, ref, set, move);
      move.close();
    }
  }
  // The entry is marked as used even when its loop could not be read or the path could not be
  // opened.
  cleanup.MarkShapeUsed(&ref);
}

// The child hands over to the region and the region to the child without end: the parents they
// share are given to the child's side instead.
void UndoSharedHandOver(int32_t r, int32_t child, trPockShapes& set) {
  // A copy, because the loop below writes to the child's own parent list.
  const std::vector<trTransition> child_parents = set.shape(child).parents;
  for (const trTransition& pc : child_parents) {
    for (trTransition& pr : set.shape(r).parents) {
      if (pr.state == -1 || pr.shape != pc.shape || !set.valid_shape(pc.shape)) continue;
      const int32_t P = pc.shape;
      // Releasing the region's transition takes this parent out of the sibling search in
      // NextOpenChild, which breaks the circle.
      pr.state = -1;
      const trShape& C = set.shape(child);
      const trShape& PS = set.shape(P);
      // Searches from the child's last feature back to one whose source lies on the shared parent.
      // The child's transition is set at the end of that feature, and the parent's start at the
      // nearest point on the source feature.
      for (int32_t f = C.last; f >= C.first; --f) {
        const int32_t src = SourceOfFeature(set.path, f);
        if (!PS.has_features() || src < PS.first || src > PS.last) continue;
        CFeature cf, pf;
        set.path.get(f, cf);
        set.path.get(src, pf);
        const int32_t k = ParentTransitionTo(child, set.shapes, P);
        if (k >= 0) {
          trTransition& t = set.shape(child).parents[size_t(k)];
          t.state = P;
          t.feature = f;
          t.set_point(cf.end());
        }
        TPt3d q;
        NearestPointOnFeature(cf, pf, cf.end(), q);
        ChooseTransition(P, set, src, q, LevelOfShape(P, set.levels));
        break;
      }
    }
  }
}

}  // namespace

// The guard holds bare shape indices, so a pair left from another shape set could match by chance.
// The value -1 cannot match, since the test asks for a child of 0 or more.
void ResetWalkRepeatGuard() {
  gGuardRegion = -1;
  gGuardChild = -1;
}

void WalkRepeatGuard(int32_t& region, int32_t& child) {
  region = gGuardRegion;
  child = gGuardChild;
}

// Walks region r and, through recursion, the regions it hands over to. A region without features
// returns before a frame is pushed. The pending flag passes from one walk to the next and makes a
// following closed region start without the normal approach.
void WalkRegionLoop(int32_t r, trPockShapes& set, const trOpInfo& info, CleanupRegionSet* cleanup, CPathRgn* cleared,
                    CPocketBuffer& buffer, uint8_t& pending, std::set<int32_t>& visited, int32_t pass,
                    int32_t direction, bool use_entry_marks, WalkFrameStack& frames) {
  if (!set.valid_shape(r) || !set.shape(r).has_features()) return;
  InsertRecords(frames, frames.count, 1);
  const int32_t fr = frames.count - 1;  // the stack may move under nested walks: index only
  // Every return after the push goes through this, aborts included; otherwise the frame would stay
  // on the stack and the caller's count would be wrong.
  auto done = [&] {
    visited.insert(r);
    frames.count = fr;
  };

  // 1. Open children first, without handing over and back forever.
  int32_t child = NextOpenChild(set, r);
  // Suppose region 4 picks child 7, leaving the pair (4, 7), and the walk of 7 then picks 4. The
  // pair matches, the shared parents are released, and 7 is walked without going back to 4.
  if (child >= 0 && gGuardRegion == child && gGuardChild == r) {
    UndoSharedHandOver(r, child, set);
    child = -1;
  }
  gGuardRegion = r;
  gGuardChild = child;
  while (child >= 0) {
    WalkRegionLoop(child, set, info, cleanup, cleared, buffer, pending, visited, pass, direction, use_entry_marks,
                   frames);
    if (IsOpCreationAborted()) return done();
    // The search is repeated after each walk because nested walks may have finished other children
    // too. A child that returns before its done flag is set would be offered again, which the next
    // test catches.
    const int32_t next = NextOpenChild(set, r);
    if (next == child) break;  // nothing changed: it could not be walked
    child = next;
  }

  // 2-4. The start and the frame.
  const int32_t level = LevelOfShape(r, set.levels);
  if (set.shape(r).walk_group < 0) {
    CFeature f;
    set.path.get(set.shape(r).first, f);
    ChooseTransition(r, set, set.shape(r).first, f.start(), level);
  }
  // Walk state 0 is untouched, 1 is a walk begun on its own, 2 is a region marked from another
  // region's crossing, and 3 is one whose nested walk has returned. State 3 ends the call without
  // setting the done flag.
  if (set.shape(r).walk_state == 3) return done();
  {
    CFeature f;
    set.path.get(set.shape(r).first, f);
    if ((IsMoveElemKind(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos) && f.nibble(1) == 3) {
      // Nothing of the region is written and its done flag stays unset; only the note for the next
      // walk remains.
      pending = 1;
      return done();
    }
  }
  trShape& R = set.shape(r);
  // Set before any cutting, so that nested walks reaching this region again see it as done and do
  // not enter it as a new one.
  R.done = 1;
  R.pass_record = pass;
  const bool open = IsOpenRegion(R);
  const bool backwards = IsMostlyMaterial(R);
  const bool first_level_links = level == 1 && (R.wall_class == 2 || R.wall_class == 3);
  {
    WalkFrame& w = frames[fr];
    w = WalkFrame();
    w.region = r;
    w.level = level;
    w.chosen_parent = ChosenParentTarget(set.shapes, r);
    w.chosen_child = ChosenChildTarget(set.shapes, r);
    // Despite its name, emitting is 1 only until the first stretch has been dealt with. While it
    // is set, the feature read is cut to begin at start_point, and a closed loop cannot yet count
    // as complete.
    w.emitting = 1;
    w.parent_done = R.chosen_parent < 0;
    w.child_done = R.chosen_child < 0;
    int32_t start = ChosenParentFeature(set.shapes, r);
    TPt3d point = ChosenParentPoint(set.shapes, r);
    // A start feature outside the region falls back to the first one. Walking backwards, the
    // feature is read in reverse, so its end is the point to start from.
    if (start < R.first || start > R.last) {
      start = R.first;
      CFeature f;
      set.path.get(start, f);
      point = backwards ? f.end() : f.start();
    }
    w.current = w.start = start;
    w.start_point = point;
  }

  // 5. Approach.
  const bool approach = !open && !pending;
  // The flag is used up here, after approach was worked out from it, so it acts on one walk only.
  pending = 0;
  // An open region runs from its first feature to its last, so the start chosen at a parent is
  // dropped.
  if (open) {
    WalkFrame& w = frames[fr];
    w.current = R.first;
    CFeature f;
    set.path.get(R.first, f);
    w.start_point = f.start();
  }
  bool exit_owed = false;
  const int32_t traverse = info.get(OpInfoPocket::kTraverseOption);
  const int32_t fallback = IsOpInfoDrillSpecial(info) ? kTraverseFeed : kTraverseRetract;
  if (first_level_links) {
    AddPassEntry(r, frames[fr].current, frames[fr].start_point, set, buffer, info, direction, approach,
                 use_entry_marks, false);
    // An open region owes an exit in any case; a closed one only when it was approached normally
    // and NeedsExitAtStart does not hold.
    exit_owed = open || (approach && !NeedsExitAtStart(r, set));
  } else if (approach) {
    std::unique_ptr<MarkMoves> marks;
    if (use_entry_marks) marks = std::make_unique<MarkMoves>(buffer, StartEntryCT, EndEntryCT);
    AddLinkToPoint(frames[fr].start_point, buffer);
  } else {
    // The path's last point is read directly below, so moves still held in the buffer must reach
    // the path first.
    buffer.sync();
    CPath& path = *buffer.path();
    TPt3d last;
    const bool has_moves = path.last_point(&last, nullptr);
    const auto hit = R.stock_hits.find(frames[fr].current);
    if (hit != R.stock_hits.end() && hit->second.feature.type != kFeatNothing) {
      CFeature reentry = hit->second.feature;
      if (has_moves) AddTrimBreakLink(path, fallback, traverse, last, reentry.start(), hit->second);
      CFeature at;
      set.path.get(frames[fr].current, at);
      // The end of the re-entry is moved onto the start of the feature to be cut, so that the two
      // join without a gap.
      reentry.set_end(at.start());
      MarkMoves marks(buffer, StartEntryMark, EndEntryMark);
      buffer.add(reentry);
    } else if (has_moves) {
      AddTraverseLink(kTraverseRetract, path, last, frames[fr].start_point, false);
    }
  }

  // 6. Along the loop.
  if (set.shape(r).walk_state == 0) set.shape(r).walk_state = 1;
  const double tol = xAccuracy;
  const int32_t n = set.shape(r).last - set.shape(r).first + 1;
  bool ended = false;
  std::set<std::pair<int32_t, int32_t>> entered;  // (feature, region) already left for here
  bool after_detour = false;  // the rest of the feature after a corner detour comes next
  // The bound keeps the loop finite if the closing test is not met: five features allow at most 13
  // rounds.
  for (int32_t steps = 0; !ended && steps <= 2 * n + 2; ++steps) {
    WalkFrame* w = &frames[fr];
    CFeature f;
    if (after_detour) {
      f = w->next_split;
    } else {
      set.path.get(w->current, f);
      if (backwards) f.reverse();
    }
    after_detour = false;
    const trShape& RS = set.shape(r);
    // A closed loop reads its start feature twice, first from the start point on and at the end up
    // to it. In a region of 10 to 13 started at 12 the order is 12, 13, 10, 11, 12.
    const bool last_feature = open ? w->current == RS.last : (!w->emitting && w->current == w->start);
    const bool open_arc = IsArcType(f.type) && !NearXY(f.start(), f.end(), tol);
    // Crossings shorten the feature and settling may turn an arc into a line, so the end and type
    // are kept here to rebuild the rest afterwards.
    w->saved_end = f.end();
    w->saved_type = f.type;
    if (w->emitting) f.set_start(w->start_point);
    if (last_feature && !open) f.set_end(w->start_point);
    SettleFeature(f, open_arc);
    w->current_feature = f;

    for (;;) {  // the feature and, after each crossing, the rest of it
      // Fetched again on each round, because a nested walk may have moved the stack.
      w = &frames[fr];
      bool degenerate = !IsArcType(w->current_feature.type) && NearXY(w->current_feature.start(), w->current_feature.end(), 0.0002 * tol);
      // A copy, because the cuts below get degenerate by reference and may change it, while the
      // writing step needs the state before them.
      const bool null_feature = degenerate;
      w->crossing_kind = kCrossNone;
      w->crossing_target = -1;
      w->cleanup_ref = 0;
      bool join = open_arc;
      {
        const std::vector<trTransition> parents = set.shape(r).parents;
        const std::vector<trTransition> children = set.shape(r).children;
        // Drops the regions already handled from this feature; without it, the rest of the feature
        // would meet the same crossing again.
        auto fresh = [&](const std::vector<trTransition>& list) {
          std::vector<trTransition> out;
          for (const trTransition& t : list)
            if (!entered.count({w->current, t.shape})) out.push_back(t);
          return out;
        };
        // The four cuts share one frame, so each works on the feature as the cuts before it left
        // it. Their order is therefore part of the result.
        if (cleanup) CutPassAtCleanupRef(*cleanup, *w, join, degenerate, 0.0002 * tol);
        const WalkFlags flags{w->emitting != 0, w->parent_done != 0, w->child_done != 0};
        CNonStockParentChecker a(r, set, flags);
        CutPassAtTransition(fresh(parents), a, *w, join, degenerate, 0.0002 * tol);
        CChildChecker b(r, set, flags);
        CutPassAtTransition(fresh(children), b, *w, join, degenerate, 0.0002 * tol);
        CStockParentChecker c(r, set, flags);
        CutPassAtTransition(fresh(parents), c, *w, join, degenerate, 0.0002 * tol);
      }
      // 6e. A leftover loop met at a corner is cut off on the way round it.
      const CleanupRef* cref = FrameCleanupRef(cleanup, *w);
      if (cref && !last_feature && w->crossing_kind == kCrossAtEnd && !null_feature && FirstLoopIsCornerArc(*cleanup, *cref) &&
          CornerDetour(r, set, *cleanup, *cref, *w, backwards, buffer, cleared)) {
        after_detour = true;
        break;
      }
      // 6f. Write the feature (or what is left of it before the crossing).
      if (w->crossing_kind != kCrossAtStart && !null_feature) {
        const CFeature& out = w->current_feature;
        // Motion whose nibble 1 is 2 or 3 is walked but not written. If it closes the region,
        // pending tells the next walk to start without the normal approach.
        const int stock = IsMoveElemKind(out.type) ? out.nibble(1) : -1;
        if (stock == 2 || stock == 3) {
          if (last_feature) pending = 1;
        } else {
          buffer.add(out);
        }
        w->emitting = 0;
      }
      // 6e. Any other leftover loop: out of the crossing point and back, then the rest.
      if (cref) {
        const TPt3d at = w->current_feature.end();
        CleanupExcursion(*cleanup, *cref, at, buffer, set, cleared);
        if (w->crossing_kind != kCrossAtEnd) {
          CFeature rest;
          // The feature is read afresh because the one in the frame now stops at the crossing; its
          // start and end are then set to the crossing and the saved end.
          set.path.get(w->current, rest);
          if (backwards) rest.reverse();
          rest.set_type(w->saved_type);
          rest.set_start(at);
          rest.set_end(w->saved_end);
          SettleFeature(rest, IsArcType(w->saved_type));
          w->current_feature = rest;
          continue;
        }
      }
      // 6g. Decision.
      const int32_t T = w->crossing_target;
      if (T < 0) {
        if (last_feature) ended = true;
        break;
      }
      const trShape& TS = set.shape(T);
      const bool t_closed = !IsOpenRegion(TS);
      const bool is_parent = T == w->chosen_parent;
      bool enter = false;
      // A parent not yet done is entered, and meeting a finished one normally ends this loop. The
      // exception holds before anything is written: a finished, mostly material parent at level 2
      // or deeper whose chosen child is this region is entered again.
      auto rule_p = [&] {
        WalkFrame& x = frames[fr];
        const bool special = x.emitting && !x.parent_done;
        if (special) x.parent_done = true;
        const trShape& PS = set.shape(T);
        if (special && PS.done && IsMostlyMaterial(PS) && LevelOfShape(T, set.levels) >= 2 &&
            ChosenChildTarget(set.shapes, T) == r) {
          enter = true;
        } else if (!PS.done) {
          enter = true;
        } else {
          ended = true;
        }
      };
      // Reaching the chosen child when it is done ends a mostly material loop. Other targets are
      // entered unless they are done and their own walk has begun.
      auto rule_g = [&] {
        WalkFrame& x = frames[fr];
        if (T == x.chosen_child) {
          x.child_done = true;
          if (IsMostlyMaterial(set.shape(r)) && set.shape(T).done) {
            ended = true;
            return;
          }
        }
        // A region already walked (done with its own walk begun) is not cut a second time.
        enter = !(set.shape(T).done && set.shape(T).walk_state >= 1);
      };
      if (open && t_closed) {
        // State 2 is set before the rule runs, so the target is marked even when the rule decides
        // not to enter it.
        set.shape(T).walk_state = 2;
        rule_g();
      } else if (t_closed && set.shape(r).walk_state == 2) {
        if (is_parent && (TS.walk_state == 1 || TS.walk_state == 2)) {
          rule_p();
        } else {
          set.shape(T).walk_state = 2;
          // Level 0 targets, and level 1 targets of wall class 1, follow the parent rule even when
          // they are not the chosen parent.
          const int32_t tl = LevelOfShape(T, set.levels);
          if (tl == 0 || (set.shape(T).wall_class == 1 && tl == 1))
            rule_p();
          else
            rule_g();
        }
      } else if (is_parent) {
        rule_p();
      } else {
        rule_g();
      }
      if (ended) break;
      const int32_t at_feature = frames[fr].current;
      entered.insert({at_feature, T});  // never left for the same region twice from one feature
      if (!enter) {
        // With the crossing at the end nothing of the feature is left, so the walk steps on;
        // otherwise the rest is checked for further crossings.
        if (frames[fr].crossing_kind == kCrossAtEnd) break;
        WalkFrame& x = frames[fr];
        const TPt3d from = x.current_feature.end();
        CFeature rest;
        set.path.get(x.current, rest);
        if (backwards) rest.reverse();
        rest.set_type(x.saved_type);
        rest.set_start(from);
        rest.set_end(x.saved_end);
        SettleFeature(rest, IsArcType(x.saved_type));
        x.current_feature = rest;
        continue;
      }

      // 6h. Enter T and come back to the crossing point.
      const TPt3d crossing_point = frames[fr].current_feature.end();
      const int32_t crossing_kind = frames[fr].crossing_kind;
      const int32_t at = at_feature;
      // The overlap and the exit belong to this region's wall and have to be written before the
      // nested walk adds its moves.
      if (first_level_links) {
        if (OverlapApplies(info, set, r)) {
          buffer.sync();
          TPt3d last, end;
          int32_t end_feature = at;
          if (buffer.last_point(&last)) AddOverlapMove(last, at, set, PocketOverlapDistance(info), *buffer.path(), end, end_feature);
        }
        AddPassExit(r, at, set, buffer, info, direction);
      }
      WalkRegionLoop(T, set, info, cleanup, cleared, buffer, pending, visited, pass, direction, use_entry_marks,
                     frames);
      if (IsOpCreationAborted()) return done();
      // State 3 makes a later call for T return at once. T's chosen parent may now be walked
      // before the way back, provided it is another closed region in state 0 or 2 and not on the
      // outermost levels excluded below.
      if (set.shape(T).walk_state == 2) {
        set.shape(T).walk_state = 3;
        const int32_t Q = ChosenParentTarget(set.shapes, T);
        if (set.valid_shape(Q) && Q != r) {
          const trShape& QS = set.shape(Q);
          const int32_t ql = LevelOfShape(Q, set.levels);
          if (!IsOpenRegion(QS) && (QS.walk_state == 0 || QS.walk_state == 2) && ql > 0 &&
              !(QS.wall_class == 1 && ql == 1)) {
            WalkRegionLoop(Q, set, info, cleanup, cleared, buffer, pending, visited, pass, direction,
                           use_entry_marks, frames);
            if (IsOpCreationAborted()) return done();
          }
        }
      }
      // Decides the way back from T: a level 1 region of wall class 2 that gets an overlap asks
      // for a routed link, not a plain one.
      const bool routed = set.shape(T).wall_class == 2 && LevelOfShape(T, set.levels) == 1 &&
                          OverlapApplies(info, set, T);
      if (first_level_links)
        AddPassEntry(r, at, crossing_point, set, buffer, info, direction, true, false, routed);
      else if (routed)
        AddRoutedLinkToPoint(crossing_point, set, buffer);
      else
        AddLinkToPoint(crossing_point, buffer);
      WalkFrame& x = frames[fr];
      // Back from the chosen parent after something was cut, the loop is complete. If the parent
      // was entered before the first cut, emitting is still 1 and the loop goes on from the
      // crossing.
      if ((open && t_closed && last_feature && crossing_kind == kCrossAtEnd) || (is_parent && !x.emitting)) {
        ended = true;
        break;
      }
      if (crossing_kind == kCrossAtEnd) break;
      // The rest of the feature, from the crossing point to its saved end.
      CFeature rest;
      set.path.get(x.current, rest);
      if (backwards) rest.reverse();
      rest.set_type(x.saved_type);
      rest.set_start(crossing_point);
      rest.set_end(x.saved_end);
      SettleFeature(rest, IsArcType(x.saved_type));
      x.current_feature = rest;
    }
    if (ended) break;
    // 6i.
    if (IsOpCreationAborted()) return done();
    WalkFrame& w2 = frames[fr];
    w2.emitting = 0;
    if (after_detour) continue;  // the detour already stepped to the next feature
    w2.current = NextIndex(set.shape(r), w2.current, backwards);
    // Stepping past the last feature wraps to the first, which for an open region means the end
    // and not another round.
    if (open && w2.current == set.shape(r).first) break;  // an open run ends at its last feature
  }

  // 7-8. After the loop.
  WalkFrame& w = frames[fr];
  if (first_level_links) {
    if (!open) {
      buffer.sync();
      // Spring passes come before the overlap because they use the loop's own start, which the
      // overlap may replace.
      if (SpringPassesApply(info, set, r)) AddSpringPasses(w.start_point, w.start, info, set, *buffer.path());
      if (OverlapApplies(info, set, r)) {
        TPt3d end;
        int32_t end_feature = w.start;
        if (AddOverlapMove(w.start_point, w.start, set, PocketOverlapDistance(info), *buffer.path(), end, end_feature)) {
          // The exit written below then leaves from the end of the overlap and not from the old
          // start.
          w.start_point = end;
          w.start = end_feature;
        }
      }
    }
    if (exit_owed) {
      int32_t at = w.start;
      if (open) {
        const trShape& RS = set.shape(r);
        at = RS.last;
        CFeature f;
        set.path.get(at, f);
        // An exit needs a feature with some length. In a region of 10 to 14 with an empty 14 it is
        // taken at 13; a region of one feature keeps that feature.
        if (f.length() < tol) at = at == RS.first ? RS.last : at - 1;
      }
      AddPassExit(r, at, set, buffer, info, direction);
    }
  } else {
    buffer.sync();
    const trShape& RS = set.shape(r);
    if (!RS.stock_hits.empty() && set.valid_shape(RS.split_source)) {
      const int32_t after = StepAlongRegion(w.current, set.shape(RS.split_source));
      const auto hit = RS.stock_hits.find(after);
      // Only traverse option 1 writes this move: the hit's feature is run in reverse, leading out
      // where the entry's hit feature led in.
      if (hit != RS.stock_hits.end() && hit->second.feature.type != kFeatNothing && traverse == 1) {
        CFeature reentry = hit->second.feature;
        reentry.reverse();
        MarkMoves marks(buffer, StartEntryMark, EndEntryMark);
        buffer.add(reentry);
      }
    }
  }
  done();
}
