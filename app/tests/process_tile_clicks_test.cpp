// Clicks on the process list's tiles (window 5) with the mouse played through the input queue:
// the selection by modifiers, the drag that moves the selected processes (one undo step), the
// double click that opens a process's dialog as it stands, the primary modifier's double click
// that closes an empty row, and the control-click's context menu.
#include "app/process_tiles.h"

#include "app/redo_all.h"
#include "app/tile_clicks.h"
#include "document/op_services.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tests/tile_click_support.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "ui/framework/tile_moves.h"
#include "app/window_clicks.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "platform/events.h"
#include "tools/part/tool_list.h"
#include "services/run_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

using shelltest::ShellWindowTest;
using Table = std::map<int16_t, int32_t>;  // process -> kind
using tiletest::ItemCentre;
using tiletest::MouseDownAt;
using tiletest::PlayMoves;
std::vector<std::tuple<int16_t, int16_t, int16_t>> gOpened;  // process, mode, kind
std::vector<bool> gMenus;                                    // the selection flag of each menu

class ProcessTileClicks : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    qvi_SetSilent(0);
    ResetUndoManager();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    tiletest::PlayNext({});
    gOpened.clear();
    gMenus.clear();
    ForgetLastClick();
    SetEventSourcePump(PlayMoves);
    SetProcessDialogOpener(false, [](int16_t p, int16_t m, int16_t k) { gOpened.emplace_back(p, m, k); });
    ProcessTileHooks hooks;
    hooks.contextMenu = [](Point, int16_t window, bool selection) {
      EXPECT_EQ(window, 5);
      gMenus.push_back(selection);
    };
    SetProcessTileHooks(hooks);
    // Window 5 at (100, 100): arrows as items 1 and 2, five rows from index 1 as items 3 to 7.
    OpenDialog(5, 10, Rect{100, 100, 300, 300});
    ResetTileListRecords();
    tiletest::LayOutTileRows(5, 5);
    kvtest::SetTestItemRect(5, 1, Rect{0, 0, 12, 60});
    kvtest::SetTestItemRect(5, 2, Rect{190, 0, 202, 60});
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    SetProcessDialogOpener(false, nullptr);
    SetProcessTileHooks(ProcessTileHooks{});
    CommitUndoStates();
    ResetUndoManager();
    SetCurrentProcess(0);
    // The tool selection lives in the tool store, which outlasts the test.
    for (int16_t t = 1; t <= 999; ++t) SetToolListFlags(t, 0);
    DisposeProcessList();
    ResetTileListRecords();
    ShellWindowTest::TearDown();
  }
  // Each case starts from a fresh list holding just these processes, no undo step and the list at
  // its first row.
  static void StartFrom(const Table& processes) {
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    ResetUndoManager();
    GetTileList(5).firstVisible = 1;
    MakeProcesses(processes);
  }
  static void MakeProcesses(const Table& processes) {
    for (const auto& [n, kind] : processes) {
      NewProcessSlot(n);
      SetProcessStatus(n, 1);
      SetProcessMachineType(n, 0);
      SetProcessType(n, kind, true);
      SetProcessTool(n, 3);
    }
  }
  static Table Live() {
    Table t;
    for (int16_t n = 1; n <= 20; ++n)
      if (GetProcessStatus(n) != 0) t[n] = GetMProcessType(n);
    return t;
  }
  static std::set<int16_t> Selected() {
    std::set<int16_t> s;
    for (int16_t n = 0; n <= kMaxProcesses; ++n)
      if (GetProcessFlag(n) & kTileSelected) s.insert(n);
    return s;
  }
  static Point At(int16_t item) { return ItemCentre(5, item); }
  // A press on the item, the mouse moving to the release item.
  static void Click(int16_t item, int16_t releaseItem, uint16_t modifiers, uint32_t when = 0) {
    tiletest::ClickTile(ProcessTileClick, 5, item, releaseItem, modifiers, when);
  }
};

