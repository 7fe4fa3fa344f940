// Loop selection by turns and orientation, the discard flood, and the merge of good loops that
// meet at a node. Steps only set flags, kinds and crossing lists; no record is removed.
#include <algorithm>
#include <set>

#include "pathdata/pocketgraph/pocket_loop_graph.h"

// The value passed in is also the fallback: it stays untouched when the loop has no crossings or
// the reader finds no direction. Callers seed it with the answer they want for an undecided loop.
void LoopOrientation(PocketLoopBuilder& b, int32_t loop, int& value) {
  if (b.loops[size_t(loop)].crossings.empty()) return;
  PocketLoopReader r = LoopReaderOf(b, loop);
  int d = value;
  if (r.find_direction(d)) value = d;
}

namespace {
// Only turns 0 and 1 name a side. NodeTurn gives 2 when the walk leaves by its arrival branch and
// 3 when the tie-break can't decide, and neither counts here.
bool HasDecidedTurn(const trPocketLoop& l) {
  for (const trLoopCrossing& c : l.crossings)
    if (c.turn == 0 || c.turn == 1) return true;
  return false;
}
int32_t Direction01(const PocketLoopBuilder& b) { return b.options.direction != 0 ? 1 : 0; }
}  // namespace

// Looks only at marked loops that have a decided turn and aren't already flagged for their turns.
// The orientation is compared with the one the loop's kind calls for.
void MarkWrongDirection(PocketLoopBuilder& b) {
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    trPocketLoop& l = b.loops[size_t(i)];
    if (!(l.flags & LoopMarked) || (l.flags & LoopWrongTurn) || !HasDecidedTurn(l)) continue;
    // Kind 1 runs opposite to the other kinds: with direction 1, a kind 0 loop should give 1 and a
    // kind 1 loop 0.
    const int expected = l.kind == 1 ? (b.options.direction != 1 ? 1 : 0) : int(b.options.direction);
    int got = expected;
    LoopOrientation(b, i, got);
    if (got != expected) b.loops[size_t(i)].flags |= LoopWrongDirection;
  }
}

// Clears the direction flag unless a neighbour backs it up: at a two-branch node where this loop
// turns to the wanted side, the loop on the other branch must have a decided turn there too.
void ClearRecoverableLoops(PocketLoopBuilder& b) {
  const int32_t want = b.options.direction != 0 ? 1 : 0;
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    trPocketLoop& l = b.loops[size_t(i)];
    // This is equality, not a bit test: a loop carrying any other flag as well is left as it is.
    if (l.flags != LoopWrongDirection) continue;
    bool keep = false;
    for (const trLoopCrossing& c : l.crossings) {
      if (c.turn != want) continue;
      const trLoopNode& n = b.nodes[size_t(c.node)];
      if (n.count() != 2) continue;
      // With two branches, the partner is the loop leaving by the other one. It may be this same
      // loop, whose own crossing then counts as the backing.
      const int32_t partner = n.branches[size_t(c.out_branch == 0 ? 1 : 0)].loop;
      if (partner < 0 || size_t(partner) >= b.loops.size()) continue;
      for (const trLoopCrossing& pc : b.loops[size_t(partner)].crossings)
        if (pc.node == c.node && (pc.turn == 0 || pc.turn == 1)) keep = true;
      if (keep) break;
    }
    if (!keep) b.loops[size_t(i)].flags = 0;
  }
}

