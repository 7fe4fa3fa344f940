// The four pocket loop builders: one offset shape, the largest loop of one shape, a region of
// open shapes, and a whole pocket level with islands and stock shapes.
#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"

namespace {

// No user stop is polled while the guard lives; the old state comes back on every exit.
struct PollingOff {
  // The initializer runs before the constructor body, so it holds the state from before the
  // zeroing, and nested guards unwind in the right order.
  int saved = gPollAbort;
  PollingOff() { gPollAbort = 0; }
  ~PollingOff() { gPollAbort = saved; }
};

bool PathHasMotion(CPath& p) {
  for (int32_t i = 0; i < p.count(); ++i)
    if (IsPathMotionType(p.type_at(i))) return true;
  return false;
}

// Replaces the builder's own shapes with a single one spanning the whole path. The returned
// reference stays valid only until own_shapes is cleared again. An empty path gives last = -1 and,
// having no motion, a shape already marked done.
trShape& OneShape(PocketLoopBuilder& b, CPath& path, int32_t kind) {
  b.own_shapes.clear();
  b.own_shapes.push_back(std::make_shared<trShape>());
  trShape& s = *b.own_shapes.back();
  s.nesting_parity = kind;
  s.wall_class = 2;
  s.region_method = 0;
  s.fewest_offsets = 0;
  s.first = 0;
  s.last = path.count() - 1;
  s.done = PathHasMotion(path) ? 0 : 1;
  return s;
}

double BoxArea(const CBox3d& box) {
  // An inverted box counts as empty. Without this test two negative extents would multiply to a
  // positive area: min (5, 5) with max (0, 0) would give 25.
  if (box.min.x > box.max.x || box.min.y > box.max.y) return 0;
  return (box.max.x - box.min.x) * (box.max.y - box.min.y);
}

}  // namespace

// Sets done only when every step has run. An early return leaves it alone, which is how
// CleanPocketLoops tells a failed build from one that found no loops.
void PockLoopBuildFromShape(PocketLoopBuilder& b, CPath& path, int32_t kind, bool /*ignored*/,
                            const trLoopOptions& options) {
  SetLoopGraphAborted(false);
  PollingOff polling;
  OneShape(b, path, kind);
  b.start(&path, &b.own_shapes, options);
  bool stop = false;
  BuildLoopNodes(b, stop);
  if (stop) return;
  if (!TraceLoops(b)) return;
  if (options.stop_on_overlap && AnyLoopUndecided(b)) return;
  if (kind == 1) ClearRecoverableLoops(b);
  DiscardByTurns(b, true);
  if (kind == 1) NestIslandLoops(b);
  b.done = 1;
}

// Builds the loops of one shape, reduces those of the wanted kind to at most one, and appends that
// one to out.
void PockLoopBuildSingle(PocketLoopBuilder& b, CPath& path, int32_t kind, int32_t direction_source,
                         bool merge, double value, CPath& out) {
  SetLoopGraphAborted(false);
  PollingOff polling;
  OneShape(b, path, kind);
  trLoopOptions o;
  // Kind 0 passes direction_source through; for other kinds it is inverted, so 1 becomes 0 and
  // anything else becomes 1.
  o.direction = uint32_t(kind != 0 ? (direction_source != 1 ? 1 : 0) : direction_source);
  o.value = value;
  o.ignore_stock_flags = 1;
  b.start(&path, &b.own_shapes, o);
  bool stop = false;
  BuildLoopNodes(b, stop);
  if (stop || !TraceLoops(b)) return;
  if (kind == 1) ClearRecoverableLoops(b);
  DiscardByTurns(b, true);
  if (merge) MergeLoopsAtNodes(b);

  std::vector<int32_t> cands;
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i)
    if (b.loops[size_t(i)].flags == 0 && b.loops[size_t(i)].kind == kind) cands.push_back(i);
  // With no candidate or a single one there is nothing to choose, and the flags stay as the
  // discarding steps left them.
  if (cands.size() >= 2) {
    int32_t left = 0;
    for (int32_t i : cands) {
      // A candidate counts as decided once one of its crossings has turn 0 or 1; a loop with only
      // other turn values drops out here.
      bool decided = false;
      for (const trLoopCrossing& c : b.loops[size_t(i)].crossings)
        decided = decided || c.turn == 0 || c.turn == 1;
      if (!decided)
        b.loops[size_t(i)].flags = LoopWrongDirection;
      else
        ++left;
    }
    // One decided candidate wins without comparing areas. With several, the largest box area wins,
    // and the lower index is kept on a tie because the comparison is strict.
    if (left != 1) {
      int32_t best = -1;
      double best_area = 0;
      for (int32_t i : cands) {
        if (b.loops[size_t(i)].flags != 0) continue;
        const double area = BoxArea(b.loops[size_t(i)].box);
        if (area > 0 && (best < 0 || area > best_area)) {
          best = i;
          best_area = area;
        }
      }
      // Without a decided candidate of positive area the first remaining candidate is kept, so
      // that at most one loop of the kind is left to write.
      if (best < 0)
        for (int32_t i : cands)
          if (b.loops[size_t(i)].flags == 0) {
            best = i;
            break;
          }
      // Loops of the other kind are absorbed here as well, not just the losing candidates.
      for (int32_t i = 0; i < int32_t(b.loops.size()); ++i)
        if (i != best) b.loops[size_t(i)].flags |= LoopAbsorbed;
    }
  }
  if (kind == 1) NestIslandLoops(b);
  if (!LoopGraphAborted()) {
    for (int32_t i = 0; i < int32_t(b.loops.size()); ++i)
      if (b.loops[size_t(i)].flags == 0 && b.loops[size_t(i)].kind == kind) {
        WriteLoopToPath(b, i, out);
        break;
      }
  }
  b.done = 1;
}

