#include <gtest/gtest.h>

#include "platform/os.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::AddBoundary;
using roughtest::Edge;

class TurnLevelsTest : public roughtest::RoughTest {
 protected:
  std::vector<double> LevelYs() {
    std::vector<double> ys;
    for (const RoughHitList& l : run_.levels) ys.push_back(l.empty() ? -1 : l[0].point.y);
    return ys;
  }
  std::vector<std::vector<double>> LevelXs() {
    std::vector<std::vector<double>> xs;
    for (const RoughHitList& l : run_.levels) {
      xs.emplace_back();
      for (const RoughHit& h : l) xs.back().push_back(h.point.x);
    }
    return xs;
  }
  void ExpectXs(const std::vector<std::vector<double>>& expect) {
    const auto xs = LevelXs();
    ASSERT_EQ(xs.size(), expect.size());
    for (size_t l = 0; l < xs.size(); ++l) {
      ASSERT_EQ(xs[l].size(), expect[l].size()) << "level " << l;
      for (size_t k = 0; k < xs[l].size(); ++k) EXPECT_NEAR(xs[l][k], expect[l][k], 1e-9) << l << " " << k;
    }
  }
};

// A stepped shaft in the work frame: the profile at 0.8 up to x -1 and at 0.5 after it, under a
// bar whose top (1.0) and end faces are stock.
void SteppedShaft(CPathRgn& r) {
  AddBoundary(r, {-3, 0.8, 0}, {{{-1, 0.8, 0}, false}, {{-1, 0.5, 0}, false}, {{0, 0.5, 0}, false},
                                {{0, 1, 0}, true}, {{-3, 1, 0}, true}, {{-3, 0.8, 0}, true}});
}

// A profile at 0.2 with a land up to 0.6 between x -2 and -1: below the land's top every level
// has two stretches, a pocket on each side of the land.
void PocketProfile(CPathRgn& r) {
  AddBoundary(r, {-3, 0.2, 0},
              {{{-2, 0.2, 0}, false}, {{-2, 0.6, 0}, false}, {{-1, 0.6, 0}, false},
               {{-1, 0.2, 0}, false}, {{0, 0.2, 0}, false}, {{0, 1, 0}, true},
               {{-3, 1, 0}, true}, {{-3, 0.2, 0}, true}});
}

