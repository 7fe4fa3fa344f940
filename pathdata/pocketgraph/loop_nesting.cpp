// Nesting and containment rules: which of the loops of a pocket with several shapes survive. Each
// rule sets LoopDiscarded or changes a loop's kind; the last one, the nesting parity, wants a
// boundary loop inside an even number of loops of its group and an island loop inside an odd one.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pockets/pock_shape_reader.h"

namespace {

// Parent indexes point into b.parents when the builder has that list and into the shapes
// themselves otherwise, so a parent index must be read through here and not through b.shape().
trShapeList* ParentList(PocketLoopBuilder& b) { return b.parents ? b.parents : b.shapes; }

// Parent() dereferences without a check, so this test has to come first. It turns away a null
// list, an index outside the list (the -1 of the lookups below included) and a null entry.
bool ValidParent(PocketLoopBuilder& b, int32_t p) {
  trShapeList* list = ParentList(b);
  return list && p >= 0 && size_t(p) < list->size() && (*list)[size_t(p)];
}

trShape& Parent(PocketLoopBuilder& b, int32_t p) { return *(*ParentList(b))[size_t(p)]; }

int32_t OutShape(PocketLoopBuilder& b, const trLoopCrossing& c) {
  return b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].shape;
}

// The parent of the shape the loop leaves the crossing on, or -1 when that branch has no shape in
// range. Callers pass the -1 on to ValidParent, which rejects it.
int32_t OutParent(PocketLoopBuilder& b, const trLoopCrossing& c) {
  const int32_t s = OutShape(b, c);
  return (s >= 0 && s < b.shape_count()) ? b.shape(s).parent_shape : -1;
}

// Uses branch 0 of the first crossing's node, not the out branch that OutShape follows, so the two
// can name different shapes at a node where shapes meet. An empty loop gives -1.
int32_t FirstShape(PocketLoopBuilder& b, int32_t loop) {
  const trPocketLoop& l = b.loops[size_t(loop)];
  if (l.crossings.empty()) return -1;
  return b.nodes[size_t(l.crossings[0].node)].branches[0].shape;
}

// A flag of 1 is one class and every other value the other, so flags 0 and 2 count as equal here.
bool SameStock(PocketLoopBuilder& b, int32_t a, int32_t c) {
  if (b.options.ignore_stock_flags) return true;
  return (b.loops[size_t(a)].stock_flag == 1) == (b.loops[size_t(c)].stock_flag == 1);
}

// Any set flag makes a loop not live, not just LoopDiscarded. Discard adds its bit and keeps the
// others.
bool Live(PocketLoopBuilder& b, int32_t i) { return b.loops[size_t(i)].flags == 0; }
void Discard(PocketLoopBuilder& b, int32_t i) { b.loops[size_t(i)].flags |= LoopDiscarded; }
int32_t LoopCount(PocketLoopBuilder& b) { return int32_t(b.loops.size()); }

// An invalid parent gives -1, so two loops that both lack a valid parent compare as having the
// same root.
int32_t GroupRootOfParent(PocketLoopBuilder& b, int32_t p) {
  if (!ValidParent(b, p)) return -1;
  return GetRegionGroup(p, *ParentList(b));
}

// A region passes by its own parity of 1, or when every one of its parent links leads to a region
// that passes. One link that ends at a region with another parity and no parents makes the whole
// answer false. The depth limit ends the recursion when links form a cycle.
bool RegionIsIslandDepth(PocketLoopBuilder& b, int32_t p, int depth) {
  if (!ValidParent(b, p) || depth > 1024) return false;
  const trShape& s = Parent(b, p);
  if (s.nesting_parity == 1) return true;
  if (s.parents.empty()) return false;
  for (const trTransition& t : s.parents)
    if (!RegionIsIslandDepth(b, t.shape, depth + 1)) return false;
  return true;
}

}  // namespace

int32_t LoopParent(PocketLoopBuilder& b, int32_t loop) {
  const int32_t s = FirstShape(b, loop);
  return (s >= 0 && s < b.shape_count()) ? b.shape(s).parent_shape : -1;
}

