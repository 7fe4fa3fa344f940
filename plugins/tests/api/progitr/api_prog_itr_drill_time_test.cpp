// The run time of a drilling replayed hole by hole: a plug-in that steps the iterator with the
// holes expanded reads, between the markers of the operation's start and end, the time the
// machine takes for every cycle (the feeds over their feed rate, the rapids over the axis's
// rapid rate, the dwells), and the run-time information gives the same start and end. The part
// is linked by the program's own link calculators on the shipped 3-axis mill, timed as the
// program times it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "machine/progitr/replay_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathe/flow_timing.h"
#include "toolpaths/links/interop_calc.h"

using namespace replaytest;

namespace {

// The shipped mill's rapid rate on every axis, 30 m/min, in inches a minute.
constexpr double kRapid = 30 * 39.37007874;
constexpr double kFeed = 5.0;
constexpr double kRLevel = 0.1, kRetract = 1.0, kBottom = -0.5;
// The work piece's clearance plane, where the links come from and go to.
constexpr double kClearance = 2.0;

class DrillTimeApi : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    SetWPPartOffsetCoord(1, 2, kClearance);
    savedTime_ = GetLatheTimeServices();
    InstallLatheTiming();
    InstallLinkCalculators();
  }
  void TearDown() override {
    SetInterOpCalcFactory(nullptr);
    SetMachineLinkBuilder(nullptr);
    SetLatheTimeServices(savedTime_);
    ReplayTest::TearDown();
  }
  LatheTimeServices savedTime_;
};

struct Replayed {
  double start = -1, end = -1;  // the times at the markers of the operation's start and end
  int feeds = 0;                // positions on feed moves of the operation's own toolpath
};

// The name of the marker the flow stands on; empty on any other element.
std::string MarkerName(void* h) {
  char name[33] = {};
  double pair[2];
  double a = 0, b = 0;
  int32_t length = 0;
  if (qv_GetProgItrFeatCustom(h, 1, name, pair, &a, &b, &length) != 0) return {};
  return std::string(name, strnlen(name, 32));
}

// Steps the program as a plug-in does, with the holes expanded, and times operation op between
// the markers the links put at its start and its end, as the run-time information does.
Replayed ReplayOp(int32_t op) {
  Replayed out;
  void* h = nullptr;
  EXPECT_EQ(qv_GetProgIterator(&h), 0);
  ProgItrResetOptions r{};
  r.Version = 22;
  r.AllOps = 1;
  r.ExpandDrillOps = 1;
  // The links mark the operations' starts and ends only with the place holders on.
  r.OpPlaceHolders = 1;
  r.TrackTime = 1;
  r.LazyIJKSolutions = r.CopyToolpaths = 1;
  r.MaxFeedLength = 0.25;
  r.MaxRapidLength = -1.0;
  EXPECT_EQ(qv_ProgIteratorReset(h, &r), 0);
  for (int n = 0; n < 100000 && qv_ProgIteratorNext(h) == 0; ++n) {
    double now = -1;
    EXPECT_EQ(qv_ProgIteratorTime(h, &now), 0);
    int32_t cur = 0, state = -1, type = -1;
    if (qv_GetProgItrOpNum(h, 1, &cur) != 0 || cur != op) continue;
    const std::string marker = MarkerName(h);
    if (marker == "MRK.PI.InterOp Op Start") out.start = now;
    if (marker == "MRK.PI.InterOp Op End") out.end = now;
    if (qv_GetProgItrFeatState(h, 1, &state) == 0 && state == 0 && qv_GetProgItrFeatType(h, 1, &type) == 0 &&
        type == 2)
      ++out.feeds;
  }
  qv_ProgIteratorDelete(h);
  return out;
}

}  // namespace

TEST_F(DrillTimeApi, EachHolesCycleTakesItsFeedsAndRapidsAndTheRunTimeInformationAgrees) {
  struct Case {
    const char* name;
    int32_t cycle;
    double peckDepth, peckRetract, dwellSeconds;
    double feedLength;   // per hole, from the R level down
    double extraRapid;   // per hole, the pecks' rapids up and back
    int feedSteps;       // per hole, under the limit of 0.25
  } cases[] = {
      // 0.6 from the R level to the bottom: three steps of at most 0.25.
      {"feed in, rapid out", 0, 0, 0, 0, 0.6, 0, 3},
      {"and a dwell at the bottom", 0, 0, 0, 1.5, 0.6, 0, 3},
      // Pecks of 0.25 with a retract of 0.05: to -0.15, back to -0.10, to -0.40, back to -0.35,
      // then to the bottom: feeds of 0.25, 0.30 and 0.15.
      {"pecks that break the chip", 5, 0.25, 0.05, 0, 0.70, 0.10, 4},
  };
  const int16_t op = 1;
  bool made = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Drill(c.cycle, kRLevel, kRetract);
    info.set(OpInfoDrill::kEntryFeed, kFeed);
    info.set(OpInfoDrill::kPeckDepth, c.peckDepth);
    info.set(OpInfoDrill::kPeckRetract, c.peckRetract);
    info.set(OpInfoDrill::kDwell, c.dwellSeconds);
    // Two holes 2 apart along X; the stored path ends at the retract height. Each case has the
    // operation to itself.
    const std::vector<CFeature> path = {Point({1, 0, kBottom}), Point({3, 0, kBottom}),
                                        Move(kFeatRapid, {3, 0, kBottom}, {3, 0, kRetract})};
    if (!made) {
      OpWithPath(op, info, 1, path);
      made = true;
    } else {
      SetOpInfo(op, info);
      WriteOpPath(op, path);
    }
    // The approach from the clearance plane down to the operation's start height and the
    // retract back up belong to the operation. Per hole: the rapid down to the R level, the
    // cycle's feeds and rapids, the dwell, the rapid up to the retract height; between the two
    // holes the traverse along X.
    const double hole = (kRetract - kRLevel) / kRapid + c.feedLength / kFeed + c.extraRapid / kRapid +
                        c.dwellSeconds / 60 + (kRetract - kBottom) / kRapid;
    const double want = 2 * (kClearance - kRetract) / kRapid + 2 * hole + 2.0 / kRapid;

    const Replayed got = ReplayOp(op);
    ASSERT_GE(got.start, 0);
    ASSERT_GE(got.end, 0);
    EXPECT_NEAR(got.end - got.start, want, 1e-9);
    EXPECT_EQ(got.feeds, 2 * c.feedSteps);

    RunTimeCalc* rt = nullptr;
    ASSERT_EQ(qv_GetRunTimeInfo(&rt), 0);
    ASSERT_NE(rt, nullptr);
    double start = -1, end = -1;
    EXPECT_EQ(qv_GetOpStartTime(rt, op, &start), 0);
    EXPECT_EQ(qv_GetOpEndTime(rt, op, &end), 0);
    EXPECT_EQ(qv_DeleteRunTimeInfo(rt), 0);
    EXPECT_NEAR(start, got.start * 60, 1e-9);
    EXPECT_NEAR(end, got.end * 60, 1e-9);
  }
}
