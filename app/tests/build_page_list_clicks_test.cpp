// The hole wizard's build page (window 181) after clicks in the operation and process lists,
// the clicks posted to the event queue as mouse-downs and the mouse's later states queued for the
// lists' tracking: whatever the click does (select, extend, toggle, drag, clear on an empty row,
// scroll), the page shows afterwards whether a process is complete and whether an operation is
// selected, including what changed before without telling it.
#include "app/cam_palette.h"
#include "app/dialog_events.h"
#include "app/event_loop.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/process_tiles.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tests/tile_click_support.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/window_clicks.h"
#include "app/key_commands.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "pathdata/store/path_tables.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/part/tool_list.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/wizards/hole/build_page.h"
#include "ui/wizards/wiz_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;
using tiletest::ItemCentre;

constexpr int16_t kPage = kBuildWindow;

// What the page shows, item by item.
struct PageView {
  bool makeOperations, noOperationsYet, processNote;
  std::string processText;
  bool operationNote;
  std::string operationText;
  bool operator==(const PageView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageView& v) {
  return out << "{9 " << v.makeOperations << ", 13 " << v.noOperationsYet << ", 14 " << v.processNote << ", 11 \""
             << v.processText << "\", 15 " << v.operationNote << ", 12 \"" << v.operationText << "\"}";
}

std::string UserText(int16_t item) {
  const DlogItemRec* r = TKItemRec(kPage, item);
  if (!r || r->kind != kTKUserText) return "<not a user text>";
  return std::string(reinterpret_cast<const char*>(r->data.userText.style.text + 1), r->data.userText.style.text[0]);
}

PageView Shown() {
  return PageView{TKIsItemVisible(kPage, 9), TKIsItemVisible(kPage, 13), TKIsItemVisible(kPage, 14), UserText(11),
                  TKIsItemVisible(kPage, 15), UserText(12)};
}

// The page as its texts say it: the wizard file's own texts.
PageView Expected(bool processes, bool operations) {
  return PageView{processes, !processes, processes, GetWizardString0(processes ? 121 : 22, nullptr), operations,
                  GetWizardString0(operations ? 123 : 23, nullptr)};
}

class BuildPageListClicks : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedToolkit_ = GetToolkitHooks();
    savedPending_ = GetPendingCallHooks();
    qvi_SetSilent(0);
    ResetUndoManager();
    ResetOpTileModel();
    ResetTileDropTracking();
    OpServiceHooks ops;
    ops.getToolStatus = [](int32_t tool) { return tool > 0 ? 2 : 0; };
    // The document's own selection notices reach the page, as the program wires them.
    ops.notifySelectionListeners = [](int32_t, int32_t, int32_t, int32_t) { UpdateBuildPageIfOpen(); };
    SetOpServiceHooks(ops);
    SetTileDragHooks(TileDragHooks{});
    SetTileListHooks(TileListHooks{});
    SetUndoRefreshHooks(UndoRefreshHooks{});
    ProcessTileHooks tiles;
    tiles.contextMenu = [](Point, int16_t, bool) {};
    SetProcessTileHooks(tiles);
    const std::string part = root_ + "page-clicks.kvx";
    createresfile(part.c_str());
    refnums.docRefNum = openresfile(part.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    ResetProcessGroups();
    InitProcessList();
    ForgetLastClick();
    // Windows 3 and 5 side by side: arrows as items 1 and 2, five rows from index 1 as 3 to 7.
    OpenDialog(3, 10, Rect{100, 100, 300, 300});
    OpenDialog(5, 10, Rect{100, 320, 300, 520});
    OpenDialog(4, 10, Rect{320, 100, 520, 300});  // the tools below the operations
    ResetTileListRecords();
    for (int16_t w : {int16_t(3), int16_t(4), int16_t(5)}) {
      tiletest::LayOutTileRows(w, 5);
      kvtest::SetTestItemRect(w, 1, Rect{0, 0, 12, 60});
      kvtest::SetTestItemRect(w, 2, Rect{190, 0, 202, 60});
    }
    WireWindowClicks();
    // A control-click is the dialog layer's, which hands it to the list's item handler.
    WireDialogEvents();
    // No process dialog opens here, whatever an earlier test left registered.
    SetProcessDialogOpener(false, nullptr);
    SetProcessDialogOpener(true, nullptr);
    // A closed page's object goes with its window, as the shell's wiring has it.
    WindowTableHooks table = GetWindowTableHooks();
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    savedClicks_ = GetWindowClickHooks();
    WindowClickHooks clicks = savedClicks_;
    clicks.refreshBuildPage = UpdateBuildPageIfOpen;
    SetWindowClickHooks(clicks);
    // The page's dialog and texts from the program's compiled wizard file.
    savedApp_ = refnums.appRefNum;
    savedWizard_ = refnums.wizardRefNum;
    wizard_ = openresfile(KV_PROGRAM_DIR "/../Res/wizard.qwz", fsRdPerm);
    ASSERT_GT(wizard_, 0);
    refnums.appRefNum = wizard_;
    refnums.wizardRefNum = wizard_;
  }
  // Each case starts from no wizard page, empty operation and process lists and no undo.
  void FreshLists() {
    DisposeWizard(kHoleWizard);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    ResetUndoManager();
  }
  void TearDown() override {
    DisposeWizard(kHoleWizard);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
    if (wizard_ > 0) CloseResFile(wizard_);
    refnums.appRefNum = savedApp_;
    refnums.wizardRefNum = savedWizard_;
    SetWindowClickHooks(savedClicks_);
    for (int16_t n = 3; n <= 5; ++n) RegisterWindowKeyHandler(n, KeyStage::kKeySlot, nullptr);
    ClearWindowClickRegistries();
    ClearDialogItemHitHandlers();
    SetToolkitHooks(savedToolkit_);
    SetPendingCallHooks(savedPending_);
    for (int16_t t = 1; t <= 20; ++t) SetToolListFlags(t, 0);
    SetProcessTileHooks(ProcessTileHooks{});
    CommitUndoStates();
    ResetUndoManager();
    SetCurrentProcess(0);
    SetOpServiceHooks(OpServiceHooks{});
    DisposeProcessList();
    DisposeOpList();
    ResetPathTables();
    ResetOpTileModel();
    ResetTileListRecords();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    ShellWindowTest::TearDown();
  }

