// Loop tracing: the source path walked from node to node, every branch used by exactly one loop,
// with the turn the walk makes at each node.
#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "platform/resources.h"
#include "services/ticks.h"

namespace {

// Zero at start, so the first call turns the cursor at once.
uint32_t g_next_spin_tick = 0;

void SpinEvery20Ticks() {
  const uint32_t now = CurrentTicks();
  if (now < g_next_spin_tick) return;
  g_next_spin_tick = now + 20;
  SpinCursor(32);
}

bool IsArcKind(const CFeature& f) { return f.type == kFeatCircle || f.type == kFeatArcThread; }

TPt3d Tangent(const CFeature& f, const TPt3d& p) {
  TPt3d t{0, 0, 0};
  f.xy_tangent_at_point(p, t);
  return t;
}

bool AnglesEqual(double a, double b, double tol) {
  const double d = std::fabs(a - b);
  return d < tol || d > 360.0 - tol;
}

}  // namespace

// One crossing with the given turn is enough to flag the loop. TraceLoops passes 0 or 1, so turns
// 2 and 3 never flag anything.
void MarkTurnFlag(trPocketLoop& loop, int32_t value) {
  for (const trLoopCrossing& c : loop.crossings)
    if (c.turn == value) {
      loop.flags |= LoopWrongTurn;
      return;
    }
}

bool LoopHasUndecidedTurn(const trPocketLoop& loop) {
  for (const trLoopCrossing& c : loop.crossings)
    if (c.turn == 3) return true;
  return false;
}

bool AnyLoopUndecided(const PocketLoopBuilder& b) {
  for (const trPocketLoop& l : b.loops)
    if (LoopHasUndecidedTurn(l)) return true;
  return false;
}

// Node and branch form a cursor that starts at 0 and -1 and only moves forward. The caller must
// give the returned branch an owner before asking again, because a node is closed once no open
// branch lies past the cursor.
bool NextOpenBranch(PocketLoopBuilder& b, int32_t& node, int32_t& branch) {
  while (node < int32_t(b.nodes.size())) {
    trLoopNode& n = b.nodes[size_t(node)];
    if (!n.done) {
      for (int32_t k = branch + 1; k < n.count(); ++k)
        if (n.branches[size_t(k)].loop == -1) {
          branch = k;
          return true;
        }
    }
    // A closed node is also ignored by FindNextNode, so later walks pass over it.
    n.done = 1;
    ++node;
    branch = -1;
  }
  return false;
}

// Picks the free branch whose out feature is the nearest below that of the arrival branch,
// wrapping to the highest. With arrival out 7 and 3, 5 and 9 free, it takes 5; with only 9 and 12
// free, it takes 12.
int32_t NextFreeBranch(PocketLoopBuilder& b, int32_t node, int32_t in_branch) {
  const trLoopNode& n = b.nodes[size_t(node)];
  const int32_t bout = n.branches[size_t(in_branch)].out;
  int32_t below = -1, largest = -1;
  for (int32_t k = 0; k < n.count(); ++k) {
    if (k == in_branch || n.branches[size_t(k)].loop >= 0) continue;
    const int32_t o = n.branches[size_t(k)].out;
    if (o < bout && (below < 0 || o > n.branches[size_t(below)].out)) below = k;
    if (largest < 0 || o > n.branches[size_t(largest)].out) largest = k;
  }
  if (below >= 0) return below;
  if (largest >= 0) return largest;
  // Nothing else is free, so the walk goes straight on along its arrival branch. That branch may
  // already have an owner, which TraceLoop checks.
  return in_branch;
}

