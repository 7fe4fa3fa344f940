// The operation event switches, the process helpers, the re-slot and the operation-modifier
// groups as a module drives them through the internal interface.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "document/tests/ops_fixture.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "ui/dialogs/cam_pal.h"

namespace {

// ---- Event switches ----------------------------------------------------------------------------

class InternalEventSwitches : public ::testing::Test {
 protected:
  // Events 0 to 40 are the valid ones and their switches are program-wide. One left off would
  // silence that event's callbacks in later tests.
  void TearDown() override {
    for (int32_t e = 0; e <= 40; ++e) SetOpEventSwitch(e, 1);
  }
};

TEST_F(InternalEventSwitches, EventsAndStatesAreCheckedBeforeTheSwitchChanges) {
  // -1 means an event outside 0 to 40, -2 a state other than 0 or 1. Event 41 with state 7 breaks
  // both rules and gets -1.
  struct Case {
    int32_t event, state, answer;
  } cases[] = {
      {41, 1, -1}, {-1, 0, -1}, {3, 2, -2}, {3, -1, -2}, {41, 7, -1},  // the event is checked first
      {3, 0, 0},   {40, 0, 0},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << ", " << c.state);
    // Read before the call so that a refused state can be shown to leave the switch as it was. For
    // an event outside the range the 0 is a filler that is not compared.
    const int32_t before = c.event >= 0 && c.event <= 40 ? GetOpEventSwitch(c.event) : 0;
    EXPECT_EQ(qvi_SetOpCallbackState(c.event, c.state), c.answer);
    if (c.event >= 0 && c.event <= 40) {
      EXPECT_EQ(GetOpEventSwitch(c.event), c.answer == 0 ? c.state : before);
      int32_t out = -5;
      EXPECT_EQ(qvi_GetOpCallbackState(c.event, &out), 0);
      EXPECT_EQ(out, GetOpEventSwitch(c.event));
    }
  }
  int32_t out = -5;
  EXPECT_EQ(qvi_GetOpCallbackState(41, &out), -1);
  EXPECT_EQ(qvi_GetOpCallbackState(-1, &out), -1);
  EXPECT_EQ(out, -5);
  EXPECT_EQ(qvi_GetOpCallbackState(3, nullptr), -1);
}

int gHeard = 0;
int32_t Hear(int32_t, int64_t) {
  ++gHeard;
  return 0;
}

// The switch decides whether the event's plain callbacks run.
TEST_F(InternalEventSwitches, ASwitchedOffEventCallsNoCallback) {
  // Leaves Hear as the one callback that can run for event 12, so gHeard counts exactly its calls.
  ClearEventCallbacks();
  ASSERT_TRUE(AddEventCallback(12, Hear));
  gHeard = 0;
  ASSERT_EQ(qvi_SetOpCallbackState(12, 0), 0);
  EXPECT_FALSE(CallEventCallbacks(12, 0, 0));
  ASSERT_EQ(qvi_SetOpCallbackState(12, 1), 0);
  EXPECT_TRUE(CallEventCallbacks(12, 0, 0));
  // One call in total: the run with the switch off returned false and never reached Hear.
  EXPECT_EQ(gHeard, 1);
  ClearEventCallbacks();
}

// ---- Processes and operations ------------------------------------------------------------------

class InternalProcesses : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    OpServiceHooks hooks;
    // Tool 3 has status 2, tool 4 has status 1 and the rest have 0. The tests below show that a
    // process is made for tool 3 and refused for tool 4, so a nonzero status alone is not enough.
    hooks.getToolStatus = [](int32_t tool) { return tool == 3 ? 2 : tool == 4 ? 1 : 0; };
    SetOpServiceHooks(hooks);
    InitProcessList();
    SetForceSaveProcessGroup(false);
  }
  void TearDown() override {
    SetForceSaveProcessGroup(false);
    OpsTest::TearDown();
  }
};

// The item numbers passed to the palette's toggle hook, in call order; a test clears it before
// use.
std::vector<int16_t> gToggled;

