#include <gtest/gtest.h>

#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/tests/pocketgraph/graph_fixtures.h"

using namespace graphfix;

namespace {

class LoopSelect : public GraphTest {
 protected:
  // A node at (0, 0) whose branches leave on the given out features, each used by its own loop
  // that passes only this node.
  void OneNodeLoops(const std::vector<int32_t>& outs, const std::vector<int32_t>& kinds) {
    b.start(&tp.path, &shapes, {});
    trLoopNode n;
    for (size_t k = 0; k < outs.size(); ++k) n.branches.push_back({outs[k] - 1, outs[k], 0, int32_t(k), -1});
    b.nodes.push_back(n);
    b.loops.resize(outs.size());
    for (size_t k = 0; k < outs.size(); ++k) {
      b.loops[k].kind = kinds[k];
      b.loops[k].crossings = {{0, int32_t(k), int32_t(k), 0}};
      b.loops[k].box.max = {double(k) + 1, 1, 0};
      b.loops[k].box.min = {-1, -double(k) - 1, 0};
    }
  }

  TempPath tp{RectLoop(0, 0, 1, 1, true)};
  trShapeList shapes{ShapeOver({0, 3}, 0)};
  PocketLoopBuilder b;
};

TEST_F(LoopSelect, ThreeLoopsAtOneNodeMergeInTheCyclicOrderOfTheirOutFeatures) {
  OneNodeLoops({10, 30, 20}, {0, 0, 0});
  MergeLoopsAtNodes(b);
  EXPECT_EQ(b.loops[0].flags, 0u);
  EXPECT_EQ(b.loops[1].flags, uint32_t(LoopAbsorbed));
  EXPECT_EQ(b.loops[2].flags, uint32_t(LoopAbsorbed));
  const auto& c = b.loops[0].crossings;
  ASSERT_EQ(c.size(), 3u);
  // Out branches in the order of their out features after 10: 20 (branch 2), 30 (branch 1), and
  // the survivor's own last; every entry arrives on the branch the previous one came in by.
  EXPECT_EQ(c[0].out_branch, 2);
  EXPECT_EQ(c[1].out_branch, 1);
  EXPECT_EQ(c[2].out_branch, 0);
  EXPECT_EQ(c[0].in_branch, 0);
  EXPECT_EQ(c[1].in_branch, 2);
  EXPECT_EQ(c[2].in_branch, 1);
  for (const trLoopBranch& br : b.nodes[0].branches) EXPECT_EQ(br.loop, 0);
  EXPECT_DOUBLE_EQ(b.loops[0].box.max.x, 3);
  EXPECT_DOUBLE_EQ(b.loops[0].box.min.y, -3);
}

TEST_F(LoopSelect, MergeMarksMixedShapeKindsAndNeverCrossesKinds) {
  OneNodeLoops({10, 20}, {1, 1});
  b.loops[1].shape_kind = 1;
  MergeLoopsAtNodes(b);
  EXPECT_EQ(b.loops[0].shape_kind, 3);
  EXPECT_EQ(b.loops[1].flags, uint32_t(LoopAbsorbed));

  OneNodeLoops({10, 20}, {0, 1});
  MergeLoopsAtNodes(b);
  EXPECT_EQ(b.loops[0].flags, 0u);
  EXPECT_EQ(b.loops[1].flags, 0u);
  EXPECT_EQ(b.loops[0].crossings.size(), 1u);
}

TEST_F(LoopSelect, ClearRecoverableTouchesOnlyExactWrongDirection) {
  OneNodeLoops({10, 20}, {1, 1});
  b.options.direction = 0;
  for (trPocketLoop& l : b.loops) l.crossings[0].turn = 2;  // no partner with a decided turn
  b.loops[0].flags = LoopWrongDirection;
  b.loops[1].flags = LoopWrongDirection | LoopMarked;
  ClearRecoverableLoops(b);
  EXPECT_EQ(b.loops[0].flags, 0u);
  EXPECT_EQ(b.loops[1].flags, uint32_t(LoopWrongDirection | LoopMarked));
}

TEST_F(LoopSelect, FloodStopsAtNodesOfTheProtectedLoopAndAtSettledLoops) {
  // Loop 0 is wrong and leaves node 0 on its own branch, so it is the protected loop of the
  // flood from its crossing there. Node 0: loops 0 and 2. Node 1: loops 2, 3 and the settled
  // loop 1. Node 2: loops 3, 4 and 0: the flood takes 2 and 3, never 4 or 1.
  b.start(&tp.path, &shapes, {});
  b.options.direction = 1;
  b.nodes.resize(3);
  b.nodes[0].branches = {{0, 1, 0, 0, -1}, {2, 3, 0, 2, -1}};
  b.nodes[1].branches = {{3, 4, 0, 2, -1}, {4, 5, 0, 3, -1}, {1, 2, 0, 1, -1}};
  b.nodes[2].branches = {{5, 6, 0, 3, -1}, {6, 7, 0, 4, -1}, {7, 8, 0, 0, -1}};
  b.loops.resize(5);
  b.loops[0].crossings = {{0, 0, 0, 0}, {2, 2, 2, 1}};
  b.loops[0].flags = LoopWrongTurn;
  b.loops[1].crossings = {{1, 2, 2, 1}};
  b.loops[1].settled = 1;
  b.loops[2].crossings = {{0, 1, 1, 1}, {1, 0, 0, 1}};
  b.loops[3].crossings = {{1, 1, 1, 1}, {2, 0, 0, 1}};
  b.loops[4].crossings = {{2, 1, 1, 1}};
  DiscardByTurns(b, false);
  EXPECT_EQ(b.loops[0].flags, uint32_t(LoopWrongTurn));
  EXPECT_EQ(b.loops[1].flags, 0u);
  EXPECT_EQ(b.loops[2].flags, uint32_t(LoopDiscarded));
  EXPECT_EQ(b.loops[3].flags, uint32_t(LoopDiscarded));
  EXPECT_EQ(b.loops[4].flags, 0u);
  for (const trPocketLoop& l : b.loops) EXPECT_EQ(l.settled, 1);

  // Every loop is settled now: a second pass changes nothing.
  b.loops[4].flags = LoopWrongTurn;
  b.loops[4].crossings[0].turn = 0;
  b.nodes[2].branches[0].loop = 4;
  DiscardByTurns(b, false);
  EXPECT_EQ(b.loops[3].flags, uint32_t(LoopDiscarded));
  EXPECT_EQ(b.loops[0].flags, uint32_t(LoopWrongTurn));
}

}  // namespace
