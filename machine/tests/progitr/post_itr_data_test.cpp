// The posting iteration data: a whole replay through the posting settings fills the per
// operation-instance tables; a user break leaves them empty; unknown instances answer neutrally.
#include "machine/progitr/post_itr_data.h"

#include "machine/progitr/flow_itr.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/run_mode.h"
#include "services/user_abort.h"

using namespace replaytest;

namespace {

class PostItrData : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    qvi_SetSilent(1);
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1})});
    OpWithPath(2, Drill(0, 0.1, 1.0), 1, {Point({1, 1, -0.5}), Move(kFeatRapid, {1, 1, -0.5}, {1, 1, 1})});
    CreateExpOps();
  }
  void TearDown() override {
    SetPostItrDataHooks(PostItrDataHooks{});
    ClearPostItrData();
    KillExpOps();
    qvi_SetSilent(0);
    ReplayTest::TearDown();
  }
};

int gPolls = 0;

}  // namespace

TEST_F(PostItrData, ARunRecordsEveryOperationInstance) {
  ASSERT_TRUE(InitPostItrData());
  for (int16_t op : {1, 2}) {
    SCOPED_TRACE(op);
    bool spinning = true;
    EXPECT_TRUE(GetPostOpSpin(OpInstID{op, 1}, 5, &spinning, nullptr, nullptr, nullptr));
    EXPECT_FALSE(spinning);  // a mill work piece does not turn
    double start = -1, end = -1;
    EXPECT_TRUE(GetPostOpTimes(OpInstID{op, 1}, &start, &end));
  }
  // The milling feed 20 over 4 length units, the drill's feed 0 takes no time. At the end of the
  // program the machine parks at its "Home": Z first from the drilling's last point (1, 1, 1) up
  // to the park height 0.15 m, then X and Y together to 0, each axis at its 30 m/min.
  const double rapid = 30 / 0.0254;  // inches a minute
  const double park = (0.15 / 0.0254 - 1) / rapid + 1 / rapid;
  EXPECT_NEAR(GetPostTotalTime(), 4.0 / 20.0 + park, 1e-9);
  EXPECT_TRUE(GetPostProgItrErrors().empty());
  EXPECT_FALSE(DidPostPIHaveHeadRots());  // a 3-axis mill has no rotary head axes
  FlowEventMap events{{1, 1}};
  GetPostFlowEvents(1, events);
  EXPECT_TRUE(events.empty());
  // An instance the run never reached.
  EXPECT_EQ(GetPostOpCS(OpInstID{7, 1}), 1);
  EXPECT_FALSE(GetPostOpSpin(OpInstID{7, 1}, 0, nullptr, nullptr, nullptr, nullptr));
  FlowPos pos;
  pos.FlowNum = 9;
  EXPECT_FALSE(GetPostFirstSyncPos(OpInstID{7, 1}, pos));
  EXPECT_EQ(pos.FlowNum, 9);  // untouched
  EXPECT_EQ(GetPostOpInst(OpInstID{7, 3}).id.inst, 3);
  EXPECT_EQ(GetPostSyncOrder(1, 0), 0);
}

TEST_F(PostItrData, AUserBreakEndsTheRunWithEmptyTables) {
  // A third operation long enough for the run to poll twice.
  std::vector<CFeature> zigzag;
  for (int i = 0; i < 40; ++i) zigzag.push_back(Move(kFeatLine, {double(i), 0, -0.1}, {double(i + 1), 0, -0.1}));
  OpWithPath(3, Contour(1, 0), 1, zigzag);
  KillExpOps();
  CreateExpOps();
  PostItrDataHooks hooks;
  gPolls = 0;
  hooks.userBreak = [] { return ++gPolls >= 2; };  // polled every 20 steps: stops at step 40
  SetPostItrDataHooks(hooks);
  EXPECT_FALSE(InitPostItrData());
  EXPECT_EQ(gPolls, 2);
  EXPECT_FALSE(GetPostOpSpin(OpInstID{1, 1}, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetPostOpCS(OpInstID{1, 1}), 1);
}

// Without a hook the run polls the paced stop check every 20 steps: a stop key asked for after
// a look that found none is seen at the first poll once the pace has passed since that look.
// The clock here moves half the pace a poll, and the key comes at the second poll.
int gClockCalls = 0;
uint64_t HalfPacePerPoll() {
  ++gClockCalls;
  if (gClockCalls == 2) PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, ::Point{0, 0}, 0});
  return uint64_t(gClockCalls - 1) * (kStopPollPaceMicros / 2);
}

