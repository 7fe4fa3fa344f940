// The engine's cutter and Z levels: the levels merge the steps from the top with the part's flat
// heights (or the engine's own), and the cutter's corner radius is bounded by its tip.
#include "toolpaths/adv3d/adv3d_tool_levels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/keys/tool_info.h"
#include "document/op_services.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"

namespace {

constexpr int16_t kOp = 7;

class Adv3DZLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    mgr_ = std::make_shared<CAdv3DInputGeomMgr>();
    SetGeomMgr(kOp, mgr_);
  }
  void TearDown() override { SetGeomMgr(kOp, nullptr); }
  static Adv3DZLevelsRecord Record(double gap) {
    Adv3DZLevelsRecord r{};
    r.op = kOp;
    r.zmin = -10;
    r.zmax = 0;
    r.step = 3;
    r.minGap = gap;
    return r;
  }
  std::shared_ptr<CAdv3DInputGeomMgr> mgr_;
};

TEST_F(Adv3DZLevels, StepsMergeWithTheFlatHeights) {
  struct Case {
    double gap;
    std::vector<double> flats;
    double offset;
    std::vector<double> levels;
    double step;
  };
  const Case cases[] = {
      // Every step and the flat level between them.
      {0, {-4.5}, 0, {-3, -4.5, -6, -9}, 3},
      // -4.5 is 1.5 below -3: it takes -3's place, and -6 is measured from -3.
      {2, {-4.5}, 0, {-4.5, -6, -9}, 4.5},
      // The flat offset moves the height onto a step: the step is kept once.
      {0, {-7.5}, 1.5, {-3, -6, -9}, 3},
      // A flat level right under the top, not deeper than the tolerance, is dropped.
      {0, {-xAccuracy / 2, -5}, 0, {-3, -5, -6, -9}, 3},
      // A flat level right under the top is taken whatever the gap.
      {5, {-1}, 0, {-1, -6}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    mgr_->flat_heights_ = {c.flats.begin(), c.flats.end()};
    Adv3DZLevelsRecord r = Record(c.gap);
    r.flatOffset = c.offset;
    ASSERT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 1);
    ASSERT_EQ(r.levels.size(), c.levels.size());
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_NEAR(r.levels[i], c.levels[i], 1e-12) << i;
    EXPECT_NEAR(r.step, c.step, 1e-12);
  }
}

TEST_F(Adv3DZLevels, TheEngineLevelsReplaceTheFlatHeightsAndKeepTheBounds) {
  mgr_->flat_heights_ = {-4.5};
  Adv3DZLevelsRecord r = Record(0);
  // -12 lies below zmin and 1 above zmax: neither counts; -10 on the bottom bound does.
  r.engineLevels = {{0, -2}, {1, -12}, {2, 1}, {3, -10}};
  r.levels = {42};  // the answer is appended to what the list holds
  ASSERT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 1);
  const std::vector<double> want = {42, -2, -3, -6, -9, -10};
  EXPECT_EQ(r.levels, want);
  EXPECT_DOUBLE_EQ(r.step, 2);
}

TEST_F(Adv3DZLevels, OnlyALoneTopGetsTheLevelBelowTheBottomWithTheExtraDepth) {
  Adv3DZLevelsRecord r = Record(0);
  r.zmin = -2;
  r.extraDepth = 0.5;
  r.engineLevels = {{0, 0}};  // the engine's level is the top itself
  ASSERT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 1);
  EXPECT_EQ(r.levels, std::vector<double>{-3.5});
  EXPECT_DOUBLE_EQ(r.step, 3.5);
  // With a level between, the first step below the bottom is not added.
  r = Record(0);
  r.zmin = -2;
  r.extraDepth = 0.5;
  r.engineLevels = {{0, -1}};
  ASSERT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 1);
  EXPECT_EQ(r.levels, std::vector<double>{-1});
}

TEST_F(Adv3DZLevels, WithoutFlatLevelsOrAManagerThereIsNoAnswer) {
  Adv3DZLevelsRecord r = Record(0);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 0);
  EXPECT_TRUE(r.levels.empty());
  EXPECT_EQ(r.step, 3);
  // A flat height on zmax itself is outside the half-open range of the part's heights.
  mgr_->flat_heights_ = {0};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 0);
  mgr_->flat_heights_ = {-4.5};
  r.op = kOp + 1;
  EXPECT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 0);
  EXPECT_TRUE(r.levels.empty());
  EXPECT_EQ(Adv3DHostCallback(kAdv3DZLevels, nullptr, nullptr), 0);
}

TEST_F(Adv3DZLevels, AStepThatIsNotPositiveEndsAtTheTop) {
  mgr_->flat_heights_ = {-4.5};
  for (const double step : {0.0, -3.0}) {
    Adv3DZLevelsRecord r = Record(0);
    r.step = step;
    ASSERT_EQ(Adv3DHostCallback(kAdv3DZLevels, &r, nullptr), 1);
    EXPECT_EQ(r.levels, std::vector<double>{-4.5});
    EXPECT_DOUBLE_EQ(r.step, 4.5);
  }
}