TEST_F(TurnLevelsTest, AStepGivesLevelsAtTheDepthOfCutFromTheTopDown) {
  CPathRgn r(1, 0);
  SteppedShaft(r);
  StartRun(r);
  MakeLevels(run_, 0.1, r.bbox());
  const std::vector<double> ys = LevelYs();
  // The level that meets the step's top is moved down by two tolerances.
  const std::vector<double> expect = {1.0, 0.9, 0.8 - 2 * UnitTolerance(),
                                      0.7 - 2 * UnitTolerance(), 0.6 - 2 * UnitTolerance()};
  ASSERT_EQ(ys.size(), expect.size());
  for (size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(ys[k], expect[k], 1e-9) << k;
  ExpectXs({{0, 0}, {-3, 0}, {-1, 0}, {-1, 0}, {-1, 0}});
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  TearDownRun();
}

TEST_F(TurnLevelsTest, LevelsRunTowardsMinusXOnTheOtherSide) {
  CPathRgn r(1, 0);
  SteppedShaft(r);
  StartRun(r, 1, 1);
  MakeLevels(run_, 0.15, r.bbox());
  // The line from +X first meets the bar's top at its far corner.
  ExpectXs({{-3, -3}, {0, -3}, {0, -1}, {0, -1}});
  TearDownRun();
}

TEST_F(TurnLevelsTest, ADepthOfCutOfZeroGivesNoLevels) {
  CPathRgn r(1, 0);
  SteppedShaft(r);
  StartRun(r);
  MakeLevels(run_, 0.0, r.bbox());
  EXPECT_TRUE(run_.levels.empty());
  MakeSpanTree(run_);
  EXPECT_TRUE(run_.nodes.empty());
  EXPECT_TRUE(run_.outs[0]->span_order.empty());
  TearDownRun();
}

TEST_F(TurnLevelsTest, ATopLineTouchingOneVertexStillGivesTwoTopHits) {
  CPathRgn r(1, 0);
  // A peak at (-1.5, 1): the top line meets the boundary at that vertex only.
  AddBoundary(r, {-3, 0.5, 0}, {{{0, 0.5, 0}, false}, {{0, 0.8, 0}, true}, {{-1.5, 1, 0}, true},
                                {{-3, 0.8, 0}, true}, {{-3, 0.5, 0}, true}});
  StartRun(r);
  MakeLevels(run_, 0.1, r.bbox());
  ASSERT_FALSE(run_.levels.empty());
  const RoughHitList& top = run_.levels[0];
  ASSERT_EQ(top.size(), 2u);
  EXPECT_NEAR(top[0].point.x, -1.5, 1e-9);
  EXPECT_NEAR(top[1].point.x, -1.5, 1e-9);
  EXPECT_EQ(top[0].kind, 2);
  EXPECT_EQ(top[1].kind, 3);
  EXPECT_EQ(top[1].element, top[0].element - 1);
  EXPECT_NEAR(top[0].point.y, 1.0, 1e-12);
  // And the levels under the peak are cut as one span each, one under the other.
  MakeSpanTree(run_);
  ASSERT_GE(run_.nodes.size(), 3u);
  EXPECT_EQ(run_.nodes[1].parent, 0);
  EXPECT_EQ(run_.nodes[2].parent, 1);
  EXPECT_TRUE(run_.nodes[2].has_hits());
  TearDownRun();
}

TEST_F(TurnLevelsTest, AStretchNarrowerThanTheToleranceIsRemoved) {
  CPathRgn r(1, 0);
  // A fin 0.00003 wide rises above the body next to the body's own top.
  AddBoundary(r, {-3, 0.5, 0},
              {{{0, 0.5, 0}, false}, {{0, 0.9, 0}, true}, {{-1, 0.9, 0}, true},
               {{-1, 1, 0}, true}, {{-1.00003, 1, 0}, true}, {{-1.00003, 0.9, 0}, true},
               {{-3, 0.9, 0}, true}, {{-3, 0.5, 0}, true}});
  StartRun(r);
  MakeLevels(run_, 0.05, r.bbox());
  // The level at 0.95 crosses only the fin: its stretch goes and the levels end there.
  EXPECT_EQ(run_.levels.size(), 1u);
  // From the body's top the fin's stretch is dropped and the body's is kept.
  CBox3d body = r.bbox();
  body.max.y = 0.9;
  MakeLevels(run_, 0.05, body);
  ASSERT_GE(run_.levels.size(), 2u);
  for (size_t l = 1; l < run_.levels.size(); ++l) EXPECT_EQ(run_.levels[l].size(), 2u) << l;
  EXPECT_NEAR(run_.levels[1][0].point.x, -3, 1e-9);
  TearDownRun();
}

TEST_F(TurnLevelsTest, TheLimitStopsTheLevelsUnderTheNoseRadius) {
  CPathRgn r(1, 0);
  lathetest::AddRect(r, -3, 0, 0, 1);
  struct Case {
    bool on;
    double limit;
    size_t levels;
  };
  // Nose radius 0.4: with the limit 0 the levels at 1, 0.75 and 0.5 are kept, 0.25 is not.
  for (const Case& c : {Case{false, 0, 4}, Case{true, 0, 3}, Case{true, 0.2, 2}}) {
    info_.set(OpInfoField<uint8_t>{711}, uint8_t(c.on));
    info_.set(OpInfoField<double>{712}, c.limit);
    StartRun(r);
    MakeLevels(run_, 0.25, r.bbox());
    EXPECT_EQ(run_.levels.size(), c.levels) << c.on << " " << c.limit;
    TearDownRun();
  }
}

TEST_F(TurnLevelsTest, FailedLevelsAlertAndTheRunGoesOn) {
  CPathRgn r(1, 0);
  SteppedShaft(r);
  StartRun(r);
  // A box above the boundary: the top line finds nothing in two tries.
  CBox3d high = r.bbox();
  high.max.y = 2.0;
  MakeLevels(run_, 0.1, high);
  EXPECT_TRUE(run_.levels.empty());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "bad number of hits in 'MakeLevels'");
  TearDownRun();

  // An open boundary: every lower line crosses it once.
  OSKClearMessageBoxLog();
  CPathRgn open(1, 0);
  open.begin_shape(false, true);
  open.add(lathetest::L({0, 1, 0}, {0, 0, 0}));
  open.add(lathetest::L({0, 0, 0}, {3, 0, 0}));
  ASSERT_TRUE(open.end_shape());
  StartRun(open);
  MakeLevels(run_, 0.1, open.bbox());
  EXPECT_EQ(run_.levels.size(), 1u);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "odd number of hits in 'MakeLevels'");
  TearDownRun();
}

