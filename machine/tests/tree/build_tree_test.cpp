// Machine trees built from definitions: node links, tool positions, part datums, pruning on
// generic machines, the shipped machines posed by their axes, and tools and turrets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/flow_axis_sets.h"
#include "machine/tree/rot_solutions.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/tests/stepper_test_support.h"

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;
using steptest::ExpectPt;
using wp_test::Axis;

namespace {

std::string MachinePath(const char* file) { return std::string(KV_MACHINES_DIR) + "/" + file; }

// The fourth column of the matrix is its translation, so this is the place where the frame's own
// zero point lands.
TPt3d Origin(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Gives null when the tree has no such node, which the pruning test relies on. The pointer does
// not keep the node alive, so the caller must hold the root for as long as it uses the axis.
AxisNode* AxisNamed(const NodePtr& root, const char* name) {
  return MachTree::AsAxis(MachTree::FindNodeByName(name, root).get());
}

// Counts by walking down from the root, which is itself counted: three axes under a root give 4.
// The walk ends only if the child links form no loop, so the count also proves that the links are
// sound.
int CountNodes(const NodePtr& root) {
  struct Counter : MachTree::ConstNodeVisitor {
    int n = 0;
    void visit(const std::shared_ptr<const MachTree::Node>&) override { ++n; }
  } c;
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(root), c, MachTree::Down);
  return c.n;
}

// Fixture for trees built from a definition. Part units are set to millimetres, while definitions
// give lengths in metres, so a linear 0.1 in a definition is expected as 100 in a tree. Angles are
// in degrees on both sides.
class MachTreeBuild : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    SetPartUnits(false);  // millimetres
  }
  // A failed read is reported with the reader's own error but does not stop the test, as
  // EXPECT_TRUE is not fatal. The tests that call this build from the_machine_def, which Use has
  // set, and ignore the returned copy.
  CMachDef Load(const char* file) {
    CMachDef d;
    EXPECT_TRUE(d.read_from_file(MachinePath(file).c_str())) << d.last_error();
    Use(d);
    return d;
  }
};

}  // namespace

TEST_F(MachTreeBuild, ChildListedBeforeItsParentLinks) {
  CMachDef d;
  d.add_axis(Axis("X", "Z", 0, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", 0, 2, {0, 0, 1}));
  Use(d);
  NodePtr root = MakeMachTree(the_machine_def, false, false, false);
  EXPECT_EQ(root->name(), "MARSK ROOT");
  ASSERT_EQ(root->children().size(), 1u);
  EXPECT_EQ(root->children()[0]->name(), "Z");
  ASSERT_EQ(root->children()[0]->children().size(), 1u);
  EXPECT_EQ(root->children()[0]->children()[0]->name(), "X");
  EXPECT_EQ(root->children()[0]->children()[0]->id(), (NodeID{NodeID::Axis, 0, 0}));
}

TEST_F(MachTreeBuild, ParentLoopsAndMissingParentsHangFromTheRoot) {
  CMachDef d;
  d.add_axis(Axis("A", "B", 0, 0, {1, 0, 0}));
  d.add_axis(Axis("B", "A", 0, 1, {0, 1, 0}));
  d.add_axis(Axis("C", "nowhere", 0, 2, {0, 0, 1}));
  Use(d);
  NodePtr root = MakeMachTree(d, false, false, false);
  // The root and three axes make 4. A and B name each other as parent, so a builder that followed
  // the names blindly would leave the pair cut off from the root, or never finish.
  EXPECT_EQ(CountNodes(root), 4);  // every node reachable, the walk ends
  for (const char* name : {"A", "B", "C"}) {
    int depth = 0;
    // Climbs from each axis to the root. Even a single chain through all four nodes gives a depth
    // of 4, so reaching 5 means that the parent links run in a circle, and the assertion stops the
    // climb.
    for (NodePtr n = MachTree::FindNodeByName(name, root); n; n = n->parent()) ASSERT_LT(++depth, 5) << name;
  }
  EXPECT_EQ(MachTree::FindNodeByName("C", root)->parent(), root);
}

TEST_F(MachTreeBuild, TurretPositionsAreNumberedFromTheMinimum) {
  CMachDef d;
  d.add_axis(Axis("Z", "", 0, 2, {0, 0, 1}));
  CTGDef t = wp_test::TG(3, "Z", 12);
  t.set_min_tool_pos(1);
  d.add_component(t);
  Use(d);
  NodePtr root = MakeMachTree(d, false, false, false);
  NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 3, 0}, root);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->children().size(), 12u);
  // With a minimum of 1 and twelve positions the numbers run from 1 to 12. Position 13 must then
  // give null, and a group that has had no tool loaded reports -1 as its current position.
  for (int p = 1; p <= 12; ++p) {
    NodePtr pos = FindToolPosNode(g, p);
    ASSERT_TRUE(pos) << p;
    EXPECT_EQ(pos->name(), "MARSK TOOLPOS (3, " + std::to_string(p) + ")");
  }
  EXPECT_FALSE(FindToolPosNode(g, 13));
  EXPECT_EQ(static_cast<MachTree::TGNode*>(g.get())->current_pos, -1);
}

