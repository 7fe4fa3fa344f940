// Plunge roughing: positions stepped along the profile and at a fixed step, pecks and single
// strokes, the fed end of an approach beside a wall, the slab order of a deep groove, the cut at
// the limit line, and whole runs on a groove.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/os.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/plunge_rough.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::AddBoundary;
using roughtest::Describe;
using roughtest::Edge;
using V = std::vector<std::string>;
namespace OP = OpInfoPlunge;

bool Contains(const V& all, const V& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

// A groove in the work frame: walls at x -1 and 0 down to the floor at y 0, under a stock top
// at y 1.
void Groove(CPathRgn& r, double floor = 0) {
  AddBoundary(r, {-1, 1, 0}, {{{-1, floor, 0}, false}, {{0, floor, 0}, false}, {{0, 1, 0}, false},
                              {{-1, 1, 0}, true}});
}

class PlungeTest : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    if (HasFatalFailure()) return;
    info_.set(OpInfoField<double>{767}, 0.0);  // the turn depth shares these bytes
    info_.set(OpInfoField<int32_t>{483}, int32_t(1));  // plunge roughing
    info_.set(OpInfoField<double>{774}, 270.0);       // plunge angle: the work frame is the part's
    info_.set(OpInfoField<uint8_t>{522}, uint8_t(1));  // from the remaining stock: no limit line
    info_.set(OP::kStep, 0.25);
    GetIdentityMatrix(run_.frame);
  }
  // A plunge line at x from top to bottom.
  static RoughHitList Line(double x, double top, double bottom) {
    return {RoughHit{{x, top, 0}, 0, 0}, RoughHit{{x, bottom, 0}, 1, 0}};
  }
  void Lines(const std::vector<RoughHitList>& lines) {
    run_.levels = lines;
    run_.nodes.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      SpanNode n;
      n.level = int32_t(i);
      n.first_hit = 0;
      n.last_hit = 1;
      run_.nodes.push_back(n);
    }
    run_.cur = run_.outs[0].get();
    run_.cur->buffer.keep_leading_rapids = true;
  }
  V Written() {
    run_.cur->buffer.sync();
    return Describe(run_.cur->buffer.owned_path());
  }
  // The Y where each feed move ends.
  std::vector<double> FeedEnds() {
    run_.cur->buffer.sync();
    std::vector<double> ys;
    CFeature f;
    CPath& p = run_.cur->buffer.owned_path();
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f) && f.type == kFeatLine) ys.push_back(f.end().y);
    return ys;
  }
  PlungeRun Plunge(RoughContext& ctx) {
    PlungeRun p;
    p.run = &run_;
    p.ctx = &ctx;
    return p;
  }
};

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k;
}

// ---- Levels --------------------------------------------------------------------------------

TEST_F(PlungeTest, AFloorOneLongIsSteppedInFourEqualSteps) {
  for (double step : {0.3, 0.25}) {
    SCOPED_TRACE(step);
    info_.set(OP::kStep, step);
    CPathRgn r(1, 0);
    Groove(r);
    StartRun(r);
    // The walls are vertical and give no position.
    ExpectValues(PlungePositions(run_), {-1, -0.75, -0.5, -0.25, 0});
    TearDownRun();
  }
}

TEST_F(PlungeTest, AProfileOfVerticalElementsGivesNoPosition) {
  CPathRgn r(1, 0);
  AddBoundary(r, {0, 1, 0}, {{{0, 0, 0}, false}, {{-1, 0, 0}, true}, {{-1, 1, 0}, true},
                             {{0, 1, 0}, true}});
  StartRun(r);
  EXPECT_TRUE(PlungePositions(run_).empty());
  TearDownRun();
}

TEST_F(PlungeTest, FromTheMiddleTheWalkGoesOutOneWayThenTheOther) {
  info_.set(OP::kFromMiddle, uint8_t(1));
  CPathRgn r(1, 0);
  AddBoundary(r, {-2, 1, 0}, {{{-2, 0, 0}, false}, {{0, 0, 0}, false}, {{0, 1, 0}, false},
                              {{-2, 1, 0}, true}});
  StartRun(r);
  ExpectValues(PlungePositions(run_), {-1, -0.75, -0.5, -0.25, 0, -1.25, -1.5, -1.75, -2});
  TearDownRun();
}