TEST_F(PostItrData, WithoutAHookAStopKeyIsSeenOnceThePaceHasPassed) {
  std::vector<CFeature> zigzag;
  for (int i = 0; i < 80; ++i) zigzag.push_back(Move(kFeatLine, {double(i), 0, -0.1}, {double(i + 1), 0, -0.1}));
  OpWithPath(3, Contour(1, 0), 1, zigzag);
  KillExpOps();
  CreateExpOps();
  FlushEvents(everyEvent, 0);
  gClockCalls = 0;
  SetStopPollClock(HalfPacePerPoll);
  const bool done = InitPostItrData();
  SetStopPollClock(nullptr);
  // Poll 1 looks and finds nothing, poll 2 comes too soon for the key, poll 3 sees it.
  EXPECT_FALSE(done);
  EXPECT_EQ(gClockCalls, 3);
  EventRecord left{};
  EXPECT_FALSE(EventAvail(everyEvent, &left));  // the stop flushed the queue
  EXPECT_FALSE(GetPostOpSpin(OpInstID{1, 1}, 0, nullptr, nullptr, nullptr, nullptr));
  // With no key at all the same run goes to its end.
  gClockCalls = 10;
  SetStopPollClock(HalfPacePerPoll);
  EXPECT_TRUE(InitPostItrData());
  SetStopPollClock(nullptr);
  FlushEvents(everyEvent, 0);
  QDShutdown();  // the event manager's screen, made by the first look
}

// An operation is marked as carrying attributed features when one of its moves has attribute
// field 5 set to 9; the field counts only while the feature's attribute pair says it holds fields.
TEST_F(PostItrData, AnAttributedMoveMarksItsOperation) {
  struct Case {
    const char* name;
    void (*attrs)(CFeature&);
    bool marked;
  };
  const Case cases[] = {
      {"field 5 is 9", [](CFeature& f) { ASSERT_TRUE(f.set_nibble(5, 9, false)); }, true},
      {"field 5 is 9 among others",
       [](CFeature& f) {
         ASSERT_TRUE(f.set_nibble(1, 4, false));
         ASSERT_TRUE(f.set_nibble(5, 9, true));
       },
       true},
      {"field 5 is 3", [](CFeature& f) { ASSERT_TRUE(f.set_nibble(5, 3, false)); }, false},
      {"field 4 is 9", [](CFeature& f) { ASSERT_TRUE(f.set_nibble(4, 9, false)); }, false},
      {"no attributes", [](CFeature&) {}, false},
      {"field 5 is 9 in a word of another kind",
       [](CFeature& f) {
         ASSERT_TRUE(f.set_nibble(5, 9, false));
         f.u.std_feat.attr_kind = 5;
       },
       false},
  };
  KillExpOps();
  int16_t op = 3;
  for (const Case& c : cases) {
    CFeature attributed = Move(kFeatLine, {2, 2, -0.1}, {0, 2, -0.1});
    c.attrs(attributed);
    OpWithPath(op++, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -0.1}, {2, 2, -0.1}), attributed});
  }
  CreateExpOps();
  ASSERT_TRUE(InitPostItrData());
  op = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetPostOpAttrFeat(OpInstID{op++, 1}), c.marked);
  }
  EXPECT_FALSE(GetPostOpAttrFeat(OpInstID{1, 1}));
}

