// The iterator's step limits from its client callbacks and the feed of a step: an element the
// callbacks ask to divide is stepped in pieces within their tolerance, and the step feed takes
// the feed factor, the fast feed and the feed limit of the settings; an axis move and a LINE XYZABC
// take the time their axes and the machine's kinematics need.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "machine/tests/progitr/replay_test_support.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/elements/axis_records.h"

using namespace replaytest;

namespace {

// What the two callbacks answer, and whom they were asked for.
struct CallbackScript {
  bool answer[2] = {false, false};
  StepLimitRecord limits[2];
  int32_t askedFlow = 0;
  int calls[2] = {0, 0};
};
CallbackScript gScript;

bool Answer(int which, int32_t flow, StepLimitRecord* r) {
  ++gScript.calls[which];
  gScript.askedFlow = flow;
  // Only the arc of the body is to be divided.
  if (!gScript.answer[which]) return false;
  r->linear = gScript.limits[which].linear;
  r->angular = gScript.limits[which].angular;
  return true;
}
bool First(ProgItr* itr, int32_t flow, StepLimitRecord* r) {
  const FlowInfo* f = itr->flow_info(flow);
  return f && f->CurFeat.type == kFeatCircle && Answer(0, flow, r);
}
bool Second(ProgItr* itr, int32_t flow, StepLimitRecord* r) {
  const FlowInfo* f = itr->flow_info(flow);
  return f && f->CurFeat.type == kFeatCircle && Answer(1, flow, r);
}

CFeature HalfCircle(double radius) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({radius, 0, -1});
  f.set_end({-radius, 0, -1});
  auto& a = f.u.std_feat.feat_type.acircle;
  a.radius = radius;
  a.centre[0] = 0;
  a.centre[1] = 0;
  a.centre[2] = -1;
  a.direction = 1;
  return f;
}

// One step of the body: its element type and parameter range.
struct BodyStep {
  int32_t type;
  double start, end;
};

class StepLimits : public ReplayTest {
 protected:
  static constexpr double kRadius = 10;
  void SetUp() override {
    ReplayTest::SetUp();
    gScript = CallbackScript{};
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {30, 0, -1}, {kRadius, 0, -1}), HalfCircle(kRadius),
                Move(kFeatLine, {-kRadius, 0, -1}, {-kRadius, -30, -1})});
  }
  void TearDown() override {
    gScript = CallbackScript{};
    ReplayTest::TearDown();
  }
  static std::vector<BodyStep> Body(ProgItrSettings s) {
    ProgItr itr;
    itr.Reset(s);
    std::vector<BodyStep> out;
    int n = 0;
    while (itr.Next() && ++n < 5000) {
      const FlowInfo* f = itr.flow_info(1);
      if (f->Active && f->FeatState == 0 && f->CurOp.id.op == 1)
        out.push_back({f->StepFeat.type, f->StepStart, f->StepEnd});
    }
    EXPECT_LT(n, 5000);
    return out;
  }
};

}  // namespace