  // The wizard with its build page open, out of the lists' way.
  static bool OpenBuildPage() {
    CreateWizard(kHoleWizard, kWizardPageCount);
    auto* page = new CBuild();
    if (!page->HasWindow()) {
      delete page;
      return false;
    }
    SetWizardPage(kHoleWizard, 3, page);
    page->Open();
    MoveWindow(GetWindowOfNumber(kPage), 600, 100, false);
    return true;
  }

  // A press on `item` of the window posted to the queue and played by the event loop; the
  // lists' tracking reads the mouse held there, then moved to `release`, and let go there.
  static void ClickThroughTheQueue(int16_t window, int16_t item, int16_t release, uint16_t modifiers) {
    DragThroughTheQueue(window, item, ItemCentre(window, release), modifiers);
  }
  static void DragThroughTheQueue(int16_t window, int16_t item, Point to, uint16_t modifiers) {
    const Point from = ItemCentre(window, item);
    ForgetLastClick();  // each press is a click of its own, never the second of a double click
    SelectWindow(GetWindowOfNumber(window));
    ASSERT_EQ(GetWindowNumber(FrontWindow()), window);
    for (int i = 0; i < 20; ++i) QueueMouseState(from, true);
    for (int i = 0; i < 3; ++i) QueueMouseState(to, true);
    QueueMouseState(to, false);
    SetKeyModifiers(modifiers);
    SetMouseState(from, true);
    EventRecord e{};
    e.what = mouseDown;
    e.where = from;
    e.modifiers = modifiers;
    ASSERT_EQ(PostEventRecord(e), noErr);
    EventRecord pending{};
    for (int i = 0; i < 8 && EventAvail(everyEvent, &pending); ++i) RunEventLoopOnce();
    ClearQueuedMouseStates();
    SetMouseState(to, false);
    SetKeyModifiers(0);
  }

  WindowClickHooks savedClicks_;
  ToolkitHooks savedToolkit_;
  PendingCallHooks savedPending_;
  int16_t wizard_ = -1, savedApp_ = -1, savedWizard_ = -1;
};

std::set<int16_t> SelectedProcesses() {
  std::set<int16_t> s;
  for (int16_t n = 1; n <= 20; ++n)
    if (GetProcessFlag(n) & kTileSelected) s.insert(n);
  return s;
}

