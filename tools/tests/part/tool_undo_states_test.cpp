#include "tools/part/tool_undo_states.h"

#include "document/undo/undo_manager.h"
#include "document/op_services.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/undo_seams.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "tools/part/tool_list.h"
#include "services/run_mode.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tooltest;

std::vector<std::string> gRefreshes;

class ToolUndo : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    qvi_SetSilent(0);  // a silent run records no undo
    ResetUndoManager();
    RegisterUndoStateFactories();
    RegisterToolUndoStates();
    gRefreshes.clear();
    UndoRefreshHooks hooks;
    hooks.refresh = [](const char* name, int32_t a, int32_t) {
      gRefreshes.push_back(std::string(name) + (a ? " " + std::to_string(a) : ""));
    };
    SetUndoRefreshHooks(hooks);
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    SetUndoRefreshHooks(UndoRefreshHooks{});
    for (int32_t k : {3, 4, 16}) UndoStateFactoryRegistry::Remove(k);
    SetCommitToolSlotsHook(nullptr);
    ToolPartTest::TearDown();
  }

  static bool Ran(const char* name) {
    return std::find(gRefreshes.begin(), gRefreshes.end(), name) != gRefreshes.end();
  }

  // Which windows the last replay refreshed: the tool list only, or all three lists.
  static std::string Windows() {
    const bool ops = Ran("DrawTileListNeighbours 3") && Ran("InvalTileRect 2");
    const bool procs = Ran("DrawTileListNeighbours 5");
    const bool tools = Ran("DrawTileListNeighbours 4");
    gRefreshes.clear();
    return std::string(tools ? "tools" : "") + (ops ? "+ops" : "") + (procs ? "+procs" : "");
  }

  static int32_t CreateTool(int32_t n) {
    Place<FlatEndMill>(n);
    const int32_t cell = GetToolCellIndex(n);
    NoteCellCreated(cell);
    return cell;
  }
};

TEST_F(ToolUndo, UndoingACreationRefreshesOnlyTheToolWindows) {
  PushUndoState(1);
  const int32_t cell = CreateTool(5);
  gRefreshes.clear();
  UndoLastStep();
  EXPECT_EQ(GetToolTableStatus(5), 0);
  EXPECT_EQ(Windows(), "tools");
  RedoNextStep();
  EXPECT_EQ(GetToolCellIndex(5), cell);
  EXPECT_EQ(Windows(), "tools+ops+procs");
  UndoLastStep();
  EXPECT_EQ(Windows(), "tools");
}

TEST_F(ToolUndo, ADeletedToolKeepsItsCellUntilTheStepIsPermanent) {
  const int32_t cell = CreateTool(5);
  CommitUndoStates();
  PushUndoState(2);
  SetToolStatus(5, 0);
  NoteCellReleased(cell);
  ASSERT_NE(GetToolFromIndex(cell), nullptr);
  UndoLastStep();
  EXPECT_EQ(GetToolCellIndex(5), cell);
  EXPECT_NE(GetToolFromIndex(cell), nullptr);
  RedoNextStep();
  EXPECT_EQ(GetToolTableStatus(5), 0);
  EXPECT_NE(GetToolFromIndex(cell), nullptr);  // the history can still bring it back
  CommitUndoStates();
  EXPECT_EQ(GetToolFromIndex(cell), nullptr);
}

TEST_F(ToolUndo, AnAbandonedCreationReleasesItsCell) {
  PushUndoState(1);
  const int32_t cell = CreateTool(5);
  UndoLastStep();
  EXPECT_NE(GetToolFromIndex(cell), nullptr);  // redo can still bring it back
  PushUndoState(1);
  EXPECT_EQ(GetToolFromIndex(cell), nullptr);
  EXPECT_FALSE(CanRedo());
}

TEST_F(ToolUndo, AToolMoveSwapsTheToolTableWithTheOtherLists) {
  CreateTool(5);
  CommitUndoStates();
  PushUndoState(4);
  const uint16_t before = uint16_t(GetRawCellIndex(5));
  SetToolStatus(9, 2);
  SetToolStatus(5, 0);
  UndoLastStep();
  EXPECT_EQ(GetToolTableStatus(5), 2);
  EXPECT_EQ(GetRawCellIndex(5), before);
  EXPECT_EQ(GetToolTableStatus(9), 0);
  EXPECT_TRUE(Ran("RefreshToolDialog"));
  RedoNextStep();
  EXPECT_EQ(GetToolTableStatus(9), 2);
}

}  // namespace

namespace {

TEST_F(ToolUndo, TheTableExchangeRefusesAListOfAnotherSize) {
  SetToolStatus(5, 2);
  std::vector<uint16_t> held(3, 0xffff);
  SwapToolCellList(held);
  EXPECT_EQ(GetToolTableStatus(5), 2);
  EXPECT_EQ(held, std::vector<uint16_t>(3, 0xffff));
}

}  // namespace