TEST_F(MachTreeBuild, ToolChangeValuesTakePartUnitsOnLinearAxesOnly) {
  struct Case {
    int axisType;
    // A linear axis takes its value in metres, so 0.1 becomes 100 millimetres. A rotary axis takes
    // degrees, so 30 stays 30 whatever the part units are.
    double value;
    double want;
  } cases[] = {{0, 0.1, 100}, {1, 30, 30}};
  for (const Case& c : cases) {
    CMachDef d;
    // The tool-change axis turns inside the group, listed after it.
    CTGDef t(1);
    t.set_tc_axis("T");
    CToolPos p;
    p.set_tc_axis_val(c.value);
    t.add_tool_pos(p);
    d.add_component(t);
    // The parent is the name of the group's own component, which places the axis between the group
    // and its tool positions. It is added after the group, so the builder has to resolve the name
    // once all nodes are known.
    d.add_axis(Axis("T", MakeCompName(1, 1)(), c.axisType, 2, {0, 0, 1}));
    Use(d);
    NodePtr root = MakeMachTree(d, false, false, false);
    NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root);
    // The cast gives null if the node found is of another kind, so the assertion checks both that
    // the position exists and that it can hold a tool-change value.
    auto* pos = dynamic_cast<MachTree::ToolPosNode*>(FindToolPosNode(g, 1).get());
    ASSERT_TRUE(pos);
    EXPECT_NEAR(pos->tc_value, c.want, 1e-9);
    AxisNode* axis = AxisNamed(root, "T");
    EXPECT_TRUE(axis->turret);
    EXPECT_FALSE(axis->user_flag);
    // At the position's value the frame lands on the definition's place (the origin here).
    axis->set_state(pos->tc_value);
    EXPECT_NEAR(Origin(FindToolPosNode(g, 1)->matrix()).length(), 0, 1e-9);
  }
}

TEST_F(MachTreeBuild, MissingToolChangeAxisIsMadeByName) {
  CMachDef d;
  CTGDef t = wp_test::TG(1, "", 2);
  // No axis of the definition has this name, so the builder has to make one. The new axis goes
  // between the group and both positions, which is why the group ends up with one child and the
  // axis with two. Its id has the Custom type, as no axis of the definition stands behind it.
  t.set_tc_axis("Turret");
  d.add_component(t);
  Use(d);
  NodePtr root = MakeMachTree(d, false, false, false);
  NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root);
  ASSERT_EQ(g->children().size(), 1u);
  AxisNode* axis = MachTree::AsAxis(g->children()[0].get());
  ASSERT_TRUE(axis);
  EXPECT_EQ(axis->name(), "Turret");
  EXPECT_EQ(axis->id().type, NodeID::Custom);
  EXPECT_EQ(axis->children().size(), 2u);
}

