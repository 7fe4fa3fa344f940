#include "tools/part/tool_undo_states.h"

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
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