int32_t LoopGroupRoot(PocketLoopBuilder& b, int32_t loop) {
  return GroupRootOfParent(b, LoopParent(b, loop));
}

// Tells whether inner lies inside outer. An empty loop on either side gives false with undecided
// cleared, so a caller that reads undecided sees a plain no.
bool LoopInLoop(PocketLoopBuilder& b, int32_t outer, int32_t inner, bool* undecided) {
  if (undecided) *undecided = false;
  if (b.loops[size_t(outer)].crossings.empty() || b.loops[size_t(inner)].crossings.empty()) return false;
  PocketLoopReader a = LoopReaderOf(b, outer);
  PocketLoopReader c = LoopReaderOf(b, inner);
  // The boxes the tracing grows (and merging joins) bound every loop: the loops need not be read
  // once more for them, which on a loop of many features costs more than the test itself.
  const CBox3d outer_box = b.loops[size_t(outer)].box, inner_box = b.loops[size_t(inner)].box;
  // The call is made on the inner loop's reader with the outer one as argument, and the boxes
  // follow the same order, inner first. Swapping one pair alone would test a loop against the
  // wrong box.
  return c.is_inside(a, &inner_box, &outer_box, 2, undecided);
}

// Two loops share a group when a parent met along one is a parent met along the other, or when two
// such parents have an origin in common. With origins {3, 5} and {5, 8} the common 5 is enough.
bool LoopsShareGroup(PocketLoopBuilder& b, int32_t a, int32_t c) {
  std::vector<int32_t> parents_a;
  for (const trLoopCrossing& x : b.loops[size_t(a)].crossings) {
    const int32_t p = OutParent(b, x);
    if (ValidParent(b, p)) parents_a.push_back(p);
  }
  for (const trLoopCrossing& x : b.loops[size_t(c)].crossings) {
    const int32_t p = OutParent(b, x);
    // A parent without origins is passed over before the equality test below, so it gives no match
    // even when loop a has the same parent.
    if (!ValidParent(b, p) || Parent(b, p).origins.empty()) continue;
    for (int32_t q : parents_a) {
      if (p == q) return true;
      for (int32_t g : Parent(b, p).origins) {
        const auto& og = Parent(b, q).origins;
        if (std::find(og.begin(), og.end(), g) != og.end()) return true;
      }
    }
  }
  return false;
}

bool RegionIsIsland(PocketLoopBuilder& b, int32_t parent) { return RegionIsIslandDepth(b, parent, 0); }

bool LoopInIslandRegions(PocketLoopBuilder& b, int32_t loop) {
  const trPocketLoop& l = b.loops[size_t(loop)];
  // Loops of another kind and empty loops pass untested, so a true result says something about the
  // regions just for a non-empty loop of kind 0.
  if (l.kind != 0 || l.crossings.empty()) return true;
  for (const trLoopCrossing& c : l.crossings)
    if (!RegionIsIsland(b, OutParent(b, c))) return false;
  return true;
}

// Place 2 is the start of a feature and 3 its end, as BuildLoopNodes uses them. A lone hit at the
// probe's start does not count: when a whole loop is walked, the element before ends at that point
// and reports it there.
bool SegmentTouchesLoop(PocketLoopBuilder& b, const CFeature& f, int32_t loop) {
  if (b.loops[size_t(loop)].crossings.empty()) return false;
  PocketLoopReader r = LoopReaderOf(b, loop);
  FeaturePair pair;
  pair.probe = f;
  r.collect_intersections(pair);
  return pair.hits.size() >= 2 || (pair.hits.size() == 1 && pair.hits[0].probe_place != 2);
}

// Walks the features of loop a and stops at the first that touches c. Loop c gets a new reader for
// each feature, so the cost grows with the product of both sizes.
bool LoopTouchesLoop(PocketLoopBuilder& b, int32_t a, int32_t c) {
  if (b.loops[size_t(a)].crossings.empty()) return false;
  PocketLoopReader r = LoopReaderOf(b, a);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next())
    if (SegmentTouchesLoop(b, r.current(f), c)) return true;
  return false;
}