TEST_F(MachTreeBuild, PartDatumsAndLimitsFollowTheFlags) {
  CMachDef d;
  CAxisDef x = Axis("X", "", 0, 0, {1, 0, 0});
  // Limits follow the same units as values: -0.1 and 0.2 metres come out as -100 and 200
  // millimetres in the full tree below. The limits of C are in degrees and need no change.
  x.set_limits(true, -0.1, 0.2);
  d.add_axis(x);
  CAxisDef c = Axis("C", "X", 1, 2, {0, 0, 1});
  c.set_limits(true, -90, 90);
  d.add_axis(c);
  d.add_component(wp_test::WP(1, "C"));
  Use(d);
  SetWPPartOffsetVec(1, {0, 0, 25});
  // The last flag drops the limits of linear axes only, so X becomes free while C keeps its range.
  // With the first flag false no part datum is made.
  NodePtr bare = MakeMachTree(the_machine_def, false, false, true);
  EXPECT_FALSE(MachTree::FindNodeByType(NodeID::Part, bare));
  EXPECT_FALSE(AxisNamed(bare, "X")->limits.limited);
  EXPECT_TRUE(AxisNamed(bare, "C")->limits.limited);
  // The work-piece frame has the part offset taken out.
  NodePtr wp = MachTree::FindNodeByID(NodeID{NodeID::WorkPiece, 1, 0}, bare);
  EXPECT_NEAR(Origin(wp->matrix()).z, Origin(*GetWPToWorldMatrix(1)).z - 25, 1e-9);

  NodePtr full = MakeMachTree(the_machine_def, true, false, false);
  NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, full);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->name(), "MARSK PART 1");
  EXPECT_EQ(part->user_name(), "P1");
  // The part datum lies at the work piece's full world matrix, offset included. The work-piece
  // frame above lies 25 lower in Z, so the offset must be applied once, between the two nodes, and
  // not in both.
  ExpectPt(Origin(part->matrix()), Origin(*GetWPToWorldMatrix(1)), 1e-9);
  const AxisNode* xs = AxisNamed(full, "X");
  EXPECT_TRUE(xs->limits.limited);
  EXPECT_NEAR(xs->limits.min, -100, 1e-9);
  EXPECT_NEAR(xs->limits.max, 200, 1e-9);
}

TEST_F(MachTreeBuild, GenericMachinesDropAxesThatMoveNothing) {
  for (bool generic : {false, true}) {
    CMachDef d;
    d.add_axis(Axis("U", "", 0, 0, {1, 0, 0}));  // carries only a custom component
    CComponentDef lamp(4, 7);
    lamp.set_parent("U");
    d.add_component(lamp);
    d.add_axis(Axis("Z", "", 0, 2, {0, 0, 1}));
    d.add_component(wp_test::TG(1, "Z"));
    d.generic = generic ? 1 : 0;
    Use(d);
    NodePtr root = MakeMachTree(d, false, false, false);
    // U carries neither a tool nor a work piece, so a generic machine leaves it out, while Z stays
    // because the turret group hangs from it. The custom component must not vanish with U: it
    // moves up to U's parent, here the root.
    EXPECT_EQ(AxisNamed(root, "U") != nullptr, !generic);
    EXPECT_TRUE(AxisNamed(root, "Z"));
    NodePtr custom = MachTree::FindNodeByID(NodeID{NodeID::Custom, 7, 0}, root);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->parent()->name(), generic ? "MARSK ROOT" : "U");
  }
}

TEST_F(MachTreeBuild, ShippedMillMovesTheToolRelativeToTheTable) {
  Load("mill_3axis.mtk");
  NodePtr root = MakeMachTree(the_machine_def, true, false, false);
  NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, root);
  NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root);
  NodePtr pos = FindToolPosNode(g, 1);
  ASSERT_TRUE(part && pos);
  EXPECT_EQ(g->children().size(), 20u);
  trMatrix m;
  // The home position is kept as a point of its own because the next call writes into the same
  // matrix. Taking it off leaves the pure move of the tool, free of whatever offsets the shipped
  // machine has between tool position and part.
  const TPt3d home = Origin(MachTree::GetNodeTransform(*pos, *part, m));
  MachTree::SetNamedAxisVals(root, MachTree::Down, MachTree::AllAxes(), {{"X", 10}, {"Y", 20}, {"Z", -30}});
  ExpectPt(Origin(MachTree::GetNodeTransform(*pos, *part, m)) - home, {10, 20, -30}, 1e-9);
}

