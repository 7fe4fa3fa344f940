// Two flows of the shipped mill-turn replayed through the exports alone, meeting at a sync point
// their operations share: the upper turret's short operation brings it to the point first and it
// waits there, blocked and without a move, while the lower turret cuts on; the step in which the
// lower turret arrives releases the point for both, and from there both move again in the same
// steps. The links are framed as the machine's link calculators frame them and carry the
// operations' sync points, which the iterator takes from the operations' sync numbers. The clock
// the plug-in reads is each moving flow's own travel (its steps' lengths over the feed), so the
// wait is exactly the lower turret's longer way to the point.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "document/op_setters.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/tests/lathe/framed_link.h"

using namespace replaytest;

namespace {

constexpr double kFeed = 10.0;
constexpr int32_t kSyncId = 24;
// Every element takes its length at one feed, so that the times follow from the geometry.
double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / kFeed; }

// Flow 1 (upper turret) runs operation 1, one cut of 1, then operation 3; flow 2 (lower turret)
// operation 2, five cuts of 1, then operation 4. Operations 3 and 4 share a sync at their start.
class TwoFlowSyncApi : public ReplayTest {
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
    std::vector<CFeature> cuts;
    for (int i = 0; i < 5; ++i) cuts.push_back(Move(kFeatLine, {0.8, 0, 0.2 - i}, {0.8, 0, -0.8 - i}));
    OpWithPath(2, Blank(1, 0), 2, cuts);
    OpWithPath(3, Blank(1, 0), 1, {Move(kFeatLine, {1.2, 0, 0.5}, {1.2, 0, -0.5})});
    OpWithPath(4, Blank(1, 0), 2, {Move(kFeatLine, {0.6, 0, 0.2}, {0.6, 0, -0.8})});
  }
  void TearDown() override {
    ProgItr::SetStepTimeHook(nullptr);
    SetInterOpCalcFactory(nullptr);
    ReplayTest::TearDown();
  }
};

bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

// One flow as the plug-in follows it.
struct FlowTrack {
  double travel = 0;                 // the lengths of its steps over the feed
  // The clock when it came to wait and when it moved again: the start of the step in which it
  // stood blocked first, and of the one in which it moved again.
  double arrived = -1, left = -1;
  double travelAtArrival = -1;
  double lastMove = -1;              // the clock at its last move
  int waitSteps = 0, arrivedStep = -1;  // steps in which it stood blocked, the first of them
  bool movedWhileOtherWaited = false;
  std::map<int32_t, double> bodyLength;  // per operation, its steps' length on its own toolpath
  std::map<int32_t, TPt3d> bodyEnd;      // and the end of the last of them
};

}  // namespace

