// A turned part roughed and then finished by the operation creator, in an inch part: turn
// roughing at a depth of cut of 0.1 leaving an allowance, then a contour operation with the same
// insert. Measured with Boost.Geometry, the insert's nose a disc on every move: neither operation
// enters the part, roughing stays out of the allowance, and the stock roughing stores is the bar
// less the area it stores as removed, and no more than its nose leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "pathdata/store/op_paths.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

constexpr double kNose = 0.06;       // r
constexpr double kAllowance = 0.02;  // a
constexpr double kTol = 0.0005;      // t
constexpr int kPerCircle = 180;

const roughtest::Ring kBar = {{-3, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-3, 1, 0}};

class LatheRoughThenFinish : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    savedServices_ = GetOpServiceHooks();
    tooltest::SetPart(true, true);
    SmallInsert(kInsert, kNose);
    HoldInsertForTurning();
    LatheOpGenerators g = DefaultLatheOpGenerators();
    SetLatheOpGenerators(g);
    FinishRegionHooks finish;
    finish.wpStockBox = &TurnedBarBox;
    SetFinishRegionHooks(finish);
    CPathRgn bar(1, 0);
    AddRect(bar, -3, 0, 0, 1);
    ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
    lathetest::Profile() = TurnedProfile();
    ProfileSide() = 1;
  }
  // Turn roughing (process 1) and, unless roughOnly, a contour with the same insert (process 2).
  // deflection: the insert counts as a grooving tool roughing with deflection compensation,
  // switchB its finish pass after the roughing.
  void MakeAndRun(bool roughOnly = false, bool deflection = false, bool switchB = false) {
    if (deflection) {
      OpServiceHooks hooks = GetOpServiceHooks();
      hooks.getLTlType = [](int32_t) { return int32_t(10); };
      SetOpServiceHooks(hooks);
    }
    trOpInfo rough = LatheInfo(1);
    rough.set(OpInfoCommon::kTolerance, 0.0002);
    rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
    rough.set(OpInfoField<double>{767}, 0.1);        // depth of cut
    rough.set(OpInfoField<double>{451}, kAllowance);  // tool allowance
    rough.set(OpInfoField<double>{475}, 1.0);         // rough down from the bar's radius
    rough.set(OpInfoField<uint8_t>{793}, uint8_t(deflection ? 1 : 0));
    rough.set(OpInfoField<uint8_t>{784}, uint8_t(switchB ? 1 : 0));
    MakeProcess(1, rough, kInsert);
    if (!roughOnly) {
      trOpInfo contour = LatheInfo(0);
      contour.set(OpInfoCommon::kTolerance, 0.0002);
      MakeProcess(2, contour, kInsert);
    }
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), roughOnly ? 1u : 2u);
    roughOp_ = result[0];
    finishOp_ = roughOnly ? 0 : result[1];
  }
  void TearDown() override {
    // The grooving-tool answer must not outlive the test: later fixtures keep the hooks they find.
    SetOpServiceHooks(savedServices_);
    LatheOpsTest::TearDown();
  }
  OpServiceHooks savedServices_;
  int16_t roughOp_ = 0, finishOp_ = 0;
};

TEST_F(LatheRoughThenFinish, NeitherOperationEntersThePartNorRoughingTheAllowance) {
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  ASSERT_EQ(GetOpStatus(roughOp_), 2);
  ASSERT_EQ(GetOpStatus(finishOp_), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const double r = GetLTlTipRad(kInsert);
  ASSERT_NEAR(r, kNose, 1e-12);
  const roughtest::Moves rough = roughtest::ToolpathMovesOf(GetOpDataIndex(roughOp_));
  const roughtest::Moves finish = roughtest::ToolpathMovesOf(GetOpDataIndex(finishOp_));
  ASSERT_GT(rough.size(), 10u);
  ASSERT_FALSE(finish.empty());
  const roughtest::Ring part = TurnedPart();

  // Roughing stays out of the part grown by the allowance; the contour out of the part.
  EXPECT_LT(roughtest::SweptInside(rough, r, part, kAllowance - kTol, kPerCircle), 1e-9);
  EXPECT_LT(roughtest::SweptInside(finish, r, part, -kTol, kPerCircle), 1e-9);
  // Both run close to those limits: a little further in, the measure sees them cut.
  EXPECT_GT(roughtest::SweptInside(rough, r, part, kAllowance + kTol, kPerCircle), 1e-6);
  EXPECT_GT(roughtest::SweptInside(finish, r, part, kTol, kPerCircle), 1e-6);
}

TEST_F(LatheRoughThenFinish, TheStockStoredAfterRoughingIsTheBarLessTheRemovedArea) {
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  ASSERT_EQ(GetOpStatus(roughOp_), 2);
  const int16_t slot = GetOpDataIndex(roughOp_);
  CPathRgn stock(1, 0), removed(1, 0), bar(1, 0);
  ASSERT_TRUE(LoadRegion(stock, 5, OpSlotPathIndex(5, slot), 1, nullptr));
  ASSERT_TRUE(LoadRegion(removed, 4, OpSlotPathIndex(4, slot), 1, nullptr));
  ASSERT_TRUE(LoadRegion(bar, 5, WPStockOutlineIndex(1), 1, nullptr));
  EXPECT_LT(BoostStockMismatch(bar, removed, stock), 2 * kTol);
  // The bar less the area the nose sweeps inside it, by the oracle.
  const double swept =
      roughtest::SweptInside(roughtest::ToolpathMovesOf(slot), GetLTlTipRad(kInsert), kBar, 0,
                             kPerCircle);
  // The insert takes at least what its nose sweeps; its edges reach further at the ends of the
  // levels. Before each move was a cut of its own, the stock kept most of the bar.
  EXPECT_LT(RegionArea(stock), 3.0 - swept + 2 * kTol * TurnedProfileLength());
}

// Deflection roughing with a grooving tool cuts sideways just above each level; with switch B a
// finish pass along the roughed profile follows, still clear of the allowance.
TEST_F(LatheRoughThenFinish, DeflectionRoughingWithSwitchBEndsWithAFinishPass) {
  struct Result {
    roughtest::Moves moves;
    double alongDiameter = 0;  // feed length level with the diameter 0.4 at r + a
  };
  Result got[2];
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    if (b) {
      TearDown();
      SetUp();
    }
    ASSERT_NO_FATAL_FAILURE(MakeAndRun(true, true, b == 1));
    ASSERT_EQ(GetOpStatus(roughOp_), 2);
    CPath p;
    ASSERT_TRUE(p.open(kOpPathToolpath, GetOpDataIndex(roughOp_)));
    CFeature f;
    const double level = 0.4 + kNose + kAllowance;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f) && f.type == kFeatLine && std::fabs(f.start().y - level) < 1e-6 &&
          std::fabs(f.end().y - level) < 1e-6)
        got[b].alongDiameter += std::fabs(f.end().x - f.start().x);
    p.close();
    got[b].moves = roughtest::ToolpathMovesOf(GetOpDataIndex(roughOp_));
    ASSERT_GT(got[b].moves.size(), 10u);
    EXPECT_LT(roughtest::SweptInside(got[b].moves, kNose, TurnedPart(), kAllowance - kTol,
                                     kPerCircle),
              1e-9);
  }
  // Deflection cuts sit 0.008 above their levels, so only the finish pass runs along the
  // diameter at the allowance, over most of its 1.4 length.
  EXPECT_LT(got[0].alongDiameter, 1e-9);
  EXPECT_GT(got[1].alongDiameter, 1.0);
  EXPECT_GT(got[1].moves.size(), got[0].moves.size());
}

}  // namespace