// Enclosing loops are taken from those with a flag already set and the same first shape. A loop
// discarded in this pass therefore counts for the loops after it, which makes the index order part
// of the result.
void DiscardEnclosedByBoundary(PocketLoopBuilder& b) {
  std::map<int32_t, std::vector<int32_t>> groups;
  for (int32_t i = 0; i < LoopCount(b); ++i)
    if (!b.loops[size_t(i)].crossings.empty()) groups[FirstShape(b, i)].push_back(i);
  for (int32_t i = 0; i < LoopCount(b); ++i) {
    if (!Live(b, i) || b.loops[size_t(i)].crossings.empty()) continue;
    const int32_t kind = b.loops[size_t(i)].kind;
    if (kind != 0 && kind != 2) continue;
    int32_t count = 0;
    for (int32_t o : groups[FirstShape(b, i)]) {
      if (o == i || b.loops[size_t(o)].flags == 0) continue;
      if (LoopInLoop(b, o, i)) {
        ++count;
        // One enclosing loop settles kind 2, while kind 0 needs the full count for its parity:
        // inside two flagged loops it stays, inside one or three it goes.
        if (kind == 2) break;
      }
    }
    if ((kind == 2 && count > 0) || (kind == 0 && count % 2 == 1)) Discard(b, i);
  }
}

// Among the live loops that start on one shape of parity 1, picks an outer loop and turns those
// inside it into kind 2. The kind, kind2 and container_map are set together because later rules
// look up the container by loop index.
void NestIslandLoops(PocketLoopBuilder& b) {
  for (int32_t s = 0; s < b.shape_count(); ++s) {
    if (b.shape(s).nesting_parity != 1) continue;
    std::vector<int32_t> list;
    for (int32_t i = 0; i < LoopCount(b); ++i)
      if (Live(b, i) && FirstShape(b, i) == s) list.push_back(i);
    if (list.size() < 2) continue;
    int32_t outer = list[0];
    for (size_t k = 1; k < list.size(); ++k) {
      bool undecided = false;
      // The first loop that holds list[0] becomes the outer one, and an undecided test is enough
      // for that. The second pass is stricter: a loop changes kind when the test is both true and
      // decided.
      if (LoopInLoop(b, list[k], list[0], &undecided) || undecided) {
        outer = list[k];
        break;
      }
    }
    for (int32_t i : list) {
      if (i == outer) continue;
      bool undecided = false;
      if (LoopInLoop(b, outer, i, &undecided) && !undecided) {
        b.loops[size_t(i)].kind = 2;
        b.kind2.insert(i);
        b.container_map[i] = outer;
      }
    }
  }
}

