#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/classes/tool_store.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/rough_test_support.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {
using roughtest::AddBoundary;
using roughtest::Describe;
using V = std::vector<std::string>;

class TurnPassesTest : public roughtest::RoughTest {
 protected:
  // The test insert made small, a nose of radius r on a 0.25 diamond.
  QVTools::QV_80DiamondCLT* SmallInsert(double r) {
    auto* insert = static_cast<QVTools::QV_80DiamondCLT*>(QVTools::GetTool(tool_));
    insert->SetInscribedCircle(0.25);
    insert->SetTipRad(r);
    return insert;
  }
  // Roughs the region out of the bar on the tool's side, the in-process stock recording the cuts.
  void RoughFromBar(CPathRgn& region, CPathRgn& bar, int32_t side, std::vector<CPath>& out) {
    info_.set(OpInfoCommon::kToolSide, uint8_t(side));
    ASSERT_TRUE(BeginLatheStockOp(tool_, info_, bar));
    out = std::vector<CPath>(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(region, region, int16_t(tool_), side, &info_, out);
  }
  // What the nose of radius r swept of the bar along the path that the cut region does not hold.
  static double SweptOutsideTheCut(CPath& path, double r, const roughtest::Ring& bar) {
    return roughtest::SweptOutsideRegion(roughtest::MovesOf(path), r, bar,
                                         lathetest::RegionOutlines(GetLatheCutRgn(), 90), 0.0005,
                                         180);
  }
};

bool Contains(const V& all, const V& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

TEST_F(TurnPassesTest, ALevelOfFourHitsIsFedRapidAndFedInOneStroke) {
  // The bar's top has a notch (x -2 to -1, down to 0.85): the level at 0.9 meets the stock at
  // four points and crosses the notch at rapid.
  CPathRgn r(1, 0);
  AddBoundary(r, {-3, 0.5, 0},
              {{{0, 0.5, 0}, false}, {{0, 1, 0}, true}, {{-1, 1, 0}, true}, {{-1, 0.85, 0}, true},
               {{-2, 0.85, 0}, true}, {{-2, 1, 0}, true}, {{-3, 1, 0}, true},
               {{-3, 0.5, 0}, true}});
  std::vector<CPath> out(1);
  ASSERT_TRUE(out[0].open(2, -1));
  CalcLatheRough(r, r, int16_t(tool_), 0, &info_, out);
  EXPECT_TRUE(Contains(Describe(out[0]),
                       {"S", "L -3,0.9>-2,0.9", "R -2,0.9>-1,0.9", "L -1,0.9>0,0.9", "E"}));
  // Under the notch the levels are whole.
  EXPECT_TRUE(Contains(Describe(out[0]), {"S", "L -3,0.8>0,0.8", "E"}));
  out[0].close();
}

TEST_F(TurnPassesTest, AtTheSpanEndApproachingAndEnteringWriteNothing) {
  CPathRgn r(1, 0);
  AddBoundary(r, {-3, 0.8, 0}, {{{-1, 0.8, 0}, false}, {{-1, 0.5, 0}, false}, {{0, 0.5, 0}, false},
                                {{0, 1, 0}, true}, {{-3, 1, 0}, true}, {{-3, 0.8, 0}, true}});
  struct Case {
    double dx;
    double dy;
    bool writes;
  };
  const double t = UnitTolerance();
  for (const Case& c : {Case{0, 0, false}, Case{0.9 * t, -0.9 * t, false}, Case{0.002, 0, true},
                        Case{0, 0.002, true}}) {
    StartRun(r);
    MakeLevels(run_, 0.1, r.bbox());
    MakeSpanTree(run_);
    ASSERT_GE(run_.nodes.size(), 3u);
    // Node 2 lies under node 1; it is approached from node 1's first hit and entered at its own
    // first hit.
    run_.cur = run_.outs[0].get();
    RoughOutput& o = *run_.cur;
    const RoughHit a = run_.levels[1][size_t(run_.nodes[1].first_hit)];
    o.current = TPt3d{a.point.x + c.dx, a.point.y + c.dy, 0};
    o.current_element = -1;
    ApproachSpan(run_, 1, 2, 2);
    const RoughHit e = run_.levels[2][size_t(run_.nodes[2].first_hit)];
    o.current = TPt3d{e.point.x + c.dx, e.point.y + c.dy, 0};
    o.buffer.keep_leading_rapids = true;
    EnterSpan(run_, 2, 0);
    o.buffer.sync();
    EXPECT_EQ(o.buffer.owned_path().count() > 0, c.writes) << c.dx << " " << c.dy;
    if (!c.writes) EXPECT_EQ(o.current_element, e.element);
    TearDownRun();
  }
}

TEST_F(TurnPassesTest, APocketBesideALandIsCutAndLeftAlongTheProfile) {
  CPathRgn r(1, 0);
  AddBoundary(r, {-3, 0.2, 0},
              {{{-2, 0.2, 0}, false}, {{-2, 0.6, 0}, false}, {{-1, 0.6, 0}, false},
               {{-1, 0.2, 0}, false}, {{0, 0.2, 0}, false}, {{0, 1, 0}, true},
               {{-3, 1, 0}, true}, {{-3, 0.2, 0}, true}});
  info_.set(OpInfoField<double>{767}, 0.25);
  for (int32_t mode : {0, 2}) {
    info_.set(OpInfoField<int32_t>{439}, mode);
    std::vector<CPath> out(1);
    ASSERT_TRUE(out[0].open(2, -1));
    CalcLatheRough(r, r, int16_t(tool_), 0, &info_, out);
    const V d = Describe(out[0]);
    // Both pockets are cut at 0.5 and 0.25 and their floors at 0.2 are followed; the land's top
    // is followed once.
    for (const char* cut : {"-3,0.5>-2,0.5", "-1,0.5>0,0.5", "-3,0.25>-2,0.25", "-1,0.25>0,0.25",
                            "-3,0.2>-2,0.2", "-1,0.2>0,0.2", "-2,0.6>-1,0.6"}) {
      std::string a = cut, rev = a.substr(a.find('>') + 1) + ">" + a.substr(0, a.find('>'));
      const bool found = std::find(d.begin(), d.end(), "L " + a) != d.end() ||
                         std::find(d.begin(), d.end(), "L " + rev) != d.end();
      EXPECT_TRUE(found) << mode << " " << cut;
    }
    // No move runs through the land.
    CFeature f;
    for (int32_t i = 0; i < out[0].count(); ++i) {
      if (!out[0].get(i, f) || !IsPathMotionType(f.type)) continue;
      for (int k = 1; k < 10; ++k) {
        const TPt3d p = f.point_at(k / 10.0);
        EXPECT_FALSE(p.x > -2 + 1e-6 && p.x < -1 - 1e-6 && p.y < 0.6 - 1e-6) << mode << " " << i;
      }
    }
    out[0].close();
  }
}

TEST_F(TurnPassesTest, TheClimbOutOfALevelBesideUncutMaterialIsFedAndTakenFromTheStock) {
  // The bar runs from x -3 to 0 at radius 1. The boundary of the nose's centre (radius r) is the
  // bar grown by r at the face and the top, the profile at 0.6 underneath, and a stock-side edge
  // where the nose may reach no further, with bar beyond it. The levels run towards that edge; the
  // insert is turned so that its body trails the cut and only the nose sweeps beyond the edge.
  const double r = 0.06;
  auto* insert = SmallInsert(r);
  struct Case {
    int32_t side;  // 0: levels towards +X, 1: towards -X
    double limit;  // the edge the levels end at
    double face;   // the bar's face grown by r, where the levels start
    double angle;  // of the insert
  };
  for (const Case& c : {Case{0, -1, -3 - r, 180}, Case{1, -2, r, 0}}) {
    SCOPED_TRACE(c.side);
    insert->SetInsertAngle(c.angle);
    LatheStockScope scope;
    const double lo = std::min(c.limit, c.face), hi = std::max(c.limit, c.face);
    CPathRgn bar(1, 0);
    lathetest::AddRect(bar, -3, 0, 0, 1);
    CPathRgn region(1, 0);
    AddBoundary(region, {lo, 0.6, 0},
                {{{hi, 0.6, 0}, false}, {{hi, 1 + r, 0}, true}, {{lo, 1 + r, 0}, true},
                 {{lo, 0.6, 0}, true}});
    std::vector<CPath> out;
    ASSERT_NO_FATAL_FAILURE(RoughFromBar(region, bar, c.side, out));

    // Each level ends at the edge and climbs it to the level above, at feed.
    int climbs = 0;
    CFeature f;
    for (int32_t i = 0; i < out[0].count(); ++i) {
      if (!out[0].get(i, f) || !IsPathMotionType(f.type)) continue;
      const TPt3d a = f.start(), b = f.end();
      if (std::fabs(a.x - c.limit) > 1e-9 || std::fabs(b.x - c.limit) > 1e-9 || b.y < a.y + 0.05)
        continue;
      ++climbs;
      EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine)) << a.y << ">" << b.y;
    }
    EXPECT_GE(climbs, 3);
    // Beside the climb the nose takes the bar left between its ends at this level and the next
    // one up; the cut region holds everything the nose swept of the bar.
    ASSERT_GT(GetLatheCutRgn().shape_count(), 0);
    const std::vector<roughtest::Ring> bars = lathetest::RegionOutlines(bar, 90);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_LT(SweptOutsideTheCut(out[0], r, bars[0]), 5e-7);
    out[0].close();
  }
}

