/*
 * Drives a TreeDebugDialog through its methods and checks what it reports for a small machine tree
 * whose numbers can be worked out by hand. The dialog takes a root, lists the tree as items with
 * parent indexes, and fills in a node's name and information when its item is selected. After
 * GetMatrix, selections also pick the nodes of a transform, so the order of calls matters.
 * SetValue changes the axis node shared with the test's own tree, where the result is read.
 */
#include "post/run/tree_debug_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Post::TreeDebugDialog;

// Writes just the translation, in the fourth column; the other elements stay as trMatrix's
// constructor leaves them.
trMatrix Shift(double x, double y, double z) {
  trMatrix m;
  m.m[0][3] = x, m.m[1][3] = y, m.m[2][3] = z;
  m.cls = 0;
  return m;
}

// BASE, with the linear axis X (along Z, at 5) carrying TABLE, and the datum HEAD 10 above.
struct Tree {
  Tree() {
    base = std::make_shared<MachTree::DatumNode>("BASE", "", MachTree::NodeID{});
    x = std::make_shared<MachTree::LinearAxisNode>("X", "", MachTree::NodeID{});
    table = std::make_shared<MachTree::DatumNode>("TABLE", "", MachTree::NodeID{});
    head = std::make_shared<MachTree::DatumNode>("HEAD", "", MachTree::NodeID{}, Shift(0, 0, 10));
    MachTree::AddChild(base, x);
    MachTree::AddChild(x, table);
    MachTree::AddChild(base, head);
    x->set_state(5);
  }
  std::shared_ptr<MachTree::DatumNode> base;
  std::shared_ptr<MachTree::LinearAxisNode> x;
  std::shared_ptr<MachTree::DatumNode> table;
  std::shared_ptr<MachTree::DatumNode> head;
};

// Ends right before the third row's last number, so a test appends the Z offset it expects. It
// fits results with no rotation and no X or Y offset.
const char* kIdentityRows =
    "1.000000 0.000000 0.000000 0.000000\r\n0.000000 1.000000 0.000000 0.000000\r\n0.000000 0.000000 1.000000 ";

TEST(TreeDebugDialog, ARootWithoutChildrenGivesOneItem) {
  const auto root = std::make_shared<MachTree::DatumNode>("ROOT", "", MachTree::NodeID{});
  const TreeDebugDialog d(root);
  ASSERT_EQ(d.Items().size(), 1u);
  EXPECT_EQ(d.Items()[0].text, "ROOT");
  EXPECT_EQ(d.Items()[0].node, root.get());
  EXPECT_EQ(d.Items()[0].parent, -1);
  EXPECT_EQ(d.Title(), "TreeDebugDialog");
}

TEST(TreeDebugDialog, ItemsAreFilledDepthFirst) {
  const Tree t;
  const TreeDebugDialog d(t.base);
  ASSERT_EQ(d.Items().size(), 4u);
  const char* names[] = {"BASE", "X", "TABLE", "HEAD"};
  // Parents are indexes into Items(): TABLE hangs from X at 1, and HEAD, listed after X's whole
  // subtree, points back to BASE at 0.
  const int32_t parents[] = {-1, 0, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.Items()[i].text, names[i]);
    EXPECT_EQ(d.Items()[i].parent, parents[i]);
  }
  EXPECT_EQ(d.Items()[2].node, t.table.get());
}

