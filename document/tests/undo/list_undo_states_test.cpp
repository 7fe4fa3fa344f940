/*
 * Deletes, edits and moves operations and processes, and changes the tile list, hole data, utility
 * tools and sync chart, then checks what undo and redo give back. Most tests build their data,
 * commit the history so that the set-up is no step, push a state of the kind under test and only
 * then make the change. Undo trades the held state for the live one, so the same step serves redo
 * and a further undo. Operation records live in numbered slots, and a slot stays taken while the
 * list or the history refers to it. Hooks record window refreshes and stand in for the tools and
 * the chart.
 */
#include "document/undo/list_undo_states.h"

#include "undo_fixture.h"
#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using undotest::UndoOpsTest;

std::vector<std::string> gRefreshes;
int gGeoRefreshes = 0;

class ListUndo : public UndoOpsTest {
 protected:
  void SetUp() override {
    UndoOpsTest::SetUp();
    gRefreshes.clear();
    gGeoRefreshes = 0;
    UndoRefreshHooks hooks;
    hooks.refresh = [](const char* name, int32_t a, int32_t) {
      // An entry is the bare name when the first argument is 0, otherwise the name, a space and
      // that argument, as in "InvalTileRect 2". The second argument is not recorded.
      gRefreshes.push_back(std::string(name) + (a ? " " + std::to_string(a) : ""));
    };
    SetUndoRefreshHooks(hooks);
    OpServiceHooks op;
    op.refreshGeoWindow = [] { ++gGeoRefreshes; };
    SetOpServiceHooks(op);
  }

  void TearDown() override {
    // Releasing the table here also covers a test that loaded it and was ended early by a failed
    // assertion.
    ReleaseWGTable();
    UndoOpsTest::TearDown();
  }

  // A slot whose record cannot be read counts as not free.
  static bool SlotFree(int16_t slot) {
    OpRecord r;
    return GetOpSlotRecord(slot, r) && r.isFree();
  }

  // The whole entry has to match, so a call with a nonzero argument is looked up with the number
  // in the name.
  static bool Ran(const std::string& name) {
    return std::find(gRefreshes.begin(), gRefreshes.end(), name) != gRefreshes.end();
  }

  static void MakeProcess(int16_t n, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, Info(0, 1, uint8_t(n)));
  }
};

TEST_F(ListUndo, ADeletedOperationComesBackInItsOwnSlotEveryTime) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, Info(0, 1, uint8_t(op)), 1);
  CommitUndoStates();
  const int16_t slot = GetOpDataIndex(2);
  trOpInfo before;
  GetOpInfo(&before, 2);
  PushUndoState(5);
  KillOp(2);
  EXPECT_EQ(GetOpStatus(2), 0);
  // The first round undoes, redoes and leaves the operation deleted; the second undoes again. Both
  // must bring operation 2 back in the same slot with identical bytes, so a redo may not use up
  // what the step holds.
  for (int round = 0; round < 2; ++round) {
    UndoLastStep();
    ASSERT_EQ(GetOpStatus(2), 2) << round;
    EXPECT_EQ(GetOpDataIndex(2), slot);
    trOpInfo after;
    GetOpInfo(&after, 2);
    EXPECT_EQ(std::memcmp(before.bytes, after.bytes, kOpInfoSize), 0);
    EXPECT_FALSE(SlotFree(slot));
    if (round == 0) {
      RedoNextStep();
      EXPECT_EQ(GetOpStatus(2), 0);
      EXPECT_FALSE(SlotFree(slot));  // the history still refers to it
      std::vector<int16_t> held;
      // After the redo no operation uses the slot, yet the history must still name it, since the
      // next undo needs its record.
      CollectUndoOpSlots(held);
      EXPECT_NE(std::find(held.begin(), held.end(), slot), held.end());
    }
  }
}

