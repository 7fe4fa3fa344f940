/*
 * Presses the CAM palette's items through its handler and calls the functions behind them, with
 * hooks standing in for mouse tracking, undo, stock and plug-in events. A test builds operations
 * and processes, presses an item or calls a function directly, then reads back the operation list,
 * the process slots and the alerts. Undo states and Do-It callbacks write to one shared trace, so
 * their order can be compared as well as their number. The hooks and the palette state are global,
 * so they are reset around each test.
 */
#include "app/cam_palette.h"
#include "plugins/api/api_app_clearers.h"
#include "app/window_helpers.h"

#include "document/tests/opcreate/creation_fixture.h"
#include "document/opcreate/profiler_queries.h"
#include "document/undo_registry.h"
#include "document/op_tile_list_state.h"
#include "document/palette_refresh.h"
#include "geometry/entity_creation.h"
#include "services/plugin_registries.h"

#include <gtest/gtest.h>

namespace {

// Entries stand in the order they happened. Tests that build or press more than once clear it in
// between, so that an expected trace holds one press only.
std::vector<std::string> gTrace;
// The answer of the trackDrawnButton hook. The hook reads it when called, so a test can change it
// after SetUp has installed the hook.
bool gReleaseInside = true;

// The callbacks are registered and cleared by function pointer, so they are plain functions that
// log to the global trace.
void Before(int32_t* op) { gTrace.push_back("before " + std::to_string(*op)); }
void After(int32_t* op) { gTrace.push_back("after " + std::to_string(*op)); }

class CAMPalette : public opcreatetest::CreationTest {
 protected:
  // The base fixture is set up first, so that the hooks installed here are the ones in force when
  // the test starts. The palette state is replaced as a whole, since a machine type set by one
  // test would change which presses the next one accepts.
  void SetUp() override {
    CreationTest::SetUp();
    gTrace.clear();
    gReleaseInside = true;
    ResetPluginRegistries();
    CAMPaletteHooks hooks;
    hooks.trackDrawnButton = [](int16_t) { return gReleaseInside; };
    SetCAMPaletteHooks(hooks);
    // Without a stock box hook a run is not refused for its stock. Tests about the stock install
    // their own.
    SetStockFitHooks(StockFitHooks{});
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gTrace.push_back("undo " + std::to_string(kind)); };
    SetUndoCommandHooks(undo);
    GetCAMPalette() = CAMPaletteState{};
  }
  // Hooks outlive the test object, so they are emptied here, before the base fixture goes down.
  void TearDown() override {
    ResetPluginRegistries();
    SetCAMPaletteHooks(CAMPaletteHooks{});
    SetUndoCommandHooks(UndoCommandHooks{});
    SetStockFitHooks(StockFitHooks{});
    CreationTest::TearDown();
  }
  // The blank event is enough because hooks answer the questions about the mouse: where the button
  // was released, whether it was a double click and where a tile was dragged.
  static void Press(int16_t item) {
    EventRecord e{};
    HandleCAMPaletteItem(item, &e, false);
  }
};

TEST_F(CAMPalette, OnlyAnInsertionMarkMakesTheCreationOneStepWithTheMove) {
  // A mark refused (mode 2 on a taken number) is no mark: its position -1 is not a place.
  struct Case {
    int16_t mode, position;
    bool grouped;
  };
  const Case cases[] = {{2, 3, false}, {1, 2, true}, {0, 0, false}};
  for (const Case& c : cases) {
    // The press of the round before added to the three operations, so numbers up to 8 are cleared
    // and the tile model is reset before the same three are made again.
    for (int16_t op = 1; op <= 8; ++op) KillOp(op);
    ResetOpTileModel();
    for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, 500);
    MakeProcess(1);
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gTrace.push_back("undo " + std::to_string(kind)); };
    // SetUp leaves this hook empty, which is why the other tests' traces hold undo entries without
    // a begin.
    undo.beginMultipleUndo = [] { gTrace.push_back("begin"); };
    SetUndoCommandHooks(undo);
    // Cleared after the operations are built, so the first entry belongs to the press.
    gTrace.clear();
    SetOpListInsertion(c.mode, c.position);
    Press(1);
    ASSERT_FALSE(gTrace.empty());
    // The group must be opened before the first undo state is pushed, so the first entry decides.
    // Only mode 1 at position 2 gives begin there.
    EXPECT_EQ(gTrace.front() == "begin", c.grouped) << c.mode << " " << c.position;
  }
}

