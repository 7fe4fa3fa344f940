// Setting up rotation states: the cached tree and when it is dropped, trees with a tool and a
// part datum, machine axes from the set and from the definition, the solved angles and the
// flow set-up.
#include "machine/tree/mach_rot_setup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "machine/interop/interop_services.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/rot_solutions.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/rot_stepper.h"
#include "services/callback_lists.h"

using namespace wp_test;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// X, Y, Z carry turret group 1; A (about X) carries C (about Z), which carries work piece 1.
CMachDef Trunnion() {
  CMachDef d;
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z", 2));
  d.add_axis(Axis("A", "", CAxisDef::kRotary, 0, {1, 0, 0}));
  d.add_axis(Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  return d;
}

// A head B on Z carries turret group 1; a table C carries work piece 1.
CMachDef HeadAndTable() {
  CMachDef d;
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0}));
  d.add_component(TG(1, "B", 2));
  d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  return d;
}

// A lathe: the spindle work piece has no rotary axis in the definition.
CMachDef Lathe() {
  CMachDef d;
  d.add_component(WP(1, "", true));
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "X", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z", 2));
  return d;
}

// The work piece turns on C and so does the turret group.
CMachDef TwoCAxes() {
  CMachDef d;
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(Axis("CT", "Z", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(TG(1, "CT", 2));
  d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  return d;
}

// Fixture with the trunnion machine in use and tool 5 on turret group 1. Its own Axis function
// hides the definition helper of the same name, so tests that build a machine inside the fixture
// have to write wp_test::Axis.
class MachRotSetup : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    savedInterOp_ = GetInterOpServices();
    InstallMachRotServices();
    Use(Trunnion());
    MakeMillTool(5, 1, 1);
  }
  void TearDown() override {
    // The accessor, the services and the cached tree all outlive a single test. They are put back
    // before the base class takes its own tables down, so that the next test does not start from
    // this one's tree or callbacks.
    SetFlowAngleMemoryAccessor(nullptr);
    SetInterOpServices(savedInterOp_);
    DropCachedMachTree();
    MachineToolsTest::TearDown();
  }
  // A missing axis gives NAN, which equals nothing and lies near nothing, so a wrong name fails
  // the check instead of passing as a state of 0.
  static double Axis(const NodePtr& root, const char* name) {
    auto a = MachTree::AsAxis(MachTree::FindNodeByName(name, root));
    return a ? a->state() : NAN;
  }
  // Compares each component on its own. A NAN in either point makes the comparison false, so an
  // unsolved angle cannot pass as a match.
  static bool Near(const TPt3d& a, const TPt3d& b, double tol = 1e-9) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
  }

 private:
  InterOpServices savedInterOp_;
};

}  // namespace

TEST_F(MachRotSetup, CopiesOfTheCachedTreeAreIndependent) {
  const NodePtr a = GetMachTreeCopy();
  const NodePtr b = GetMachTreeCopy();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(HasCachedMachTree());
  // Turning C in one copy must show neither in the other copy nor in one taken afterwards, which
  // would mean that the cached tree itself had been changed.
  MachTree::AsAxis(MachTree::FindNodeByName("C", a))->set_state(45);
  EXPECT_EQ(Axis(b, "C"), 0);
  EXPECT_EQ(Axis(GetMachTreeCopy(), "C"), 0);
  // The cache holds neither part datums nor tools.
  EXPECT_FALSE(MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, a));
  EXPECT_FALSE(MachTree::FindNodeByID(NodeID{NodeID::Tool, 5, 0}, a));
}

TEST_F(MachRotSetup, FileEventsDropTheCachedTree) {
  struct Case {
    int32_t event;
    bool drops;
  } cases[] = {{1, true}, {2, true}, {5, true}, {10, true}, {0, false}, {3, false}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Taking a copy fills the cache again for each case, since an earlier event may have dropped
    // it. Without this a case that keeps the tree could not be told from one that drops it.
    GetMachTreeCopy();
    ASSERT_TRUE(HasCachedMachTree());
    CallFileIOCallbacks(c.event, "part.kvx");
    EXPECT_EQ(HasCachedMachTree(), !c.drops);
  }
}