TEST_F(InternalProcesses, ANoOpProcessIsMadeForAToolOfTheList) {
  // The CAM palette's item of the actions palette is off (no palette): it is turned on.
  const CamPalHooks saved = GetCamPalHooks();
  CamPalHooks pal = saved;
  gToggled.clear();
  pal.toggleActionsItem = [](int16_t item) { gToggled.push_back(item); };
  SetCamPalHooks(pal);
  const int32_t answer = qvi_CreateNoOpProcess(5, 3);
  // The saved hooks go back before the first ASSERT, so a failed check cannot leave this test's
  // lambda installed for later ones.
  SetCamPalHooks(saved);
  EXPECT_EQ(gToggled, (std::vector<int16_t>{4}));
  ASSERT_EQ(answer, 0);
  EXPECT_EQ(GetProcessStatus(5), 1);
  EXPECT_EQ(GetProcessTool(5), 3);
  EXPECT_EQ(GetProcessMachineType(5), 0);  // no CAM palette: not a lathe
  EXPECT_EQ(GetMProcessType(5), 5);
}

TEST_F(InternalProcesses, ANoOpProcessIsRefusedForAToolNotInTheListOrATakenNumber) {
  struct Case {
    // Tool 4 fails by its status of 1 and the other refused tools by a status of 0; processes 100
    // and 0 fail although tool 3 is good.
    int32_t process, tool, answer;
  } cases[] = {{5, 4, -1}, {5, 7, -1}, {5, 0, -1}, {5, 70000, -1}, {100, 3, -1}, {0, 3, -1}};
  const CamPalHooks saved = GetCamPalHooks();
  CamPalHooks pal = saved;
  gToggled.clear();
  pal.toggleActionsItem = [](int16_t item) { gToggled.push_back(item); };
  SetCamPalHooks(pal);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.process << ", " << c.tool);
    EXPECT_EQ(qvi_CreateNoOpProcess(c.process, c.tool), c.answer);
    // Process 5 must still not exist, which also shows that a refused tool leaves no half-made
    // process behind.
    EXPECT_EQ(GetProcessStatus(5), 0);
  }
  SetCamPalHooks(saved);
  EXPECT_TRUE(gToggled.empty()) << "a refusal shows nothing";
  ASSERT_EQ(qvi_CreateNoOpProcess(6, 3), 0);
  // Gives process 6 a type that a fresh no-op process does not have (1, where the test above reads
  // 5), so an overwrite by the refused second call would show.
  trOpInfo info = BlankInfo(0, 1);
  SetProcessOpInfo(6, info);
  ASSERT_EQ(GetMProcessType(6), 1);
  // A second one over it would lose the process that is there.
  EXPECT_EQ(qvi_CreateNoOpProcess(6, 3), -2);
  EXPECT_EQ(GetMProcessType(6), 1);
}

TEST_F(InternalProcesses, TheToolOfAProcessIsCleared) {
  ASSERT_EQ(qvi_CreateNoOpProcess(2, 3), 0);
  EXPECT_EQ(qvi_ClearProcessTool(2), 0);
  EXPECT_EQ(GetProcessTool(2), 0);
  // Process 3 was never made and 100 is outside the list; both get the same -1.
  EXPECT_EQ(qvi_ClearProcessTool(3), -1);
  EXPECT_EQ(qvi_ClearProcessTool(100), -1);
}

TEST_F(InternalProcesses, TheValidityOfAProcessNumberOutsideTheListIsFalse) {
  // The refusal here is 0, plain false, and not the -1 that other calls of the interface use.
  EXPECT_EQ(qvi_ValidProcess(0), 0);
  EXPECT_EQ(qvi_ValidProcess(100), 0);
  EXPECT_EQ(qvi_ValidProcess(-3), 0);
  EXPECT_EQ(qvi_ValidProcess(8), 0);  // no such process
}

TEST_F(InternalProcesses, TheForceSaveFlagIsSetForTheNextRun) {
  ASSERT_EQ(qvi_SetForceSaveProcessGroup(1), 0);
  EXPECT_TRUE(IsForceSaveProcessGroup());
  ASSERT_EQ(qvi_SetForceSaveProcessGroup(0), 0);
  EXPECT_FALSE(IsForceSaveProcessGroup());
}