namespace {

bool Settled(const PocketLoopBuilder& b, int32_t l) { return b.loops[size_t(l)].settled != 0; }
bool Discarded(const PocketLoopBuilder& b, int32_t l) {
  return (b.loops[size_t(l)].flags & LoopDiscarded) != 0;
}

// Holds the place in a loop's crossings and branches from which the flood went into a neighbour,
// so that the scan can resume there.
struct FloodFrame {
  int32_t loop, crossing, branch;
};

// Depth-first flood with its own stack instead of recursion, so long chains of loops don't use up
// the call stack. The caller has already flagged the start loop. Flagging each loop as it is
// reached keeps the flood from entering it twice, which is what makes it end.
void FloodDiscardFrom(PocketLoopBuilder& b, int32_t start, int32_t protected_loop) {
  std::vector<FloodFrame> stack;
  stack.reserve(16);
  int32_t cur = start, ci = 0, bi = 0;
  for (;;) {
    bool descended = false;
    const trPocketLoop& l = b.loops[size_t(cur)];
    for (; ci < int32_t(l.crossings.size()); ++ci, bi = 0) {
      const trLoopNode& n = b.nodes[size_t(l.crossings[size_t(ci)].node)];
      bool guarded = false;
      for (const trLoopBranch& br : n.branches) guarded = guarded || br.loop == protected_loop;
      // A node touched by the protected loop is a barrier: nothing is discarded through it, not
      // even loops that don't border the protected one elsewhere.
      if (guarded) continue;
      for (; bi < n.count(); ++bi) {
        const int32_t o = n.branches[size_t(bi)].loop;
        if (o < 0 || Settled(b, o) || Discarded(b, o)) continue;
        b.loops[size_t(o)].flags |= LoopDiscarded;
        stack.push_back({cur, ci, bi});
        cur = o;
        ci = 0;
        bi = 0;
        descended = true;
        break;
      }
      if (descended) break;
    }
    if (descended) continue;
    if (stack.empty()) return;
    const FloodFrame f = stack.back();
    stack.pop_back();
    cur = f.loop;
    ci = f.crossing;
    // Resume one past the branch that led down, since that neighbour is finished.
    bi = f.branch + 1;
  }
}

// The loop leaving by the crossing's out branch is spared. Every other unsettled loop at the node
// is discarded and becomes the start of its own flood.
void FloodDiscard(PocketLoopBuilder& b, const trLoopCrossing& c) {
  const trLoopNode& n = b.nodes[size_t(c.node)];
  const int32_t w = n.branches[size_t(c.out_branch)].loop;
  for (int32_t k = 0; k < n.count(); ++k) {
    const int32_t o = b.nodes[size_t(c.node)].branches[size_t(k)].loop;
    if (o < 0 || o == w || Settled(b, o) || Discarded(b, o)) continue;
    b.loops[size_t(o)].flags |= LoopDiscarded;
    FloodDiscardFrom(b, o, w);
  }
}

}  // namespace

// Uses each faulty loop as a seed: at crossings that turn to the side other than expected, its
// neighbours are discarded. Loops are taken in index order, and one discarded earlier in the pass
// no longer acts as a seed.
void DiscardByTurns(PocketLoopBuilder& b, bool per_shape) {
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    const trPocketLoop& l = b.loops[size_t(i)];
    if (l.settled || (l.flags & LoopDiscarded)) continue;
    // A wrong direction alone doesn't make a kind 1 loop a seed; a wrong turn does for any kind.
    const bool wrong = (l.flags & LoopWrongTurn) || ((l.flags & LoopWrongDirection) && l.kind != 1);
    if (!wrong || l.crossings.empty()) continue;
    int32_t expected = Direction01(b);
    if (per_shape) {
      // Branch 0 of the first node decides, the same choice TraceLoops makes, so both flip the
      // expected side for the same loops.
      const int32_t s = b.nodes[size_t(l.crossings[0].node)].branches[0].shape;
      if (s >= 0 && s < b.shape_count() && b.shape(s).negative_source) expected = 1 - expected;
    }
    const std::vector<trLoopCrossing> crossings = l.crossings;
    for (const trLoopCrossing& c : crossings)
      if ((c.turn == 0 || c.turn == 1) && c.turn != expected) FloodDiscard(b, c);
  }
  // Settling comes after the whole pass. A later call can then neither seed from these loops nor
  // flood into them.
  for (trPocketLoop& l : b.loops) l.settled = 1;
}

// Tests unflagged kind 0 loops whose branches all come from shapes of one parent. With mixed
// parents, or a parent of parity 1, there is no single direction to hold the loop to.
void CheckBoundaryDirection(PocketLoopBuilder& b) {
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i) {
    const trPocketLoop& l = b.loops[size_t(i)];
    if (l.flags != 0 || l.kind != 0) continue;
    std::set<int32_t> parents;
    for (const trLoopCrossing& c : l.crossings) {
      const int32_t s = b.nodes[size_t(c.node)].branches[size_t(c.out_branch)].shape;
      if (s >= 0 && s < b.shape_count()) parents.insert(b.shape(s).parent_shape);
    }
    if (parents.size() != 1 || !b.parents) continue;
    const int32_t p = *parents.begin();
    if (p < 0 || size_t(p) >= b.parents->size() || (*b.parents)[size_t(p)]->nesting_parity == 1) continue;
    const int expected = int(b.options.direction);
    int got = expected;
    LoopOrientation(b, i, got);
    if (got != expected) b.loops[size_t(i)].flags |= LoopWrongDirection;
  }
}

void CollectIslandLoops(PocketLoopBuilder& b) {
  for (int32_t i = 0; i < int32_t(b.loops.size()); ++i)
    if (b.loops[size_t(i)].flags == 0 && b.loops[size_t(i)].kind == 1) b.island_list.push_back(i);
}