TEST(TreeDebugDialog, SelectingAnItemShowsItsInformation) {
  const Tree t;
  TreeDebugDialog d(t.base);
  d.SelectItem(1);
  EXPECT_EQ(d.NodeName(), "X");
  // The parent's frame seen from the axis moved 5 along its direction.
  EXPECT_EQ(d.NodeInfo(), std::string("Type: Axis Node\r\nMatrix\r\n") + kIdentityRows +
                              "-5.000000\r\nChildren 1\r\nAxis Val 5.000000\r\n");
  d.SelectItem(0);
  EXPECT_EQ(d.NodeInfo(), std::string("Type: Datum Node\r\nMatrix\r\n") + kIdentityRows + "0.000000\r\nChildren 2\r\n");
  d.SelectItem(7);  // no such item: nothing happens
  EXPECT_EQ(d.SelectedItem(), 0);
  const auto plain = std::make_shared<MachTree::Node>("", "", MachTree::NodeID{});
  TreeDebugDialog e(plain);
  e.SelectItem(0);
  EXPECT_EQ(e.NodeName(), "Unknown");
  // Searching backwards from position 0 can match at the start alone, so this checks the prefix
  // and leaves the rest of the text open.
  EXPECT_EQ(e.NodeInfo().rfind("Type: Just A Node\r\n", 0), 0u);
}

TEST(TreeDebugDialog, GetMatrixWithoutASelectionWaitsForTwo) {
  const Tree t;
  TreeDebugDialog d(t.base);
  d.GetMatrix();
  EXPECT_TRUE(d.NodeTransformMode());
  d.SelectItem(2);
  EXPECT_EQ(d.FirstNode(), "TABLE");
  EXPECT_EQ(d.Message(), "");
  d.SelectItem(3);
  EXPECT_EQ(d.SecondNode(), "HEAD");
  EXPECT_FALSE(d.NodeTransformMode());
  // TABLE stands at 5 on the axis, HEAD at 10: TABLE seen from HEAD is 5 below.
  EXPECT_EQ(d.Message(), std::string("Matrix\r\n") + kIdentityRows + "-5.000000");
  // With an item selected the first node is taken at once.
  d.GetMatrix();
  EXPECT_EQ(d.FirstNode(), "HEAD");
  EXPECT_EQ(d.SecondNode(), "");
  // The matrix gives the first node in the second one's frame: HEAD at 10 less BASE at 0 is 10, as
  // 5 - 10 gave -5 before.
  d.SelectItem(0);
  EXPECT_EQ(d.Message(), std::string("Matrix\r\n") + kIdentityRows + "10.000000");
}

TEST(TreeDebugDialog, SetValueChangesOnlyAxisNodes) {
  const Tree t;
  TreeDebugDialog d(t.base);
  // The text outlives changes of selection: this 7 is what reaches X once item 1 is selected.
  d.SetValueText("7");
  d.SetValue();  // nothing selected
  EXPECT_DOUBLE_EQ(t.x->state(), 5);
  d.SelectItem(3);
  const std::string info = d.NodeInfo();
  d.SetValue();
  EXPECT_EQ(d.NodeInfo(), info);
  EXPECT_DOUBLE_EQ(t.x->state(), 5);
  d.SelectItem(1);
  d.SetValue();
  EXPECT_DOUBLE_EQ(t.x->state(), 7);
  EXPECT_NE(d.NodeInfo().find("Axis Val 7.000000"), std::string::npos);
  // Text that is not a number counts as 0, so the 7 is replaced.
  d.SetValueText("abc");
  d.SetValue();
  EXPECT_DOUBLE_EQ(t.x->state(), 0);
  d.SetValueText("");
  d.SetValue();
  EXPECT_DOUBLE_EQ(t.x->state(), 0);
}

TEST(TreeDebugDialog, TheShowAgainSwitch) {
  const Tree t;
  TreeDebugDialog d(t.base);
  d.SetTitle(nullptr);
  EXPECT_EQ(d.Title(), "TreeDebugDialog");
  d.SetTitle("Op 3, State eOpPathFeat");
  EXPECT_EQ(d.Title(), "Op 3, State eOpPathFeat");
  d.CheckNeverShowAgain(true);
  EXPECT_FALSE(d.ShowAgain());
  TreeDebugDialog e(t.base);
  // After HideNever, ticking the box no longer turns ShowAgain off.
  e.HideNever();
  e.CheckNeverShowAgain(true);
  EXPECT_TRUE(e.ShowAgain());
}

}  // namespace
