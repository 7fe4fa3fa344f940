/*
 * Checks the questions the program asks of a machine definition: its kind code, whether it is a
 * lathe, which rotary axes it has, whether tools spin and whether tool positions need ids. Small
 * mills and lathes are built in memory, altered one property at a time and passed to the query
 * functions. Several queries also have a form without a definition argument that reads the global
 * the_machine_def, and the MachDefQuery ones cache their answers. The later tests therefore go
 * through SetCurrentMachineDef, which runs the table hooks and drops that cache.
 */
#include "machine/def/mach_queries.h"

#include <gtest/gtest.h>

#include "geometry/machine_def_seam.h"
#include "machine/tests/def/empty_machine_fixture.h"
#include "machine/tests/def/mach_def_test_support.h"

using mach_test::Axis;

namespace {

// Each test starts and ends with an empty current machine and no table hooks.
class MachQueries : public mach_test::EmptyMachineTest {
 protected:
};

// Builds on the three axes of Mill3. The names array has two entries, so extraLinear must not
// exceed 2. With extraLinear 2 and the T axis the definition has 3 + 2 + 1 = 6 axes.
CMachDef MillWithAxes(int extraLinear, bool withTCAxisNode, bool kindFlag) {
  CMachDef d = mach_test::Mill3();
  const char* names[] = {"U", "V"};
  for (int i = 0; i < extraLinear; ++i) d.add_axis(Axis(names[i], "", CAxisDef::kLinear, i, {1, 0, 0}));
  if (withTCAxisNode) {
    d.add_axis(Axis("T", "Z", CAxisDef::kRotary, 2, {0, 0, 1}));
    // Names T as the tool-change axis of turret group 1. The kind table expects 4 for this mill,
    // although T is a fourth axis node only because of the tool change.
    static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))))->set_tc_axis("T");
  }
  d.kind_flag = kindFlag ? 1 : 0;
  return d;
}

