// Redo all: when it may run, the plug-in events around it, the status values it reports, the
// groups it walks (children through their parents), and the small operation commands beside it.
#include "app/redo_all.h"
#include "tools/material/speeds_feeds.h"
#include "app/part_document_wiring.h"
#include "plugins/api/file/process_file_exports.h"
#include "plugins/api/qv_plugin.h"

#include "app/cam_palette.h"
#include "app/api_ops_wiring.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "plugins/api/oplist/op_relations_api.h"
#include "document/proc_group_queue.h"
#include "post/run/posting_bridge.h"
#include "app/tests/test_dialog.h"
#include "document/op_kinds.h"
#include "document/op_path_transforms.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "app/tile_lists.h"
#include "app/selection_buttons.h"
#include "app/window_helpers.h"
#include "document/op_kinds.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/process_errors.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "platform/modules.h"
#include "plugins/api/custom/custom_data_api.h"
#include "services/ticks.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "document/undo_registry.h"

#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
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
    // The actions palette (window 2) with its CAM palette button, item 4, on.
    kvtest::OpenTestDialog(2, kvtest::TestItems(8));
    TKInitCheck(true, 1, 2, 4, 0);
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
    FlushEvents(everyEvent, 0);
    QDShutdown();  // the event manager's screen, made by the stop poll's first look
    SetUndoCommandHooks(UndoCommandHooks{});
    SetOpKindHooks({});
    TKCloseDialog(2);
    if (gWindowTable[2].itemRecords) DisposeHandle(gWindowTable[2].itemRecords);
    gWindowTable[2].itemRecords = nullptr;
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
  TKSetItemValue(2, 4, 0, true);
  EXPECT_FALSE(RedoAllOperations(false));
  EXPECT_TRUE(gCalls.empty());
  TKSetItemValue(2, 4, 1, true);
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

// The same with the relation a plug-in stores: operation 1 the parent, 2 its child.
TEST_F(RedoAll, AStoredRelationMakesTheChildFollowItsParent) {
  MakeTwoGroups();
  const ProcGroupQueueHooks queue = GetProcGroupQueueHooks();
  const PostBridgeHooks bridge = GetPostBridgeHooks();
  WireOpListApi();
  ASSERT_EQ(qv_SetOpRelationData(1, 1, 5), 0);
  ASSERT_EQ(qv_SetOpRelationData(2, 2, 5), 0);
  gCalls.clear();
  EXPECT_TRUE(RedoAllOperations(false));
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "event 0 2 status 1/1"), 0);
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "event 0 1 status 1/1"), 1);
  EXPECT_EQ(GetOpStatus(2), 2);
  SetProcGroupQueueHooks(queue);
  SetPostBridgeHooks(bridge);
}

