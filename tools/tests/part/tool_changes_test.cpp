// Duplicating, deleting, renumbering and sorting tools on a part with operations and processes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/ops_fixture.h"
#include "document/undo_registry.h"
#include "tools/keys/tool_info.h"
#include "tools/part/session_holder_defs.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

// Handed out by the lastUndoKind hook. SetUp puts it back to 0, so a test starts with no tool undo
// step open unless it sets another kind itself.
int32_t gUndoKind = 0;
std::string gMachineKey;  // the selected machine's key the orientation store sees

// Fixture for changes to the tool table of an open part. Tests keep the pointers At returns and
// compare them with GetTool afterwards, which shows that a renumbered tool is still the same
// object and not a copy.
class ToolChanges : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    BeginToolEnv();
    gUndoKind = 0;
    OpServiceHooks hooks;
    // The lambda reads the global when it is called, so a test can open an undo step after the
    // hooks are installed.
    hooks.lastUndoKind = [] { return gUndoKind; };
    SetOpServiceHooks(hooks);
    InitProcessList();
    SetPart(true, true);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the tool environment goes before the fixture it
    // was built on.
    EndToolEnv();
    OpsTest::TearDown();
  }

  // Tools placed with the defaults share group 1, position 1. Tests that sort by turret place have
  // to pass their own values.
  static QV_MarskTool* At(int32_t n, int32_t tg = 1, int32_t pos = 1) {
    QV_MarskTool* t = Place<FlatEndMill>(n);
    t->SetTG(tg);
    t->SetTGPos(pos);
    return t;
  }
  // Status 2 goes with a process that has its tool; deleting that tool brings the process down to
  // status 1.
  static void Process(int16_t n, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
  }
};

TEST_F(ToolChanges, DeletingAToolDeletesItsOperationsAndFreesItsProcesses) {
  At(5);
  At(6);
  MakeOp(3, Info(1, 1), 5);
  MakeOp(4, Info(1, 1), 6);
  MakeOp(9, Info(1, 1), 5);
  Process(1, 5);
  Process(2, 6);
  // Read before the delete, so that the cell itself can be looked up afterwards without going
  // through number 5.
  const int32_t cell = GetToolCellIndex(5);
  DeleteTool(5);
  EXPECT_EQ(GetOpStatus(3), 0);
  EXPECT_EQ(GetOpStatus(9), 0);
  EXPECT_EQ(GetOpTool(4), 6);
  // The process survives its tool: it keeps its slot with tool 0 and status 1, while operations 3
  // and 9 are removed altogether.
  EXPECT_EQ(GetProcessTool(1), 0);
  EXPECT_EQ(GetProcessStatus(1), 1);
  EXPECT_EQ(GetProcessTool(2), 6);
  EXPECT_EQ(GetToolTableStatus(5), 0);
  EXPECT_EQ(GetToolFromIndex(cell), nullptr);  // no undo step open: released at once
  EXPECT_TRUE(ToolTableChanged());
  EXPECT_TRUE(ToolStoreChanged());
  // Neither call has an expectation: a number already empty and one out of range only have to
  // return.
  DeleteTool(5);  // nothing left to delete
  DeleteTool(1000);
}

TEST_F(ToolChanges, WithAToolUndoOpenTheCellWaitsForTheCommit) {
  At(5);
  const int32_t cell = GetToolCellIndex(5);
  // With an undo kind of 3 the delete only lists the cell for release, and the tool object stays
  // in it until CommitCellReleases runs.
  gUndoKind = 3;
  DeleteTool(5);
  EXPECT_NE(GetToolFromIndex(cell), nullptr);
  EXPECT_EQ(ReleasedCellList(), std::vector<int32_t>{cell});
  CommitCellReleases();
  EXPECT_EQ(GetToolFromIndex(cell), nullptr);
}