// Joins loops linked through crossing_map into groups, then discards a kind 2 loop that lies
// inside another loop of its group. The sets in crossing_map are left empty, so the links cannot
// be read again afterwards.
void ResolveCrossingGroups(PocketLoopBuilder& b) {
  if (b.kind2.empty()) return;
  std::vector<std::set<int32_t>> groups;
  for (auto& [key, set] : b.crossing_map) {
    if (set.empty()) continue;
    std::set<int32_t> group{key};
    std::deque<int32_t> queue{key};
    while (!queue.empty()) {
      const int32_t k = queue.front();
      queue.pop_front();
      auto it = b.crossing_map.find(k);
      if (it == b.crossing_map.end()) continue;
      std::set<int32_t> members;
      // Taking the set out of the map means each key is expanded once, which ends the walk on
      // cycles. With 1 linked to 2, and 2 to 1 and 3, key 1 gathers {1, 2, 3}; the outer loop then
      // finds key 2 empty and skips it.
      members.swap(it->second);
      for (int32_t m : members)
        if (group.insert(m).second) queue.push_back(m);
    }
    groups.push_back(std::move(group));
  }
  const std::set<int32_t> kind2 = b.kind2;
  for (int32_t k : kind2) {
    if (k < 0 || k >= LoopCount(b)) continue;
    std::set<int32_t> sources;
    std::vector<int32_t> ordered_sources;
    for (const trLoopCrossing& c : b.loops[size_t(k)].crossings) {
      const int32_t s = b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].source_loop;
      // The set gives the sources in ascending order and the vector in the order of the crossings.
      // The group search below uses one or the other, and since the first match wins, the order
      // can decide the group.
      if (s >= 0 && sources.insert(s).second) ordered_sources.push_back(s);
    }
    const auto container = b.container_map.find(k);
    const bool has_container = container != b.container_map.end();
    const std::set<int32_t>* group = nullptr;
    // Without a container, the first source in crossing order that belongs to a group picks it.
    // With a container, the sources are tried by ascending index, and the container itself is
    // looked up when there are no sources.
    if (!has_container) {
      for (int32_t s : ordered_sources) {
        for (const auto& g : groups)
          if (g.count(s)) {
            group = &g;
            break;
          }
        if (group) break;
      }
    } else if (!sources.empty()) {
      for (int32_t s : sources) {
        for (const auto& g : groups)
          if (g.count(s)) {
            group = &g;
            break;
          }
        if (group) break;
      }
    } else {
      for (const auto& g : groups)
        if (g.count(container->second)) {
          group = &g;
          break;
        }
    }
    if (!group) continue;
    for (int32_t f : *group) {
      // Flags are not checked, so a loop discarded earlier can still enclose k. The container and
      // the loops k was made from are left out below, since lying inside those is no reason to
      // drop it.
      if (f == k || f < 0 || f >= LoopCount(b) || b.loops[size_t(f)].kind == 2) continue;
      if (has_container && f == container->second) continue;
      if (!sources.empty() && sources.count(f)) continue;
      if (LoopInLoop(b, f, k)) {
        Discard(b, k);
        break;
      }
    }
  }
}

// Drops a live loop of kind 0 that lies inside a loop of island_list which is itself no longer
// live. Both must have the same group root and the same stock class.
void DiscardNestedBoundaries(PocketLoopBuilder& b) {
  for (int32_t j = 0; j < LoopCount(b); ++j) {
    if (!Live(b, j) || b.loops[size_t(j)].kind != 0) continue;
    for (int32_t i : b.island_list) {
      if (i == j || Live(b, i)) continue;
      if (LoopGroupRoot(b, i) != LoopGroupRoot(b, j) || !SameStock(b, i, j)) continue;
      // LoopInIslandRegions is true for a loop i of any kind but 0, so for such an i the regions
      // of j alone decide whether the pair is skipped.
      if (LoopInIslandRegions(b, j) && LoopInIslandRegions(b, i)) continue;
      if (LoopInLoop(b, i, j)) {
        Discard(b, j);
        break;
      }
    }
  }
}

// Looks for merged loops fed by both a plain boundary and a kind 2 loop with a known container.
// What gets discarded is that container, while the merged loop stays.
void DiscardInnerMerged(PocketLoopBuilder& b) {
  if (b.options.trim_mode != 2) return;
  for (int32_t i = 0; i < LoopCount(b); ++i) {
    const trPocketLoop& l = b.loops[size_t(i)];
    if (l.flags != 0 || l.kind != 0 || l.shape_kind != 3 || l.crossings.empty()) continue;
    int32_t plain = -1, k2 = -1;
    for (const trLoopCrossing& c : l.crossings) {
      const int32_t s = b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].source_loop;
      if (s < 0 || s >= LoopCount(b)) continue;
      const trPocketLoop& src = b.loops[size_t(s)];
      // Later crossings overwrite earlier ones, so with several matching sources the last one
      // along the loop is used.
      if (src.kind == 0 && src.shape_kind == 1) plain = s;
      if (src.kind == 2 && b.container_map.count(s)) k2 = s;
    }
    if (plain < 0 || k2 < 0) continue;
    // The part of the merge that came from the plain boundary offset is the one tested: when it
    // lies inside the island's container, that container only repeats the merged loop.
    const int32_t container = b.container_map[k2];
    if (container >= 0 && container < LoopCount(b) && LoopInLoop(b, container, plain))
      Discard(b, container);
  }
}

