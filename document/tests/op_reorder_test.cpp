/*
 * Fills the operation table with short lists, runs the sort, the reorder or the tree reslot, and
 * reads back which operation ended up at which number. The fixture replaces the undo, dialog and
 * tile hooks with recorders that append text to two global lists, so the tests can check the calls
 * and their order. Questions about flows and the machine are answered from globals that a test may
 * change after set-up. Tile flags and the current operation are followed through the moves as
 * well.
 */
#include "document/op_reorder.h"

#include "document/op_setters.h"
#include "document/op_table_utils.h"
#include "document/op_tile_list_state.h"
#include "document/undo_registry.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

std::vector<std::string> gUndoCalls;
std::vector<std::string> gWindowCalls;
// The hook lambdas capture nothing, so what a test wants to vary has to be global.
int32_t gFlows = 1;
bool gMultiTask = false;

// Tools from 100 on sit in the turret group of flow 2, the others in flow 1.
class OpReorder : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // Tile flags and the globals below outlive a test, so each one starts by resetting them.
    ResetOpTileModel();
    gUndoCalls.clear();
    gWindowCalls.clear();
    gFlows = 1;
    gMultiTask = false;
    OpServiceHooks hooks;
    hooks.getToolTG = [](int32_t tool) { return tool >= 100 ? 2 : 1; };
    // Group and flow share a number: tool 105 gives group 2 and flow 2, tool 5 gives group 1 and
    // flow 1.
    hooks.getTGFlow = [](int32_t tg) { return tg; };
    hooks.flowCount = [] { return gFlows; };
    SetOpServiceHooks(hooks);
    MachineDefHooks machine;
    machine.isMultiTaskMachine = [] { return gMultiTask; };
    SetMachineDefHooks(machine);
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndoCalls.push_back("push " + std::to_string(kind)); };
    undo.beginMultipleUndo = [] { gUndoCalls.push_back("begin"); };
    undo.endMultipleUndo = [] { gUndoCalls.push_back("end"); };
    SetUndoCommandHooks(undo);
    OpReorderHooks windows;
    // The fourth argument is not recorded, so the expected texts say nothing about it.
    windows.callDlogModule = [](int32_t module, int32_t message, int32_t op, int32_t) {
      gWindowCalls.push_back("dlog " + std::to_string(module) + " " + std::to_string(message) +
                             " " + std::to_string(op));
    };
    windows.redrawTiles = [](int32_t which) {
      gWindowCalls.push_back("tiles " + std::to_string(which));
    };
    SetOpReorderHooks(windows);
  }
  void TearDown() override {
    SetUndoCommandHooks(UndoCommandHooks{});
    SetOpReorderHooks(OpReorderHooks{});
    ResetOpTileModel();
    OpsTest::TearDown();
  }

  // An operation of process `process`, its tool and coordinate system; its process item is its
  // first number, which names it after any move.
  static void Op(int16_t n, int16_t tool, int16_t process, int16_t cs = 1) {
    MakeOp(n, Info(0, 1, uint8_t(n)), tool, process, n);
    SetOpCS(n, cs);
  }

  // The names (first numbers) of the numbers 1..last; 0 for an empty number.
  static std::vector<int16_t> Names(int16_t last) {
    std::vector<int16_t> names;
    for (int16_t op = 1; op <= last; ++op)
      names.push_back(GetOpStoredStatus(op) ? GetOpProcessItem(op) : int16_t(0));
    return names;
  }
};

// The three input lists run in parallel: entry i describes operation i + 1. They must be equally
// long, since the loop takes its count from the tools alone.
struct SortCase {
  const char* what;
  std::vector<int16_t> tools, processes, css;
  bool multiTask;
  std::vector<int16_t> expected;  // names in number order
};

