// The synchronised block of the operation list: which operations join it and its move in the
// operation table.
#include "document/op_list_mover.h"

#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using opstest::OpsTest;

// Number -> tool, the tool standing for the operation's identity.
using Table = std::map<int16_t, int16_t>;

// Each test builds a small operation table, runs the mover or the collector on it and compares
// plain maps and lists. The tile model is reset before and after, because a selection flag left by
// another test would pull extra operations into the block.
class OpListMoverTest : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetOpTileModel();
  }
  void TearDown() override {
    ResetOpTileModel();
    OpsTest::TearDown();
  }
  void Make(const Table& table) {
    for (const auto& [op, tool] : table) {
      MakeOp(op, Info(0, 1), tool);
      // With these ids at 0 no operation is bound to another, so the only bindings are those a
      // test sets afterwards.
      for (int32_t slot = 0; slot <= 5; ++slot) SetOpSync(op, slot, 0);  // the pattern's ids
    }
  }
  static Table Read() {
    Table t;
    // Numbers above 40 are not looked at; the highest landing place in these tests is 11.
    for (int16_t op = 1; op <= 40; ++op)
      if (GetOpStatus(op) != 0) t[op] = GetOpTool(op);
    return t;
  }
  static std::vector<std::pair<int, bool>> Entries(const OpListMover& m) {
    std::vector<std::pair<int, bool>> e;
    for (const auto& x : m.entries) e.emplace_back(x.op, x.selected);
    return e;
  }
};

// The block is laid out in ascending order from the target, without its gaps: {2, 6, 9} to 5 gives
// 5, 6 and 7. A landing number may be held by a member of the block, as 3 is when {2, 3, 5} goes
// to 3, but one held by an outsider refuses the whole move.
TEST_F(OpListMoverTest, TheBlockLandsInOrderOrNothingMoves) {
  struct Case {
    const char* name;
    Table table;
    std::vector<int16_t> set;
    int16_t target;
    bool ok;
    Table after;
  };
  const std::vector<Case> cases = {
      {"down into empty numbers", {{5, 50}, {7, 70}, {9, 90}}, {5, 7, 9}, 1, true,
       {{1, 50}, {2, 70}, {3, 90}}},
      {"up into empty numbers", {{1, 10}, {2, 20}, {6, 60}}, {1, 2}, 10, true,
       {{6, 60}, {10, 10}, {11, 20}}},
      {"up and down round its middle", {{2, 20}, {6, 60}, {9, 90}}, {2, 6, 9}, 5, true,
       {{5, 20}, {6, 60}, {7, 90}}},
      {"an outsider inside the range", {{2, 20}, {4, 40}, {6, 60}, {9, 90}}, {2, 6, 9}, 4, false,
       {{2, 20}, {4, 40}, {6, 60}, {9, 90}}},
      {"over its own numbers", {{2, 20}, {3, 30}, {5, 50}}, {2, 3, 5}, 3, true,
       {{3, 20}, {4, 30}, {5, 50}}},
      {"listed out of order", {{8, 80}, {3, 30}}, {8, 3}, 1, true, {{1, 30}, {2, 80}}},
      {"a number held by another", {{1, 10}, {2, 20}, {4, 40}}, {1, 2}, 3, false,
       {{1, 10}, {2, 20}, {4, 40}}},
      {"beyond the table", {{1, 10}, {2, 20}}, {1, 2}, kMaxOps, false, {{1, 10}, {2, 20}}},
      {"before the first number", {{1, 10}}, {1}, 0, false, {{1, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    Make(c.table);
    // Noted before the move, since afterwards the tool is the only link between an operation and
    // its former number.
    std::map<int16_t, int16_t> slotOfTool;
    for (const auto& [op, tool] : c.table) slotOfTool[tool] = GetOpDataIndex(op);
    OpListMover m;
    for (int16_t op : c.set) m.Add(op, true);
    EXPECT_EQ(MoveOpListTo(m, c.target), c.ok);
    EXPECT_EQ(Read(), c.after);
    // The records travel with their operations.
    for (const auto& [op, tool] : Read()) EXPECT_EQ(GetOpDataIndex(op), slotOfTool[tool]) << op;
  }
}

// The shared id need not sit in the same slot: id 7 is in slot 0 of operation 2 and slot 4 of 5.
// Operation 6 shares nothing with 2 and comes in only through 5.
TEST_F(OpListMoverTest, TheBindingSlotsReachTheWholeChainWithTheirOwnSelection) {
  Make({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}, {7, 70}});
  SetOpSync(2, 0, 7);  // selected, binds 5 through id 7
  SetOpSync(5, 4, 7);
  SetOpSync(5, 1, 9);  // 5 binds 6 through id 9
  SetOpSync(6, 5, 9);
  SetOpSync(3, 2, 7);  // slot 2: synchronised in time only
  SetOpSync(7, 3, 9);  // slot 3 likewise
  SetOpSync(4, 1, 11);  // 4 is selected and bound to nothing else
  SetOpTileFlags(2, kOpTileSelected);
  SetOpTileFlags(4, kOpTileSelected);
  OpListMover m;
  CollectSelectedOpsWithSynced(m);
  EXPECT_EQ(Entries(m), (std::vector<std::pair<int, bool>>{{2, true}, {4, true}, {5, false}, {6, false}}));
}

// Operation 1 pulls in 3 through id 4 before the turn of 3 itself. The entry must still say
// selected, and 3 must not be listed twice.
TEST_F(OpListMoverTest, ASelectedMemberReachedFirstKeepsItsBit) {
  Make({{1, 10}, {2, 20}, {3, 30}});
  SetOpSync(3, 0, 4);
  SetOpSync(1, 5, 4);
  SetOpTileFlags(1, kOpTileSelected);
  SetOpTileFlags(3, kOpTileSelected);
  OpListMover m;
  CollectSelectedOpsWithSynced(m);
  EXPECT_EQ(Entries(m), (std::vector<std::pair<int, bool>>{{1, true}, {3, true}}));
}

}  // namespace
