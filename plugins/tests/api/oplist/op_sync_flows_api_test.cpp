// Sync IDs of operations through the exported functions on the shipped two-flow mill-turn: a mill
// operation pair in flow 1 and a lathe pair in flow 2, with a sync point drawn and placed between
// the flows, moved, and the stroke-sync flag set flow by flow.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/part_io.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/oplist/op_sync_api.h"
#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"

using namespace replaytest;

namespace {

int gSavedStatesDropped = 0;
std::vector<int32_t> gChanged;  // dirty-operation callbacks of kind 4
std::vector<int32_t> gEvent5;   // plug-in event 5
void CountChanged(OpEventRecord* r) { gChanged.push_back(r ? r->a : -1); }
int32_t HearEvent5(int32_t argument, int64_t) {
  gEvent5.push_back(argument);
  return 0;
}

// The value of each channel 0 to 10 but 6 of an operation, as the plug-in reads them.
std::array<int32_t, 10> Channels(int32_t op) {
  std::array<int32_t, 10> out{};
  const int32_t channels[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
  for (int i = 0; i < 10; ++i) {
    out[size_t(i)] = -99;
    EXPECT_EQ(qv_GetOpSynch(op, channels[i], &out[size_t(i)]), 0) << op << " channel " << channels[i];
  }
  return out;
}
using Ch = std::array<int32_t, 10>;  // channels 0..5, 7, 8, 9, 10

class OpSyncFlows : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);  // turret group 1: flow 1
    MillTool(2, 2, 1);  // turret group 2: flow 2
    rPart.open = 1;
    MakeOp(1, Blank(0, 1), 1);
    MakeOp(2, Blank(0, 1), 1);
    MakeOp(4, Blank(1, 0), 2);
    MakeOp(5, Blank(1, 0), 2);
    gSavedStatesDropped = 0;
    gChanged.clear();
    gEvent5.clear();
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.clearSavedProgItrState = [] { ++gSavedStatesDropped; };
    SetOpServiceHooks(hooks);
    ASSERT_EQ(qv_SetDirtyOperationCallBack(4, CountChanged), 0);
    ASSERT_EQ(qv_SetOpEventCallBack(5, HearEvent5), 0);
  }
  void TearDown() override {
    ClearEventCallbacks();
    rPart.open = 0;
    ReplayTest::TearDown();
  }
};

TEST_F(OpSyncFlows, TheFixtureHasTwoFlows) {
  EXPECT_EQ(GetOpFlow(1), 1);
  EXPECT_EQ(GetOpFlow(2), 1);
  EXPECT_EQ(GetOpFlow(4), 2);
  EXPECT_EQ(GetOpFlow(5), 2);
}

// Flow 1's first operation ends where flow 2's second starts: one new ID in slot 1 of the one and
// slot 4 of the other, the counter at that ID, the saved replay ends dropped for each write.
TEST_F(OpSyncFlows, ASyncPointJoinsTheEndOfOneFlowsOperationToTheStartOfTheOthers) {
  GetOpListState().syncCounter = 6;
  int32_t id = 0;
  ASSERT_EQ(qv_GetNewOpSynchID(&id), 7);
  ASSERT_EQ(id, 7);
  EXPECT_EQ(GetOpListState().syncCounter, 7);

  ASSERT_EQ(qv_SetOpEndSynch(1, id), 0);
  ASSERT_EQ(qv_SetOpStartSynch(5, id), 0);
  EXPECT_EQ(gSavedStatesDropped, 2);
  //                      0  1  2  3  4  5  7  8  9 10
  EXPECT_EQ(Channels(1), (Ch{0, 7, 0, 0, 0, 0, 0, 7, 0, 7}));
  EXPECT_EQ(Channels(5), (Ch{0, 0, 0, 0, 7, 0, 7, 0, 7, 0}));
  EXPECT_EQ(Channels(2), (Ch{}));
  EXPECT_EQ(Channels(4), (Ch{}));
  int32_t start = -1, end = -1;
  EXPECT_EQ(qv_GetOpStartSynch(1, &start), 0);
  EXPECT_EQ(qv_GetOpEndSynch(5, &end), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);

  // The same ID again is no change and drops nothing.
  ASSERT_EQ(qv_SetOpStartSynch(5, id), 0);
  EXPECT_EQ(gSavedStatesDropped, 2);
  // Sync slots are no operation change: no operation-change callback, no event 5.
  EXPECT_TRUE(gChanged.empty());
  EXPECT_TRUE(gEvent5.empty());
  EXPECT_EQ(GetOpListState().syncCounter, 7);
}