TEST_F(MachTreeBuild, ShippedMillTurnCTurnsThePartDatum) {
  Load("millturn_2flow.mtk");
  NodePtr root = MakeMachTree(the_machine_def, true, false, false);
  NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, root);
  ASSERT_TRUE(part);
  // At 90 degrees the part's X direction has no X component left and lies along plus or minus Y.
  // Only the size of Y is checked, as its sign depends on which way the machine's C axis turns.
  // The part's Z lies along the axis and must not move.
  AxisNamed(root, "C")->set_state(90);
  TPt3d x{1, 0, 0};
  TransformNorm(x, part->matrix());
  EXPECT_NEAR(x.x, 0, 1e-12);
  EXPECT_NEAR(std::fabs(x.y), 1, 1e-12);
  TPt3d z{0, 0, 1};
  TransformNorm(z, part->matrix());
  ExpectPt(z, {0, 0, 1}, 1e-12);
  // Both flows' tool positions exist, numbered from the minimum.
  for (int32_t tg : {1, 2}) {
    NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, tg, 0}, root);
    ASSERT_TRUE(g) << tg;
    EXPECT_GT(g->children().size(), 0u);
  }
}

TEST_F(MachTreeBuild, RotaryStepperRunsOnTheShippedMillTurn) {
  Load("millturn_2flow.mtk");
  StepperServices s;
  s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
  // Stands in for the program's own tree maker. It hands back the tool and part nodes through the
  // reference arguments, and the returned root is what keeps them attached to a living tree. Tools
  // other than 5 give a null tool node.
  s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, NodePtr& toolNode, NodePtr& wpNode) {
    NodePtr root = MakeMachTree(the_machine_def, true, false, false);
    NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root);
    toolNode = tool == 5 ? MountAtPos(FindToolPosNode(g, 1), tool) : nullptr;
    wpNode = MachTree::FindNodeByID(NodeID{NodeID::Part, wp, 0}, root);
    return root;
  };
  SetStepperServices(s);
  // The tool stands still at radius 10 while C turns the part a quarter turn.
  CFeature f;
  f.set_type(kFeatLineABC);
  f.set_start({10, 0, 5});
  f.set_end({10, 0, 5});
  uint8_t* b = f.custom();
  // The first three angles belong to the start of the move and the last three to its end, so only
  // C changes, from 0 to 90. They fill the first 48 bytes of the feature's custom block.
  const double angles[6] = {0, 0, 0, 0, 0, 90};
  std::memcpy(b, angles, sizeof angles);
  const int32_t wp = 1;
  const int16_t tool = 5;
  // The work piece number, tool number and a flag byte sit at fixed offsets behind the angles.
  // They are copied bytewise, so the block needs no particular alignment, and the sizes of 4 and 2
  // must match the integer types above.
  std::memcpy(b + 56, &wp, 4);
  std::memcpy(b + 60, &tool, 2);
  b[62] = 1;
  FeatStepper::SegParams lim;
  lim.tol = 0.01;
  ABCFeatStepper st({FeatStepper::Params{}, f}, lim);
  ASSERT_TRUE(st.has_tree());
  const auto steps = steptest::Walk(st);
  ASSERT_GT(steps.size(), 3u);
  for (const auto& step : steps) {
    // Seen from the part, the standing tool travels along a circle around C. Its distance from the
    // axis must stay 10 at each step and its height 5, so a chord cut short or a wrong turning
    // centre would show here.
    EXPECT_NEAR(std::hypot(step.p1.x, step.p1.y), 10, 1e-9);
    EXPECT_NEAR(step.p1.z, 5, 1e-9);
  }
  const TPt3d a = steps.front().p0, e = steps.back().p1;
  EXPECT_NEAR(a.x * e.x + a.y * e.y, 0, 1e-9);  // a quarter turn apart
  SetStepperServices(StepperServices{});
}