TEST_F(ListUndo, AnAbandonedStepReleasesTheSlotsItsActionMade) {
  for (int16_t op = 1; op <= 2; ++op) MakeOp(op, Info(0, 1, uint8_t(op)), 1);
  CommitUndoStates();
  const int16_t old = GetOpDataIndex(1);
  PushUndoState(5);
  SetOpInfo(1, Info(0, 1, 40));  // copied on write into a new slot
  const int16_t made = GetOpDataIndex(1);
  ASSERT_NE(made, old);
  // This deletion belongs to the same step as the edit above, so a single undo has to reverse
  // both.
  KillOp(2);
  UndoLastStep();
  EXPECT_EQ(GetOpDataIndex(1), old);
  EXPECT_FALSE(SlotFree(made));  // redo can still bring it back
  // The new push drops the redo side, which held the last reference to the copied slot, so that
  // slot becomes free. The old slot is in use by operation 1 again and must stay.
  PushUndoState(6);               // another action: the undone step goes
  EXPECT_TRUE(SlotFree(made));
  EXPECT_FALSE(SlotFree(old));
  EXPECT_EQ(GetOpStatus(2), 2);
}

TEST_F(ListUndo, UnderKindFiveARecordMovesOncePerAction) {
  MakeOp(1, Info(0, 1), 1);
  CommitUndoStates();
  const int16_t old = GetOpDataIndex(1);
  PushUndoState(5);
  SetOpInfo(1, Info(0, 1, 2));
  const int16_t first = GetOpDataIndex(1);
  // The first edit moved the record away from the slot the step holds. The second finds it already
  // moved and writes in place, so one action takes one new slot however many edits it makes.
  SetOpInfo(1, Info(0, 1, 3));
  EXPECT_NE(first, old);
  EXPECT_EQ(GetOpDataIndex(1), first);
  UndoLastStep();
  trOpInfo info;
  GetOpInfo(&info, 1);
  // The comparison covers 64 bytes of the record, from offset 100 to 163.
  EXPECT_EQ(std::memcmp(info.bytes + 100, Info(0, 1).bytes + 100, 64), 0);
}

TEST_F(ListUndo, TheTileListValuesAndMarkTravelWithTheList) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, Info(0, 1, uint8_t(op)), 1);
  // Selection, dialog operation, insertion mark and group id are kept beside the list, so each is
  // set before the push and changed after it. The mark, for example, goes from mode 1 at position
  // 2 to mode 2 at position 5 and must follow undo and redo in both directions.
  SetOpTileFlags(2, kOpTileSelected);
  SetDialogOp(3);
  SetOpListInsertion(1, 2);
  SetOpenedFromGroupId(7);
  CommitUndoStates();
  PushUndoState(6);
  MoveOp(2, 9);
  SetDialogOp(0);
  SetOpListInsertion(2, 5);  // an empty slot
  SetOpenedFromGroupId(8);
  UndoLastStep();
  EXPECT_EQ(GetOpStatus(2), 2);
  EXPECT_EQ(GetOpStatus(9), 0);
  EXPECT_EQ(GetOpTileFlags(2), kOpTileSelected);
  EXPECT_EQ(GetCurrentOp(), 2);  // the current operation follows the selection
  EXPECT_EQ(GetDialogOp(), 3);
  EXPECT_EQ(GetOpListInsertionMark().mode, 1);
  EXPECT_EQ(GetOpListInsertionMark().position, 2);
  EXPECT_EQ(GetOpenedFromGroupId(), 7);
  RedoNextStep();
  EXPECT_EQ(GetOpStatus(9), 2);
  EXPECT_EQ(GetOpListInsertionMark().mode, 2);
  EXPECT_EQ(GetOpListInsertionMark().position, 5);
  EXPECT_EQ(GetOpenedFromGroupId(), 8);
}

TEST_F(ListUndo, AnOperationUndoRefreshesItsWindows) {
  MakeOp(1, Info(0, 1), 1);
  CommitUndoStates();
  PushUndoState(5);
  KillOp(1);
  // The deletion itself may cause refreshes, so the records are cleared to leave only those of the
  // undo.
  gRefreshes.clear();
  gGeoRefreshes = 0;
  UndoLastStep();
  for (const char* name : {"UpdateDeleteButton", "UpdateRedoButton", "InvalTileRect 2",
                           "ResetPathCaches", "DrawTileListNeighbours 3", "UpdateCAMPaletteItems"})
    EXPECT_TRUE(Ran(name)) << name;
  EXPECT_GE(gGeoRefreshes, 1);
}