// Operation 2 is selected, yet the new one becomes 4 and not 2 or 3: the first button drops the
// selection before it creates. The whole run pushes a single undo state.
TEST_F(CAMPalette, FirstButtonAppendsAfterTheLastOperation) {
  for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, 500);
  MakeProcess(1);
  SelectOnly({2});
  Press(1);
  EXPECT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(GetOpProcessItem(4), GetProcessItem(1));
  EXPECT_FALSE(IsOpTileSelected(2));
  EXPECT_EQ(GetDoItItem(), 1);
  EXPECT_FALSE(IsDoItBusy());
  EXPECT_EQ(gTrace, (std::vector<std::string>{"undo 5"}));
}

// The old operations carry process item 90, which tells them from the new one. With 3 selected the
// new operation takes number 3, and the old 3 is found again as 4 by its 90.
TEST_F(CAMPalette, SecondButtonInsertsBeforeTheFirstSelectedOperation) {
  for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, 500, 90);
  MakeProcess(1);
  SelectOnly({3});
  Press(2);
  EXPECT_EQ(GetOpProcessItem(3), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(4), 90);  // the old third one moved on
  EXPECT_EQ(ExistingOps().size(), 4u);
}

// A callback is registered so that the empty trace proves two things: no phase-zero callback ran
// and no undo state was pushed.
TEST_F(CAMPalette, ReleasingOutsideDoesNothing) {
  MakeProcess(1);
  qv_SetDoItButtonCallBack(0, Before);
  gReleaseInside = false;
  Press(1);
  EXPECT_TRUE(ExistingOps().empty());
  EXPECT_TRUE(gTrace.empty());
}

// Event 38 asks the plug-ins before a run, with code 103 for the first button and 104 for the
// second. An answer of 1 ends the press with no callback, no undo state and no operation, and the
// busy flag must be down again.
TEST_F(CAMPalette, AVetoStopsBeforeThePhaseZeroCallbacks) {
  MakeProcess(1);
  qv_SetDoItButtonCallBack(0, Before);
  // Static because the hook is a lambda without captures and can reach only static or global data.
  static int32_t vetoCode = 0;
  for (int32_t code : {103, 104}) {
    vetoCode = code;
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.callEventCallbacks = [](int32_t event, int32_t c, int32_t, int32_t* answer) {
      if (event == 38 && c == vetoCode && answer) *answer = 1;
      return true;
    };
    SetOpServiceHooks(hooks);
    Press(code == 103 ? 1 : 2);
    EXPECT_TRUE(gTrace.empty()) << code;
    EXPECT_TRUE(ExistingOps().empty());
    EXPECT_FALSE(IsDoItBusy());
  }
}

// Only phases 0 and 1 exist; any use of phase 2 here answers -1. Setting the same callback twice
// reports success both times, but it runs once per press, and one clear removes it. The callback
// of phase 1 stays registered through the second press.
TEST_F(CAMPalette, DoItCallbacksBracketTheRunOnce) {
  MakeOp(1, Info(0, 1), 1, 500);
  MakeProcess(1);
  EXPECT_EQ(qv_SetDoItButtonCallBack(0, Before), 0);
  EXPECT_EQ(qv_SetDoItButtonCallBack(0, Before), 0);
  EXPECT_EQ(qv_SetDoItButtonCallBack(1, After), 0);
  EXPECT_EQ(qv_SetDoItButtonCallBack(2, After), -1);
  EXPECT_EQ(qv_ClearDoItButtonCallBack(2, After), -1);
  SelectOnly({1});
  Press(2);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"before 1", "undo 5", "after 1"}));
  EXPECT_EQ(qv_ClearDoItButtonCallBack(0, Before), 0);
  gTrace.clear();
  Press(2);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"undo 5", "after 1"}));
}

// Do It has the synchronisation chart lay out the operations it made before the phase-1
// callbacks run.
TEST_F(CAMPalette, TheChartSeesTheNewOperationsBeforeThePhaseOneCallbacks) {
  MakeOp(1, Info(0, 1), 1, 500);
  MakeProcess(1);
  // The fixture's own SetUp and TearDown leave these hooks alone, so the test saves them, changes
  // one member of a copy and puts them back itself.
  const PaletteRefreshHooks saved = GetPaletteRefreshHooks();
  PaletteRefreshHooks refresh = saved;
  // Logs how many operations exist at the moment of the call. The entry chart 2 means the new
  // operation already stood beside the one made at the start.
  refresh.updateSyncWindow = [] { gTrace.push_back("chart " + std::to_string(ExistingOps().size())); };
  SetPaletteRefreshHooks(refresh);
  ASSERT_EQ(qv_SetDoItButtonCallBack(1, After), 0);
  SelectOnly({1});
  Press(2);
  SetPaletteRefreshHooks(saved);
  EXPECT_EQ(qv_ClearDoItButtonCallBack(1, After), 0);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"undo 5", "chart 2", "after 1"}));
}