TEST_F(ToolChanges, MovingOntoAToolInUseDeletesItFirst) {
  At(3);
  QV_MarskTool* seven = At(7);
  MakeOp(1, Info(1, 1), 3);
  MakeOp(2, Info(1, 1), 7);
  Process(1, 7);
  // Tool 3 goes first and takes operation 1 with it. Then what named 7, operation 2 and process 1,
  // is rewritten to 3.
  MoveTool(7, 3);
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(GetOpTool(2), 3);
  EXPECT_EQ(GetProcessTool(1), 3);
  EXPECT_EQ(GetTool(3), seven);
  EXPECT_EQ(GetToolTableStatus(7), 0);
  int32_t tracked = 3;
  // The caller's own variable goes in holding the moved number and comes out as 8, in step with
  // the operation.
  MoveToolTracking(tracked, 3, 8);
  EXPECT_EQ(tracked, 8);
  EXPECT_EQ(GetTool(8), seven);
  EXPECT_EQ(GetOpTool(2), 8);
}

TEST_F(ToolChanges, SortingByAnOrderPutsUnlistedToolsFirst) {
  QV_MarskTool* one = At(1);
  QV_MarskTool* two = At(2);
  QV_MarskTool* four = At(4);
  MakeOp(1, Info(1, 1), 2);
  MakeOp(2, Info(1, 1), 4);
  MakeOp(3, Info(1, 1), 0);  // an operation without a tool keeps none
  Process(1, 4);
  Process(2, 0);
  const int16_t order[] = {4, 2};
  // Tool 1 is not listed and stays first, then 4 becomes 2 and 2 becomes 3. Old and new numbers
  // overlap, so references have to be mapped from the old numbers in one go: renumbering 4 to 2
  // and then 2 to 3 would carry operation 2 on to 3.
  EXPECT_EQ(SortTools(2, order), 0);
  EXPECT_EQ(GetTool(1), one);
  EXPECT_EQ(GetTool(2), four);
  EXPECT_EQ(GetTool(3), two);
  EXPECT_EQ(GetToolTableStatus(4), 0);
  EXPECT_EQ(GetOpTool(1), 3);
  EXPECT_EQ(GetOpTool(2), 2);
  EXPECT_EQ(GetOpTool(3), 0);
  EXPECT_EQ(GetProcessTool(1), 2);
  EXPECT_EQ(GetProcessTool(2), 0);
}

TEST_F(ToolChanges, SortingByTurretPlaceReversesEqualKeys) {
  QV_MarskTool* a = At(1, 2, 1);
  QV_MarskTool* b = At(2, 1, 3);
  QV_MarskTool* c = At(3, 1, 1);
  QV_MarskTool* d = At(4, 1, 3);
  MakeOp(1, Info(1, 1), 1);
  // Without an order the keys are turret group, then position: c (1, 1), b and d (1, 3), a (2, 1).
  // The tied b and d come out with the higher old number first, so a stable sort would give
  // another result.
  EXPECT_EQ(SortTools(0, nullptr), 0);
  EXPECT_EQ(GetTool(1), c);
  EXPECT_EQ(GetTool(2), d);
  EXPECT_EQ(GetTool(3), b);
  EXPECT_EQ(GetTool(4), a);
  EXPECT_EQ(GetOpTool(1), 4);
}

TEST_F(ToolChanges, TheSortClosesUpFromNumberOne) {
  QV_MarskTool* two = At(2, 2, 1);
  QV_MarskTool* five = At(5, 1, 1);
  // Group 1 sorts before group 2, so tool 5 overtakes tool 2 and this operation follows it to
  // number 1.
  MakeOp(1, Info(1, 1), 5);
  MakeOp(2, Info(1, 1), 4);  // names a number without a tool: left as it is
  EXPECT_EQ(SortTools(0, nullptr), 0);
  // A tool with nothing in use below it is inserted at 1; the empty numbers move along.
  EXPECT_EQ(GetTool(1), five);
  EXPECT_EQ(GetTool(2), two);
  EXPECT_EQ(GetToolTableStatus(3), 0);
  EXPECT_EQ(GetToolTableStatus(5), 0);
  EXPECT_EQ(GetOpTool(1), 1);
  EXPECT_EQ(GetOpTool(2), 4);
}

