// The machine check, unique turret positions, and the units- and machine-change listeners.
#include "tools/part/tool_checks.h"

#include <gtest/gtest.h>

#include "pathdata/store/path_tables.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_events.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

// A machine of three turret groups; only group 1 reaches the XY axes.
void ThreeGroups() {
  // Starts from the hooks already installed and replaces some of them, so the others go on
  // answering as before.
  MachineDefHooks h = GetMachineDefHooks();
  h.tgExists = [](int32_t tg) { return tg >= 1 && tg <= 3; };
  h.tgMinToolPos = [](int32_t) { return 1; };
  h.tgMaxToolPos = [](int32_t) { return 4; };
  h.tgLinAxisMask = [](int32_t tg) { return tg == 1 ? 2 : 4; };
  // Asked anew on each call, so a test can switch the part kind between two checks.
  h.isLathePart = [] { return Machine().lathe; };
  SetMachineDefHooks(h);
}

// Fixture with an open inch part on the three-group machine, each group having positions 1 to 4.
// Tests place tools by group and position, then run a check or listener on them.
class ToolChecks : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    // Has to follow InstallTestMachine, because it edits the hooks that are in place at that
    // moment.
    ThreeGroups();
    SetPart(true, true);
  }
  template <typename T>
  static T* At(int32_t n, int32_t tg, int32_t pos) {
    T* t = Place<T>(n);
    t->SetTG(tg);
    t->SetTGPos(pos);
    return t;
  }
};

TEST_F(ToolChecks, TheMachineCheckNamesTheFirstFailure) {
  At<FlatEndMill>(1, 1, 1);
  At<FlatEndMill>(2, 4, 1);
  At<Diamond80>(3, 2, 1);
  At<Diamond80>(4, 5, 1);
  // Answer 0 passes, 1 means no tool at that number, 2 a Diamond80 on a part that is no lathe
  // part, and 3 a turret group the machine does not have.
  const struct {
    int32_t tool;
    bool lathePart;
    int32_t answer;
  } cases[] = {
      {1, false, 0}, {2, false, 3}, {3, false, 2}, {3, true, 0},
      {4, false, 3},  // a missing group is reported before the part kind
      {5, false, 1}, {0, false, 1}, {-1, false, 1}, {1000, false, 1},
  };
  for (const auto& c : cases) {
    Machine().lathe = c.lathePart;
    EXPECT_EQ(CheckToolOnMachine(c.tool), c.answer) << c.tool << " lathe part " << c.lathePart;
  }
  Machine().lathe = false;
  // Going down from 4, tool 3 fails on the part kind and tool 2 on its group 4, so tool 1 is the
  // first that passes.
  EXPECT_EQ(PrevValidTool(4), 1);
}

TEST_F(ToolChecks, AClashMovesTheToolToTheLowestFreePosition) {
  At<FlatEndMill>(1, 1, 2);
  At<FlatEndMill>(2, 1, 2);
  At<FlatEndMill>(3, 1, 2);
  ResolvePositionClash(2);
  EXPECT_EQ(GetTool(2)->GetTGPos(), 1);
  EXPECT_EQ(GetTool(1)->GetTGPos(), 2);  // the other tools keep theirs
  EXPECT_EQ(GetTool(3)->GetTGPos(), 2);
  // The outcome depends on the call before: position 1 now belongs to tool 2 and position 2 to
  // tool 1, which leaves 3.
  ResolvePositionClash(3);
  EXPECT_EQ(GetTool(3)->GetTGPos(), 3);
}

TEST_F(ToolChecks, AToolAloneAtItsPositionStays) {
  At<FlatEndMill>(1, 1, 2);
  At<FlatEndMill>(2, 2, 2);  // another group
  ResolvePositionClash(1);
  EXPECT_EQ(GetTool(1)->GetTGPos(), 2);
  ResolvePositionClash(7);  // no tool: nothing
}

TEST_F(ToolChecks, AFullGroupGivesItsHighestPosition) {
  for (int32_t n = 1; n <= 4; ++n) At<FlatEndMill>(n, 1, n);
  // Clashes with tool 1 while positions 1 to 4 are all taken. It ends at 4, which it then shares
  // with tool 4.
  At<FlatEndMill>(5, 1, 1);
  ResolvePositionClash(5);
  EXPECT_EQ(GetTool(5)->GetTGPos(), 4);
}

TEST_F(ToolChecks, WithoutAMachineAClashKeepsItsPosition) {
  // Empty hooks give no position range to search, so the tool stays where it is although the clash
  // remains.
  SetMachineDefHooks(MachineDefHooks{});
  At<FlatEndMill>(1, 1, 3);
  At<FlatEndMill>(2, 1, 3);
  ResolvePositionClash(2);
  EXPECT_EQ(GetTool(2)->GetTGPos(), 3);
  EXPECT_EQ(GetTool(2)->GetTG(), 1);
}

