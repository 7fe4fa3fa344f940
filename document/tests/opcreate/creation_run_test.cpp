#include "creation_fixture.h"

#include "document/process_class.h"
#include "pathdata/regions/part_mach_pref.h"
#include "document/sync_mover.h"

namespace {

using opcreatetest::CreationTest;
using opcreatetest::OpsPerProcess;
using opcreatetest::TestCreator;

TEST_F(CreationTest, WithoutSelectionOrMarkNewOperationsFollowTheLastOne) {
  MakeOp(4, Info(0, 1), 1, 500);
  MakeProcess(1);
  MakeProcess(2);
  CreateOpsForProcessGroup();
  EXPECT_EQ(ExistingOps(), (std::vector<int16_t>{4, 5, 6}));
  EXPECT_EQ(GetOpProcessItem(5), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(6), GetProcessItem(2));
  // Made with a toolpath, complete and selected.
  EXPECT_EQ(GetOpStatus(5), 2);
  EXPECT_TRUE(IsOpTileSelected(5));
  EXPECT_TRUE(IsOpTileSelected(6));
  EXPECT_EQ(GetCurrentOp(), 5);
}

TEST_F(CreationTest, WithAMarkTheFirstNewOperationTakesTheMarksNumber) {
  MakeOp(1, Info(0, 1), 1, 500);
  MakeOp(2, Info(0, 1), 1, 500);
  MakeOp(3, Info(0, 1), 1, 500);
  const int16_t slot2 = GetOpDataIndex(2);
  MakeProcess(1);
  MakeProcess(2);
  SetOpListInsertion(1, 2);
  CreateOpsForProcessGroup();
  EXPECT_EQ(GetOpProcessItem(2), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(3), GetProcessItem(2));
  EXPECT_EQ(GetOpDataIndex(4), slot2);  // the old operations moved up
  EXPECT_EQ(GetOpListInsertionMark().pending, 0);
  EXPECT_EQ(GetOpListInsertionMark().depth, 0);
}

TEST_F(CreationTest, APendingMarkTakesTheOperationsARoutinePlacedElsewhere) {
  // A routine that places its operation itself leaves the mark pending: the run moves the new
  // operations to it at the end: onto the marked empty slot, or before the marked number. A slot
  // that got an operation during the run (here 7, made beside the new one) takes them before it.
  struct Case {
    int16_t mode, position;
    bool fillSlot;
    int16_t expected;
    std::vector<int16_t> after;
  };
  const Case cases[] = {{2, 6, false, 6, {1, 2, 3, 6}},
                        {1, 2, false, 2, {1, 2, 3, 4}},
                        {2, 7, true, 7, {1, 2, 3, 7, 8}}};
  static bool fill = false;
  for (const Case& c : cases) {
    for (int16_t op = 1; op <= 12; ++op) KillOp(op);
    ResetOpTileModel();
    for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, 500, 90);
    MakeProcess(1);
    fill = c.fillSlot;
    SetOpCreator(1, [](std::vector<int16_t>& newOps) {
      MakeOp(10, Info(0, 1), 1, GetCurrentGroupId(), GetProcessItem(1));
      opcreatetest::WriteOpPath(10);
      SetOpTileSelected(10, true);
      if (fill) MakeOp(7, Info(0, 1), 1, 500, 91);
      newOps = {10};
    });
    SetOpListInsertion(c.mode, c.position);
    ASSERT_EQ(GetOpListInsertionMark().mode, c.mode);
    CreateOpsForProcessGroup();
    EXPECT_EQ(GetOpProcessItem(c.expected), GetProcessItem(1)) << c.mode << " " << c.position;
    EXPECT_EQ(ExistingOps(), c.after) << c.mode << " " << c.position;
    if (c.fillSlot) EXPECT_EQ(GetOpProcessItem(8), 91) << "the operation that took the slot follows";
    EXPECT_EQ(GetOpStoredStatus(10), 0);
    EXPECT_EQ(GetOpListInsertionMark().firstNewOp, 10);
  }
}

TEST_F(CreationTest, ANewOperationWaitingAtASyncPointTakesItsPartnerToTheMark) {
  // The part runs in one flow (the sync list has none): the group of the new operation and the
  // operation sharing its sync id lands together behind the last operation outside it.
  SyncMoverHooks hooks;
  hooks.buildSyncList = [](int32_t, SyncPlacementList& out) {
    out.flows.clear();
    return true;
  };
  SetSyncMoverHooks(hooks);
  for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, 500, int16_t(80 + op));
  SetOpSync(3, 4, 9);
  MakeProcess(1);
  SetOpCreator(1, [](std::vector<int16_t>& newOps) {
    MakeOp(10, Info(0, 1), 1, GetCurrentGroupId(), GetProcessItem(1));
    opcreatetest::WriteOpPath(10);
    SetOpSync(10, 5, 9);
    SetOpTileSelected(10, true);
    newOps = {10};
  });
  SetOpListInsertion(2, 6);
  CreateOpsForProcessGroup();
  SetSyncMoverHooks(SyncMoverHooks{});
  EXPECT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(GetOpProcessItem(3), 83);
  EXPECT_EQ(GetOpProcessItem(4), GetProcessItem(1));
  EXPECT_TRUE(IsOpTileSelected(4));
  EXPECT_FALSE(IsOpTileSelected(3)) << "the partner was not selected and is not now";
}