TEST_F(ToolChanges, DuplicatingTakesTheLowestFreeNumber) {
  Place<FlatEndMill>(1);
  Place<FlatEndMill>(3);
  // A radius set by hand shows that the duplicate takes over the tool's data, while the differing
  // pointers show that it is an object of its own.
  GetMillTool(3)->SetRad(0.125);
  EXPECT_EQ(DuplicateTool(3), 2);
  EXPECT_EQ(GetToolTableStatus(2), 2);
  EXPECT_NE(GetTool(2), GetTool(3));
  EXPECT_DOUBLE_EQ(GetMillTool(2)->GetRad(false), 0.125);
  EXPECT_EQ(DuplicateTool(9), -1);
  EXPECT_EQ(DuplicateTool(-4), -1);
}

TEST_F(ToolChanges, ANewToolFromTheLastUsedGetsItsOwnIdentity) {
  InstallTestMachine();
  // NewToolFromLastUsed is given no template: tool 3, the only tool in the table, is the one it
  // works from.
  ASSERT_EQ(CreateMarskTool(3, ToolType(2), "", nullptr), 0);
  QV_MarskTool* last = GetTool(3);
  last->SetComment(L"roughing");
  last->SetAttIndex(4);
  last->SetTG(5);  // a group the machine does not have
  const double preset[3] = {1, 2, 3};
  last->SetPresetPt(preset);
  ASSERT_EQ(NewToolFromLastUsed(6), 0);
  QV_MarskTool* made = GetTool(6);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, last);
  EXPECT_EQ(made->GetType(), ToolType(2));
  // Status 1 here, where a duplicated tool gets 2.
  EXPECT_EQ(GetToolTableStatus(6), 1);
  made->SetUseID(true);  // the id is read only where the turret uses one
  EXPECT_EQ(made->GetID(), 6);
  EXPECT_EQ(made->GetAttIndex(), -1);
  EXPECT_EQ(made->GetComment(), L"");
  EXPECT_EQ(made->GetTG(), 1);
  // Filled with 9 so that a GetPresetPt that wrote nothing could not pass for a cleared preset
  // point.
  double p[3] = {9, 9, 9};
  made->GetPresetPt(p);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(NewToolFromLastUsed(1000), -1);
}

// A new tool takes the orientation remembered for its machine and turret group: a mill tool
// always, a dimensioned lathe tool where its position lets it turn. The template (the last used
// tool) sits in turret group 2, whose remembered mill orientation is 1 and holder class 1
// (holder type 1) orientation 0. A machine without an entry answers 2 for every holder class.
TEST_F(ToolChanges, ANewToolTakesTheOrientationRememberedForItsMachineAndTurretGroup) {
  struct Case {
    const char* label;
    int32_t kind;
    bool singleOrient;
    int32_t templateOrient;
    int32_t expected;
  };
  // In each row but the one that keeps 5, the expected orientation differs from the template's, so
  // merely copying the template would fail.
  const Case cases[] = {
      {"mill tool", 1, false, 2, 1},
      {"mill tool, machine without an entry", 1, false, 2, 3},
      {"dimensioned lathe tool, turnable position", 210, false, 5, 0},
      {"dimensioned lathe tool, machine without an entry", 210, false, 1, 2},
      {"dimensioned lathe tool, single-orientation position keeps 5", 210, true, 5, 5},
      {"dimensioned lathe tool, single-orientation position: 6 for another", 210, true, 1, 6},
      {"form lathe tool", 215, false, 1, 6},
  };
  InstallTestMachine();
  SessionHolderDefsHooks hooks;
  hooks.currentMachineKey = [](std::string& k) {
    k = gMachineKey;
    return true;
  };
  SetSessionHolderDefsHooks(hooks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Numbers 3 and 6 are used again in each round, so the table has to be emptied first.
    ResetToolTable();
    Machine().lathe = c.kind >= 200;
    Machine().singleOrient = c.singleOrient;
    GetSessionHolderDefs().Clear();
    // Taken from the label's wording: a row whose label drops "without an entry" is set up as a
    // remembered machine.
    const bool remembered = std::string(c.label).find("without an entry") == std::string::npos;
    gMachineKey = "m";
    BuildCurrentMachineDefs();
    SetMillOrientDefault(2, 1);
    SetHolderOrientDefault(2, 1, 0, nullptr);
    // Switched only after the defaults are stored under "m". The store then holds entries, but
    // none for the machine that is current when the tool is made.
    if (!remembered) gMachineKey = "unknown";
    ASSERT_EQ(CreateMarskTool(3, ToolType(c.kind), "", nullptr), 0);
    QV_MarskTool* last = GetTool(3);
    last->SetTG(2);
    last->SetTGPos(5);
    if (QV_LatheTool* l = GetLatheTool(last)) {
      l->SetHolderType(1);
      l->SetOrientation(c.templateOrient);
    } else {
      GetMillTool(last)->SetOrientation(c.templateOrient);
    }
    ASSERT_EQ(NewToolFromLastUsed(6), 0);
    QV_MarskTool* made = GetTool(6);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->GetType(), ToolType(c.kind));
    EXPECT_EQ(made->GetTG(), 2);
    if (QV_LatheTool* l = GetLatheTool(made)) {
      EXPECT_EQ(l->GetOrientation(), c.expected);
    } else {
      EXPECT_EQ(GetMillTool(made)->GetOrientation(), c.expected);
    }
  }
  // The hooks and the store are reached through global functions and outlive this test, so both
  // are emptied for the next one.
  SetSessionHolderDefsHooks(SessionHolderDefsHooks{});
  GetSessionHolderDefs().Clear();
}