TEST_F(MachRotSetup, AMachineChangeNeverLeavesAStaleTree) {
  // Builds and caches the tree of the trunnion first. No file event is raised after the machine
  // changes, so the next copy has to notice the new definition by itself.
  EXPECT_TRUE(MachTree::FindNodeByName("A", GetMachTreeCopy()));
  Use(HeadAndTable());
  const NodePtr t = GetMachTreeCopy();
  EXPECT_FALSE(MachTree::FindNodeByName("A", t));
  EXPECT_TRUE(MachTree::FindNodeByName("B", t));
}

TEST_F(MachRotSetup, RotTreesCarryTheToolAndThePartDatumAsked) {
  struct Case {
    // Zero and numbers that do not exist, such as tool 9 or work piece 7, are no errors: the tree
    // is still made and only the matching node is null.
    int32_t tool, wp;
    bool hasTool, hasPart;
  } cases[] = {{5, 1, true, true}, {0, 1, false, true}, {5, 0, true, false}, {5, 7, true, false}, {9, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tool << " " << c.wp);
    // Both output arguments start out holding a node that belongs to no tree. A call that set them
    // only on success would leave this one behind, and the null checks would fail.
    NodePtr tool = std::make_shared<MachTree::Node>("stale", "", NodeID{}), part = tool;
    const NodePtr root = MakeRotTree(c.tool, c.wp, false, tool, part);
    ASSERT_TRUE(root);
    EXPECT_EQ(tool != nullptr, c.hasTool);
    EXPECT_EQ(part != nullptr, c.hasPart);
    if (tool) {
      EXPECT_EQ(tool->id(), (NodeID{NodeID::Tool, 5, 0}));
      // Searches upwards from the tool, which proves that the tool is mounted on the group inside
      // this tree and is not a loose node.
      EXPECT_TRUE(MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, tool, MachTree::Up));
    }
    if (part) {
      EXPECT_EQ(part->id(), (NodeID{NodeID::Part, 1, 0}));
      EXPECT_EQ(part->parent()->id(), (NodeID{NodeID::WorkPiece, 1, 0}));
    }
  }
}

TEST_F(MachRotSetup, ATrunnionGivesTwoTableAxesAndAPureTreeSlotSix) {
  MachRot r;
  // Fills the state with leftovers first. Setting it up again must clear the coordinate system
  // number and the remembered angles but keep the current angles.
  r.angles[0] = {1, 2, 3};
  r.interp_angles.emplace(int16_t(4), TPt3d{1, 1, 0});
  r.cs = 4;
  r.InitForTool(1, 1, 5);
  ASSERT_TRUE(r.node);
  EXPECT_EQ(r.tool, 5);
  EXPECT_EQ(r.workpiece, 1);
  EXPECT_EQ(r.turret_group, 1);
  EXPECT_EQ(r.cs, 0);
  EXPECT_TRUE(r.interp_angles.empty());
  EXPECT_TRUE(Near(r.angles[0], {1, 2, 3}));  // the angles stay
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const MachAxis& m = r.machine_axes[i];
    ASSERT_TRUE(r.nodes.set.rotary[i].node);
    // Each machine axis describes the rotary node in the same slot of the interpolation set. The
    // order of A and C is left open, so the expected direction is chosen by axis index, and a
    // later check makes sure that the two slots differ.
    EXPECT_EQ(int32_t(m.axis_index), r.nodes.set.rotary[i].node->axis_index());
    EXPECT_EQ(int(m.part_side), 1);
    EXPECT_EQ(int(m.real), 1);
    const TPt3d dir = m.data.direction;
    EXPECT_TRUE(Near(dir, m.axis_index == 0 ? TPt3d{1, 0, 0} : TPt3d{0, 0, 1}));
  }
  EXPECT_NE(int32_t(r.machine_axes[0].axis_index), int32_t(r.machine_axes[1].axis_index));
  EXPECT_EQ(r.PartSideAxisCount(), 2);
  // The state's tree is its own.
  MachTree::AsAxis(MachTree::FindNodeByName("A", r.node))->set_state(30);
  EXPECT_EQ(Axis(GetMachTreeCopy(), "A"), 0);
  MachTree::AsAxis(MachTree::FindNodeByName("A", r.node))->set_state(0);
  // The state's angles are still 1, 2 and 3 here, yet the identity is expected: slot 6 comes from
  // the tree's own pose, not from the angles. That is why A had to go back to 0 just before.
  const trMatrix& six = r.UpdateMatrix(6);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(six.m[i][j], i == j ? 1 : 0, 1e-12) << i << j;
}