TEST_F(ProcessTileClicks, ClicksSelectAndDragsMoveTheSelectedProcesses) {
  using Step = tiletest::ClickStep;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Table after;
    std::set<int16_t> selected;
  };
  const Table processes = {{1, 0}, {2, 1}, {3, 2}};
  const std::vector<Case> cases = {
      {"a click selects one", {{4, 4, 0}}, processes, {2}},
      {"shift extends from the anchor", {{3, 3, 0}, {5, 5, shiftKey}}, processes, {1, 2, 3}},
      {"a plain click in a selection keeps that tile alone", {{3, 3, 0}, {5, 5, shiftKey}, {4, 4, 0}}, processes, {2}},
      {"two selected dragged to the empty row after the last",
       {{3, 3, 0}, {4, 4, shiftKey}, {3, 6, 0}}, {{3, 2}, {4, 0}, {5, 1}}, {4, 5}},
      {"a drop on an unselected process moves nothing", {{3, 3, 0}, {3, 5, 0}}, processes, {1}},
      {"a click on an empty row clears the selection", {{3, 3, 0}, {7, 7, 0}}, processes, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartFrom(processes);
    for (const Step& s : c.steps) Click(s.item, s.release, s.modifiers);
    EXPECT_EQ(Live(), c.after);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_TRUE(gOpened.empty());
    if (c.after != processes) {
      UndoLastStep();
      EXPECT_EQ(Live(), processes) << "one undo step";
    }
  }
}

TEST_F(ProcessTileClicks, ADoubleClickOpensTheProcessAsItStands) {
  MakeProcesses({{1, 0}, {2, 4}});
  Click(4, 4, 0, 100);
  Click(4, 4, 0, 105);
  EXPECT_EQ(gOpened, (std::vector<std::tuple<int16_t, int16_t, int16_t>>{{2, 3, 4}}));
  // On an empty row a double click opens nothing.
  Click(6, 6, 0, 200);
  Click(6, 6, 0, 205);
  EXPECT_EQ(gOpened.size(), 1u);
}

TEST_F(ProcessTileClicks, AShiftDoubleClickOnAnEmptyRowClosesTheGap) {
  MakeProcesses({{1, 0}, {3, 1}, {4, 2}});
  Click(4, 4, shiftKey, 100);  // row 2, empty
  EXPECT_EQ(Live(), (Table{{1, 0}, {3, 1}, {4, 2}}));
  Click(4, 4, shiftKey, 105);
  EXPECT_EQ(Live(), (Table{{1, 0}, {2, 1}, {3, 2}}));
  EXPECT_TRUE(gOpened.empty());
  UndoLastStep();
  EXPECT_EQ(Live(), (Table{{1, 0}, {3, 1}, {4, 2}}));
}

TEST_F(ProcessTileClicks, AShiftDoubleClickOnAProcessOpensAnEmptyRowBeforeIt) {
  MakeProcesses({{1, 0}, {2, 1}, {3, 2}});
  Click(4, 4, shiftKey, 100);  // row 2, process 2
  Click(4, 4, shiftKey, 105);
  EXPECT_EQ(Live(), (Table{{1, 0}, {3, 1}, {4, 2}}));
  EXPECT_EQ(Selected().count(2), 0u) << "the new empty row is not selected";
  EXPECT_TRUE(gOpened.empty()) << "no dialog opens";
  UndoLastStep();
  EXPECT_EQ(Live(), (Table{{1, 0}, {2, 1}, {3, 2}})) << "one undo step";
}