TEST_F(PlungeTest, ExactLevelsFromTheMiddleGoOutThenBack) {
  info_.set(OP::kFromMiddle, uint8_t(1));
  info_.set(OP::kStep, 3.0);
  CPathRgn r(1, 0);
  AddBoundary(r, {0, 1, 0}, {{{0, 0, 0}, false}, {{10, 0, 0}, false}, {{10, 1, 0}, true},
                             {{0, 1, 0}, true}});
  StartRun(r);
  std::vector<RoughHitList> list;
  ExactPlungeLevels(run_, r, 0, r.bbox(), list);
  std::vector<double> xs;
  for (const RoughHitList& l : list) {
    ASSERT_EQ(l.size(), 2u);
    EXPECT_GT(l[0].point.y, l[1].point.y);  // top first
    xs.push_back(l[0].point.x);
  }
  ExpectValues(xs, {5, 8, 2});
  TearDownRun();
}

TEST_F(PlungeTest, ExactLevelsStepFromTheBoxSideAndAreCutAgainAgainstTheBoundary) {
  info_.set(OP::kStep, 0.3);
  CPathRgn r(1, 0);
  Groove(r);
  StartRun(r);
  CBox3d box = r.bbox();
  box.min.x = -0.95;
  std::vector<RoughHitList> list;
  ExactPlungeLevels(run_, r, 0, box, list);
  run_.levels.clear();
  FilterExactLevels(run_, list);
  std::vector<double> xs;
  for (const RoughHitList& l : run_.levels) {
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].point.x, l[1].point.x);
    EXPECT_NEAR(l[0].point.y - l[1].point.y, 1, 1e-9);
    xs.push_back(l[0].point.x);
  }
  ExpectValues(xs, {-0.95, -0.65, -0.35, -0.05});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  TearDownRun();
}

TEST_F(PlungeTest, EachPositionGetsTheLineFromTopToBottomHit) {
  CPathRgn r(1, 0);
  Groove(r);
  StartRun(r);
  CalculatePlungeLevels(run_, -0.5);
  ASSERT_EQ(run_.levels.size(), 1u);
  ASSERT_EQ(run_.levels[0].size(), 2u);
  EXPECT_NEAR(run_.levels[0][0].point.y, 1, 1e-9);
  EXPECT_NEAR(run_.levels[0][1].point.y, 0, 1e-9);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  TearDownRun();
}