TEST_F(MachRotSetup, SolvingForADirectionLeavesTheTreeAsItWas) {
  Use(HeadAndTable());
  const double t = 30 * 3.14159265358979323846 / 180;
  // A unit vector tilted 30 degrees from Z towards X, which the B head can reach.
  const TPt3d T{std::sin(t), 0, std::cos(t)};
  MachRot r;
  r.InitForTool(1, 1, 5);
  ASSERT_TRUE(r.nodes.tool && r.nodes.workpiece);
  // Fills matrix slot 0 so that there is something to drop. A matrix made for the old angles must
  // not survive the new solution.
  r.UpdateMatrix(0);
  r.SetFromToolAxis(T, trRotHint{});
  EXPECT_FALSE(r.matrices[0]);  // dropped
  EXPECT_EQ(Axis(r.node, "B"), 0);
  EXPECT_EQ(Axis(r.node, "C"), 0);
  // Posed at the solved angles the tool lies along T.
  SetInterpSetRotVals(r.nodes.set, 0, r.GetAxisAngles());
  EXPECT_TRUE(ToolAxisMatches(r.nodes, *r.nodes.workpiece, T));
  EXPECT_EQ(r.matrices_flag, 0);
  SetInterpSetRotVals(r.nodes.set, 0, TPt3d{});

  // Along the part's Z the tool lies along C, whichever slot holds it first.
  r.SetFromToolAxis({0, 0, 1}, trRotHint{});
  // With the tool along C, turning C does not change the tool's direction, so its angle is not
  // determined. The flag reports this when C holds the first slot, and the expected value
  // therefore depends on the slot order.
  const bool cFirst = r.nodes.set.rotary[0].node->axis_index() == 2;
  EXPECT_EQ(r.matrices_flag, cFirst ? 1 : 0);
}