// The operation lists' test plug-in, loaded as the program loads it, hears the run: event 0 for
// every operation the walk takes (a child is not taken: it is selected with its parent), and
// event 1 for each custom operation after its group was made again, a child right after its
// parent, before the operations that come after the parent in the walk.
TEST_F(RedoAll, APlugInHearsAChildRightAfterItsParent) {
  MakeTwoGroups();
  const ProcGroupQueueHooks queue = GetProcGroupQueueHooks();
  const PostBridgeHooks bridge = GetPostBridgeHooks();
  WireOpListApi();
  OpServiceHooks s = GetOpServiceHooks();
  s.callEventCallbacks = nullptr;  // the program's own event lists, where the plug-in registers
  SetOpServiceHooks(s);
  const std::string answers = dir_ + "redo_answers.txt";
  setenv("KV_PLUGIN_RECORD", answers.c_str(), 1);
  ModuleRef module = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + "oplist_probe.so");
  ASSERT_NE(module, nullptr) << LastModuleError();
  auto init = ModuleEntry<int32_t (*)(char*)>(module, "init_plugin");
  ASSERT_NE(init, nullptr);
  char title[256] = {};
  ASSERT_EQ(init(title), 0);
  // Operation 1 (first group) is the parent of operation 3 (second group); all three are the
  // plug-in's own kind.
  for (const int16_t op : {1, 2, 3}) ASSERT_EQ(qv_SetOpCustomName(op, "KV_PROBE_T"), 0);
  ASSERT_EQ(qv_SetOpRelationData(1, 1, 5), 0);
  ASSERT_EQ(qv_SetOpRelationData(3, 2, 5), 0);
  EXPECT_TRUE(RedoAllOperations(false));
  ClearEventCallbacks();
  FreeModule(module);
  unsetenv("KV_PLUGIN_RECORD");
  std::ifstream in(answers);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The first group's pass: the parent and the other operation are taken, then the custom
  // operations hear event 1 with the child right after its parent. Made again from their
  // processes, the operations keep none of the blocks set on them here, so the second group's
  // pass finds operation 3 related to nothing and takes it as an operation of its own.
  EXPECT_EQ(lines, (std::vector<std::string>{"event0=1", "event0=2", "event1=1", "event1=3", "event1=2",
                                             "event0=3", "event1=3"}));
  int32_t kind = -1, id = -1;
  EXPECT_EQ(qv_GetOpRelationData(1, &kind, &id), 0);
  EXPECT_EQ(kind, 0) << "the regenerated parent holds no relation";
  SetProcGroupQueueHooks(queue);
  SetPostBridgeHooks(bridge);
}

// A plug-in's selection shows the operation list (item 4 of the actions palette) when hidden.
TEST_F(RedoAll, SelectingAnOperationShowsTheOperationList) {
  MakeTwoGroups();
  WireApiOpCreation();
  TKSetItemValue(2, 4, 0, true);
  EXPECT_EQ(qv_SelectOp(3), 0);
  EXPECT_NE(TKGetItemValue(2, 4), 0);
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_EQ(qv_SelectOp(9), -1);
  SetOpListShellHooks(OpListShellHooks{});
}

// A plug-in's refresh of the processes from the selection reaches the current mill process's
// dialog tabs by its kind (a five-axis surface process also calls its named callback) and then
// the process dialog's items; a lathe process's tabs are not told.
TEST_F(RedoAll, APlugInsSelectionRefreshReachesTheProcessDialog) {
  const SelectionButtonHooks saved = GetSelectionButtonHooks();
  SelectionButtonHooks h = saved;
  h.refreshProcessTab = [](ProcessTab tab) {
    gCalls.push_back("tab " + std::to_string(int32_t(tab)));
    return true;
  };
  h.updateProcDlogItems = [] { gCalls.push_back("items"); };
  SetSelectionButtonHooks(h);
  WireApiOpCreation();
  ASSERT_EQ(qv_AddNamedCallback("cbSelChange5AxisDrill", [] { gCalls.push_back("five-axis"); }), 0);
  struct Case {
    int32_t machine, kind;
    const char* name;
    std::vector<std::string> calls;
  };
  const std::string mill = "tab " + std::to_string(int32_t(ProcessTab::kMillFeature));
  const std::string pocket = "tab " + std::to_string(int32_t(ProcessTab::kPocketMain));
  const Case cases[] = {
      {0, 2, "", {mill, pocket, "items"}},
      {0, 4, "ZA-5RORI", {mill, "five-axis", "items"}},
      {0, 4, "", {mill, "items"}},
      {1, 2, "", {"items"}},
  };
  for (const Case& c : cases) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    info.setCustomName(c.name);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
    gCalls.clear();
    EXPECT_EQ(qv_UpdateProcessesFromSelection(), 0);
    EXPECT_EQ(gCalls, c.calls) << c.machine << "/" << c.kind << " " << c.name;
  }
  qv_RemoveNamedCallback("cbSelChange5AxisDrill");
  SetOpListShellHooks(OpListShellHooks{});
  SetSelectionButtonHooks(saved);
}

