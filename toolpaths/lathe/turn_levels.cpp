// Turn roughing: the region pair carried into the work frame, the levels of each boundary shape,
// the tree of spans (which stretch of a level lies under which stretch of the level above) and
// the order in which the spans are cut.
#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_probe.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "services/alerts.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {
constexpr double kLevelReach = 100000.0;
constexpr OpInfoField<uint8_t> kDeflection{793};

enum class HitFilter { None, First, Second };

// Cuts the current boundary with a horizontal line at y. The probe runs towards +X for side 0 and
// towards -X otherwise. An unset or empty boundary range gives no hits, which callers take as no
// level here.
RoughHitList CollectLevelHits(RoughRun& run, double y, HitFilter filter) {
  RoughHitList out;
  const RoughBoundary& b = run.boundary;
  if (!b.path || b.first < 0 || b.last < b.first) return out;
  CPathReader rd(b.path, b.first, b.last);
  FeaturePair pair;
  const double x0 = run.side == 0 ? -kLevelReach : kLevelReach;
  pair.set_line_probe(TPt3d{x0, y, 0}, TPt3d{-x0, y, 0});
  pair.mode = (b.region && b.region->direction() == 0) ? 0 : 1;
  pair.callback_flag = 0;
  LoopHitCallback cb = nullptr;
  if (filter == HitFilter::First) cb = &ProbeTransitionsStrict;
  if (filter == HitFilter::Second) cb = &ProbeTransitionsLoose;
  CollectLoopIntersections(rd, nullptr, pair, cb);
  for (const LoopHit& h : pair.hits) {
    RoughHit r;
    r.point = TPt3d{h.point[0], h.point[1], 0};
    r.element = h.index;
    // Kind 2 marks a hit that is not a plain crossing. ReduceTopHits relies on it to recognise a
    // top line that only touches the boundary.
    r.kind = (h.tangent || h.overlap || h.place == 2) ? 2 : 0;
    out.push_back(r);
  }
  return out;
}

// Comparing X alone is enough because the hits compared lie on the same level line.
bool SameX(const RoughHit& a, const RoughHit& b) {
  return std::fabs(a.point.x - b.point.x) <= RoughTol();
}

// Reduces the hits of the top line to two; false when that is not possible.
bool ReduceTopHits(RoughRun& run, double y, RoughHitList& hits) {
  const RoughBoundary& b = run.boundary;
  if (hits.size() == 1 && hits[0].kind == 2) {
    // A touch at the end of an element is the start of the next one; the twin then lies at the
    // end of the element before it, so that the walk round the boundary runs from the touch
    // back to its twin.
    CFeature f;
    if (BoundaryElement(run, hits[0].element, f) && f.param(hits[0].point) > 1 - 1e-9) {
      hits[0].element = hits[0].element >= b.last ? b.first : hits[0].element + 1;
    }
    RoughHit twin = hits[0];
    // With elements 4 to 9, a touch at the end of 9 has just moved to element 4, and its twin
    // wraps back to 9.
    twin.element = hits[0].element - 1 < b.first ? b.last : hits[0].element - 1;
    twin.kind = 3;
    hits.push_back(twin);
  } else if (hits.size() > 2) {
    bool paired = false;
    for (size_t i = 0; i < hits.size() && !paired; ++i) {
      for (size_t k = i + 1; k < hits.size(); ++k) {
        if (!SameX(hits[i], hits[k])) continue;
        RoughHit a = hits[i], c = hits[k];
        // The hit on the later element goes first, the same order as a touch and its twin.
        if (c.element > a.element) std::swap(a, c);
        hits = {a, c};
        paired = true;
        break;
      }
    }
    if (hits.size() > 2) hits = CollectLevelHits(run, y, HitFilter::Second);
    if (hits.size() > 2) hits = {hits.front(), hits.back()};
  }
  return hits.size() == 2;
}