TEST(TurretAxes, OneDirectionalTurretsTurnForward) {
  struct Case {
    bool bidirectional;
    // A one-directional turret going from 350 to 10 must run on to 370, not back. With both
    // directions allowed the shorter way wins: from 10 to 300 is 290 forwards but 70 backwards, so
    // the axis ends at -60. A turret already at its position does not move.
    double from, position, want;
  } cases[] = {
      {false, 350, 10, 370}, {true, 350, 10, 370}, {true, 10, 300, -60}, {false, 10, 300, 300}, {false, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bidirectional << " " << c.from << " -> " << c.position);
    trMatrix id;
    GetIdentityMatrix(id);
    auto g = std::make_shared<MachTree::TGNode>("TG", "", 1, id, 0, c.bidirectional, "T");
    auto axis = std::make_shared<MachTree::RotaryAxisNode>("T", "", NodeID{NodeID::Axis, 0, 0});
    MachTree::AddChild(g, axis);
    auto pos = std::make_shared<MachTree::ToolPosNode>(1, 2, id);
    pos->tc_value = c.position;
    MachTree::AddChild(axis, pos);
    axis->set_state(c.from);
    // The axis is reached through the name "T" that the group was given, and the target is the
    // position's tc_value. The result is a running angle that may leave the 0 to 360 range.
    SetTCAxisForPos(g, pos);
    EXPECT_NEAR(axis->state(), c.want, 1e-9);
  }
}

TEST(TurretAxes, FitAngleToRangeWrapsByWholeTurns) {
  double a = 10;
  // One whole turn added to 10 gives 370, which lies within 350 to 710. In the next case one turn
  // taken from 400 gives 40.
  EXPECT_TRUE(FitAngleToRange(350, 710, kRotAngleTol, true, a));
  EXPECT_NEAR(a, 370, 1e-9);
  a = 400;
  EXPECT_TRUE(FitAngleToRange(0, 90, kRotAngleTol, true, a));
  EXPECT_NEAR(a, 40, 1e-9);
  a = 200;
  // No whole turn brings 200 between 0 and 90: the candidates around the range are -160 and 200.
  // The call fails and must leave the caller's angle as it was, which is why the check after it is
  // exact.
  EXPECT_FALSE(FitAngleToRange(0, 90, kRotAngleTol, true, a));
  EXPECT_EQ(a, 200);
  a = 400;
  // With wrapping switched off 400 is judged as it stands and fails, although 40 would fit.
  EXPECT_FALSE(FitAngleToRange(0, 90, kRotAngleTol, false, a));
}

TEST(TreeTools, ChangersKeepOneChainAtATime) {
  trMatrix id;
  GetIdentityMatrix(id);
  auto g = std::make_shared<MachTree::TGNode>("TG", "", 1, id, 3, true, "");
  ASSERT_TRUE(g->changer);
  for (int p = 1; p <= 4; ++p) MachTree::AddChild(g, std::make_shared<MachTree::ToolPosNode>(1, p, id));
  // Loads tool 3 at position 2. Loading tool 7 at position 4 afterwards must clear position 2,
  // since a changer holds one tool at a time, and must move current_pos on to 4.
  LoadTGPosition(g, 2, 3);
  ASSERT_TRUE(FindToolNode(FindToolPosNode(g, 2), 3));
  LoadTGPosition(g, 4, 7);
  EXPECT_TRUE(FindToolPosNode(g, 2)->children().empty());
  NodePtr t7 = FindToolNode(FindToolPosNode(g, 4), 7);
  ASSERT_TRUE(t7);
  EXPECT_EQ(g->current_pos, 4);
  // The chain: holder attach, tool, touch-off.
  EXPECT_EQ(t7->parent()->name(), "MARSK HOLDER ATTACH 7");
  EXPECT_EQ(t7->name(), "MARSK T7");
  ASSERT_EQ(t7->children().size(), 1u);
  EXPECT_EQ(t7->children()[0]->id(), (NodeID{NodeID::TouchOff, 7, 0}));
  EXPECT_EQ(static_cast<MachTree::ToolPosNode*>(FindToolPosNode(g, 4).get())->tool, 7);
}

