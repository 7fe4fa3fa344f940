/*
 * Checks the steps that turn a raw, possibly self-crossing path into pocket loops: nodes are
 * placed at crossings and shape starts, loops are traced from node to node, unwanted ones are
 * flagged, and the rest is written to a path. BuildLoopNodes has to run before TraceLoops, and
 * Written and WriteLoopToPath read what the trace left in the builder. Many tests drive these
 * steps singly on a one-shape fixture and inspect the builder in between. Others fill the builder
 * by hand to reach one function alone, and the last group calls entry points that run the whole
 * chain.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

using namespace graphfix;

namespace {

class LoopBuilders : public GraphTest {};
class LoopNodes : public GraphTest {};
class LoopReader : public GraphTest {};
class LoopTrace : public GraphTest {};
class LoopWrite : public GraphTest {};

// One closed shape of the path, kind 0, ready for the node step.
struct OneShapeGraph {
  TempPath tp;
  trShapeList shapes;
  PocketLoopBuilder b;
  explicit OneShapeGraph(const std::vector<CFeature>& f, bool closed = true, uint32_t direction = 1)
      : tp(f) {
    shapes.push_back(ShapeOver({0, tp.path.count() - 1}, 0));
    // This flag decides which feature arrives at the start node: the last one for a closed shape,
    // the first one itself for an open shape.
    shapes[0]->continuous_cut = closed ? 1 : 0;
    trLoopOptions o;
    o.direction = direction;
    b.start(&tp.path, &shapes, o);
  }
};

// The bow tie (0,0) (2,2) (2,0) (0,2): its first and third sides cross at (1,1); the lobe left
// of x = 1 runs counter-clockwise, the right one clockwise.
std::vector<CFeature> BowTie() { return Polygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}); }

TEST_F(LoopNodes, ClosedShapeWithoutCrossingsGetsOneStartNode) {
  OneShapeGraph g(RectLoop(0, 0, 4, 3, true));
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_FALSE(stop);
  ASSERT_EQ(g.b.nodes.size(), 1u);
  const trLoopNode& n = g.b.nodes[0];
  EXPECT_DOUBLE_EQ(n.x, 0);
  EXPECT_DOUBLE_EQ(n.y, 0);
  ASSERT_EQ(n.count(), 1);
  // The node sits at the joint of the last and first sides, so its single branch arrives on
  // feature 3 and leaves on feature 0.
  EXPECT_EQ(n.branches[0].in, 3);
  EXPECT_EQ(n.branches[0].out, 0);
  EXPECT_TRUE(g.b.feature_bit(3));
  EXPECT_FALSE(g.b.feature_bit(0));
}

TEST_F(LoopNodes, OpenShapeGetsItsStartNode) {
  OneShapeGraph g({Line({0, 0, 0}, {3, 0, 0}), Line({3, 0, 0}, {3, 2, 0})}, false);
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_EQ(g.b.nodes.size(), 1u);
  // Nothing arrives at the start of an open shape, so feature 0 is entered as the arriving side
  // too; the last feature ends elsewhere, at (3, 2).
  EXPECT_EQ(g.b.nodes[0].branches[0].in, 0);
  EXPECT_EQ(g.b.nodes[0].branches[0].out, 0);
}

TEST_F(LoopNodes, SelfCrossingMakesOneTwoBranchNode) {
  OneShapeGraph g(BowTie());
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_EQ(g.b.nodes.size(), 1u);  // no start node: the shape is crossed
  const trLoopNode& n = g.b.nodes[0];
  EXPECT_NEAR(n.x, 1, 1e-9);
  EXPECT_NEAR(n.y, 1, 1e-9);
  ASSERT_EQ(n.count(), 2);
  // The crossing lies inside both sides, so each branch arrives and leaves on the same feature; at
  // a joint the two indexes differ.
  EXPECT_EQ(n.branches[0].in, 0);
  EXPECT_EQ(n.branches[0].out, 0);
  EXPECT_EQ(n.branches[1].in, 2);
  EXPECT_EQ(n.branches[1].out, 2);
}

TEST_F(LoopNodes, CrossingAtAJointMovesTheBranchAndSnapsBothFeatures) {
  // The fourth side passes a hair beside the joint of the first two.
  const double d = 2e-8;
  // The fourth side follows y = x - 2 + d, so it meets the first side at (2 - d, 0) and the second
  // at (2, d): two hits about 3e-8 apart for what is one crossing.
  OneShapeGraph g({Line({0, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {2, 2, 0}), Line({2, 2, 0}, {3, 1 + d, 0}),
                   Line({3, 1 + d, 0}, {1, -1 + d, 0}), Line({1, -1 + d, 0}, {0, 0, 0})});
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  int joints = 0;
  for (const trLoopNode& n : g.b.nodes) {
    for (const trLoopBranch& br : n.branches) {
      if (br.in != 0 || br.out != 1) continue;
      ++joints;
      CFeature a, c;
      g.tp.path.get(0, a);
      g.tp.path.get(1, c);
      // Both sides are moved to meet exactly at the node, so a loop that passes from one to the
      // other there has no gap.
      EXPECT_DOUBLE_EQ(a.end().x, n.x);
      EXPECT_DOUBLE_EQ(a.end().y, n.y);
      EXPECT_DOUBLE_EQ(c.start().x, n.x);
      EXPECT_DOUBLE_EQ(c.start().y, n.y);
      EXPECT_NEAR(n.y, d, 1e-9);
      ASSERT_EQ(n.count(), 2);
      EXPECT_EQ(n.branches[1].in, 3);
      EXPECT_EQ(n.branches[1].out, 3);
    }
  }
  EXPECT_EQ(joints, 1);  // the same crossing seen from both sides of the joint is one branch
}

TEST_F(LoopNodes, HeptagramOfManyPiecesHasItsFourteenCrossings) {
  // The star {7/3} with every side cut into 50 pieces: each side crosses four others.
  std::vector<CFeature> f;
  const auto vertex = [](int i) {
    // Vertices step by three sevenths of a turn, so vertex(7) is three whole turns from vertex(0)
    // and the star closes.
    const double a = 2 * M_PI * 3 * i / 7.0 + 0.1;
    return TPt3d{10 * std::cos(a), 10 * std::sin(a), 0};
  };
  for (int i = 0; i < 7; ++i) {
    const TPt3d p = vertex(i), q = vertex(i + 1);
    for (int k = 0; k < 50; ++k) {
      const double s = k / 50.0, t = (k + 1) / 50.0;
      f.push_back(Line({p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), 0},
                       {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), 0}));
    }
  }
  OneShapeGraph g(f);
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  // Seven sides with four crossings each count every crossing twice: 7 * 4 / 2 = 14. The joints
  // between pieces add no nodes.
  ASSERT_EQ(g.b.nodes.size(), 14u);
  std::vector<double> radii;
  for (const trLoopNode& n : g.b.nodes) {
    ASSERT_EQ(n.count(), 2);
    EXPECT_NE(n.branches[0].in / 50, n.branches[1].in / 50);  // two different sides
    radii.push_back(std::hypot(n.x, n.y));
  }
  // Seven crossings on each of two rings.
  std::sort(radii.begin(), radii.end());
  // The sides lie 10 * cos(3 pi / 7) = 2.23 from the centre, which puts the rings at radii of
  // about 2.47 and 3.57; after sorting, the first seven belong to the inner one.
  EXPECT_NEAR(radii[0], radii[6], 1e-9);
  EXPECT_NEAR(radii[7], radii[13], 1e-9);
  EXPECT_GT(radii[7] - radii[6], 0.5);
  ASSERT_TRUE(TraceLoops(g.b));
  // Leaving every crossing on the other branch smooths it: three nested loops, every branch used
  // once.
  ASSERT_EQ(g.b.loops.size(), 3u);
  size_t used = 0;
  for (const trPocketLoop& l : g.b.loops) used += l.crossings.size();
  EXPECT_EQ(used, 28u);
}

TEST_F(LoopNodes, BranchListGrowsPastThirtyTwo) {
  OneShapeGraph g(RectLoop(0, 0, 100, 1, true));
  for (int k = 0; k < 40; ++k) {
    // Each candidate has the same position but a new out feature, so it joins the first node as
    // another branch instead of making a second node.
    trLoopNode cand;
    cand.x = 5;
    cand.y = 5;
    cand.branches.push_back({k, k, 0, -1, -1});
    AddLoopNode(g.b, cand);
  }
  ASSERT_EQ(g.b.nodes.size(), 1u);
  EXPECT_EQ(g.b.nodes[0].count(), 40);
  // A repeated out feature is still dropped.
  trLoopNode again;
  again.x = 5;
  again.y = 5;
  // The branches so far pair k with k, so 7 with 3 is a new pair; it is refused because out
  // feature 3 is taken, not because the whole branch is repeated.
  again.branches.push_back({7, 3, 0, -1, -1});
  AddLoopNode(g.b, again);
  EXPECT_EQ(g.b.nodes[0].count(), 40);
}

TEST_F(LoopTrace, SimpleLoopIsOneLoopThatReadsBackAsTheInput) {
  OneShapeGraph g(RectLoop(0, 0, 4, 3, true));
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_TRUE(TraceLoops(g.b));
  ASSERT_EQ(g.b.loops.size(), 1u);
  const trPocketLoop& l = g.b.loops[0];
  ASSERT_EQ(l.crossings.size(), 1u);
  EXPECT_EQ(l.crossings[0].turn, 2);  // arrives and leaves on its one branch
  EXPECT_EQ(l.flags, 0u);
  // The stored box is the loop's extent grown by xAccuracy, so 4 becomes 4 + xAccuracy and 0
  // becomes -xAccuracy, while z is left at its empty value.
  EXPECT_NEAR(l.box.max.x, 4 + xAccuracy, 1e-12);
  EXPECT_NEAR(l.box.min.y, -xAccuracy, 1e-12);
  EXPECT_DOUBLE_EQ(l.box.max.z, -kEmptyBoxLimit);

  TempPath out;
  auto ranges = Written(g.b, out.path);
  ASSERT_EQ(ranges.size(), 1u);
  ASSERT_EQ(out.path.count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    CFeature a, c;
    g.tp.path.get(i, a);
    out.path.get(i, c);
    EXPECT_DOUBLE_EQ(a.start().x, c.start().x);
    EXPECT_DOUBLE_EQ(a.end().y, c.end().y);
  }
}

TEST_F(LoopTrace, OpenShapeEndsAtItsEndWithTurnTwo) {
  OneShapeGraph g({Line({0, 0, 0}, {3, 0, 0}), Line({3, 0, 0}, {3, 2, 0})}, false);
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_TRUE(TraceLoops(g.b));
  ASSERT_EQ(g.b.loops.size(), 1u);
  // With no other node to meet, the walk runs to the shape's end and finishes on the start node's
  // branch with turn 2, the value a simple closed loop also gets.
  EXPECT_EQ(g.b.loops[0].crossings[0].in_branch, 0);
  EXPECT_EQ(g.b.loops[0].crossings[0].turn, 2);
  TempPath out;
  WriteLoopToPath(g.b, 0, out.path);
  EXPECT_EQ(out.path.count(), 2);
}

// One lobe per loop; their turns at the crossing differ, so exactly one is the wrong side, and
// the direction option says which.
TEST_F(LoopTrace, FigureEightGivesTwoLobesOneOfThemWrong) {
  struct Case {
    uint32_t direction;
    bool left_survives;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(c.direction);
    OneShapeGraph g(BowTie(), true, c.direction);
    bool stop = false;
    BuildLoopNodes(g.b, stop);
    ASSERT_TRUE(TraceLoops(g.b));
    ASSERT_EQ(g.b.loops.size(), 2u);
    const trPocketLoop& a = g.b.loops[0];
    const trPocketLoop& d = g.b.loops[1];
    ASSERT_EQ(a.crossings.size(), 1u);
    ASSERT_EQ(d.crossings.size(), 1u);
    EXPECT_NE(a.crossings[0].turn, d.crossings[0].turn);
    EXPECT_NE((a.flags & LoopWrongTurn) != 0, (d.flags & LoopWrongTurn) != 0);

    TempPath out;
    auto ranges = Written(g.b, out.path);
    // Written skips the flagged lobe, so one range comes out although two loops were traced.
    ASSERT_EQ(ranges.size(), 1u);
    CBox3d box;
    out.path.bbox_2d(box);
    if (c.left_survives) {
      EXPECT_NEAR(box.max.x, 1, 1e-9);
      EXPECT_GT(SignedArea(out.path), 0);
    } else {
      EXPECT_NEAR(box.min.x, 1, 1e-9);
      EXPECT_LT(SignedArea(out.path), 0);
    }
    EXPECT_NEAR(std::fabs(SignedArea(out.path)), 1.0, 1e-9);
  }
}

TEST_F(LoopTrace, BridgePiecesMarkTheirLoop) {
  struct Case {
    const char* name;
    uint8_t generated;
    int32_t corner;
    int32_t state;
    uint32_t flags;
  };
  const Case cases[] = {
      {"plain", 0, 0, kFeatValid, 0},
      {"generated at an inside corner", 1, 0, kFeatValid, LoopMarked},
      {"generated at an outside corner", 1, 1, kFeatValid, 0},
      {"inverted", 0, 1, kFeatInverted, LoopMarked},
  };
  for (const Case& c : cases) {
    std::vector<CFeature> f = RectLoop(0, 0, 4, 3, true);
    f[2].u.std_feat.generated = c.generated;
    f[2].u.std_feat.corner = c.corner;
    f[2].u.std_feat.state = c.state;
    // The test on the single feature and the flag on the traced loop must agree; one marked side
    // out of four is enough to mark the loop.
    EXPECT_EQ(IsMarkedFeature(f[2]), c.flags != 0) << c.name;
    OneShapeGraph g(f);
    bool stop = false;
    BuildLoopNodes(g.b, stop);
    ASSERT_TRUE(TraceLoops(g.b)) << c.name;
    EXPECT_EQ(g.b.loops[0].flags, c.flags) << c.name;
  }
}

TEST_F(LoopTrace, NearestNodeAlongAFeatureWinsWhateverTheTableOrder) {
  // Two nodes on the long bottom side, the farther one entered first.
  OneShapeGraph g(RectLoop(0, 0, 10, 2, true));
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  // The start node has index 0, so x = 7 becomes node 1 and x = 3 node 2; a search that took the
  // first match in the table would stop at 7.
  for (double x : {7.0, 3.0}) {
    trLoopNode n;
    n.x = x;
    n.branches.push_back({0, 0, 0, -1, -1});
    AddLoopNode(g.b, n);
  }
  CFeature f;
  g.tp.path.get(0, f);
  f.set_start({0, 0, 0});
  int32_t node = -1, branch = -1;
  ASSERT_TRUE(FindNextNode(g.b, 0, f, false, 0, node, branch));
  EXPECT_DOUBLE_EQ(g.b.nodes[size_t(node)].x, 3.0);
  // The search also cuts the feature at the node it found: the side from 0 to 10 now ends at 3.
  EXPECT_DOUBLE_EQ(f.end().x, 3.0);
}

TEST_F(LoopTrace, TangentTieBreakCases) {
  const TPt3d p{0, 0, 0};
  // Arcs through the origin, tangent to the x axis there.
  const CFeature up_ccw = Arc({0, 1, 0}, 1, 270, 360, 1);     // centre above, ccw
  const CFeature up_ccw2 = Arc({0, 1, 0}, 1, 200, 270, 1);    // same circle
  const CFeature up_big_cw = Arc({0, 2, 0}, 2, 270, 250, 0);  // centre above, larger, cw
  const CFeature up_big_ccw = Arc({0, 2, 0}, 2, 270, 290, 1);
  const CFeature down_cw = Arc({0, -1, 0}, 1, 90, 30, 0);     // centre below
  const CFeature line = Line({0, 0, 0}, {1, 0, 0});
  struct Case {
    const char* name;
    const CFeature* a;
    const CFeature* b;
    int32_t want;
  };
  // A result of 1 or 0 is a direction, 3 is undecided. If the first curve bends harder, or the
  // centres lie on opposite sides, its own direction wins: radius 1 counter-clockwise against
  // radius 2 gives 1. If it is the flatter arc, the reverse wins: radius 2 counter-clockwise
  // against radius 1 gives 0. A line counts as flatter than an arc and takes the reverse of the
  // arc's direction.
  const Case cases[] = {
      {"equal radius same side", &up_ccw, &up_ccw2, 3},
      {"line and line", &line, &line, 3},
      {"arc against line: its direction", &up_ccw, &line, 1},
      {"centres on opposite sides", &down_cw, &up_ccw, 0},
      {"smaller ccw against larger", &up_ccw, &up_big_cw, 1},
      {"larger ccw against smaller", &up_big_ccw, &up_ccw, 0},
      {"larger cw against smaller", &up_big_cw, &up_ccw, 1},
      {"line against arc above", &line, &up_ccw, 0},
      {"line against arc below", &line, &down_cw, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TangentTieBreak(p, *c.a, *c.b), c.want) << c.name;
}

TEST_F(LoopTrace, UndecidedTurnIsReported) {
  PocketLoopBuilder b;
  b.loops.resize(2);
  b.loops[0].crossings = {{0, 0, 1, 0}};
  EXPECT_FALSE(AnyLoopUndecided(b));
  // The last number of a crossing is its turn. A single 3, the tie value of TangentTieBreak, is
  // enough although the other crossing is decided.
  b.loops[1].crossings = {{0, 1, 0, 1}, {1, 0, 1, 3}};
  EXPECT_TRUE(LoopHasUndecidedTurn(b.loops[1]));
  EXPECT_TRUE(AnyLoopUndecided(b));
}

TEST_F(LoopReader, WholeCircleWithOneCrossingIsReadOnce) {
  OneShapeGraph g({Circle({0, 0, 0}, 2, 1)});
  bool stop = false;
  BuildLoopNodes(g.b, stop);
  ASSERT_TRUE(TraceLoops(g.b));
  ASSERT_EQ(g.b.loops.size(), 1u);
  TempPath out;
  WriteLoopToPath(g.b, 0, out.path);
  // The circle is both the feature the loop leaves on and the one it arrives on; it must come out
  // as one full turn, not as nothing and not twice.
  ASSERT_EQ(out.path.count(), 1);
  CFeature f;
  out.path.get(0, f);
  EXPECT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_NEAR(std::fabs(SignedArea(out.path)), M_PI * 4, 0.01);
}

TEST_F(LoopReader, Bbox2dIsTheStoredBoxWithoutReading) {
  PocketLoopBuilder b;
  trShapeList shapes;
  TempPath tp(RectLoop(0, 0, 1, 1, true));
  b.start(&tp.path, &shapes, {});
  b.loops.resize(1);
  // The box is made up and the loop has no crossings, so the values read back can only come from
  // here, not from the unit rectangle in the path.
  b.loops[0].box.max = {5, 6, 0};
  b.loops[0].box.min = {-1, -2, 0};
  PocketLoopReader r = LoopReaderOf(b, 0);
  CBox3d box;
  ASSERT_TRUE(r.bbox_2d(box));
  EXPECT_DOUBLE_EQ(box.max.y, 6);
  EXPECT_DOUBLE_EQ(box.min.x, -1);
}

TEST_F(LoopWrite, DropsNullLinesButWritesTinyArcs) {
  const double tiny = 1e-4 * xAccuracy;
  struct Case {
    double radius;
    int32_t written_type;
  };
  // An arc of radius below xAccuracy is written as a line, a larger tiny one as an arc.
  for (const Case c : {Case{0.2 * xAccuracy, kFeatLine}, Case{2 * xAccuracy, kFeatCircle}}) {
    SCOPED_TRACE(c.radius);
    const double r = c.radius;
    // Feature 2 is the null line, and feature 4 a half circle from (0, 3) to (0, 3 - 2r).
    TempPath tp({Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {4, 3, 0}), Line({4, 3, 0}, {4 - tiny, 3, 0}),
                 Line({4 - tiny, 3, 0}, {0, 3, 0}), Arc({0, 3 - r, 0}, r, 90, 270, 1),
                 Line({0, 3 - 2 * r, 0}, {0, 0, 0})});
    trShapeList shapes{ShapeOver({0, 5}, 0)};
    PocketLoopBuilder b;
    b.start(&tp.path, &shapes, {});
    trLoopNode n;
    // Filled in by hand in place of the node and trace steps: arriving on feature 5 and leaving on
    // 0 makes the loop the whole path.
    n.branches.push_back({5, 0, 0, 0, -1});
    b.nodes.push_back(n);
    b.loops.resize(1);
    b.loops[0].crossings = {{0, 0, 0, 2}};
    TempPath out;
    WriteLoopToPath(b, 0, out.path);
    ASSERT_EQ(out.path.count(), 5);  // the null line is gone
    CFeature f;
    out.path.get(2, f);
    // After the drop, old feature 3 has index 2 and the arc index 3. The start stays at 4 - tiny
    // instead of being pulled back to the corner.
    EXPECT_DOUBLE_EQ(f.start().x, 4 - tiny);
    out.path.get(3, f);
    // At radius 0.2 * xAccuracy the arc's ends are still 0.4 * xAccuracy apart, far more than the
    // null line's length, so the line that replaces it is kept.
    EXPECT_EQ(int32_t(f.type), c.written_type);
  }
}

TEST_F(LoopBuilders, FromShapeWithoutCrossingsGivesTheInput) {
  TempPath tp(RectLoop(0, 0, 4, 3, true));
  PocketLoopBuilder b;
  trLoopOptions o;
  o.direction = 1;
  PockLoopBuildFromShape(b, tp.path, 0, false, o);
  ASSERT_EQ(b.done, 1);
  TempPath out;
  auto ranges = Written(b, out.path);
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], std::make_pair(0, 3));
  EXPECT_NEAR(SignedArea(out.path), 12, 1e-9);
}

TEST_F(LoopBuilders, StopOnOverlapGivesUpWhereOffsetsRunTogether) {
  // A spike out and back along the same line: the two sides overlap.
  const std::vector<CFeature> f = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}, {2, 4, 0},
                                           {2, 2.5, 0}, {0, 2, 0}});
  // Side 3 runs up x = 2 from y = 2 to 4 and side 4 comes back down to 2.5, so they share 1.5
  // units. Without the option the build carries on over them; with it, done is 0 and no loops are
  // left.
  for (const uint8_t stop : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(stop));
    TempPath tp(f);
    PocketLoopBuilder b;
    trLoopOptions o;
    o.direction = 1;
    o.stop_on_overlap = stop;
    PockLoopBuildFromShape(b, tp.path, 0, false, o);
    EXPECT_EQ(b.done, stop ? 0 : 1);
    EXPECT_EQ(b.loops.empty(), stop != 0);
  }
}

TEST_F(LoopBuilders, CleanPocketLoopsDropsTheWrongLobe) {
  TempPath tp(BowTie());
  TempPath out;
  out.append({Line({9, 9, 0}, {9, 10, 0})});  // ranges are indexes of out, after what it holds
  std::vector<std::pair<int32_t, int32_t>> ranges;
  ASSERT_TRUE(CleanPocketLoops(tp.path, 0, 1, 1e-4, out.path, ranges));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].first, 1);
  // Measured over the returned range, since the path also holds the unrelated line at index 0.
  EXPECT_NEAR(SignedArea(out.path, ranges[0].first, ranges[0].second), 1.0, 1e-9);
}

TEST_F(LoopBuilders, SingleKeepsTheLargestGoodLoopOrTheMergedOne) {
  // Two counter-clockwise diamonds that touch at (2, 1): areas 2 and 8. Both are good loops;
  // without merging the one with the larger box is written, with merging both as one loop.
  const std::vector<CFeature> g = Polygon({{2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0},
                                           {4, -1, 0}, {6, 1, 0}, {4, 3, 0}});
  struct Case {
    bool merge;
    double area;
  };
  for (const Case c : {Case{false, 8}, Case{true, 10}}) {
    SCOPED_TRACE(c.merge);
    TempPath tp(g), out;
    PocketLoopBuilder b;
    PockLoopBuildSingle(b, tp.path, 0, 1, c.merge, 1e-4, out.path);
    ASSERT_EQ(b.done, 1);
    // Merging does not shrink the list: the absorbed loop stays in it, so its size is not the
    // number of loops written.
    EXPECT_EQ(b.loops.size(), 2u);
    EXPECT_NEAR(SignedArea(out.path), c.area, 1e-9);
  }
}

}  // namespace