TEST_F(CreationTest, OperationsWithoutAToolpathAreIncomplete) {
  MakeProcess(1);
  SetOpCreator(1, [](std::vector<int16_t>& newOps) {
    const int16_t op = NewOpFromProcess(1, {});
    RefreshOpDisplay(op);
    newOps = {op};
  });
  CreateOpsForProcessGroup();
  EXPECT_EQ(GetOpStoredStatus(1), 1);
}

TEST_F(CreationTest, RegenerationDeletesSupersededOperationsAndClosesTheGap) {
  MakeProcess(1);  // P
  MakeProcess(2);  // Q
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  const int16_t y = GetOpDataIndex(2);
  MakeOp(3, Info(0, 1), 1, 500);  // C, of another group
  const int16_t c = GetOpDataIndex(3);

  // P now makes two operations and Q none.
  OpsPerProcess()[1] = 2;
  OpsPerProcess()[2] = 0;
  SelectOnly({1, 2});
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(GetOpProcessItem(1), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(2), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessOffset(2), 1);
  EXPECT_EQ(GetOpDataIndex(3), c);  // back at its number, never below it
  for (int16_t op : ExistingOps()) EXPECT_NE(GetOpDataIndex(op), y);
}

TEST_F(CreationTest, ARunWithSelectedOperationsRunsItsGroupsModifiersAtItsEnd) {
  MakeProcess(1);
  const int16_t first = GetCurrentGroupId();
  CreateOpsForProcessGroup();  // nothing was selected: nothing waits
  EXPECT_EQ(GetProcGroupCount(), 0);
  EXPECT_FALSE(IsTPTProcGroupStarted(first)) << "its finish took it off the started list";
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));

  // The regeneration of the selected operation queues its group; while no modifier type is
  // registered (the callbacks are off) its end runs nothing and the group stays queued.
  SelectOnly({1});
  const int16_t second = GetCurrentGroupId();
  CreateOpsForProcessGroup();
  ASSERT_EQ(GetProcGroupCount(), 1);
  EXPECT_EQ(GetProcGroupEntry(0)->id, second);
  EXPECT_EQ(GetProcGroupEntry(0)->state, 0);
  EXPECT_EQ(GetProcGroupEntry(0)->started, 1) << "the run made the toolpaths: it reports the start";
  EXPECT_FALSE(IsTPTProcGroupStarted(second));
  ClearProcGroupQueue();

  // With the callbacks on, the run's own end runs the modifiers of the run's operations and
  // the group leaves the queue.
  static std::vector<int16_t> applied;
  applied.clear();
  ProcGroupQueueHooks h;
  h.modifierCallbacksEnabled = [] { return true; };
  h.applyOpModifiers = [](int16_t op, int32_t) {
    applied.push_back(op);
    return 0;
  };
  SetProcGroupQueueHooks(h);
  SelectOnly({1});
  CreateOpsForProcessGroup();
  EXPECT_EQ(applied, ExistingOps());
  EXPECT_EQ(GetProcGroupCount(), 0);
  SetProcGroupQueueHooks(ProcGroupQueueHooks{});
}

TEST_F(CreationTest, AVetoStopsTheRunBeforeAnythingChanges) {
  MakeProcess(1);
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.callEventCallbacks = [](int32_t event, int32_t code, int32_t, int32_t* answer) {
    if (event == 38 && code == 102 && answer) *answer = 1;
    return true;
  };
  SetOpServiceHooks(hooks);
  const int16_t group = GetCurrentGroupId();
  CreateOpsForProcessGroup();
  EXPECT_TRUE(ExistingOps().empty());
  EXPECT_EQ(GetCurrentGroupId(), group);
}

TEST_F(CreationTest, NoProcessCreatesNothingAndKeepsTheMarkUnused) {
  SetOpListInsertion(1, 3);
  CreateOpsForProcessGroup();
  EXPECT_TRUE(ExistingOps().empty());
  EXPECT_EQ(GetOpListInsertionMark().pending, 0);
}