// A mill tool with the dimensions the test gives it.
class CutterTool : public QVTools::QV_MillTool {
 public:
  QVTools::qv_teToolTypes GetType() const override { return QVTools::ToolType(1); }
  void CreateProfile(CPath&) override {}
  double GetCornerRad(bool) const override { return corner_; }
  void SetCornerRad(double r) override { corner_ = r; }
  double GetTipRad(bool) const override { return tip_; }
  void SetTipRad(double t) override { tip_ = t; }
  double GetDraftAngle() const override { return draft_; }
  void SetDraftAngle(double a) override { draft_ = a; }
  double GetShankRad(bool) const override { return shank_; }
  void SetShank(double r) { shank_ = r; }

 private:
  double draft_ = 0;
  double shank_ = 0;
  double corner_ = 0;
  double tip_ = 0;
};

class Adv3DEngineCutter : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallToolInfoServices();
    QVTools::ClearPartTools();
  }
  void TearDown() override { QVTools::ClearPartTools(); }
  static CutterTool* Place(int32_t n, double tipRad, double rad, double corner, double draft) {
    auto tool = std::make_shared<CutterTool>();
    CutterTool* raw = tool.get();
    const int32_t slot = QVTools::FindFreeToolSlot();
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    QVTools::PutToolAtSlot(slot, tool);
    raw->SetRad(rad);
    raw->SetTipRad(tipRad);
    raw->SetCornerRad(corner);
    raw->SetDraftAngle(draft);
    raw->SetFrontHolderType(9);
    return raw;
  }
};

TEST_F(Adv3DEngineCutter, TheCornerRadiusIsBoundedByTheTip) {
  struct Case {
    double tipRad, rad, corner, draft, want;
  };
  const Case cases[] = {
      {5, 5, 5, 0, 5},    // a ball mill keeps its corner radius
      {5, 5, 6, 0, 5},    // no draft: at most half the tip
      {5, 5, 2, 0, 2},
      // A draft of 10 degrees: at most 5 / (cos a - (1 - sin a) tan a) = 5.958768 (by hand).
      {5, 5, 6, 10, 5.95876796297105},
      {5, 5, 3, 10, 3},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    Place(n, c.tipRad, c.rad, c.corner, c.draft);
    Adv3DEngineTool t{};
    ASSERT_TRUE(FillEngineToolOf(t, n));
    EXPECT_DOUBLE_EQ(t.tipDiameter, 2 * GetMTlTipRad(n));
    EXPECT_NEAR(t.cornerRad, c.want, 1e-12);
    EXPECT_EQ(t.tool, n);
    ++n;
  }
}

TEST_F(Adv3DEngineCutter, TheLengthsAreBoundedByEachOtherAndTheStickOut) {
  struct Case {
    double flute, len, shank, corner;
    double wantFlute, wantLen, wantStick, wantShank;
    bool ok;
  };
  const double g = xAccuracy;
  const Case cases[] = {
      // A holder description of 9 sticks out the tool's length.
      {20, 50, 4, 1, 20, 50, 50, 8, true},
      // Flutes longer than the tool lengthen it.
      {30, 20, 4, 1, 30, 30, 30, 8, true},
      // The flutes are at least the corner radius; no shank is the tolerance, and too thin.
      {0.5, 10, 0, 2, 2, 10, 10, 2 * g, true},
      // No flutes and no length: everything is the tolerance, which is too short to cut with.
      {0, 0, 4, 0, g, g, g, 8, false},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    CutterTool* tool = Place(n, 5, 5, c.corner, 0);
    tool->SetFluteLen(c.flute);
    tool->SetLen(c.len);
    tool->SetShank(c.shank);
    Adv3DEngineTool t{};
    EXPECT_EQ(FillEngineToolOf(t, n), c.ok);
    EXPECT_NEAR(t.fluteLen, c.wantFlute, 1e-12);
    EXPECT_NEAR(t.length, c.wantLen, 1e-12);
    EXPECT_NEAR(t.stickOut, c.wantStick, 1e-12);
    EXPECT_NEAR(t.shankDiameter, c.wantShank, 1e-12);
    EXPECT_DOUBLE_EQ(t.cuttingDiameter, 10);
    EXPECT_TRUE(t.profile.empty());
    ++n;
  }
}

TEST_F(Adv3DEngineCutter, ATipBelowTheToleranceIsRefusedFirst) {
  Place(3, xAccuracy / 2, 5, 1, 0);
  Adv3DEngineTool t{};
  t.cornerRad = -1;
  t.cuttingDiameter = -2;
  EXPECT_FALSE(FillEngineToolOf(t, 3));
  EXPECT_EQ(t.tool, 3);
  EXPECT_EQ(t.cornerRad, -1);
  EXPECT_EQ(t.cuttingDiameter, -2);
}

}  // namespace