TEST_F(ListUndo, TheListIsThePartsResourceAfterASwap) {
  MakeOp(1, Info(0, 1), 1);
  ASSERT_TRUE(SaveOpList());  // the list is now the part's 'ocel' resource
  CommitUndoStates();
  PushUndoState(5);
  KillOp(1);
  UndoLastStep();
  // The undo must leave the list as a resource handle, because a plain handle is not tied to the
  // part's file. Saving and reopening then shows that the restored operation really reached the
  // file.
  EXPECT_TRUE(IsResourceHandle(GetOpListState().list));
  SaveAndReopen();
  EXPECT_EQ(GetOpStatus(1), 2);
}

TEST_F(ListUndo, TheHoleDataOfTheCurrentGroupTravelsWithTheOperationList) {
  MakeOp(1, Info(0, 1), 1);
  const int16_t group = GetCurrentGroupId();
  PutPartRes("phol", group, "before");
  CommitUndoStates();
  PushUndoState(5);
  KillOp(1);
  // The resource is written directly, without any call to the undo code, so the step has to take
  // the hole data into account by itself when it is undone.
  PutPartRes("phol", group, "after");
  UndoLastStep();
  EXPECT_EQ(PartResBytes("phol", group), "before");
  RedoNextStep();
  EXPECT_EQ(PartResBytes("phol", group), "after");
}

TEST_F(ListUndo, KindTwentySevenLeavesTheOldSlotItsToolpath) {
  MakeOp(1, Info(0, 1), 1);
  const int16_t old = GetOpDataIndex(1);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(0, old, false, 1, 0));
    CFeature f;
    f.set_type(kFeatPoint);
    f.init_attributes();
    f.set_start({1, 2, 3});
    f.set_end({1, 2, 3});
    // Two features are stored so that the count read from the copied path shows that the whole
    // path came across.
    p.append(f);
    p.append(f);
    ASSERT_TRUE(p.close());
  }
  CommitUndoStates();
  PushUndoState(27);
  // Changing the record moves it to a new slot. Under this kind the new slot gets a copy of the
  // toolpath and the old one keeps its own, which undo relies on when it returns the operation to
  // the old slot.
  SetOpInfo(1, Info(0, 1, 9));
  const int16_t made = GetOpDataIndex(1);
  ASSERT_NE(made, old);
  EXPECT_TRUE(StoredPathExists(0, old));
  ASSERT_TRUE(StoredPathExists(0, made));
  CPath copy;
  ASSERT_TRUE(copy.open(0, made));
  EXPECT_EQ(copy.count(), 2);
  // The path is closed before the undo takes the operation off this slot.
  copy.close();
  UndoLastStep();
  EXPECT_EQ(GetOpDataIndex(1), old);
  EXPECT_TRUE(StoredPathExists(0, old));
}

TEST_F(ListUndo, ADeletedProcessComesBackWithItsSelectionState) {
  MakeProcess(1, 1);
  MakeProcess(2, 1);
  SetProcessFlag(2, 2);
  SetCurrentProcess(2);
  CommitUndoStates();
  PushUndoState(7);
  DeleteProcess(2);
  // The flag and the current process are changed after the deletion as well, so undo has to
  // restore them along with the process record.
  SetProcessFlag(2, 0);
  SetCurrentProcess(1);
  EXPECT_EQ(GetProcessStatus(2), 0);
  UndoLastStep();
  EXPECT_EQ(GetProcessStatus(2), 2);
  // Only this bit is compared; other bits of the flag may differ.
  EXPECT_EQ(GetProcessFlag(2) & 2, 2);
  EXPECT_EQ(GetCurrentProcess(), 2);
  EXPECT_EQ(GetProcessTool(2), 1);
  EXPECT_TRUE(Ran("CloseWindowByNumber 68"));
  RedoNextStep();
  EXPECT_EQ(GetProcessStatus(2), 0);
  UndoLastStep();
  EXPECT_EQ(GetProcessStatus(2), 2);
}

TEST_F(ListUndo, AProcessStepUndoneInAnotherWorkgroupReturnsToItsOwn) {
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  // Four more workgroups are made so that number 5 exists to switch to. The process step is taken
  // in workgroup 2 and undone from 5, and must make 2 current again.
  for (int i = 0; i < 4; ++i) NewWorkgroup(&index);
  ASSERT_TRUE(SetCurWG(2));
  MakeProcess(1, 1);
  CommitUndoStates();
  PushUndoState(8);
  MoveProcess(1, 4);
  ASSERT_TRUE(SetCurWG(5));
  UndoLastStep();
  EXPECT_EQ(GetCurWG(), 2);
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessStatus(4), 0);
}