TEST_F(CreationTest, ReorderPairsOnlyOperationsOfSelectedProcesses) {
  MakeProcess(1);
  MakeProcess(2);
  // Made in the reverse order of their processes, plus one of an unselected item.
  MakeOp(1, Info(0, 1), 1, GetCurrentGroupId(), GetProcessItem(2));
  MakeOp(2, Info(0, 1), 1, GetCurrentGroupId(), 77);
  MakeOp(3, Info(0, 1), 1, GetCurrentGroupId(), GetProcessItem(1));
  const int16_t stray = GetOpDataIndex(2);
  ReorderNewOpsByProcess({1, 2, 3}, false);
  EXPECT_EQ(GetOpProcessItem(1), GetProcessItem(1));
  EXPECT_EQ(GetOpDataIndex(2), stray);
  EXPECT_EQ(GetOpProcessItem(3), GetProcessItem(2));
}

TEST_F(CreationTest, AppendingRunsReorderTheirOperationsByProcess) {
  MakeProcess(1);
  MakeProcess(2);
  SetOpCreator(1, [](std::vector<int16_t>& newOps) {
    std::vector<int16_t> slots;
    for (int16_t p : {int16_t(2), int16_t(1)}) {
      const int16_t op = NewOpFromProcess(p, {});
      opcreatetest::WriteOpPath(op);
      AddOpSlotToList(op, slots);
    }
    OpSlotsToOpList(slots, newOps);
  });
  SetOpCreationRunMode(1);
  CreateOpsForProcessGroup();
  EXPECT_EQ(GetOpProcessItem(1), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(2), GetProcessItem(2));
}

TEST_F(CreationTest, TheCompensationWarningNeedsThePreferenceAndAnUnsilentRun) {
  qvi_SetSilent(0);
  trOpInfo info = Info(0, 1);
  info.set(OpInfoCommon::kCutterComp, uint8_t(1));
  info.set(OpInfoCut::kAllowanceMode, int32_t(0));
  info.set(OpInfoCut::kAllowancePair1, 0.0);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, info);
  const size_t before = Alerts().size();
  CheckCompensationAllowance();
  EXPECT_EQ(Alerts().size(), before);
  SetPartMachiningPrefLoader([](PartMachiningPref& p) { p.flags[2] = 1; });
  CheckCompensationAllowance();
  EXPECT_EQ(Alerts().size(), before + 1);
  qvi_SetSilent(1);
  CheckCompensationAllowance();
  EXPECT_EQ(Alerts().size(), before + 1);
  SetPartMachiningPrefLoader(nullptr);
}

TEST_F(CreationTest, RecordedResultsAreShownAfterAnUnsilentRun) {
  MakeProcess(1);
  SetOpCreator(1, [](std::vector<int16_t>& newOps) {
    RecordOpCreationResult(0, 1);
    TestCreator(newOps);
  });
  CreateOpsForProcessGroup();  // silent: nothing shown
  EXPECT_EQ(OpCreationResultCount(), 1);
  EXPECT_EQ(OpCreationResult(1), 0.0);
  EXPECT_EQ(OpCreationResult(0), -1.0);
  qvi_SetSilent(0);
  const size_t before = Alerts().size();
  SelectOnly({1});
  CreateOpsForProcessGroup();
  EXPECT_EQ(Alerts().size(), before + 1);
}

TEST_F(CreationTest, RegeneratedOperationsKeepTheirNumbersAcrossSaveAndReopen) {
  MakeProcess(1, 3, 1.5);
  MakeProcess(2, 3, 4.5);
  SetProcessCustomDataEx(1, "S", 2, "p1");
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  const int16_t group = GetOpProcessID(1);
  CustomiseOp(1);

  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  OpenProcessGroup(group);
  ASSERT_EQ(GetProcessStatus(1), 2);
  ASSERT_EQ(GetProcessStatus(2), 2);
  SelectOnly({1, 2});
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  ExpectCarried(1, 2.5, "p1");
  EXPECT_DOUBLE_EQ(InfoDouble(2, OpInfoCommon::kClearance0), 4.5);
}

// A run nested in another stores its group only when it was asked to, and takes the request
// with it: the next nested run stores nothing.
TEST_F(CreationTest, ANestedRunStoresItsGroupOnlyWhenForced) {
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced);
    MakeProcess(1);
    const int16_t group = GetCurrentGroupId();
    ASSERT_GT(group, 0);
    if (PartHas("prcs", group)) {
      UseResFile(partRef_);
      Handle old = Get1Resource(FourCC("prcs"), group);
      RemoveResource(old);
      DisposeHandle(old);
    }
    SetForceSaveProcessGroup(forced);
    GetOpListInsertionMark().depth = 1;  // inside an outer run
    CreateOpsForProcessGroup();
    EXPECT_EQ(GetOpListInsertionMark().depth, 1);
    GetOpListInsertionMark().depth = 0;
    EXPECT_FALSE(ExistingOps().empty());
    EXPECT_EQ(PartHas("prcs", group), forced);
    EXPECT_FALSE(IsForceSaveProcessGroup());
    for (int16_t op : ExistingOps()) KillOp(op);
  }
}

}  // namespace