// The clamp keeps rounding in the projected point from giving a position outside the element. An
// unreadable element counts as its start.
double ElementParam(RoughRun& run, const RoughHit& h) {
  CFeature f;
  if (!BoundaryElement(run, h.element, f)) return 0;
  return std::clamp(f.param(h.point), 0.0, 1.0);
}

// A place on the boundary, ordered by element and then by parameter from 0 to 1, so {3, 0.9} comes
// before {4, 0.1}. The end of one element and the start of the next are the same point but two
// different positions.
struct BoundaryPos {
  int32_t element;
  double t;
};
bool PositionLess(const BoundaryPos& a, const BoundaryPos& b) {
  return a.element != b.element ? a.element < b.element : a.t < b.t;
}
bool SamePosition(const BoundaryPos& a, const BoundaryPos& b) {
  return a.element == b.element && std::fabs(a.t - b.t) <= 1e-12;
}

double ElementLength(RoughRun& run, int32_t i) {
  CFeature f;
  return BoundaryElement(run, i, f) ? f.length() : 0;
}

// The length of the boundary walked forward from a to b.
double PositionDistance(RoughRun& run, const BoundaryPos& a, const BoundaryPos& b) {
  if (a.element == b.element && a.t <= b.t) return (b.t - a.t) * ElementLength(run, a.element);
  const RoughBoundary& bd = run.boundary;
  double d = (1 - a.t) * ElementLength(run, a.element);
  int32_t i = a.element;
  // The count bounds the walk to one round even if b's element is outside the boundary range.
  for (int32_t guard = 0; guard <= bd.last - bd.first + 1; ++guard) {
    i = i >= bd.last ? bd.first : i + 1;
    if (i == b.element) break;
    d += ElementLength(run, i);
  }
  return d + b.t * ElementLength(run, b.element);
}

// x reached walking forward from `from` before (or at) `to`.
bool OnForwardArc(const BoundaryPos& from, const BoundaryPos& to, const BoundaryPos& x) {
  // When the arc wraps past the last element, x need only satisfy one of the two bounds: from
  // element 8 to the start of element 2, positions on 9 and 1 are on the arc and one on 5 is not.
  if (!PositionLess(to, from)) return !PositionLess(x, from) && !PositionLess(to, x);
  return !PositionLess(x, from) || !PositionLess(to, x);
}

BoundaryPos PosOf(RoughRun& run, const RoughHit& h) { return {h.element, ElementParam(run, h)}; }