TEST_F(StepLimits, TheCallbacksDivideTheElementWithinTheirTolerance) {
  struct Case {
    const char* name;
    bool first, second;  // callbacks set
    bool answer1, answer2;
    double linear1, linear2;
    int secondCalls;  // the second is asked only when the first is missing or declines
    bool divided;
    double tol;  // the tolerance the arc's pieces keep
  };
  const Case cases[] = {
      {"no callbacks", false, false, false, false, 0, 0, 0, false, 0},
      {"first divides", true, true, true, true, 0.01, 0.5, 0, true, 0.01},
      {"first declines, second divides", true, true, false, true, 0.01, 0.05, 1, true, 0.05},
      {"only the second", false, true, false, true, 0, 0.002, 1, true, 0.002},
      {"both decline", true, true, false, false, 0.01, 0.01, 1, false, 0},
      {"limits too small to mean anything", true, false, true, false, 1e-12, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gScript = CallbackScript{};
    gScript.answer[0] = c.answer1;
    gScript.answer[1] = c.answer2;
    gScript.limits[0].linear = c.linear1;
    gScript.limits[1].linear = c.linear2;
    ProgItrSettings s;
    if (c.first) s.ClientCallback1 = &First;
    if (c.second) s.ClientCallback2 = &Second;
    const std::vector<BodyStep> body = Body(s);
    if (c.first || c.second) EXPECT_EQ(gScript.askedFlow, 1);
    EXPECT_EQ(gScript.calls[1], c.secondCalls);

    std::vector<BodyStep> arc, lines;
    for (const BodyStep& b : body) (b.type == kFeatCircle ? arc : lines).push_back(b);
    // Straight elements are never divided by a chord tolerance.
    ASSERT_EQ(lines.size(), 2u);
    for (const BodyStep& b : lines) EXPECT_NEAR(b.end - b.start, 1.0, 1e-9);
    ASSERT_FALSE(arc.empty());
    EXPECT_NEAR(arc.front().start, 0.0, 1e-9);
    EXPECT_NEAR(arc.back().end, 1.0, 1e-6);
    if (!c.divided) {
      EXPECT_EQ(arc.size(), 1u);
      continue;
    }
    // Enough pieces that each chord keeps within the tolerance, and not needlessly more.
    const double needed = M_PI / (2 * std::acos(1 - c.tol / kRadius));
    EXPECT_GE(double(arc.size()), std::floor(needed));
    EXPECT_LE(double(arc.size()), 2 * std::ceil(needed) + 1);
    for (size_t i = 0; i < arc.size(); ++i) {
      if (i > 0) EXPECT_NEAR(arc[i].start, arc[i - 1].end, 1e-9);
      const double angle = (arc[i].end - arc[i].start) * M_PI;
      EXPECT_GT(angle, 0);
      EXPECT_LE(kRadius * (1 - std::cos(angle / 2)), c.tol * (1 + 1e-6)) << "piece " << i;
    }
  }
}

TEST_F(StepLimits, TheStepFeedTakesTheFactorTheFastFeedAndTheLimit) {
  struct Case {
    const char* name;
    double factor, feed;
    bool rapidAsFeed, perRev;
    double tgRPM;
    double fast, max;
    double expected;
  };
  const double machineMax = 10;  // metres per minute; the part is in inches
  const Case cases[] = {
      {"the programmed feed", 1, 500, false, false, 0, 0, 0, 500},
      {"the feed factor", 0.5, 500, false, false, 0, 0, 0, 250},
      {"a fast move", 1000000, 500, false, false, 0, 20000, 0, 20000},
      {"a fast move under the limit", 1000000, 500, false, false, 0, 20000, 15000, 15000},
      {"the fast feed needs the fast factor", 1, 500, false, false, 0, 20000, 0, 500},
      {"above the limit", 1, 500, false, false, 0, 0, 300, 300},
      {"below the limit", 1, 200, false, false, 0, 0, 300, 200},
      {"a rapid run as a feed", 1, 500, true, false, 0, 0, 0, machineMax * 39.37007874},
      {"a rapid run as a feed, limited", 1, 500, true, false, 0, 20000, 200, 200},
      {"per revolution: the limit at the spindle speed", 1, 0.2, false, true, 1000, 0, 100, 0.1},
      {"per revolution without a speed: no limit", 1, 0.2, false, true, 0, 0, 100, 0.2},
  };
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {1, 0, 0})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  itr.GetMutableMachDef().max_feed = machineMax;
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->CurOp.id.op, 0);  // between operations: the spindle speed is the turret's
  TGState* g = itr.tg_state(f->CurTG);
  ASSERT_NE(g, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->FeedFactor = c.factor;
    f->ProgFeed = c.feed;
    f->FeatWasRapid = c.rapidAsFeed;
    f->FeedPerRev = c.perRev;
    g->RPM = c.tgRPM;
    itr.get_impl().Settings.FastFeedRate = c.fast;
    itr.get_impl().Settings.MaxFeedRate = c.max;
    ProgItr::SetStepFeed(itr, *f);
    EXPECT_NEAR(f->StepFeed, c.expected, 1e-9);
  }
}