TEST_F(TwoFlowSyncApi, TheFirstFlowAtTheSyncWaitsUntilTheOtherArrivesAndBothLeaveInOneStep) {
  struct Case {
    const char* name;
    bool synced;
  } cases[] = {{"no sync: the upper turret goes straight on", false}, {"a shared sync", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOpSync(3, 3, c.synced ? kSyncId : 0);
    SetOpSync(4, 3, c.synced ? kSyncId : 0);
    void* h = nullptr;
    ASSERT_EQ(qv_GetProgIterator(&h), 0);
    ProgItrResetOptions r{};
    r.Version = 22;
    r.AllOps = 1;
    r.TrackTime = 1;
    r.LazyIJKSolutions = r.CopyToolpaths = 1;
    r.MaxFeedLength = 0.25;
    r.MaxRapidLength = -1.0;
    ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);

    FlowTrack flows[2];
    int releases = 0, releaseStep = -1, steps = 0;
    // The clock at the end of the step before, where the step starts; the release's time, and the
    // lower turret's travel by then.
    double clock = 0, before = 0, released = -1, lowerTravelAtRelease = -1;
    qv_SyncID id{0, 0};
    while (steps < 100000 && qv_ProgIteratorNext(h) == 0) {
      ++steps;
      before = clock;
      ASSERT_EQ(qv_ProgIteratorTime(h, &clock), 0);
      int32_t count = 0;
      ASSERT_EQ(qv_GetProgItrNumReleasedSyncs(h, &count), 0);
      if (count > 0) {
        ++releases;
        releaseStep = steps;
        released = before;
        lowerTravelAtRelease = flows[1].travel;
        ASSERT_EQ(qv_GetProgItrReleasedSyncID(h, 0, &id), 0);
      }
      int32_t blocked[2] = {0, 0};
      for (int32_t flow = 1; flow <= 2; ++flow)
        ASSERT_EQ(qv_GetProgItrFlowBlocked(h, flow, &blocked[flow - 1]), 0);
      for (int32_t flow = 1; flow <= 2; ++flow) {
        FlowTrack& t = flows[flow - 1];
        int32_t type = -1;
        if (blocked[flow - 1]) {
          // A waiting flow stands at the point without an element.
          EXPECT_EQ(qv_GetProgItrFeatType(h, flow, &type), -2) << "flow " << flow << " step " << steps;
          if (t.waitSteps++ == 0) {
            t.arrived = before;
            t.travelAtArrival = t.travel;
            t.arrivedStep = steps;
          }
          continue;
        }
        if (t.waitSteps > 0 && t.left < 0) t.left = before;
        double s[3], e[3];
        int32_t ccw = 0;
        // The element is the part of the move the step covers; markers and sync points have none.
        if (qv_GetProgItrFeatLine(h, flow, s, e) != 0 && qv_GetProgItrFeatArcEnds(h, flow, s, e, &ccw) != 0) continue;
        const double length =
            std::sqrt((e[0] - s[0]) * (e[0] - s[0]) + (e[1] - s[1]) * (e[1] - s[1]) + (e[2] - s[2]) * (e[2] - s[2]));
        t.travel += length / kFeed;
        t.lastMove = clock;
        if (blocked[2 - flow]) t.movedWhileOtherWaited = true;
        int32_t state = -1, op = 0;
        if (qv_GetProgItrFeatState(h, flow, &state) == 0 && state == 0 && qv_GetProgItrOpNum(h, flow, &op) == 0) {
          t.bodyLength[op] += length;
          t.bodyEnd[op] = TPt3d{e[0], e[1], e[2]};
        }
      }
    }
    int32_t done = 0;
    for (int32_t flow = 1; flow <= 2; ++flow) {
      ASSERT_EQ(qv_GetProgItrFlowDone(h, flow, &done), 0);
      EXPECT_EQ(done, 1) << flow;
    }
    qv_ProgIteratorDelete(h);

    // Each flow ran its operations' cuts, whatever pieces the steps cut them into.
    const std::map<int32_t, double> lengths[2] = {{{1, 1.0}, {3, 1.0}}, {{2, 5.0}, {4, 1.0}}};
    const std::map<int32_t, TPt3d> ends[2] = {{{1, {1, 0, -0.5}}, {3, {1.2, 0, -0.5}}},
                                              {{2, {0.8, 0, -4.8}}, {4, {0.6, 0, -0.8}}}};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(flows[i].bodyLength.size(), 2u) << "flow " << i + 1;
      for (const auto& [op, length] : lengths[i]) {
        EXPECT_NEAR(flows[i].bodyLength[op], length, 1e-9) << "operation " << op;
        EXPECT_TRUE(Near(flows[i].bodyEnd[op], ends[i].at(op))) << "operation " << op;
      }
    }
    // The lower turret never waits: the clock at its last move is its own travel.
    EXPECT_EQ(flows[1].waitSteps, 0);
    EXPECT_NEAR(flows[1].lastMove, flows[1].travel, 1e-9);
    if (!c.synced) {
      EXPECT_EQ(releases, 0);
      EXPECT_EQ(flows[0].waitSteps, 0);
      // The upper turret goes at its own pace and is done long before.
      EXPECT_NEAR(flows[0].lastMove, flows[0].travel, 1e-9);
      EXPECT_LT(flows[0].lastMove, flows[1].lastMove - 0.3);
      continue;
    }
    // One release, of the shared point, in the step in which the lower turret arrives.
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(id.first, kSyncId);
    EXPECT_EQ(id.second, 0);
    ASSERT_GT(flows[0].waitSteps, 0);
    EXPECT_TRUE(flows[1].movedWhileOtherWaited);
    EXPECT_FALSE(flows[0].movedWhileOtherWaited);
    // The upper turret came to the point when its own travel ran out, after operation 1's cut of
    // 1 (0.1 minute) and its link; the lower turret after its five cuts (0.5 minute) and its own
    // link, and the point is released then, in the step in which it arrives.
    EXPECT_NEAR(flows[0].arrived, flows[0].travelAtArrival, 1e-9);
    EXPECT_GT(flows[0].arrived, 0.1 - 1e-9);
    EXPECT_NEAR(released, lowerTravelAtRelease, 1e-9);
    EXPECT_GT(released, 0.5 - 1e-9);
    EXPECT_GT(released, flows[0].arrived + 0.3);
    // The upper turret stood blocked in every step from its arrival until the release and leaves
    // the point in that very step, at the release's time; its travel and the wait make up its run.
    EXPECT_EQ(flows[0].waitSteps, releaseStep - flows[0].arrivedStep);
    EXPECT_NEAR(flows[0].left, released, 1e-12);
    EXPECT_NEAR(flows[0].travel + (released - flows[0].arrived), flows[0].lastMove, 1e-9);
  }
}