TEST(FlowPositions, Order) {
  auto pos = [](int32_t flow, int16_t cur, int16_t next, int32_t counter, int32_t state, int32_t feat, double end,
                double time) {
    FlowPos p;
    p.FlowNum = flow;
    p.CurOp = OpInstID{cur, 1};
    p.NextOp = OpInstID{next, 1};
    p.OpCounter = counter;
    p.FeatState = state;
    p.FeatIndex = feat;
    p.StepEnd = end;
    p.ElapsedTime = time;
    return p;
  };
  struct Case {
    const char* name;
    FlowPos a, b;
    bool ab, ba;
  };
  const Case cases[] = {
      {"other flows by time", pos(1, 3, 4, 0, 0, 0, 1, 1), pos(2, 1, 1, 0, 0, 0, 1, 2), true, false},
      {"other flows, same time", pos(1, 3, 4, 0, 0, 0, 1, 2), pos(2, 1, 1, 0, 0, 0, 1, 2), false, false},
      {"no operation yet", pos(1, 0, 3, 0, 1, 0, 1, 0), pos(1, 0, 3, 0, 1, 0, 1, 0), true, true},
      {"smaller step end", pos(1, 3, 3, 0, 0, 2, 0.5, 0), pos(1, 3, 3, 0, 0, 2, 0.75, 0), true, false},
      {"equal step ends", pos(1, 3, 3, 0, 0, 2, 0.5, 0), pos(1, 3, 3, 0, 0, 2, 0.5, 0), false, false},
      {"body before its retract", pos(1, 3, 4, 0, 0, 9, 1, 0), pos(1, 3, 4, 0, 1, 0, 0.1, 0), true, false},
      {"counter first", pos(1, 5, 6, 1, 0, 0, 1, 0), pos(1, 3, 4, 2, 0, 0, 1, 0), true, false},
      {"Z-pass link pieces in order", pos(1, 3, 4, 0, 11, 0, 1, 0), pos(1, 3, 4, 0, 12, 0, 1, 0), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlowPosBefore(c.a, c.b), c.ab);
    EXPECT_EQ(FlowPosBefore(c.b, c.a), c.ba);
  }
  // Rotation, origin and depth pass indices order two positions of one instance, the first
  // that differs deciding; a position after, at or before the link (phases 1 to 3) has no pass,
  // so there the phase decides. Each case is a.b given as (phase, rotation, origin, depth).
  auto passPos = [&](int32_t state, int32_t rotation, int32_t origin, int32_t depth) {
    FlowPos p = pos(1, 3, 4, 0, state, 0, 1, 0);
    p.RotationIndex = rotation;
    p.OriginIndex = origin;
    p.ZPassIndex = depth;
    return p;
  };
  const Case passCases[] = {
      {"earlier rotation", passPos(0, 1, 5, 5), passPos(0, 2, 0, 0), true, false},
      {"earlier origin", passPos(0, 1, 1, 5), passPos(0, 1, 2, 0), true, false},
      {"earlier depth", passPos(0, 1, 1, 1), passPos(4, 1, 1, 2), true, false},
      {"same passes: phase decides", passPos(4, 1, 1, 1), passPos(5, 1, 1, 1), true, false},
      {"a later origin in a rotation change", passPos(12, 0, 3, 0), passPos(0, 0, 2, 0), false, true},
      {"after: passes not compared", passPos(1, 0, 9, 0), passPos(2, 0, 0, 0), true, false},
      {"before the link: passes not compared", passPos(0, 0, 0, 0), passPos(3, 0, 9, 9), false, true},
      {"link: passes not compared", passPos(2, 9, 0, 0), passPos(0, 0, 0, 0), false, true},
      {"negative phase compares passes", passPos(-1, 0, 0, 1), passPos(-1, 0, 0, 2), true, false},
  };
  for (const Case& c : passCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlowPosBefore(c.a, c.b), c.ab);
    EXPECT_EQ(FlowPosBefore(c.b, c.a), c.ba);
  }
}

class PostItrDataTwoFlows : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    qvi_SetSilent(1);
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
    OpWithPath(2, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
    CreateExpOps();
  }
  void TearDown() override {
    ClearPostItrData();
    KillExpOps();
    qvi_SetSilent(0);
    ReplayTest::TearDown();
  }
};

TEST_F(PostItrDataTwoFlows, BothFlowsReplayToTheEnd) {
  ASSERT_TRUE(InitPostItrData());
  EXPECT_TRUE(GetPostOpTimes(OpInstID{1, 1}, nullptr, nullptr));
  EXPECT_TRUE(GetPostOpTimes(OpInstID{2, 1}, nullptr, nullptr));
  FlowEventMap events{{3, 3}};
  GetPostFlowEvents(2, events);
  EXPECT_TRUE(events.empty());
  // No operation has sync points yet: nothing was numbered or registered.
  std::vector<int32_t> flows{7};
  EXPECT_FALSE(GetPostSyncFlows(1, 0, flows));
  EXPECT_TRUE(flows.empty());
}
