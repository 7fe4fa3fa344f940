// Flows that move in one step and share a work piece turned at constant surface speed: a step's
// time and its work-piece revolutions come from the turning-time services, and a flow whose
// spindle another flow drives keeps pace with that driver's revolutions. The services here are
// the closed forms for straight cuts in the turning plane (X axial, Y the radius) below the
// maximum speed: the spindle turns at S / (2 pi r), so a cut of length L from radius r1 to r2
// takes pi L (r1 + r2) / (F S) at feed F per revolution.
#include <cmath>

#include "document/op_queries.h"
#include "machine/progitr/replay_services.h"
#include "machine/tests/progitr/replay_test_support.h"

using namespace replaytest;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSurface = 400;  // S, length units per minute
constexpr double kFeed = 0.1;     // per revolution


double LineTime(const CFeature& e, double /*maxRPM*/, double feed, double speed) {
  if (e.type != kFeatLine) return 0;
  return kPi * e.length() * (e.start().y + e.end().y) / (feed * speed);
}

// The u at which LineTime of the line's first part reaches time: u L (2 r1 + u dr) = time F S / pi.
bool LineParamAtTime(double time, double& param, double& used, const CFeature& e, double maxRPM, double feed,
                     double speed) {
  const double whole = LineTime(e, maxRPM, feed, speed);
  if (time >= whole) {
    param = 1;
    used = whole;
    return false;
  }
  const double L = e.length(), r1 = e.start().y, dr = e.end().y - e.start().y;
  const double c = time * feed * speed / (kPi * L);
  param = std::fabs(dr) < 1e-12 ? c / (2 * r1) : (-2 * r1 + std::sqrt(4 * r1 * r1 + 4 * dr * c)) / (2 * dr);
  used = time;
  return true;
}

CFeature TimedMarker(double t0, double t1, double unit) {
  CFeature f;
  MakeMarkerFeature("MRK.Test", f);
  f.u.custom_feat.t0 = t0;
  f.u.custom_feat.t1 = t1;
  f.u.custom_feat.unit_length = unit;
  return f;
}

class StepBalance : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    // Two turning operations (facing, outside diameter) and one more on a second work piece.
    for (int16_t op = 1; op <= 3; ++op) OpWithPath(op, Blank(1, 1), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
    OpWithPath(4, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});  // a milling one
    saved_ = GetLatheTimeServices();
    LatheTimeServices svc;
    svc.CSSTime = &LineTime;
    svc.CSSParamAtTime = &LineParamAtTime;
    svc.RapidTime = [](const CFeature& move, ProgItr&, FlowInfo&) { return move.length() / 200; };
    SetLatheTimeServices(svc);
  }
  void TearDown() override {
    SetLatheTimeServices(saved_);
    ReplayTest::TearDown();
  }
  LatheTimeServices saved_;
};

struct FlowCut {
  int16_t op;
  int32_t wp;
  CFeature cut;
  bool perRevolution = true;  // else fed per minute
};

