// Writing the surviving loops of a full build as new pocket shapes: part loops trimmed against
// the stock first, stock loops only where part loops of their group survived.
#include <map>

#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/store/stored_path.h"

namespace {

// Closes the temporary path on every way out of a scope, including the early continue in
// WritePocketLoops.
struct TempPath {
  CPath path;
  TempPath() { path.open(2, -1); }
  ~TempPath() { path.close(); }
};

bool HasMotion(CPath& p) {
  for (int32_t i = 0; i < p.count(); ++i)
    if (IsPathMotionType(p.type_at(i))) return true;
  return false;
}

}  // namespace

// Judges one feature only. StockTrimLoop asks it about the first feature of the trimmed path and
// lets that answer stand for the whole path.
bool PassAllInAir(const CFeature& f) {
  const bool motion = IsPathMotionType(f.type) || f.type == kFeatAxisMove || f.type == kFeatSetNodePos;
  return motion && f.nibble(1) == 3;
}

// Changes the path in place. A path left without motion tells WritePocketLoops that the loop is
// gone, and the hit records gathered by the trimmer are keyed from the start of this path.
void StockTrimLoop(PocketLoopBuilder& b, int32_t loop, CPath& path, std::map<int32_t, trHitInfo>& info) {
  if (!HasMotion(path)) return;
  if (b.options.drop_loops_in_air) {
    bool all_air = true;
    CFeature f;
    for (int32_t i = 0; i < path.count() && all_air; ++i) {
      path.get(i, f);
      const int cut = f.nibble(1);
      // One feature that isn't a motion, or has another cut state, is enough to keep the loop.
      all_air = IsPathMotionType(f.type) && (cut == 2 || cut == 3);
    }
    if (all_air) {
      path.clear();
      return;
    }
  }
  // Has to follow the air test, which reads the states that are zeroed here.
  if (b.options.reset_cut_states) {
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i) {
      path.get(i, f);
      if (IsPathMotionType(f.type) && f.nibble(1) != 0) path.set_nibble(1, 0, true, i, i);
    }
  }
  // Only the two-set trimmer trims loops; any other trimmer leaves the loop as traced rather
  // than losing it.
  if (!dynamic_cast<G2StockTrimmer*>(b.options.trimmer.get()) || !b.parents) return;
  TempPath trimmed;
  bool any_pending = false;
  TrimPassToStock(path, trimmed.path, info, b.options.trimmer, LoopParent(b, loop), *b.parents,
                  b.options.trim_mode, any_pending);
  CFeature first;
  const bool has_first = trimmed.path.count() > 0 && trimmed.path.get(0, first);
  // A trimmed path that starts in air is still kept for a kind 0 loop with something pending;
  // otherwise the loop is dropped.
  if ((has_first && !PassAllInAir(first)) || (b.loops[size_t(loop)].kind == 0 && any_pending))
    path.swap(trimmed.path);
  else
    path.clear();
}

// The new shape joins the same list that holds the parents. The caller has checked that both the
// list and the output path exist.
void AppendLoopShape(PocketLoopBuilder& b, int32_t loop, CPath& loop_path,
                     const std::map<int32_t, trHitInfo>& info) {
  const trPocketLoop& l = b.loops[size_t(loop)];
  trShapeList& parents = *b.parents;
  trShape& s = AppendDefaultRegion(parents);
  const int32_t index = int32_t(parents.size()) - 1;
  s.nesting_parity = l.kind == 2 ? 0 : l.kind;
  s.region_method = l.stock_flag;
  s.fewest_offsets = l.kind == 2 ? 0 : l.mark;
  s.wall_class = l.shape_kind;
  // The range is inclusive: with 40 features already written, a loop of 5 gets first 40 and last
  // 44.
  s.first = b.output->count();
  loop_path.copy_to(*b.output);
  s.last = b.output->count() - 1;
  s.box_valid = 1;
  s.box = l.box;
  UpdatePocketShape(s, *b.output);
  for (const trLoopCrossing& c : l.crossings) {
    const int32_t shape = b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].shape;
    if (shape < 0 || shape >= b.shape_count()) continue;
    const int32_t p = b.shape(shape).parent_shape;
    // Only shapes older than the new one can be its parent, so it is never linked to itself.
    if (p < 0 || p >= index || !parents[size_t(p)]) continue;
    AddTransitionPair(parents, p, index);
    // With several parents, the last valid one in crossing order sets the selection index.
    parents[size_t(index)]->selection_index = parents[size_t(p)]->selection_index;
  }
  trShape& made = *parents[size_t(index)];
  // Hit keys move from loop positions to output positions: key 2 with first 40 becomes 42.
  for (const auto& [k, v] : info) made.stock_hits[k + made.first] = v;
}

// Part loops go first because trimming decides how many of each group survive, and the stock loops
// depend on that count. Loops whose stock flag is neither 0 nor 1 aren't written.
void WritePocketLoops(PocketLoopBuilder& b) {
  if (!b.output || !b.parents) return;
  std::vector<int32_t> part, stock;
  std::map<int32_t, int32_t> per_root;
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    const trPocketLoop& l = b.loops[size_t(i)];
    if (l.flags != 0) continue;
    if (l.stock_flag == 1) {
      stock.push_back(i);
    } else if (l.stock_flag == 0) {
      part.push_back(i);
      ++per_root[LoopGroupRoot(b, i)];
    }
  }
  for (int32_t i : part) {
    TempPath tmp;
    WriteLoopToPath(b, i, tmp.path);
    std::map<int32_t, trHitInfo> info;
    StockTrimLoop(b, i, tmp.path, info);
    if (!HasMotion(tmp.path)) {
      const int32_t root = LoopGroupRoot(b, i);
      --per_root[root];
      // A lost kind 1 part loop also takes the kind 0 stock loops of its group that pass the
      // LoopInLoop test.
      if (b.loops[size_t(i)].kind == 1) {
        for (int32_t s : stock) {
          trPocketLoop& sl = b.loops[size_t(s)];
          if (sl.flags == 0 && sl.kind == 0 && LoopGroupRoot(b, s) == root && LoopInLoop(b, i, s))
            sl.flags |= LoopDiscarded;
        }
      }
      continue;
    }
    AppendLoopShape(b, i, tmp.path, info);
  }
  for (int32_t s : stock) {
    // A group without part loops has no entry, reads as 0 and is skipped like one whose loops were
    // all trimmed away.
    if (b.loops[size_t(s)].flags != 0 || per_root[LoopGroupRoot(b, s)] <= 0) continue;
    TempPath tmp;
    WriteLoopToPath(b, s, tmp.path);
    if (HasMotion(tmp.path)) AppendLoopShape(b, s, tmp.path, {});
  }
}