// Drops a kind 2 loop that neither meets the boundary of its root region nor lies inside it. Roots
// of parity 1 and roots without features are left alone.
void DiscardOpenRegionIslands(PocketLoopBuilder& b) {
  if (!b.output) return;
  // Every element of every loop of a group probes the same boundary: each boundary is read once,
  // not once per loop or per element.
  struct Boundary {
    CBox3d box;
    std::unique_ptr<CPreparedLoop> prepared;
  };
  std::map<int32_t, Boundary> boundaries;
  for (int32_t k = 0; k < LoopCount(b); ++k) {
    const trPocketLoop& l = b.loops[size_t(k)];
    if (l.flags != 0 || l.kind != 2 || l.crossings.empty()) continue;
    const int32_t root = GroupRootOfParent(b, OutParent(b, l.crossings[0]));
    if (!ValidParent(b, root) || Parent(b, root).nesting_parity == 1) continue;
    trShape& ps = Parent(b, root);
    if (!ps.has_features()) continue;
    CPockShapeReader shape_reader(ps, *b.output);
    Boundary& boundary = boundaries[root];
    // The first loop of a root fills the boundary and its box, and later loops with that root
    // reuse both.
    if (!boundary.prepared) {
      boundary.prepared = std::make_unique<CPreparedLoop>(shape_reader, xAccuracy);
      boundary.prepared->plan_box(boundary.box);
    }
    PocketLoopReader r = LoopReaderOf(b, k);
    bool meets = false;
    CFeature f;
    for (r.reset(); !r.at_end() && !meets; r.next()) {
      FeaturePair pair;
      pair.record_overlap_start = 1;
      pair.record_overlap_end = 1;
      pair.probe = r.current(f);
      boundary.prepared->collect(&boundary.box, pair);
      // Any recorded hit counts as meeting, a single one at the element's start included, unlike
      // in SegmentTouchesLoop. A loop that meets the boundary is kept without the inside test.
      meets = !pair.hits.empty();
    }
    if (meets) continue;
    PocketLoopReader inner = LoopReaderOf(b, k);
    CBox3d inner_box;
    const bool has = LoopPlanBox(inner, inner_box);
    const bool other_has = !boundary.box.IsEmpty();
    if (!inner.is_inside(shape_reader, has ? &inner_box : nullptr, other_has ? &boundary.box : nullptr, 2, nullptr,
                         nullptr, boundary.prepared.get()))
      Discard(b, k);
  }
}