// Span ends in cutting order: (first hit x, last hit x) of each span node of the order.
std::vector<std::pair<double, double>> SpanEnds(RoughRun& run, const std::vector<int32_t>& order) {
  std::vector<std::pair<double, double>> out;
  for (int32_t n : order) {
    if (n < 1 || !run.nodes[size_t(n)].has_hits()) continue;
    const SpanNode& s = run.nodes[size_t(n)];
    const RoughHitList& l = run.levels[size_t(s.level)];
    out.emplace_back(l[size_t(s.first_hit)].point.x, l[size_t(s.last_hit)].point.x);
  }
  return out;
}

TEST_F(TurnLevelsTest, APocketGivesANodeWithTwoChildrenInTheDirectionOfCut) {
  CPathRgn r(1, 0);
  PocketProfile(r);
  struct Case {
    int32_t mode;
    std::vector<std::pair<double, double>> ends;  // the children in cutting order
  };
  const Case cases[] = {
      {0, {{-3, -2}, {-1, 0}}},  // left to right
      {2, {{0, -1}, {-2, -3}}},  // alternation, one output: right to left, hits reversed
  };
  for (const Case& c : cases) {
    info_.set(OpInfoField<int32_t>{439}, c.mode);
    StartRun(r);
    // Levels at 1, 0.75 (whole bar) and 0.5 (one stretch each side of the land).
    MakeLevels(run_, 0.25, r.bbox());
    MakeSpanTree(run_);
    ASSERT_GE(run_.nodes.size(), 3u);
    const SpanNode& parent = run_.nodes[1];
    EXPECT_EQ(parent.level, 1);
    const int32_t firstCut = parent.first_child;
    ASSERT_GT(firstCut, 0);
    const int32_t secondCut = run_.nodes[size_t(firstCut)].next;
    ASSERT_GT(secondCut, 0) << c.mode;
    EXPECT_EQ(run_.nodes[size_t(secondCut)].next, 0);
    EXPECT_EQ(parent.last_child, secondCut);
    EXPECT_EQ(run_.nodes[size_t(firstCut)].reversed, c.mode == 2);
    const auto ends = SpanEnds(run_, {firstCut, secondCut});
    ASSERT_EQ(ends.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_NEAR(ends[k].first, c.ends[k].first, 1e-9) << c.mode << " " << k;
      EXPECT_NEAR(ends[k].second, c.ends[k].second, 1e-9) << c.mode << " " << k;
    }
    // The span order visits the parent, then its children in cutting order, depth first.
    const std::vector<int32_t>& order = run_.outs[0]->span_order;
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], firstCut);
    TearDownRun();
  }
}

TEST_F(TurnLevelsTest, TwoOutputsShareTheSpansLevelByLevel) {
  CPathRgn r(1, 0);
  PocketProfile(r);
  StartRun(r, 2);
  MakeLevels(run_, 0.25, r.bbox());
  MakeSpanTree(run_);
  const std::vector<int32_t>& a = run_.outs[0]->span_order;
  const std::vector<int32_t>& b = run_.outs[1]->span_order;
  ASSERT_EQ(a.size(), b.size());
  // Each span's children go to the next output, and each sibling starts again from the first
  // output; the orders stay in step, a filler closing the last step.
  EXPECT_EQ(a, (std::vector<int32_t>{1, 3, 5, 7}));
  EXPECT_EQ(b, (std::vector<int32_t>{2, 4, 6, -1}));
  EXPECT_EQ(run_.nodes[2].parent, 1);
  EXPECT_EQ(run_.nodes[5].parent, 1);
  TearDownRun();
}

}  // namespace

namespace {
// A bar far taller than the depth of cut: every level is one span under the one above, so the
// span tree is as deep as there are levels.
TEST_F(TurnLevelsTest, ATallBarOfManyLevelsBuildsItsSpanTreeWithoutDeepRecursion) {
  CPathRgn r(1, 0);
  AddBoundary(r, {-3, 0.5, 0}, {{{0, 0.5, 0}, false}, {{0, 2000, 0}, true}, {{-3, 2000, 0}, true},
                                {{-3, 0.5, 0}, true}});
  StartRun(r);
  MakeLevels(run_, 0.02, r.bbox());
  ASSERT_GT(run_.levels.size(), 90000u);
  MakeSpanTree(run_);
  // Root, one span per level and the bottom node under the last.
  EXPECT_EQ(run_.nodes.size(), run_.levels.size() + 1);
  ASSERT_FALSE(run_.outs[0]->span_order.empty());
  EXPECT_EQ(run_.outs[0]->span_order.size(), run_.levels.size());
  TearDownRun();
}
}  // namespace