// Decides by curvature which side the second feature leaves the first when their tangents agree at
// the point. The result is 0 or 1 for a side and 3 when the curves can't be told apart.
int32_t TangentTieBreak(const TPt3d& p, const CFeature& a, const CFeature& bb) {
  if (IsArcKind(a)) {
    const FeatCircle& ca = a.u.std_feat.feat_type.acircle;
    const TPt3d centre_a{ca.centre[0], ca.centre[1], 0};
    if (!IsArcKind(bb)) return ca.direction == 1 ? 1 : 0;
    const FeatCircle& cb = bb.u.std_feat.feat_type.acircle;
    const double dot = (centre_a.x - p.x) * (cb.centre[0] - p.x) + (centre_a.y - p.y) * (cb.centre[1] - p.y);
    // A negative product puts the centres on opposite sides of the point, so the first arc's
    // direction settles it as it would against a line.
    if (dot < 0) return ca.direction == 1 ? 1 : 0;
    if (std::fabs(ca.radius - cb.radius) <= xAccuracy) return 3;
    // With both centres on one side, the tighter arc bends away inside the wider one. For
    // direction 1, radius 2 against 5 gives 1, and 5 against 2 gives 0.
    return ((ca.direction == 1) != (ca.radius > cb.radius)) ? 1 : 0;
  }
  if (!IsArcKind(bb)) return 3;
  const TPt3d t = Tangent(a, p);
  const FeatCircle& cb = bb.u.std_feat.feat_type.acircle;
  // Tests on which side of the tangent the centre lies. For tangent (1, 0) at the origin, a centre
  // at (0, -2) gives -2 and so 1, while (0, 2) gives 0.
  return t.y * (p.x - cb.centre[0]) - t.x * (p.y - cb.centre[1]) <= 0 ? 1 : 0;
}

// Turn made when arriving by the first branch and leaving by the second: 0 to the left, 1 to the
// right, 2 for the same branch, 3 undecided.
int32_t NodeTurn(PocketLoopBuilder& b, int32_t node, int32_t a, int32_t bb) {
  if (a == bb) return 2;
  const trLoopNode& n = b.nodes[size_t(node)];
  const trLoopBranch& A = n.branches[size_t(a)];
  const trLoopBranch& B = n.branches[size_t(bb)];
  const TPt3d p = n.point();
  CFeature ain, aout, bout;
  b.source->get(A.in, ain);
  b.source->get(A.out, aout);
  b.source->get(B.out, bout);
  // The node lies within one feature, so a cross product of two tangents is enough. Arriving along
  // (1, 0) and leaving along (0, 1) gives +1 and turn 0.
  if (A.in == A.out) {
    const TPt3d t1 = Tangent(ain, p), t2 = Tangent(bout, p);
    const double cross = t1.x * t2.y - t1.y * t2.x;
    if (std::fabs(cross) > 5e-5) return cross <= 0 ? 1 : 0;
    const int32_t r = TangentTieBreak(p, ain, bout);
    // When the curves can't decide either, a much smaller cross product is still accepted before
    // giving up.
    if (r == 3 && std::fabs(cross) > 1e-7) return cross <= 0 ? 1 : 0;
    return r;
  }
  // The same 5e-5 expressed as an angle, about 0.0029 degrees.
  const double tol = std::asin(5e-5) * 180.0 / M_PI;
  // At a joint between two features, three directions matter: back along the arrival, the branch's
  // own continuation and the departure. Turn 1 means that the departure lies in the
  // counterclockwise sweep from back to continuation.
  TPt3d back = Tangent(ain, p);
  back = {-back.x, -back.y, 0};
  const double c = VecAngleDeg(back);
  double d = VecAngleDeg(Tangent(aout, p));
  double e = VecAngleDeg(Tangent(bout, p));
  if (AnglesEqual(d, e, tol)) return TangentTieBreak(p, aout, bout);
  if (AnglesEqual(c, e, tol)) return TangentTieBreak(p, ain, bout);
  if (AnglesEqual(c, d, tol)) {
    const int32_t r = TangentTieBreak(p, ain, aout);
    // The comparison here is with the continuation rather than the departure, so the sides swap;
    // undecided stays undecided.
    return r == 0 ? 1 : r == 1 ? 0 : r;
  }
  // Unrolls a sweep that passes 0 degrees. With back 180, continuation 45 and departure 20, the
  // last two become 405 and 380, and the turn is 1.
  if (c > d) {
    if (d > e) e += 360.0;
    d += 360.0;
  }
  return (c < e && e < d) ? 1 : 0;
}