// The tree is as deep as there are levels, so both walks keep their own stack: a tall bar at a
// small depth of cut gives tens of thousands of levels.
void AddSpanChildren(RoughRun& run, int32_t start) {
  struct Frame {
    int32_t n = 0, L = 0, count = 0, k = 0;
    bool accepted = false, done = false;
    RoughHit a, b;
  };
  std::vector<Frame> stack;
  auto open = [&](int32_t n) {
    Frame f;
    f.n = n;
    f.L = run.nodes[size_t(n)].level + 1;
    if (f.L < int32_t(run.levels.size())) {
      const RoughHitList& up = run.levels[size_t(f.L - 1)];
      f.a = up[size_t(run.nodes[size_t(n)].first_hit)];
      f.b = up[size_t(run.nodes[size_t(n)].last_hit)];
      f.count = int32_t(run.levels[size_t(f.L)].size());
    } else {
      f.done = true;
    }
    stack.push_back(f);
  };
  open(start);
  while (!stack.empty()) {
    int32_t child = 0;
    {
      // f refers into the stack, so its block ends before open() can push and move the frames.
      Frame& f = stack.back();
      while (!f.done && f.k + 1 < f.count) {
        const RoughHitList& hits = run.levels[size_t(f.L)];
        int32_t j = -1;
        // Candidates for the far end are every second hit, which keeps whole pairs together. With
        // k at 0 and six hits it tries 1, 3 and 5; if the element of hit 1 is marked and that of
        // hit 3 is not, the span runs from 0 to 3.
        for (int32_t c = f.k + 1; c < f.count; c += 2) {
          CFeature feat;
          if (BoundaryElement(run, hits[size_t(c)].element, feat) && !FeatureIsMarked(feat)) {
            j = c;
            break;
          }
        }
        // If every candidate is marked, the span takes the last odd index, which is 5 for six
        // hits.
        if (j < 0) j = (f.count % 2 == 0) ? f.count - 1 : f.count - 2;
        if (j <= f.k) break;
        // Spans that start before the parent are passed over only until the first one is accepted.
        // After that, the first span reaching beyond the parent's end closes the list.
        if (!f.accepted && BoundaryBefore(run, hits[size_t(f.k)], f.a)) {
          f.k = j + 1;
          continue;
        }
        if (!BoundaryBefore(run, hits[size_t(j)], f.b)) break;
        f.accepted = true;
        SpanNode node;
        node.level = f.L;
        node.first_hit = f.k;
        node.last_hit = j;
        node.parent = f.n;
        node.prev = run.nodes[size_t(f.n)].last_child;
        const int32_t id = int32_t(run.nodes.size());
        run.nodes.push_back(node);
        if (node.prev) {
          run.nodes[size_t(node.prev)].next = id;
        } else {
          run.nodes[size_t(f.n)].first_child = id;
        }
        run.nodes[size_t(f.n)].last_child = id;
        // Moved on before the child is opened, so the parent resumes behind this span when the
        // child's subtree is finished.
        f.k = j + 1;
        child = id;
        break;
      }
    }
    if (child) {
      open(child);  // the parent's walk goes on after the child's subtree
      continue;
    }
    const int32_t n = stack.back().n;
    const int32_t L = stack.back().L;
    stack.pop_back();
    // A node without children gets an empty bottom node, with last_hit below first_hit, that
    // closes the branch. Its level can equal the number of levels, so users must check that before
    // indexing run.levels.
    if (run.nodes[size_t(n)].first_child == 0) {
      SpanNode bottom;
      bottom.level = L;
      bottom.first_hit = 0;
      bottom.last_hit = -1;
      bottom.parent = n;
      const int32_t id = int32_t(run.nodes.size());
      run.nodes.push_back(bottom);
      run.nodes[size_t(n)].first_child = id;
      run.nodes[size_t(n)].last_child = id;
    }
  }
}

// Walks the tree depth first and deals the nodes out to the outputs in turn. With two outputs, a
// chain of nodes 1, 2, 3 gives 1 and 3 to the first and 2 to the second. A step to a sibling fills
// the remaining outputs with -1 and starts again at the first, which keeps the lists equally long.
void OrderFrom(RoughRun& run, int32_t n, bool reversed, size_t& out) {
  const size_t outs = run.outs.size();
  struct Frame {
    int32_t n;
    bool reversed;
  };
  std::vector<Frame> parents;
  for (;;) {
    run.outs[out]->span_order.push_back(n);
    run.nodes[size_t(n)].reversed = reversed;
    const SpanNode node = run.nodes[size_t(n)];
    if (node.first_child) {
      out = (out + 1) % outs;
      // The direction turns each time the dealing returns to the first output: at every level with
      // one output, at every second level with two.
      const bool childReversed = (run.alternate && out == 0) ? !reversed : reversed;
      parents.push_back({n, reversed});
      n = childReversed ? node.last_child : node.first_child;
      reversed = childReversed;
      continue;
    }
    // On to the next sibling, climbing back up past the lists that are done.
    for (;;) {
      const int32_t next = reversed ? run.nodes[size_t(n)].prev : run.nodes[size_t(n)].next;
      if (next != 0) {
        for (size_t o = out + 1; o < outs; ++o) run.outs[o]->span_order.push_back(-1);
        out = 0;
        n = next;
        break;
      }
      if (parents.empty()) return;
      n = parents.back().n;
      reversed = parents.back().reversed;
      parents.pop_back();
    }
  }
}