// The utility tools as the tools area keeps them, reduced to one text per set.
std::string gLiveUTools;

// An empty text gives a handle of size 0 and skips the copy. The caller owns the handle.
Handle TextHandle(const std::string& t) {
  Handle h = NewHandle(Size(t.size()));
  if (!t.empty()) std::memcpy(*h, t.data(), t.size());
  return h;
}
std::string HandleText(Handle h) { return h ? std::string(*h, size_t(GetHandleSize(h))) : ""; }

TEST_F(ListUndo, AUtilityToolEditIsUndoneAndRedoneWithTheSnapshot) {
  UToolServiceHooks hooks;
  hooks.buildSnapshot = [](Handle* records, Handle* pool) {
    *records = TextHandle(gLiveUTools);
    *pool = TextHandle("pool");
  };
  hooks.swapSnapshot = [](Handle* records, Handle* pool) {
    // The held text is copied out before its handle is disposed. The live text then goes into a
    // new handle before it is overwritten, so neither version is lost and the step is ready for
    // the opposite direction.
    const std::string held = HandleText(*records);
    DisposeHandle(*records);
    *records = TextHandle(gLiveUTools);
    gLiveUTools = held;
    (void)pool;
  };
  SetUToolServiceHooks(hooks);
  gLiveUTools = "feed at 3";
  CommitUndoStates();
  PushUndoState(18);
  gLiveUTools = "feed at 3, dwell at 7";
  UndoLastStep();
  EXPECT_EQ(gLiveUTools, "feed at 3");
  RedoNextStep();
  EXPECT_EQ(gLiveUTools, "feed at 3, dwell at 7");
  UndoLastStep();
  EXPECT_EQ(gLiveUTools, "feed at 3");
  // This line is reached even when a check fails, because the test uses only EXPECT, which does
  // not return early.
  SetUToolServiceHooks({});
}

}  // namespace

namespace {

std::vector<uint8_t> gChartData;

// The sync chart's data (kind 20) goes back and forth with undo and redo; the size is the copy's
// plus 8 plus 32. Without a chart nothing is held: 40 bytes, and the undo changes nothing.
TEST_F(ListUndo, TheSyncChartsDataIsUndoneAndRedone) {
  // The destructor clears the chart hooks on every way out, including the early return of the
  // ASSERT below.
  struct Restore {
    ~Restore() { SetSyncChartHooks(SyncChartHooks{}); }
  } restore;
  for (bool chart : {true, false}) {
    SCOPED_TRACE(chart);
    ResetUndoManager();
    SyncChartHooks hooks;
    if (chart) {
      hooks.chartExists = [] { return true; };
      hooks.copyData = [](std::vector<uint8_t>& out) { out = gChartData; };
      hooks.swapData = [](std::vector<uint8_t>& held) { gChartData.swap(held); };
    }
    SetSyncChartHooks(hooks);
    // The fixture's refresh hook is kept and only the query is added, which answers true for item
    // 15 of TKIsItemEnabled and false for anything else.
    UndoRefreshHooks refresh = GetUndoRefreshHooks();
    refresh.query = [](const char* name, int32_t a) { return std::string(name) == "TKIsItemEnabled" && a == 15; };
    SetUndoRefreshHooks(refresh);
    gChartData = {4, 5, 6, 7};
    PushUndoState(20);
    ASSERT_TRUE(LatestUndoStep());
    // With a chart the four data bytes give 4 + 8 + 32 = 44; without one the size is 40.
    EXPECT_EQ(LatestUndoStep()->MemorySize(), (chart ? 4 : 0) + 8 + 32);
    gChartData = {1};
    UndoLastStep();
    const std::vector<uint8_t> undone = chart ? std::vector<uint8_t>{4, 5, 6, 7} : std::vector<uint8_t>{1};
    EXPECT_EQ(gChartData, undone);
    RedoNextStep();
    EXPECT_EQ(gChartData, (std::vector<uint8_t>{1}));
  }
}

}  // namespace
