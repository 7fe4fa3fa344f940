// The slice command's failure path on the test kit: a cut the modeller cannot make (the kit has
// no cut by a tool body, and its plane cuts can be made to fail) reverts the step and leaves the
// solid table, the selection and the undo history as they were. Oracles: the table's bytes and
// the list captured before the command.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "solids/bi/testkit/kit_cut_faults.h"
#include "solids/build/solid_history.h"
#include "solids/operations/split_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class SliceFailure : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
  }
  void TearDown() override {
    bi::SetTestKitSliceError(0);
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    SolidTableTest::TearDown();
  }
  static std::vector<uint8_t> Table() {
    std::vector<uint8_t> t = CaptureSolidTable();
    if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
    return t;
  }
};

TEST_F(SliceFailure, ACutTheModellerCannotMakeChangesNothing) {
  struct Case {
    const char* what;
    bool withSheet;   // a sheet listed with the block: it is the tool
    int planeFault;   // the kit's plane cuts fail with this number
  } cases[] = {{"a sheet solid as the tool", true, 0}, {"a plane cut that fails", false, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    const int32_t block = AddBlock("Block");
    int32_t other = 0;
    if (c.withSheet) {
      // The kit's open cut of a block gives a section sheet: a body that is not a solid.
      CBiIds cut;
      ASSERT_EQ(BiSlice(BiPrimitiveBlock({0, 0, 0}, {0.1, 0.1, 0.1}), {0, 0, 0.05}, CBiUnitVector(0, 0, 1),
                        false, &cut),
                2);
      ASSERT_EQ(CBiBody(cut[1]).type(), 5);
      SolidRec r;
      r.bodyId = uint64_t(cut[1]);
      r.cs = 1;
      other = AddSolidToList(r, "Sheet");
      ASSERT_FALSE(IsSolidBody(other));
    } else {
      other = AddBlock("Second");
    }
    GetSolidSelectList().AddBody(block, false);
    GetSolidSelectList().AddBody(other, false);
    bi::SetTestKitSliceError(c.planeFault);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    const int32_t solids = SolidCount();
    SliceSelectedSolids(1, true);
    EXPECT_NE(BiError(), 0);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(SolidCount(), solids);
    EXPECT_EQ(UndoHistoryCount(), steps);
    std::vector<int32_t> listed;
    GetSolidSelectList().GetSolidsInOrder(listed);
    EXPECT_EQ(listed, (std::vector<int32_t>{block, other})) << "the selection stays";
    EXPECT_EQ(GetSolidStatus(block), 0);
    EXPECT_EQ(GetSolidStatus(other), 0);
    bi::SetTestKitSliceError(0);
  }
}

}  // namespace
}  // namespace solidtest