// Turns a whole sibling list round, starting from its first child. For A, B, C the recursion moves
// first_child on to C, and on the way back last_child ends at A while each node swaps its links.
// Called on a later sibling, it returns without doing anything, because that node is handled from
// the head of its list.
void ReverseNode(RoughRun& run, int32_t n, std::vector<bool>& visited) {
  if (visited[size_t(n)]) return;
  SpanNode& node = run.nodes[size_t(n)];
  if (!node.reversed) {
    visited[size_t(n)] = true;
    return;
  }
  if (node.level >= 1 && run.nodes[size_t(node.parent)].first_child != n) return;
  if (n != 0 && node.next) {
    const int32_t sibling = node.next;
    run.nodes[size_t(node.parent)].first_child = sibling;
    ReverseNode(run, sibling, visited);
    run.nodes[size_t(run.nodes[size_t(n)].parent)].last_child = n;
  }
  SpanNode& me = run.nodes[size_t(n)];
  std::swap(me.next, me.prev);
  if (me.level < int32_t(run.levels.size()) && me.has_hits()) {
    RoughHitList& hits = run.levels[size_t(me.level)];
    // Each span owns its own stretch of the level's hit list, so reversing it in place leaves the
    // siblings' hits alone and makes first_hit the end where the reversed cut begins.
    std::reverse(hits.begin() + me.first_hit, hits.begin() + me.last_hit + 1);
  }
  visited[size_t(n)] = true;
}

void ApplyCollectedCut(RoughRun& run, CPath& collection) {
  // Each move is a cut of its own. The collection runs back and forth over the levels, and as one
  // cut path it would be closed by doubling it back through the loop remover, which takes every
  // crossing of the levels and their links for a loop and leaves only a fraction of the area.
  CFeature f;
  for (int32_t k = 0; k < collection.count(); ++k) {
    if (!collection.get(k, f) || !IsPathMotionType(f.type)) continue;
    // PrepareRoughPaths has inverted run.frame by now, so this carries the move from the work
    // frame back into the part.
    f.transform(run.frame);
    StockCutGuard guard;
    AddStockCutFeature(f);
    EndStockCut(false, false);
  }
}

// Takes the whole outline of one shape as a single stock cut, the counterpart to ApplyCollectedCut
// when no moves were collected. The region must already be back in the part frame. An index out of
// range does nothing.
void ApplyShapeOutline(CPathRgn& region, int32_t shape) {
  if (shape < 0 || shape >= region.shape_count()) return;
  StockCutGuard guard;
  const CPathShape& s = region.shapes()[size_t(shape)];
  CFeature f;
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (region.path()->get(k, f)) AddStockCutFeature(f);
  }
  EndStockCut(false, false);
}

// The shapes of the cut region as the passes walk them: the span order and the profile walks
// go along the boundary in the direction the levels are cut, counter-clockwise for levels cut
// towards +X and clockwise for the other side. Each shape's element range in path.
std::vector<std::pair<int32_t, int32_t>> OrientedBoundary(CPathRgn& cut, int32_t side,
                                                          CPath& path) {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  const int want = side == 0 ? 1 : 0;
  for (int32_t j = 0; j < cut.shape_count(); ++j) {
    const CPathShape& s = cut.shapes()[size_t(j)];
    // Starts as the wanted direction, and a shape whose direction cannot be found is copied as it
    // stands.
    int dir = want;
    CPathShapeReader rd(cut, j);
    const bool known = rd.find_direction(dir);
    const int32_t first = path.count();
    if (known && dir != want) {
      cut.path()->copy_reversed_to(path, s.first, s.last);
    } else {
      cut.path()->copy_to(path, s.first, s.last);
    }
    // One range per shape, so the range index equals the shape index. A shape that adds no
    // elements gives last below first, which CollectLevelHits answers with no hits.
    ranges.emplace_back(first, path.count() - 1);
  }
  return ranges;
}

bool UsesDeflection(int32_t tool, const trOpInfo& info) {
  return GetLTlType(tool) == 10 && info.get(kDeflection) != 0;
}