TEST_F(RedoAll, TheGroupsAreCollectedOnceInTheOrderOfTheirFirstOperation) {
  MakeTwoGroups();
  const int16_t a = GetOpProcessID(1), b = GetOpProcessID(3);
  std::vector<int16_t> groups{77, 78};  // what the list held before is dropped
  CollectOpProcesses(groups);
  EXPECT_EQ(groups, (std::vector<int16_t>{a, b}));
  // The first operation now belongs to the second group: that group comes first.
  SetOpProcessID(1, b);
  CollectOpProcesses(groups);
  EXPECT_EQ(groups, (std::vector<int16_t>{b, a}));
  KillOp(1);
  KillOp(2);
  CollectOpProcesses(groups);
  EXPECT_EQ(groups, (std::vector<int16_t>{b}));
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

// The reversals: the flag each one flips, where it applies, and the shell's repaint after it.
class Reversal : public RedoAll {
 protected:
  void SetUp() override {
    RedoAll::SetUp();
    MakeTwoGroups();
    OpServiceHooks s = GetOpServiceHooks();
    s.refreshGeoWindow = [] { gCalls.push_back("repaint"); };
    s.setRenderCurrent = [](int16_t slot) { gCalls.push_back("render " + std::to_string(slot)); };
    SetOpServiceHooks(s);
    OpCommandShellHooks shell;
    shell.dropCachedPaths = [](int16_t op) { gCalls.push_back("drop " + std::to_string(op)); };
    SetOpCommandShellHooks(shell);
    InstallOpCommandHooks();
    gCalls.clear();
  }
  void TearDown() override {
    SetOpCommandShellHooks({});
    SetOpPathTransformHooks({});
    RedoAll::TearDown();
  }
  static std::string ShellCalls() {
    std::string out;
    for (const std::string& c : gCalls)
      if (c.rfind("repaint", 0) == 0 || c.rfind("render", 0) == 0 || c.rfind("drop", 0) == 0) out += c + ";";
    return out;
  }
};

TEST_F(Reversal, EachReversalFlipsItsOwnFlagAndRepaints) {
  const struct {
    bool hv;
    int bit, other;
  } cases[] = {{false, OpInfoMill::kModReversed, OpInfoMill::kModReordered},
               {true, OpInfoMill::kModReordered, OpInfoMill::kModReversed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hv ? "levels" : "whole path");
    for (bool want : {true, false}) {  // twice: the flag flips back
      gCalls.clear();
      EXPECT_TRUE(c.hv ? ReverseOpToolpathHV(2) : ReverseOpToolpath(2));
      EXPECT_EQ(TestOpInfoBit(2, c.bit), want);
      EXPECT_FALSE(TestOpInfoBit(2, c.other));
      // Last of all (after what moving the path to a fresh slot repaints): repainted, its cached
      // paths dropped, and the render of its data slot out of date.
      const std::string tail = "repaint;drop 2;render " + std::to_string(GetOpDataIndex(2)) + ";";
      const std::string calls = ShellCalls();
      ASSERT_GE(calls.size(), tail.size()) << calls;
      EXPECT_EQ(calls.substr(calls.size() - tail.size()), tail) << calls;
      EXPECT_EQ(calls.find("drop"), calls.rfind("drop")) << calls;
    }
  }
}

TEST_F(Reversal, NothingHappensWhereAReversalDoesNotApply) {
  // No operation 9; level-wise reversal only for mill contours (kind 1) and pockets (kind 2).
  EXPECT_FALSE(ReverseOpToolpath(9));
  EXPECT_FALSE(ReverseOpToolpathHV(9));
  trOpInfo info;
  GetOpInfo(&info, 3);
  info.setKind(0);
  SetOpInfo(3, info);
  gCalls.clear();
  EXPECT_FALSE(ReverseOpToolpathHV(3));
  EXPECT_FALSE(TestOpInfoBit(3, OpInfoMill::kModReordered));
  EXPECT_EQ(ShellCalls(), "");
  // The whole-path reversal applies to a drilling too.
  EXPECT_TRUE(ReverseOpToolpath(3));
  EXPECT_TRUE(TestOpInfoBit(3, OpInfoMill::kModReversed));
}

// What redo all shows around each group: the CAM palette's caption, the hole wizard of a group
// with stored hole data, the palette's machine type on a live-tooling machine, the elapsed time.
uint32_t gTicks = 0;
uint32_t Ticks() { return gTicks; }
bool gLive = false;

class RedoAllShell : public RedoAll {
 protected:
  void SetUp() override {
    RedoAll::SetUp();
    MakeTwoGroups();
    gTicks = 1000;
    SetTickSource(Ticks);
    gLive = false;
    OpServiceHooks s = GetOpServiceHooks();
    s.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      if (event == 38 && a == 102) {
        // Each group's creation run takes 1 h 2 min 3 s.
        gTicks += 3723 * 60;
        gCalls.push_back("create, palette " + std::to_string(GetCAMPalette().machineType));
      }
      return false;
    };
    SetOpServiceHooks(s);
    OpCommandShellHooks shell;
    shell.setRedoCaption = [](bool busy) { gCalls.push_back(busy ? "caption busy" : "caption own"); };
    shell.refreshHoleWizards = [] { gCalls.push_back("wizards"); };
    shell.closeHoleWizard = [](int32_t w) { gCalls.push_back("close wizard " + std::to_string(w)); };
    SetOpCommandShellHooks(shell);
    CAMPaletteHooks cam;
    cam.showElapsedTime = [](const char* text) { gCalls.push_back(std::string("elapsed ") + text); };
    SetCAMPaletteHooks(cam);
    MachineDefHooks m = GetMachineDefHooks();
    m.hasLiveTooling = [] { return gLive; };
    SetMachineDefHooks(m);
    GetCAMPalette().machineType = 0;
    gCalls.clear();
  }
  void TearDown() override {
    SetOpCommandShellHooks({});
    SetCAMPaletteHooks({});
    SetTickSource(nullptr);
    GetCAMPalette().machineType = 0;
    qvi_SetSilent(1);
    RedoAll::TearDown();
  }
  // Only the calls this fixture records.
  static std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (const std::string& c : gCalls)
      if (c.rfind("event", 0) != 0 && c.rfind("undo", 0) != 0) out.push_back(c);
    return out;
  }
};

