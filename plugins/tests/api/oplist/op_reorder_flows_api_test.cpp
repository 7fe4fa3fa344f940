// Reordering and sorting the operation list through the exported functions on the shipped
// two-flow mill-turn, with the program's own undo states: the flows come from the tools' turret
// groups as the machine definition places them, and one empty tile separates the flows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_reorder.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/qv_plugin.h"

using namespace replaytest;

namespace {

class OpReorderFlows : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    ResetUndoManager();
    RegisterUndoStateFactories();
    InitProcessList();
    ResetOpTileModel();
    // Tools 1 and 3 in turret group 1 (flow 1), 2 and 4 in turret group 2 (flow 2).
    MillTool(1, 1, 1);
    MillTool(3, 1, 2);
    MillTool(2, 2, 1);
    MillTool(4, 2, 2);
    rPart.open = 1;
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    ResetOpTileModel();
    rPart.open = 0;
    ReplayTest::TearDown();
  }
  // An operation of its own process; its process item is its first number, which names it
  // after any move.
  static void Op(int16_t n, int16_t tool, int16_t process) { MakeOp(n, Blank(0, 1), tool, process, n); }

  // The names (first numbers) of the numbers 1..last; 0 for an empty tile.
  static std::vector<int16_t> Names(int16_t last) {
    std::vector<int16_t> names;
    for (int16_t op = 1; op <= last; ++op)
      names.push_back(GetOpStoredStatus(op) ? GetOpProcessItem(op) : int16_t(0));
    return names;
  }
  static std::vector<uint16_t> Entries(int16_t last) {
    std::vector<uint16_t> e;
    for (int16_t op = 1; op <= last; ++op) e.push_back(GetOpEntry(op));
    return e;
  }
};