// Zero stands for no ramp, also when the tool is not found, and makes NotchRampSpans leave the
// spans alone.
double NotchRamp(int32_t tool) {
  const QVTools::QV_LatheTool* t = QVTools::GetLatheTool(tool);
  if (!t || !t->UsesNotchRamp()) return 0;
  return t->GetNotchRamp(true);
}
}  // namespace

// Expects the work regions in the work frame and run.frame pointing into it. Each call inverts the
// frame once, so the frame must be set up again before another call.
std::vector<std::pair<int32_t, int32_t>> PrepareRoughPaths(RoughRun& run, RoughContext& ctx) {
  // The boundary and material paths stay in the work frame; the work regions go back into the
  // part, and the frame turns into the way back.
  if (ctx.boundary_path.is_open()) ctx.boundary_path.close();
  if (ctx.material_path.is_open()) ctx.material_path.close();
  ctx.boundary_path.open(2, -1);
  ctx.material_path.open(2, -1);
  const std::vector<std::pair<int32_t, int32_t>> ranges =
      OrientedBoundary(ctx.cut_work, run.side, ctx.boundary_path);
  ctx.material_work.path()->copy_to(ctx.material_path);
  run.boundary.path = &ctx.boundary_path;
  run.material_path = &ctx.material_path;
  TPt3d lead = LTlDirectionVector(run.tool, run.match);
  // The lead needs the forward matrix, so it is turned before InvertMatrix; the regions need the
  // inverse and follow after. The boundary and material copies had to be taken before that move.
  TransformNorm(lead, run.frame);
  run.lead = lead;
  InvertMatrix(run.frame);
  ctx.material_work.transform(run.frame);
  ctx.cut_work.transform(run.frame);
  return ranges;
}

// Works on copies, so the caller's regions do not move. The top is read only after the transform
// because it is a height in the work frame. If no frame can be set, the copies stay untransformed
// and the top is not updated.
bool MakeRoughContext(RoughRun& run, RoughContext& ctx, const CPathRgn& material,
                      const CPathRgn& cut) {
  ctx.material_copy = material;
  ctx.cut_copy = cut;
  if (!SetRoughFrame(run, *run.info)) return false;
  ctx.material_copy.transform(run.frame);
  ctx.cut_copy.transform(run.frame);
  ctx.top = ctx.cut_copy.bbox().max.y;
  return true;
}

void FreeRoughContext(RoughContext& ctx) {
  ctx.material_copy.release_path();
  ctx.cut_copy.release_path();
  ctx.material_work.release_path();
  ctx.cut_work.release_path();
  ctx.material_slabs.clear();
  ctx.cut_slabs.clear();
  ctx.material_below.release_path();
  ctx.cut_below.release_path();
  // These two paths are opened only by PrepareRoughPaths, hence the tests before closing.
  if (ctx.boundary_path.is_open()) ctx.boundary_path.close();
  if (ctx.material_path.is_open()) ctx.material_path.close();
  ctx.exact_levels.clear();
}

// Gives the box whose top starts the levels. With several shapes, only material lying wholly
// inside the cut shape's box counts: for a cut box up to Y 20, material topping out at 18 and 12
// gives 18, while a piece reaching 25 is ignored. If nothing fits, the cut shape's own box is
// used.
CBox3d LevelBox(CPathRgn& material, CPathRgn& cut, int32_t shape) {
  if (material.shape_count() == 1 && cut.shape_count() == 1) {
    return material.shapes()[0].bbox(material.path());
  }
  const double tol = RoughTol();
  CBox3d grown = cut.shapes()[size_t(shape)].bbox(cut.path());
  grown.min.x -= tol;
  grown.min.y -= tol;
  grown.max.x += tol;
  grown.max.y += tol;
  CBox3d merged;
  bool any = false;
  for (int32_t j = 0; j < material.shape_count(); ++j) {
    const CBox3d& m = material.shapes()[size_t(j)].bbox(material.path());
    if (m.min.x >= grown.min.x && m.min.y >= grown.min.y && m.max.x <= grown.max.x &&
        m.max.y <= grown.max.y) {
      merged.Extend(m);
      any = true;
    }
  }
  return any ? merged : cut.shapes()[size_t(shape)].bbox(cut.path());
}