TEST_F(RedoAllShell, AGroupWithHoleDataClosesTheWizardBeforeItIsCreatedAgain) {
  // Hole data stored for the second group only (operation 3's).
  PutPartRes("phol", GetOpProcessID(3), "hole data");
  ASSERT_TRUE(RedoAllOperations(false));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"caption busy", "create, palette 0", "caption busy", "wizards",
                                               "close wizard 0", "create, palette 0", "caption own"}));
}

TEST_F(RedoAllShell, OnALiveToolingMachineThePaletteFollowsTheOperationsKind) {
  // Operation 3 is a lathe operation of a mill-turn part.
  trOpInfo info;
  GetOpInfo(&info, 3);
  info.setMachineType(1);
  SetOpInfo(3, info);
  ASSERT_EQ(GetOpMachineType(3), 1);
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live tooling" : "mill");
    gLive = live;
    GetCAMPalette().machineType = 0;
    gCalls.clear();
    ASSERT_TRUE(RedoAllOperations(false));
    std::vector<std::string> creates;
    for (const std::string& c : gCalls)
      if (c.rfind("create", 0) == 0) creates.push_back(c);
    EXPECT_EQ(creates, (std::vector<std::string>{"create, palette 0",
                                                 live ? "create, palette 1" : "create, palette 0"}));
    // Redoing regenerated operation 3 from its (mill) process: make it a lathe one again.
    GetOpInfo(&info, 3);
    info.setMachineType(1);
    SetOpInfo(3, info);
  }
}

