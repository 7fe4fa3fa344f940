// The lathe operation timeline: event order across and within flows, the switch to rescheduled
// items, part moves of utility operations, the previous operation of a flow, and when it is
// rebuilt (lathe parts only, once until invalidated, never re-entered).
#include <stdexcept>
#include <string>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/shipped_machine.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/tests/lathe/lathe_timing_support.h"

using namespace timingtest;

namespace {

std::vector<std::vector<FlowEl>> gScript;
int gBuilds = 0;
RTCalcParams gParams;
bool gNested = false;
bool gSawBuilding = false;

std::unique_ptr<RunTimeReplay> ScriptFactory(const RTCalcParams& p) {
  ++gBuilds;
  gParams = p;
  gSawBuilding = IsLatheOpTimelineBuilding();
  if (gNested) UpdateRunTimeOpOrder();  // the replay asking for the order again
  return std::make_unique<ScriptedReplay>(gScript);
}
std::unique_ptr<RunTimeReplay> ThrowingFactory(const RTCalcParams&) { throw std::runtime_error("replay"); }

CFeature PartMove(int32_t from, int32_t to) {
  CFeature f;
  f.set_type(kFeatPartMove);
  f.u.part_move.a = from;
  f.u.part_move.b = to;
  return f;
}

std::string Events() {
  std::string s;
  for (const LatheOpEvent& e : GetLatheOpEvents())
    s += (s.empty() ? "" : " ") + std::to_string(e.op) + (e.start ? "s@" : "e@") + std::to_string(e.time).substr(0, 3);
  return s;
}

class Timeline : public TwoFlowOps {
 protected:
  void SetUp() override {
    TwoFlowOps::SetUp();
    UseMachine("lathe_2axis.mtk");
    ASSERT_TRUE(MachDefQuery::LathePart());
    InvalidateLatheOpTimeline();
    SetRunTimeReplayFactory(&ScriptFactory);
    gBuilds = 0;
    gNested = false;
    gScript.clear();
  }
  void TearDown() override {
    UseMachine("lathe_2axis.mtk");
    InvalidateLatheOpTimeline();
    SetRunTimeReplayFactory(nullptr);
    SetCurrentMachineDef(CMachDef{});
    TwoFlowOps::TearDown();
  }
  static void UseMachine(const char* file) { UseShippedMachine(file); }
};

}  // namespace

TEST_F(Timeline, EventsGoByTimeThenEndsBeforeStartsAcrossFlowsAndByOperationWithinOne) {
  LatheOp(2, 1);
  LatheOp(4, 1);
  LatheOp(7, 1);
  LatheOp(5, 2);
  struct Case {
    const char* name;
    std::vector<std::vector<FlowEl>> script;
    std::string events;
  };
  const Case cases[] = {
      // Op 5 of flow 2 ends at 3.0 when op 2 of flow 1 starts.
      {"across flows",
       {Script().In(0, 2, 1).R().R().M(kStart).In(2, 0, 1).C().C().els,
        Script().In(0, 5, 2).M(kStart).In(5, 0, 2).C().C().els},
       "5s@1.0 5e@3.0 2s@3.0 2e@5.0"},
      // Op 7 ends at 3.0 when op 4 of the same flow starts: by operation number.
      {"within a flow",
       {Script().In(0, 7, 1).M(kStart).In(7, 4, 1).C().C().M(kEnd, 0).M(kStart, 0).In(4, 0, 1).C().els},
       "7s@1.0 4s@3.0 7e@3.0 4e@4.0"},
  };
  for (const Case& c : cases) {
    gScript = c.script;
    InvalidateLatheOpTimeline();
    UpdateRunTimeOpOrder();
    EXPECT_EQ(Events(), c.events) << c.name;
  }
  // The timeline asks for the order only: quick mode, part moves, no lengths.
  EXPECT_EQ(gParams.mode, 1);
  EXPECT_EQ(gParams.lengths, 0);
  EXPECT_EQ(gParams.partMoves, 1);
  EXPECT_EQ(gParams.choice, 1);
}

TEST_F(Timeline, AZeroLengthMachiningItemSwitchesTheBuildToTheRescheduledItems) {
  LatheOp(5, 1);
  LatheOp(6, 2);
  // Op 5's only cut takes no time. Op 6 starts cutting a minute after its link ends.
  gScript = {Script().In(0, 5, 1).R().R().R().R().M(kStart, 0).In(5, 0, 1).C(1, 0).els,
             Script().In(0, 6, 2).R().M(kStart).In(6, 0, 2).C().C().els};
  UpdateRunTimeOpOrder();
  // Rescheduled with the items' own durations, each at least 1e-7: op 6 follows its link and
  // zero-length approach at once, and op 5 takes the minimum.
  struct Ev {
    int16_t op;
    uint8_t start;
    double time;
  };
  auto expect = [](const std::vector<Ev>& want, const char* name) {
    const std::vector<LatheOpEvent>& ev = GetLatheOpEvents();
    ASSERT_EQ(ev.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(ev[i].op, want[i].op) << name << " " << i;
      EXPECT_EQ(ev[i].start, want[i].start) << name << " " << i;
      EXPECT_NEAR(ev[i].time, want[i].time, 1e-12) << name << " " << i;
    }
  };
  expect({{6, 1, 1 + 1e-7}, {6, 0, 3 + 1e-7}, {5, 1, 4 + 1e-7}, {5, 0, 4 + 2e-7}}, "rescheduled");

  // Without a zero-length item the measured times stand.
  gScript[0] = Script().In(0, 5, 1).R().R().R().R().M(kStart, 0).In(5, 0, 1).C(1, 0.5).els;
  InvalidateLatheOpTimeline();
  UpdateRunTimeOpOrder();
  expect({{6, 1, 2}, {6, 0, 4}, {5, 1, 4}, {5, 0, 4.5}}, "measured");
}

