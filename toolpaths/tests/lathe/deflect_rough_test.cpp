#include <gtest/gtest.h>

#include <cmath>

#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/rough_test_support.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

namespace {
using roughtest::AddBoundary;
using roughtest::Describe;
using V = std::vector<std::string>;

class DeflectRoughTest : public roughtest::RoughTest {
 protected:
  // A groove [0, w] x [floor, 1] under the bar's top (stock).
  void Groove(CPathRgn& r, double w, double floor) {
    AddBoundary(r, {0, floor, 0}, {{{w, floor, 0}, false}, {{w, 1, 0}, false},
                                   {{0, 1, 0}, true}, {{0, floor, 0}, false}});
  }
  void Spans(CPathRgn& r, double depth) {
    StartRun(r);
    GetIdentityMatrix(run_.frame);
    MakeLevels(run_, depth, r.bbox());
    MakeSpanTree(run_);
  }
};

TEST_F(DeflectRoughTest, ASpanMustBeWiderThanTheClearance) {
  struct Case {
    double width;
    bool wide;
  };
  // Inch part: the clearance is 0.008.
  for (const Case& c : {Case{0.008, false}, Case{0.0081, true}, Case{0.5, true}}) {
    CPathRgn r(1, 0);
    Groove(r, c.width, 0.75);
    Spans(r, 0.1);
    ASSERT_GE(run_.nodes.size(), 2u);
    ASSERT_TRUE(run_.nodes[1].has_hits());
    EXPECT_EQ(SpanWideEnough(run_, 1), c.wide) << c.width;
    TearDownRun();
  }
}

TEST_F(DeflectRoughTest, ALevelIsLimitedToWhereTheLevelAboveEnded) {
  CPathRgn r(1, 0);
  Groove(r, 0.5, 0.55);
  info_.set(OpInfoField<int32_t>{439}, 2);  // alternation: both span ends count
  Spans(r, 0.1);
  ASSERT_GE(run_.nodes.size(), 3u);
  run_.deflect_limits.assign(4, {1000000.0, 1000000.0});
  run_.deflect_first_set = run_.deflect_second_set = false;
  // Level 1 ends where it was backed off; level 2 under it may not run past that.
  const int32_t level1 = 1, level2 = run_.nodes[1].first_child;
  ASSERT_EQ(run_.nodes[size_t(level2)].level, 2);
  TPt3d end;
  EXPECT_FALSE(ClampSpanEnd(run_, level1, 0, end));  // nothing above level 1 limits it
  const bool backwards = run_.levels[2][size_t(run_.nodes[size_t(level2)].first_hit)].point.x >
                         run_.levels[2][size_t(run_.nodes[size_t(level2)].last_hit)].point.x;
  // Limits of level 1 on the side its spans start (1) and end (0).
  SetDeflectLimit(run_, level1, 1, backwards ? 0.45 : 0.05);
  SetDeflectLimit(run_, level1, 0, backwards ? 0.05 : 0.45);
  TPt3d s, e;
  ClampSpanEnd(run_, level2, 1, s);
  ClampSpanEnd(run_, level2, 0, e);
  EXPECT_NEAR(std::min(s.x, e.x), 0.05, 1e-12);
  EXPECT_NEAR(std::max(s.x, e.x), 0.45, 1e-12);
  TearDownRun();
}

TEST_F(DeflectRoughTest, EachSpanIsPlungedThenCutAboveItsLevelBetweenOffsetMarkers) {
  CPathRgn r(1, 0);
  Groove(r, 0.5, 0.75);
  Spans(r, 0.1);
  run_.cur = run_.outs[0].get();
  DeflectTurnSpans(run_);
  const V d = Describe(paths_[0]);
  ASSERT_GE(d.size(), 12u);
  // The first span: a plunge from the top level down to its first hit, the sideways cut 0.008
  // above the level, the back-off and the lift by the depth of cut.
  const V first = {"[",   "L 0,1>0,0.9",         "]",  "M-15001",
                   "L 0,0.9>0,0.908",           "S",  "L 0,0.908>0.5,0.908",
                   "E",   "M-15000",             "L 0.5,0.908>0.492,0.916",
                   "L 0.492,0.916>0.492,1.016"};
  EXPECT_EQ(V(d.begin(), d.begin() + long(first.size())), first);
  // Every sideways cut sits between the two markers.
  int open = 0;
  for (const std::string& s : d) {
    if (s == "M-15001") ++open;
    if (s == "M-15000") --open;
    EXPECT_GE(open, 0);
    EXPECT_LE(open, 1);
  }
  EXPECT_EQ(open, 0);
  TearDownRun();
}

TEST_F(DeflectRoughTest, APlungeBesideAReachLimitWithBarBeyondIsFedAndOneThroughAirIsRapid) {
  // The bar runs from x -3 to 0 at radius 1 (the top of the boundary, where the plunges start,
  // is the bar's top grown by r). Each span starts on a stock-side edge: at x -2, where the nose
  // may reach no further and bar lies beyond, the plunge runs down through bar nothing has cut;
  // at x -3 - r, beyond the bar's end, it runs through air.
  const double r = 0.06;
  auto* insert = static_cast<QVTools::QV_80DiamondCLT*>(QVTools::GetTool(tool_));
  insert->SetInscribedCircle(0.25);
  insert->SetTipRad(r);
  insert->SetInsertAngle(180);
  struct Case {
    double start;  // the stock-side edge the spans start at
    double end;    // and the one they end at
    bool fed;
  };
  for (const Case& c : {Case{-2, -1, true}, Case{-3 - r, -2, false}}) {
    SCOPED_TRACE(c.start);
    LatheStockScope scope;
    CPathRgn bar(1, 0);
    lathetest::AddRect(bar, -3, 0, 0, 1);
    ASSERT_TRUE(BeginLatheStockOp(tool_, info_, bar));
    CPathRgn r0(1, 0);
    AddBoundary(r0, {c.start, 0.6, 0},
                {{{c.end, 0.6, 0}, false}, {{c.end, 1 + r, 0}, true}, {{c.start, 1 + r, 0}, true},
                 {{c.start, 0.6, 0}, true}});
    Spans(r0, 0.1);
    run_.cur = run_.outs[0].get();
    DeflectTurnSpans(run_);
    // The first plunge: from the top straight down to the first level.
    CFeature f;
    bool found = false;
    for (int32_t i = 0; i < paths_[0].count() && !found; ++i) {
      if (!paths_[0].get(i, f) || !IsPathMotionType(f.type)) continue;
      const TPt3d a = f.start(), b = f.end();
      if (std::fabs(a.x - c.start) > 1e-9 || std::fabs(b.x - c.start) > 1e-9) continue;
      found = true;
      EXPECT_NEAR(a.y, 1 + r, 1e-9);
      EXPECT_NEAR(b.y, 1 + r - 0.1, 1e-9);
      EXPECT_EQ(int32_t(f.type), c.fed ? int32_t(kFeatLine) : int32_t(kFeatRapid));
    }
    EXPECT_TRUE(found);
    // No rapid of the run meets bar that its feeds have not cut.
    const std::vector<roughtest::Ring> bars = lathetest::RegionOutlines(bar, 90);
    ASSERT_EQ(bars.size(), 1u);
    for (const roughtest::RapidCut& k : roughtest::RapidsIntoMaterial(
             roughtest::OrderedMovesOf(paths_[0]), r, bars[0], 0.0005, 5e-7, 180)) {
      ADD_FAILURE() << "rapid " << k.index << " (" << k.from.x << ", " << k.from.y << ") > ("
                    << k.to.x << ", " << k.to.y << ") meets " << k.area << " of uncut bar";
    }
    if (HasFailure()) {
      for (const std::string& e : Describe(paths_[0])) ADD_FAILURE() << e;
    }
    TearDownRun();
  }
}

}  // namespace