TEST(TreeTools, TempLoadedToolPutsEverythingBack) {
  // Without a tool list every tool sits at position 0.
  trMatrix id;
  GetIdentityMatrix(id);
  auto g = std::make_shared<MachTree::TGNode>("TG", "", 1, id, 0, true, "T");
  auto axis = std::make_shared<MachTree::RotaryAxisNode>("T", "", NodeID{NodeID::Axis, 0, 0});
  MachTree::AddChild(g, axis);
  auto pos = std::make_shared<MachTree::ToolPosNode>(1, 0, id);
  pos->tc_value = 45;
  MachTree::AddChild(axis, pos);
  axis->set_state(10);
  {
    // The inner scope matters: the temporary load is undone when this object is destroyed, so the
    // checks after the brace see the restored tree. Inside it the axis goes from 10 to the
    // position's value of 45.
    MachTree::TempLoadedTool t;
    t.load(g, 5);
    ASSERT_TRUE(t.tool_node());
    EXPECT_TRUE(t.created);
    EXPECT_EQ(axis->state(), 45);
  }
  EXPECT_TRUE(pos->children().empty());
  EXPECT_EQ(axis->state(), 10);
  // A tool already mounted stays; the axis still comes back.
  MountAtPos(pos, 5);
  {
    MachTree::TempLoadedTool t;
    t.load(g, 5);
    // Since this object did not create the tool node, its destructor must not remove it. Only the
    // axis state is its to restore.
    EXPECT_FALSE(t.created);
  }
  EXPECT_EQ(pos->children().size(), 1u);
  EXPECT_EQ(axis->state(), 10);
}

// Classes of the tree's own node kinds, as a client may derive them: a mount reads their fields
// as those of the kinds they derive from.
struct DerivedTGNode : MachTree::TGNode {
  using TGNode::TGNode;
};
struct DerivedToolPosNode : MachTree::ToolPosNode {
  using ToolPosNode::ToolPosNode;
};

// A mount sets the group's tool-change axis to the position's value and the position's
// sub-position axis, and puts both back, whatever class of group and position node carries them;
// a group node that is no turret group has no tool-change axis to set.
TEST(TreeTools, AMountReadsTheGroupAndPositionOfAnyDerivedClass) {
  enum GroupKind { kTG, kDerivedTG, kPlainDatum };
  enum PosKind { kPos, kDerivedPos, kPlainPosDatum };
  struct Case {
    GroupKind group;
    PosKind pos;
    // What the mount is expected to change: the tool-change axis from 10 to 45, and the
    // sub-position axis from 7 to 0. The two are separate, because the first needs the group's
    // axis name as well as the position's value, while the second needs only the position.
    bool turnsTC, setsSub;
  } cases[] = {
      {kTG, kPos, true, true},           {kTG, kDerivedPos, true, true},
      {kDerivedTG, kPos, true, true},    {kDerivedTG, kDerivedPos, true, true},
      {kPlainDatum, kPos, false, true},  {kPlainDatum, kDerivedPos, false, true},
      // A datum at the position's id is no tool position: it has neither value to set.
      {kTG, kPlainPosDatum, false, false}, {kDerivedTG, kPlainPosDatum, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "group " << int(c.group) << " position " << int(c.pos));
    trMatrix id;
    GetIdentityMatrix(id);
    NodePtr g;
    if (c.group == kTG) g = std::make_shared<MachTree::TGNode>("TG", "", 1, id, 0, true, "T");
    if (c.group == kDerivedTG) g = std::make_shared<DerivedTGNode>("TG", "", 1, id, 0, true, "T");
    // This datum has the id of turret group 1, so a search by id finds it, but it is no TGNode and
    // names no tool-change axis. Code that cast on the strength of the id alone would read fields
    // that are not there.
    if (c.group == kPlainDatum) g = std::make_shared<MachTree::DatumNode>("TG", "", NodeID{NodeID::TurretGroup, 1, 0}, id);
    auto tc = std::make_shared<MachTree::RotaryAxisNode>("T", "", NodeID{NodeID::Axis, 0, 0});
    // The chain runs from group to tool-change axis to sub-position axis to tool position, so both
    // axes lie on the path from the group to the tool.
    MachTree::AddChild(g, tc);
    auto sub = std::make_shared<MachTree::LinearAxisNode>("S", "", NodeID{NodeID::Axis, 1, 0});
    MachTree::AddChild(tc, sub);
    // Without a tool list every tool sits at position 0 with sub-position 0.
    NodePtr pos;
    if (c.pos == kPlainPosDatum) {
      pos = std::make_shared<MachTree::DatumNode>("P", "", NodeID{NodeID::ToolPos, 1, 0}, id);
    } else {
      std::shared_ptr<MachTree::ToolPosNode> p = c.pos == kDerivedPos ? std::make_shared<DerivedToolPosNode>(1, 0, id)
                                                                      : std::make_shared<MachTree::ToolPosNode>(1, 0, id);
      p->tc_value = 45;
      p->sub_pos_axis = "S";
      pos = p;
    }
    MachTree::AddChild(sub, pos);
    tc->set_state(10);
    sub->set_state(7);
    {
      MachTree::TempLoadedTool t;
      t.load(g, 5);
      ASSERT_TRUE(t.tool_node());
      EXPECT_EQ(tc->state(), c.turnsTC ? 45 : 10);
      EXPECT_EQ(sub->state(), c.setsSub ? 0 : 7);
    }
    EXPECT_TRUE(pos->children().empty());
    EXPECT_EQ(tc->state(), 10);
    EXPECT_EQ(sub->state(), 7);
  }
}