// Face cut 10 -> 20 by the driver (flow 1), 100 revolutions; an outside-diameter cut at radius 20
// by flow 2 on the same work piece; a cut of flow 3 on work piece 2 at a fixed 500 rpm.
TEST_F(StepBalance, AFlowOnADrivenWorkPieceKeepsPaceWithItsDriver) {
  ASSERT_FALSE(IsLUtilityOp(1));
  const CFeature face = Move(kFeatLine, {0, 10, 0}, {0, 20, 0});
  const double faceTime = kPi * (20 * 20 - 10 * 10) / (kFeed * kSurface);
  // The face cut's time to radius r, and the radius it reaches after time t.
  auto faceTo = [](double r) { return kPi * (r * r - 100) / (kFeed * kSurface); };
  auto radiusAfter = [](double t) { return std::sqrt(100 + t * kFeed * kSurface / kPi); };
  const double fixedTime = faceTime / 4;  // flow 3's cut: length / (F 500)
  const double fixedLength = fixedTime * kFeed * 500;
  struct Case {
    const char* name;
    std::vector<FlowCut> flows;
    std::vector<double> ends;  // each flow's step end after balancing
    double elapsed;
  };
  const Case cases[] = {
      {"the follower turns 50 revolutions, half the face: it sets the time",
       {{1, 1, face}, {2, 1, Move(kFeatLine, {0, 20, 0}, {5, 20, 0})}},
       {0.5, 1.0},
       faceTo(15)},
      {"the follower needs 150 revolutions: the face cut sets the time, the follower turns its 100",
       {{1, 1, face}, {2, 1, Move(kFeatLine, {0, 20, 0}, {15, 20, 0})}},
       {1.0, 100.0 / 150.0},
       faceTime},
      {"a quicker cut elsewhere: the face stops where its own time runs out",
       {{1, 1, face}, {3, 2, Move(kFeatLine, {0, 5, 0}, {fixedLength, 5, 0})}},
       {radiusAfter(fixedTime) / 10 - 1, 1.0},
       fixedTime},
      {"a cut fed per minute lasts its length over its feed, whatever its spindle turns",
       {{1, 1, face}, {3, 2, Move(kFeatLine, {0, 5, 0}, {fixedTime * kFeed, 5, 0}), false}},
       {radiusAfter(fixedTime) / 10 - 1, 1.0},
       fixedTime},
      {"and the follower turns as many revolutions as the face cut then has",
       {{1, 1, face}, {2, 1, Move(kFeatLine, {0, 20, 0}, {15, 20, 0})},
        {3, 2, Move(kFeatLine, {0, 5, 0}, {fixedLength, 5, 0})}},
       {radiusAfter(fixedTime) / 10 - 1, (radiusAfter(fixedTime) / 10 - 1) * 100.0 / 150.0, 1.0},
       fixedTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    ProgItrSettings s;
    s.TrackTime = 1;
    itr.Reset(s);
    ProgItr::impl& d = itr.get_impl();
    d.Flows.resize(c.flows.size());
    d.WPStates.resize(2);
    WPState& css = d.WPStates[0];
    css.SpinMode = 1;  // flow 1 drives it
    css.RPMFixed = 0;
    css.RPMSet = 1;
    css.MaxSpeed = 1e9;
    css.SUPM = kSurface;
    WPState& fixed = d.WPStates[1];
    fixed.SpinMode = 3;
    fixed.RPMFixed = 1;
    fixed.RPMSet = 1;
    fixed.RPM = 500;
    int moved[32] = {};
    for (size_t i = 0; i < c.flows.size(); ++i) {
      FlowInfo& f = d.Flows[i];
      f.FlowNum = int32_t(i) + 1;
      f.Active = 1;
      f.CurOp.id = OpInstID{c.flows[i].op, 1};
      f.CurWP = c.flows[i].wp;
      f.CurFeat = f.StepFeat = c.flows[i].cut;
      f.StepStart = 0;
      f.StepEnd = 1;
      f.StepFeed = kFeed;
      f.FeedPerRev = c.flows[i].perRevolution ? 1 : 0;
      moved[i] = int(i);
    }
    const double before = d.ElapsedTime;
    ProgItr::BalanceSteps(itr, int(c.flows.size()), moved);
    for (size_t i = 0; i < c.ends.size(); ++i) EXPECT_NEAR(d.Flows[i].StepEnd, c.ends[i], 1e-9) << "flow " << i + 1;
    EXPECT_NEAR(d.ElapsedTime - before, c.elapsed, 1e-9);
  }
}

// Without the services a cut at constant surface speed takes no time: the other flows stand.
TEST_F(StepBalance, WithoutTheServicesACSSCutTakesNoTime) {
  SetLatheTimeServices(LatheTimeServices{});
  ProgItr itr;
  ProgItrSettings s;
  s.TrackTime = 1;
  itr.Reset(s);
  ProgItr::impl& d = itr.get_impl();
  d.Flows.resize(2);
  d.WPStates.resize(2);
  d.WPStates[0].SpinMode = 1;
  d.WPStates[0].RPMFixed = 0;
  d.WPStates[1].RPMFixed = 1;
  d.WPStates[1].RPMSet = 1;
  d.WPStates[1].RPM = 500;
  const FlowCut cuts[] = {{1, 1, Move(kFeatLine, {0, 10, 0}, {0, 20, 0})}, {3, 2, Move(kFeatLine, {0, 5, 0}, {1, 5, 0})}};
  int moved[32] = {0, 1};
  for (int i = 0; i < 2; ++i) {
    FlowInfo& f = d.Flows[size_t(i)];
    f.FlowNum = i + 1;
    f.CurOp.id = OpInstID{cuts[i].op, 1};
    f.CurWP = cuts[i].wp;
    f.CurFeat = f.StepFeat = cuts[i].cut;
    f.StepEnd = 1;
    f.StepFeed = kFeed;
    f.FeedPerRev = 1;
  }
  ProgItr::BalanceSteps(itr, 2, moved);
  EXPECT_NEAR(d.Flows[0].StepEnd, 1.0, 1e-12);
  EXPECT_NEAR(d.Flows[1].StepEnd, 0.0, 1e-12);
}

// One flow's step lasts its length over the speed of its feed: a feed per minute as it stands, a
// feed per revolution at the speed of the spindle that turns (the tool's for milling, the work
// piece's for turning, at constant surface speed by the turning services); a rapid by the
// machine's rapid time; a marker what its own fields say.
TEST_F(StepBalance, AStepLastsItsLengthOverItsFeedAtTheSpindlesSpeed) {
  struct Case {
    const char* name;
    int16_t op;
    int32_t wp;
    bool perRevolution;
    CFeature step;
    double time;
  };
  const CFeature axial = Move(kFeatLine, {0, 20, 0}, {3, 20, 0});
  const Case cases[] = {
      {"fed per minute", 1, 1, false, axial, 3 / kFeed},
      {"milling fed per revolution: the tool turns 250", 4, 1, true, axial, 3 / (kFeed * 250)},
      {"turning at constant surface speed", 1, 1, true, Move(kFeatLine, {0, 10, 0}, {0, 20, 0}),
       kPi * (400 - 100) / (kFeed * kSurface)},
      {"turning at a fixed speed", 3, 2, true, axial, 3 / (kFeed * 500)},
      {"a work piece another flow turns at 800", 2, 3, true, axial, 3 / (kFeed * 800)},
      {"a rapid", 1, 1, true, Move(kFeatRapid, {0, 0, 0}, {0, 0, 4}), 4.0 / 200},
      {"a marker of 0.5 to 0.75 of 8 minutes", 1, 1, true, TimedMarker(0.5, 0.75, 8), 2},
      {"a marker without a duration", 1, 1, true, TimedMarker(0, 1, -1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ProgItr::impl& d = itr.get_impl();
    d.Flows.resize(1);
    d.TGStates.resize(1);
    d.TGStates[0].RPM = 250;
    d.WPStates.resize(3);
    d.WPStates[0].SpinMode = 1;
    d.WPStates[0].RPMFixed = 0;
    d.WPStates[0].SUPM = kSurface;
    d.WPStates[0].MaxSpeed = 1e9;
    d.WPStates[1].SpinMode = 1;
    d.WPStates[1].RPMFixed = 1;
    d.WPStates[1].RPM = 500;
    d.WPStates[2].SpinMode = 2;  // driven by a flow that is not this one
    d.WPStates[2].RPMSet = 1;
    d.WPStates[2].RPM = 800;
    FlowInfo& f = d.Flows[0];
    f.FlowNum = 1;
    f.CurOp.id = OpInstID{c.op, 1};
    f.CurTG = 1;
    f.CurWP = c.wp;
    f.StepFeat = c.step;
    f.StepFeed = kFeed;
    f.FeedPerRev = c.perRevolution ? 1 : 0;
    EXPECT_NEAR(ProgItr::StepTime(itr, f), c.time, 1e-12);
  }
}

}  // namespace

// ---- Sync points met in a step ----

class SyncRelease : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
  }
};