TEST_F(StepLimits, ATapKeepsItsFeedUnderTheLimitsAsItsRecordNowSays) {
  // Operation 2 is a tap (a standard drill with a tapping cycle), operation 3 a plain drill.
  MakeOp(2, Drill(2, 0.1, 1), 1);
  MakeOp(3, Drill(0, 0.1, 1), 1);
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  f->FeatWasRapid = false;
  f->FeedPerRev = false;
  struct Case {
    const char* name;
    int16_t op;
    double factor, feed, fast, max;
    double expected;
  };
  const Case cases[] = {
      {"a tap above the limit", 2, 1, 500, 0, 300, 500},
      {"a tap as a fast move: the factor alone", 2, 1000000, 500, 20000, 0, 500e6},
      {"a tap below the limit", 2, 1, 200, 0, 300, 200},
      {"a drill above the limit", 3, 1, 500, 0, 300, 300},
      {"a drill as a fast move", 3, 1000000, 500, 20000, 0, 20000},
      {"a drill below the limit", 3, 1, 200, 0, 300, 200},
  };
  // Each case runs twice, the second after the two records swapped their cycles: nothing of
  // the operation's kind may be kept from one step to the next.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      SetOpInfo(2, Drill(0, 0.1, 1));
      SetOpInfo(3, Drill(3, 0.1, 1));
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (round ? ", cycles swapped" : ""));
      const int16_t op = round == 0 ? c.op : int16_t(c.op == 2 ? 3 : 2);
      f->CurOp.id.op = op;
      f->FeedFactor = c.factor;
      f->ProgFeed = c.feed;
      itr.get_impl().Settings.FastFeedRate = c.fast;
      itr.get_impl().Settings.MaxFeedRate = c.max;
      ProgItr::SetStepFeed(itr, *f);
      EXPECT_EQ(f->StepFeed, c.expected);
    }
  }
}

TEST_F(StepLimits, TheFeedLimitSlowsTheCuttingSteps) {
  // A 10 long line at feed 20 takes half a minute; limited to feed 5 it takes two.
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, -1}, {10, 0, -1})});
  for (const auto& [limit, minutes] : {std::pair{0.0, 0.5}, std::pair{5.0, 2.0}}) {
    SCOPED_TRACE(limit);
    ProgItrSettings s;
    s.MaxFeedRate = limit;
    ProgItr itr;
    itr.Reset(s);
    double bodyTime = 0;
    int n = 0;
    while (++n < 1000) {
      const double before = itr.GetTime();
      if (!itr.Next()) break;
      const FlowInfo* f = itr.flow_info(1);
      if (f->FeatState == 0 && f->CurOp.id.op == 1 && f->StepFeat.type == kFeatLine) bodyTime += itr.GetTime() - before;
    }
    EXPECT_NEAR(bodyTime, minutes, 1e-9);
  }
}

namespace {

// The step ends of the body's elements of one type, in order.
std::vector<double> EndsOf(const std::vector<BodyStep>& body, int32_t type) {
  std::vector<double> ends;
  for (const BodyStep& b : body)
    if (b.type == type) ends.push_back(b.end);
  return ends;
}

void ExpectEnds(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

}  // namespace

// The length limits of the settings: a feed by the feed length, a rapid by the on-part rapid
// length when it is set and else by the rapid length; each piece as long as the limit allows.
TEST_F(StepLimits, LengthLimitsCutFeedsAndRapidsIntoEqualPieces) {
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatRapid, {0, 0, 5}, {20, 0, 5}), Move(kFeatLine, {20, 0, 5}, {20, 0, -5}),
              HalfCircle(kRadius)});
  struct Case {
    const char* name;
    double feedLength, rapidLength, onPartRapidLength;
    std::vector<double> rapid, line;
    size_t arcPieces;
  };
  const double arcLength = M_PI * kRadius;
  const Case cases[] = {
      {"no limits", 0, 0, 0, {1}, {1}, 1},
      {"the feed length", 3, 0, 0, {1}, {0.3, 0.6, 0.9, 1}, size_t(std::ceil(arcLength / 3))},
      {"the rapid length", 0, 2, 0, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}, {1}, 1},
      {"the on-part rapid length first", 0, 2, 5, {0.25, 0.5, 0.75, 1}, {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItrSettings s;
    s.MaxFeedLength = c.feedLength;
    s.MaxRapidLength = c.rapidLength;
    s.MaxOnPartRapidLength = c.onPartRapidLength;
    const std::vector<BodyStep> body = Body(s);
    ExpectEnds(EndsOf(body, kFeatRapid), c.rapid);
    ExpectEnds(EndsOf(body, kFeatLine), c.line);
    const std::vector<double> arc = EndsOf(body, kFeatCircle);
    ASSERT_EQ(arc.size(), c.arcPieces);
    double start = 0;
    for (double end : arc) {
      if (c.feedLength > 0) EXPECT_LE((end - start) * arcLength, c.feedLength + 1e-9);
      start = end;
    }
    EXPECT_NEAR(start, 1.0, 1e-9);
  }
}