TEST_F(RedoAllShell, TheElapsedTimeIsShownUnlessSilent) {
  ASSERT_TRUE(RedoAllOperations(false));
  for (const std::string& c : gCalls) EXPECT_EQ(c.rfind("elapsed", 0), std::string::npos) << c;
  qvi_SetSilent(0);
  gCalls.clear();
  ASSERT_TRUE(RedoAllOperations(false));
  // Two groups of 1:02:03 each, shown once after the last group, before the caption comes back.
  const std::vector<std::string> shown = Shown();
  ASSERT_GE(shown.size(), 2u);
  ASSERT_EQ(shown[shown.size() - 2].rfind("elapsed ", 0), 0u) << ::testing::PrintToString(shown);
  const std::string text = shown[shown.size() - 2];
  EXPECT_EQ(text.substr(text.size() - 8), "02:04:06");
  EXPECT_EQ(shown.back(), "caption own");
}

// The small operation commands.
std::vector<std::string> gShell;
uint8_t gFollow = 0;

class OpCommands : public RedoAll {
 protected:
  void SetUp() override {
    RedoAll::SetUp();
    gShell.clear();
    gFollow = 0;
    OpCommandShellHooks h;
    h.opDialogUp = [] { return gDialogUp; };
    h.showOpInDialog = [](int16_t op) { gShell.push_back("show " + std::to_string(op)); };
    h.toolOrientationCS = [](int32_t tool) { return tool == 3 ? 4 : -1; };
    SetOpCommandShellHooks(h);
    SetProcessDialogOpener(false, [](int16_t n, int16_t mode, int16_t) {
      gShell.push_back("mill dialog " + std::to_string(n) + " mode " + std::to_string(mode));
    });
    SetProcessDialogOpener(true, [](int16_t n, int16_t mode, int16_t) {
      gShell.push_back("lathe dialog " + std::to_string(n) + " mode " + std::to_string(mode));
    });
    WindowHelperHooks w;
    w.callDlogModule = [](int32_t module, int32_t action, int32_t, int32_t) {
      gShell.push_back("module " + std::to_string(module) + "," + std::to_string(action));
      return true;
    };
    SetWindowHelperHooks(w);
    ModifierKeyHooks k;
    k.dlogPrefsByte = [](int32_t offset) { return offset == 6 ? gFollow : uint8_t(0); };
    SetModifierKeyHooks(k);
    TileListHooks t;
    t.drawTile = [](int32_t window, int16_t index, int16_t, bool, bool) {
      gShell.push_back("tile " + std::to_string(window) + "," + std::to_string(index));
    };
    SetTileListHooks(t);
    OpServiceHooks s = GetOpServiceHooks();
    s.isCustomTypeRegistered = [](const char*) { return gTypeRegistered; };
    SetOpServiceHooks(s);
  }
  void TearDown() override {
    SetOpCommandShellHooks({});
    SetProcessDialogOpener(false, nullptr);
    SetProcessDialogOpener(true, nullptr);
    SetWindowHelperHooks({});
    SetModifierKeyHooks({});
    SetTileListHooks({});
    SetMachineDefHooks({});
    gDialogUp = false;
    RedoAll::TearDown();
  }
  static inline bool gDialogUp = false;

  // A process n of a machine type and kind with a tool, selected (status 2).
  static void Process(int16_t n, int32_t machine, int32_t kind, int16_t tool, const char* custom = "") {
    trOpInfo info = Info(machine, kind, uint8_t(n));
    info.setCustomName(custom);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    // A custom type registered when the process was stored, whose plug-in is gone since.
    gTypeRegistered = *custom != 0;
    SetProcessOpInfo(n, info);
    gTypeRegistered = false;
  }
  static inline bool gTypeRegistered = false;
};

