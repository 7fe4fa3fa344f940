// Tool events: the rows, the tool-dialog host's messages and deleting a tool for a plug-in.
#include "tools/part/tool_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/ops_fixture.h"
#include "services/plugin_registries.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

// The tool-dialog host as the tests see it: every message recorded, open or closed as set.
struct HostMessage {
  int32_t message;
  intptr_t wparam;
  bool operator==(const HostMessage& o) const { return message == o.message && wparam == o.wparam; }
};
std::vector<HostMessage> gHost;
std::vector<std::vector<uint8_t>> gHostBytes;
bool gDialogOpen = false;
intptr_t RecordHost(int32_t message, intptr_t wparam, void* data) {
  if (message == kToolDlgIsOpen) return gDialogOpen ? 1 : 0;
  gHost.push_back({message, wparam});
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  gHostBytes.push_back(message == kToolDlgShowITOffsetPage && bytes
                           ? std::vector<uint8_t>{bytes[0], bytes[1]}
                           : std::vector<uint8_t>{});
  return 0;
}

std::vector<int32_t> gCalls;
bool gInDialogDuringCall = false;
bool gInDialog = false;
int32_t First(int32_t tool, void*) {
  gCalls.push_back(1000 + tool);
  gInDialogDuringCall = gInDialog;
  return 0;
}
int32_t Keep(int32_t tool, void*) {
  gCalls.push_back(2000 + tool);
  return 1;
}
int32_t Last(int32_t tool, void*) {
  gCalls.push_back(3000 + tool);
  return 0;
}

int32_t gUndoKind = 0;

class ToolEvents : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    BeginToolEnv();
    ClearToolCallBacks();  // these tests watch the rows themselves
    ClearEventCallbacks();
    gHost.clear();
    gHostBytes.clear();
    gCalls.clear();
    gDialogOpen = false;
    gInDialog = gInDialogDuringCall = false;
    gUndoKind = 0;
    SetToolDialogHost(&RecordHost);
    OpServiceHooks hooks;
    hooks.lastUndoKind = [] { return gUndoKind; };
    hooks.setInWinDialog = [](bool on) { gInDialog = on; };
    SetOpServiceHooks(hooks);
    InitProcessList();
    SetPart(true, true);
  }
  void TearDown() override {
    ClearEventCallbacks();
    EndToolEnv();
    OpsTest::TearDown();
  }
};

TEST_F(ToolEvents, ACallbackIsAddedOncePerRow) {
  AddToolCallBack(7, &First);
  AddToolCallBack(7, &First);
  EXPECT_EQ(CountToolCallBacks(7), 1);
  EXPECT_EQ(CallToolCallBacks(7, 4, nullptr), 0);
  EXPECT_EQ(gCalls, std::vector<int32_t>{1004});
  RemoveToolCallBack(7, &First);
  EXPECT_EQ(CountToolCallBacks(7), 0);
  // The same function may stand in another row.
  AddToolCallBack(6, &First);
  EXPECT_EQ(CountToolCallBacks(6), 1);
}

TEST_F(ToolEvents, CallbacksRunInOrderUntilOneAnswers) {
  AddToolCallBack(5, &First);
  AddToolCallBack(5, &Keep);
  AddToolCallBack(5, &Last);
  EXPECT_EQ(CallToolCallBacks(5, 12, nullptr), 1);
  EXPECT_EQ(gCalls, (std::vector<int32_t>{1012, 2012}));
  // The in-plug-in flag is set while they run and cleared afterwards.
  EXPECT_TRUE(gInDialogDuringCall);
  EXPECT_FALSE(gInDialog);
}

TEST_F(ToolEvents, EveryEventReachesTheDialogHostFirst) {
  int32_t value = 0x30001;
  EXPECT_EQ(CallToolCallBacks(3, 9, &value), 0);  // a row without callbacks
  AddToolCallBack(7, &First);
  EXPECT_EQ(qvi_TriggerToolCallback(7, 0x1234), 0);
  EXPECT_EQ(gHost, (std::vector<HostMessage>{{kToolDlgToolEvent, (3 << 16) | 9},
                                             {kToolDlgToolEvent, (7 << 16) | 0x1234}}));
}

