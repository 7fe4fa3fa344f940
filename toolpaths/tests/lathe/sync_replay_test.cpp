// Flows meeting at sync points in a real replay on the shipped mill-turn: a flow that reaches a
// shared sync point waits for the other one, the run time and the timeline show the wait, and
// flows that wait for each other in crossed order are let go with a dead-lock report.
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/op_setters.h"
#include "machine/progitr/prog_itr_errors.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "toolpaths/tests/lathe/framed_link.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"

using namespace replaytest;

namespace {

constexpr double kFeed = 10.0;
double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / kFeed; }

// Flow 1 runs operation 1 of one cut, then operation 3; flow 2 operation 2 of twenty cuts, then
// operation 4. Each step moves every free flow by one element.
class SyncReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    SetInterOpCalcFactory([](ProgItr* itr, int32_t flow, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<FramedLink>(itr, flow);
    });
    ProgItr::SetStepTimeHook(&LengthAtFeed);
    OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -0.5})});
    std::vector<CFeature> longCut;
    for (int i = 0; i < 20; ++i) longCut.push_back(Move(kFeatLine, {0.8, 0, 0.2 - i}, {0.8, 0, -0.8 - i}));
    OpWithPath(2, Blank(1, 0), 2, longCut);
    OpWithPath(3, Blank(1, 0), 1, {Move(kFeatLine, {1.2, 0, 0.5}, {1.2, 0, -0.5})});
    OpWithPath(4, Blank(1, 0), 2, {Move(kFeatLine, {0.6, 0, 0.2}, {0.6, 0, -0.8})});
  }
  void TearDown() override {
    ProgItr::SetStepTimeHook(nullptr);
    SetInterOpCalcFactory(nullptr);
    InvalidateLatheOpTimeline();
    ReplayTest::TearDown();
  }
  static double EventTime(int16_t op, bool start) {
    for (const LatheOpEvent& e : GetLatheOpEvents())
      if (e.op == op && (e.start != 0) == start) return e.time;
    ADD_FAILURE() << "no event of operation " << op;
    return -1;
  }
  // Replays the program without timing; the errors it reported, and whether it ended.
  static bool ReplayToEnd(const CErrList** errors, ProgItr& itr) {
    ProgItrSettings s;
    s.ReportErrors = 1;
    s.StartMode = 1;
    itr.Reset(s);
    for (int i = 0; i < 100000; ++i)
      if (!itr.Next()) {
        *errors = &itr.GetErrors();
        return true;
      }
    return false;
  }
  static const ProgItrErr* FindError(const CErrList& list, teProgItrErr kind) {
    for (int32_t i = 0; i < list.count(); ++i) {
      const auto* e = dynamic_cast<const ProgItrErr*>(&list[i]);
      if (e && e->pi_type() == kind) return e;
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(SyncReplay, AFlowWaitsAtASharedSyncUntilTheOtherReachesIt) {
  ASSERT_TRUE(MachDefQuery::LathePart());
  struct Case {
    bool synced;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.synced);
    SetOpSync(3, 3, c.synced ? 24 : 0);
    SetOpSync(4, 3, c.synced ? 24 : 0);
    InvalidateLatheOpTimeline();
    UpdateRunTimeOpOrder();
    ASSERT_EQ(GetLatheOpEvents().size(), 8u);
    const double op2End = EventTime(2, false);
    const double op3Start = EventTime(3, true);
    const double op4Start = EventTime(4, true);
    // Operation 2 cuts twenty times as long as operation 1.
    EXPECT_GT(op2End, EventTime(1, false) + 0.9);
    if (c.synced) {
      // Operation 3 starts only after flow 2 left operation 2 and came to the sync point; from
      // there both flows travel their approaches side by side.
      EXPECT_GE(op3Start, op2End - 1e-9);
      EXPECT_NEAR(op3Start, op4Start, 0.05);
    } else {
      EXPECT_LT(op3Start, op2End - 0.5);
    }
  }
  // The run time lists the sync when it is released, at the time flow 2 reaches it.
  RTCalcParams p;
  p.syncs = 1;
  p.choice = 1;
  RunTimeCalc info;
  BuildRunTimeInfo(info, p);
  const auto it = std::find_if(info.syncs.begin(), info.syncs.end(), [](const SyncTime& s) { return s.id == 24; });
  ASSERT_NE(it, info.syncs.end());
  EXPECT_EQ(it->coupling, 0);
  EXPECT_GE(it->time, 1.0 - 1e-9);  // flow 2 cut for a minute before it got there
  EXPECT_LE(it->time, EventTime(3, true) + 1e-9);
}

TEST_F(SyncReplay, ASyncOnlyOneFlowTakesPartInHoldsNobody) {
  SetOpSync(3, 3, 24);  // flow 2 never comes to 24
  InvalidateLatheOpTimeline();
  UpdateRunTimeOpOrder();
  EXPECT_LT(EventTime(3, true), EventTime(2, false) - 0.5);
  ProgItr itr;
  const CErrList* errors = nullptr;
  ASSERT_TRUE(ReplayToEnd(&errors, itr));
  EXPECT_EQ(FindError(*errors, kPIErrDeadLock), nullptr);
}

TEST_F(SyncReplay, FlowsWaitingForEachOtherAreLetGoAndTheDeadLockReported) {
  // Flow 1 waits at 24 after operation 1 while flow 2 waits at 25 after operation 2; each
  // meets the other's id only later.
  SetOpSync(1, 2, 24);
  SetOpSync(3, 3, 25);
  SetOpSync(2, 2, 25);
  SetOpSync(4, 3, 24);
  ProgItr itr;
  const CErrList* errors = nullptr;
  ASSERT_TRUE(ReplayToEnd(&errors, itr));
  const auto* lock = dynamic_cast<const ProgItrErr_DeadLock*>(FindError(*errors, kPIErrDeadLock));
  ASSERT_NE(lock, nullptr);
  // One record per waiting flow: its operation and the slot of the id it waited at.
  const std::vector<SyncErrInfo> want = {{1, 2, 0}, {2, 2, 0}};
  EXPECT_EQ(lock->list, want);
  // Every operation still ran.
  InvalidateLatheOpTimeline();
  UpdateRunTimeOpOrder();
  EXPECT_EQ(GetLatheOpEvents().size(), 8u);
}
