// Redo all: when it may run, the plug-in events around it, the status values it reports, the
// groups it walks (children through their parents), and the small operation commands beside it.
#include "app/redo_all.h"

#include "app/cam_palette.h"
#include "app/lathedlg/dialog_items.h"
#include "document/op_kinds.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "document/undo_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
int32_t gVeto = 0;

class RedoAll : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    gCalls.clear();
    gVeto = 0;
    TKResetWindowItems(2);
    TKInitCheck(2, 4, true);
    OpServiceHooks s;
    s.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t* out) {
      int32_t status = -1, sync = -1;
      qv_GetRedoAllOpStatus(&status);
      qv_GetRedoAllOpSyncStatus(&sync);
      gCalls.push_back("event " + std::to_string(event) + " " + std::to_string(a) + " status " +
                       std::to_string(status) + "/" + std::to_string(sync));
      if (event == 38 && a == 100 && out) *out = gVeto;
      return event == 38 && a == 100;
    };
    SetOpServiceHooks(s);
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gCalls.push_back("undo " + std::to_string(kind)); };
    SetUndoCommandHooks(undo);
  }
  void TearDown() override {
    SetUndoCommandHooks(UndoCommandHooks{});
    SetOpKindHooks({});
    TKResetWindowItems(2);
    CreationTest::TearDown();
  }

  // Two groups: processes 1 and 2 made together, then process 3 alone.
  void MakeTwoGroups() {
    MakeProcess(1);
    MakeProcess(2);
    CreateOpsForProcessGroup();
    // A new group: the operations just made are not the ones the next run supersedes.
    DeselectAllTiles();
    ClearProcessList();
    InitProcessList();
    MakeProcess(3);
    CreateOpsForProcessGroup();
    ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
    ASSERT_EQ(GetOpProcessID(1), GetOpProcessID(2));
    ASSERT_NE(GetOpProcessID(1), GetOpProcessID(3));
    gCalls.clear();
  }
};

TEST_F(RedoAll, APartWithoutOperationsIsDoneAtOnceWithoutTheClosingEvent) {
  EXPECT_TRUE(RedoAllOperations(false));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"event 38 100 status 0/0"}));
  EXPECT_EQ(GetDoItItem(), 2);
}

TEST_F(RedoAll, WithoutTheCamPaletteOrWithAVetoNothingRuns) {
  MakeTwoGroups();
  TKSetItemValue(2, 4, 0);
  EXPECT_FALSE(RedoAllOperations(false));
  EXPECT_TRUE(gCalls.empty());
  TKSetItemValue(2, 4, 1);
  gVeto = 1;
  EXPECT_FALSE(RedoAllOperations(true));
  EXPECT_EQ(qv_RedoAllOps(), -1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"event 38 100 status 0/0", "event 38 100 status 0/0"}));
}

TEST_F(RedoAll, EveryGroupIsRedoneInOneUndoStepWithTheRunsStatus) {
  MakeTwoGroups();
  EXPECT_EQ(qv_RedoAllOps(), 0);
  // The question, then the pending undo states of the one undo step before anything changes.
  ASSERT_GE(gCalls.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(gCalls.begin(), gCalls.begin() + 4),
            (std::vector<std::string>{"event 38 100 status 0/0", "undo 7", "undo 10", "undo 5"}));
  // Each operation's event with the run's status (1, synchronous), each group's creation run
  // (its question 102), the closing event once the status is back to 0.
  std::vector<std::string> events;
  for (const std::string& c : gCalls)
    if (c.rfind("event 0 ", 0) == 0 || c.rfind("event 38 ", 0) == 0) events.push_back(c);
  EXPECT_EQ(events, (std::vector<std::string>{"event 38 100 status 0/0", "event 0 1 status 1/1", "event 0 2 status 1/1",
                                              "event 38 102 status 1/1", "event 0 3 status 1/1",
                                              "event 38 102 status 1/1", "event 38 200 status 0/0"}))
      << ::testing::PrintToString(gCalls);
  // Regenerated in place: the same three operations, complete.
  EXPECT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
  for (int16_t op : ExistingOps()) EXPECT_EQ(GetOpStatus(op), 2) << op;
  EXPECT_FALSE(IsRedoAllRunning());
  int32_t status = -1;
  EXPECT_EQ(qv_GetRedoAllOpStatus(&status), 0);
  EXPECT_EQ(status, 0);
}

TEST_F(RedoAll, TheAsynchronousEntryReportsNoSyncStatus) {
  MakeTwoGroups();
  EXPECT_EQ(qv_RedoAllOpsAsync(), 0);
  EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "event 0 1 status 1/0"), gCalls.end());
}

// Operation 2 is a child of operation 1: it is reached through its parent, never on its own.
int16_t ChildOfOne(int16_t op) { return op == 2 ? int16_t(1) : int16_t(0); }

TEST_F(RedoAll, ChildOperationsAreReachedThroughTheirParentsOnly) {
  MakeTwoGroups();
  OpKindHooks k;
  k.isChildOp = ChildOfOne;
  SetOpKindHooks(k);
  EXPECT_TRUE(RedoAllOperations(false));
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "event 0 2 status 1/1"), 0);
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "event 0 1 status 1/1"), 1);
  EXPECT_EQ(GetOpStatus(2), 2);
}

TEST_F(RedoAll, OpenForRedoSelectsTheProcessOfTheOperation) {
  MakeTwoGroups();
  EXPECT_FALSE(OpenOpForRedo(0));
  EXPECT_FALSE(OpenOpForRedo(9));
  ASSERT_TRUE(OpenOpForRedo(3));
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_FALSE(IsOpTileSelected(1));
  // The group's process is loaded and the group is current, for the creation run to store under.
  int16_t loaded = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) == 2 && GetProcessItem(n) == GetOpProcessItem(3)) loaded = n;
  EXPECT_GE(loaded, 1);
  EXPECT_EQ(GetCurrentGroupId(), GetOpProcessID(3));
}

TEST_F(RedoAll, MaterialClassesInTheOtherUnitsOnAMill) {
  for (int32_t code = 0; code <= 14; ++code) {
    const bool want = code == 3 || code == 4 || code == 5 || code == 8 || code > 10;
    EXPECT_EQ(MaterialClassUsesAltUnits(code), want) << code;
  }
  EXPECT_TRUE(MaterialClassUsesAltUnits("12"));
  EXPECT_FALSE(MaterialClassUsesAltUnits("7"));
}

TEST_F(RedoAll, NewMillProcessAdjustments) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{418}, uint8_t(7));
  ResetNewProcessOptions(info);
  EXPECT_EQ(info.get(OpInfoField<uint8_t>{418}), 0);
  EXPECT_EQ(info.get(OpInfoField<int16_t>{419}), 1);
  info.setKind(1);
  ResetNewProcessOptions(info);
  EXPECT_EQ(info.get(OpInfoField<int16_t>{420}), 1);
  info.setKind(5);
  info.set(OpInfoField<uint8_t>{418}, uint8_t(7));
  ResetNewProcessOptions(info);
  EXPECT_EQ(info.get(OpInfoField<uint8_t>{418}), 7);  // kind 5 is left as it is
  info.set(OpInfoField<int32_t>{3238}, 5);
  info.set(OpInfoField<int32_t>{3290}, 6);
  ClearNewProcessFields(info);
  EXPECT_EQ(info.get(OpInfoField<int32_t>{3238}), 0);
  EXPECT_EQ(info.get(OpInfoField<int32_t>{3290}), 0);
}

}  // namespace
