// Axis keepers and the loops over interpolation-set slots, on a small tree built in code: a
// base carrying X and a B head turning the tool, and a C table turning the part.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "machine/def/mach_def.h"
#include "machine/interop/interop_buffer.h"
#include "toolpaths/links/axis_keepers.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// X and B lie on the branch from root to tool, and C on the one from root to part, so the tool's
// matrix depends on X and B and never on C.
struct SmallTree {
  NodePtr root = std::make_shared<MachTree::Node>("root", "", NodeID{});
  std::shared_ptr<MachTree::LinearAxisNode> x =
      std::make_shared<MachTree::LinearAxisNode>("X", "", NodeID{NodeID::Axis, 0, 0});
  std::shared_ptr<MachTree::RotaryAxisNode> b =
      std::make_shared<MachTree::RotaryAxisNode>("B", "", NodeID{NodeID::Axis, 1, 0});
  NodePtr tool = std::make_shared<MachTree::Node>("tool", "", NodeID{NodeID::Tool, 1, 0});
  std::shared_ptr<MachTree::RotaryAxisNode> c =
      std::make_shared<MachTree::RotaryAxisNode>("C", "", NodeID{NodeID::Axis, 2, 0});
  NodePtr part = std::make_shared<MachTree::Node>("part", "", NodeID{NodeID::Part, 1, 0});
  InterpSet set;

  SmallTree() {
    x->direction = {1, 0, 0};
    // The axis number picks the TPt3d component that belongs to a node: B with axis 1 reads and
    // writes y, C with axis 2 uses z.
    x->axis = 0;
    b->direction = {0, 1, 0};
    b->center = {0, 0, 100};
    b->axis = 1;
    c->direction = {0, 0, 1};
    c->axis = 2;
    MachTree::AddChild(root, x);
    MachTree::AddChild(x, b);
    MachTree::AddChild(b, tool);
    MachTree::AddChild(root, c);
    MachTree::AddChild(c, part);
    // The second value of a slot is its side, 0 for the tool and 1 for the part. Slots not filled
    // here stay empty and end the loops that stop at a gap.
    set.linear[0] = {x, 0};
    set.rotary[0] = {b, 0};
    set.rotary[1] = {c, 1};
  }
};

bool MatricesEqual(const trMatrix& a, const trMatrix& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-12) return false;
  return true;
}

