// Multi-flow timing: items of several flows laid out with their durations, flows held at shared
// sync ids, stalls broken, links that wait for nothing, and the iterator's operation timing.
#include <cmath>

#include "machine/progitr/replay_services.h"
#include "toolpaths/lathetime/css_time.h"
#include "toolpaths/lathe/flow_timing.h"
#include "toolpaths/tests/lathe/lathe_timing_support.h"

using namespace timingtest;

namespace {

RTBlockInfo Item(uint32_t phase, int16_t from, int16_t to, double start, double end, uint32_t event = 18) {
  RTBlockInfo i;
  i.key = RunTimeItemKey{phase, PackedOpInstID{from, 1}, PackedOpInstID{to, 1}, event};
  i.start = start;
  i.end = end;
  return i;
}

struct Span {
  double start, end;
};
void ExpectSpans(const std::vector<RTBlockInfo>& items, const std::vector<Span>& want, const char* name) {
  ASSERT_EQ(items.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(+items[i].start, want[i].start, 1e-12) << name << " item " << i;
    EXPECT_NEAR(+items[i].end, want[i].end, 1e-12) << name << " item " << i;
  }
}

class FlowTiming : public TwoFlowOps {
 protected:
  void TearDown() override {
    SetScheduleFlowOpsProc(nullptr);
    SetLatheTimeServices(LatheTimeServices{});
    TwoFlowOps::TearDown();
  }
};

}  // namespace

TEST_F(FlowTiming, OneFlowRunsBackToBackWithItsOwnDurations) {
  LatheOp(5, 1);
  LatheOp(7, 1);
  // Measured at other times, with a zero-length approach.
  const std::vector<RTBlockInfo> items = {Item(kRunLink, 0, 5, 10, 12, 17), Item(kRunApproach, 0, 5, 12, 12),
                                          Item(kRunMachining, 5, 0, 20, 23), Item(kRunRetract, 5, 7, 30, 30.5)};
  std::vector<RTBlockInfo> out;
  std::vector<SyncTime> syncs = {SyncTime{99, 0, 1.0}};
  ScheduleFlowItems(items, out, &syncs, FlowTimingDurations{});
  ExpectSpans(out, {{0, 2}, {2, 2}, {2, 5}, {5, 5.5}}, "own durations");
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(+syncs[0].id, -1);
  EXPECT_DOUBLE_EQ(+syncs[0].time, 5.5);
  // Only the times change.
  EXPECT_EQ(+out[0].key.event, 17u);
  EXPECT_EQ(+out[2].key.from.op, 5);

  FlowTimingDurations minimum;
  minimum.minimum = 1e-7;
  ScheduleFlowItems(items, out, nullptr, minimum);
  ExpectSpans(out, {{0, 2}, {2, 2 + 1e-7}, {2 + 1e-7, 5 + 1e-7}, {5 + 1e-7, 5.5 + 1e-7}}, "minimum");
}

TEST_F(FlowTiming, FlowsSharingASyncIdStartTogetherAtTheLaterArrival) {
  LatheOp(5, 1, {0, 0, 0, 11});
  LatheOp(6, 2, {0, 0, 0, 11});
  const std::vector<RTBlockInfo> items = {
      Item(kRunLink, 0, 5, 0, 1, 17), Item(kRunApproach, 0, 5, 1, 2), Item(kRunMachining, 5, 0, 2, 4),
      Item(kRunLink, 0, 6, 0, 3, 17), Item(kRunApproach, 0, 6, 3, 4), Item(kRunMachining, 6, 0, 4, 5)};
  std::vector<RTBlockInfo> out;
  std::vector<SyncTime> syncs;
  ScheduleFlowItems(items, out, &syncs, FlowTimingDurations{});
  ExpectSpans(out, {{0, 1}, {3, 4}, {4, 6}, {0, 3}, {3, 4}, {4, 5}}, "shared sync");
  EXPECT_DOUBLE_EQ(FindSyncTime(11, syncs), 3);
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_EQ(+syncs.back().id, -1);
  EXPECT_DOUBLE_EQ(+syncs.back().time, 6);
}

TEST_F(FlowTiming, ASyncOfOneFlowOnlyIsReleasedOnArrival) {
  LatheOp(5, 1, {0, 0, 0, 0, 12, 13});
  LatheOp(6, 2);
  const std::vector<RTBlockInfo> items = {Item(kRunLink, 0, 5, 0, 2, 17), Item(kRunMachining, 5, 0, 2, 3),
                                          Item(kRunMachining, 6, 0, 0, 4)};
  std::vector<RTBlockInfo> out;
  std::vector<SyncTime> syncs;
  ScheduleFlowItems(items, out, &syncs, FlowTimingDurations{});
  ExpectSpans(out, {{0, 2}, {2, 3}, {0, 4}}, "single");
  // Both ids of the machining item, in slot order.
  std::vector<int32_t> ids;
  GetItemSyncs(items, 1, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{12, 13}));
  EXPECT_DOUBLE_EQ(FindSyncTime(12, syncs), 2);
  EXPECT_DOUBLE_EQ(FindSyncTime(13, syncs), 2);
}