// Flags and kinds are tested again because they may have changed since the list was collected. An
// island loop running in the option's own direction becomes kind 2, and so does one whose
// orientation can't be found, because the seed equals the value compared.
void ClassifyIslandLoops(PocketLoopBuilder& b) {
  for (int32_t i : b.island_list) {
    trPocketLoop& l = b.loops[size_t(i)];
    if (l.flags != 0 || l.kind != 1) continue;
    int got = int(b.options.direction);
    LoopOrientation(b, i, got);
    if (got == int(b.options.direction)) {
      b.loops[size_t(i)].kind = 2;
      b.kind2.insert(i);
    }
  }
}

// The first good loop in branch order takes over the others of its kind at the node. Their
// crossing lists are spliced into its own at that node, so the result is one continuous walk.
void MergeLoopsAtNodes(PocketLoopBuilder& b) {
  for (int32_t ni = 0; ni < int32_t(b.nodes.size()); ++ni) {
    for (int32_t kind = 0; kind <= 2; ++kind) {
      const trLoopNode& node = b.nodes[size_t(ni)];
      std::vector<int32_t> branches, seen;
      for (int32_t k = 0; k < node.count(); ++k) {
        const int32_t o = node.branches[size_t(k)].loop;
        if (o < 0 || b.loops[size_t(o)].flags != 0 || b.loops[size_t(o)].kind != kind) continue;
        if (std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
        seen.push_back(o);
        branches.push_back(k);
      }
      if (seen.size() < 2) continue;
      const int32_t s = seen[0];
      std::vector<trLoopCrossing> merged;
      const std::vector<trLoopCrossing> own = b.loops[size_t(s)].crossings;
      size_t at = 0;
      while (at < own.size() && own[at].node != ni) ++at;
      if (at == own.size()) continue;
      merged.assign(own.begin(), own.begin() + std::ptrdiff_t(at));
      // Arrival branches shift by one through the splice. If the survivor has in 0, out 1 and the
      // absorbed loop in 2, out 3, the node is crossed as 0 to 3, then round the absorbed loop,
      // then 2 to 1.
      int32_t pending_in = own[at].in_branch;
      int32_t c = node.branches[size_t(branches[0])].out;
      for (;;) {
        int32_t pick = -1, pick_any = -1;
        for (size_t j = 1; j < branches.size(); ++j) {
          const int32_t o = node.branches[size_t(branches[j])].loop;
          if (o == s || b.loops[size_t(o)].flags != 0) continue;
          const int32_t out = node.branches[size_t(branches[j])].out;
          // Takes the next higher out feature, wrapping to the lowest: from 5 with 3, 9 and 12 on
          // offer, the order is 9, 12, 3.
          if (out > c && (pick < 0 || out < node.branches[size_t(branches[size_t(pick)])].out))
            pick = int32_t(j);
          if (pick_any < 0 || out < node.branches[size_t(branches[size_t(pick_any)])].out)
            pick_any = int32_t(j);
        }
        if (pick < 0) pick = pick_any;
        if (pick < 0) break;
        const int32_t a = node.branches[size_t(branches[size_t(pick)])].loop;
        c = node.branches[size_t(branches[size_t(pick)])].out;
        trPocketLoop& A = b.loops[size_t(a)];
        trPocketLoop& S = b.loops[size_t(s)];
        A.flags = LoopAbsorbed;
        if (S.kind == 1 && A.kind == 0) S.kind = 0;
        if (S.kind == 2 && A.kind == 1) S.kind = 1;
        if (S.shape_kind != A.shape_kind) S.shape_kind = 3;
        S.box.max.x = std::max(S.box.max.x, A.box.max.x);
        S.box.max.y = std::max(S.box.max.y, A.box.max.y);
        S.box.min.x = std::min(S.box.min.x, A.box.min.x);
        S.box.min.y = std::min(S.box.min.y, A.box.min.y);
        const std::vector<trLoopCrossing> ac = A.crossings;
        size_t start = 0;
        while (start < ac.size() && ac[start].node != ni) ++start;
        if (start == ac.size()) continue;
        for (size_t k = 0; k < ac.size(); ++k) {
          trLoopCrossing e = ac[(start + k) % ac.size()];
          if (k > 0 && e.node == ni) break;
          if (k == 0) {
            const int32_t own_in = e.in_branch;
            e.in_branch = pending_in;
            pending_in = own_in;
          }
          // The branch must name its new owner, or later nodes would find the absorbed loop, whose
          // flag excludes it from merging.
          b.nodes[size_t(e.node)].branches[size_t(e.out_branch)].loop = s;
          merged.push_back(e);
        }
      }
      // The survivor's own departure comes last, reached by the arrival of the loop absorbed last.
      trLoopCrossing here = own[at];
      here.in_branch = pending_in;
      merged.push_back(here);
      for (size_t k = at + 1; k < own.size(); ++k) merged.push_back(own[k]);
      b.loops[size_t(s)].crossings = std::move(merged);
    }
  }
}