TEST_F(MachTreeBuild, FlowAxisSetsLimitTheInterpolationSet) {
  Load("millturn_2flow.mtk");
  NodePtr root = MakeMachTree(the_machine_def, true, false, false);
  NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, root);
  NodePtr lower = FindToolPosNode(MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 2, 0}, root), 1);
  InterpSet all, limited;
  BuildFlowInterpSet(lower, part, FlowAxisSetID{"", 2}, all);
  // C turns the part datum, so it takes the first rotary slot and is marked with side 1, the
  // part's side.
  EXPECT_EQ(all.rotary[0].node, MachTree::AsAxis(MachTree::FindNodeByName("C", root)));
  EXPECT_EQ(all.rotary[0].side, 1);
  BuildFlowInterpSet(lower, part, FlowAxisSetID{"Lower XZ", 2}, limited);
  // The named set allows two linear axes only, so the rotary slot stays null even though C lies on
  // the path to the part.
  EXPECT_FALSE(limited.rotary[0].node);
  EXPECT_TRUE(limited.linear[0].node && limited.linear[1].node);
  EXPECT_FALSE(limited.linear[2].node);
  EXPECT_TRUE(InterpSetInFlowAxisSet(limited, FlowAxisSetID{"Lower XZ", 2}, the_machine_def));
  // The unlimited set includes C, which "Lower XZ" does not have, so it does not fit. An unknown
  // set name places no limit, so the same set passes under it.
  EXPECT_FALSE(InterpSetInFlowAxisSet(all, FlowAxisSetID{"Lower XZ", 2}, the_machine_def));
  EXPECT_TRUE(InterpSetInFlowAxisSet(all, FlowAxisSetID{"Unknown", 2}, the_machine_def));
}