TEST_F(FlowTiming, CrossedSyncsAreReleasedAtTheStallAndBothFlowsGoOn) {
  // Flow 1 waits at 21 then 22, flow 2 at 22 then 21.
  LatheOp(5, 1, {0, 0, 0, 0, 21});
  LatheOp(7, 1, {0, 0, 0, 0, 22});
  LatheOp(6, 2, {0, 0, 0, 0, 22});
  LatheOp(8, 2, {0, 0, 0, 0, 21});
  const std::vector<RTBlockInfo> items = {
      Item(kRunLink, 0, 5, 0, 2, 17), Item(kRunMachining, 5, 0, 2, 3), Item(kRunMachining, 7, 0, 3, 4),
      Item(kRunLink, 0, 6, 0, 1, 17), Item(kRunMachining, 6, 0, 1, 2), Item(kRunMachining, 8, 0, 2, 3)};
  std::vector<RTBlockInfo> out;
  std::vector<SyncTime> syncs;
  ScheduleFlowItems(items, out, &syncs, FlowTimingDurations{});
  // Flow 2 waits from 1; the schedule stalls at 2, when flow 1 arrives too.
  ExpectSpans(out, {{0, 2}, {2, 3}, {3, 4}, {0, 1}, {2, 3}, {3, 4}}, "crossed");
  EXPECT_DOUBLE_EQ(FindSyncTime(21, syncs), 2);
  EXPECT_DOUBLE_EQ(FindSyncTime(22, syncs), 2);
  EXPECT_DOUBLE_EQ(+syncs.back().time, 4);
}

TEST_F(FlowTiming, FixedDurationsByPhaseAndLinksThatWaitForNothing) {
  LatheOp(5, 1);
  LatheOp(3, 1, {}, 4);  // a utility operation
  FlowTimingDurations d;
  d.minimum = 1e-7;
  d.operation = 1;
  d.utility = 0.75;
  d.link = 0.5;
  d.retractApproach = 0.125;
  struct Case {
    RTBlockInfo item;
    double duration;
  };
  const Case cases[] = {
      {Item(kRunMachining, 5, 0, 0, 9), 1},
      {Item(kRunMachining, 3, 0, 0, 9), 0.75},
      {Item(kRunRetract, 5, 3, 0, 9), 0.125},
      {Item(kRunApproach, 5, 3, 0, 9), 0.125},
      {Item(kRunLink, 5, 3, 0, 9, 14), 0.5},
      {Item(kRunLink, 5, 3, 0, 9, 17), 0.5},
      {Item(kRunLink, 5, 3, 0, 9, 18), 1e-7},
      {Item(kRunLink, 5, 3, 0, 9, 0), 1e-7},
      {Item(kRunLink, 5, 3, 0, 9, 1), 1e-7},
  };
  for (const Case& c : cases) {
    std::vector<RTBlockInfo> out;
    ScheduleFlowItems({c.item}, out, nullptr, d);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].end - out[0].start, c.duration) << c.item.key.phase << " event " << c.item.key.event;
  }
  // A zeroed link takes no time even without a minimum, and a negative link duration is the
  // item's own one.
  d.minimum = 0;
  std::vector<RTBlockInfo> out;
  ScheduleFlowItems({Item(kRunLink, 5, 3, 0, 9, 18)}, out, nullptr, d);
  EXPECT_EQ(+out[0].end, 0.0);
  d.link = -1;
  ScheduleFlowItems({Item(kRunLink, 5, 3, 2, 9, 18)}, out, nullptr, d);
  EXPECT_DOUBLE_EQ(+out[0].end, 7);
}