// Steps down from the top of the box by the depth of cut, keeping an even number of hits per level
// so that they pair into spans. From a top at 20 with depth 2, the levels lie at 20, 18, 16 and so
// on until the line misses the boundary or passes the limit.
void MakeLevels(RoughRun& run, double depth, const CBox3d& box) {
  run.levels.clear();
  run.ends_valid = false;
  const double tol = RoughTol();
  double y = box.max.y;
  RoughHitList hits;
  bool found = false;
  for (int attempt = 0; attempt < 2 && !found; ++attempt) {
    hits = CollectLevelHits(run, y, HitFilter::None);
    found = ReduceTopHits(run, y, hits);
    // A line exactly at the top can miss the boundary through rounding, so a second try is made
    // two tolerances lower.
    if (!found) y -= 2 * tol;
  }
  if (!found) {
    OK_Alert("bad number of hits in 'MakeLevels'", "", "");
    hits.clear();
  }
  // A zero depth would never lower y, and the loop below might not end. ends_valid then stays
  // false, and BoundaryBefore falls back to plain element order.
  if (depth == 0 || hits.empty()) return;
  run.ends_valid = true;
  run.end0 = hits[0];
  run.end1 = hits[1];
  const trOpInfo& info = *run.info;
  const bool limitOn = RoughLimitOn(info);
  const double floorY = GetLTlTipRad(run.tool) + RoughLimit(info);
  const HitFilter filter = limitOn ? HitFilter::None : HitFilter::Second;
  for (;;) {
    // Tested before the level is stored, so none lies under the limit plus the tip radius. With
    // radius 0.8 and limit 10, a level at 11 is kept and one at 10.7 is not.
    if (limitOn && y < floorY) break;
    run.levels.push_back(hits);
    y -= std::fabs(depth);
    hits = CollectLevelHits(run, y, filter);
    if (hits.size() % 2 != 0) {
      // An odd count leaves a hit without a partner, as when the line grazes a corner. The small
      // shift stays in y, so the levels below move down with it.
      y -= 2 * tol;
      hits = CollectLevelHits(run, y, filter);
      if (hits.size() % 2 != 0) {
        OK_Alert("odd number of hits in 'MakeLevels'", "", "");
        hits.clear();
      }
    }
    // Drops pairs of no width. Going from the back keeps the indices of the pairs still to be
    // checked valid after an erase.
    for (int32_t j = int32_t(hits.size()) - 2; j >= 0; j -= 2) {
      if (SameX(hits[size_t(j)], hits[size_t(j) + 1])) {
        hits.erase(hits.begin() + j, hits.begin() + j + 2);
      }
    }
    if (hits.empty()) break;
  }
}

// Tells whether ha comes before or at hb on the walk from end0 to end1. Plain index order is not
// enough because the walk may pass the last element and go on at the first.
bool BoundaryBefore(RoughRun& run, const RoughHit& ha, const RoughHit& hb) {
  const BoundaryPos a = PosOf(run, ha), b = PosOf(run, hb);
  if (SamePosition(a, b)) return true;
  if (!run.ends_valid) return PositionLess(a, b);
  const BoundaryPos p0 = PosOf(run, run.end0), p1 = PosOf(run, run.end1);
  // A top level that only touches the boundary opens it at that one point: the walk goes once
  // round from the touching hit to its twin.
  const double tol = RoughTol();
  if (std::fabs(run.end0.point.x - run.end1.point.x) <= tol &&
      std::fabs(run.end0.point.y - run.end1.point.y) <= tol) {
    // Order runs once round from the touch: with elements 0 to 9 and a touch at the start of 4,
    // element 5 comes before 9, 9 before 0, and 0 before 3.
    const bool aAfter = !PositionLess(a, p0), bAfter = !PositionLess(b, p0);
    if (aAfter != bAfter) return aAfter;
    return PositionLess(a, b);
  }
  // Class 1 lies on the walk between the two ends. The rest of the loop is split by the nearer
  // end: class 0 just ahead of end0, class 2 just past end1.
  auto cls = [&](const BoundaryPos& x) {
    if (!OnForwardArc(p1, p0, x)) return 1;
    return PositionDistance(run, x, p0) < PositionDistance(run, p1, x) ? 0 : 2;
  };
  const int ca = cls(a), cb = cls(b);
  if (ca != cb) return ca < cb;
  // Cyclic order from p1: positions at or after p1 come first.
  const bool aAfter = !PositionLess(a, p1), bAfter = !PositionLess(b, p1);
  if (aAfter != bAfter) return aAfter;
  return PositionLess(a, b);
}