// The first box measures 1 by 1 by 0 and is refused; the second measures 1 by 1 by 1 and passes.
// Silent mode changes only the alert: the run is refused either way, but the alert count rises by
// one and then stays there.
TEST_F(CAMPalette, AFlatStockBoxRefusesTheRun) {
  MakeProcess(1);
  StockFitHooks stock;
  stock.stockBoxOfCS = [](int16_t, CBox3d* box) {
    *box = CBox3d{{1, 1, 1}, {0, 0, 1}};  // no height
    return true;
  };
  SetStockFitHooks(stock);
  qvi_SetSilent(0);
  const size_t before = Alerts().size();
  EXPECT_FALSE(CreateOpsForCurrentGroup(false, true));
  EXPECT_EQ(Alerts().size(), before + 1);
  qvi_SetSilent(1);
  EXPECT_FALSE(CreateOpsForCurrentGroup(false, true));
  EXPECT_EQ(Alerts().size(), before + 1);
  EXPECT_TRUE(ExistingOps().empty());
  stock.stockBoxOfCS = [](int16_t, CBox3d* box) {
    *box = CBox3d{{1, 1, 1}, {0, 0, 0}};
    return true;
  };
  SetStockFitHooks(stock);
  EXPECT_TRUE(CreateOpsForCurrentGroup(false, true));
  EXPECT_EQ(ExistingOps().size(), 1u);
}

// Both runs use the same process and tool. The only thing changed between them is that
// isToolCenter now answers true, which turns the refusal and its alert into a successful run.
TEST_F(CAMPalette, FormToolContoursNeedToolCentreProgramming) {
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getToolKind = [](int32_t) { return 215; };
  SetOpServiceHooks(ops);
  trOpInfo info = Info(1, 0);
  info.bytes[720] = 1;
  info.set(OpInfoLathe::kChained, uint8_t(0));
  // The slot is filled by hand because the process needs a tool and this altered info. The slot
  // has to exist before its status, tool and info are set.
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 5);
  SetProcessOpInfo(1, info);
  qvi_SetSilent(0);
  const size_t before = Alerts().size();
  EXPECT_FALSE(CreateOpsForCurrentGroup(false, true));
  EXPECT_EQ(Alerts().size(), before + 1);
  ProfilerQueryHooks profiler;
  profiler.isToolCenter = [] { return true; };
  SetProfilerQueryHooks(profiler);
  EXPECT_TRUE(CreateOpsForCurrentGroup(false, true));
  // The fixture's own TearDown does not touch the profiler hooks, so they are emptied here.
  SetProfilerQueryHooks(ProfilerQueryHooks{});
}

TEST_F(CAMPalette, TheElapsedTimeIsShownOnlyWhenNotSilent) {
  static std::string shown;
  shown = "none";
  CAMPaletteHooks hooks;
  hooks.showElapsedTime = [](const char* text) { shown = text; };
  // This replaces the hooks of SetUp, button tracking included. The test can do so because it
  // calls the creation directly and presses nothing.
  SetCAMPaletteHooks(hooks);
  CreateOpsForCurrentGroup(false, true);
  EXPECT_EQ(shown, "none");
  qvi_SetSilent(0);
  CreateOpsForCurrentGroup(false, true);
  // The last digit of the seconds is left open, so a run of up to nine seconds still matches.
  EXPECT_NE(shown.find("00:00:0"), std::string::npos);
  // The time is counted in sixtieths of a second: 216000 is one hour, 3600 * 2 two minutes and 60
  // * 3 three seconds.
  EXPECT_EQ(ElapsedTimeText(216000 + 3600 * 2 + 60 * 3), "01:02:03");
}

// Both processes start with speed 400 and entry feed 1, but only tool 7 reports kind 10. Its feed
// becomes 400 / 20 = 20, while the process with tool 8 keeps its 1.
TEST_F(CAMPalette, TapFeedsFollowSpindleSpeedAndThread) {
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getToolKind = [](int32_t tool) { return tool == 7 ? 10 : 1; };
  hooks.getMTlThreadPitch = [](int32_t) { return 20.0; };
  SetOpServiceHooks(hooks);
  for (int16_t n : {1, 2}) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpindleSpeed, 400.0);
    info.set(OpInfoDrill::kEntryFeed, 1.0);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, n == 1 ? 7 : 8);
    SetProcessOpInfo(n, info);
  }
  UpdateTapFeeds();
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  EXPECT_DOUBLE_EQ(info.get(OpInfoDrill::kEntryFeed), 20.0);  // inch: speed / threads per inch
  GetProcessOpInfo(&info, 2);
  EXPECT_DOUBLE_EQ(info.get(OpInfoDrill::kEntryFeed), 1.0);
}

