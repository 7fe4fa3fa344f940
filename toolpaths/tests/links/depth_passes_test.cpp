#include "toolpaths/links/depth_passes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/tests/links/links_test_support.h"

using namespace readtest;
using namespace linktest;

namespace {

class DepthPassTest : public PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    saved_ = GetRetractSettings();
    SetCurOpCS(0);
    SetCurPathCS(0);
  }
  void TearDown() override {
    SetRetractSettings(saved_);
    PathFixture::TearDown();
  }
  // Two cuts at z 0 joined by the generator's own retract block over z 7.
  void TwoCutsWithRetract() {
    Add({Line({0, 0, 0}, {1, 0, 0}), Control(RetractStartCT), Move(kFeatRapid, {1, 0, 0}, {1, 0, 7}),
         Move(kFeatRapid, {1, 0, 7}, {2, 0, 7}), Move(kFeatRapid, {2, 0, 7}, {2, 0, 0}),
         Control(RetractEndCT), Line({2, 0, 0}, {3, 0, 0})});
  }
  // Heights of the flat cutting lines, and the heights links come down to.
  void Levels(std::vector<double>& cuts, std::vector<double>& downs) {
    bool inLink = false;
    const auto e = Elements(path_);
    for (size_t i = 0; i < e.size(); ++i) {
      const CFeature& f = e[i];
      if (f.type == kFeatCTool && f.u.ctool.code == RetractStartCT) inLink = true;
      if (f.type == kFeatCTool && f.u.ctool.code == RetractEndCT) inLink = false;
      if (!inLink && f.type == kFeatLine) cuts.push_back(f.start().z);
      // The last rapid of a link is the one before its entry move or its end marker.
      if (inLink && f.type == kFeatRapid && i + 1 < e.size() && e[i + 1].type == kFeatCTool)
        downs.push_back(f.end().z);
    }
  }
  RetractSettings saved_;
};

TEST_F(DepthPassTest, ThreePassesStepDownAndReplaceTheRetractBlocks) {
  TwoCutsWithRetract();
  SetRetractSettings({0, 42.0, 0.7, 99.0});
  DepthPasses(path_, ContourInfo(5.0, 1.0, 0.5, 3));
  std::vector<double> cuts, downs;
  Levels(cuts, downs);
  EXPECT_EQ(cuts, (std::vector<double>{0, 0, -0.5, -0.5, -1, -1}));
  // One link for the block of each pass and one into each later pass; the minimum retract
  // height follows the passes down.
  EXPECT_EQ(downs, (std::vector<double>{1, 0.5, 0.5, 0, 0}));
  for (const CFeature& f : Elements(path_)) {
    if (f.type != kFeatRapid) continue;
    EXPECT_LE(f.end().z, 5.0);  // the record's clearance, not the source's rapids at 7
    EXPECT_LE(f.start().z, 5.0);
  }
  const RetractSettings after = GetRetractSettings();
  EXPECT_EQ(after.mode, 0);
  EXPECT_EQ(after.minRetract, 42.0);
  EXPECT_EQ(after.increment, 0.7);
  EXPECT_EQ(after.clearance, 99.0);
}

TEST_F(DepthPassTest, PassesOfASpecialDrillCycleJoinAcross) {
  // A milled bore: each new pass is joined by a line across and an entry move down, without
  // going back up to the clearance plane.
  Add({Line({0, 0, 0}, {1, 0, 0})});
  trOpInfo info = ContourInfo(5.0, 1.0, 0.0, 1);
  info.setKind(0);
  info.set(OpInfoDrill::kCycle, int32_t(12));
  info.set(OpInfoDrill::kBoreZLevels, uint16_t(2));
  info.set(OpInfoDrill::kBoreZStep, 0.25);
  DepthPasses(path_, info);
  EXPECT_EQ(Kinds(path_), "L L C15 L C16 L");
  EXPECT_DOUBLE_EQ(Elements(path_).back().start().z, -0.25);
}

TEST_F(DepthPassTest, MinimumRetractFollowsTheStepThePassesTake) {
  // A pocket of type 2 with its depth block on steps by the block's value, and its links come
  // down by that same step, not by the requested step it no longer uses.
  TwoCutsWithRetract();
  trOpInfo info = ContourInfo(5.0, 1.0, 0.5, 2);
  info.setKind(2);
  info.set(OpInfoCut::kPocketType, int32_t(2));
  info.set(OpInfoCut::kDepthBlockMode, int32_t(1));
  info.set(OpInfoCut::kDepthBlockStep, 0.3);
  DepthPasses(path_, info);
  std::vector<double> cuts, downs;
  Levels(cuts, downs);
  ASSERT_EQ(cuts.size(), 4u);
  EXPECT_NEAR(cuts[2], -0.3, 1e-12);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_NEAR(downs[1], 0.7, 1e-12);
  EXPECT_NEAR(downs[2], 0.7, 1e-12);
}