// A position at a step of the profile puts the line down the wall between two floors: it runs to
// the foot of the wall, on the wall, whichever side the lower floor lies.
TEST_F(PlungeTest, ALineDownAWallReachesTheLowerFloor) {
  struct Case {
    const char* name;
    std::vector<Edge> edges;  // from (-2, 1), counter-clockwise, the top last
  };
  const Case cases[] = {
      {"LowerOnTheLeft",
       {{{-2, 0, 0}, false}, {{-1, 0, 0}, false}, {{-1, 0.5, 0}, false}, {{0, 0.5, 0}, false},
        {{0, 1, 0}, false}, {{-2, 1, 0}, true}}},
      {"LowerOnTheRight",
       {{{-2, 0.5, 0}, false}, {{-1, 0.5, 0}, false}, {{-1, 0, 0}, false}, {{0, 0, 0}, false},
        {{0, 1, 0}, false}, {{-2, 1, 0}, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn r(1, 0);
    AddBoundary(r, {-2, 1, 0}, c.edges);
    StartRun(r);
    CalculatePlungeLevels(run_, -1);
    ASSERT_EQ(run_.levels.size(), 1u);
    ASSERT_EQ(run_.levels[0].size(), 2u);
    // On the wall, or the odd-hit retry's step beside it.
    for (const RoughHit& h : run_.levels[0]) EXPECT_NEAR(h.point.x, -1, 2 * RoughTol() + 1e-12);
    EXPECT_NEAR(run_.levels[0][0].point.y, 1, 1e-9);
    EXPECT_NEAR(run_.levels[0][1].point.y, 0, 1e-9);
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    TearDownRun();
    run_.levels.clear();
  }
}

// An open boundary: a single slanted profile line, which every vertical line crosses once.
void OpenSlant(CPathRgn& r) {
  r.begin_shape(false, true);
  r.add(lathetest::L({-2, 1, 0}, {0, 0, 0}));
  ASSERT_TRUE(r.end_shape());
}

TEST_F(PlungeTest, AnOddNumberOfHitsAlertsAndGivesNoLine) {
  struct Case {
    const char* alert;
    bool exact;
  };
  for (const Case& c : {Case{"odd number of hits in 'CalculatePlungeLevels'", false},
                        Case{"odd number of hits in 'ExactPlungeLevels'", true}}) {
    SCOPED_TRACE(c.alert);
    OSKClearMessageBoxLog();
    info_.set(OP::kStep, 0.5);
    CPathRgn r(1, 0);
    OpenSlant(r);
    StartRun(r);
    run_.levels.clear();
    if (c.exact) {
      std::vector<RoughHitList> list;
      ExactPlungeLevels(run_, r, 0, r.bbox(), list);
      EXPECT_TRUE(list.empty());
    } else {
      CalculatePlungeLevels(run_, -1);
      EXPECT_TRUE(run_.levels.empty());
    }
    ASSERT_FALSE(OSKMessageBoxLog().empty());
    EXPECT_EQ(OSKMessageBoxLog()[0].text, c.alert);
    TearDownRun();
  }
}

TEST_F(PlungeTest, FromTheMiddleWithoutTwoHitsItAlertsAndStartsAtTheRunsMiddle) {
  OSKClearMessageBoxLog();
  info_.set(OP::kFromMiddle, uint8_t(1));
  info_.set(OP::kStep, 0.5);
  // A stock edge along the top, then the profile: the middle line meets only the profile.
  CPathRgn r(1, 0);
  r.begin_shape(false, true);
  CFeature top = lathetest::L({-2.5, 1, 0}, {-2, 1, 0});
  top.set_nibble(0, 1, true);
  r.add(top);
  r.add(lathetest::L({-2, 1, 0}, {0, 0, 0}));
  ASSERT_TRUE(r.end_shape());
  StartRun(r);
  const std::vector<double> xs = PlungePositions(run_);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "bad number of hits in PlungeH");
  // The walk still covers the line, from its middle out to each end.
  ExpectValues(xs, {-1, -0.5, 0, -1.5, -2});
  TearDownRun();
}

// ---- Moves ---------------------------------------------------------------------------------

TEST_F(PlungeTest, PecksGoDownByThePeckDepthAndFeedTheRest) {
  struct Case {
    double peck;
    double bottom;
    int32_t mode;
    std::vector<double> feeds;
  };
  for (const Case& c : {Case{0.3, 0.0, 1, {0.7, 0.4, 0.1, 0.0}}, Case{0.3, 0.1, 1, {0.7, 0.4, 0.1}},
                        Case{0.0, 0.0, 1, {0.0}}, Case{0.3, 0.0, 0, {0.7, 0.4, 0.1, 0.0}}}) {
    SCOPED_TRACE(c.bottom);
    info_.set(OP::kPeckDepth, c.peck);
    info_.set(OP::kRetract, 0.05);
    info_.set(OP::kMoveMode, c.mode);
    CPathRgn r(1, 0);
    Groove(r);
    StartRun(r);
    Lines({Line(-0.5, 1, c.bottom)});
    RoughContext ctx;
    PlungeRun p = Plunge(ctx);
    PeckPlunges(p);
    ExpectValues(FeedEnds(), c.feeds);
    const V d = Written();
    if (c.peck > 0 && c.mode == 1) {
      EXPECT_TRUE(Contains(d, {"L -0.5,1>-0.5,0.7", "R -0.5,0.7>-0.5,0.75"}));
    }
    if (c.peck > 0 && c.mode == 0) {
      EXPECT_TRUE(Contains(d, {"L -0.5,1>-0.5,0.7", "R -0.5,0.7>-0.5,1", "R -0.5,1>-0.5,0.75"}));
    }
    // One stroke, then straight back to the top.
    EXPECT_EQ(std::count(d.begin(), d.end(), "S"), 1);
    EXPECT_EQ(d.back(), "R -0.5," + roughtest::Fmt(c.bottom) + ">-0.5,1");
    TearDownRun();
  }
}

TEST_F(PlungeTest, AnApproachBesideADeeperPlungeIsFedForItsLastClearance) {
  struct Case {
    int32_t mode;
    V moves;
  };
  for (const Case& c : {Case{1, {"R -1,1>-0.008,1", "L -0.008,1>0,1"}}, Case{0, {"R -1,1>0,1"}}}) {
    SCOPED_TRACE(c.mode);
    info_.set(OP::kMoveMode, c.mode);
    info_.set(OP::kPeckDepth, 0.0);
    CPathRgn r(1, 0);
    Groove(r);
    StartRun(r);
    Lines({Line(-1, 1, 0), Line(0, 1, 0)});
    RoughContext ctx;
    PlungeRun p = Plunge(ctx);
    PeckPlunges(p);
    EXPECT_TRUE(Contains(Written(), c.moves));
    TearDownRun();
  }
}

// Lines at x 0, 1, 2, 3 with bottoms 0, 0.5, 0.9, 0.2; the approach height is 0.6.
TEST_F(PlungeTest, AWallStandsBesideTheEndsAndBesideDeeperNeighbours) {
  struct Case {
    uint8_t middle;
    int32_t i;
    int32_t turn;
    bool beside;
    int32_t dir;  // after the call, from +1
  };
  // A neighbour whose plunge ends above the approach height leaves a wall beside the line.
  for (const Case& c : {Case{0, 0, -1, true, -1},  // the first line: its far side, reversed
                        Case{0, 3, -1, true, 1},   // the last line
                        Case{0, 1, -1, true, 1},   // line 2 ends above 0.6
                        Case{0, 2, -1, false, 1},  // lines 1 and 3 end below 0.6
                        Case{1, 2, 2, true, 1},    // the turn, from the middle
                        Case{1, 1, 2, true, 1}, Case{1, 0, 2, false, 1}}) {
    SCOPED_TRACE(c.i);
    info_.set(OP::kFromMiddle, c.middle);
    CPathRgn r(1, 0);
    Groove(r);
    StartRun(r);
    Lines({Line(0, 1, 0), Line(1, 1, 0.5), Line(2, 1, 0.9), Line(3, 1, 0.2)});
    int32_t dir = 1;
    EXPECT_EQ(WallBeside(run_, c.i, 3, c.turn, 0.6, dir), c.beside);
    EXPECT_EQ(dir, c.dir);
    TearDownRun();
  }
}

TEST_F(PlungeTest, OnlyTheFirstSinglePlungeCarriesTheFeedPercentage) {
  info_.set(OP::kMoveMode, int32_t(2));
  info_.set(OP::kFeedPercent, 0.5);
  CPathRgn r(1, 0);
  Groove(r);
  StartRun(r);
  Lines({Line(-1, 1, 0), Line(-0.5, 1, 0), Line(0, 1, 0)});
  RoughContext ctx;
  PlungeRun p = Plunge(ctx);
  SinglePlunges(p);
  const V d = Written();
  EXPECT_TRUE(Contains(d, {"F0.5", "S", "L -1,1>-1,0", "E", "F1", "R -1,0>-1,1"}));
  EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const std::string& s) { return s[0] == 'F'; }), 2);
  EXPECT_EQ(std::count(d.begin(), d.end(), "S"), 3);
  TearDownRun();
}