// The re-slot keeps the number, the record and the head but moves the operation to a new slot.
TEST_F(InternalProcesses, AnOperationIsRebuiltInANewSlotUnderItsNumber) {
  // 17 and 2 are the process ID and process item that must still be there after the rebuild.
  MakeOp(4, Info(0, 2, 9), 3, 17, 2);
  // Clears the tile selection first, so that the selection found afterwards comes from the
  // rebuild.
  ResetOpTileListState();
  OpRecord before;
  ASSERT_TRUE(GetOpRecord(4, before));
  ASSERT_EQ(qvi_DupOpWNewIdx(4), 0);
  EXPECT_TRUE(IsOpTileSelected(4)) << "the rebuilt operation stays selected";
  OpRecord after;
  ASSERT_TRUE(GetOpRecord(4, after));
  // Compares the whole info record byte for byte, so a field lost in the rebuild fails here
  // without being named.
  EXPECT_EQ(std::memcmp(&before.info, &after.info, sizeof before.info), 0);
  EXPECT_EQ(GetOpProcessID(4), 17);
  EXPECT_EQ(GetOpProcessItem(4), 2);
  EXPECT_EQ(qvi_DupOpWNewIdx(5), -1);
  EXPECT_EQ(qvi_DupOpWNewIdx(16001), -1);
}

TEST_F(InternalProcesses, ScalingWithoutValuesIsRefused) { EXPECT_EQ(qvi_DoOpScaleToolPath(0, nullptr), -1); }

// ---- Operation-modifier groups -----------------------------------------------------------------

std::vector<int16_t> gApplied;
// The defaulted comparison lets a whole list of reports be checked in one EXPECT_EQ, order and
// count included.
struct Told {
  int32_t code, group, state;
  bool operator==(const Told&) const = default;
};
std::vector<Told> gTold;
// Registered for event 38, yet the code it receives is 202, as the expected lists show. The data
// argument carries the address of the report, whose fields are copied out during the call so that
// nothing depends on the record afterwards.
int32_t ListenTo38(int32_t code, int64_t data) {
  const auto* r = reinterpret_cast<const TPTProcGroupReport*>(intptr_t(data));
  gTold.push_back({code, r->group, r->state});
  return 0;
}

class InternalModifierGroups : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetProcGroupQueue();
    ClearEventCallbacks();
    ASSERT_TRUE(AddEventCallback(38, ListenTo38));
    ResetOpTileListState();
    gApplied.clear();
    gTold.clear();
    // The hooks replace the parts around the queue: one selected operation, modifier callbacks
    // enabled, and an apply step that just notes the operation's number in gApplied.
    ProcGroupQueueHooks h;
    h.selectedOpCount = [](int32_t* n) {
      *n = 1;
      return 0;
    };
    h.modifierCallbacksEnabled = [] { return true; };
    h.applyOpModifiers = [](int16_t op, int32_t) {
      gApplied.push_back(op);
      return 0;
    };
    SetProcGroupQueueHooks(h);
    SetTPTCallbacksEnabled(true);
    // Operations 2 and 3 belong to group 7 and operation 5 to group 8; the tests reach a group
    // through one of its operations.
    MakeOp(2, BlankInfo(0, 1), 1, 7);
    MakeOp(3, BlankInfo(0, 1), 1, 7);
    MakeOp(5, BlankInfo(0, 1), 1, 8);
  }
  void TearDown() override {
    SetTPTCallbacksEnabled(true);
    SetProcGroupQueueHooks(ProcGroupQueueHooks{});
    ResetProcGroupQueue();
    ClearEventCallbacks();
    ResetOpTileListState();
    OpsTest::TearDown();
  }
};

// The report of a group: step by step as the module sees it, through an operation of the group.
TEST_F(InternalModifierGroups, AGroupIsReportedThroughItsOperations) {
  // Nothing pending: -1, still told with state 0.
  EXPECT_EQ(qvi_SetTPTProcGroupStateOp(2, 1), -1);
  EXPECT_EQ(gTold, (std::vector<Told>{{202, 7, 0}}));

  // The group is queued and then marked as started; that is the pending state the steps below
  // begin from.
  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(qvi_SetTPTProcGroupStarted(7), 0);
  // With nothing pending the call above answered -1. Here group 7 is pending, so even the report
  // for group 8 answers 0, and it is the told state 0 that marks group 8 as not found.
  struct Step {
    int32_t op, state, answer;
    std::vector<Told> told;
    bool pending;
  } steps[] = {
      {5, 1, 0, {{202, 8, 0}}, true},   // another group, not pending: told with state 0
      {2, 4, 0, {{202, 7, 0}}, true},   // ready: the group stays pending
      {3, 1, 0, {{202, 7, 1}}, false},  // runs and leaves the pending list
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.op << " " << s.state);
    gTold.clear();
    EXPECT_EQ(qvi_SetTPTProcGroupStateOp(s.op, s.state), s.answer);
    EXPECT_EQ(gTold, s.told);
    // Looks at group 7 in every step, including the first, which reports group 8 and must leave
    // group 7 alone.
    EXPECT_EQ(IsTPTProcGroupStarted(7), s.pending);
  }
  // gApplied is not cleared between the steps, so this is the total: both operations of group 7
  // ran once, although the finishing step named operation 3 alone.
  EXPECT_EQ(gApplied, (std::vector<int16_t>{2, 3}));
}