// Each of the nine length and angle settings alone builds the tables of the step's kind (a
// straight move turns through no angle: its angle tables are flat) and only the length cuts;
// a setting of the other kind, or none, builds nothing.
TEST_F(StepLimits, EachLengthOrAngleSettingAloneBuildsItsTables) {
  using Setting = double ProgItrSettings::*;
  struct Case {
    const char* name;
    Setting setting;  // null: none
    double value;
    int32_t type;
    bool tables[4];
    double end;
  } cases[] = {
      {"none", nullptr, 0, kFeatLine, {false, false, false, false}, 1},
      {"feed length", &ProgItrSettings::MaxFeedLength, 5, kFeatLine, {true, false, false, false}, 0.25},
      {"rapid length", &ProgItrSettings::MaxRapidLength, 5, kFeatRapid, {true, false, false, false}, 0.25},
      {"on-part rapid length", &ProgItrSettings::MaxOnPartRapidLength, 4, kFeatRapid, {true, false, false, false}, 0.2},
      {"feed part angle", &ProgItrSettings::MaxFeedPartAngle, 1, kFeatLine, {false, true, false, false}, 1},
      {"rapid part angle", &ProgItrSettings::MaxRapidPartAngle, 1, kFeatRapid, {false, true, false, false}, 1},
      {"on-part rapid part angle", &ProgItrSettings::MaxOnPartRapidPartAngle, 1, kFeatRapid,
       {false, true, false, false}, 1},
      {"feed machine angle", &ProgItrSettings::MaxFeedMachAngle, 1, kFeatLine, {false, false, true, true}, 1},
      {"rapid machine angle", &ProgItrSettings::MaxRapidMachAngle, 1, kFeatRapid, {false, false, true, true}, 1},
      {"on-part rapid machine angle", &ProgItrSettings::MaxOnPartRapidMachAngle, 1, kFeatRapid,
       {false, false, true, true}, 1},
      {"a feed length on a rapid", &ProgItrSettings::MaxFeedLength, 5, kFeatRapid, {false, false, false, false}, 1},
      {"a rapid length on a feed", &ProgItrSettings::MaxRapidLength, 5, kFeatLine, {false, false, false, false}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    ProgItr::impl& d = itr.get_impl();
    if (c.setting) d.Settings.*c.setting = c.value;
    FlowInfo& f = d.Flows[0];
    ASSERT_FALSE(f.CurInterp.rotary[0].node);  // a machine without rotary axes
    f.CurFeat = f.StepFeat = Move(c.type, {0, 0, 5}, {20, 0, 5});
    f.StepStart = 0;
    f.StepEnd = 1;
    f.CustomLimitPending = 0;
    f.CustomSplits.clear();
    for (auto& table : f.SplitTables) table.clear();
    ProgItr::LimitStep(itr, f);
    EXPECT_NEAR(f.StepEnd, c.end, 1e-12);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(f.SplitTables[i].size(), c.tables[i] ? 2u : 0u);
      if (!c.tables[i]) continue;
      EXPECT_EQ(f.SplitTables[i][1].first, 1.0);
      EXPECT_EQ(f.SplitTables[i][1].second, i == 0 ? 20.0 : 0.0);
    }
  }
}