namespace {

// Compares x and y separately and ignores z, so points at different depths can match.
bool SamePoint(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

// f equals the reverse of g.
bool ReversedEqual(const CFeature& f, const CFeature& g) {
  if (f.type != g.type) return false;
  if (!SamePoint(f.start(), g.end()) || !SamePoint(f.end(), g.start())) return false;
  if (f.type == kFeatCircle || f.type == kFeatArcThread) {
    const FeatCircle& a = f.u.std_feat.feat_type.acircle;
    const FeatCircle& c = g.u.std_feat.feat_type.acircle;
    // An arc run backwards turns the other way, so equal directions rule out a reversal even when
    // the swapped end points, radius and centre agree.
    if ((a.direction != 0) == (c.direction != 0)) return false;
    if (std::fabs(a.radius - c.radius) > xAccuracy) return false;
    if (!SamePoint({a.centre[0], a.centre[1], 0}, {c.centre[0], c.centre[1], 0})) return false;
  }
  return true;
}

// The features at the start that come back reversed at the end: a the first index where they
// differ, last where the backward walk stopped.
void CommonEndRun(CPath& p, int32_t& a, int32_t& last) {
  // Walks inwards from both ends while the features cancel. With six features where 0 mirrors 5
  // and 1 mirrors 4, a is 2 and last is 3. If four features cancel completely, a is 2 and last is
  // 1, so last < a means no middle part is left.
  int32_t i = 0, j = p.count() - 1;
  CFeature f, g;
  while (i < j) {
    p.get(i, f);
    p.get(j, g);
    if (!ReversedEqual(f, g)) break;
    ++i;
    --j;
  }
  a = i;
  last = j;
}

void AddRange(CPath& from, int32_t first, int32_t last, bool closed, CPathRgn& out) {
  out.begin_shape(closed, true);
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    from.get(i, f);
    if (closed && i == first) {
      const double len = f.length();
      // The fraction stands for a length of 60 times xAccuracy, capped at half the feature: a
      // length of 600 times xAccuracy gives 0.1, and anything under 120 times gives 0.5. The
      // length test above prevents a division by zero.
      if (len > 0) f.trim_at(std::min(0.5, 60.0 * xAccuracy / len), nullptr, false);
    }
    out.add(f);
  }
  out.end_shape();
}

}  // namespace

