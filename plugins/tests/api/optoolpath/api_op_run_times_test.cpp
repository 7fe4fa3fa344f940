// The run times of a replay of two operations read through the plug-in's object, one value at a
// time. The replay is scripted: every step takes a minute, so an operation starts at the step
// that enters it and ends at its last move, counted by hand from the script below; its feed and
// rapid distances are the lengths of its cuts and rapids.
#include <gtest/gtest.h>

#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathe/run_time.h"
#include "toolpaths/tests/lathe/lathe_timing_support.h"

namespace {

using timingtest::kEnd;
using timingtest::kFirstSync;
using timingtest::kLastSync;
using timingtest::kStart;

// Steps 1 to 4 lead to op 5, which cuts 2.5 in step 5; steps 6 to 12 lead on to op 7, which cuts
// 4 (step 13), moves rapidly 3 (step 14) and cuts 1 (step 15).
std::unique_ptr<RunTimeReplay> TwoOperations(const RTCalcParams&) {
  timingtest::Script s;
  s.In(0, 5, 1).R().M(kFirstSync).R().M(kStart).In(5, 7, 1).C(2.5).M(kEnd).R().M(kLastSync).R();
  s.M(kFirstSync).R().M(kStart).In(7, 0, 1).C(4).R(3).C(1).M(kEnd).R().M(kLastSync).R();
  return std::make_unique<timingtest::ScriptedReplay>(std::vector<std::vector<timingtest::FlowEl>>{s.els});
}

class ApiOpReplay : public timingtest::TwoFlowOps {
 protected:
  void SetUp() override {
    TwoFlowOps::SetUp();
    for (int16_t op : {5, 7}) LatheOp(op, 1);
    LatheOp(6, 2);  // never reached by the replay
    SetRunTimeReplayFactory(&TwoOperations);
  }
  void TearDown() override {
    SetRunTimeReplayFactory(nullptr);
    TwoFlowOps::TearDown();
  }
};

TEST_F(ApiOpReplay, TwoOperationsOneValueAtATime) {
  RunTimeCalc* info = nullptr;
  ASSERT_EQ(qv_GetRunTimeInfo(&info), 0);
  ASSERT_NE(info, nullptr);
  struct Case {
    int32_t op;
    double start, end, feed, rapid;
  } cases[] = {{5, 4 * 60.0, 5 * 60.0, 2.5, 0}, {7, 12 * 60.0, 15 * 60.0, 5, 3}};
  for (const Case& c : cases) {
    double v = -1;
    ASSERT_EQ(qv_GetOpStartTime(info, c.op, &v), 0) << c.op;
    EXPECT_DOUBLE_EQ(v, c.start) << c.op;
    ASSERT_EQ(qv_GetOpEndTime(info, c.op, &v), 0) << c.op;
    EXPECT_DOUBLE_EQ(v, c.end) << c.op;
    ASSERT_EQ(qv_GetOpFeedLength(info, c.op, &v), 0) << c.op;
    EXPECT_DOUBLE_EQ(v, c.feed) << c.op;
    ASSERT_EQ(qv_GetOpRapidLength(info, c.op, &v), 0) << c.op;
    EXPECT_DOUBLE_EQ(v, c.rapid) << c.op;
    double s = 0, e = 0, f = 0, r = 0;
    ASSERT_EQ(qv_GetOpRunTimeInfo(info, c.op, &s, &e, &f, &r), 0);
    EXPECT_DOUBLE_EQ(e - s, c.end - c.start) << c.op;
  }
  // The operation of the other flow was not reached: -3, nothing written.
  double untouched = 42;
  EXPECT_EQ(qv_GetOpStartTime(info, 6, &untouched), -3);
  EXPECT_EQ(qv_GetOpRapidLength(info, 6, &untouched), -3);
  EXPECT_EQ(untouched, 42);
  EXPECT_EQ(qv_DeleteRunTimeInfo(info), 0);
}

}  // namespace