// The root is the top level's single span and is not put in the cutting order, which starts at
// node 1, its first child. AddSpanChildren gives the root at least a bottom node, so node 1
// exists.
void MakeSpanTree(RoughRun& run) {
  run.nodes.clear();
  if (run.levels.empty()) return;
  SpanNode root;
  root.level = 0;
  root.first_hit = 0;
  root.last_hit = 1;
  run.nodes.push_back(root);
  AddSpanChildren(run, 0);

  for (auto& o : run.outs) o->span_order.clear();
  if (run.outs.empty()) return;
  run.nodes[0].reversed = run.alternate;
  size_t out = 0;
  if (run.nodes.size() > 1) OrderFrom(run, 1, false, out);
  for (size_t o = out + 1; o < run.outs.size(); ++o) run.outs[o]->span_order.push_back(-1);

  // Has to wait until OrderFrom is done, which walks the links in their original order and sets
  // the reversed flags used here.
  if (run.alternate) {
    std::vector<bool> visited(run.nodes.size(), false);
    for (size_t n = 0; n < run.nodes.size(); ++n) ReverseNode(run, int32_t(n), visited);
  }
}

// On odd levels, one end of each span moves down to the boundary so that the cut runs as a ramp:
// the last end for a positive ramp, the first for a negative one. The drop is at most the depth of
// cut: with depth 2, an end at Y 18 goes to 17.5 for a ramp of 0.5 and to 16 for a ramp of 5.
void NotchRampSpans(RoughRun& run) {
  const double r = NotchRamp(run.tool);
  if (std::fabs(r) <= 0.00005 || !IsTurningInsertKind(GetLTlType(run.tool))) return;
  const double depth = RoughDepth(*run.info);
  const RoughBoundary& bd = run.boundary;
  for (SpanNode& n : run.nodes) {
    if (n.level % 2 == 0 || !n.has_hits() || n.level >= int32_t(run.levels.size())) continue;
    RoughHitList& hits = run.levels[size_t(n.level)];
    RoughHit& first = hits[size_t(n.first_hit)];
    RoughHit& last = hits[size_t(n.last_hit)];
    // The boundary between the span's ends, in boundary order.
    CPath stretch;
    if (!stretch.open(2, -1)) continue;
    int32_t i = first.element;
    CFeature f;
    for (int32_t guard = 0; guard <= bd.last - bd.first + 1; ++guard) {
      if (BoundaryElement(run, i, f)) stretch.append(f);
      if (i == last.element) break;
      i = i >= bd.last ? bd.first : i + 1;
    }
    const double y = (r > 0 ? last.point.y : first.point.y) - std::min(depth, std::fabs(r));
    // The probe starts on the side of the span's first end and runs towards its last end.
    const double s = first.point.x > last.point.x ? 1.0 : -1.0;
    FeaturePair pair;
    pair.set_line_probe(TPt3d{1000 * s, y, 0}, TPt3d{-1000 * s, y, 0});
    {
      CPathReader rd(&stretch);
      CollectLoopIntersections(rd, nullptr, pair, nullptr);
    }
    if (!pair.hits.empty()) {
      const LoopHit h = r > 0 ? pair.hits.back() : pair.hits.front();
      const TPt3d hp{h.point[0], h.point[1], 0};
      FeaturePair check;
      if (r > 0) {
        check.set_line_probe(first.point, hp);
      } else {
        check.set_line_probe(hp, last.point);
      }
      {
        CPathReader rd(&stretch);
        CollectLoopIntersections(rd, nullptr, check, nullptr);
      }
      bool crosses = false;
      for (const LoopHit& c : check.hits) {
        // The ramp begins and ends on the boundary, so touches and hits at end points are expected
        // there; only a real crossing in between makes the span keep its old end.
        if (c.place == 0 && !c.tangent && !c.overlap && c.probe_place == 0) crosses = true;
      }
      if (!crosses) {
        RoughHit& target = r > 0 ? last : first;
        target.point = hp;
        CFeature src;
        int32_t idx = first.element;
        // h.index counts elements of the stretch, which starts at first.element. With elements 0
        // to 9, a start at 8 and index 3, the walk goes 9, 0, 1 and ends on 1.
        for (int32_t k = 0; k < h.index && k < stretch.count(); ++k) {
          idx = idx >= bd.last ? bd.first : idx + 1;
        }
        target.element = idx;
      }
    }
    stretch.close();
  }
}