// A thread's steps end at whole multiples of the revolution limit (the pitch is its feed, 20);
// a step that starts between two multiples goes to the next one.
TEST_F(StepLimits, AThreadIsSteppedByWholeRevolutionsFromItsStart) {
  OpWithPath(1, Contour(1, 0), 1, {Move(kFeatThread, {0, 0, -1}, {10, 0, -1})});
  struct Case {
    const char* name;
    double revs, feedLength;
    std::vector<double> ends;
  };
  const Case cases[] = {
      {"no limit", 0, 0, {1}},
      {"two revolutions of pitch 1", 0.1, 0, {0.2, 0.4, 0.6, 0.8, 1}},
      {"more revolutions than the thread has", 1, 0, {1}},
      {"entered at 0.3 by the length limit", 0.4, 3, {0.3, 0.6, 0.8, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItrSettings s;
    s.MaxThreadRevs = c.revs;
    s.MaxFeedLength = c.feedLength;
    ExpectEnds(EndsOf(Body(s), kFeatThread), c.ends);
  }
}

// A turret index marker is shown in frames: 3 positions from the group's tool 1 to the next
// operation's tool 2, at 4 frames each, gives steps of 1/12 over the marker.
TEST_F(StepLimits, ATurretIndexIsShownInFramesPerPosition) {
  MillTool(2, 1, 4);
  OpWithPath(2, Contour(1, 0), 2, {Move(kFeatLine, {0, 0, -1}, {1, 0, -1})});
  CFeature index;
  MakeMarkerFeature("MRK.PI.InterOp TC Index", index);
  struct Case {
    const char* name;
    int32_t frames;
    int16_t nextOp;
    const char* marker;
    double firstEnd;
  };
  const Case cases[] = {
      {"4 frames a position", 4, 2, "MRK.PI.InterOp TC Index", 1.0 / 12},
      {"no frames", 0, 2, "MRK.PI.InterOp TC Index", 1},
      {"the same tool next", 4, 1, "MRK.PI.InterOp TC Index", 1},
      {"another marker", 4, 2, "MRK.PI.InterOp TC Lock", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItrSettings s;
    s.MinTCIndexFrames = c.frames;
    ProgItr itr;
    itr.Reset(s);
    TGState* g = itr.tg_state(1);
    ASSERT_NE(g, nullptr);
    g->SetTool(1);
    FlowInfo f;
    MakeMarkerFeature(c.marker, f.StepFeat);
    f.NextTG = 1;
    f.NextOp.id = OpInstID{c.nextOp, 1};
    std::vector<double> ends;
    f.StepEnd = 0;
    while (f.StepEnd < 1 - 1e-9 && ends.size() < 20) {
      f.StepStart = f.StepEnd;
      f.StepEnd = 1;
      ProgItr::LimitStep(itr, f);  // as a step meets the marker, among the other limits
      ends.push_back(f.StepEnd);
    }
    EXPECT_NEAR(ends.front(), c.firstEnd, 1e-12);
    if (c.firstEnd < 1) {
      ASSERT_EQ(ends.size(), 12u);
      for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i], double(i + 1) / 12, 1e-9);
    } else {
      EXPECT_EQ(ends.size(), 1u);
    }
  }
}

// Which rapids run as feeds: only with a machine maximum feed, for the rapids of an operation
// (not a lathe utility) or the link's middle piece, by the row of the operation's kind and the
// column of the flow's phase.
TEST_F(StepLimits, ARapidRunsAsAFeedByTheMachinesTable) {
  struct Case {
    const char* name;
    int32_t type, state;
    int16_t op;
    bool polar;
    int column;  // -1: the answer never reads the table
    bool approach;  // the middle piece of the link reads the machine's own switch
  };
  const Case cases[] = {
      {"a rapid of the body", kFeatRapid, 0, 1, false, 0, false},
      {"a rapid tool-axis move of the approach", kFeatRapidIJK, 1, 1, false, 1, false},
      {"a polar approach reads the body's column", kFeatRapid, 1, 1, true, 0, false},
      {"a rotation link", kFeatRapid, 5, 1, false, 4, false},
      {"an origin link", kFeatRapid, 8, 1, false, 3, false},
      {"a depth link", kFeatRapid, 11, 1, false, 2, false},
      {"the retract", kFeatRapid, 13, 1, false, 1, false},
      {"the middle of the link to the next operation", kFeatRapid, 2, 1, false, -1, true},
      {"a feed move", kFeatLine, 0, 1, false, -1, false},
      {"no operation", kFeatRapid, 0, 0, false, -1, false},
  };
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  CMachDef& def = itr.GetMutableMachDef();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowInfo f;
    f.CurFeat.set_type(c.type);
    f.FeatState = c.state;
    f.CurOp.id = OpInstID{c.op, 1};
    f.FeatPolar = c.polar ? 1 : 0;
    for (bool on : {true, false}) {
      // Only the expected cell (or the switch) answers `on`; every other one the opposite.
      std::memset(def.rapid_as_feed, on ? 0 : 1, sizeof def.rapid_as_feed);
      if (c.column >= 0) def.rapid_as_feed[0][c.column] = on ? 1 : 0;
      def.approach_rapid_as_feed = c.approach == on ? 1 : 0;
      def.max_feed = 10;
      const bool expected = (c.column >= 0 || c.approach) && on;
      EXPECT_EQ(ProgItr::UseRapidAsFeed(itr, f), expected) << on;
      def.max_feed = 0;  // without a maximum feed a rapid never runs as a feed
      EXPECT_FALSE(ProgItr::UseRapidAsFeed(itr, f));
    }
  }
}