// Copies all shapes of the region into the builder's own path, traces them together and writes the
// resulting loops to out as open or closed shapes.
void PockLoopBuildFromRgn(PocketLoopBuilder& b, CPathRgn& in, CPathRgn& out) {
  if (b.own_path.is_open()) b.own_path.close();
  b.own_path.open(2, -1);
  PollingOff polling;
  // The reset comes before the empty test, so an empty input still leaves out with the input's
  // direction and z.
  out.reset(in.direction(), in.z());
  if (in.shape_count() == 0) return;
  b.own_shapes.clear();
  for (int32_t i = 0; i < in.shape_count(); ++i) {
    auto s = std::make_shared<trShape>();
    s->nesting_parity = 1;
    s->wall_class = 2;
    s->continuous_cut = 0;
    // The shape's index range is taken from the path count before and after the copy. A shape
    // without elements ends with last one below first and is marked done.
    s->first = b.own_path.count();
    CPathShapeReader r(in, i);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) b.own_path.append(r.current(f));
    s->last = b.own_path.count() - 1;
    if (s->last < s->first) s->done = 1;
    b.own_shapes.push_back(s);
  }
  trLoopOptions o;
  o.direction = in.direction() != 1 ? 1 : 0;
  o.value = 1e-4;
  o.ignore_stock_flags = 1;
  b.start(&b.own_path, &b.own_shapes, o);
  bool stop = false;
  BuildLoopNodes(b, stop);
  if (stop || !TraceLoops(b) || LoopGraphAborted()) return;
  // No discarding step runs in this builder, so each traced loop is written whatever its flags,
  // unless it holds no motion.
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    CPath tmp;
    tmp.open(2, -1);
    WriteLoopToPath(b, i, tmp);
    if (PathHasMotion(tmp)) {
      int32_t a = 0, last = 0;
      CommonEndRun(tmp, a, last);
      // The stretch that is traced out and back goes out once, as an open shape; its reversed copy
      // behind last is dropped. What lies between becomes a shape of its own.
      if (a > 0) AddRange(tmp, 0, a - 1, false, out);
      if (last >= a) {
        CPathReader range(&tmp, a, last);
        AddRange(tmp, a, last, range.is_closed(xAccuracy), out);
      }
    }
    tmp.close();
  }
  b.done = 1;
}

void PockLoopBuildFull(PocketLoopBuilder& b, CPath& path, trShapeList& shapes, CPath& output,
                       trShapeList& parent_shapes, const trLoopOptions& options) {
  b.start(&path, &shapes, options);
  b.output = &output;
  // ShapeGroupRoot looks parent shapes up in this list during the crossing steps, so it must be
  // set before them.
  b.parents = &parent_shapes;
  const auto finish_failed = [&] {
    // Done stays 0 only if stop_on_overlap is set, nothing was aborted and the pocket status is
    // non-zero, as after a failed retrace that set -1.
    b.done = (!b.options.stop_on_overlap || LoopGraphAborted() || GetPocketStatus() == 0) ? 1 : 0;
  };
  bool stop = false;
  BuildLoopNodes(b, stop);
  if (stop || LoopGraphAborted()) return;
  if (!TraceLoops(b) || LoopGraphAborted()) return finish_failed();
  if (b.options.stop_on_overlap && AnyLoopUndecided(b)) return;
  MarkWrongDirection(b);
  if (b.shape_count() == 1) DiscardEnclosedByBoundary(b);
  // Island loops are crossed and retraced first, so the boundary pass works on the merged islands;
  // the loops they came from are flagged absorbed and skipped. Each crossing pass only adds nodes,
  // and the RetraceLoops after it turns them into loops.
  if (b.shape_count() >= 2) {
    MergeLoopsAtNodes(b);
    NestIslandLoops(b);
    if (LoopGraphAborted()) {
      b.done = 1;
      return;
    }
    DiscardEnclosedByBoundary(b);
    b.clear_feature_bits();
    CrossIslandLoops(b, stop);
    if (stop || LoopGraphAborted()) return;
    if (!RetraceLoops(b) || LoopGraphAborted()) return finish_failed();
    CollectIslandLoops(b);
    ClassifyIslandLoops(b);
    if (LoopGraphAborted()) {
      b.done = 1;
      return;
    }
    ResolveCrossingGroups(b);
    b.clear_feature_bits();
    CrossBoundaryLoops(b, stop);
    if (stop || LoopGraphAborted()) return;
    if (!RetraceLoops(b) || LoopGraphAborted()) return finish_failed();
    DiscardNestedBoundaries(b);
    DiscardInnerMerged(b);
    DiscardOpenRegionIslands(b);
    DiscardStockInIslands(b);
    DiscardSingleChildRegion(b);
  }
  ApplyNestingParity(b);
  CheckBoundaryDirection(b);
  MergeLoopsAtNodes(b);
  if (!LoopGraphAborted()) WritePocketLoops(b);
  b.done = 1;
}

bool CleanPocketLoops(CPath& path, int32_t kind, uint32_t direction, double tolerance, CPath& out,
                      std::vector<std::pair<int32_t, int32_t>>& ranges) {
  PocketLoopBuilder b;
  trLoopOptions o;
  o.direction = direction;
  o.value = tolerance;
  PockLoopBuildFromShape(b, path, kind, false, o);
  // Cleared before the test, so a failed build returns empty ranges and adds nothing to out.
  ranges.clear();
  if (!b.done) return false;
  CollectPocketLoops(b, ranges, out);
  return true;
}