// The first press makes one operation per process. After the reopening, the selected operations
// come from the processes of the opened group, so the second button makes them again in place: the
// list is still 1 and 2, and what was customised on operation 2 is kept.
TEST_F(CAMPalette, PressingDoItCreatesAndRegeneratesAcrossSaveAndReopen) {
  MakeProcess(1, 3, 1.5);
  MakeProcess(2, 3, 4.5);
  SetProcessCustomDataEx(2, "S", 2, "p2");
  Press(1);
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  const int16_t group = GetOpProcessID(1);
  CustomiseOp(2);

  // A fatal assertion inside the helper would only leave the helper; this wrapper makes it end the
  // test too.
  ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
  ResetOpTileModel();
  // Opening an operation's group brings back its processes and selects its operations.
  OpenProcessGroup(group);
  SelectOnly({1, 2});
  Press(2);
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(GetOpProcessItem(1), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(2), GetProcessItem(2));
  ExpectCarried(2, 5.5, "p2");
}

// The hook only counts and assigns nothing, so the slot stays free until the loop fills the list.
// With no free slot left, the second press must not reach the hook.
TEST_F(CAMPalette, ADoubleClickWithEveryProcessInUseDoesNothing) {
  static int drops = 0;
  drops = 0;
  CAMPaletteHooks hooks;
  hooks.isDoubleClick = [](const EventRecord*) { return true; };
  hooks.assignDroppedTile = [](int16_t, bool, bool, int16_t) { ++drops; };
  SetCAMPaletteHooks(hooks);
  Press(3);
  EXPECT_EQ(drops, 1);  // the first free slot
  for (int16_t n = 1; n <= kMaxProcesses; ++n) MakeProcess(n);
  Press(3);
  EXPECT_EQ(drops, 1);
}

// Each assignment sends event 24 and pushes undo state 7. Event 7, which goes with the opening
// dialog, follows only when the process is not inserted and dialogs are not suppressed.
TEST_F(CAMPalette, CustomProcessAssignmentTellsThePluginsAndCanInsert) {
  static std::vector<std::pair<int32_t, int32_t>> events;
  events.clear();
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.callEventCallbacks = [](int32_t e, int32_t a, int32_t, int32_t*) {
    if (e == 24 || e == 7) events.push_back({e, a});
    return true;
  };
  SetOpServiceHooks(hooks);
  MakeProcess(2);
  MakeProcess(3);
  const int16_t item3 = GetProcessItem(3);
  EXPECT_TRUE(AssignCustomProcess(0, 2, true));
  EXPECT_EQ(GetProcessItem(4), item3);  // the following processes moved down
  // Set to -1 after the insertion, so that the 4 checked below can only come from the next call.
  gLastOpenedProcess = -1;
  EXPECT_TRUE(AssignCustomProcess(0, 4, false));
  EXPECT_EQ(events, (std::vector<std::pair<int32_t, int32_t>>{{24, 2}, {24, 4}, {7, 4}}));
  // The shell knows whose dialog opened: the actions palette, Delete and a machine change close
  // it and tell the plug-ins.
  EXPECT_EQ(gLastOpenedProcess, 4);
  gLastOpenedProcess = -1;
  EXPECT_EQ(gTrace, (std::vector<std::string>{"undo 7", "undo 7"}));
  SetDialogSuppression(true);
  events.clear();
  AssignCustomProcess(0, 4, false);
  EXPECT_EQ(events, (std::vector<std::pair<int32_t, int32_t>>{{24, 4}}));
  SetDialogSuppression(false);
  // Only empty slots are filled. Inserting must then fail, because the processes below have no
  // slot to move into.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) == 0) MakeProcess(n);
  EXPECT_FALSE(AssignCustomProcess(0, 5, true));  // the list is full
}