TEST_F(Timeline, PartMovesOfUtilityOperationsAnswerTheirWorkPieces) {
  LatheOp(3, 1, {}, 4);
  LatheOp(5, 1);
  LatheOp(6, 2);
  gScript = {Script()
                 .In(0, 3, 1).M(kStart).In(3, 5, 1).Add(PartMove(0, -1)).Add(PartMove(1, 2)).Add(PartMove(3, 4))
                 .M(kEnd).M(kStart).In(5, 0, 1).C().Add(PartMove(2, 1)).els,
             Script().In(0, 6, 2).M(kStart).In(6, 0, 2).C().els};
  UpdateRunTimeOpOrder();
  ASSERT_EQ(GetLathePartMoves().size(), 4u);
  EXPECT_EQ(GetUtilityOpToWP(3), 2);  // the first positive destination
  EXPECT_EQ(GetUtilityOpFromWP(3), 1);
  EXPECT_EQ(GetUtilityOpToWP(6), 0);
  EXPECT_EQ(GetUtilityOpFromWP(6), 0);
  EXPECT_TRUE(OpMovesPartToWP(3, 4));
  EXPECT_FALSE(OpMovesPartToWP(3, 1));
  std::vector<int16_t> ops = {99};
  ListOpsMovingPartToWP(2, ops);
  EXPECT_EQ(ops, (std::vector<int16_t>{3}));
  ListOpsMovingPartToWP(1, ops);
  EXPECT_EQ(ops, (std::vector<int16_t>{5}));

  const CPartMove* first = FindFirstPartMove(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(+first->seq, 0);
  const CPartMove* second = NextPartMoveOfOp(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(+second->seq, 1);
  EXPECT_EQ(PrevPartMoveOfOp(second), first);
  EXPECT_EQ(PrevPartMoveOfOp(first), nullptr);
  const CPartMove* last = LastPartMoveOfOp(3);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(+last->seq, 2);
  EXPECT_EQ(NextPartMoveOfOp(last), nullptr);  // the next record is op 5's
  EXPECT_EQ(+LastPartMoveOfOp(5)->op, 5);
  EXPECT_EQ(FindFirstPartMove(6), nullptr);
  EXPECT_EQ(LastPartMoveOfOp(6), nullptr);
}

TEST_F(Timeline, PrevOpInFlowWalksTheEventsOfTheOperationsFlow) {
  LatheOp(5, 1);
  LatheOp(7, 1);
  LatheOp(6, 2);
  LatheOp(8, 2);
  LatheOp(9, 3);  // a flow without events
  gScript = {TwoOps(5, 7, 1, 1).els, TwoOps(6, 0, 2, 2).els};
  UpdateRunTimeOpOrder();
  struct Case {
    int16_t op, prev;
  };
  for (const Case& c : {Case{5, 0}, Case{7, 5}, Case{6, 0}, Case{8, 6}, Case{9, 0}})
    EXPECT_EQ(PrevOpInFlow(c.op), c.prev) << c.op;
}

TEST_F(Timeline, ItIsBuiltOnceUntilInvalidatedAndNeverReentered) {
  LatheOp(5, 1);
  gScript = {TwoOps(5, 0, 1, 1).els};
  gNested = true;
  UpdateRunTimeOpOrder();
  EXPECT_EQ(gBuilds, 1);  // the nested request returned at once
  EXPECT_TRUE(gSawBuilding);
  EXPECT_FALSE(IsLatheOpTimelineBuilding());
  EXPECT_TRUE(IsLatheOpTimelineValid());
  UpdateRunTimeOpOrder();
  EXPECT_EQ(gBuilds, 1);
  InvalidateLatheOpTimeline();
  UpdateRunTimeOpOrder();
  EXPECT_EQ(gBuilds, 2);

  // On a mill part nothing changes: the timeline stays as it was.
  UseMachine("mill_3axis.mtk");
  ASSERT_FALSE(MachDefQuery::LathePart());
  InvalidateLatheOpTimeline();
  EXPECT_TRUE(IsLatheOpTimelineValid());
  UpdateRunTimeOpOrder();
  EXPECT_EQ(gBuilds, 2);
  EXPECT_EQ(GetLatheOpEvents().size(), 2u);

  // A failed build leaves the building flag down and the timeline invalid.
  UseMachine("lathe_2axis.mtk");
  InvalidateLatheOpTimeline();
  SetRunTimeReplayFactory(&ThrowingFactory);
  EXPECT_THROW(UpdateRunTimeOpOrder(), std::runtime_error);
  EXPECT_FALSE(IsLatheOpTimelineBuilding());
  EXPECT_FALSE(IsLatheOpTimelineValid());
  // The internal export answers 0 and lets nothing through.
  EXPECT_EQ(qvi_ResetRunTimeOpOrder(), 0);
  EXPECT_FALSE(IsLatheOpTimelineValid());
  SetRunTimeReplayFactory(&ScriptFactory);
  EXPECT_EQ(qvi_ResetRunTimeOpOrder(), 0);
  EXPECT_TRUE(IsLatheOpTimelineValid());
  EXPECT_EQ(gBuilds, 3);
}