TEST_F(ToolChanges, WithoutAFreeCellNoToolIsMadeOrReset) {
  // Fills the cells directly without giving them tool numbers: the table still shows free numbers
  // while no cell is left.
  for (int32_t s = 0; s < kToolSlots; ++s) PutToolAtSlot(s, std::make_shared<TestDrill>());
  EXPECT_EQ(NewToolFromLastUsed(6), -1);
  EXPECT_EQ(GetToolTableStatus(6), 0);
  // Number 2 is marked in use by hand, so that duplicating it fails for want of a cell and not for
  // want of a tool.
  SetToolStatus(2, 2);
  EXPECT_EQ(DuplicateTool(2), -1);
  EXPECT_EQ(GetToolTableStatus(1), 0);
}

}  // namespace

namespace {

// One call to the listener. For kToolListMoved the value is the tool's new number; for
// kToolListSelection it is 1 or 0.
struct Heard {
  int32_t code, tool, value;
  bool operator==(const Heard& o) const { return code == o.code && tool == o.tool && value == o.value; }
};
std::vector<Heard> gHeard;
void Listen(int32_t code, int32_t tool, int32_t value) { gHeard.push_back({code, tool, value}); }

// The three undo hooks write to this one list, so the order of begin, push and end can be checked
// too.
std::vector<std::string> gUndoCalls;

class ToolListBits : public ToolChanges {
 protected:
  void SetUp() override {
    ToolChanges::SetUp();
    gHeard.clear();
    AddToolListListener(Listen);
    AddToolListListener(Listen);  // added twice, told once
    gUndoCalls.clear();
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndoCalls.push_back("push " + std::to_string(kind)); };
    undo.beginMultipleUndo = [] { gUndoCalls.push_back("begin"); };
    undo.endMultipleUndo = [] { gUndoCalls.push_back("end"); };
    SetUndoCommandHooks(undo);
  }
  void TearDown() override {
    // Removed before the base fixture is taken down, so nothing done there is recorded as an undo
    // call.
    SetUndoCommandHooks(UndoCommandHooks{});
    ToolChanges::TearDown();
  }
};

}  // namespace