// Event 27 names the process whose dialog closes, here 3, and must come before the event 24 of the
// newly assigned slot. It is sent only when a dialog is open and the slot is already in use.
TEST_F(CAMPalette, AssigningAUsedSlotClosesTheOpenProcessDialogFirst) {
  static std::vector<std::pair<int32_t, int32_t>> events;
  static bool dialogsOpen = false;
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.callEventCallbacks = [](int32_t e, int32_t a, int32_t, int32_t*) {
    if (e == 27 || e == 24) events.push_back({e, a});
    return true;
  };
  hooks.processDialogsOpen = [] { return dialogsOpen; };
  SetOpServiceHooks(hooks);
  MakeProcess(2);
  MakeProcess(3);
  struct Case {
    bool open;
    int16_t slot;
    std::vector<std::pair<int32_t, int32_t>> want;
  };
  const Case cases[] = {
      {true, 2, {{27, 3}, {24, 2}}},  // process 3's dialog was open
      {false, 2, {{24, 2}}},          // no dialog open: nothing to close
      {true, 7, {{24, 7}}},           // a free slot: no current process changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    events.clear();
    dialogsOpen = c.open;
    // Set in each round, so that every case starts with process 3 as the last dialog.
    SetLastDialogProcess(3);
    EXPECT_TRUE(AssignCustomProcess(0, c.slot, false));
    EXPECT_EQ(events, c.want);
  }
}

TEST_F(CAMPalette, FreeAndSelectedProcessSlots) {
  EXPECT_EQ(FindFreeProcessSlot(), 1);
  MakeProcess(1);
  EXPECT_EQ(FindFreeProcessSlot(), 2);
  EXPECT_EQ(FirstSelectedProcess(), -1);
  // Slot 4 has no process here; the flag alone is enough for it to be found.
  SetProcessFlag(4, 2);
  EXPECT_EQ(FirstSelectedProcess(), 4);
}

// The row and the insert flag come from the drag hook, the tile number from the item pressed: item
// 5 gives tile 3. With machine type 1, item 7 must not reach the drop hook.
TEST_F(CAMPalette, DroppedTilesGoToTheRowTheDragGives) {
  static std::vector<int16_t> drops;
  drops.clear();
  CAMPaletteHooks hooks;
  hooks.trackTileDrag = [](int16_t, const EventRecord*, bool* insert) {
    *insert = true;
    return int16_t(4);
  };
  hooks.assignDroppedTile = [](int16_t row, bool insert, bool, int16_t tile) {
    drops.insert(drops.end(), {row, int16_t(insert), tile});
  };
  SetCAMPaletteHooks(hooks);
  Press(5);
  EXPECT_EQ(drops, (std::vector<int16_t>{4, 1, 3}));
  drops.clear();
  GetCAMPalette().machineType = 1;
  Press(7);  // lathe without utility capabilities
  EXPECT_TRUE(drops.empty());
}

}  // namespace

namespace {

int32_t gEvents27 = 0;
int32_t gEvent27Process = 0;
// Keeps the last process number as well as the count, since the test needs to know which process
// the single event named.
int32_t CountEvent27(int32_t process, int64_t) {
  ++gEvents27;
  gEvent27Process = process;
  return 0;
}

TEST_F(CAMPalette, AMachineTypeResetRetypesProcessesWithAToolAndDeletesTheOthers) {
  // 1: status 1 with a tool (re-typed), 2: complete (deleted), 3: status 1 without a tool
  // (deleted), 4: status 1 with a tool (re-typed).
  MakeProcess(1);
  SetProcessStatus(1, 1);
  MakeProcess(2);
  MakeProcess(3);
  SetProcessStatus(3, 1);
  SetProcessTool(3, -1);
  MakeProcess(4);
  SetProcessStatus(4, 1);
  // Process 2 is one of those the reset deletes. The event must still name it, and afterwards no
  // process is current.
  SetCurrentProcess(2);
  GetCAMPalette().machineType = 1;
  gEvents27 = 0;
  ASSERT_TRUE(AddEventCallback(27, CountEvent27));
  ResetPaletteProcesses();
  // Taken out right after the reset, so that later events do not reach the counter.
  RemoveEventCallback(27, CountEvent27);
  EXPECT_EQ(gEvents27, 1);
  EXPECT_EQ(gEvent27Process, 2);
  EXPECT_EQ(GetCurrentProcess(), -1);
  EXPECT_NE(GetProcessStatus(1), 0);
  EXPECT_NE(GetProcessStatus(4), 0);
  EXPECT_EQ(GetProcessStatus(2), 0);
  EXPECT_EQ(GetProcessStatus(3), 0);
  EXPECT_EQ(GetProcessMachineType(1), 1);
  EXPECT_EQ(GetProcessMachineType(4), 1);
}

}  // namespace