TEST_F(MachRotSetup, MachineAxesFromTheDefinition) {
  // The fields are the axis index, whether the axis is on the part's side, whether the definition
  // really has it, and whether it is limited. An axis that is made up to fill a slot has real at
  // 0.
  struct Expect {
    int32_t index;
    int part_side, real;
    bool limited;
  };
  struct Case {
    const char* what;
    CMachDef def;
    Expect axes[2];
  } cases[] = {
      {"a lathe work piece without axes: C on the part, B on the tool limited to half turns",
       Lathe(),
       {{2, 1, 0, false}, {1, 0, 0, true}}},
      {"a head B and a table C", HeadAndTable(), {{2, 1, 1, false}, {1, 0, 1, false}}},
      {"the group's C gives way to the work piece's C", TwoCAxes(), {{2, 1, 1, false}, {1, 1, 0, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.def);
    MachAxis out[3];
    // Two axes come back for each machine, even for the lathe, whose definition has no rotary axis
    // at all. In the last case the work piece's C takes its direction, the group's own C is left
    // out, and a made-up B on the part's side fills the second slot.
    EXPECT_EQ(BuildMachAxesFromDef(1, 1, out), 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(int32_t(out[i].axis_index), c.axes[i].index);
      EXPECT_EQ(int(out[i].part_side), c.axes[i].part_side);
      EXPECT_EQ(int(out[i].real), c.axes[i].real);
      EXPECT_EQ(out[i].data.limited != 0, c.axes[i].limited);
      if (c.axes[i].limited) {
        EXPECT_EQ(double(out[i].data.min), -180);
        EXPECT_EQ(double(out[i].data.max), 180);
      }
    }
  }
  // The loop leaves the last case's machine in use, so the head and table machine has to be set
  // again before its B direction is read.
  Use(HeadAndTable());
  MachAxis out[3];
  BuildMachAxesFromDef(1, 1, out);
  const TPt3d head = out[1].data.direction;
  EXPECT_TRUE(Near(head, {0, -1, 0}));  // a tool-side direction is turned round
}

TEST_F(MachRotSetup, HeadAnglesAndToolSideAngles) {
  Use(HeadAndTable());
  struct Case {
    // Only the axis that carries the tool counts. A change of C from 10 to 20 turns the table and
    // gives false, while the same change of B turns the head and gives true.
    TPt3d a, b;
    bool differ;
  } cases[] = {{{0, 0, 10}, {0, 0, 20}, false}, {{0, 10, 0}, {0, 20, 0}, true}, {{0, 10, 5}, {0, 10, 5}, false}};
  for (const Case& c : cases) EXPECT_EQ(HeadAnglesDiffer(1, 5, c.a, c.b), c.differ) << c.a.y << " " << c.b.z;

  MachRot r;
  r.InitForTool(1, 1, 5);
  TPt3d target{1, 2, 3};
  // B is the only axis on the tool's side, so just the Y angle is taken over: 2 becomes 8, while X
  // and Z keep 1 and 3.
  EXPECT_TRUE(Near(TakeToolSideAngles(r, target, {7, 8, 9}), {1, 8, 3}));
}

TEST_F(MachRotSetup, AnOperationWithoutSavedStateOrToolHasNoToolNode) {
  MachRot r;
  // Nothing has been saved for this operation and it names no tool, so tool and group stay 0. The
  // work piece still falls back to 1, and its part datum is found.
  GetOpMachRot(OpInstID{3, 1}, r);
  EXPECT_EQ(r.tool, 0);
  EXPECT_EQ(r.turret_group, 0);
  EXPECT_EQ(r.workpiece, 1);
  EXPECT_FALSE(r.nodes.tool);
  ASSERT_TRUE(r.nodes.workpiece);
  EXPECT_EQ(r.nodes.workpiece->id(), (NodeID{NodeID::Part, 1, 0}));
}

TEST_F(MachRotSetup, AStoredStatePosesTheTreeAndGivesTheAngles) {
  NodePtr tool, part;
  const NodePtr probe = MakeRotTree(5, 1, false, tool, part);
  InterpSet set;
  BuildFlowInterpSet(tool, part, nullptr, set);
  // The set refers to nodes of the probe tree, which mean nothing in another tree. The ids made
  // from it can be looked up again in the tree that the state builds for itself.
  const InterpSetInfo ids = MakeInterpSetIDs(set);
  InterpAngleMap memory;
  memory.emplace(int16_t(2), TPt3d{5, 6, 0});

  MachRot r;
  r.InitFromInfo(1, 1, 5, {{"A", 20}, {"C", 30}, {"X", 5}}, ids, memory);
  // A turns about X and C about Z, so their stored values land in the X and Z components. Both
  // axes are on the part's side, which is why the first angle set holds everything and the second
  // stays zero.
  EXPECT_TRUE(Near(r.angles[0], {20, 0, 30}));
  EXPECT_TRUE(Near(r.angles[1], {0, 0, 0}));
  EXPECT_TRUE(Near(r.GetAxisAngles(), {20, 0, 30}));
  // Every axis of the set is zeroed, the linear ones too: the angles carry the pose.
  EXPECT_EQ(Axis(r.node, "A"), 0);
  EXPECT_EQ(Axis(r.node, "C"), 0);
  EXPECT_EQ(Axis(r.node, "X"), 0);
  EXPECT_EQ(r.interp_angles.size(), 1u);
  ASSERT_TRUE(r.nodes.set.rotary[0].node);
  // Makes sure that the set was found again in the state's own tree and does not still point into
  // the probe tree.
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(r.node.get(), r.nodes.set.rotary[0].node));
}

TEST_F(MachRotSetup, AFlowStateUsesTheIteratorsTreeWithoutPosingIt) {
  Use(HeadAndTable());
  ProgItr itr;
  ProgItr::impl& d = itr.get_impl();
  d.Tree = MakeMachTree(the_machine_def, true, false, false);
  const NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, d.Tree);
  const NodePtr tool = LoadToolOnTG(g, 5, false);
  const NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, 1, 0}, d.Tree);
  ASSERT_TRUE(tool && part);
  InterpSet set;
  BuildFlowInterpSet(tool, part, nullptr, set);
  MachTree::AsAxis(MachTree::FindNodeByName("C", d.Tree))->set_state(30);
  MachTree::AsAxis(MachTree::FindNodeByName("B", d.Tree))->set_state(10);
  InterpAngleMap memory;
  memory.emplace(int16_t(3), TPt3d{1, 2, 0});

  // The flow state only refers to the set, the iterator and the angle memory, so these have to
  // live until the set-up call below has returned.
  MachRotFlowState st;
  st.tool = 5;
  st.workpiece = 1;
  st.flow = 1;
  st.set = &set;
  st.itr = &itr;
  st.angles = &memory;
  MachRot r;
  r.InitFromFlowState(st);
  ASSERT_TRUE(r.node);
  EXPECT_NE(r.node, d.Tree);
  EXPECT_EQ(r.turret_group, 1);
  // The two angle sets split the axes by side: the first holds the table's C at 30, the second the
  // head's B at 10. Both are read from the iterator's pose before the copy is set to zero.
  EXPECT_TRUE(Near(r.angles[0], {0, 0, 30}));
  EXPECT_TRUE(Near(r.angles[1], {0, 10, 0}));
  EXPECT_EQ(Axis(d.Tree, "C"), 30);  // the iterator's tree is not touched
  EXPECT_EQ(Axis(r.node, "C"), 0);
  ASSERT_TRUE(r.nodes.tool && r.nodes.workpiece);
  EXPECT_TRUE(MachTree::IsSelfOrAncestor(r.node.get(), r.nodes.tool));
  EXPECT_EQ(r.interp_angles.size(), 1u);

  // The moves between operations set a state up from the flow's current operation; the
  // flow's remembered angles come through the accessor.
  static InterpAngleMap flowMemory;
  flowMemory = {{int16_t(7), TPt3d{8, 9, 0}}, {int16_t(7), TPt3d{1, 1, 0}}};
  SetFlowAngleMemoryAccessor([](ProgItr*, int32_t flow) -> const InterpAngleMap* { return flow == 1 ? &flowMemory : nullptr; });
  FlowInfo& f = *itr.flow_info(1);
  // The flow is filled in by hand, as no program has been run. The group and work piece come from
  // here, whereas the tool is taken from the current operation and is therefore 0, even though
  // tool 5 is mounted in the iterator's tree.
  f.Active = 1;
  f.CurTG = 1;
  f.CurWP = 1;
  f.CurInterp = set;
  MachRot fromFlow;
  InterOpSvc::InitMachRotForFlow(fromFlow, &itr, 1);
  EXPECT_EQ(fromFlow.tool, 0);  // operation 0 has no tool
  EXPECT_EQ(fromFlow.turret_group, 1);
  EXPECT_EQ(fromFlow.workpiece, 1);
  EXPECT_FALSE(fromFlow.nodes.tool);
  EXPECT_EQ(fromFlow.interp_angles.size(), 2u);
  EXPECT_TRUE(Near(fromFlow.angles[0], {0, 0, 30}));

  // Installed, the accessor reads the solution map the flow's operation sequence keeps.
  InstallMachRotServices();
  f.AngleMemory = {{int16_t(4), TPt3d{5, 6, 0}}};
  MachRot fromSequence;
  InterOpSvc::InitMachRotForFlow(fromSequence, &itr, 1);
  ASSERT_EQ(fromSequence.interp_angles.size(), 1u);
  EXPECT_EQ(fromSequence.interp_angles.begin()->first, 4);
  EXPECT_TRUE(Near(fromSequence.interp_angles.begin()->second, {5, 6, 0}));

  MachRot untouched;
  // Gives the state a value that no set-up would produce here. An unknown flow or a null iterator
  // must return without changing anything, so the 9 has to survive both calls.
  untouched.workpiece = 9;
  InterOpSvc::InitMachRotForFlow(untouched, &itr, 5);
  InterOpSvc::InitMachRotForFlow(untouched, nullptr, 1);
  EXPECT_EQ(untouched.workpiece, 9);
  EXPECT_FALSE(untouched.node);

  // An iterator that has no tree yet gives a state without one.
  ProgItr fresh;
  // The work piece number is still taken from the flow although there is no tree. Counting the
  // angles out of limits must then give 0 rather than look for axes that do not exist.
  fresh.flow_info(1)->CurWP = 1;
  MachRot bare;
  InterOpSvc::InitMachRotForFlow(bare, &fresh, 1);
  EXPECT_FALSE(bare.node);
  EXPECT_EQ(bare.workpiece, 1);
  EXPECT_EQ(bare.AnglesOutOfLimits(), 0);
}