TEST_F(FlowTiming, TheIteratorsOperationTimingHonoursSyncPoints) {
  // Op 6 of flow 2 may only start when flow 1 starts op 7 (machining slot 4 on both).
  LatheOp(5, 1);
  LatheOp(7, 1, {0, 0, 0, 0, 31});
  LatheOp(6, 2, {0, 0, 0, 0, 31});
  auto records = [] {
    return std::vector<ScheduleRecord>{{2, 1, 0, 5, 0, 0}, {0, 1, 5, 5, 0, 0}, {2, 1, 5, 7, 0, 0},
                                       {0, 1, 7, 7, 0, 0}, {2, 2, 0, 6, 0, 0}, {0, 2, 6, 6, 0, 0}};
  };
  std::vector<ScheduleRecord> plain = records();
  ScheduleFlowOps(plain, 0.0, 100.0, 1.0);
  EXPECT_DOUBLE_EQ(plain[5].start, 1);  // in sequence, nobody waits

  InstallLatheTiming();
  std::vector<ScheduleRecord> timed = records();
  ScheduleFlowOps(timed, 5.0, 100.0, 1.0);
  EXPECT_DOUBLE_EQ(timed[1].start, 5);
  EXPECT_DOUBLE_EQ(timed[1].end, 105);
  EXPECT_DOUBLE_EQ(timed[3].start, 105);
  EXPECT_DOUBLE_EQ(timed[5].start, 105);
  EXPECT_DOUBLE_EQ(timed[5].end, 205);
}

TEST_F(FlowTiming, TheIteratorsRecordsKeepTheirOwnFlows) {
  // No operation of these numbers exists: their flows are known only from the records.
  InstallLatheTiming();
  std::vector<ScheduleRecord> timed = {{2, 1, 0, 40, 0, 0}, {0, 1, 40, 40, 0, 0}, {2, 1, 40, 41, 0, 0},
                                       {0, 1, 41, 41, 0, 0}, {2, 2, 0, 42, 0, 0}, {0, 2, 42, 42, 0, 0}};
  ScheduleFlowOps(timed, 0.0, 100.0, 1.0);
  EXPECT_DOUBLE_EQ(timed[1].end, 100);
  EXPECT_DOUBLE_EQ(timed[3].start, 100);
  EXPECT_DOUBLE_EQ(timed[3].end, 200);
  EXPECT_DOUBLE_EQ(timed[5].start, 0);
  EXPECT_DOUBLE_EQ(timed[5].end, 100);
  EXPECT_TRUE(Alerts().empty());
}

// The iterator times turning cuts at constant surface speed S: the spindle at radius r turns
// k S / (2 pi r) (k the part's length units per surface-speed unit), at most at the maximum
// speed. A face cut from r1 to r2 above the radius where the maximum takes over lasts
// pi (r2^2 - r1^2) / (F k S); an axial cut of length L at radius r, L / (F rpm(r)).
TEST_F(FlowTiming, TheIteratorsTurningTimesAreTheConstantSurfaceSpeedOnes) {
  InstallLatheTiming();
  const LatheTimeServices& svc = GetLatheTimeServices();
  ASSERT_TRUE(svc.CSSTime && svc.CSSParamAtTime && svc.RapidTime && svc.CSSRevs && svc.TimeForRevs);
  const double pi = 3.14159265358979323846, F = 0.2, S = 150, kS = SurfaceSpeedFactor() * S;
  const double maximum = 2000, rMin = kS / (2 * pi * maximum);  // below rMin the spindle runs at the maximum
  auto line = [](TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  struct Case {
    const char* name;
    CFeature cut;
    double time;
  };
  const double r1 = 2 * rMin, r2 = 5 * rMin, r = 3 * rMin, L = 4;
  const Case cases[] = {
      {"a face cut outwards", line({0, r1, 0}, {0, r2, 0}), pi * (r2 * r2 - r1 * r1) / (F * kS)},
      {"a face cut inwards", line({1, r2, 0}, {1, r1, 0}), pi * (r2 * r2 - r1 * r1) / (F * kS)},
      {"an axial cut", line({0, r, 0}, {L, r, 0}), L / (F * kS / (2 * pi * r))},
      {"an axial cut at the maximum speed", line({0, rMin / 2, 0}, {L, rMin / 2, 0}), L / (F * maximum)},
      {"a face cut from the centre", line({0, 0, 0}, {0, r2, 0}),
       rMin / (F * maximum) + pi * (r2 * r2 - rMin * rMin) / (F * kS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double t = svc.CSSTime(c.cut, maximum, F, S);
    EXPECT_NEAR(t, c.time, 1e-9 * c.time);
    // The parameter at a part of the time gives back that part of the time.
    for (double part : {0.25, 0.5, 0.9}) {
      double param = -1, used = -1;
      ASSERT_TRUE(svc.CSSParamAtTime(part * t, param, used, c.cut, maximum, F, S));
      CFeature piece = c.cut;
      piece.trim_to(0, param, nullptr, nullptr);
      EXPECT_NEAR(svc.CSSTime(piece, maximum, F, S), part * t, 1e-7 * t) << part;
    }
    double param = -1, used = -1;
    EXPECT_FALSE(svc.CSSParamAtTime(2 * t, param, used, c.cut, maximum, F, S));
  }
}