void DiscardStockInIslands(PocketLoopBuilder& b) {
  std::map<int32_t, std::vector<int32_t>> by_root;
  for (int32_t i = 0; i < LoopCount(b); ++i) {
    const trPocketLoop& l = b.loops[size_t(i)];
    if (l.flags != 0 || l.stock_flag != 1 || l.kind != 0) continue;
    const int32_t p = LoopParent(b, i);
    // Keeps the loops whose own parent is the group root. The lists are filled before anything is
    // discarded and are not shortened later.
    if (p >= 0 && GroupRootOfParent(b, p) == p) by_root[p].push_back(i);
  }
  for (int32_t j = 0; j < LoopCount(b); ++j) {
    const trPocketLoop& l = b.loops[size_t(j)];
    if (l.flags != 0 || l.stock_flag != 1) continue;
    const int32_t p = LoopParent(b, j);
    const int32_t root = GroupRootOfParent(b, p);
    if (l.kind == 0 && p >= 0 && root == p) {
      // A root's only stock loop of kind 0 is kept whatever encloses it. With two in the list both
      // are tested, and the second still is after the first has gone.
      if (by_root[root].size() == 1 && by_root[root][0] == j) continue;
      for (int32_t i = 0; i < LoopCount(b); ++i) {
        const trPocketLoop& o = b.loops[size_t(i)];
        if (i == j || o.flags != 0 || o.kind != 1 || o.stock_flag != 0 || LoopGroupRoot(b, i) != root) continue;
        PocketLoopReader r = LoopReaderOf(b, j);
        bool touches = false;
        CFeature f;
        for (r.reset(); !r.at_end() && !touches; r.next()) touches = SegmentTouchesLoop(b, r.current(f), i);
        // Containment counts only without contact: a stock loop that touches the kind 1 loop is
        // not discarded on its account.
        if (!touches && LoopInLoop(b, i, j)) {
          Discard(b, j);
          break;
        }
      }
    } else if (l.kind == 2 && ValidParent(b, p) && !Parent(b, p).parents.empty() &&
               Parent(b, p).parents[0].shape == root) {
      // The same test for a kind 2 stock loop whose region has the group root as its first parent
      // link. There is no exception for a lone loop here.
      for (int32_t i = 0; i < LoopCount(b); ++i) {
        const trPocketLoop& o = b.loops[size_t(i)];
        if (i == j || o.flags != 0 || o.kind != 1 || o.stock_flag != 0 || LoopGroupRoot(b, i) != root) continue;
        if (!LoopTouchesLoop(b, j, i) && LoopInLoop(b, i, j)) {
          Discard(b, j);
          break;
        }
      }
    }
  }
}

void DiscardSingleChildRegion(PocketLoopBuilder& b) {
  if (b.options.trim_mode != 2) return;
  for (int32_t j = 0; j < LoopCount(b); ++j) {
    const trPocketLoop& l = b.loops[size_t(j)];
    if (l.flags != 0 || l.shape_kind != 1 || l.kind != 0) continue;
    const int32_t p = LoopParent(b, j);
    if (!ValidParent(b, p)) continue;
    const trShape& ps = Parent(b, p);
    // The region must have exactly one link, and the region behind it must have parity 1 and the
    // same wall class. Any other layout leaves the loop alone.
    if (ps.wall_class != 1 || ps.nesting_parity == 1 || ps.parents.size() != 1) continue;
    const int32_t child = ps.parents[0].shape;
    if (!ValidParent(b, child) || Parent(b, child).wall_class != 1 || Parent(b, child).nesting_parity != 1)
      continue;
    const int32_t root = LoopGroupRoot(b, j);
    for (int32_t i = 0; i < LoopCount(b); ++i) {
      const trPocketLoop& o = b.loops[size_t(i)];
      // The enclosing loop must already have a flag set, so this rule depends on what was
      // discarded before it runs.
      if (i == j || o.flags == 0 || o.shape_kind != 2 || o.kind != 1 || LoopGroupRoot(b, i) != root) continue;
      if (LoopInLoop(b, i, j)) {
        Discard(b, j);
        break;
      }
    }
  }
}

namespace {

// The builder's loops read for the loop tests once each, while no loop changes: a test of an
// island against a boundary of many features then costs about the features near the island, not
// a new reading of the boundary for every island.
class PreparedLoops {
 public:
  // The table is sized once, so no loop may be added to the builder while this object is in use.
  explicit PreparedLoops(PocketLoopBuilder& b) : b_(b), loops_(b.loops.size()) {}

  // Reads a loop on first request and returns the same object after that. The reference stays
  // valid while this object lives, because the table is not resized.
  const CPreparedLoop& at(int32_t loop) {
    auto& p = loops_[size_t(loop)];
    if (!p) {
      PocketLoopReader r = LoopReaderOf(b_, loop);
      p = std::make_unique<CPreparedLoop>(r, xAccuracy);
    }
    return *p;
  }

