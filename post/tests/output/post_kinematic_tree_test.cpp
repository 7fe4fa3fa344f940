/*
 * Checks how frame names are turned into nodes of the kinematic tree. GetPostNodeName puts the
 * numbers of the state context into a name, and FindPostNode returns the matching node, adding a
 * straight or fixed frame to the tree when it is first asked for. Straight frames hang on the
 * nearest slide above and move with it, while fixed ones hang on the root. The tests move axes and
 * compare frame origins. They share one global PostKinematicTree, so a test that sets its root
 * affects whatever uses it next.
 */
#include "post/output/post_kinematic_tree.h"

#include <gtest/gtest.h>

#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

// Taken before and after a lookup, the count shows whether the lookup added nodes to the tree.
int32_t CountNodes(const NodePtr& root) {
  struct Counter : MachTree::ConstNodeVisitor {
    int32_t n = 0;
    void visit(const std::shared_ptr<const MachTree::Node>&) override { ++n; }
  } c;
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(root), c, MachTree::Down);
  return c.n;
}

// The defaults name a work piece, turret group and tool that the model has. Tests pass other
// numbers, such as work piece 9, to ask for nodes that are not there.
AxisStateContext Ctx(int32_t wp = 1, int32_t tg = 1, int32_t station = 5) {
  AxisStateContext c;
  c.op = OpInstID{3, 2};
  c.workPiece = wp;
  c.turretGroup = tg;
  c.station = station;
  return c;
}

void ExpectNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

class PostFrames : public AxisModel {
 protected:
  NodePtr Find(const std::string& name, const AxisStateContext& c = Ctx()) {
    return FindPostNode(PostKinematicTree(), name, c);
  }
  // The name must be that of an axis node. The axis moves in machine_, the tree the lookups
  // search, so frames already hanging below it move too.
  void SetAxis(const std::string& name, double v) { MachTree::AsAxis(Node(name))->set_state(v); }
};

TEST_F(PostFrames, ConcreteNamesCarryTheStateContext) {
  // Rotated tool and part frames map to names of machine nodes, such as MARSK T5. Straight and
  // fixed frames keep their name and gain the numbers they depend on, which gives each context its
  // own node. Other names pass unchanged.
  const struct {
    const char* frame;
    const char* concrete;
  } cases[] = {
      {"PostEngine.ROOT", "PostEngine.ROOT"},
      {"PostEngine.ROTATED.TOOL.TIP", "MARSK TOUCHOFF 5"},
      {"PostEngine.ROTATED.TOOL.CENTER", "MARSK T5"},
      {"PostEngine.ROTATED.TOOL.HOLDER", "MARSK HOLDER ATTACH 5"},
      {"PostEngine.ROTATED.PART", "MARSK PART 1"},
      {"PostEngine.FIXED.PART", "PostEngine.FIXED.PART:1"},
      {"PostEngine.FIXED.TOOL.GROUP", "PostEngine.FIXED.TOOL.GROUP:1"},
      {"PostEngine.STRAIGHT.TOOL.TIP", "PostEngine.STRAIGHT.TOOL.TIP:5"},
      {"PostEngine.STRAIGHT.CUTTINGCS", "PostEngine.STRAIGHT.CUTTINGCS:3:2:1:5"},
      {"PostEngine.ROTATED.OP", "PostEngine.ROTATED.OP:3:2"},
      {"PostEngine.OPSTART.WORKPLANE", "PostEngine.OPSTART.WORKPLANE:3:2:2"},
      {"Some node", "Some node"},
      {"PostEngine.ROOT ", "PostEngine.ROOT "},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPostNodeName(c.frame, Ctx()), c.concrete) << c.frame;
  // The tool number is the low half of the station value.
  EXPECT_EQ(GetPostNodeName("PostEngine.ROTATED.TOOL.CENTER", Ctx(1, 1, 0x20005)), "MARSK T5");
}

TEST_F(PostFrames, RootAndPlainNamesAddNothing) {
  const int32_t before = CountNodes(machine_);
  EXPECT_EQ(Find("PostEngine.ROOT"), machine_);
  EXPECT_EQ(Find("Y"), Node("Y"));
  // A trailing blank makes it a plain node name, which no node has.
  EXPECT_EQ(Find("PostEngine.ROOT "), nullptr);
  EXPECT_EQ(CountNodes(machine_), before);
}