// Flows that move in one step take the quickest one's time: the others are shortened to it.
TEST_F(StepLimits, FlowsMovingTogetherTakeTheQuickestOnesTime) {
  struct Case {
    const char* name;
    double length0, length1;  // at feed 5
    bool track;
    double end0, end1, elapsed;
  };
  const Case cases[] = {
      {"0.2 and 0.5 minutes", 1.0, 2.5, true, 1.0, 0.4, 0.2},
      {"the second is the quicker", 2.5, 1.0, true, 0.4, 1.0, 0.2},
      {"equal times: the first is the reference, the second kept whole", 1.0, 1.0, true, 1.0, 1.0, 0.2},
      {"a step of no time holds the other", 0.0, 1.0, true, 1.0, 0.0, 0.0},
      {"without time tracking nothing is counted", 1.0, 2.5, false, 1.0, 0.4, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    ProgItrSettings s;
    s.TrackTime = c.track ? 1 : 0;
    itr.Reset(s);
    ProgItr::impl& d = itr.get_impl();
    d.Flows.resize(2);
    const double lengths[2] = {c.length0, c.length1};
    for (int i = 0; i < 2; ++i) {
      FlowInfo& f = d.Flows[size_t(i)];
      f.FlowNum = i + 1;
      f.StepFeat = Move(kFeatLine, {0, 0, 0}, {lengths[i], 0, 0});
      f.StepStart = 0;
      f.StepEnd = 1;
      f.StepFeed = 5;
    }
    const double before = d.ElapsedTime;
    const int moved[32] = {0, 1};
    ProgItr::BalanceSteps(itr, 2, moved);
    EXPECT_NEAR(d.Flows[0].StepEnd, c.end0, 1e-12);
    EXPECT_NEAR(d.Flows[1].StepEnd, c.end1, 1e-12);
    EXPECT_NEAR(d.ElapsedTime - before, c.elapsed, 1e-12);
    // A shortened step's element ends where the step does.
    if (c.end1 > 0) EXPECT_NEAR(d.Flows[1].StepFeat.end().x, c.length1 * c.end1, 1e-9);
  }
}

// An axis move is cut so that no target axis travels more than its step maximum in one step:
// the node's own maximum and the setting of its kind, the smaller of the two when both are set.
TEST_F(StepLimits, AnAxisMoveStepsEachTargetByItsStepMaximum) {
  struct Case {
    const char* name;
    double nodeMaxStep, rapidLength;
    double firstEnd;
  };
  const Case cases[] = {
      {"no maximum", 0, 0, 1},
      {"the rapid length of a linear axis", 0, 2, 0.2},
      {"the node's own maximum", 2.5, 0, 0.25},
      {"the smaller of both", 1, 2, 0.1},
      {"a maximum beyond the travel", 20, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItrSettings s;
    s.MaxRapidLength = c.rapidLength;
    ProgItr itr;
    itr.Reset(s);
    auto& nodes = itr.get_impl().AxisNodes;
    ASSERT_TRUE(nodes.count("X"));
    MachTree::AxisNode& x = *nodes["X"];
    x.max_step = c.nodeMaxStep;
    x.set_state(0);
    AxisMoveList list;
    AxisMoveEntry e;
    e.name[0] = u'X';
    e.value = 10;
    list.entries.push_back(e);
    FlowInfo f;
    f.CurFeat.set_axis_move_list(kFeatAxisMove, list);
    f.StepFeat = f.CurFeat;
    f.StepStart = 0;
    f.StepEnd = 1;
    ProgItr::LimitAxisMove(itr, f);
    EXPECT_NEAR(f.StepEnd, c.firstEnd, 1e-12);
    if (c.firstEnd >= 1) continue;
    // The next step measures from where the axis then stands: equal pieces to the end.
    x.set_state(10 * c.firstEnd);
    f.StepStart = f.StepEnd;
    f.StepEnd = 1;
    ProgItr::LimitAxisMove(itr, f);
    EXPECT_NEAR(f.StepEnd, 2 * c.firstEnd, 1e-12);
  }
}

// An axis move's step lasts as long as its slowest target needs at the axis's maximum feed for
// its share of the way left; a move that carries its own rate lasts its share of that rate.
TEST_F(StepLimits, AnAxisMoveStepTakesItsSlowestTargetsTime) {
  struct Target {
    char16_t axis;
    double from, to;
  };
  struct Case {
    const char* name;
    std::vector<Target> targets;
    double xFeed, yFeed, rate;
    double start, end;
    double time;
  };
  const Case cases[] = {
      {"one axis, whole move", {{u'X', 0, 10}}, 100, 0, 0, 0, 1, 0.1},
      {"one axis backwards", {{u'X', 10, 0}}, 100, 0, 0, 0, 1, 0.1},
      // From parameter 0.5 on, the axis stands at 5; the step to 0.75 is half the way left.
      {"a later piece", {{u'X', 5, 10}}, 100, 0, 0, 0.5, 0.75, 0.025},
      {"two targets, the slower decides", {{u'X', 0, 10}, {u'Y', 0, 10}}, 100, 50, 0, 0, 1, 0.2},
      {"two targets, the longer way decides", {{u'X', 0, 40}, {u'Y', 0, 10}}, 100, 50, 0, 0, 1, 0.4},
      {"an axis without a feed counts nothing", {{u'X', 0, 10}, {u'Y', 0, 10}}, 0, 50, 0, 0, 1, 0.2},
      {"an axis not on the machine", {{u'Q', 0, 10}}, 100, 50, 0, 0, 1, 0},
      {"its own rate", {{u'X', 0, 10}}, 100, 0, 2, 0.25, 0.75, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    auto& nodes = itr.get_impl().AxisNodes;
    ASSERT_TRUE(nodes.count("X") && nodes.count("Y"));
    nodes["X"]->max_feed = c.xFeed;
    nodes["Y"]->max_feed = c.yFeed;
    AxisMoveList list;
    if (c.rate > 0) std::memcpy(list.context, &c.rate, sizeof(c.rate));
    for (const Target& t : c.targets) {
      AxisMoveEntry e;
      e.name[0] = t.axis;
      e.value = t.to;
      list.entries.push_back(e);
      const std::string name(1, char(t.axis));
      if (nodes.count(name)) nodes[name]->set_state(t.from);
    }
    FlowInfo f;
    f.StepFeat.set_axis_move_list(kFeatAxisMove, list);
    f.StepStart = c.start;
    f.StepEnd = c.end;
    EXPECT_NEAR(ProgItr::StepTime(itr, f), c.time, 1e-12);
  }
}

// A cutting step fed per minute lasts the element's length over the feed, to the last bit, for
// the straight moves (timed from their ends) as for the curves, at ends of any size and sign.
TEST_F(StepLimits, ACuttingStepLastsItsLengthOverTheFeed) {
  struct Case {
    const char* name;
    int32_t type;
    TPt3d from, to;
    double feed;
  };
  const Case cases[] = {
      {"line", kFeatLine, {30, 0, -1}, {10, 0, -1}, 100},
      {"line in z alone", kFeatLine, {1, 2, 3}, {1, 2, -7.25}, 37},
      {"line, odd ends", kFeatLine, {0.1, -1e-9, 12345.678}, {-3.3, 2.2e5, 0.3}, 1.7},
      {"thread", kFeatThread, {0, 0, 5}, {0, 0, -40.5}, 1.25},
      {"line with tool axes", kFeatLineIJK, {-2, 7, 1}, {9, -4, 3}, 250},
      {"circle", kFeatCircle, {10, 0, -1}, {-10, 0, -1}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    FlowInfo f;
    if (c.type == kFeatCircle) {
      f.StepFeat = MakeArcFeature(c.from, c.to, {0, 0, -1}, 10, 1);
    } else {
      f.StepFeat.set_type(c.type);
      f.StepFeat.set_start(c.from);
      f.StepFeat.set_end(c.to);
    }
    f.StepFeed = c.feed;
    const double want = f.StepFeat.length() / c.feed;
    ASSERT_GT(want, 0);
    const double got = ProgItr::StepTime(itr, f);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
  }
}

// The straight cutting moves fed per minute are timed as their length over the feed; every
// other straight step keeps the timing of its own kind: a rapid by the rapid services, a feed per
// revolution by the speed of a spindle (none turns here: no time), a feed too small to time none,
// and the step-time hook before all of them.
TEST_F(StepLimits, EachStraightStepKeepsTheTimingOfItsKind) {
  enum Want { kLengthOverFeed, kNone, kRapidService, kHook };
  struct Case {
    const char* name;
    int32_t type;
    bool perRev;
    double feed;
    bool hook;
    Want want;
  };
  const Case cases[] = {
      {"line", kFeatLine, false, 120, false, kLengthOverFeed},
      {"thread", kFeatThread, false, 1.5, false, kLengthOverFeed},
      {"line with tool axes", kFeatLineIJK, false, 80, false, kLengthOverFeed},
      {"line at the smallest feed timed", kFeatLine, false, 5e-5, false, kLengthOverFeed},
      {"line below the smallest feed", kFeatLine, false, 4.9e-5, false, kNone},
      {"line per revolution", kFeatLine, true, 0.2, false, kNone},
      {"thread per revolution", kFeatThread, true, 1.5, false, kNone},
      {"line with tool axes per revolution", kFeatLineIJK, true, 0.2, false, kNone},
      {"rapid", kFeatRapid, false, 120, false, kRapidService},
      {"rapid with tool axes", kFeatRapidIJK, false, 120, false, kRapidService},
      {"line under the hook", kFeatLine, false, 120, true, kHook},
      {"line per revolution under the hook", kFeatLine, true, 0.2, true, kHook},
  };
  const LatheTimeServices saved = GetLatheTimeServices();
  LatheTimeServices svc = saved;
  svc.RapidTime = [](const CFeature& move, ProgItr&, FlowInfo&) { return move.length() / 700; };
  SetLatheTimeServices(svc);
  const auto hook = [](ProgItr&, FlowInfo& f) { return 3 * f.StepFeat.length(); };
  const TPt3d from{3, -4, 1.25}, to{-9.5, 2, -7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    FlowInfo f;
    f.StepFeat.set_type(c.type);
    f.StepFeat.set_start(from);
    f.StepFeat.set_end(to);
    f.StepFeed = c.feed;
    f.FeedPerRev = c.perRev ? 1 : 0;
    ProgItr::SetStepTimeHook(c.hook ? +hook : nullptr);
    const double got = ProgItr::StepTime(itr, f);
    ProgItr::SetStepTimeHook(nullptr);
    const double length = f.StepFeat.length();
    double want = 0;
    switch (c.want) {
      case kLengthOverFeed: want = length / c.feed; break;
      case kNone: want = 0; break;
      case kRapidService: want = length / 700; break;
      case kHook: want = 3 * length; break;
    }
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " against " << want;
  }
  SetLatheTimeServices(saved);
}

// A LINE XYZABC fed per minute takes the way the tool travels over the part, through the
// machine's kinematics: with the tool standing still at a radius while the part turns, the arc
// it cuts, radius x angle, not the element's own length of zero.
class LineABCTime : public ReplayTest {
 protected:
  static constexpr int16_t kTool = 5;
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    StepperServices s = GetStepperServices();
    s.GetToolTG = [](int32_t tool) { return tool == kTool ? 1 : 0; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode,
                          MachTree::NodePtr& wpNode) {
      using MachTree::NodeID;
      MachTree::NodePtr root = MakeMachTree(the_machine_def, true, false, false);
      MachTree::NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, 1, 0}, root);
      toolNode = tool == kTool ? MountAtPos(FindToolPosNode(g, 1), tool) : nullptr;
      wpNode = MachTree::FindNodeByID(NodeID{NodeID::Part, wp, 0}, root);
      return root;
    };
    SetStepperServices(s);
  }
  // The tool at (radius, 0, 5) while C turns from 0 to the angle.
  static CFeature Turn(double radius, double angle) {
    CFeature f;
    f.set_type(kFeatLineABC);
    f.set_start({radius, 0, 5});
    f.set_end({radius, 0, 5});
    uint8_t* b = f.custom();
    const double angles[6] = {0, 0, 0, 0, 0, angle};
    std::memcpy(b, angles, sizeof angles);
    const int32_t wp = 1;
    std::memcpy(b + 56, &wp, 4);
    std::memcpy(b + 60, &kTool, 2);
    b[62] = 1;
    return f;
  }
};

TEST_F(LineABCTime, APureTurnTakesItsArcAtTheFeed) {
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    double radius, angle, feed;
    double time;  // 0: the feed is too small to time
  };
  const Case cases[] = {
      {10, 90, 100, 10 * kPi / 2 / 100},
      {5, 180, 20, 5 * kPi / 20},
      {10, 90, 1e-5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.radius << " at " << c.angle << " deg, F " << c.feed);
    ProgItr itr;
    itr.Reset(ProgItrSettings{});
    FlowInfo f;
    f.CurFeat = Turn(c.radius, c.angle);
    f.StepFeat = f.CurFeat;
    f.StepStart = 0;
    f.StepEnd = 1;
    f.StepFeed = c.feed;
    const double t = ProgItr::StepTime(itr, f);
    if (c.time == 0) {
      EXPECT_EQ(t, 0);
      continue;
    }
    // The chords of the sampling fall a little short of the arc, never over it.
    EXPECT_LE(t, c.time * (1 + 1e-12));
    EXPECT_NEAR(t, c.time, c.time * 1e-3);
  }
}
