// The run services of plug-ins: the user-break poll on a stepped tick clock, undo steps through a
// recording undo hook, the program iterator's lists, part data and the machine-list cache.
#include "plugins/api/api_run_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "machine/machlist/machine_list.h"
#include "machine/progitr/prog_itr.h"
#include "platform/events.h"
#include "post/run/posting_run.h"
#include "services/ticks.h"
#include "services/user_abort.h"

namespace {

uint32_t gNow = 0;
uint32_t FakeTicks() { return gNow; }

EventRecord Escape() { return EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}; }

size_t Pending() {
  size_t n = 0;
  EventRecord e{};
  std::vector<EventRecord> taken;
  while (GetNextEvent(everyEvent, &e)) taken.push_back(e);
  for (const EventRecord& r : taken) PostEventRecord(r);
  n = taken.size();
  return n;
}

class UserBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 5000;
    SetTickSource(FakeTicks);
    FlushEvents(everyEvent, 0);
    previous_ = SetInterruptMode(1);
    gNow += 100000;  // far past any earlier poll
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    SetInterruptMode(previous_);
    SetTickSource(nullptr);
  }
  int32_t previous_ = 0;
};

TEST_F(UserBreak, PollsAtMostOnceIn20Ticks) {
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  EXPECT_EQ(qv_CheckUserBreak(), 1);
  EXPECT_EQ(Pending(), 0u);  // a stop flushes what was pending
  // Asked again within 20 ticks: the queue is not looked at, the stop waits.
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  gNow += 19;
  EXPECT_EQ(qv_CheckUserBreak(), 0);
  EXPECT_EQ(Pending(), 1u);
  gNow += 1;
  EXPECT_EQ(qv_CheckUserBreak(), 1);
  // Nothing asked for: 0, and the poll that found nothing still counts as one.
  gNow += 20;
  EXPECT_EQ(qv_CheckUserBreak(), 0);
}

TEST_F(UserBreak, NeverOutsideInterruptMode) {
  SetInterruptMode(0);
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  for (int i = 0; i < 3; ++i) {
    gNow += 1000;
    EXPECT_EQ(qv_CheckUserBreak(), 0);
  }
  EXPECT_EQ(Pending(), 1u);
}

std::vector<int32_t> gPushed;

TEST(RunServices, UndoStepsOfTheMappedKindAndNoneForAnUnmappedOne) {
  UndoCommandHooks hooks;
  hooks.pushUndoState = [](int32_t kind) { gPushed.push_back(kind); };
  SetUndoCommandHooks(hooks);
  struct Case {
    int32_t api, result, kind;  // kind 0: nothing opened
  };
  const Case cases[] = {{0, -1, 0}, {1, 0, 3}, {25, 0, 3}, {31, 0, 20}, {32, -1, 0},
                        {40, 0, 30}, {41, -1, 0}, {-1, -1, 0}};
  for (const Case& c : cases) {
    gPushed.clear();
    EXPECT_EQ(qv_CreateUndo(c.api), c.result) << c.api;
    EXPECT_EQ(gPushed, c.kind ? std::vector<int32_t>{c.kind} : std::vector<int32_t>{}) << c.api;
  }
  SetUndoCommandHooks(UndoCommandHooks{});
}

TEST(RunServices, ClosingWithoutAPartIsDone) {
  ASSERT_FALSE(rPart.open);
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  EXPECT_EQ(qv_ClosePart(1, 0), 0);
  EXPECT_EQ(qv_ClosePart(0, 1), 0);
  EXPECT_EQ(Pending(), 0u);  // the pending events were flushed
}

TEST(RunServices, PostingThatCannotStartIsMinusOne) {
  ASSERT_FALSE(rPart.open);
  EXPECT_EQ(qv_DoPosting(0), -1);
  EXPECT_EQ(qv_DoPosting(1), -1);
}

// The run's failure flag that tells a plug-in's posting call a failed run from one that ended
// well: set by the error report, cleared by the next first start (a start refused at once too).
TEST(RunServices, APostingErrorMarksTheRunFailedUntilTheNextStart) {
  ResetPostingRunState();
  EXPECT_FALSE(bPostFailed);
  HandlePostException("probe", "probe error", "probe detail");
  EXPECT_TRUE(bPostFailed);
  EXPECT_FALSE(InitPost(nullptr, false));
  EXPECT_FALSE(bPostFailed);
  HandlePostException("probe", "probe error", "probe detail");
  ResetPostingRunState();
  EXPECT_FALSE(bPostFailed);
}

TEST(RunServices, TheIteratorsListsAreEmptiedFlowByFlow) {
  ProgItr itr(2);
  ProgItr* handle = &itr;
  ProgItr::impl& d = itr.get_impl();
  d.Errors.add(ProgItrErr_RPM(3));
  d.Errors.add(ProgItrErr_RPM(4));
  d.IncidentalRules.push_back(IncidentalRule{1, 2, 3, 0});
  itr.flow_info(1)->Events[10] = 1;
  itr.flow_info(2)->Events[11] = 2;

  EXPECT_EQ(qv_ClearProgItrErrors(nullptr), -1);
  EXPECT_EQ(qv_ClearProgItrIncidentalCuttingRules(nullptr), -1);
  EXPECT_EQ(qv_ClearProgItrInterOpEvents(nullptr, 1), -1);
  // Flows count from 1: 0 and 3 are not flows of this iterator.
  for (int32_t flow : {0, 3, -1}) EXPECT_EQ(qv_ClearProgItrInterOpEvents(&handle, flow), -1) << flow;
  EXPECT_EQ(itr.flow_info(1)->Events.size(), 1u);
  EXPECT_EQ(itr.flow_info(2)->Events.size(), 1u);

  EXPECT_EQ(qv_ClearProgItrInterOpEvents(&handle, 2), 0);
  EXPECT_TRUE(itr.flow_info(2)->Events.empty());
  EXPECT_EQ(itr.flow_info(1)->Events.size(), 1u);
  EXPECT_EQ(qv_ClearProgItrErrors(&handle), 0);
  EXPECT_EQ(d.Errors.count(), 0);
  EXPECT_EQ(d.IncidentalRules.size(), 1u);
  EXPECT_EQ(qv_ClearProgItrIncidentalCuttingRules(&handle), 0);
  EXPECT_TRUE(d.IncidentalRules.empty());
}

TEST(RunServices, PartDataGoesOnlyFromAnOpenPart) {
  ASSERT_FALSE(rPart.open);
  SetPartCustomData("probe", {1, 2, 3});
  EXPECT_EQ(qv_ClearPartCustomData("probe"), -1);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(GetPartCustomData("probe", bytes));

  rPart.open = true;
  SetPartChanged(false);
  EXPECT_EQ(qv_ClearPartCustomData(nullptr), -1);
  EXPECT_FALSE(IsPartChanged());
  EXPECT_EQ(qv_ClearPartCustomData("probe"), 0);
  EXPECT_FALSE(GetPartCustomData("probe", bytes));
  EXPECT_TRUE(IsPartChanged());
  // An absent name is no error.
  EXPECT_EQ(qv_ClearPartCustomData("absent"), 0);
  SetPartChanged(false);
  rPart.open = false;
  ResetPartDocumentState();
}

TEST(RunServices, TheMachineCacheRefusesAnIndexOutsideTheList) {
  EXPECT_EQ(qv_ClearMTKCache(-1), -1);
  EXPECT_EQ(qv_ClearMTKCache(GetMachineListCount()), -1);
}

}  // namespace