TEST_F(OpReorder, SortOrdersByToolWithinAFlowAndCoordinateSystem) {
  // In the first case tools 5, 3, 4 sort to 3, 4, 5, which are operations 2, 3, 1. Operations of
  // one process are not sorted among themselves; the process moves as a block, so process 2 with
  // tools 3 and 4 passes process 1 with tool 5. On a multi-task machine tool numbers are ignored,
  // and both operations are in flow 1, so they stay.
  const SortCase cases[] = {
      {"three processes", {5, 3, 4}, {1, 2, 3}, {1, 1, 1}, false, {2, 3, 1}},
      {"one process keeps its order", {5, 3}, {1, 1}, {1, 1}, false, {1, 2}},
      {"another coordinate system stops the scan", {5, 3}, {1, 2}, {1, 2}, false, {1, 2}},
      {"a process stays together", {5, 3, 4}, {1, 2, 2}, {1, 1, 1}, false, {2, 3, 1}},
      {"multi-task sorts by flow only", {5, 3}, {1, 2}, {1, 1}, true, {1, 2}},
      {"equal tools stay", {4, 4, 4}, {3, 2, 1}, {1, 1, 1}, false, {1, 2, 3}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty table. Otherwise operation 3 of the first case would still be there
    // in the next, which has only two.
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    gMultiTask = c.multiTask;
    for (size_t i = 0; i < c.tools.size(); ++i)
      Op(int16_t(i + 1), c.tools[i], c.processes[i], c.css[i]);
    SortOps();
    EXPECT_EQ(Names(int16_t(c.expected.size())), c.expected);
  }
}

TEST_F(OpReorder, SortClosesHolesAndRecordsOneUndoGroup) {
  Op(2, 5, 1);
  Op(4, 3, 2);
  Op(7, 4, 3);
  SortOps();
  EXPECT_EQ(Names(8), (std::vector<int16_t>{4, 7, 2, 0, 0, 0, 0, 0}));
  // Three operations move, but the undo state is pushed once, between begin and end.
  EXPECT_EQ(gUndoCalls, (std::vector<std::string>{"begin", "push 6", "end"}));
  // Already in order: nothing moves and no undo step is recorded.
  gUndoCalls.clear();
  SortOps();
  EXPECT_EQ(Names(4), (std::vector<int16_t>{4, 7, 2, 0}));
  EXPECT_TRUE(gUndoCalls.empty());
}

TEST_F(OpReorder, SortLeavesOneEmptyNumberBetweenFlows) {
  gFlows = 2;
  Op(1, 105, 1);  // flow 2
  Op(2, 5, 2);    // flow 1
  Op(3, 104, 3);  // flow 2
  Op(4, 6, 4);    // flow 1
  SortOps();
  // Flow 1 comes first with tools 5 and 6 (operations 2 and 4), number 3 stays empty, then flow 2
  // with tools 104 and 105 (operations 3 and 1).
  EXPECT_EQ(Names(6), (std::vector<int16_t>{2, 4, 0, 3, 1, 0}));
  // A second sort closes the gap and opens it again: the same list.
  SortOps();
  EXPECT_EQ(Names(6), (std::vector<int16_t>{2, 4, 0, 3, 1, 0}));
}

TEST_F(OpReorder, FlowGapOnASortedListIsPartOfTheUndoStep) {
  gFlows = 2;
  Op(1, 5, 1);
  Op(2, 105, 2);
  // The tools are in order already and only the gap is missing. Opening it moves operation 2 to
  // number 3, which is a change and so must be undoable.
  SortOps();
  EXPECT_EQ(Names(3), (std::vector<int16_t>{1, 0, 2}));
  EXPECT_EQ(gUndoCalls, (std::vector<std::string>{"begin", "push 6", "end"}));
}

TEST_F(OpReorder, SortCarriesTileStateAndTellsTheDialogModules) {
  Op(1, 5, 1);
  Op(2, 3, 2);
  SetOpTileFlags(1, kOpTileSelected | kOpTileAnchor);
  SortOps();
  EXPECT_EQ(Names(2), (std::vector<int16_t>{2, 1}));
  // The flags belong to the operation, not to the number: operation 1 moved to number 2 and took
  // them along, and the current operation followed.
  EXPECT_EQ(GetOpTileFlags(2), kOpTileSelected | kOpTileAnchor);
  EXPECT_EQ(GetOpTileFlags(1) & (kOpTileSelected | kOpTileAnchor), 0);
  EXPECT_FALSE(IsOpTileSelected(0));
  EXPECT_EQ(GetCurrentOp(), 2);
  EXPECT_EQ(gWindowCalls, (std::vector<std::string>{"dlog 3 8 2", "dlog 1 8 2"}));
}

TEST_F(OpReorder, ReorderPutsUnlistedOperationsFirst) {
  for (int16_t n = 1; n <= 5; ++n) Op(n, 4, n);
  SetOpTileFlags(5, kOpTileSelected);
  SetOpTileAnchor(1);
  // Operations 2, 3 and 4 are not listed, so they take numbers 1 to 3; then come 5 and 1. The 9 is
  // skipped without an error and leaves no gap.
  const int32_t order[] = {5, 9, 1};  // 9 holds no operation
  EXPECT_EQ(qv_ReorderOps(3, order, false), 0);
  EXPECT_EQ(Names(6), (std::vector<int16_t>{2, 3, 4, 5, 1, 0}));
  EXPECT_TRUE(IsOpTileSelected(4));
  EXPECT_FALSE(IsOpTileSelected(5));
  EXPECT_EQ(GetOpTileAnchor(), 5);
  EXPECT_EQ(GetCurrentOp(), 4);  // the first selected one
  // Unlike the sort, a reorder asks for the tiles to be redrawn, calls no dialog module and
  // records no undo step.
  EXPECT_EQ(gWindowCalls, (std::vector<std::string>{"tiles 2"}));
  EXPECT_TRUE(gUndoCalls.empty());
}

TEST_F(OpReorder, ReorderFollowsTheListedRanks) {
  for (int16_t n = 1; n <= 4; ++n) Op(n, 4, n);
  // The position in the list gives the new number: operation 4 becomes 1 and operation 1 becomes
  // 4.
  const int32_t order[] = {4, 2, 3, 1};
  ASSERT_EQ(ReorderOps(4, order, false), 0);
  EXPECT_EQ(Names(4), (std::vector<int16_t>{4, 2, 3, 1}));
  // The lookup from slot to number must move with the records, or it would still answer with the
  // old number here.
  const int16_t slot = GetOpDataIndex(1);
  EXPECT_EQ(GetOpNumberOfSlot(slot), 1);
}

TEST_F(OpReorder, CheckModeComparesEachProcessRun) {
  // Processes 1 (numbers 1, 3) and 2 (numbers 2, 4).
  Op(1, 4, 1);
  Op(2, 4, 2);
  Op(3, 4, 1);
  Op(4, 4, 2);
  struct Case {
    std::vector<int32_t> order;
    int32_t expected;
  };
  // The last case keeps process 1 in order (1, 3) but puts 4 before 2, and one process out of
  // order is enough for -2.
  const Case cases[] = {
      {{1, 2, 3, 4}, 0},
      {{2, 4, 1, 3}, 0},   // processes interleave differently, each in order
      {{3, 2, 1, 4}, -2},  // process 1 exchanged
      {{1, 2, 4}, -3},     // number 3 left out
      {{1, 3, 4, 2}, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_ReorderOps(int32_t(c.order.size()), c.order.data(), true), c.expected);
    // Check mode must move nothing, which also lets all cases share the one list.
    EXPECT_EQ(Names(4), (std::vector<int16_t>{1, 2, 3, 4}));
  }
  EXPECT_TRUE(gWindowCalls.empty());
}

TEST_F(OpReorder, EmptyOrMissingListsAreRefused) {
  Op(1, 4, 1);
  const int32_t order[] = {1};
  EXPECT_EQ(qv_ReorderOps(0, order, false), -1);
  EXPECT_EQ(qv_ReorderOps(1, nullptr, true), -1);
  DisposeOpList();
  // The arguments are valid now; it is the disposed list that makes both modes fail.
  EXPECT_EQ(ReorderOps(1, order, false), -1);
  EXPECT_EQ(ReorderOps(1, order, true), -1);
}

TEST_F(OpReorder, ReslotGivesRecordsInDepthFirstOrder) {
  for (int16_t n = 1; n <= 4; ++n) Op(n, 4, 1);
  int16_t s[5];
  // Tree records name operations by data slot, not by number, so the slots are noted before
  // anything is renumbered.
  for (int16_t n = 1; n <= 4; ++n) s[n] = GetOpDataIndex(n);
  // 1 is the root; 2 and 3 hang from 1, and 4 from 2.
  OpTreeRecord tree[4] = {{s[1], -1, 1}, {s[2], s[1], 1}, {s[3], s[1], 1}, {s[4], s[2], 1}};
  // The walk goes 1, 2, then 2's child 4, and only then 3, so number 3 receives the slot of
  // operation 4.
  ReslotOpsInTreeOrder(tree, 4);
  EXPECT_EQ(GetOpDataIndex(1), s[1]);
  EXPECT_EQ(GetOpDataIndex(2), s[2]);
  EXPECT_EQ(GetOpDataIndex(3), s[4]);
  EXPECT_EQ(GetOpDataIndex(4), s[3]);
  for (int16_t n = 1; n <= 4; ++n) EXPECT_EQ(GetOpStatus(n), 2);
  // All four belong to one process, so their offsets must again run 0 to 3 in the new order.
  for (int16_t n = 1; n <= 4; ++n) EXPECT_EQ(GetOpProcessOffset(n), n - 1);
}

TEST_F(OpReorder, ReslotLeavesUnflaggedOrBadListsAlone) {
  for (int16_t n = 1; n <= 2; ++n) Op(n, 4, 1);
  const int16_t a = GetOpDataIndex(1), b = GetOpDataIndex(2);
  // Applied, this tree would put b before a, so unchanged slots show that it was refused.
  OpTreeRecord unflagged[2] = {{b, -1, 0}, {a, b, 0}};
  ReslotOpsInTreeOrder(unflagged, 2);
  // One negative slot rejects the whole list, including its valid first record.
  OpTreeRecord negative[2] = {{b, -1, 1}, {-1, b, 1}};
  ReslotOpsInTreeOrder(negative, 2);
  EXPECT_EQ(GetOpDataIndex(1), a);
  EXPECT_EQ(GetOpDataIndex(2), b);
  // A child listed before its parent is a root of its own.
  OpTreeRecord early[2] = {{b, a, 1}, {a, -1, 1}};
  ReslotOpsInTreeOrder(early, 2);
  EXPECT_EQ(GetOpDataIndex(2), b);
  EXPECT_EQ(GetOpDataIndex(1), a);
}

}  // namespace