TEST_F(BuildPageListClicks, EveryClickInTheOperationOrProcessListBringsThePageUpToDate) {
  struct Case {
    const char* name;
    int16_t window, item, release;
    uint16_t modifiers;
    std::set<int16_t> selectedBefore;  // tiles of the window selected without a notice
    std::set<int16_t> selectedAfter;   // the window's selection after the click
    bool operationSelected;            // what the page shows afterwards
  };
  const std::vector<Case> cases = {
      {"operations: a plain click", 3, 4, 4, 0, {}, {2}, true},
      {"operations: shift extends from the anchor", 3, 5, 5, shiftKey, {1}, {1, 2, 3}, true},
      {"operations: the command key toggles a tile off", 3, 3, 3, cmdKey, {1, 2}, {2}, true},
      {"operations: a selected tile dragged to the empty row", 3, 3, 6, 0, {1}, {4}, true},
      {"operations: an empty row clears the selection", 3, 7, 7, 0, {1}, {}, false},
      {"operations: the down arrow scrolls", 3, 2, 2, 0, {}, {}, false},
      {"operations: a control-click selects the row for its menu", 3, 4, 4, controlKey, {}, {2}, true},
      {"processes: a plain click", 5, 4, 4, 0, {}, {2}, false},
      {"processes: shift extends from the anchor", 5, 4, 4, shiftKey, {1}, {1, 2}, false},
      {"processes: the command key toggles a tile off", 5, 3, 3, cmdKey, {1, 2}, {2}, false},
      {"processes: a selected tile dragged to the empty row", 5, 3, 6, 0, {1}, {4}, false},
      {"processes: an empty row clears the selection", 5, 7, 7, 0, {1}, {}, false},
      {"processes: the down arrow scrolls", 5, 2, 2, 0, {}, {}, false},
      {"processes: a control-click selects the row for its menu", 5, 4, 4, controlKey, {}, {2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(FreshLists());
    GetTileList(3).firstVisible = 1;
    GetTileList(5).firstVisible = 1;
    tiletest::MakeOps({{1, 10}, {2, 20}, {3, 30}});
    // Two drilling processes with a tool, not yet complete.
    for (int16_t n : {int16_t(1), int16_t(2)}) {
      NewProcessSlot(n);
      SetProcessStatus(n, 1);
      SetProcessMachineType(n, 0);
      SetProcessType(n, 0, true);
      SetProcessTool(n, 3);
    }
    ASSERT_TRUE(OpenBuildPage());
    ASSERT_EQ(Shown(), Expected(false, false));
    // The processes become complete, and the window's tiles selected, as the process dialog and
    // the lists' stores do it: without a notice, so the page still shows what it showed.
    SetProcessStatus(1, 2);
    SetProcessStatus(2, 2);
    ASSERT_EQ(GetProcessStatus(1), 2);
    for (int16_t n : c.selectedBefore) {
      if (c.window == 3) SetOpTileFlags(n, kOpTileSelected);
      else SetProcessFlag(n, kTileSelected);  // the first becomes the anchor
    }
    if (c.window == 3 && !c.selectedBefore.empty()) SetOpTileAnchor(*c.selectedBefore.begin());
    ASSERT_EQ(Shown(), Expected(false, false));

    ClickThroughTheQueue(c.window, c.item, c.release, c.modifiers);
    const std::set<int16_t> selected = c.window == 3 ? tiletest::SelectedOps() : SelectedProcesses();
    EXPECT_EQ(selected, c.selectedAfter) << "the click did what it does in the list";
    EXPECT_EQ(Shown(), Expected(true, c.operationSelected));
  }
}

// A drop on a process row that gives the process what it lacked completes it, without a notice
// from the process store: the page shows it at once, before any click in a list. A tool comes
// from the tool list, dragged through the event loop; a kind tile comes through the CAM palette's
// drop handler.
TEST_F(BuildPageListClicks, ADropThatCompletesAProcessBringsThePageUpToDateAtOnce) {
  struct Case {
    const char* name;
    bool toolDrop;
  };
  for (const Case& c : {Case{"a tool dragged from the tool list", true}, Case{"a kind tile of the CAM palette", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(FreshLists());
    for (int16_t w : {int16_t(4), int16_t(5)}) GetTileList(w).firstVisible = 1;
    // Two processes, each lacking what the drop brings: a drilling process without a tool, or a
    // process with a tool and no kind yet.
    for (int16_t n : {int16_t(1), int16_t(2)}) {
      NewProcessSlot(n);
      SetProcessStatus(n, 1);
      SetProcessMachineType(n, 0);
      SetProcessType(n, c.toolDrop ? 0 : 5, true);
      if (!c.toolDrop) SetProcessTool(n, 3);
    }
    ASSERT_TRUE(OpenBuildPage());
    ASSERT_EQ(Shown(), Expected(false, false));
    if (c.toolDrop) {
      // Tool 1's tile pressed and dropped on the row of process 2.
      DragThroughTheQueue(4, 3, ItemCentre(5, 4), 0);
    } else {
      const int32_t savedMachine = GetCAMPalette().machineType;
      GetCAMPalette().machineType = 0;  // the mill palette
      AssignDroppedPaletteTile(2, false, false, 1);  // the drilling tile on process 2
      GetCAMPalette().machineType = savedMachine;
    }
    ASSERT_EQ(GetProcessStatus(2), 2) << "the drop completed the process";
    EXPECT_EQ(GetProcessStatus(1), 1);
    EXPECT_EQ(Shown(), Expected(true, false));
  }
}

}  // namespace