// A definition held in memory is not bound by the reader's depth limit: one parent chain of
// 20,000 linear axes along X. Building its tree, posing it, reading the last node's frame
// and releasing the tree walk the chain without recursion, each matrix made once from its
// parent's; the frames are the sums of the axes' moves.
TEST_F(MachTreeBuild, ADeepChainIsBuiltPosedAndReleasedWithoutRecursion) {
  constexpr int kLevels = 20000;
  CMachDef d;
  for (int i = 0; i < kLevels; ++i) {
    // Each axis names the one before it as parent, and the first one hangs from the root, so the
    // list order is also the order down the chain.
    CAxisDef a = Axis(("A" + std::to_string(i)).c_str(), i == 0 ? "" : ("A" + std::to_string(i - 1)).c_str(), 0, 0,
                      {1, 0, 0});
    a.set_value(0.001);
    d.add_axis(a);
  }
  trMatrix last;
  ASSERT_TRUE(GetWorldMatrix(d, kLevels - 1, last));
  EXPECT_NEAR(Origin(last).x, kLevels * 0.001, 1e-6);
  std::vector<trMatrix> all;
  ASSERT_TRUE(GetWorldMatrices(d, all));
  ASSERT_EQ(all.size(), size_t(kLevels));
  // Axis i carries its own move and those of the i axes above it, so its X is (i + 1) * 0.001:
  // axis 4999 lies at 5 and the last one at 20.
  for (int i : {0, 1, 4999, kLevels - 1}) EXPECT_NEAR(Origin(all[size_t(i)]).x, (i + 1) * 0.001, 1e-6) << i;

  NodePtr root = MakeMachTree(d, false, false, false);
  NodePtr bottom = MachTree::FindNodeByName("A" + std::to_string(kLevels - 1), root);
  ASSERT_TRUE(bottom);
  // Climbs by the parent links and stops short of the root, which is no axis. Each of the 20,000
  // axes is set to 2, which puts the bottom at 40,000.
  for (NodePtr n = bottom; n && n != root; n = n->parent()) MachTree::AsAxis(n)->set_state(2.0);
  EXPECT_NEAR(Origin(bottom->matrix()).x, 2.0 * kLevels, 1e-6);
  // A move of the top axis is seen below it once the frames are made again.
  MachTree::AsAxis(root->children()[0])->set_state(3.0);
  // Only the top axis went from 2 to 3, so the bottom moves by 1. A frame still held from the
  // previous query would give the old 40,000.
  EXPECT_NEAR(Origin(bottom->matrix()).x, 2.0 * kLevels + 1, 1e-6);
  // A weak pointer does not keep the node alive, so it shows whether letting go of the root frees
  // the whole chain. Parent and child links that owned each other would keep the last node from
  // expiring.
  const std::weak_ptr<MachTree::Node> watch = bottom;
  bottom.reset();
  root.reset();
  EXPECT_TRUE(watch.expired());
}

// The looped and missing parents of an edited definition: every node gets a frame, the nodes on
// or below a loop the identity, as one node's own query answers them.
TEST_F(MachTreeBuild, WorldMatricesOfAllNodesMatchEachNodesOwn) {
  CMachDef d;
  d.add_axis(Axis("A", "B", 0, 0, {1, 0, 0}));
  d.add_axis(Axis("B", "A", 0, 1, {0, 1, 0}));
  d.add_axis(Axis("C", "A", 0, 2, {0, 0, 1}));
  d.add_axis(Axis("D", "nowhere", 0, 2, {0, 0, 1}));
  d.add_axis(Axis("E", "D", 0, 0, {1, 0, 0}));
  // Node i gets 0.5 + i, so each axis has a move of its own, from 0.5 for A to 4.5 for E, and a
  // mix-up of nodes shows in the numbers. The cast holds because the definition has nothing but
  // axes.
  for (int i = 0; i < d.node_count(); ++i) static_cast<CAxisDef*>(d.node(i))->set_value(0.5 + i);
  std::vector<trMatrix> all;
  // The loop of A and B makes the call return false, yet the list must still have a matrix for all
  // five nodes. A missing parent is no loop: D counts as hanging from the root and keeps its move.
  EXPECT_FALSE(GetWorldMatrices(d, all));
  ASSERT_EQ(all.size(), 5u);
  for (int i = 0; i < d.node_count(); ++i) {
    trMatrix one;
    GetWorldMatrix(d, i, one);
    ExpectPt(Origin(all[size_t(i)]), Origin(one));
  }
  ExpectPt(Origin(all[4]), {4.5, 0, 3.5});  // E moves 4.5 along X below D's 3.5 along Z
  ExpectPt(Origin(all[2]), {0, 0, 0});
}
