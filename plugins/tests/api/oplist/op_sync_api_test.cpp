// Sync IDs of operations through the exported functions, on a part of a mill and a lathe
// operation.
#include "plugins/api/oplist/op_sync_api.h"

#include <gtest/gtest.h>

#include "document/op_setters.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/app_queries.h"

namespace {

// Checks how sync IDs land in an operation's six slots and how reads choose among them. The
// exported setters write slot 1 for an end and slot 4 for a start and raise a shared counter, from
// which the next new ID is drawn. Where the setters do not reach, the tests fill slots and counter
// directly; gDirty counts the callbacks of the stroke flag.
int gDirty = 0;
void CountDirty(OpEventRecord*) { ++gDirty; }

class OpSyncApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    MakeOp(kMill, BlankInfo(0, 1), 1);
    MakeOp(kLathe, BlankInfo(1, 0), 2);
    gDirty = 0;
    ASSERT_EQ(qv_SetDirtyOperationCallBack(4, CountDirty), 0);
  }
  void TearDown() override {
    rPart.open = 0;
    OpsTest::TearDown();
  }
  static constexpr int16_t kMill = 1;
  static constexpr int16_t kLathe = 2;
};

TEST_F(OpSyncApi, StartSyncRaisesTheCounterAndTheNextIdFollowsIt) {
  GetOpListState().syncCounter = 12;
  ASSERT_EQ(qv_SetOpStartSynch(kMill, 250), 0);
  int32_t id = 0;
  EXPECT_EQ(qv_GetOpSynch(kMill, 4, &id), 0);
  EXPECT_EQ(id, 250);
  EXPECT_EQ(qv_GetOpStartSynch(kMill, &id), 0);
  EXPECT_EQ(id, 250);
  // The result is the ID itself and not a status: the setter raised the counter from 12 to 250, so
  // 251 follows.
  EXPECT_EQ(qv_GetNewOpSynchID(&id), 251);
  EXPECT_EQ(id, 251);
}

TEST_F(OpSyncApi, EndSyncOfZeroClearsSlotOneAndLeavesTheCounter) {
  ASSERT_EQ(qv_SetOpEndSynch(kLathe, 30), 0);
  GetOpListState().syncCounter = 40;
  ASSERT_EQ(qv_SetOpEndSynch(kLathe, 0), 0);
  int32_t id = -5;
  EXPECT_EQ(qv_GetOpSynch(kLathe, 1, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(qv_GetOpEndSynch(kLathe, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(GetOpListState().syncCounter, 40);
}

TEST_F(OpSyncApi, StartSyncPrefersSlotFiveWhichTheSetterLeavesAlone) {
  SetOpSync(kMill, 5, 7);
  SetOpSync(kMill, 4, 9);
  int32_t id = 0;
  EXPECT_EQ(qv_GetOpStartSynch(kMill, &id), 0);
  EXPECT_EQ(id, 7);
  // This clears slot 4 alone; the getter looks at slot 5 first and so still returns 7.
  ASSERT_EQ(qv_SetOpStartSynch(kMill, 0), 0);
  EXPECT_EQ(qv_GetOpStartSynch(kMill, &id), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(qv_GetOpSynch(kMill, 4, &id), 0);
  EXPECT_EQ(id, 0);
}

TEST_F(OpSyncApi, ChannelRulesOverTheSlots) {
  // End slots 0..2 = 0, 11, 12; start slots 3..5 = 13, 0, 0.
  SetOpSync(kMill, 1, 11);
  SetOpSync(kMill, 2, 12);
  SetOpSync(kMill, 3, 13);
  struct Case {
    int32_t channel;
    int32_t result;
    int32_t id;
  };
  // Channels 0 to 5 read one slot; the higher ones choose: 7 gives 0 although slot 3 holds 13, 9
  // gives that 13, and 8 and 10 give slot 1's 11. A refused channel such as 6 leaves the output at
  // -9.
  const Case cases[] = {{0, 0, 0},   {1, 0, 11},  {2, 0, 12}, {3, 0, 13},  {5, 0, 0}, {7, 0, 0},
                        {8, 0, 11},  {9, 0, 13},  {10, 0, 11}, {6, -1, -9}, {11, -1, -9},
                        {-1, -1, -9}, {378, -1, -9}};
  for (const Case& c : cases) {
    int32_t id = -9;
    EXPECT_EQ(qv_GetOpSynch(kMill, c.channel, &id), c.result) << c.channel;
    EXPECT_EQ(id, c.id) << c.channel;
  }
}

TEST_F(OpSyncApi, StrokeSyncBelongsToLatheOperationsOnly) {
  int32_t flag = 5;
  // A mill operation is not refused: the call returns 0, stores nothing and fires no callback.
  EXPECT_EQ(qv_SetOpStrokeSynch(kMill, 1), 0);
  EXPECT_EQ(gDirty, 0);
  EXPECT_EQ(qv_GetOpStrokeSynch(kMill, &flag), 0);
  EXPECT_EQ(flag, 0);

  EXPECT_EQ(qv_SetOpStrokeSynch(kLathe, 1), 0);
  EXPECT_EQ(gDirty, 1);
  EXPECT_EQ(qv_GetOpStrokeSynch(kLathe, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The same value again is no change.
  EXPECT_EQ(qv_SetOpStrokeSynch(kLathe, 1), 0);
  EXPECT_EQ(gDirty, 1);
  // Stored as a byte: 256 is 0.
  EXPECT_EQ(qv_SetOpStrokeSynch(kLathe, 256), 0);
  EXPECT_EQ(qv_GetOpStrokeSynch(kLathe, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(OpSyncApi, MissingOperationsAndNoPart) {
  int32_t id = 3;
  for (int32_t op : {0, 3, -1, 16001, 70000}) {
    EXPECT_EQ(qv_GetOpSynch(op, 1, &id), -1) << op;
    EXPECT_EQ(qv_SetOpStartSynch(op, 5), -1) << op;
    EXPECT_EQ(qv_SetOpEndSynch(op, 5), -1) << op;
    EXPECT_EQ(qv_SetOpStrokeSynch(op, 1), -1) << op;
    // Set again because a refused stroke read must leave 0 here, and a 0 from the pass before
    // would hide a missing write.
    id = 3;
    EXPECT_EQ(qv_GetOpStrokeSynch(op, &id), -1) << op;
    EXPECT_EQ(id, 0) << op;
  }
  EXPECT_EQ(qv_GetOpSynch(kMill, 1, nullptr), -1);
  GetOpListState().syncCounter = 4;
  // Without an open part no ID is drawn and the counter keeps its 4.
  rPart.open = 0;
  EXPECT_EQ(qv_GetNewOpSynchID(&id), -1);
  EXPECT_EQ(GetOpListState().syncCounter, 4);
}

}  // namespace