TEST_F(OpSyncFlows, MovingTheSyncPointToTheOtherOperationOfFlowTwo) {
  ASSERT_EQ(qv_SetOpEndSynch(1, 30), 0);
  ASSERT_EQ(qv_SetOpStartSynch(5, 30), 0);
  gSavedStatesDropped = 0;
  // Another ID over a held one: the slot is cleared (one drop) and written (another).
  ASSERT_EQ(qv_SetOpStartSynch(5, 31), 0);
  EXPECT_EQ(gSavedStatesDropped, 2);
  ASSERT_EQ(qv_SetOpStartSynch(5, 0), 0);
  ASSERT_EQ(qv_SetOpStartSynch(4, 30), 0);
  EXPECT_EQ(Channels(4), (Ch{0, 0, 0, 0, 30, 0, 30, 0, 30, 0}));
  EXPECT_EQ(Channels(5), (Ch{}));
  EXPECT_EQ(Channels(1), (Ch{0, 30, 0, 0, 0, 0, 0, 30, 0, 30}));
  // Clearing never lowers the counter: the next ID follows the highest one handed out.
  int32_t id = 0;
  EXPECT_EQ(qv_GetNewOpSynchID(&id), 32);
}

// The flag belongs to flow 2's lathe operations; a mill operation of flow 1 is left as it is.
TEST_F(OpSyncFlows, StrokeSyncIsSetOnTheLatheFlowOnly) {
  int32_t flag = 9;
  EXPECT_EQ(qv_SetOpStrokeSynch(1, 1), 0);
  EXPECT_EQ(qv_GetOpStrokeSynch(1, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(gChanged.empty());
  EXPECT_TRUE(gEvent5.empty());

  EXPECT_EQ(qv_SetOpStrokeSynch(5, 1), 0);
  EXPECT_EQ(qv_GetOpStrokeSynch(5, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(qv_GetOpStrokeSynch(4, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(gChanged, (std::vector<int32_t>{5}));
  EXPECT_EQ(gEvent5, (std::vector<int32_t>{5}));
  EXPECT_EQ(Channels(5), (Ch{}));  // the flag is no sync slot
}

// Numbers without an operation, in either flow's range, and the channels that name no slot.
TEST_F(OpSyncFlows, RefusalsChangeNothing) {
  ASSERT_EQ(qv_SetOpStartSynch(4, 12), 0);
  gSavedStatesDropped = 0;
  int32_t id = -7;
  for (int32_t op : {3, 6, 0, -4, 16001}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(qv_SetOpStartSynch(op, 50), -1);
    EXPECT_EQ(qv_SetOpEndSynch(op, 50), -1);
    EXPECT_EQ(qv_SetOpStrokeSynch(op, 1), -1);
    EXPECT_EQ(qv_GetOpSynch(op, 4, &id), -1);
    EXPECT_EQ(id, -7);
    id = -7;
    EXPECT_EQ(qv_GetOpStrokeSynch(op, &id), -1);
    EXPECT_EQ(id, 0);  // written before the refusal
    id = -7;
  }
  for (int32_t channel : {6, 11, -1}) {
    EXPECT_EQ(qv_GetOpSynch(4, channel, &id), -1) << channel;
    EXPECT_EQ(id, -7) << channel;
  }
  EXPECT_EQ(qv_GetOpStartSynch(4, nullptr), -1);
  EXPECT_EQ(GetOpListState().syncCounter, 12);
  EXPECT_EQ(gSavedStatesDropped, 0);
  EXPECT_EQ(Channels(4), (Ch{0, 0, 0, 0, 12, 0, 12, 0, 12, 0}));
  EXPECT_TRUE(gChanged.empty());
  // No part: no new ID, and the counter stays.
  rPart.open = 0;
  EXPECT_EQ(qv_GetNewOpSynchID(&id), -1);
  EXPECT_EQ(GetOpListState().syncCounter, 12);
}

}  // namespace