TEST_F(ToolEvents, PluginRegistrationRefusesRowsOutsideTheTable) {
  const struct {
    int32_t row;
    int32_t answer;
  } cases[] = {{-1, -1}, {0, 0}, {9, 0}, {10, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(qv_SetToolCallBack(c.row, &First), c.answer) << c.row;
    EXPECT_EQ(qv_ClearToolCallBack(c.row, &First), c.answer) << c.row;
  }
  EXPECT_EQ(CallToolCallBacks(10, 1, nullptr), 0);
}

TEST_F(ToolEvents, ARowFiveCallbackKeepsTheTool) {
  Place<FlatEndMill>(5);
  MakeOp(3, Info(1, 1), 5);
  AddToolCallBack(5, &Keep);
  EXPECT_EQ(qv_DeleteTool(5), -1);
  EXPECT_EQ(GetToolTableStatus(5), 2);
  EXPECT_EQ(GetOpStatus(3) != 0, true);
  EXPECT_EQ(CallToolCallBacks(5, 5, nullptr), 1);
  EXPECT_EQ(qvi_TriggerToolCallback(5, 5), 1);  // the plug-ins' trigger gives the answer too
}

TEST_F(ToolEvents, DeletingForAPluginDeletesTheOperationsAndTellsRowSix) {
  Place<FlatEndMill>(5);
  Place<FlatEndMill>(6);
  MakeOp(3, Info(1, 1), 5);
  MakeOp(4, Info(1, 1), 6);
  MakeOp(9, Info(1, 1), 5);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 5);
  AddToolCallBack(5, &First);
  AddToolCallBack(6, &Last);
  SetDialogToolNumber(5);
  EXPECT_EQ(qv_DeleteTool(5), 0);
  EXPECT_EQ(GetOpStatus(3), 0);
  EXPECT_EQ(GetOpStatus(9), 0);
  EXPECT_NE(GetOpStatus(4), 0);
  EXPECT_EQ(GetProcessTool(1), 0);
  EXPECT_EQ(GetProcessStatus(1), 1);
  EXPECT_EQ(gCalls, (std::vector<int32_t>{1005, 3005}));
  // The dialog showed the tool: it is closed before row 6 hears of the deletion.
  EXPECT_EQ(gHost, (std::vector<HostMessage>{{kToolDlgToolEvent, (5 << 16) | 5},
                                             {kToolDlgClose, 0},
                                             {kToolDlgToolEvent, (6 << 16) | 5}}));
  EXPECT_EQ(DialogToolNumber(), 0);
  // Only a complete tool can be deleted this way.
  EXPECT_EQ(qv_DeleteTool(5), -1);
  EXPECT_EQ(qv_DeleteTool(-3), -1);
  EXPECT_EQ(qv_DeleteTool(4000), -1);
}

// The shell's steps of a plug-in's deletion, each with what it saw: the tool's slot and the
// host messages and row callbacks that had come before it.
struct ShellStep {
  std::string what;
  int32_t tool;
  int32_t toolStatus;
  size_t hostMessages;
  size_t rowCalls;
  bool operator==(const ShellStep& o) const {
    return what == o.what && tool == o.tool && toolStatus == o.toolStatus && hostMessages == o.hostMessages &&
           rowCalls == o.rowCalls;
  }
};
std::vector<ShellStep> gShell;
int32_t gShellTool = 0;
void Step(const char* what, int32_t tool) {
  gShell.push_back({what, tool, GetToolTableStatus(gShellTool), gHost.size(), gCalls.size()});
}

TEST_F(ToolEvents, APluginsDeletionRedrawsTheTileThenRefreshesTheCurrentToolAndThePalette) {
  Place<FlatEndMill>(5);
  MakeOp(3, Info(1, 1), 5);
  AddToolCallBack(6, &Last);
  SetDialogToolNumber(5);
  gShell.clear();
  gShellTool = 5;
  ToolDeleteShellHooks shell;
  shell.invalidateToolTile = [](int32_t tool) { Step("tile", tool); };
  shell.updateCurToolFromSel = [] { Step("current tool", 0); };
  shell.updateCAMPaletteItems = [] { Step("palette", 0); };
  SetToolDeleteShellHooks(shell);
  EXPECT_EQ(qv_DeleteTool(5), 0);
  // The tile once the slot is free, before the dialog's close (host message 2); the current
  // tool and the palette after row 6 (its event is host message 3, its callback row call 1).
  EXPECT_EQ(gShell, (std::vector<ShellStep>{{"tile", 5, 0, 1, 0},
                                             {"current tool", 0, 0, 3, 1},
                                             {"palette", 0, 0, 3, 1}}));
  // A refused deletion reaches none of them.
  gShell.clear();
  Place<FlatEndMill>(6);
  AddToolCallBack(5, &Keep);
  EXPECT_EQ(qv_DeleteTool(6), -1);
  EXPECT_EQ(qv_DeleteTool(5), -1);
  EXPECT_TRUE(gShell.empty());
  SetToolDeleteShellHooks({});
}