// With the switch off a finished group runs no modifiers, and is done all the same.
TEST_F(InternalModifierGroups, TheSwitchKeepsTheModifiersFromRunning) {
  int32_t out = -1;
  // The state comes back twice, as the result and through the pointer, so a result of 1 is no
  // error code.
  EXPECT_EQ(qvi_GetTPTCallbacksEnabled(&out), 1);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(qvi_SetTPTCallbacksEnabled(0), 0);
  EXPECT_EQ(qvi_GetTPTCallbacksEnabled(&out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(qvi_GetTPTCallbacksEnabled(nullptr), 0);

  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(qvi_SetTPTProcGroupStarted(7), 0);
  // State 4 and then state 1 is the same sequence that ran the modifiers in the test above. With
  // the switch off gApplied stays empty, but the group must still leave the pending list.
  ASSERT_EQ(qvi_SetTPTProcGroupStateProc(7, 4), 0);
  EXPECT_EQ(qvi_SetTPTProcGroupStateProc(7, 1), 0);
  EXPECT_TRUE(gApplied.empty());
  EXPECT_FALSE(IsTPTProcGroupStarted(7));

  // A nonzero value is stored as on: 5 reads back as 1.
  ASSERT_EQ(qvi_SetTPTCallbacksEnabled(5), 0);
  EXPECT_EQ(qvi_GetTPTCallbacksEnabled(&out), 1);
}

TEST_F(InternalModifierGroups, AGroupOutsideSixteenBitsIsNeverPending) {
  EXPECT_EQ(qvi_SetTPTProcGroupStarted(70000), -1);
  ASSERT_EQ(qvi_SetTPTProcGroupStarted(7), 0);
  // 70000 would be 4464 cut to 16 bits; it is reported as not pending.
  ASSERT_EQ(qvi_SetTPTProcGroupStarted(4464), 0);
  gTold.clear();
  // 70000 - 65536 = 4464, and group 4464 is pending, so a number cut to 16 bits would find it. The
  // report must carry the full 70000 with state 0 and leave 4464 pending.
  EXPECT_EQ(qvi_SetTPTProcGroupStateProc(70000, 2), 0);
  EXPECT_EQ(gTold, (std::vector<Told>{{202, 70000, 0}}));
  EXPECT_TRUE(IsTPTProcGroupStarted(4464));
  // Neither 16001 nor 9 is an operation made by the fixture, so there is no group to report to.
  EXPECT_EQ(qvi_SetTPTProcGroupStateOp(16001, 1), -1);
  EXPECT_EQ(qvi_SetTPTProcGroupStateOp(9, 1), -1);
}

TEST_F(InternalModifierGroups, CancellingEmptiesTheModulesTable) {
  // Two groups are queued, so that cancelling has to empty the table and not just drop one entry.
  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(QueueProcGroup(8), 0);
  EXPECT_EQ(qvi_CancelPendingTPTProcGroups(), 0);
  EXPECT_EQ(GetProcGroupCount(), 0);
}

// ---- Five-axis drilling positions from hole recognition -----------------------------------------

std::vector<GeoRef> gGroupSelection;  // what the stored group's selection restores
// The group number last passed to the restore hook; -1 means that the hook has not run in this
// test.
int16_t gRestored = -1;

class InternalFiveAxisPattern : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    gRestored = -1;
    gGroupSelection.clear();
    OpServiceHooks hooks;
    // Notes which group was asked for and puts the test's own gGroupSelection into the geometry
    // selection, so each test decides what the stored group selects.
    hooks.restoreGroupSelection = [](int16_t g) {
      gRestored = g;
      for (const GeoRef& r : gGroupSelection) GetGeoSelectList().Add(r, false);
    };
    SetOpServiceHooks(hooks);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    // Group 31 gets a stored resource and group 32 does not. Operation 6 belongs to the first and
    // operation 7 to the second, which gives one operation that can be served and one that must be
    // refused.
    PutPartRes("prcs", 31, "");
    MakeOp(6, BlankInfo(0, 0), 1, 31);
    MakeOp(7, BlankInfo(0, 0), 1, 32);  // its group is not stored
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    OpsTest::TearDown();
  }
  // Reads back the pattern stored under 14 at the operation's slot as pairs of element type and
  // entity. A missing path and an empty one both give an empty list, so a test for absence has to
  // ask StoredPathExists.
  static std::vector<std::pair<int32_t, GeoRef>> Pattern(int16_t op) {
    std::vector<std::pair<int32_t, GeoRef>> out;
    const int16_t slot = GetOpDataIndex(op);
    if (!StoredPathExists(14, slot)) return out;
    CPath path;
    EXPECT_TRUE(path.open_ex(14, slot, false, 0, 0));
    for (int32_t i = 0; i < path.count(); ++i) {
      CFeature f;
      path.get(i, f);
      // emplace_back takes its arguments by reference, and a reference cannot be bound to a packed
      // field, hence the copies.
      const int32_t type = f.type;  // the element is packed
      const GeoRef ref = *f.ref();
      out.emplace_back(type, ref);
    }
    path.close();
    return out;
  }
};