TEST_F(MachRotSetup, TheSteppersAskTheRotationSetUp) {
  NodePtr tool, part;
  // Goes through the steppers' own entry points, which shows that they lead to the rotation set-up
  // and its machine. The returned root has to be held while the tool and part nodes are in use.
  const NodePtr root = StepSvc::MakeOpMachTree(5, 1, false, tool, part);
  ASSERT_TRUE(root && tool && part);
  EXPECT_TRUE(MachTree::FindNodeByName("A", root));
  MachRot r;
  StepSvc::GetOpMachRot(OpInstID{3, 1}, r);
  EXPECT_TRUE(r.node);
  EXPECT_TRUE(r.nodes.workpiece);
  // A stored machine state reaches the same set-up through the stepper's entry point.
  MachRot s;
  s.InitFromInfo(1, 1, 5, {{"C", 15}}, MakeInterpSetIDs(r.nodes.set));
  EXPECT_NEAR(s.GetAxisAngles().z, 15, 1e-12);
}

// A tool-axis move stepped on the trunnion with the machine's own angle solution: every step
// point puts the tool along the element's tool axis, checked on a fresh tree posed at the angles.
TEST_F(MachRotSetup, ToolAxisMovesAreSolvedByTheMachine) {
  // Starts from the installed services and replaces only the two operation look-ups, since there
  // is no operation 1 to ask. The assertions make sure that the machine's own solver is present
  // and gets tested.
  StepperServices s = GetStepperServices();
  ASSERT_TRUE(s.SolveRotForToolAxis);
  ASSERT_TRUE(s.GetPolarFrame);
  s.GetOpTool = [](int16_t) -> int16_t { return 5; };
  s.GetOpWorkpiece = [](int16_t) { return 1; };
  SetStepperServices(s);
  // The polar angle is measured from Z and the azimuth from X towards Y, both in degrees. The
  // result has unit length, as a tool axis must.
  const auto dir = [](double polar, double azimuth) {
    const double p = polar * 3.14159265358979323846 / 180, a = azimuth * 3.14159265358979323846 / 180;
    return TPt3d{std::sin(p) * std::cos(a), std::sin(p) * std::sin(a), std::cos(p)};
  };
  CFeature f;
  f.set_type(kFeatLineIJK);
  f.set_start({0, 0, 0});
  f.set_end({10, 4, -2});
  f.set_start_ijk(dir(20, 30));
  f.set_end_ijk(dir(50, 140));
  FeatStepper::Params p;
  p.op = {1, 1};
  p.cs = 1;
  FeatStepper::SegParams lim;
  lim.max_angle = 5;
  IJKFeatStepper st({p, &f, trRotHint{}}, lim);
  ASSERT_TRUE(st.has_tree());
  int steps = 0;
  for (; !st.at_end(); st.next(), ++steps) {
    const ProgAxisPos e = st.end_point();
    NodePtr toolNode, wpNode;
    // A new tree for each step shares no state with the stepper, so a pose left over from an
    // earlier step cannot hide a wrong angle.
    const NodePtr tree = StepSvc::MakeOpMachTree(5, 1, false, toolNode, wpNode);
    ASSERT_TRUE(tree && toolNode && wpNode);
    MachTree::AsAxis(MachTree::FindNodeByName("A", tree))->set_state(e.rot.x);
    MachTree::AsAxis(MachTree::FindNodeByName("C", tree))->set_state(e.rot.z);
    trMatrix m;
    MachTree::GetNodeTransform(*toolNode, *wpNode, m);
    // The third column of the transform is the tool's Z direction seen from the part. It has to
    // match the element's tool axis at the same parameter value.
    EXPECT_TRUE(Near({m.m[0][2], m.m[1][2], m.m[2][2]}, f.tool_axis_at(st.end_value()), 1e-9)) << st.end_value();
  }
  // The two directions lie about 59 degrees apart, so steps of 5 degrees come to about twelve. The
  // bound of 8 leaves room and still catches a limit that is ignored.
  EXPECT_GE(steps, 8);
}

