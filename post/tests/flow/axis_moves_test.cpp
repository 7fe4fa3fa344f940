// The controlled-axis move test on the replayed part of the shipped 3-axis mill: the axis nodes
// its interpolation set moves, the change of a controlled axis across a step, and the search
// for a move from a position on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathdata/elements/axis_records.h"
#include "post/flow/axis_moves.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

class AxisMoves : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    StartPostWalk();
  }
};

// The names of a tree's axis nodes in visiting order.
class AxisNames final : public MachTree::ConstNodeVisitor {
 public:
  void visit(const std::shared_ptr<const MachTree::Node>& node) override {
    if (MachTree::AsAxis(node.get())) names.push_back(node->name());
  }
  std::vector<std::string> names;
};

TEST_F(AxisMoves, TheControlVectorMarksTheInterpolationSetsAxesInTreeOrder) {
  PostProgItr* main = PostMainItr();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->Next());  // started: the flow's current set
  const AxisControlVec controlled = GetAxisControlVec();
  AxisNames axes;
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(main->Itr().GetTree()), axes, MachTree::Down);
  ASSERT_EQ(controlled.size(), axes.names.size());
  // The mill's three slides are its interpolation set; any other axis node is not.
  std::vector<std::string> set;
  for (size_t i = 0; i < controlled.size(); ++i)
    if (controlled[i]) set.push_back(axes.names[i]);
  EXPECT_EQ(set.size(), 3u);
  for (const char* slide : {"X", "Y", "Z"})
    EXPECT_NE(std::find(set.begin(), set.end(), slide), set.end()) << slide;
}

TEST(ControlledAxes, ChangeByMoreThanATenthOfANanometreOfTheirOwn) {
  const AxisControlVec controlled = {true, false, true};
  const MachTree::NamedAxisVals before = {{"X", 1.0}, {"B", 0.0}, {"Z", 2.0}};
  struct Case {
    MachTree::NamedAxisVals after;
    bool moves;
  };
  const Case cases[] = {
      {{{"X", 1.0 + 1e-11}, {"B", 0.0}, {"Z", 2.0}}, false},
      {{{"X", 1.0 + 1e-9}, {"B", 0.0}, {"Z", 2.0}}, true},
      {{{"X", 1.0}, {"B", 5.0}, {"Z", 2.0}}, false},  // not a controlled axis
      {{{"X", 1.0}, {"B", 0.0}, {"Z", 2.0 - 1e-9}}, true},
      {{{"X", 1.0}}, false},  // the missing axes count as unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(ControlledAxesDiffer(controlled, before, c.after), c.moves);
}

TEST_F(AxisMoves, AMoveIsFoundFromAPositionBeforeTheLimitOnlyAndTheMainIteratorStays) {
  PostProgItr* main = PostMainItr();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(main->Next());
  const FlowPos here = main->CurPos();
  // With the run's limit at the end of the last operation, the contour moves the slides.
  SetPostLimit(MakeOpPos(OpInstID{3, 1}, 1));
  EXPECT_TRUE(AnyMovesFrom(here));
  EXPECT_TRUE(SameFlowPos(main->CurPos(), here));
  // With the limit at the position itself nothing is searched.
  SetPostLimit(here);
  EXPECT_FALSE(AnyMovesFrom(here));
  SetPostLimit(FlowPos{});
}

TEST_F(AxisMoves, AnAxisMoveOfNoTurretAxisIsNoTurretMove) {
  // The shipped mill has no turret group with a tool-change axis.
  AxisMoveList list;
  AxisMoveEntry e;
  e.name[0] = u'X';
  list.entries.push_back(e);
  CFeature move;
  ASSERT_TRUE(move.set_axis_move_list(kFeatAxisMove, list));
  EXPECT_FALSE(MovesTurretAxis(move));
  CFeature line;
  line.set_type(kFeatLine);
  EXPECT_FALSE(MovesTurretAxis(line));
}

}  // namespace
