/*
 * Runs groups through the processing queue and checks what is answered, which operations are
 * modified and what the plug-ins hear. A group is queued, reported as started and then as
 * finished; finishing runs the modifiers on its operations and takes its entry out. The qvi_ calls
 * sit on top: they keep a separate list of started groups, pass a report on to the queue and tell
 * the plug-ins through event 38. The fixture replaces the queue's hooks with ones that read or
 * fill globals, so a test steers them by setting a value and reads the outcome from the recorded
 * calls.
 */
#include "document/proc_group_queue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/op_tile_list_state.h"
#include "document/tests/ops_fixture.h"
#include "services/plugin_registries.h"

namespace {

// The {operation, first} pairs handed to the modifier hook, in call order, so that both the choice
// of operations and their order can be checked.
std::vector<std::pair<int16_t, int32_t>> gApplied;
// What the plug-ins were told through operation event 38: {code, group, state}.
struct Told {
  int32_t code, group, state;
  bool operator==(const Told&) const = default;
};
std::vector<Told> gTold;
// The event passes the report's address as an integer. Its values are copied during the call, and
// a null report is recorded as -99, which no test expects.
int32_t ListenToEvent38(int32_t code, int64_t data) {
  const auto* r = reinterpret_cast<const TPTProcGroupReport*>(intptr_t(data));
  gTold.push_back({code, r ? r->group : -99, r ? r->state : -99});
  return 0;
}
bool gEnabled = false;
int32_t gSelected = 1;

class ProcGroupQueue : public opstest::OpsTest {
 protected:
  // The queue, callbacks and tile state are shared by the whole program, so they are reset before
  // the hooks go in. The hooks read gSelected and gEnabled when called; a test may change either
  // after this point.
  void SetUp() override {
    OpsTest::SetUp();
    ResetProcGroupQueue();
    ClearEventCallbacks();
    ASSERT_TRUE(AddEventCallback(38, ListenToEvent38));
    gTold.clear();
    ResetOpTileListState();
    gApplied.clear();
    gEnabled = true;
    gSelected = 1;
    ProcGroupQueueHooks h;
    h.selectedOpCount = [](int32_t* n) {
      *n = gSelected;
      return 0;
    };
    h.modifierCallbacksEnabled = [] { return gEnabled; };
    h.applyOpModifiers = [](int16_t op, int32_t first) {
      gApplied.emplace_back(op, first);
      return 0;
    };
    SetProcGroupQueueHooks(h);
  }
  void TearDown() override {
    SetProcGroupQueueHooks(ProcGroupQueueHooks{});
    ResetProcGroupQueue();
    ClearEventCallbacks();
    ResetOpTileListState();
    OpsTest::TearDown();
  }
};

// The queue holds 99 entries. Positions count from 0, so group 99 is found at 98, and -1 stands
// both for a refused entry and for a group that is not queued.
TEST_F(ProcGroupQueue, TheHundredthQueueIsRefusedAndQueuesNothing) {
  for (int16_t i = 1; i <= 99; ++i) ASSERT_EQ(QueueProcGroup(i), 0);
  EXPECT_EQ(GetProcGroupCount(), 99);
  EXPECT_EQ(QueueProcGroup(100), -1);
  EXPECT_EQ(GetProcGroupCount(), 99);
  EXPECT_EQ(FindProcGroup(100), -1);
  EXPECT_EQ(FindProcGroup(99), 98);
  EXPECT_EQ(ClearProcGroupQueue(), 0);
  EXPECT_EQ(GetProcGroupCount(), 0);
  EXPECT_EQ(FindProcGroup(1), -1);
}

TEST_F(ProcGroupQueue, WithNoSelectedOperationNothingIsQueued) {
  // An empty selection answers 0, the same as success, so the count is what shows that nothing was
  // queued.
  gSelected = 0;
  EXPECT_EQ(QueueProcGroup(7), 0);
  EXPECT_EQ(GetProcGroupCount(), 0);
  // Without the plug-in count, the operation tiles' selection is what counts.
  SetProcGroupQueueHooks(ProcGroupQueueHooks{});
  MakeOp(3, trOpInfo{}, 1, 7);
  EXPECT_EQ(QueueProcGroup(7), 0);
  EXPECT_EQ(GetProcGroupCount(), 0);
  SetOpTileSelected(3, true);
  EXPECT_EQ(QueueProcGroup(7), 0);
  EXPECT_EQ(GetProcGroupCount(), 1);
}

TEST_F(ProcGroupQueue, FinishedBeforeStartedIsRefusedThenRunsTheModifiersAndLeaves) {
  // Operations of group 7 with status 2 are the ones modified, in ascending order.
  MakeOp(5, trOpInfo{}, 1, 7);
  MakeOp(2, trOpInfo{}, 1, 7);
  MakeOp(3, trOpInfo{}, 1, 8);         // another group
  MakeOp(4, trOpInfo{}, 1, 7, 0, 1);   // status 1
  ASSERT_EQ(QueueProcGroup(8), 0);
  ASSERT_EQ(QueueProcGroup(7), 0);
  SetProcGroupBusy(7, true);
  EXPECT_TRUE(IsProcGroupBusy(7));
  EXPECT_FALSE(IsProcGroupBusy(8));
  EXPECT_FALSE(IsProcGroupBusy(9));

  // The refusal answers 9999 and leaves the entry in place with state 0, so the group can still be
  // started and finished afterwards.
  EXPECT_EQ(SetProcGroupState(7, kProcGroupFinished), 9999);
  ASSERT_EQ(FindProcGroup(7), 1);
  EXPECT_EQ(GetProcGroupEntry(1)->state, 0);
  EXPECT_TRUE(gApplied.empty());

  EXPECT_EQ(SetProcGroupState(7, kProcGroupStarted), 0);
  EXPECT_EQ(GetProcGroupEntry(1)->started, 1);
  EXPECT_EQ(SetProcGroupState(7, kProcGroupFinished), 0);
  EXPECT_EQ(gApplied, (std::vector<std::pair<int16_t, int32_t>>{{2, 0}, {5, 0}}));
  EXPECT_EQ(FindProcGroup(7), -1);
  EXPECT_EQ(GetProcGroupCount(), 1);
  EXPECT_EQ(GetProcGroupEntry(0)->id, 8) << "the other entry stays";
  EXPECT_EQ(SetProcGroupState(7, kProcGroupFinished), -1) << "no longer queued";
}

TEST_F(ProcGroupQueue, WithCallbacksDisabledFinishedLeavesTheEntryWaiting) {
  gEnabled = false;
  MakeOp(2, trOpInfo{}, 1, 7);
  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(SetProcGroupState(7, kProcGroupStarted), 0);
  // The answer is 0 although no modifier ran, so the entry staying in the queue is what tells this
  // from a completed finish.
  EXPECT_EQ(SetProcGroupState(7, kProcGroupFinished), 0);
  ASSERT_EQ(FindProcGroup(7), 0);
  EXPECT_EQ(GetProcGroupEntry(0)->state, 0);
  EXPECT_TRUE(gApplied.empty());
  // Any other report finishes the entry without modifiers.
  EXPECT_EQ(SetProcGroupState(7, 3), 0);
  EXPECT_EQ(FindProcGroup(7), -1);
  EXPECT_TRUE(gApplied.empty());
}

TEST_F(ProcGroupQueue, TheSameGroupTwiceIsReportedOnItsFirstEntry) {
  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(QueueProcGroup(9), 0);
  ASSERT_EQ(QueueProcGroup(7), 0);
  EXPECT_EQ(FindProcGroup(7), 0);
  // The queue is 7, 9, 7. The report takes out position 0 alone, which leaves 9, 7: the second
  // entry for group 7 needs a report of its own.
  EXPECT_EQ(SetProcGroupState(7, 2), 0);
  ASSERT_EQ(GetProcGroupCount(), 2);
  EXPECT_EQ(GetProcGroupEntry(0)->id, 9) << "later entries move down one place";
  EXPECT_EQ(GetProcGroupEntry(1)->id, 7);
}

TEST_F(ProcGroupQueue, TheStateReportOfAStartedGroupGoesThroughTheQueueAndReachesThePlugIns) {
  MakeOp(2, trOpInfo{}, 1, 7);
  // Nothing started yet: -1, and the plug-ins still hear of it.
  EXPECT_EQ(qvi_SetTPTProcGroupStateProc(7, kProcGroupFinished), -1);
  EXPECT_EQ(gTold, (std::vector<Told>{{202, 7, 0}}));
  gTold.clear();

  ASSERT_EQ(QueueProcGroup(7), 0);
  EXPECT_EQ(qvi_SetTPTProcGroupStarted(7), 0);
  // Starting a group twice is accepted and adds nothing: one finishing report below is enough to
  // make group 7 no longer started. Group 8 is started without being queued, for the last step.
  EXPECT_EQ(qvi_SetTPTProcGroupStarted(7), 0);
  EXPECT_EQ(qvi_SetTPTProcGroupStarted(8), 0);
  // Each report in turn: {group, state, answer, told, still started, still queued}.
  struct Step {
    int16_t group;
    int32_t state, answer;
    std::vector<Told> told;
    bool started, queued;
  } steps[] = {
      {9, kProcGroupFinished, 0, {{202, 9, 0}}, false, false},  // not started: told, state 0
      {7, kProcGroupFinished, 0, {}, true, true},     // finished before the queue heard "started"
      {7, kProcGroupStarted, 0, {{202, 7, 0}}, true, true},
      {7, kProcGroupFinished, 0, {{202, 7, 1}}, false, false},  // the modifiers ran
      {8, 3, -1, {{202, 8, 3}}, false, false},  // started but never queued
  };
  // The steps build on each other and must keep their order. In the second, the queue's 9999 comes
  // out as 0 and nothing is told, so group 7 stays started and queued for the next two. In the
  // fourth, the finished report reaches the plug-ins as state 1. In the last, the queue answers
  // -1, yet state 3 is told and the group leaves the started list.
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.group << " " << s.state);
    gTold.clear();
    EXPECT_EQ(qvi_SetTPTProcGroupStateProc(s.group, s.state), s.answer);
    EXPECT_EQ(gTold, s.told);
    EXPECT_EQ(IsTPTProcGroupStarted(s.group), s.started);
    EXPECT_EQ(FindProcGroup(s.group) >= 0, s.queued);
  }
  EXPECT_EQ(gApplied, (std::vector<std::pair<int16_t, int32_t>>{{2, 0}}));
}