TEST(AxisKeepers, AKeeperOverAllAxesPutsTheTreeBackOnEveryWayOut) {
  SmallTree t;
  t.x->set_state(5);
  t.b->set_state(30);
  const trMatrix before = t.tool->matrix();
  {
    // Saves X 5 and B 30 at construction, so it must come after those are set; the inner braces
    // end its life before the checks below.
    AxisValueKeeper keep(t.root, MachTree::Down, MachTree::AllAxes{});
    t.b->set_state(-45);
    t.x->set_state(12);
    // Shows that the tool really moved; without it the equality after the block could pass on a
    // matrix that never changed.
    EXPECT_FALSE(MatricesEqual(t.tool->matrix(), before));
  }
  EXPECT_EQ(t.b->state(), 30);
  EXPECT_EQ(t.x->state(), 5);
  EXPECT_TRUE(MatricesEqual(t.tool->matrix(), before));  // the cached matrices follow the values

  // A builder that throws half way still leaves the tree as it found it.
  try {
    // Unwinding destroys this keeper before the handler is entered, so B is back at 30 by the
    // check after it.
    AxisValueKeeper keep(t.root, MachTree::Down, MachTree::AllAxes{});
    t.b->set_state(90);
    throw std::runtime_error("builder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(t.b->state(), 30);
  EXPECT_TRUE(MatricesEqual(t.tool->matrix(), before));

  // A heap keeper replaced in its slot writes its values back as it goes.
  std::unique_ptr<AxisValueKeeper> slot = std::make_unique<AxisValueKeeper>(t.root, MachTree::Down, MachTree::AllAxes{});
  t.b->set_state(10);
  // The new keeper is built first, while B is 10; only then does the assignment destroy the old
  // one, which writes 30 back. The slot therefore holds 10 while B reads 30.
  slot = std::make_unique<AxisValueKeeper>(t.root, MachTree::Down, MachTree::AllAxes{});  // saves 10
  EXPECT_EQ(t.b->state(), 30);
  t.b->set_state(70);
  slot.reset();
  EXPECT_EQ(t.b->state(), 10);
}

TEST(AxisKeepers, TheZeroedRotaryFrameIgnoresTheTurnsAboveTheNode) {
  SmallTree t;
  t.x->set_state(5);
  t.b->set_state(0);
  // The reference keeps X at 5, so a frame that zeroed the linear axis as well would not match it.
  const trMatrix atZero = t.tool->GetInverseMatrix();
  t.b->set_state(40);
  trMatrix m;
  ZeroedRotaryFrame(t.tool, m);
  EXPECT_TRUE(MatricesEqual(m, atZero));
  // The call may not leave B at zero: the values and the tree's own inverse matrix must still be
  // those of the 40 degree turn.
  EXPECT_EQ(t.b->state(), 40);
  EXPECT_EQ(t.x->state(), 5);
  EXPECT_FALSE(MatricesEqual(t.tool->GetInverseMatrix(), atZero));
}

TEST(AxisKeepers, RotaryDifferencesCountOnlyToolSideSlots) {
  SmallTree t;
  // The B cases are built as 0.5 and 2 times this value, so they stay on either side of the limit
  // if the tolerance changes.
  const double tol = InterOpAngleTol();
  struct Case {
    const char* name;
    TPt3d a, b;
    bool differs;
  } cases[] = {
      {"equal", {0, 10, 20}, {0, 10, 20}, false},
      {"B within the tolerance", {0, 10, 0}, {0, 10 + 0.5 * tol, 0}, false},
      {"B beyond the tolerance", {0, 10, 0}, {0, 10 + 2 * tol, 0}, true},
      {"only the part-side C", {0, 10, 0}, {0, 10, 90}, false},
      {"only A, which no slot carries", {0, 10, 0}, {45, 10, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InterpSetRotaryDiffers(c.a, c.b, t.set), c.differs);
  }
  // With no rotary slot there is nothing to compare, so even 90 degrees on all three angles is no
  // difference.
  InterpSet noRotary;
  noRotary.linear[0] = {t.x, 0};
  EXPECT_FALSE(InterpSetRotaryDiffers({0, 0, 0}, {90, 90, 90}, noRotary));
}

TEST(AxisKeepers, SlotLoopsFollowTheModeAndStopAtTheFirstEmptySlot) {
  SmallTree t;
  // The result is the slot index, or -1 when the node is absent; X is in the set, but in a linear
  // slot.
  EXPECT_EQ(FindAxisEntry(t.set.rotary, 2, t.c), 1);
  EXPECT_EQ(FindAxisEntry(t.set.rotary, 2, t.x), -1);

  CFlowAxisSet axes;
  axes.add_axis("X");
  axes.add_axis("B");
  // Slot 0 holds B, which is listed, so the first miss is slot 1.
  EXPECT_EQ(FindRotaryNotInSet(t.set, axes), 1);  // C is not listed
  EXPECT_EQ(FindLinearNotInSet(t.set, axes), -1);

  // Mode 0 takes the tool-side B only, mode 2 both; the mask keeps B (bit 3 + 1).
  SetAxisValues(t.set.rotary, 2, 0, 0, {0, 15, 25});
  EXPECT_EQ(t.b->state(), 15);
  EXPECT_EQ(t.c->state(), 0);
  // Mode 2 would reach both sides, but bit 4 holds B at 15 instead of 99, while C takes its 25.
  SetAxisValues(t.set.rotary, 2, 2, 1 << 4, {0, 99, 25});
  EXPECT_EQ(t.b->state(), 15);
  EXPECT_EQ(t.c->state(), 25);
  // The -1 values show which components are written: mode 1 reads only the part-side C, so x and y
  // keep theirs.
  TPt3d read{-1, -1, -1};
  ReadAxisValues(t.set.rotary, 2, 1, read);
  EXPECT_EQ(read.x, -1);
  EXPECT_EQ(read.y, -1);
  EXPECT_EQ(read.z, 25);

  t.x->set_state(3);
  ZeroAllAxes(t.set, 1);  // part side: C only
  EXPECT_EQ(t.c->state(), 0);
  EXPECT_EQ(t.b->state(), 15);
  EXPECT_EQ(t.x->state(), 3);
  // Mode 2 covers both sides, and the linear slots along with the rotary ones.
  ZeroAllAxes(t.set, 2);
  EXPECT_EQ(t.b->state(), 0);
  EXPECT_EQ(t.x->state(), 0);

  std::vector<NodeID> ids;
  CollectAllAxisIDs(t.set, ids);
  // The comparison depends on order: linear slots come first, then rotary slots by index.
  EXPECT_EQ(ids, (std::vector<NodeID>{t.x->id(), t.b->id(), t.c->id()}));
  std::set<NodePtr> nodes;
  InsertAllAxisNodes(t.set, nodes);
  EXPECT_EQ(nodes.size(), 3u);
  EXPECT_TRUE(nodes.count(t.b));

  // Slots after an empty one are not visited by the stopping loops, but are released.
  InterpSet gap;
  // Slot 0 is left empty, so C sits behind a gap.
  gap.rotary[1] = {t.c, 1};
  t.c->set_state(50);
  ZeroAllAxes(gap, 2);
  EXPECT_EQ(t.c->state(), 50);
  ids.clear();
  CollectAllAxisIDs(gap, ids);
  EXPECT_TRUE(ids.empty());
  // Unlike the loops above, the search goes on past the empty slot up to the given count of 2.
  EXPECT_EQ(FindAxisEntry(gap.rotary, 2, t.c), 1);
  // Only the set's reference goes; the tree still holds C.
  ReleaseAllAxisRefs(gap);
  EXPECT_FALSE(gap.rotary[1].node);
}

TEST(AxisKeepers, AToolMountTakesTheToolOutAgain) {
  trMatrix id;
  GetIdentityMatrix(id);
  auto g = std::make_shared<MachTree::TGNode>("TG", "", 1, id, 0, true, "");
  auto pos = std::make_shared<MachTree::ToolPosNode>(1, 0, id);
  MachTree::AddChild(g, pos);
  {
    // The mount puts tool 5 in for its own lifetime, so the inner braces decide when it comes out.
    ToolMount mount(g, 5);
    ASSERT_TRUE(mount.tool_node());
    // Searching from the group shows that the tool hangs in the tree, not merely that the mount
    // holds a node.
    EXPECT_TRUE(MachTree::FindNodeByID(NodeID{NodeID::Tool, 5, 0}, g));
  }
  EXPECT_FALSE(MachTree::FindNodeByID(NodeID{NodeID::Tool, 5, 0}, g));
}

}  // namespace