// A step releases a sync point once every flow taking part waits there: the flows move on in
// the same step and the point is listed as released. A point some flow has not reached holds
// its waiting flows, and a step without a waiting flow releases nothing.
TEST_F(SyncRelease, AStepReleasesASyncPointOnceEveryFlowWaitsThere) {
  const SyncID id{5, 0};
  struct Case {
    const char* name;
    bool arrived[2];  // the flows waiting at the point
    int want;         // flows moved
    bool released;
  } cases[] = {
      {"both flows wait", {true, true}, 2, true},
      {"the second flow has not come", {true, false}, 1, false},
      {"no flow waits", {false, false}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ProgItr::impl& d = itr.get_impl();
    d.Flows.resize(2);
    d.Sync->clear();
    for (int i = 0; i < 2; ++i) {
      FlowInfo& f = d.Flows[size_t(i)];
      f.FlowNum = i + 1;
      f.owner = &itr;
      f.Active = 1;
      f.StepEnd = 1;  // the step loads the path's next feature
      f.PathIndex = -1;
      ASSERT_TRUE(f.OpPath.open(2, -1));
      f.OpPath.append(Move(kFeatLine, {0, 0, double(i)}, {1, 0, double(i)}));
      f.OpPath.append(Move(kFeatLine, {1, 0, double(i)}, {2, 0, double(i)}));
      SyncParticipant p;
      p.flow = i + 1;
      p.arrived = c.arrived[i] ? 1 : 0;
      ASSERT_TRUE(d.Sync->Add(id, p));
      f.Blocked = c.arrived[i] ? id.pack() : 0;
    }
    int moved[32];
    const int k = ProgItr::StepFlows(itr, moved);
    ASSERT_EQ(k, c.want);
    for (int i = 0; i < 2; ++i) {
      const FlowInfo& f = d.Flows[size_t(i)];
      const bool moves = !c.arrived[i] || c.released;
      EXPECT_EQ(f.Blocked, moves ? 0 : id.pack()) << "flow " << i + 1;
      EXPECT_EQ(+f.StepFeat.type, moves ? +kFeatLine : +kFeatNothing) << "flow " << i + 1;
      if (moves) EXPECT_EQ(f.StepFeat.end().z, double(i)) << "flow " << i + 1;
    }
    ASSERT_EQ(d.ReleasedSyncs.size(), c.released ? 1u : 0u);
    if (c.released) EXPECT_EQ(d.ReleasedSyncs[0].first, id.pack());
    for (FlowInfo& f : d.Flows) f.OpPath.close();
  }
}