TEST_F(ProcGroupQueue, AReportForABusyGroupIsNotHeardWhileItsModifiersRun) {
  MakeOp(2, trOpInfo{}, 1, 7);
  MakeOp(3, trOpInfo{}, 1, 7);
  ASSERT_EQ(QueueProcGroup(7), 0);
  qvi_SetTPTProcGroupStarted(7);
  ASSERT_EQ(qvi_SetTPTProcGroupStateProc(7, kProcGroupStarted), 0);
  // A modifier that reports its own group from inside the run.
  ProcGroupQueueHooks h = GetProcGroupQueueHooks();
  h.applyOpModifiers = [](int16_t op, int32_t first) {
    gApplied.emplace_back(op, first);
    EXPECT_TRUE(IsProcGroupBusy(7));
    // The group is busy while its modifiers run, so this report answers 0 and goes no further. If
    // it were heard, it would start the modifiers again from inside their own run.
    EXPECT_EQ(qvi_SetTPTProcGroupStateProc(7, kProcGroupFinished), 0);
    return 0;
  };
  SetProcGroupQueueHooks(h);
  gTold.clear();
  EXPECT_EQ(qvi_SetTPTProcGroupStateProc(7, kProcGroupFinished), 0);
  EXPECT_EQ(gApplied, (std::vector<std::pair<int16_t, int32_t>>{{2, 0}, {3, 0}})) << "once each";
  EXPECT_EQ(gTold, (std::vector<Told>{{202, 7, 1}})) << "the nested reports told nothing";
  EXPECT_EQ(FindProcGroup(7), -1);
}

TEST_F(ProcGroupQueue, CancellingEmptiesTheQueueButNotTheStartedList) {
  ASSERT_EQ(QueueProcGroup(7), 0);
  ASSERT_EQ(QueueProcGroup(8), 0);
  qvi_SetTPTProcGroupStarted(7);
  // Cancelling drops the queue's entries but leaves group 7 started, so a late report for it is
  // still accepted and removes it from the started list.
  EXPECT_EQ(qvi_CancelPendingTPTProcGroups(), 0);
  EXPECT_EQ(GetProcGroupCount(), 0);
  EXPECT_TRUE(IsTPTProcGroupStarted(7));
  // The group is no longer queued: the queue answers -1, which the plug-ins' call passes on.
  EXPECT_EQ(qvi_SetTPTProcGroupStateProc(7, 2), -1);
  EXPECT_FALSE(IsTPTProcGroupStarted(7));
}

}  // namespace