TEST_F(OpCommands, ASelectedOperationIsShownInAnOpenOperationDialog) {
  MakeTwoGroups();
  OpSelectionChanged(2);  // no dialog up
  gDialogUp = true;
  OpSelectionChanged(3);
  OpSelectionChanged(9);  // not there: the markers' window goes
  EXPECT_EQ(gShell, (std::vector<std::string>{"show 3", "module 3,2"}));
}

TEST_F(OpCommands, TheCreatingProcessBecomesCurrentWhenThePreferenceAsks) {
  MakeTwoGroups();
  // Operation 3's group loaded: its process is selected.
  ASSERT_TRUE(OpenOpForRedo(3));
  int16_t creator = 0;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(3)) creator = n;
  ASSERT_GE(creator, 1);
  SetCurrentProcess(0);
  SelectProcessOfOp(3);  // the preference is off
  EXPECT_EQ(GetCurrentProcess(), 0);
  gFollow = 1;
  SelectProcessOfOp(3);
  EXPECT_EQ(GetCurrentProcess(), creator);
  EXPECT_EQ(gShell, (std::vector<std::string>{"mill dialog " + std::to_string(creator) + " mode 3"}));
  // Defined but not selected: current, without its dialog.
  gShell.clear();
  SetCurrentProcess(0);
  SetProcessStatus(creator, 1);
  SelectProcessOfOp(3);
  EXPECT_EQ(GetCurrentProcess(), creator);
  EXPECT_TRUE(gShell.empty());
}

TEST_F(OpCommands, ProcessRepairsFixWhatTheyCanAndSayWhenTheyCannot) {
  ClearCustomDrillCycles();
  const struct {
    const char* what;
    int32_t machine, kind;
    int16_t tool;
    const char* custom;
    int32_t cycle;  // the drill cycle of a mill drilling
    bool repaired;
    bool redrawn;
  } cases[] = {
      {"custom type gone", 0, 1, 0, "Gone", 0, true, true},
      {"custom drill cycle missing", 0, 0, 0, "", 6, true, true},
      {"tool not in the part (left as it is)", 0, 1, 9, "", 0, true, false},
      {"lathe process on a mill part", 1, 1, 0, "", 0, false, false},
      {"nothing wrong", 0, 1, 0, "", 0, true, false},
  };
  int16_t n = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    gShell.clear();
    Process(n, c.machine, c.kind, c.tool, c.custom);
    if (c.cycle) {
      trOpInfo info;
      GetProcessOpInfo(&info, n);
      info.set(OpInfoDrill::kCycle, c.cycle);
      SetProcessOpInfo(n, info);
    }
    if (*c.custom) SetProcessCustomData(n, 4, "abcd");
    EXPECT_EQ(RepairProcessErrors(n), c.repaired);
    EXPECT_EQ(gShell, c.redrawn ? std::vector<std::string>{"tile 5," + std::to_string(n)} : std::vector<std::string>{});
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    if (*c.custom) {
      EXPECT_EQ(info.customName(), "");
      EXPECT_EQ(GetProcessCustomDataSize(n), 0);
    }
    if (c.cycle) EXPECT_EQ(info.get(OpInfoDrill::kCycle), 0);
    if (c.repaired && c.tool == 0) EXPECT_TRUE(IsProcessValid(n));
  }
  EXPECT_FALSE(RepairProcessErrors(50));  // no process 50
}