// In a slab each plunge goes one slab depth below the slab's top, or to its bottom hit; the last
// plunge retracts from where it ended unless an earlier line already ended at the same bottom.
TEST_F(PlungeTest, TheLastSlabPlungeRetractsFromItsEndWhileTheBottomsDiffer) {
  struct Case {
    double secondBottom;
    V last;
  };
  for (const Case& c : {Case{0.8, {"S", "L -0.5,1.05>-0.5,0.8", "E", "R -0.5,0.8>-0.5,0.85"}},
                        Case{0.9, {"S", "L -0.5,1.05>-0.5,0.9", "E", "R -0.5,0.9>-0.5,1.05"}}}) {
    SCOPED_TRACE(c.secondBottom);
    info_.set(OP::kMoveMode, int32_t(1));
    info_.set(OP::kPeckDepth, 0.3);
    info_.set(OP::kRetract, 0.05);
    CPathRgn r(1, 0);
    Groove(r);
    StartRun(r);
    Lines({Line(-1, 1, 0.9), Line(-0.5, 1, c.secondBottom)});
    RoughContext ctx;
    PlungeRun p = Plunge(ctx);
    p.first_plunge = false;
    CBox3d box = r.bbox();
    SlabPlunges(p, 1.0, 1, box, false, 1.0);
    const V d = Written();
    EXPECT_TRUE(Contains(d, {"S", "L -1,1.05>-1,0.9", "E", "R -1,0.9>-1,1.05"}));
    EXPECT_TRUE(Contains(d, c.last));
    EXPECT_FALSE(p.first_plunge);
    TearDownRun();
  }
}