TEST_F(DepthPassTest, RecordWithoutCutsKeepsTheOnePass) {
  TwoCutsWithRetract();
  DepthPasses(path_, ContourInfo(5.0, 1.0, 0.5, 0));
  std::vector<double> cuts, downs;
  Levels(cuts, downs);
  EXPECT_EQ(cuts, (std::vector<double>{0, 0}));
  EXPECT_EQ(downs, (std::vector<double>{1}));
}

TEST_F(DepthPassTest, PathWithoutMotionIsLeftAlone) {
  Add({Control(ToolRPMCT)});
  DepthPasses(path_, ContourInfo(5.0, 1.0, 0.5, 3));
  EXPECT_EQ(Kinds(path_), "C4");
}

TEST_F(DepthPassTest, ClosedUnitSquareRampsDownEvenly) {
  Add({Line({0, 0, 5}, {1, 0, 5}), Control(DummyFeature), Line({1, 0, 5}, {1, 1, 5}),
       Line({1, 1, 5}, {0, 1, 5}), Line({0, 1, 5}, {0, 0, 5})});
  RampPathZ(path_, 0.0, 2.0);
  std::vector<double> starts, ends;
  for (const CFeature& f : Elements(path_))
    if (f.type == kFeatLine) {
      starts.push_back(f.start().z);
      ends.push_back(f.end().z);
    }
  ASSERT_EQ(ends.size(), 4u);
  const double wantStart[4] = {0, -0.5, -1, -1.5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(starts[i], wantStart[i], 1e-12) << i;
    EXPECT_NEAR(ends[i], wantStart[i] - 0.5, 1e-12) << i;
  }
  EXPECT_EQ(path_.count(), 5);
}

TEST_F(DepthPassTest, RampOfAPathWithoutLengthStaysAtTheStartHeight) {
  Add({Move(kFeatPoint, {1, 1, 4}, {1, 1, 4}), Line({2, 2, 4}, {2, 2, 4})});
  RampPathZ(path_, 3.0, 2.0);
  for (const CFeature& f : Elements(path_)) {
    EXPECT_EQ(f.start().z, 3.0);
    EXPECT_EQ(f.end().z, 3.0);
  }
}

TEST_F(DepthPassTest, ZStockShiftRebuildsTheRetractBlocks) {
  struct Case {
    const char* what;
    bool feedDown;  // the block comes down at feed
    const char* kinds;
    double downTo;  // end of the link's last rapid
  };
  const Case cases[] = {
      {"rapids only: down to the moved start", false, "L C48 R R R C49 L", -0.2},
      {"a feed move: entry from the feed's top", true, "L C48 R R C15 L C16 C49 L", 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    path_.clear();
    Add({Line({0, 0, 0}, {1, 0, 0}), Control(RetractStartCT), Move(kFeatRapid, {1, 0, 0}, {1, 0, 4}),
         Move(kFeatRapid, {1, 0, 4}, {2, 0, 4}),
         Move(c.feedDown ? kFeatLine : kFeatRapid, {2, 0, 4}, {2, 0, 0}), Control(RetractEndCT),
         Line({2, 0, 0}, {3, 0, 0})});
    SetRetractSettings({1, 9.0, 0.3, 11.0});
    ShiftPathByZStock(path_, -0.2, 0, 0, ContourInfo(5.0, 1.0, 0.5, 1));
    EXPECT_EQ(Kinds(path_), c.kinds);
    const auto e = Elements(path_);
    EXPECT_DOUBLE_EQ(e.front().start().z, -0.2);
    EXPECT_DOUBLE_EQ(e.back().end().z, -0.2);
    EXPECT_DOUBLE_EQ(e[2].end().z, 4.0);  // the clearance is the block's highest rapid
    const CFeature* lastRapid = nullptr;
    for (const CFeature& f : e)
      if (f.type == kFeatRapid) lastRapid = &f;
    ASSERT_NE(lastRapid, nullptr);
    EXPECT_DOUBLE_EQ(lastRapid->end().z, c.downTo);
    // The caller's retract settings come back.
    const RetractSettings after = GetRetractSettings();
    EXPECT_EQ(after.mode, 1);
    EXPECT_EQ(after.minRetract, 9.0);
    EXPECT_EQ(after.increment, 0.3);
    EXPECT_EQ(after.clearance, 11.0);
  }
}

}  // namespace