namespace {

using namespace tooltest;

// A sync chart double: open or closed, its data bytes, and the actions palette items it answers
// for (15 the chart, 3 the tool list).
struct ChartDouble {
  bool open = false;
  bool toolsItemOn = true;
  std::vector<uint8_t> data;
};
ChartDouble gChart;

class ToolGroupUndo : public ToolUndo {
 protected:
  void SetUp() override {
    ToolUndo::SetUp();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedGeo_ = GetPathGeometryHooks();
    InstallToolTableServices();
    gChart = ChartDouble{};
    SyncChartHooks chart;
    chart.chartExists = [] { return gChart.open; };
    chart.copyData = [](std::vector<uint8_t>& out) { out = gChart.data; };
    chart.swapData = [](std::vector<uint8_t>& held) { gChart.data.swap(held); };
    SetSyncChartHooks(chart);
    UndoRefreshHooks hooks = GetUndoRefreshHooks();
    hooks.query = [](const char* name, int32_t a) {
      return std::string(name) == "TKIsItemEnabled" && (a == 15 ? gChart.open : a == 3 && gChart.toolsItemOn);
    };
    hooks.refresh = [](const char* name, int32_t a, int32_t) {
      gRefreshes.push_back(std::string(name) + (a ? " " + std::to_string(a) : ""));
      if (std::string(name) == "ToggleActionsItem" && a == 15) gChart.open = !gChart.open;
    };
    SetUndoRefreshHooks(hooks);
  }
  void TearDown() override {
    SetSyncChartHooks(SyncChartHooks{});
    for (int32_t k : {21, 22}) UndoStateFactoryRegistry::Remove(k);
    SetPathGeometryHooks(savedGeo_);
    SetStepperServices(savedSteps_);
    SetOpServiceHooks(savedOps_);
    ToolUndo::TearDown();
  }
  // Tool 5 in group 1, current in the tool list.
  static void CurrentToolInGroup1() {
    Place<FlatEndMill>(5);
    SetToolTG(5, 1);
    SetAnchorToolNumber(5);
  }

 private:
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  PathGeometryHooks savedGeo_;
};

// Moving the current tool to another turret group is undone and redone with the chart's data,
// for a mill tool (kind 21) and a lathe tool (kind 22); the state's size is the chart copy's
// plus 8, plus 4 or 44 for its kind.
TEST_F(ToolGroupUndo, TheCurrentToolGoesBackToItsGroupWithTheSyncChart) {
  for (int32_t kind : {21, 22}) {
    SCOPED_TRACE(kind);
    ResetUndoManager();
    ClearPartTools();
    ResetToolTable();
    CurrentToolInGroup1();
    gChart = ChartDouble{true, false, {1, 2, 3}};
    PushUndoState(kind);
    ASSERT_TRUE(LatestUndoStep());
    EXPECT_EQ(LatestUndoStep()->MemorySize(), 3 + 8 + (kind == 21 ? 4 : 44));
    SetToolTG(5, 2);  // the command: the tool to group 2, the chart resynchronised
    gChart.data = {9};
    gRefreshes.clear();
    UndoLastStep();
    EXPECT_EQ(GetToolTG(5), 1);
    EXPECT_EQ(gChart.data, (std::vector<uint8_t>{1, 2, 3}));
    for (const char* r : {"ToolDlgBridgeReload 4101", "ToggleActionsItem 3", "OpenToolTile 7"})
      EXPECT_TRUE(Ran(r)) << r;
    gChart.toolsItemOn = true;  // the tool list stays open now
    gRefreshes.clear();
    RedoNextStep();
    EXPECT_EQ(GetToolTG(5), 2);
    EXPECT_EQ(gChart.data, (std::vector<uint8_t>{9}));
    EXPECT_FALSE(Ran("ToggleActionsItem 3"));
    UndoLastStep();
    EXPECT_EQ(GetToolTG(5), 1);
  }
}

// The chart: closed at capture, nothing is held and nothing opened or exchanged; open at capture
// but closed at the undo, it is opened first and then exchanged.
TEST_F(ToolGroupUndo, TheSyncChartIsOpenedOnlyWhenSomethingIsHeldForIt) {
  struct C {
    const char* name;
    bool openAtCapture, openAtUndo;
    std::vector<uint8_t> afterUndo;
    bool opened;
  };
  const C cases[] = {
      {"closed at capture", false, false, {9}, false},
      {"closed at capture, open at undo", false, true, {9}, false},
      {"open at capture, closed at undo", true, false, {1, 2}, true},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUndoManager();
    ClearPartTools();
    ResetToolTable();
    CurrentToolInGroup1();
    gChart = ChartDouble{c.openAtCapture, true, {1, 2}};
    PushUndoState(21);
    EXPECT_EQ(LatestUndoStep()->MemorySize(), (c.openAtCapture ? 2 : 0) + 8 + 4);
    SetToolTG(5, 2);
    gChart.data = {9};
    gChart.open = c.openAtUndo;
    gRefreshes.clear();
    UndoLastStep();
    EXPECT_EQ(gChart.data, c.afterUndo);
    EXPECT_EQ(Ran("ToggleActionsItem 15"), c.opened);
    EXPECT_EQ(GetToolTG(5), 1);  // the group comes back whatever the chart
  }
}

// Without a current tool there is no tool to move: the undo refreshes but changes no tool.
TEST_F(ToolGroupUndo, WithoutACurrentToolNoToolChangesGroup) {
  Place<FlatEndMill>(5);
  SetToolTG(5, 1);
  SetAnchorToolNumber(-1);
  PushUndoState(21);
  SetToolTG(5, 2);
  UndoLastStep();
  EXPECT_EQ(GetToolTG(5), 2);
  EXPECT_TRUE(Ran("OpenToolTile 1"));
}

}  // namespace