TEST_F(InternalFiveAxisPattern, TheSelectedPointsLinesAndHolesBecomeThePattern) {
  // Five entities of five kinds: the point, the hole and the line belong in the pattern, while the
  // circle and the solid must be left out, so three elements are expected.
  gGroupSelection = {{4, kGeoPoint}, {2, kGeoCircle}, {9, kGeoHole}, {3, kGeoLine}, {1, kGeoSolid}};
  ASSERT_EQ(qvi_CreateHoleFR5AxisDrillBasePath443(6), 0);
  EXPECT_EQ(gRestored, 31);
  const auto pattern = Pattern(6);
  std::vector<GeoRef> expected;
  for (const GeoRef& r : gGroupSelection)
    if (r.type == kGeoPoint || r.type == kGeoLine || r.type == kGeoHole) expected.push_back(r);
  // The walk is the selection list's own order; each element's type is its entity's type.
  std::vector<GeoRef> walked;
  // A second list filled in the same way gives the order to compare with, so the test need not
  // assume that a walk follows the order of adding.
  CSelectList copy;
  for (const GeoRef& r : gGroupSelection) copy.Add(r, false);
  copy.StartWalkAll();
  for (GeoRef r; copy.Next(&r);)
    if (r.type == kGeoPoint || r.type == kGeoLine || r.type == kGeoHole) walked.push_back(r);
  // Stops the test on a wrong count before the loop compares element by element.
  ASSERT_EQ(pattern.size(), expected.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    EXPECT_EQ(pattern[i].first, walked[i].type);
    EXPECT_TRUE(pattern[i].second == walked[i]) << i;
  }
  // The restored selection was a means to build the pattern and must not stay behind.
  EXPECT_TRUE(GetGeoSelectList().Empty());
}

TEST_F(InternalFiveAxisPattern, NoPatternIsKeptWithoutAGroupOrASelection) {
  // An old pattern goes even when nothing replaces it.
  {
    // Stores a one-point pattern in the slot of operation 6, so that its removal can be seen
    // below.
    CPath old;
    ASSERT_TRUE(old.open_ex(14, GetOpDataIndex(6), false, 1, 0));
    CFeature f;
    f.set_type(kFeatPoint);
    old.append(f);
    ASSERT_TRUE(old.close());
  }
  // A circle and a curve are selected, but neither kind goes into a pattern, so the call finds
  // nothing to store and answers -1.
  gGroupSelection = {{2, kGeoCircle}, {5, kGeoCurve}};
  EXPECT_EQ(qvi_CreateHoleFR5AxisDrillBasePath443(6), -1);
  EXPECT_FALSE(StoredPathExists(14, GetOpDataIndex(6)));
  EXPECT_TRUE(GetGeoSelectList().Empty());

  gGroupSelection = {{4, kGeoPoint}};
  EXPECT_EQ(qvi_CreateHoleFR5AxisDrillBasePath443(7), -1) << "group 32 is not stored";
  // 31 is left over from the call for operation 6; a restore for operation 7 would have put 32
  // here.
  EXPECT_EQ(gRestored, 31) << "nothing was loaded";
  EXPECT_FALSE(StoredPathExists(14, GetOpDataIndex(7)));
  // Operation 8 was never made, and 16001 is refused in the same way.
  EXPECT_EQ(qvi_CreateHoleFR5AxisDrillBasePath443(8), -1);
  EXPECT_EQ(qvi_CreateHoleFR5AxisDrillBasePath443(16001), -1);
}

}  // namespace