TEST_F(ToolListBits, TheSelectionAndCurrentTileTravelWithAMovedTool) {
  At(3);
  At(7);
  SetToolListFlags(7, kToolListSelected | kToolListCurrentTile);
  SetToolListFlags(3, kToolListSelected);
  SetAnchorToolNumber(7);
  MoveTool(7, 3);
  EXPECT_EQ(GetToolListFlags(3), kToolListSelected | kToolListCurrentTile);
  EXPECT_EQ(GetToolListFlags(7), 0);
  EXPECT_EQ(AnchorToolNumber(), 3);
  // The whole sequence is compared, from SetUp on. It opens with the deletion of tool 3, so
  // SetToolListFlags and SetAnchorToolNumber tell the listener nothing.
  const std::vector<Heard> expected = {
      {kToolListSelection, 3, 0}, {kToolListGone, 3, 0},  // the tool at 3 is deleted first
      {kToolListSelection, 7, 1}, {kToolListSelection, 7, 0}, {kToolListMoved, 7, 3}};
  EXPECT_EQ(gHeard, expected);
}

TEST_F(ToolListBits, DeletingClearsTheBitsAndTheAnchor) {
  At(4);
  SetToolListFlags(4, kToolListSelected | kToolListCurrentTile);
  SetAnchorToolNumber(4);
  DeleteTool(4);
  EXPECT_EQ(GetToolListFlags(4), 0);
  // -1 stands for no anchor.
  EXPECT_EQ(AnchorToolNumber(), -1);
}

TEST_F(ToolListBits, ASortIsOneUndoStepAndLaysOutTheGroups) {
  At(1, 2, 1);
  At(2, 1, 1);
  At(3, 1, 2);
  At(5, 3, 1);
  SetToolListFlags(2, kToolListCurrentTile);
  // Old numbers 2, 3, 1 and 5 become 1, 2, 3 and 4. All four tools change number, yet a single
  // push is recorded.
  ASSERT_EQ(SortTools(0, nullptr), 0);
  const std::vector<std::string> oneStep = {"begin", "push 4", "end"};
  EXPECT_EQ(gUndoCalls, oneStep);
  // Old 2 (group 1, position 1) is now 1 and keeps its current-tile bit.
  EXPECT_EQ(GetToolListFlags(1), kToolListCurrentTile);
  EXPECT_EQ(GetToolListFlags(2), 0);
  // The test sets no anchor itself: after the sort it stands on the tool with the current-tile
  // bit.
  EXPECT_EQ(AnchorToolNumber(), 1);
  // Groups 1, 1, 2, 3 at numbers 1, 2, 3, 4: breaks before 3 and 4.
  EXPECT_EQ(ToolGroupBreaks(), (std::vector<int32_t>{3, 4}));
  // An order that changes nothing moves nothing and records no step.
  gUndoCalls.clear();
  ASSERT_EQ(SortTools(0, nullptr), 0);
  EXPECT_TRUE(gUndoCalls.empty());
}

TEST_F(ToolListBits, WithNumberOneEmptyABreakStandsBeforeTheFirstTool) {
  At(2, 1, 1);
  At(3, 1, 2);
  // Both tools are in group 1, so this break comes from the empty number 1 and not from a change
  // of group.
  EXPECT_EQ(ComputeToolGroupBreaks(), (std::vector<int32_t>{2}));
}

TEST_F(ToolListBits, SelectedToolsForAPartialWrite) {
  At(1);
  At(2);
  At(3);
  MakeOp(1, Info(1, 1), 2);
  SetToolSelected(1, true);
  // The only operation uses tool 2, so selecting tool 1 alone does not count as in use.
  EXPECT_FALSE(SelectedToolsInUse());
  SetToolSelected(2, true);
  EXPECT_TRUE(SelectedToolsInUse());
  // Taken before KeepSelectedTools empties the unselected numbers, as it is what brings tool 3
  // back.
  const std::vector<uint16_t> copy = CopyToolCellList();
  KeepSelectedTools();
  EXPECT_NE(GetToolTableStatus(1), 0);
  EXPECT_NE(GetToolTableStatus(2), 0);
  EXPECT_EQ(GetToolTableStatus(3), 0);
  // An entry has 16 bits with the cell index in the low 14, so the mask keeps the top two out of
  // the comparison.
  EXPECT_EQ(GetRawCellIndex(3), copy[3] & 0x3FFF);  // the cell bits stay
  RestoreToolCellList(copy);
  EXPECT_NE(GetToolTableStatus(3), 0);
}