TEST_F(ToolChecks, AGroupOutsideTheMachineIsBroughtIn) {
  At<FlatEndMill>(1, 0, 1);
  At<FlatEndMill>(2, 9, 1);
  // A group outside the range goes to the nearest end: 0 becomes 1 and 9 becomes 3.
  ResolvePositionClash(1);
  ResolvePositionClash(2);
  EXPECT_EQ(GetTool(1)->GetTG(), 1);
  EXPECT_EQ(GetTool(2)->GetTG(), 3);
}

TEST_F(ToolChecks, AChangedMachineTakesXYHoldersFromGroupsThatLostTheAxes) {
  auto* kept = At<Diamond80>(1, 1, 1);
  auto* lost = At<Diamond80>(2, 2, 1);
  auto* outside = At<Diamond80>(3, 7, 1);
  auto* other = At<Diamond80>(4, 2, 2);
  // Holder type 4 is the one at stake. It stays in group 1, which reaches XY, and turns into 2 in
  // group 2 and in the missing group 7. Type 1 is left alone even in group 2.
  kept->SetHolderType(4);
  lost->SetHolderType(4);
  outside->SetHolderType(4);
  other->SetHolderType(1);
  // Emptied first, so that only what RegisterToolCallbacks adds answers the call below.
  ClearCallbackLists();
  ASSERT_TRUE(RegisterToolCallbacks());
  CallFileIOCallbacks(5, "");
  EXPECT_EQ(kept->GetHolderType(), 4);
  EXPECT_EQ(lost->GetHolderType(), 2);
  EXPECT_EQ(outside->GetHolderType(), 2);
  EXPECT_EQ(other->GetHolderType(), 1);
  // Without an open part nothing is looked at.
  lost->SetHolderType(4);
  SetPart(false, true);
  CallFileIOCallbacks(5, "");
  EXPECT_EQ(lost->GetHolderType(), 4);
  ClearCallbackLists();
}

struct StaticCase {
  bool spins;
  bool lathePart;
  int32_t wpMax;
  int32_t axes;
  bool answer;
};
// Holds the row under test. The hooks read it on each call, so they are installed once for all
// rows.
StaticCase gStatic;

TEST_F(ToolChecks, AToolHeldStillOnAPlainLathe) {
  MachineDefHooks h = GetMachineDefHooks();
  h.tgToolPosSpinsTool = [](int32_t, int32_t) { return gStatic.spins; };
  h.isLathePart = [] { return gStatic.lathePart; };
  h.wpMaxID = [] { return gStatic.wpMax; };
  h.machineLinAxisMask = [] { return gStatic.axes; };
  SetMachineDefHooks(h);
  auto* tool = At<Diamond80>(1, 1, 1);
  // Only the first row is true. Each other row differs from it in one field, so each condition is
  // shown to be needed by itself.
  const StaticCase cases[] = {
      {false, true, 1, 4, true},   {true, true, 1, 4, false},  {false, false, 1, 4, false},
      {false, true, 2, 4, false},  {false, true, 1, 1, false}, {false, true, 1, 2, false},
  };
  for (const StaticCase& c : cases) {
    gStatic = c;
    EXPECT_EQ(IsStaticLatheToolPos(tool), c.answer)
        << c.spins << c.lathePart << c.wpMax << c.axes;
  }
  EXPECT_FALSE(IsStaticLatheToolPos(nullptr));
}

TEST_F(ToolChecks, IntermediateToolingPositionsComeFromThePluginCallback) {
  At<FlatEndMill>(1, 1, 1);
  EXPECT_EQ(ToolPosHasIT(1), 0);  // no callback
  const auto twoForTool1 = [](QV_MarskTool* t, int32_t* answer) { *answer = t->GetCell() == 1 ? 2 : 0; };
  // The unary plus turns the lambda into a plain function pointer, which the cast needs. The cast
  // drops the signature, so the parameters must match those the caller passes.
  ASSERT_EQ(qv_AddNamedCallback("cbDoesPosHaveIT",
                                reinterpret_cast<NamedCallbackProc>(+twoForTool1)), 0);
  EXPECT_EQ(ToolPosHasIT(1), 2);
  EXPECT_TRUE(HasITPos(GetTool(1)));
  EXPECT_EQ(ToolPosHasIT(2), 0);  // no tool
  EXPECT_FALSE(HasITPos(nullptr));
  // Taken out again, so that later tests find no callback, as the first check here does.
  qv_RemoveNamedCallback("cbDoesPosHaveIT");
}