TEST_F(OpCommands, ARepairOnAMachineWithoutARotaryAxisKeepsTheStoredRotaryBlock) {
  ClearCustomDrillCycles();
  const RotaryPositioning rotary{1, 30.0, 2, 3, 45.0};
  for (const bool customGone : {true, false}) {
    SCOPED_TRACE(customGone ? "custom type gone" : "drill cycle missing");
    const int16_t n = customGone ? 20 : 21;
    Process(n, 0, customGone ? 1 : 0, 0, customGone ? "Gone" : "");
    ProcessRecord stored{};
    ASSERT_TRUE(GetProcessRecord(&stored, n));
    OpInfoMill::SetRotary(stored.info, rotary);
    if (!customGone) stored.info.set(OpInfoDrill::kCycle, 6);
    gTypeRegistered = customGone;  // stored while its plug-in was there
    SetProcessOpInfo(n, stored.info);
    gTypeRegistered = false;
    if (customGone) SetProcessCustomData(n, 4, "abcd");
    EXPECT_TRUE(RepairProcessErrors(n));
    ASSERT_TRUE(GetProcessRecord(&stored, n));
    EXPECT_EQ(OpInfoMill::GetRotary(stored.info), rotary);
    trOpInfo shown;
    GetProcessOpInfo(&shown, n);
    EXPECT_EQ(OpInfoMill::GetRotary(shown), RotaryPositioning{}) << "this machine has no rotary axis";
    if (customGone) EXPECT_EQ(shown.customName(), "");
    else EXPECT_EQ(shown.get(OpInfoDrill::kCycle), 0);
  }
}

TEST_F(OpCommands, AToolThatIsNotThereCannotBeRepaired) {
  EXPECT_FALSE(RepairToolErrors(12));
  EXPECT_TRUE(gShell.empty());
}

TEST_F(OpCommands, TheProcessToolsCSOnlyWithARotaryAxisAndOneSelectedProcess) {
  static bool rotary = false;
  MachineDefHooks m;
  m.machineHasRotaryAxis = [] { return rotary; };
  SetMachineDefHooks(m);
  SetCurOpCS(1);
  SetCurPathCS(1);
  MakeProcess(1, 3);  // tool 3 suits CS 4
  SetCSFromProcessTool(1);
  EXPECT_EQ(GetCurOpCS(), 1);
  rotary = true;
  MakeProcess(2, 3);
  SetCSFromProcessTool(1);  // two selected processes
  EXPECT_EQ(GetCurOpCS(), 1);
  SetProcessStatus(2, 1);
  SetCSFromProcessTool(1);
  EXPECT_EQ(GetCurOpCS(), 4);
  EXPECT_EQ(GetCurPathCS(), 4);
  SetCurOpCS(1);
  MakeProcess(3, 8);  // a tool without a matching CS
  SetProcessStatus(1, 1);
  SetCSFromProcessTool(3);
  EXPECT_EQ(GetCurOpCS(), 1);
  rotary = false;
}

TEST_F(OpCommands, APlugInLoadsAnOperationsProcessAsItsTileDoes) {
  MakeTwoGroups();
  WireApiOpProcessLoad();
  gFollow = 1;
  const auto dialogs = [] {
    int n = 0;
    for (const std::string& s : gShell) n += s.rfind("mill dialog", 0) == 0;
    return n;
  };
  SetCurrentProcess(0);
  EXPECT_EQ(qv_LoadOpProcessEx(3, 0), 0);
  EXPECT_TRUE(IsOpTileSelected(3));
  EXPECT_FALSE(IsOpTileSelected(1));
  EXPECT_EQ(GetCurrentProcess(), 0) << "loaded, not selected";
  EXPECT_EQ(dialogs(), 0);

  // Operation 3 made a child of operation 1: the parent's group comes back, its process selected.
  ASSERT_EQ(qv_SetOpRelationData(1, 1, 5), 0);
  ASSERT_EQ(qv_SetOpRelationData(3, 2, 5), 0);
  gShell.clear();
  EXPECT_EQ(qv_LoadOpProcess(3), 0);
  EXPECT_TRUE(IsOpTileSelected(1));
  EXPECT_TRUE(IsOpTileSelected(2));
  EXPECT_FALSE(IsOpTileSelected(3));
  int16_t creator = 0;
  for (int16_t n = 1; n <= kMaxProcesses && creator == 0; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessItem(n) == GetOpProcessItem(1)) creator = n;
  ASSERT_GE(creator, 1);
  EXPECT_EQ(GetCurrentProcess(), creator);
  EXPECT_EQ(dialogs(), 1);
  SetApiOpProcessHooks({});
}

}  // namespace