TEST_F(ToolEvents, AFormToolWithoutItsProfileIsNotDeletedForAPlugin) {
  Place<TestMillForm>(8);
  EXPECT_EQ(qv_DeleteTool(8), -1);
  EXPECT_EQ(GetToolTableStatus(8), 2);
}

std::vector<int32_t> gOpEvent4;
int32_t OnOpEvent4(int32_t op, int64_t) {
  gOpEvent4.push_back(op);
  return 0;
}

TEST_F(ToolEvents, AChangedToolIsAnnouncedToItsOperations) {
  Place<FlatEndMill>(5);
  Place<FlatEndMill>(6);
  MakeOp(2, Info(1, 1), 6);
  MakeOp(3, Info(1, 1), 5);
  MakeOp(7, Info(1, 1), 5);
  gOpEvent4.clear();
  ASSERT_TRUE(AddEventCallback(4, &OnOpEvent4));
  AddToolCallBack(7, &First);
  SetToolStoreChanged(false);
  rPart.changed = 0;
  NotifyToolChanged(5);
  EXPECT_EQ(gOpEvent4, (std::vector<int32_t>{3, 7}));
  EXPECT_TRUE(ToolStoreChanged());
  EXPECT_EQ(rPart.changed, 1);
  EXPECT_EQ(gCalls, std::vector<int32_t>{1005});
}

TEST_F(ToolEvents, DialogNoticesGoOnlyToAnOpenDialog) {
  for (int32_t kind = 0; kind <= 4; ++kind) ToolDialogNotice(kind);
  EXPECT_TRUE(gHost.empty());
  EXPECT_EQ(ShowITOffsetPage(true), -1);
  gDialogOpen = true;
  for (int32_t kind = 0; kind <= 4; ++kind) ToolDialogNotice(kind);
  EXPECT_EQ(gHost, (std::vector<HostMessage>{{kToolDlgNotice, 1},
                                             {kToolDlgNotice, 0},
                                             {kToolDlgNotice, 8},
                                             {kToolDlgNotice, 7},
                                             {kToolDlgRefresh, 0}}));
  gHost.clear();
  gHostBytes.clear();
  Place<Groove>(4);
  SetDialogToolNumber(4);
  EXPECT_EQ(ShowITOffsetPage(true), 0);
  Place<FlatEndMill>(5);
  SetDialogToolNumber(5);
  EXPECT_EQ(ShowITOffsetPage(false), 0);
  EXPECT_EQ(gHostBytes, (std::vector<std::vector<uint8_t>>{{1, 1}, {0, 0}}));
}

TEST_F(ToolEvents, TheToolBlockKeyRefreshesTheOpenDialogsHolderPage) {
  Place<Diamond80>(4);
  gDialogOpen = true;
  const int32_t on = 1;
  ASSERT_EQ(SetToolInfoI(4, 246, &on), 0);
  ASSERT_FALSE(gHost.empty());
  EXPECT_EQ(gHost.back(), (HostMessage{kToolDlgNotice, 1}));
  // A closed dialog hears of the tool's change only.
  gHost.clear();
  gDialogOpen = false;
  const int32_t off = 0;
  ASSERT_EQ(SetToolInfoI(4, 246, &off), 0);
  for (const HostMessage& m : gHost) EXPECT_EQ(m.message, kToolDlgToolEvent);
}

TEST_F(ToolEvents, WithoutAHostNothingIsOpen) {
  SetToolDialogHost(nullptr);
  EXPECT_FALSE(ToolDialogOpen());
  EXPECT_EQ(ShowITOffsetPage(true), -1);
  EXPECT_EQ(CallToolCallBacks(7, 1, nullptr), 0);
}

// Under an undoable tool action, a cell made and given up in the same step goes at once; one
// made before the step waits for the commit.
TEST_F(ToolEvents, UndoKindsDecideWhenACellIsReleased) {
  gUndoKind = 4;
  ASSERT_EQ(CreateMarskTool(5, ToolType(1), "", nullptr), 0);
  const int32_t fresh = GetToolCellIndex(5);
  DeleteTool(5);
  EXPECT_EQ(GetToolFromIndex(fresh), nullptr);

  gUndoKind = 0;
  ASSERT_EQ(CreateMarskTool(6, ToolType(1), "", nullptr), 0);
  const int32_t earlier = GetToolCellIndex(6);
  CommitCellReleases();  // the step that made it ends
  gUndoKind = 16;
  DeleteTool(6);
  EXPECT_NE(GetToolFromIndex(earlier), nullptr);
  EXPECT_EQ(ReleasedCellList(), std::vector<int32_t>{earlier});
  CommitCellReleases();
  EXPECT_EQ(GetToolFromIndex(earlier), nullptr);
}

}  // namespace