// The mill-turn is a multi-task machine: the sort orders by flow alone and keeps the order within
// a flow, whatever the tools. Flows 2, 1, 1, 2, 2 with tools 2, 3, 1, 4, 2, each its own process:
// flow 1's operations 2 and 3 come first as they stood (tool 3 before tool 1), then flow 2's 1, 4
// and 5, with one empty tile at the change from flow 1 to flow 2.
TEST_F(OpReorderFlows, SortOnTheMultiTaskMillTurnIsStableByFlowAndOneUndoGivesTheOrderBack) {
  const int16_t tools[] = {2, 3, 1, 4, 2};
  for (int16_t n = 1; n <= 5; ++n) Op(n, tools[n - 1], n);
  ASSERT_EQ(GetOpFlow(1), 2);
  ASSERT_EQ(GetOpFlow(2), 1);
  SetOpTileFlags(4, kOpTileSelected);
  CommitUndoStates();
  const std::vector<uint16_t> before = Entries(8);

  ASSERT_EQ(qv_SortOps(), 0);
  EXPECT_EQ(Names(8), (std::vector<int16_t>{2, 3, 0, 1, 4, 5, 0, 0}));
  EXPECT_EQ(GetOpFlow(1), 1);
  EXPECT_EQ(GetOpFlow(4), 2);
  // The selection moved with operation 4 to number 5; the empty tile is not selected.
  EXPECT_TRUE(IsOpTileSelected(5));
  EXPECT_FALSE(IsOpTileSelected(4));
  EXPECT_FALSE(IsOpTileSelected(3));
  const std::vector<uint16_t> sorted = Entries(8);

  // One undo step takes back the moves and the empty tile together.
  UndoLastStep();
  EXPECT_EQ(Entries(8), before);
  EXPECT_EQ(Names(6), (std::vector<int16_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_TRUE(IsOpTileSelected(4));
  RedoNextStep();
  EXPECT_EQ(Entries(8), sorted);
}

// Flows 2, 1, 2, 1: flow 1's 2 and 4, the empty tile, flow 2's 1 and 3. A second sort finds the
// list in order and leaves it, gap included.
TEST_F(OpReorderFlows, ASecondSortKeepsTheListAndItsSingleGap) {
  const int16_t tools[] = {4, 1, 2, 3};
  for (int16_t n = 1; n <= 4; ++n) Op(n, tools[n - 1], n);
  ASSERT_EQ(qv_SortOps(), 0);
  const std::vector<int16_t> once = {2, 4, 0, 1, 3, 0};
  EXPECT_EQ(Names(6), once);
  ASSERT_EQ(qv_SortOps(), 0);
  EXPECT_EQ(Names(6), once);
}

// The plug-in's order names operation numbers; operations it leaves out come first, in their
// order. Every change of flow along the new order gets one empty tile.
TEST_F(OpReorderFlows, ReorderFollowsTheGivenNumbersWithAnEmptyTileAtEachFlowChange) {
  Op(1, 1, 1);  // flow 1
  Op(2, 3, 2);  // flow 1
  Op(3, 2, 3);  // flow 2
  Op(4, 4, 4);  // flow 2
  Op(5, 1, 5);  // flow 1, not listed
  const int32_t order[] = {3, 1, 4, 2};
  // The check compares each process's run; every process has one operation, so it holds.
  EXPECT_EQ(qv_ReorderOps(4, order, 1), 0);
  EXPECT_EQ(Names(5), (std::vector<int16_t>{1, 2, 3, 4, 5}));

  ASSERT_EQ(qv_ReorderOps(4, order, 0), 0);
  // 5 (flow 1), 3 (flow 2), 1 (flow 1), 4 (flow 2), 2 (flow 1).
  EXPECT_EQ(Names(10), (std::vector<int16_t>{5, 0, 3, 0, 1, 0, 4, 0, 2, 0}));
}

// The numbers name the operations where they now stand: after the first reorder the same three
// operations are numbers 1, 2 and 4. Giving that order keeps the list, and its empty tile, as it
// is; giving the first order again takes the numbers as they now are.
TEST_F(OpReorderFlows, ASecondReorderTakesTheNumbersAsTheyNowStand) {
  Op(1, 1, 1);  // flow 1
  Op(2, 2, 2);  // flow 2
  Op(3, 3, 3);  // flow 1
  const int32_t order[] = {1, 3, 2};
  ASSERT_EQ(qv_ReorderOps(3, order, 0), 0);
  const std::vector<int16_t> once = {1, 3, 0, 2, 0, 0};
  EXPECT_EQ(Names(6), once);
  const int32_t same[] = {1, 2, 4};
  ASSERT_EQ(qv_ReorderOps(3, same, 0), 0);
  EXPECT_EQ(Names(6), once);
  // Number 4 (operation 2) is not in the list: it comes first; number 3 holds nothing.
  ASSERT_EQ(qv_ReorderOps(3, order, 0), 0);
  EXPECT_EQ(Names(6), (std::vector<int16_t>{2, 0, 1, 3, 0, 0}));
}

TEST_F(OpReorderFlows, RefusedListsChangeNothing) {
  Op(1, 2, 1);
  Op(2, 1, 2);
  const int32_t order[] = {2, 1};
  EXPECT_EQ(qv_ReorderOps(0, order, 0), -1);
  EXPECT_EQ(qv_ReorderOps(2, nullptr, 0), -1);
  EXPECT_EQ(Names(3), (std::vector<int16_t>{1, 2, 0}));
}

}  // namespace

namespace {

std::vector<std::string> gRefresh;
void HearListMoved(OpEventRecord*) { gRefresh.push_back("dirty 5"); }

// Check mode and the apply mode take the values as operation numbers, also once the numbers no
// longer match the records' places: after the first reorder operation 3's record sits at number
// 1. The apply mode redraws the tiles and the palette; the check touches nothing.
TEST_F(OpReorderFlows, CheckAndApplyBothReadOperationNumbersAfterAMove) {
  Op(1, 1, 7);  // flow 1, process 7
  Op(2, 3, 7);  // flow 1, process 7
  Op(3, 3, 8);  // flow 1, process 8
  gRefresh.clear();
  OpReorderHooks hooks;
  hooks.redrawTiles = [](int32_t which) { gRefresh.push_back("tiles " + std::to_string(which)); };
  hooks.updateCAMPaletteItems = [] { gRefresh.push_back("palette"); };
  SetOpReorderHooks(hooks);
  ASSERT_EQ(qv_SetDirtyOperationCallBack(5, HearListMoved), 0);

  const int32_t first[] = {3, 1, 2};
  ASSERT_EQ(qv_ReorderOps(3, first, 0), 0);
  EXPECT_EQ(Names(3), (std::vector<int16_t>{3, 1, 2}));
  EXPECT_EQ(gRefresh, (std::vector<std::string>{"dirty 5", "tiles 2", "palette"}));
  gRefresh.clear();

  struct Case {
    const char* what;
    std::vector<int32_t> values;
    int32_t result;
  } cases[] = {
      {"process 7 as it stands (numbers 2, 3)", {2, 3, 1}, 0},
      {"process 8 named last still matches", {2, 1, 3}, 0},
      {"process 7 turned round", {3, 2, 1}, -2},
      {"process 7 short of one", {2, 1}, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_ReorderOps(int32_t(c.values.size()), c.values.data(), 1), c.result) << c.what;
  }
  EXPECT_EQ(Names(3), (std::vector<int16_t>{3, 1, 2}));
  EXPECT_TRUE(gRefresh.empty());
  SetOpReorderHooks(OpReorderHooks{});
}

}  // namespace