TEST_F(ProcessTileClicks, TheListsTopFollowsTheSelectedProcess) {
  MakeProcesses({{12, 0}, {30, 1}, {97, 2}});
  TileList& l = GetTileList(5);
  // Scrolling reaches the record, as the shell's wiring makes it.
  TileListReach reach;
  reach.state = [](int32_t w, TileListState* out) {
    const TileList& list = GetTileList(w);
    *out = TileListState{list.count, list.firstVisible, list.pageSize};
    return true;
  };
  reach.setFirstVisible = [](int32_t w, int16_t first) { GetTileList(w).firstVisible = first; };
  SetTileListReach(reach);
  struct Case {
    const char* what;
    std::vector<int16_t> selected;
    int16_t first;
  };
  const Case cases[] = {
      {"the first selected process", {30, 97}, 30},
      {"none selected: the first process", {}, 12},
      {"near the end: a full page still shows", {97}, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeselectAllTiles(l);
    for (int16_t n : c.selected) SelectTile(l, n, false, n != c.selected.front());
    l.firstVisible = 1;
    ResetProcessListTop(l);
    EXPECT_EQ(l.firstVisible, c.first);
  }
  DisposeProcessList();
  l.firstVisible = 40;
  ResetProcessListTop(l);
  EXPECT_EQ(l.firstVisible, 1) << "an empty list shows its start";
  SetTileListReach(TileListReach{});
}

TEST_F(ProcessTileClicks, AnOptionDragCopiesTheSelectedProcesses) {
  struct Case {
    const char* what;
    std::vector<tiletest::ClickStep> steps;
    Table after;
    std::set<int16_t> selected;
  };
  // The processes' tool 3 is a tool of the part, whatever an earlier test left installed.
  OpServiceHooks tools;
  tools.getToolStatus = [](int32_t tool) { return tool == 3 ? 2 : 0; };
  SetOpServiceHooks(tools);
  const Table processes = {{1, 0}, {2, 1}, {3, 2}};
  const std::vector<Case> cases = {
      {"one onto an empty row", {{3, 3, 0}, {3, 7, optionKey}}, {{1, 0}, {2, 1}, {3, 2}, {5, 0}}, {5}},
      {"one onto a process: that row is opened first", {{4, 4, 0}, {4, 5, optionKey}},
       {{1, 0}, {2, 1}, {3, 1}, {4, 2}}, {3}},
      {"two, in their order, the later source moving on", {{3, 3, 0}, {5, 5, cmdKey}, {3, 4, optionKey}},
       {{1, 0}, {2, 0}, {3, 2}, {4, 1}, {5, 2}}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartFrom(processes);
    for (const auto& p : processes) SetProcessStatus(p.first, 2);  // complete: each has a kind and a tool
    for (const tiletest::ClickStep& s : c.steps) Click(s.item, s.release, s.modifiers);
    EXPECT_EQ(Live(), c.after);
    EXPECT_EQ(Selected(), c.selected);
    UndoLastStep();
    EXPECT_EQ(Live(), processes) << "one undo step";
  }
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ProcessTileClicks, AControlClickAsksForTheContextMenu) {
  MakeProcesses({{1, 0}, {2, 1}});
  Click(3, 3, controlKey);
  EXPECT_EQ(Selected(), (std::set<int16_t>{1}));
  // With a selection modifier while a process is selected: the menu at once, for the selection.
  Click(4, 4, controlKey | shiftKey);
  EXPECT_EQ(gMenus, (std::vector<bool>{false, true}));
  EXPECT_EQ(Selected(), (std::set<int16_t>{1}));
}

TEST_F(ProcessTileClicks, ToolsDraggedFromTheToolListLandOnTheProcessesFromTheDropRow) {
  // The tool list beside the process list, tools 1 to 3 in the part.
  OpServiceHooks tools;
  tools.getToolStatus = [](int32_t tool) { return tool >= 1 && tool <= 3 ? 2 : 0; };
  SetOpServiceHooks(tools);
  OpenDialog(4, 10, Rect{100, 400, 300, 600});
  tiletest::LayOutTileRows(4, 5);
  MakeProcesses({{1, 0}});
  // Tools 1 and 2 selected, the first one pressed and dropped on the row of process 3.
  for (int16_t item : {int16_t(3), int16_t(4)})
    tiletest::ClickTile(ToolTileClick, 4, item, item, item == 4 ? shiftKey : 0);
  tiletest::PressAndRelease(ToolTileClick, 3, ItemCentre(4, 3), {At(5), At(5), At(5)});
  EXPECT_EQ(GetProcessTool(3), 1);
  EXPECT_EQ(GetProcessTool(4), 2);
  EXPECT_EQ(GetProcessStatus(5), 0);
  EXPECT_EQ(GetProcessTool(1), 3) << "the process above the drop row keeps its tool";
  EXPECT_EQ(Selected(), (std::set<int16_t>{3, 4}));
  UndoLastStep();
  EXPECT_EQ(GetProcessStatus(3), 0) << "one undo step";
  EXPECT_EQ(GetProcessStatus(4), 0);
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ProcessTileClicks, AControlClickOnAnArrowRunsTheContextMenuInsteadOfScrolling) {
  MakeProcesses({{1, 0}, {2, 1}});
  GetTileList(5).firstVisible = 3;
  SetMouseState(At(1), true);
  EventRecord e = MouseDownAt(At(1), controlKey);
  EXPECT_TRUE(TileListContentClick(&e, 5));
  SetMouseState(At(1), false);
  EXPECT_EQ(gMenus, (std::vector<bool>{false}));
  EXPECT_EQ(GetTileList(5).firstVisible, 3);
}

TEST_F(ProcessTileClicks, TheWindowsContentClickReachesTheProcessTiles) {
  MakeProcesses({{1, 0}, {2, 1}});
  tiletest::PlayNext({At(4), At(4)});
  SetMouseState(At(4), true);
  EventRecord e = MouseDownAt(At(4));
  EXPECT_TRUE(TileListContentClick(&e, 5));
  SetMouseState(At(4), false);
  EXPECT_EQ(Selected(), (std::set<int16_t>{2}));
}

}  // namespace
