// Sorting the operation list is one undoable step: undo brings every number back.
#include "undo_fixture.h"
#include "document/op_reorder.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using undotest::UndoOpsTest;

// Raw table entries are compared instead of tools, so a change in any bit of an entry shows up as
// a difference.
std::vector<uint16_t> Entries(int16_t last) {
  std::vector<uint16_t> e;
  for (int16_t op = 1; op <= last; ++op) e.push_back(GetOpEntry(op));
  return e;
}

int32_t gFlows = 1;

TEST_F(UndoOpsTest, SortingAMixedListUndoesToTheOldNumbers) {
  OpServiceHooks hooks;
  hooks.getToolTG = [](int32_t tool) { return tool >= 100 ? 2 : 1; };
  hooks.getTGFlow = [](int32_t tg) { return tg; };
  hooks.flowCount = [] { return gFlows; };
  SetOpServiceHooks(hooks);
  gFlows = 2;
  // Tools 5, 3 and 4 fall in flow 1, tools 105 and 104 in flow 2. With one gap between the flows
  // the five operations reach number 6, so Entries(7) covers them.
  const int16_t tools[] = {105, 5, 3, 104, 4};
  for (int16_t n = 1; n <= 5; ++n) MakeOp(n, Info(0, 1, uint8_t(n)), tools[n - 1], n, n);
  SetOpTileFlags(2, kOpTileSelected);
  // Emptied here so that the sort is the one step the undo below can take back.
  CommitUndoStates();
  const std::vector<uint16_t> before = Entries(7);
  SortOps();
  const std::vector<uint16_t> sorted = Entries(7);
  ASSERT_NE(sorted, before);
  EXPECT_EQ(GetOpTool(1), 3);
  EXPECT_EQ(GetOpStoredStatus(4), 0);  // the gap between the flows
  UndoLastStep();
  EXPECT_EQ(Entries(7), before);
  EXPECT_TRUE(IsOpTileSelected(2));
  RedoNextStep();
  EXPECT_EQ(Entries(7), sorted);
}

}  // namespace