// Runs each cut shape through levels, span tree, ramps and cutting, in that order, since each step
// reads what the one before left in run. MakeRoughContext must have filled the copies and the
// frame first.
void TurnRough(RoughRun& run, RoughContext& ctx) {
  const trOpInfo& info = *run.info;
  const int32_t mode = RoughDirectionMode(info);
  run.alternate = mode == 2 || mode == 3;
  // PrepareRoughPaths moves the work regions back into the part, while the copies stay in the work
  // frame, where LevelBox and the boundary need them.
  ctx.material_work = ctx.material_copy;
  ctx.cut_work = ctx.cut_copy;
  const std::vector<std::pair<int32_t, int32_t>> ranges = PrepareRoughPaths(run, ctx);

  const bool deflection = UsesDeflection(run.tool, info);
  for (int32_t j = 0; j < ctx.cut_copy.shape_count(); ++j) {
    CPath collection;
    collection.open(2, -1);
    // Points at a local path, so it is reset before the path goes out of scope. Without a
    // collection, the stock is cut by the shape's outline instead.
    run.collection = RoughSwitchB(info) ? nullptr : &collection;
    const CBox3d box = LevelBox(ctx.material_copy, ctx.cut_copy, j);
    run.boundary = RoughBoundary{&ctx.boundary_path, ranges[size_t(j)].first,
                                 ranges[size_t(j)].second, &ctx.cut_copy, j};
    MakeLevels(run, RoughDepth(info), box);
    MakeSpanTree(run);
    NotchRampSpans(run);
    if (deflection) {
      DeflectTurnSpans(run);
    } else {
      CutTurnSpans(run);
      if (run.collection) {
        ApplyCollectedCut(run, collection);
      } else {
        ApplyShapeOutline(ctx.cut_work, j);
      }
    }
    run.collection = nullptr;
    collection.close();
    // Nodes index into the levels, so both are dropped together before the next shape.
    run.nodes.clear();
    run.levels.clear();
  }
  // The finish passes follow once, after all shapes, and only if the first output holds moves.
  // They use material_work, which is in the part frame by now.
  if (deflection && RoughSwitchB(info) && run.outputs && !run.outputs->empty() &&
      !(*run.outputs)[0].has_no_moves(false)) {
    CPath pass;
    if (pass.open(2, -1)) {
      WriteRegionFinishPasses(ctx.material_work, run.tool, info, false, pass, true);
      BuildOneWayFinishPass(info, run.tool, pass, (*run.outputs)[0], ctx.material_work, false);
      pass.close();
    }
  }
  GetRemainingStock(run.tool, run.match, 0);
}