TEST_F(PostFrames, StraightPartIsMadeOncePerWorkPiece) {
  const int32_t before = CountNodes(machine_);
  const NodePtr first = Find("PostEngine.STRAIGHT.PART");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "PostEngine.STRAIGHT.PART:1");
  EXPECT_EQ(first->id().type, NodeID::Custom);
  // The second lookup must return the node the first one made; otherwise the tree would grow with
  // every question.
  EXPECT_EQ(Find("PostEngine.STRAIGHT.PART"), first);
  EXPECT_EQ(CountNodes(machine_), before + 1);
  const NodePtr second = Find("PostEngine.STRAIGHT.PART", Ctx(2));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(CountNodes(machine_), before + 2);
  // Work piece 2 has no slide above it: its frame is fixed to the base.
  EXPECT_EQ(second->parent(), machine_);
}

TEST_F(PostFrames, StraightPartMovesWithTheSlideNotTheTable) {
  // Both axes stand off zero before the frame is asked for, so a frame placed from their current
  // positions would show it in its origin.
  SetAxis("X", 10);
  SetAxis("A", 30);
  const NodePtr f = Find("PostEngine.STRAIGHT.PART");
  ASSERT_NE(f, nullptr);
  // The table A lies between the part and X, but it is rotary and is passed over.
  EXPECT_EQ(f->parent(), Node("X"));
  // Made with every axis at zero, and the axes are put back.
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("X"))->state(), 10);
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("A"))->state(), 30);
  // With the axes at zero the part is at (1, 0, 5). The slide adds 10 to give 11, and later -4 to
  // give -3. Turning A from 30 to 75 changes nothing.
  ExpectNear(Origin(*f), {11, 0, 5});
  SetAxis("A", 75);
  ExpectNear(Origin(*f), {11, 0, 5});
  SetAxis("X", -4);
  ExpectNear(Origin(*f), {-3, 0, 5});
}

TEST_F(PostFrames, FixedFramesStayOnTheBase) {
  SetAxis("X", 10);
  SetAxis("Z", 7);
  const NodePtr part = Find("PostEngine.FIXED.PART");
  const NodePtr group = Find("PostEngine.FIXED.TOOL.GROUP");
  ASSERT_NE(part, nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(part->parent(), machine_);
  // X at 10 does not enter the origin, and moving it to 99 does not either: the frame keeps the
  // part's place at axis zero.
  ExpectNear(Origin(*part), {1, 0, 5});
  ExpectNear(Origin(*group), {0, 0, 100});
  SetAxis("X", 99);
  ExpectNear(Origin(*part), {1, 0, 5});
  // Making the frames needs the axes at zero for a moment, so their values must be put back.
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("Z"))->state(), 7);
}

TEST_F(PostFrames, FixedAncestorSkipsRotaryAndSystemAxes) {
  EXPECT_EQ(FixedAncestor(Node("WP1")), Node("X"));
  // The search starts at the node itself, so a slide is its own anchor. A node with no slide above
  // it, such as WP2, ends at the root.
  EXPECT_EQ(FixedAncestor(Node("X")), Node("X"));
  EXPECT_EQ(FixedAncestor(Node("WP2")), machine_);
  // A system axis never anchors, linear or not.
  auto sys = Linear("SystemAxis:U", 9, 0, {1, 0, 0});
  MachTree::AddChild(machine_, sys);
  NodePtr wp3 = Datum("WP3", NodeID{NodeID::WorkPiece, 3, 0}, trMatrix{});
  MachTree::AddChild(sys, wp3);
  EXPECT_EQ(FixedAncestor(wp3), machine_);
}

TEST_F(PostFrames, StraightToolTipHangsOnTheToolSlide) {
  SetAxis("Y", 3);
  const NodePtr tip = Find("PostEngine.STRAIGHT.TOOL.TIP");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->parent(), Node("Y"));
  // The 3 comes from the Y slide. The height 96 is 4 below the turret group at 100.
  ExpectNear(Origin(*tip), {0, 3, 96});
}

TEST_F(PostFrames, MissingNodesGiveNoFrame) {
  const int32_t before = CountNodes(machine_);
  const char* frames[] = {"PostEngine.STRAIGHT.PART", "PostEngine.STRAIGHT.WP", "PostEngine.FIXED.PART",
                          "PostEngine.ROTATED.PART", "PostEngine.ROTATED.WP"};
  for (const char* f : frames) EXPECT_EQ(Find(f, Ctx(9)), nullptr) << f;
  const char* toolFrames[] = {"PostEngine.STRAIGHT.TOOL.TIP", "PostEngine.STRAIGHT.TOOL.GROUP",
                              "PostEngine.FIXED.TOOL.GROUP", "PostEngine.ROTATED.TOOL.GROUP"};
  for (const char* f : toolFrames) EXPECT_EQ(Find(f, Ctx(1, 7, 5)), nullptr) << f;
  // A lookup that fails must not leave a frame behind in the tree.
  EXPECT_EQ(CountNodes(machine_), before);
  // A rotated tool frame without its tool stands at the turret group.
  EXPECT_EQ(Find("PostEngine.ROTATED.TOOL.CENTER", Ctx(1, 1, 8)), Node("TG1"));
  // Without a tree there is nothing to find.
  PostKinematicTree().SetRoot(nullptr);
  EXPECT_EQ(Find("PostEngine.ROOT"), nullptr);
}

