// The system axes of an iterator's tree: found by ID, kept as IDs, rebound in a copied tree.
#include "machine/progitr/system_axes.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/build_tree.h"

namespace {

// gtest makes a new fixture object for each test, so SetUp builds the tree again and one test's
// renaming does not reach the next.
class SystemAxesTest : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    CMachDef d;
    // A failed ASSERT here makes gtest skip the test body, so no test goes on without a machine or
    // a tree.
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str())) << d.last_error();
    Use(d);
    tree_ = MakeMachTree(the_machine_def, true, false, false);
    ASSERT_TRUE(tree_);
  }
  MachTree::AxisNodePtr Axis(const char* name) const {
    return MachTree::AsAxis(MachTree::FindNodeByName(name, tree_));
  }
  MachTree::NodePtr tree_;
};

}  // namespace

TEST_F(SystemAxesTest, IdsRoundTripAndEmptyEntriesStayEmpty) {
  SystemAxes axes;
  axes[0] = Axis("X");
  axes[2] = Axis("Z");
  ASSERT_TRUE(axes[0] && axes[2]);
  // Entry 1 was never set, so it must come out as kNoneID and resolve back to null, while entries
  // 0 and 2 return the very same nodes.
  const auto ids = SystemAxisIDsOf(axes);
  EXPECT_EQ((*ids)[0], axes[0]->id());
  EXPECT_EQ((*ids)[1], MachTree::kNoneID);
  const auto back = ResolveSystemAxes(*ids, tree_);
  EXPECT_EQ((*back)[0], axes[0]);
  EXPECT_EQ((*back)[1], nullptr);
  EXPECT_EQ((*back)[2], axes[2]);
  // An ID the tree does not hold, or no tree, gives an empty entry.
  SystemAxisIDs unknown = *ids;
  unknown[0] = MachTree::NodeID{MachTree::NodeID::Custom, 99, 99};
  EXPECT_EQ((*ResolveSystemAxes(unknown, tree_))[0], nullptr);
  EXPECT_EQ((*ResolveSystemAxes(*ids, nullptr))[2], nullptr);
}

TEST_F(SystemAxesTest, RebindingFindsTheSameNamesInACopiedTree) {
  SystemAxes axes;
  axes[1] = Axis("Y");
  ASSERT_TRUE(axes[1]);
  const MachTree::NodePtr copy = MachTree::CopyTree(tree_);
  RebindSystemAxes(axes, copy);
  ASSERT_TRUE(axes[1]);
  // These compare pointers, so two nodes both named Y still count as different.
  EXPECT_NE(axes[1], Axis("Y"));  // the copy's node, not the source's
  EXPECT_EQ(axes[1], MachTree::AsAxis(MachTree::FindNodeByName("Y", copy)));
  // With no tree the entry is cleared; it does not keep the node bound before.
  RebindSystemAxes(axes, nullptr);
  EXPECT_EQ(axes[1], nullptr);
}

TEST_F(SystemAxesTest, SystemAxisNamesByPrefix) {
  MachTree::AxisNodePtr x = Axis("X");
  ASSERT_TRUE(x);
  EXPECT_FALSE(IsSystemAxisName(*x));
  x->set_name("SystemAxis:X");
  EXPECT_TRUE(IsSystemAxisName(*x));
  // The text now begins at the second character, so a match anywhere but the start must fail.
  x->set_name("XSystemAxis:");
  EXPECT_FALSE(IsSystemAxisName(*x));
}