TEST_F(PlungeTest, TheTurnIsTheLineOfTheSmallestXUnlessItIsAnEnd) {
  CPathRgn r(1, 0);
  Groove(r);
  StartRun(r);
  struct Case {
    std::vector<double> xs;
    int32_t turn;
  };
  for (const Case& c : {Case{{0.5, 0.25, 1, 0.75}, 1}, Case{{0.5, 1, 0.25, 0.75}, 2},
                        // The smallest X at an end: the largest X instead, unless that is an end too.
                        Case{{0.25, 1, 0.5, 0}, 1}, Case{{0, 0.5, 1}, -1}, Case{{0, 1}, -1}}) {
    std::vector<RoughHitList> lines;
    for (double x : c.xs) lines.push_back(Line(x, 1, 0));
    Lines(lines);
    EXPECT_EQ(TurnIndex(run_, int32_t(c.xs.size()) - 1), c.turn);
  }
  TearDownRun();
}

// ---- Slabs ---------------------------------------------------------------------------------

PlungeSlab Slab(int32_t index, int32_t level, double topMin, double topMax, double bottomMin,
                double bottomMax) {
  PlungeSlab s;
  s.index = index;
  s.level = level;
  s.top_min = topMin;
  s.top_max = topMax;
  s.bottom_min = bottomMin;
  s.bottom_max = bottomMax;
  return s;
}

TEST_F(PlungeTest, ASlabHangsFromTheRowAboveWhereTheirEdgesMeet) {
  struct Case {
    const char* name;
    PlungeSlab upper, lower;
    bool below;
  };
  for (const Case& c : {
           Case{"equal minimum", Slab(0, 0, 0, 4, 0, 4), Slab(1, 1, 0, 2, 0, 2), true},
           Case{"equal maximum", Slab(0, 0, 0, 4, 0, 4), Slab(1, 1, 2, 4, 2, 4), true},
           Case{"upper end inside", Slab(0, 0, 0, 4, 1, 3), Slab(1, 1, 2, 5, 2, 5), true},
           Case{"apart", Slab(0, 0, 0, 4, 0, 4), Slab(1, 1, 6, 8, 6, 8), false},
           Case{"lower strictly inside the upper's bottom", Slab(0, 0, 0, 4, 0, 4),
                Slab(1, 1, 1, 3, 1, 3), false},
           Case{"two rows down", Slab(0, 0, 0, 4, 0, 4), Slab(1, 2, 0, 2, 0, 2), false}}) {
    EXPECT_EQ(SlabBelow(c.upper, c.lower), c.below) << c.name;
  }
}

TEST_F(PlungeTest, SlabsAreCutParentsFirstThenDownTheirChildren) {
  RoughContext ctx;
  const auto rect = [](double x0, double x1, double y0, double y1) {
    CPathRgn r(1, 0);
    AddBoundary(r, {x0, y0, 0}, {{{x1, y0, 0}, false}, {{x1, y1, 0}, false}, {{x0, y1, 0}, false},
                                 {{x0, y0, 0}, false}});
    return r;
  };
  // Row 0: A over x 0..4 and D over 6..8; row 1: B (0..2) under A and C (6..8) under D.
  ctx.cut_slabs = {rect(0, 4, 2, 3), rect(6, 8, 2, 3), rect(0, 2, 1, 2), rect(6, 8, 1, 2)};
  run_.side = 0;
  PlungeRun p = Plunge(ctx);
  OrderPlungeSlabs(p);
  std::vector<int32_t> order;
  for (const PlungeSlab& s : p.slabs) order.push_back(s.index);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 1, 3}));
  ASSERT_EQ(p.slabs.size(), 4u);
  EXPECT_EQ(p.slabs[0].children, (std::vector<int32_t>{2}));
  EXPECT_EQ(p.slabs[1].level, 1);
  EXPECT_NEAR(p.slabs[0].bottom_y, 2, 1e-12);
  EXPECT_NEAR(p.slabs[0].top_max, 4, 1e-12);
}