// Stacks A on X and C on A, then hangs the component found by MakeCompName(0, 1) on C. With the
// three axes of Mill3 that makes five.
CMachDef FiveAxisMill(bool kindFlag) {
  CMachDef d = mach_test::Mill3();
  d.add_axis(Axis("A", "X", CAxisDef::kRotary, 0, {1, 0, 0}));
  d.add_axis(Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.node(FindMachNode(d, MakeCompName(0, 1)))->set_parent("C");
  d.kind_flag = kindFlag ? 1 : 0;
  return d;
}

TEST_F(MachQueries, MachineKindCodes) {
  struct Case {
    const char* what;
    CMachDef def;
    int32_t kind;
  };
  // Shank sizes are in metres: 0.01905 is 3/4 inch, 0.0127 is 1/2 inch and 0.0254 is 1 inch. The
  // two flags of Lathe ask for a C axis and a B axis, in that order.
  CMachDef lathe34 = mach_test::Lathe(0.01905, false, false);
  CMachDef lathe34Flag = lathe34;
  lathe34Flag.kind_flag = 1;
  CMachDef lathe34CB = mach_test::Lathe(0.01905, true, true);
  CMachDef lathe34CBFlag = lathe34CB;
  lathe34CBFlag.kind_flag = 1;  // no column for the flag once a C axis is there
  // Rows differ in as few properties as possible, so a wrong code points to one decision. For a
  // lathe without C, the shank alone moves the code: 1/2 inch gives 11, 1 inch gives 9, another
  // size gives 10. An offset of 1e-6 still counts as 1 inch.
  const Case cases[] = {
      {"lathe 3/4 inch, no C, flag clear", lathe34, 0},
      {"lathe 3/4 inch, no C, flag set", lathe34Flag, 12},
      {"lathe 3/4 inch, C and B", lathe34CB, 22},
      {"lathe 3/4 inch, C and B, flag set", lathe34CBFlag, 22},
      {"lathe 1/2 inch, no C", mach_test::Lathe(0.0127, false, false), 11},
      {"lathe 1 inch, no C", mach_test::Lathe(0.0254, false, false), 9},
      {"lathe 1 inch within the snap", mach_test::Lathe(0.0254 + 1e-6, false, false), 9},
      {"lathe other shank, no C", mach_test::Lathe(0.032, false, false), 10},
      {"lathe 1 inch, C only", mach_test::Lathe(0.0254, true, false), 16},
      {"lathe 1/2 inch, C only", mach_test::Lathe(0.0127, true, false), 17},
      {"lathe other shank, C and B", mach_test::Lathe(0.04, true, true), 23},
      {"3-axis mill", MillWithAxes(0, false, false), 2},
      {"3-axis mill, flag set", MillWithAxes(0, false, true), 1},
      {"mill with a tool-change axis node", MillWithAxes(0, true, false), 4},
      {"4-axis mill, flag set", MillWithAxes(1, false, true), 3},
      {"5-axis mill, flag set", FiveAxisMill(true), 5},
      {"5-axis mill", FiveAxisMill(false), 6},
      {"6 axes", MillWithAxes(2, true, false), 2},
      {"empty definition", CMachDef{}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMachineKind(c.def), c.kind) << c.what;
}

TEST_F(MachQueries, LatheQueriesAndLiveTooling) {
  CMachDef d = mach_test::Lathe(0.0254, true, false);
  EXPECT_TRUE(IsLatheMachine(d));
  EXPECT_FALSE(HasLiveTooling(d));
  EXPECT_TRUE(MachineHasRotaryAxis(d));  // a lathe's C axis
  EXPECT_TRUE(HasRotaryWrap(d));
  EXPECT_FALSE(IsRotaryHeadMachine(d));  // never on a lathe

  // Live tooling: a position that spins its tool, or a generating group whose template does.
  auto* tg = static_cast<CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))));
  // The lathe's own positions do not spin their tools, so this one added position is what turns
  // the answer to true.
  CToolPos live;
  live.set_spins_tool(true);
  tg->add_tool_pos(live);
  EXPECT_TRUE(HasLiveTooling(d));
  // With generation switched on, the template alone decides. The spinning position is still in the
  // list here, yet the answer must be false until the template itself spins.
  tg->set_auto_generate_tool_pos(true, CToolPos{}, 12);
  EXPECT_FALSE(AnyTGSpinsTool(d));  // the list is not looked at
  tg->set_auto_generate_tool_pos(true, live, 12);
  EXPECT_TRUE(AnyTGSpinsTool(d));

  // The two rotary queries differ on a lathe: MachineHasRotaryAxis does not count a lone B axis,
  // while HasRotaryAxis does.
  CMachDef noC = mach_test::Lathe(0.0254, false, true);  // a B axis only
  EXPECT_FALSE(MachineHasRotaryAxis(noC));
  EXPECT_TRUE(HasRotaryAxis(noC));

  CWPDef sub(2);
  sub.set_spins_part(true);
  d.add_component(sub);
  CWPDef table(3);
  d.add_component(table);
  EXPECT_EQ(CountSpinningWPs(d), 2);
  // The 99 is there to show that the vector is replaced, not appended to. Work piece 3 does not
  // spin, so ids 1 and 2 remain.
  std::vector<int32_t> ids = {99};
  GetSpinningWPIDs(d, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

// The axis kinds are the rotary axes by letter: a B axis answers kind 1 only, a five-axis mill
// with A and C kinds 0 and 2; a linear axis never counts.
TEST_F(MachQueries, AxisKindsAreTheRotaryAxes) {
  // B is only added to the tree and nothing hangs on it, which is enough for its kind to be
  // reported.
  CMachDef withB = mach_test::Mill3();
  withB.add_axis(Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0}));
  struct Case {
    const char* what;
    CMachDef def;
    bool kinds[4];
  };
  const Case cases[] = {
      {"three-axis mill", mach_test::Mill3(), {false, false, false, false}},
      {"extra linear axes", MillWithAxes(2, false, false), {false, false, false, false}},
      {"B head", withB, {false, true, false, false}},
      {"A and C", FiveAxisMill(false), {true, false, true, false}},
  };
  for (const Case& c : cases) {
    // HasMachineAxisKind takes no definition, so each case has to become the current machine
    // first. The loop also asks for kind 3, which no case has, and the line after it asks for a
    // negative kind.
    SetCurrentMachineDef(c.def);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(HasMachineAxisKind(k), c.kinds[k]) << c.what << " kind " << k;
    EXPECT_FALSE(HasMachineAxisKind(-1)) << c.what;
  }
}

TEST_F(MachQueries, MillRotaryHeadAndWrap) {
  CMachDef d = mach_test::Mill3();
  EXPECT_FALSE(IsLatheMachine(d));
  EXPECT_FALSE(MachineHasRotaryAxis(d));
  EXPECT_FALSE(IsRotaryHeadMachine(d));
  EXPECT_FALSE(HasRotaryWrap(d));  // no rotary axis above work piece 1

  // A B axis between Z and the tool changer makes a rotary head.
  d.add_axis(Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0}));
  // Adding B to the tree is not enough for a rotary head; the turret group must hang below it,
  // because the walk goes from the group up through its parents.
  d.node(FindMachNode(d, MakeCompName(1, 1)))->set_parent("B");
  EXPECT_TRUE(IsRotaryHeadMachine(d));
  EXPECT_TRUE(MachineHasRotaryAxis(d));

  // The wrap test asks the work piece's rotary-axis chain.
  static TPt3d gDir;
  // The lambda captures nothing, so the direction it hands out lives in a static variable that the
  // test can change between calls.
  GetMachDefTableHooks().wpFirstRotAxisDir = [](int32_t wp, TPt3d* dir) {
    if (wp != 1) return false;
    *dir = gDir;
    return true;
  };
  gDir = {0, 0, 1};
  EXPECT_TRUE(HasRotaryWrap(d));
  // A unit vector lying in the XY plane, since 0.36 + 0.64 = 1. The wrap follows from the axis
  // direction, not from the mere presence of a rotary axis.
  gDir = {0.6, 0.8, 0};
  EXPECT_FALSE(HasRotaryWrap(d));
}

