#include <gtest/gtest.h>

#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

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

}  // namespace