TEST_F(PlungeTest, TheLimitLineCutKeepsTheSideTheCodeNames) {
  struct Case {
    int32_t code;
    bool alongX;    // the cut runs across X (facing codes)
    bool keepHigh;  // the part at or above the line stays
  };
  const double nose = GetLTlTipRad(tool_);
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, true},
                        Case{3, true, false}, Case{4, true, true}}) {
    SCOPED_TRACE(c.code);
    info_.set(OpInfoField<int32_t>{113}, c.code);
    info_.set(OP::kLimitLine, 0.5);
    CPathRgn r(1, 0);
    AddBoundary(r, {-2, -2, 0}, {{{2, -2, 0}, false}, {{2, 2, 0}, false}, {{-2, 2, 0}, false},
                                 {{-2, -2, 0}, false}});
    RoughContext ctx;
    ctx.material_copy = r;
    ctx.cut_copy = r;
    run_.info = &info_;
    run_.tool = tool_;
    GetIdentityMatrix(run_.frame);
    CutAtLimitLine(run_, ctx);
    const double p = IDODSign(c.code) * nose + 0.5;
    const CBox3d box = ctx.cut_copy.bbox();
    const double lo = c.alongX ? box.min.x : box.min.y, hi = c.alongX ? box.max.x : box.max.y;
    EXPECT_NEAR(c.keepHigh ? lo : hi, p, 1e-9);
    EXPECT_NEAR(c.keepHigh ? hi : lo, c.keepHigh ? 2 : -2, 1e-9);
    EXPECT_NEAR(ctx.material_copy.bbox().max.y, box.max.y, 1e-9);
  }
}

// ---- Whole runs ----------------------------------------------------------------------------

// Every move of the run stays inside the groove (it never crosses the finished profile), every
// feed runs straight down, and the floor is reached.
void ExpectGrooveCut(CPath& out, double floor) {
  ASSERT_GT(out.count(), 0);
  CFeature f;
  bool reached = false;
  for (int32_t i = 0; i < out.count(); ++i) {
    if (!out.get(i, f) || !IsPathMotionType(f.type)) continue;
    for (int k = 0; k <= 10; ++k) {
      const TPt3d q = f.point_at(k / 10.0);
      EXPECT_GE(q.x, -1 - 1e-6) << i;
      EXPECT_LE(q.x, 0 + 1e-6) << i;
      EXPECT_GE(q.y, floor - 1e-6) << i;
    }
    if (f.type == kFeatLine && std::fabs(f.start().x - f.end().x) > 1e-9) {
      // A feed across is only the fed end of an approach.
      EXPECT_LE(std::fabs(f.start().x - f.end().x), FinishClearance() + 1e-9) << i;
    }
    if (f.type == kFeatLine && std::fabs(f.end().y - floor) < 1e-9) reached = true;
  }
  EXPECT_TRUE(reached);
}

TEST_F(PlungeTest, AGrooveIsRoughedInStraightPlunges) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    info_.set(OP::kMoveMode, mode);
    info_.set(OP::kPeckDepth, 0.3);
    info_.set(OP::kRetract, 0.05);
    CPathRgn r(1, 0);
    Groove(r);
    std::vector<CPath> out(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(r, r, int16_t(tool_), 0, &info_, out);
    ExpectGrooveCut(out[0], 0);
    // A plunge at each of the five positions (the two at the walls may be merged into the wall
    // passes when the line runs along the wall).
    const V d = Describe(out[0]);
    EXPECT_GE(std::count(d.begin(), d.end(), "S"), 3);
    out[0].close();
  }
}