TEST_F(MachQueries, RotaryHeadWalkStopsOnAParentCycle) {
  // P and Q name each other as parent, so the way up from the turret group never reaches a node
  // without a parent. A walk with no stop for cycles would hang here.
  CMachDef d;
  d.add_axis(Axis("P", "Q", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Q", "P", CAxisDef::kLinear, 1, {0, 1, 0}));
  CTGDef tg(1);
  tg.set_parent("P");
  d.add_component(tg);
  EXPECT_FALSE(IsRotaryHeadMachine(d));
}

TEST_F(MachQueries, MultiTaskAndToolPositionIds) {
  CMachDef d = mach_test::Mill3();
  // One flow, one group, one work piece: the byte decides.
  EXPECT_FALSE(IsMultiTaskMachine(d));
  // Each condition is set alone and then undone, so each is shown to be sufficient by itself: the
  // byte, a model file name and a second flow.
  d.multi_task = 1;
  EXPECT_TRUE(IsMultiTaskMachine(d));
  d.multi_task = 0;
  SetMachText(d.model_file, "model.qsx");
  EXPECT_TRUE(IsMultiTaskMachine(d));
  SetMachText(d.model_file, "");
  d.set_flows(2);
  EXPECT_TRUE(IsMultiTaskMachine(d));
  EXPECT_TRUE(NeedsToolPosIDs(d));
  d.set_flows(1);

  EXPECT_TRUE(NeedsToolPosIDs(d));  // turret group 1 has 4 positions
  CMachDef one = mach_test::Lathe(0.0254, false, false);  // 1 position
  EXPECT_FALSE(NeedsToolPosIDs(one));
  // With one flow, one work piece and one position, showing the tool id is what makes the ids
  // necessary.
  static_cast<CTGDef*>(one.node(FindMachNode(one, MakeCompName(1, 1))))->set_show_tl_id(true);
  EXPECT_TRUE(NeedsToolPosIDs(one));
  CWPDef wp2(2);
  CMachDef two = mach_test::Lathe(0.0254, false, false);
  two.add_component(wp2);
  EXPECT_TRUE(NeedsToolPosIDs(two));
  EXPECT_TRUE(IsMultiTaskMachine(two));
  EXPECT_EQ(GetWPMaxID(two), 2);
  EXPECT_EQ(GetTGMaxID(two), 1);
  EXPECT_EQ(GetTG1ShankSize(CMachDef{}), 0.0);
}

TEST_F(MachQueries, AxisDefinitionTests) {
  const CAxisDef b = Axis("B", "", CAxisDef::kRotary, 1, {0, 1, 0});
  const CWPDef wp(1);
  EXPECT_TRUE(AxisDefIsType(&b, CAxisDef::kRotary));
  EXPECT_FALSE(AxisDefIsType(&b, CAxisDef::kLinear));
  EXPECT_TRUE(AxisDefMatches(&b, CAxisDef::kRotary, 1));
  EXPECT_FALSE(AxisDefMatches(&b, CAxisDef::kRotary, 2));
  EXPECT_FALSE(AxisDefIsType(&wp, 0));
  EXPECT_FALSE(AxisDefIsType(nullptr, 0));

  CMachDef d;
  // The old content shows that a failed query clears the string and does not leave a stale name
  // behind.
  std::string out = "old";
  EXPECT_FALSE(GetDefPostFilename(d, out));
  EXPECT_TRUE(out.empty());
  SetMachText(d.post_file, "mill.pst");
  SetMachText(d.sim_model_file, "mill.xml");
  EXPECT_TRUE(GetDefPostFilename(d, out));
  EXPECT_EQ(out, "mill.pst");
  EXPECT_TRUE(GetMachSimModelFilename(d, out));
  EXPECT_EQ(out, "mill.xml");
  SetLatheMachineFlags(d);
  EXPECT_EQ(d.lathe_option1, 1);
  EXPECT_EQ(d.lathe_option2, 1);
}

// These counters sit at namespace scope so that lambdas without captures can increase them.
int gWPBuilds = 0;
int gTGBuilds = 0;

TEST_F(MachQueries, SettingTheMachineRebuildsTablesAndClearsTheCache) {
  MachineDefHooks hooks;
  hooks.buildWPTable = [] { ++gWPBuilds; };
  SetMachineDefHooks(hooks);
  GetMachDefTableHooks().buildTGTable = [] { ++gTGBuilds; };
  gWPBuilds = gTGBuilds = 0;

  SetCurrentMachineDef(mach_test::Lathe(0.0254, true, false));
  EXPECT_EQ(gWPBuilds, 1);
  EXPECT_EQ(gTGBuilds, 1);
  EXPECT_TRUE(MachDefQuery::LathePart());
  EXPECT_TRUE(MachDefQuery::MachineHasRotaryAxis());
  EXPECT_TRUE(HasRotaryWrap());
  EXPECT_FALSE(MachDefQuery::HasLiveTooling());
  EXPECT_TRUE(IsPlainLathe());
  EXPECT_FALSE(MachDefQuery::IsMultiTaskMachine());
  EXPECT_EQ(GetMachineKind(), 16);

  // An edit that bypasses SetCurrentMachineDef leaves the cached answers as they were ...
  the_machine_def = mach_test::Mill3();
  EXPECT_TRUE(MachDefQuery::LathePart());
  EXPECT_EQ(GetMachineKind(), 2);  // not a cached query
  // ... until the cache is reset.
  ResetMachDefQueryCache();
  EXPECT_FALSE(MachDefQuery::LathePart());

  SetCurrentMachineDef(mach_test::Mill3());
  // The count is 2 and not 3: assigning to the_machine_def directly ran no hook, only the two
  // calls of SetCurrentMachineDef did.
  EXPECT_EQ(gWPBuilds, 2);
  EXPECT_FALSE(MachDefQuery::LathePart());
  EXPECT_FALSE(IsPlainLathe());
  EXPECT_TRUE(NeedsToolPosIDs());
  EXPECT_FALSE(IsRotaryHeadMachine());
  EXPECT_EQ(MachDefQuery::FlowCount(), 1);
  EXPECT_EQ(MachDefQuery::GetTG1ShankSize(), 0.0254);
  EXPECT_EQ(GetAxisCount(), 3);
  EXPECT_EQ(GetWPMaxID(the_machine_def), 1);
  EXPECT_EQ(GetTGMaxID(), 1);
  EXPECT_EQ(CountSpinningWPs(), 0);
}

TEST_F(MachQueries, ByteSwitchesAndCurrentDefinitionAccess) {
  CMachDef d = mach_test::Mill3();
  d.ext_tool_change = 1;
  d.generic = 1;
  d.rot_limits = 1;
  d.smart_interop = 1;
  d.neg_side_turn = 1;
  d.back_side_turn = 1;
  d.base_offset = 1;
  d.kind_flag = 1;
  SetCurrentMachineDef(d);
  EXPECT_TRUE(HasExtToolChange());
  EXPECT_TRUE(IsGeneric());
  EXPECT_TRUE(RotaryAxisLimitsEnabled());
  EXPECT_TRUE(SmartInteropClearance());
  EXPECT_TRUE(AllowNegSideTurn());
  EXPECT_TRUE(AllowBackSideTurn());
  EXPECT_TRUE(UsesBaseOffset());
  EXPECT_TRUE(GetKindFlag());
  EXPECT_FALSE(MachDefHasExtras());
  // Setting extra3 directly in the global changes this answer at once, without a cache reset, so
  // the query reads the definition each time.
  the_machine_def.extra3 = 1;
  EXPECT_TRUE(MachDefHasExtras());

  CMachDef* current = nullptr;
  EXPECT_EQ(qv_GetMachDef(&current), 0);
  // The caller receives the address of the global itself, so edits through the pointer change the
  // current machine.
  EXPECT_EQ(current, &the_machine_def);
  EXPECT_EQ(qv_GetMachDef(nullptr), -1);

  EXPECT_EQ(GetNodeParentIndex(the_machine_def.node(1)), 0);  // X under Y
  EXPECT_EQ(GetNodeParentIndex(the_machine_def.node(0)), -1);
  EXPECT_EQ(GetNodeParentIndex(nullptr), -1);

  // The rotary-axis order comes from the work-piece code; none without it.
  EXPECT_FALSE(WPFirstRotAxisIsB(1));
  // Reports axis 1 first for work piece 1 and axis 2 for the others. WPFirstRotAxisIsB must accept
  // the first and refuse the second.
  GetMachDefTableHooks().wpRotAxes = [](int32_t wp, int32_t* a, int32_t* b, int32_t* c, bool) {
    *a = wp == 1 ? 1 : 2;
    *b = -1;
    *c = -1;
    return true;
  };
  EXPECT_TRUE(WPFirstRotAxisIsB(1));
  EXPECT_FALSE(WPFirstRotAxisIsB(2));
}

}  // namespace
