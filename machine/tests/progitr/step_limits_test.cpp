// The iterator's step limits from its client callbacks and the feed of a step: an element the
// callbacks ask to divide is stepped in pieces within their tolerance, and the step feed takes
// the feed factor, the fast feed and the feed limit of the settings.
#include <cmath>

#include "machine/tests/progitr/replay_test_support.h"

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