NodeBranchIndex IndexNodeBranches(const PocketLoopBuilder& b) {
  NodeBranchIndex index;
  for (int32_t i = 0; i < int32_t(b.nodes.size()); ++i)
    for (int32_t k = 0; k < int32_t(b.nodes[size_t(i)].branches.size()); ++k)
      index.rows.push_back({b.nodes[size_t(i)].branches[size_t(k)].in, i, k});
  // Ties go by node and then branch, the order of the full table scan, so FindNextNode gives the
  // same answer with or without the index.
  std::sort(index.rows.begin(), index.rows.end(), [](const NodeBranchIndex::Row& x, const NodeBranchIndex::Row& y) {
    if (x.in != y.in) return x.in < y.in;
    return x.node != y.node ? x.node < y.node : x.branch < y.branch;
  });
  return index;
}

// Finds the nearest node ahead on the feature and trims its end to that node. The feature is
// changed even though it is passed in as input, and the caller needs that trimmed form for the
// loop's box.
bool FindNextNode(PocketLoopBuilder& b, int32_t feature, CFeature& f, bool was_whole,
                  int32_t start_node, int32_t& node, int32_t& branch, const NodeBranchIndex* nodes_by_feature) {
  node = branch = -1;
  if (!b.feature_bit(feature)) return false;
  const double fine = xAccuracy / 1000.0;
  // One branch arriving along the feature, in table order.
  auto consider = [&](int32_t i, int32_t k) {
    const trLoopNode& n = b.nodes[size_t(i)];
    if (n.done) return;
    const TPt3d p = n.point();
    const int code = LocateOnFeatureTol(f, p, xAccuracy, false);
    bool candidate = false;
    if (code == 0) {
      candidate = true;
    } else if (code == 2) {
      const int fc = LocateOnFeatureTol(f, p, fine, false);
      if (!IsArcKind(f)) {
        candidate = fc == 0 || fc == 3;
      } else if (fc == 0 || fc == 3) {
        f.set_type(kFeatLine);
        candidate = true;
      } else if (fc == 2) {
        // A whole circle may come back to the node it started from, but only if no other node has
        // been found on it so far.
        candidate = node < 0 && i == start_node && was_whole;
      }
    } else if (code == 3) {
      const int fc = LocateOnFeatureTol(f, p, fine, false);
      candidate = fc == 0 || fc == 3 || (fc == 1 && node < 0);
    }
    if (!candidate) return;
    node = i;
    branch = k;
    // The end moves to every candidate, so a node beyond it reads as outside afterwards: the
    // nearest node along the feature wins whatever the table order.
    f.set_end(p);
    FixTrimmedArc(f, was_whole);
  };
  if (nodes_by_feature) {
    const auto& rows = nodes_by_feature->rows;
    auto it = std::lower_bound(rows.begin(), rows.end(), feature,
                               [](const NodeBranchIndex::Row& r, int32_t v) { return r.in < v; });
    for (; it != rows.end() && it->in == feature; ++it) consider(it->node, it->branch);
    return node >= 0;
  }
  for (int32_t i = 0; i < int32_t(b.nodes.size()); ++i) {
    const trLoopNode& n = b.nodes[size_t(i)];
    if (n.done) continue;
    for (int32_t k = 0; k < n.count(); ++k)
      if (n.branches[size_t(k)].in == feature) consider(i, k);
  }
  return node >= 0;
}

