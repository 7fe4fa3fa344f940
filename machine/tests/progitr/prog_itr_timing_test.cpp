// What the run-time estimation reads of the iterator: the turret indexing time, the step-time
// hook, the state key of a flow and the fast-forward to the end of a toolpath.
#include "machine/progitr/tg_index_time.h"
#include "machine/tests/progitr/replay_test_support.h"

using namespace replaytest;

namespace {

double TwoPerUnit(ProgItr&, FlowInfo& f) { return 2.0 * f.StepFeat.length(); }

class IterTiming : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    std::vector<CFeature> path;
    for (int i = 0; i < 10; ++i) path.push_back(Move(kFeatLine, {double(i), 0, -1}, {double(i + 1), 0, -1}));
    OpWithPath(1, Contour(1, 0), 1, path);
  }
  void TearDown() override {
    ProgItr::SetStepTimeHook(nullptr);
    ReplayTest::TearDown();
  }
  // Steps until the flow stands on the first feature of its operation's own toolpath.
  static void StepToBody(ProgItr& itr) {
    int n = 0;
    while (itr.Next() && ++n < 1000) {
      const FlowInfo* f = itr.flow_info(1);
      if (f->Active && f->FeatState == 0 && f->StepFeat.type == kFeatLine) return;
    }
    FAIL() << "no body";
  }
};

}  // namespace

TEST(TGIndexing, StepsTakeTheShorterWayOnlyOnABidirectionalIndexingTurret) {
  struct Case {
    uint8_t changer, both;
    int32_t from, to, steps;
  };
  const Case cases[] = {
      {1, 1, 1, 3, 2},  {1, 1, 1, 11, 2}, {1, 1, 11, 1, 2}, {1, 1, 1, 7, 6},
      {1, 0, 3, 1, 10}, {1, 0, 1, 3, 2},  {0, 1, 1, 11, 10}, {0, 0, 11, 1, 10},
  };
  for (const Case& c : cases) {
    TurretIndexData rec;
    rec.changer = c.changer;
    rec.bidirectional = c.both;
    rec.first = 1;
    rec.last = 12;
    EXPECT_EQ(TGIndexSteps(rec, c.from, c.to), c.steps) << int(c.changer) << int(c.both) << " " << c.from << ">" << c.to;
  }
}

TEST_F(IterTiming, IndexTimeIsStepsTimesPerIndexPlusUnlockAndLock) {
  MillTool(2, 1, 4);
  MillTool(3, 1, 1);
  MillTool(4, 2, 4);
  TurretIndexData rec;
  rec.changer = 1;
  rec.first = 1;
  rec.last = 8;
  rec.per_index = 0.01;
  rec.unlock = 0.1;
  rec.lock = 0.2;
  struct Case {
    int32_t from, to;
    double time;
  };
  for (const Case& c : {Case{1, 2, 3 * 0.01 + 0.3}, Case{2, 1, 3 * 0.01 + 0.3}, Case{1, 1, 0}, Case{0, 2, 0},
                        Case{1, 3, 0} /* one position */, Case{1, 4, 0} /* another group */})
    EXPECT_NEAR(GetTGIndexTime(rec, c.from, c.to), c.time, 1e-12) << c.from << ">" << c.to;
}

TEST_F(IterTiming, TheStepTimeHookDrivesTheClock) {
  ProgItr::SetStepTimeHook(&TwoPerUnit);
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  double lengths = 0;
  while (itr.Next()) lengths += itr.flow_info(1)->StepFeat.length();
  EXPECT_GE(lengths, 10.0);
  EXPECT_NEAR(itr.GetTime(), 2.0 * lengths, 1e-9);
}

TEST_F(IterTiming, FastForwardMovesALoneFlowToTheLastFeatureOfItsToolpath) {
  ProgItrSettings s;
  s.FastForward = 1;
  ProgItr itr;
  itr.Reset(s);
  StepToBody(itr);
  const ProgItr::FlowStateKey key = itr.GetFlowStateKey(1);
  EXPECT_EQ(key.kind, 0);
  EXPECT_EQ(key.op, 1);
  const double before = itr.GetTime();
  ASSERT_TRUE(itr.SkipFlowToPathEnd(1));
  CFeature f;
  ASSERT_TRUE(itr.GetFlowFeat(1, f));
  EXPECT_DOUBLE_EQ(f.end().x, 10.0);  // the last line
  EXPECT_GE(itr.GetTime(), before + 1.0);
  EXPECT_TRUE(itr.GetFlowStateKey(1) == key);
  EXPECT_FALSE(itr.SkipFlowToPathEnd(1));  // already there

  ProgItr plain;
  plain.Reset(ProgItrSettings{});
  StepToBody(plain);
  EXPECT_FALSE(plain.SkipFlowToPathEnd(1));  // not allowed by the settings
  EXPECT_FALSE(plain.SkipFlowToPathEnd(2));  // no such flow
}

// A dwell lasts its seconds, or its revolutions at the speed of the work piece turning under a
// lathe operation (or under no operation); a milling operation's revolutions and a spindle of
// unknown speed give no time.
TEST_F(IterTiming, ADwellLastsItsSecondsOrItsRevolutionsAtTheWorkPiecesSpeed) {
  OpWithPath(2, Blank(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});  // a lathe operation
  struct Case {
    const char* name;
    int16_t op;
    bool revolutions;
    bool speedKnown;
    double minutes;
  } cases[] = {
      {"30 seconds", 0, false, true, 0.5},
      {"30 seconds in a milling operation", 1, false, false, 0.5},
      {"10 revolutions at 500 rpm", 0, true, true, 0.02},
      {"10 revolutions at 500 rpm in a lathe operation", 2, true, true, 0.02},
      {"10 revolutions in a milling operation", 1, true, true, 0},
      {"10 revolutions of a spindle of unknown speed", 2, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    ProgItrSettings s;
    s.TrackTime = 1;
    itr.Reset(s);
    ProgItr::impl& d = itr.get_impl();
    d.WPStates.resize(1);
    d.WPStates[0].RPMSet = c.speedKnown ? 1 : 0;
    d.WPStates[0].RPMFixed = 1;
    d.WPStates[0].RPM = 500;
    FlowInfo f;
    f.FlowNum = 1;
    f.CurOp.id = OpInstID{c.op, 1};
    f.CurWP = 1;
    CFeature dwell;
    // MakeDwellFeature's flag 0 asks for revolutions.
    MakeDwellFeature(c.revolutions ? 0 : 1, c.revolutions ? 10.0 : 30.0, dwell);
    f.CurFeat = f.StepFeat = dwell;
    f.StepStart = 0;
    f.StepEnd = 1;
    EXPECT_NEAR(ProgItr::StepTime(itr, f), c.minutes, 1e-12);
  }
}