TEST_F(TurnPassesTest, ALevelStartingAtAReachLimitWithBarBeyondIsEnteredWithoutARapidIntoTheBar) {
  // The bar runs from x -3 to 0 at radius 1. The boundary of the nose's centre lies between two
  // stock-side edges at x -2 and -1 where the nose may reach no further, with bar beyond both, the
  // top grown by r and the profile at 0.6 underneath: every level starts on a reach limit, and
  // the way down to it from the level above runs through bar that nothing has cut yet.
  const double r = 0.06;
  auto* insert = SmallInsert(r);
  struct Case {
    int32_t side;  // 0: levels towards +X, 1: towards -X
    double angle;  // of the insert
  };
  for (const Case& c : {Case{0, 180}, Case{1, 0}}) {
    SCOPED_TRACE(c.side);
    insert->SetInsertAngle(c.angle);
    LatheStockScope scope;
    CPathRgn bar(1, 0);
    lathetest::AddRect(bar, -3, 0, 0, 1);
    CPathRgn region(1, 0);
    AddBoundary(region, {-2, 0.6, 0},
                {{{-1, 0.6, 0}, false}, {{-1, 1 + r, 0}, true}, {{-2, 1 + r, 0}, true},
                 {{-2, 0.6, 0}, true}});
    std::vector<CPath> out;
    ASSERT_NO_FATAL_FAILURE(RoughFromBar(region, bar, c.side, out));

    const std::vector<roughtest::Ring> bars = lathetest::RegionOutlines(bar, 90);
    ASSERT_EQ(bars.size(), 1u);
    const roughtest::PathMoves moves = roughtest::OrderedMovesOf(out[0]);
    // The levels are cut: from 0.9 down to 0.7 and the floor.
    int levels = 0;
    for (const roughtest::PathMove& m : moves) {
      if (!m.rapid && std::fabs(m.from.y - m.to.y) < 1e-9 && std::fabs(m.from.x - m.to.x) > 0.9)
        ++levels;
    }
    EXPECT_GE(levels, 3);
    for (const roughtest::RapidCut& k : roughtest::RapidsIntoMaterial(moves, r, bars[0], 0.0005,
                                                                      5e-7, 180)) {
      ADD_FAILURE() << "rapid " << k.index << " (" << k.from.x << ", " << k.from.y << ") > ("
                    << k.to.x << ", " << k.to.y << ") meets " << k.area << " of uncut bar";
    }
    // What the feeds into the levels swept of the bar is in the cut region.
    ASSERT_GT(GetLatheCutRgn().shape_count(), 0);
    EXPECT_LT(SweptOutsideTheCut(out[0], r, bars[0]), 5e-7);
    if (HasFailure()) {
      for (const std::string& e : Describe(out[0])) ADD_FAILURE() << e;
    }
    out[0].close();
  }
}

}  // namespace