TEST_F(PlungeTest, ADeepGrooveIsPlungedSlabBySlab) {
  info_.set(OP::kMultiDepth, uint8_t(1));
  info_.set(OP::kPeckDepth, 0.3);
  info_.set(OP::kRetract, 0.05);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    info_.set(OP::kMoveMode, mode);
    CPathRgn r(1, 0);
    Groove(r, -0.5);  // 1.5 deep: five slabs of 0.3
    std::vector<CPath> out(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(r, r, int16_t(tool_), 0, &info_, out);
    ExpectGrooveCut(out[0], -0.5);
    // Every plunge is one stroke no deeper than a slab (the joins between slabs, inside their
    // entry marks, feed down through what the slab above removed).
    CFeature f;
    int strokes = 0;
    bool inJoin = false;
    for (int32_t i = 0; i < out[0].count(); ++i) {
      if (!out[0].get(i, f)) continue;
      if (f.type == kFeatCTool && f.u.ctool.code == StrokeStartCT) ++strokes;
      if (f.type == kFeatCTool && f.u.ctool.code == StartEntryCT) inJoin = true;
      if (f.type == kFeatCTool && f.u.ctool.code == EndEntryCT) inJoin = false;
      if (!inJoin && f.type == kFeatLine && std::fabs(f.start().x - f.end().x) < 1e-9) {
        EXPECT_LE(f.start().y - f.end().y, 0.3 + 0.05 + 1e-6) << i;
      }
    }
    // Three positions between the walls in each of the five slabs.
    EXPECT_GE(strokes, 3 * 5);
    out[0].close();
  }
}

// A shaft of radius 0.5 with a groove from x -1.5 to -1 down to 0.2, roughed from a bar of
// radius 1 by a grooving tool of nose radius r, modelled as a disc on its path (Boost.Geometry).
// The plunges never reach into the part grown by the allowance, and they reach the groove's floor
// where the allowance leaves it.
TEST_F(PlungeTest, AGroovingToolPlungesAGrooveWithoutCrossingTheProfile) {
  constexpr double kNose = 0.02, kAllowance = 0.01, kTol = 0.0005;
  constexpr int kPerCircle = 32;
  auto* groove = tooltest::Place<QVTools::QV_GrooveLT>(7);
  groove->SetTipRad(kNose);
  const roughtest::Ring part = {{-3, -1, 0}, {0, -1, 0},     {0, 0.5, 0},   {-1, 0.5, 0},
                                {-1, 0.2, 0}, {-1.5, 0.2, 0}, {-1.5, 0.5, 0}, {-3, 0.5, 0}};
  CBox3d box;
  box.min = TPt3d{-3 - kNose, -0.5, 0};
  box.max = TPt3d{kNose, 1 + kNose, 0};
  const std::vector<roughtest::Ring> rings =
      roughtest::BoxMinusGrown(box, part, kAllowance + kNose, kPerCircle);
  ASSERT_EQ(rings.size(), 1u);
  CPathRgn region(1, 0);
  roughtest::AddRingInBox(region, rings[0], box);
  if (HasFatalFailure()) return;
  info_.set(OP::kStep, 0.2);
  info_.set(OP::kPeckDepth, 0.3);
  info_.set(OP::kRetract, 0.02);
  const double floorY = 0.2 + kAllowance + kNose;
  struct Case {
    int32_t mode;
    uint8_t multi;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.mode);
    info_.set(OP::kMoveMode, c.mode);
    info_.set(OP::kMultiDepth, c.multi);
    std::vector<CPath> out(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(region, region, 7, 0, &info_, out);
    roughtest::Moves moves;
    bool floorReached = false;
    CFeature f;
    for (int32_t i = 0; i < out[0].count(); ++i) {
      if (!out[0].get(i, f) || !IsPathMotionType(f.type)) continue;
      moves.emplace_back(f.start(), f.end());
      if (f.type == kFeatLine && std::fabs(f.end().y - floorY) < 1e-6 && f.end().x < -1 &&
          f.end().x > -1.5)
        floorReached = true;
    }
    ASSERT_GT(moves.size(), 10u);
    EXPECT_LT(roughtest::SweptInside(moves, kNose, part, kAllowance - kTol, kPerCircle), 1e-9);
    EXPECT_TRUE(floorReached);
    out[0].close();
  }
}

}  // namespace
