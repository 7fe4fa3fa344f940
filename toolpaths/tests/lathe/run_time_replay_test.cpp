// The run-time estimation and the timeline over the real program iterator on the shipped
// mill-turn: two flows, each with one operation, links framed by the timeline markers, and a
// clock that charges every step its length at a feed of 10 per minute.
#include <cmath>

#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "toolpaths/tests/lathe/framed_link.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"

using namespace replaytest;

namespace {

constexpr double kFeed = 10.0;
double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / kFeed; }

class RunTimeReplayTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);
    MillTool(2, 2, 1);
    SetInterOpCalcFactory(
        [](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> { return std::make_unique<FramedLink>(); });
    ProgItr::SetStepTimeHook(&LengthAtFeed);
    // Op 1 on flow 1 cuts 1.5 + 0.5; op 2 on flow 2 cuts 2.2.
    OpWithPath(1, Blank(1, 0), 1,
               {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1}), Move(kFeatLine, {1, 0, -1}, {1.5, 0, -1})});
    OpWithPath(2, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  }
  void TearDown() override {
    ProgItr::SetStepTimeHook(nullptr);
    SetInterOpCalcFactory(nullptr);
    InvalidateLatheOpTimeline();
    ReplayTest::TearDown();
  }
};

}  // namespace

TEST_F(RunTimeReplayTest, EachOperationsMachiningItemTakesItsCutLengthAtTheFeed) {
  RTCalcParams p;
  p.lengths = 1;
  p.choice = 1;
  RunTimeCalc info;
  BuildRunTimeInfo(info, p);
  struct Case {
    int16_t op;
    int32_t flow;
    double cut;
  };
  for (const Case& c : {Case{1, 1, 2.0}, Case{2, 2, 2.2}}) {
    RunTimeItemKey key;
    key.phase = kRunMachining;
    key.from = PackedOpInstID{c.op, 1};
    double start = -1, end = -1, cut = -1, rapid = -1;
    ASSERT_TRUE(FindRunTimeItem(info, key, &start, &end, &cut, &rapid)) << c.op;
    EXPECT_NEAR(cut, c.cut, 1e-9) << c.op;
    EXPECT_EQ(rapid, 0) << c.op;
    // Flows stepping together advance the clock by the longer of their steps.
    EXPECT_GE(end - start, c.cut / kFeed - 1e-9) << c.op;
    EXPECT_LT(end - start, (c.cut + 2.2) / kFeed) << c.op;
    double s = 0, e = 0;
    EXPECT_EQ(qv_GetOpRunTimeInfo(&info, c.op, &s, &e, nullptr, nullptr), 0);
    EXPECT_NEAR(s, 60 * start, 1e-9) << c.op;
    EXPECT_NEAR(e, 60 * end, 1e-9) << c.op;
  }
  // Every flow opens with its link and the program ends with the later closing link.
  int openings = 0;
  double lastEnd = 0;
  for (const RTBlockInfo& i : info.items) {
    if (i.key.phase == kRunLink && i.key.from.op <= 0) ++openings;
    lastEnd = std::max(lastEnd, double(i.end));
  }
  EXPECT_EQ(openings, 2);
  EXPECT_GT(info.total, 0.2);
  EXPECT_NEAR(info.total, lastEnd, 1e-9);
  for (size_t i = 0; i + 1 < info.items.size(); ++i) EXPECT_TRUE(!RunTimeItemStartsBefore(info.items[i + 1], info.items[i]));
}

TEST_F(RunTimeReplayTest, TheTimelineOrdersTheOperationsOfBothFlowsByTime) {
  ASSERT_TRUE(MachDefQuery::LathePart());
  InvalidateLatheOpTimeline();
  UpdateRunTimeOpOrder();
  const std::vector<LatheOpEvent>& ev = GetLatheOpEvents();
  ASSERT_EQ(ev.size(), 4u);
  for (size_t i = 0; i + 1 < ev.size(); ++i) EXPECT_LE(ev[i].time, ev[i + 1].time);
  int starts[3] = {0, 0, 0};
  for (const LatheOpEvent& e : ev) {
    ASSERT_TRUE(e.op == 1 || e.op == 2);
    if (e.start) ++starts[e.op];
  }
  EXPECT_EQ(starts[1], 1);
  EXPECT_EQ(starts[2], 1);
  EXPECT_EQ(PrevOpInFlow(1), 0);
}

TEST_F(RunTimeReplayTest, OneOperationsFiguresOnALathePart) {
  double length = 0, seconds = 0;
  ASSERT_TRUE(OpRunPathLength(2, length));
  EXPECT_NEAR(length, 2.2, 1e-9);
  ASSERT_TRUE(OpRunTimeSeconds(2, seconds));
  EXPECT_GE(seconds, 60 * 2.2 / kFeed - 1e-9);  // the other flow steps along with it
  EXPECT_FALSE(OpRunTimeSeconds(9, seconds));
  EXPECT_FALSE(OpRunPathLength(9, length));
}

namespace {

class MillRunTime : public RunTimeReplayTest {
 protected:
  void SetUp() override {
    RunTimeReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    std::vector<CFeature> path;
    for (int i = 0; i < 5; ++i) path.push_back(Move(kFeatLine, {double(i), 0, -1}, {double(i + 1), 0, -1}));
    OpWithPath(3, Contour(1, 0), 1, path);
  }
};

}  // namespace

TEST_F(MillRunTime, OneOperationsFiguresComeFromReplayingItAlone) {
  ASSERT_FALSE(MachDefQuery::LathePart());
  double length = 0, seconds = 0;
  ASSERT_TRUE(OpRunPathLength(3, length));
  EXPECT_NEAR(length, 5, 1e-9);
  ASSERT_TRUE(OpRunTimeSeconds(3, seconds));
  EXPECT_NEAR(seconds, 60 * 5 / kFeed, 1e-9);
}

// One operation selected in the estimation's parameters: the partial run of that operation
// alone, the maker that stood there released.
TEST_F(RunTimeReplayTest, OneOperationSelectedTimesThatOperationAlone) {
  RTCalcParams p;
  p.lengths = 1;
  p.choice = 1;
  auto previous = std::make_shared<AllOpItrMaker>();
  std::weak_ptr<FlowItrMaker> watch = previous;
  p.maker = std::move(previous);
  SelectOneOpMaker(p, 2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(p.choice, 2);
  ASSERT_NE(dynamic_cast<OneOpItrMaker*>(p.maker.get()), nullptr);
  RunTimeCalc info;
  BuildRunTimeInfo(info, p);
  for (const int16_t op : {int16_t(1), int16_t(2)}) {
    RunTimeItemKey key;
    key.phase = kRunMachining;
    key.from = PackedOpInstID{op, 1};
    double start = -1, end = -1, cut = -1, rapid = -1;
    EXPECT_EQ(FindRunTimeItem(info, key, &start, &end, &cut, &rapid), op == 2) << op;
    if (op == 2) EXPECT_NEAR(cut, 2.2, 1e-9);
  }
}