// Units and profiles need stored paths: a part document is open.
class UnitsChange : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    // Cleared before registering, so callbacks left from earlier tests do not run along with the
    // tool ones.
    ResetPluginRegistries();
    RegisterToolCallbacks();
  }
  void TearDown() override {
    ResetPluginRegistries();
    ClearCallbackLists();
    ToolPartTest::TearDown();
  }
  // Profiles are stored under the tool's cell, not its number.
  static int16_t Cell(int32_t n) { return int16_t(GetToolCellIndex(n)); }
  // Gives the end x of the path's last feature, which shows the scale: a stored line ends at 1.0
  // in inches and at 25.4 in millimetres.
  static double EndX(int16_t kind, int16_t cell) {
    CPath p;
    EXPECT_TRUE(p.open(kind, cell));
    CFeature f;
    EXPECT_TRUE(p.get(p.count() - 1, f));
    const double x = f.end().x;
    p.close();
    return x;
  }
};

TEST_F(UnitsChange, SwitchingToMillimetresScalesFormProfilesAndDropsTheOthers) {
  Place<TestMillForm>(3);
  Place<FlatEndMill>(4);
  FlatEndMill* drawn = Place<FlatEndMill>(5);
  drawn->SetHolderType(1);
  // With this custom holder type the tool's outline, stored under the lathe kind, is scaled. Tool
  // 4 is the same class without one, and its profile is dropped.
  drawn->SetCustomHolderType(3);
  StoreLinePath(kToolShapePathKind, Cell(3));
  StoreLinePath(kToolShapePathKind, Cell(4));
  StoreLinePath(kLatheToolShapePathKind, Cell(5));
  // Drops the notices from placing and storing, so the comparison below sees only those of the
  // units change.
  Notices().clear();
  // The part's units are switched before the callbacks run, since the callbacks are not told the
  // new units.
  SetPart(true, false);
  CallZURDataCallbacks(1);
  EXPECT_NEAR(EndX(kToolShapePathKind, Cell(3)), 25.4, 1e-12);
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, Cell(4)));
  EXPECT_NEAR(EndX(kLatheToolShapePathKind, Cell(5)), 25.4, 1e-12);
  // Storing the scaled outline announces the tool's change.
  EXPECT_EQ(Notices(), std::vector<Notice>{Event7(5)});
  // And back to inches.
  SetPart(true, true);
  CallZURDataCallbacks(1);
  EXPECT_NEAR(EndX(kToolShapePathKind, Cell(3)), 1.0, 1e-12);
}

TEST_F(UnitsChange, AChangedDimensionedToolLosesItsProfileCell) {
  Place<TestMillForm>(3);
  Place<FlatEndMill>(4);
  StoreLinePath(kToolShapePathKind, Cell(3));
  StoreLinePath(kToolShapePathKind, Cell(4));
  // NotifyToolChanged reaches this listener. It removes the profile of the FlatEndMill and leaves
  // that of the TestMillForm, whose drawn shape is its own.
  AddToolCallBack(7, &DropChangedToolProfile);
  NotifyToolChanged(3);
  NotifyToolChanged(4);
  EXPECT_TRUE(StoredPathExists(kToolShapePathKind, Cell(3)));
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, Cell(4)));
}

TEST(PartDataCallbacks, AddedOnceAndCalledInOrder) {
  ResetPluginRegistries();
  // Static, so the lambdas can reach it without a capture and convert to PartDataProc. It outlives
  // one run of the test, hence the clear.
  static std::vector<int32_t> calls;
  calls.clear();
  const PartDataProc a = [] { calls.push_back(1); };
  const PartDataProc b = [] { calls.push_back(2); };
  EXPECT_EQ(qv_AddZURDataCB(1, a), 0);
  EXPECT_EQ(qv_AddZURDataCB(1, b), 0);
  EXPECT_EQ(qv_AddZURDataCB(1, a), 1);  // already listed: kept once
  // Kind 7 is the last list of its own; 8 and negative kinds are refused.
  const PartDataProc c = [] { calls.push_back(7); };
  EXPECT_EQ(qv_AddZURDataCB(7, c), 0);
  EXPECT_EQ(qv_AddZURDataCB(8, a), -1);
  EXPECT_EQ(qv_AddZURDataCB(-1, a), -1);
  CallZURDataCallbacks(1);
  // Nothing was added for kind 2, and 9 is out of range: both calls add nothing to the list, which
  // ends as 1, 2, 7.
  CallZURDataCallbacks(2);
  CallZURDataCallbacks(9);
  CallZURDataCallbacks(7);
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2, 7}));
  ResetPluginRegistries();
}

}  // namespace