// Walks from the start branch until it meets the start node again or runs out of path, claiming
// each branch it leaves by. A false return means a stop request, an unreadable feature, a branch
// already taken or an exhausted guard; the branches claimed so far stay claimed.
bool TraceLoop(PocketLoopBuilder& b, int32_t index, trPocketLoop& loop, int32_t n0, int32_t b0,
               const NodeBranchIndex* nodes_by_feature) {
  loop = trPocketLoop();
  // The arrival and turn of the first crossing stay -1 until the walk closes.
  loop.crossings.push_back({n0, -1, b0, -1});
  b.nodes[size_t(n0)].branches[size_t(b0)].loop = index;
  const int32_t s = b.nodes[size_t(n0)].branches[size_t(b0)].shape;
  const trShape& sh = b.shape(s);
  loop.kind = sh.nesting_parity;
  loop.shape_kind = sh.wall_class;
  loop.stock_flag = sh.region_method;
  loop.mark = sh.fewest_offsets;
  const int32_t first = sh.first, last = sh.last;
  const bool closed = sh.continuous_cut != 0;
  int32_t feature = b.nodes[size_t(n0)].branches[size_t(b0)].out;
  int32_t cur_node = n0;
  bool start_trim = true;
  bool may_wrap = true;
  // Every feature of the shape is visited at most once per branch; the bound guards bad input.
  int64_t guard = int64_t(last - first + 2) * int64_t(b.nodes.size() + 2) * 2;
  while (guard-- > 0) {
    if (PollLoopGraphStop()) return false;
    CFeature f;
    if (!b.source->get(feature, f)) return false;
    // Must be read before trimming: afterwards a full circle and an arc shrunk to nothing look the
    // same.
    const bool was_whole = IsWholeCircle(f);
    if (start_trim) {
      f.set_start(b.nodes[size_t(cur_node)].point());
      FixTrimmedArc(f, was_whole);
      start_trim = false;
    }
    if (IsMarkedFeature(f)) loop.flags = LoopMarked;
    int32_t node = -1, arrival = -1;
    FindNextNode(b, feature, f, was_whole, n0, node, arrival, nodes_by_feature);
    // Comes after the search, so the box covers only the piece up to the node found.
    GrowLoopBox(loop, f);
    if (node == n0) {
      loop.crossings[0].in_branch = arrival;
      loop.crossings[0].turn = NodeTurn(b, n0, arrival, b0);
      return true;
    }
    if (node >= 0) {
      const int32_t t = NextFreeBranch(b, node, arrival);
      trLoopBranch& out = b.nodes[size_t(node)].branches[size_t(t)];
      if (out.loop >= 0) {
        SetPocketStatus(-1);
        return false;
      }
      out.loop = index;
      loop.crossings.push_back({node, arrival, t, NodeTurn(b, node, arrival, t)});
      feature = b.nodes[size_t(node)].branches[size_t(t)].out;
      cur_node = node;
      start_trim = true;
      continue;
    }
    ++feature;
    if (feature > last) {
      feature = first;
      // An open shape, a single feature or a second pass over the end finishes the loop. Turn 2
      // keeps the start crossing from counting as a decided turn.
      if (!closed || first == last || !may_wrap) {
        loop.crossings[0].in_branch = 0;
        loop.crossings[0].turn = 2;
        return true;
      }
      may_wrap = false;
    }
  }
  SetPocketStatus(-1);
  return false;
}

bool TraceLoops(PocketLoopBuilder& b) {
  b.loops.clear();
  // The nodes and their branches stay as they are while the loops are traced: each feature's
  // arriving branches are looked up, not searched for in the whole table.
  const NodeBranchIndex nodes_by_feature = IndexNodeBranches(b);
  int32_t node = 0, branch = -1;
  while (NextOpenBranch(b, node, branch)) {
    SpinEvery20Ticks();
    trPocketLoop loop;
    // The index is fixed before tracing because the branches store it, so the loop has to be
    // appended at exactly that place, even when tracing failed.
    const int32_t index = int32_t(b.loops.size());
    const bool ok = TraceLoop(b, index, loop, node, branch, &nodes_by_feature);
    if (ok) {
      int32_t expected = b.options.direction != 0 ? 1 : 0;
      const int32_t s0 = b.nodes[size_t(node)].branches[0].shape;
      // With direction 1, a turn of 1 flags the loop; for a negative source shape, a turn of 0
      // does.
      if (s0 >= 0 && s0 < b.shape_count() && b.shape(s0).negative_source) expected = 1 - expected;
      MarkTurnFlag(loop, expected);
    }
    b.loops.push_back(std::move(loop));
    if (!ok) return false;
  }
  return true;
}