// Polar interpolation on a C table with the machine's polar frame: every stepped point comes
// onto the tool's plane (machine Y 0, X positive) and, turned back by C, onto the element.
TEST_F(MachRotSetup, PolarMovesComeOntoTheToolPlane) {
  // This machine has C as its only rotary axis, unlike the fixture's trunnion, so bringing a point
  // onto the tool's plane is a turn of the table alone.
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z", 2));
  d.add_axis(wp_test::Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  Use(d);
  StepperServices s = GetStepperServices();
  s.GetOpTool = [](int16_t) -> int16_t { return 5; };
  s.GetOpWorkpiece = [](int16_t) { return 1; };
  SetStepperServices(s);
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({-3, 2, 1});
  f.set_end({4, 1, 1});
  FeatStepper::Params p;
  p.op = {1, 1};
  p.cs = 1;
  FeatStepper::SegParams lim;
  lim.max_frac = 0.05;
  PolarFeatStepper st({p, f, 1, 0, 0}, lim);
  ASSERT_TRUE(st.has_tree());
  int steps = 0;
  double last = st.start_point().rot.z;
  for (; !st.at_end(); st.next(), ++steps) {
    const ProgAxisPos e = st.end_point();
    EXPECT_NEAR(e.pos.y, 0, 1e-9) << st.end_value();
    // Turning C by half a turn more would also give a machine Y of 0, but with X negative.
    // Checking the sign picks the right one of the two solutions.
    EXPECT_GT(e.pos.x, 0) << st.end_value();
    // Turns by the opposite of the table's angle, which takes the point from the machine back into
    // the part. The next lines are a plain rotation about Z.
    const double r = -e.rot.z * 3.14159265358979323846 / 180;
    const TPt3d back{e.pos.x * std::cos(r) - e.pos.y * std::sin(r), e.pos.x * std::sin(r) + e.pos.y * std::cos(r),
                     e.pos.z};
    EXPECT_TRUE(Near(back, f.point_at(st.end_value()), 1e-9)) << st.end_value();
    // The line passes about 1.56 from the centre, so one of 32 equal steps turns C by about 8
    // degrees at most. The limit of 30 leaves room for that but catches a jump of a whole turn.
    EXPECT_LT(std::fabs(e.rot.z - last), 30);
    last = e.rot.z;
  }
  // The element is halved until no piece exceeds the fraction of 0.05: 1/16 is 0.0625 and still
  // too large, 1/32 is 0.03125 and fits.
  EXPECT_EQ(steps, 32);
}

TEST_F(MachRotSetup, AToolsOrientationInAWorkPieceIsItsPositionsTurnWithoutTheOffset) {
  trMatrix plain;
  // On the fixture's trunnion the position has no turn, so the result must be classed as the
  // identity.
  EXPECT_EQ(GetToolOrientMatrix(5, 1, plain).cls, kMatIdentity);
  // Position 1 of the turret holds its tools lying along +X (tool Z) with tool X down, and sits
  // well away from the group's origin.
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(wp_test::Axis("A", "", CAxisDef::kRotary, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  // The group is made without positions, so that the turned one added next becomes position 1,
  // where tool 5 sits.
  CTGDef tg = TG(1, "Z", 0);
  tg.add_tool_pos(wp_test::TurnedToolPos());
  tg.add_tool_pos(CToolPos{});
  d.add_component(tg);
  Use(d);
  // Each row here lists one column of the expected matrix, so that row 0 is where tool X points.
  // The comparison below reads the matrix column by column to match.
  const double cols[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};  // the turned position's tool X, Y, Z
  struct Case {
    int32_t tool, wp;
    bool turned;
  } cases[] = {{5, 1, true}, {9, 1, false}, {5, 7, false}, {0, 1, false}, {5, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.tool << " " << k.wp);
    trMatrix out;
    // Puts a stray value into the output first. Cases without a tool or a work piece must still
    // write a full identity and not simply return.
    out.m[0][1] = 5;  // whatever was there goes
    GetToolOrientMatrix(k.tool, k.wp, out);
    // The position sits away from the group's origin, yet the offset must be exactly zero, as only
    // the direction is wanted.
    EXPECT_EQ(out.m[0][3], 0);
    EXPECT_EQ(out.m[1][3], 0);
    EXPECT_EQ(out.m[2][3], 0);
    if (!k.turned) {
      EXPECT_EQ(out.cls, kMatIdentity);
      continue;
    }
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(Near({out.m[0][c], out.m[1][c], out.m[2][c]}, {cols[c][0], cols[c][1], cols[c][2]}, 1e-12)) << c;
    // The class tag has to agree with the numbers: a turned matrix still tagged as the identity
    // would contradict its own entries.
    EXPECT_NE(out.cls, kMatIdentity);
  }
}