TEST_F(PostFrames, NamedAxisValuesGoToThePostTreeOnly) {
  TakePostKinematicTree(machine_);
  // The post now has a tree of its own. With a shared one, the last check would find X of the
  // machine moved to 4.
  ASSERT_NE(PostKinematicTree().Root(), machine_);
  // The name "nothing" belongs to no axis and is passed over without an error.
  SetAxisVals({{"X", 4.0}, {"A", 90.0}, {"nothing", 1.0}});
  MachTree::NamedAxisVals vals;
  GetPostAxisVals(vals);
  // Both start at 0, so a name missing from the list fails against 4 and 90.
  double x = 0, a = 0;
  for (const auto& v : vals) {
    if (v.name == "X") x = v.value;
    if (v.name == "A") a = v.value;
  }
  EXPECT_DOUBLE_EQ(x, 4.0);
  EXPECT_DOUBLE_EQ(a, 90.0);
  EXPECT_DOUBLE_EQ(MachTree::AsAxis(Node("X"))->state(), 0.0);
}

}  // namespace

namespace {

// A turret on a rotary indexing axis T: position 1 at 0 degrees, position 2 (tool 5, 10 out
// along X) at 90 degrees.
NodePtr MakeTurret() {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  auto t = Rotary("T", 4, 0, {0, 0, 1});
  // Marks T as the indexing axis, which a tool lookup may turn to bring a station into place.
  t->turret = true;
  MachTree::AddChild(root, t);
  auto tg = std::make_shared<MachTree::TGNode>("TG1", "", 1, trMatrix{}, 1, true, "T");
  MachTree::AddChild(t, tg);
  auto p1 = std::make_shared<MachTree::ToolPosNode>(1, 1, Shift(10, 0, 0));
  auto p2 = std::make_shared<MachTree::ToolPosNode>(1, 2, Shift(0, 10, 0));
  // The angle T takes to index this position. The position itself lies 10 out along Y in the
  // turret's own frame.
  p2->tc_value = 90;
  MachTree::AddChild(tg, p1);
  MachTree::AddChild(tg, p2);
  NodePtr holder = Datum("MARSK HOLDER ATTACH 5", NodeID{NodeID::HolderAttach, 5, 0}, trMatrix{});
  MachTree::AddChild(p2, holder);
  NodePtr tool = Datum("MARSK T5", NodeID{NodeID::Tool, 5, 0}, trMatrix{});
  MachTree::AddChild(holder, tool);
  // The tip is 4 below the tool. T turns about Z, so this stays -4 in the expected origin.
  MachTree::AddChild(tool, Datum("MARSK TOUCHOFF 5", NodeID{NodeID::TouchOff, 5, 0}, Shift(0, 0, -4)));
  return root;
}

TEST(PostTurretFrames, AStraightToolFrameIndexesTheTurretToItsStation) {
  const NodePtr root = MakeTurret();
  PostKinematicTree().SetRoot(root);
  // A raw pointer into the tree. The local root keeps the node alive to the end of the test, even
  // after the global tree lets go of it.
  MachTree::AxisNode* t = MachTree::AsAxis(MachTree::FindNodeByName("T", root).get());
  // Starts away from the tool's angle, so the 90 checked below can only come from the lookup.
  t->set_state(0);  // indexed to position 1
  AxisStateContext c;
  c.turretGroup = 1;
  // The group and the station are enough for a tool frame; the operation and work piece keep their
  // defaults.
  c.station = 5;
  const NodePtr tip = FindPostNode(PostKinematicTree(), "PostEngine.STRAIGHT.TOOL.TIP", c);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->parent(), root);  // the indexing axis is rotary: no slide anchors it
  EXPECT_DOUBLE_EQ(t->state(), 90);  // left indexed for the tool
  // Turned by the index, position 2's (0, 10) lies at (-10, 0).
  ExpectNear(Origin(*tip), {-10, 0, -4});
  // This test has no fixture, so it takes its own tree out of the global one again.
  PostKinematicTree().SetRoot(nullptr);
}

}  // namespace