 private:
  PocketLoopBuilder& b_;
  std::vector<std::unique_ptr<CPreparedLoop>> loops_;
};

// LoopInLoop on loops read once.
bool LoopInLoopPrepared(PocketLoopBuilder& b, PreparedLoops& prepared, int32_t outer, int32_t inner,
                        bool* undecided) {
  if (undecided) *undecided = false;
  if (b.loops[size_t(outer)].crossings.empty() || b.loops[size_t(inner)].crossings.empty()) return false;
  // The box comparisons below are strict, so boxes that just share an edge still go on to the full
  // test. Heights play no part.
  const CBox3d outer_box = b.loops[size_t(outer)].box, inner_box = b.loops[size_t(inner)].box;
  // Loops whose boxes lie apart are answered before either is read.
  if (inner_box.max.x < outer_box.min.x || outer_box.max.x < inner_box.min.x ||
      inner_box.max.y < outer_box.min.y || outer_box.max.y < inner_box.min.y)
    return false;
  PocketLoopReader a = LoopReaderOf(b, outer);
  PocketLoopReader c = LoopReaderOf(b, inner);
  return c.is_inside(a, &inner_box, &outer_box, 2, undecided, &prepared.at(inner), &prepared.at(outer));
}

}  // namespace

void ApplyNestingParity(PocketLoopBuilder& b) {
  // Discards wait until every loop is counted. With three nested kind 0 loops the counts are 0, 1
  // and 2, so the middle one goes; dropping it at once would leave the innermost with a count of 1
  // and lose it too.
  std::vector<int32_t> rejected;
  PreparedLoops prepared(b);
  for (int32_t l = 0; l < LoopCount(b); ++l) {
    const trPocketLoop& L = b.loops[size_t(l)];
    if (L.flags != 0) continue;
    const int32_t root = LoopGroupRoot(b, l);
    std::vector<int32_t> counted;
    for (int32_t d = 0; d < LoopCount(b); ++d) {
      if (d == l || b.loops[size_t(d)].flags != 0 || LoopGroupRoot(b, d) != root) continue;
      if (!SameStock(b, l, d) && LoopsShareGroup(b, l, d)) continue;
      bool undecided = false;
      const bool inside = LoopInLoopPrepared(b, prepared, d, l, &undecided);
      // An undecided test counts as enclosing for kind 1, which needs an odd count, and as not
      // enclosing for the other kinds.
      if (undecided ? L.kind == 1 : inside) counted.push_back(d);
    }
    if (L.kind == 0) {
      for (const trLoopCrossing& c : L.crossings) {
        const int32_t s = b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].source_loop;
        const auto it = b.container_map.find(s);
        if (s < 0 || it == b.container_map.end()) continue;
        // A container of one of the loop's sources does not count as enclosing it. If source 5 has
        // container 2, loop 2 is taken out of the list.
        counted.erase(std::remove(counted.begin(), counted.end(), it->second), counted.end());
      }
    }
    int32_t count = int32_t(counted.size());
    if (!b.options.ignore_stock_flags) {
      int32_t cur = LoopParent(b, l);
      // Climbs to the topmost region by the first link that does not point back to the region
      // itself. The guard ends the climb when links form a cycle.
      for (int guard = 0; ValidParent(b, cur) && guard < 1024; ++guard) {
        int32_t next = -1;
        for (const trTransition& t : Parent(b, cur).parents)
          if (t.shape != cur) {
            next = t.shape;
            break;
          }
        if (!ValidParent(b, next)) break;
        cur = next;
      }
      // When the top region's method and the loop's stock flag disagree, the loop counts as one
      // level deeper. A kind 0 loop gets this extra level only if something already encloses it
      // and its regions are islands.
      if (ValidParent(b, cur) && (Parent(b, cur).region_method == 1) != (L.stock_flag == 1)) {
        if (L.kind != 0)
          ++count;
        else if (count > 0 && LoopInIslandRegions(b, l))
          ++count;
      }
    }
    // Kind 0 survives counts of 0, 2, 4 and kind 1 those of 1, 3, 5. Kind 2 follows the even rule
    // but also survives a count of 1, so 3 is the first count that rejects it.
    const bool survives = ((count % 2 == 1) == (L.kind == 1)) || (L.kind == 2 && count == 1);
    if (!survives) rejected.push_back(l);
  }
  for (int32_t l : rejected) Discard(b, l);
}
