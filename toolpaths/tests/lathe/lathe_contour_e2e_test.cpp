// A lathe contour process on bar stock made into its operation by the operation creator, with
// the tool above a profile of lines and a convex arc: the finish path keeps the insert's nose out
// of the finished part (measured with Boost.Geometry, the nose a disc on every move), the stock
// stored after the operation is the bar less the stored removed area, and the three stored paths
// survive saving the part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/op_queries.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathestock/part_round_trip.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 0.01;  // the record's tolerance
constexpr int kPerCircle = 720;

// Radius 8 from the face to x -20, a shoulder up to radius 10 whose top is rounded off with a
// convex quarter circle of radius 2, and radius 12 on to x -40.
std::vector<CFeature> ShoulderWithArc() {
  return {L({0, 8, 0}, {-20, 8, 0}), L({-20, 8, 0}, {-20, 10, 0}),
          CircleArc({-20, 10, 0}, {-22, 12, 0}, {-22, 10, 0}, 2, 1), L({-22, 12, 0}, {-40, 12, 0})};
}

// The finished part down to the axis, counter-clockwise, the arc flattened finely.
roughtest::Ring Part() {
  roughtest::Ring p = {{-40, 0, 0}, {0, 0, 0}, {0, 8, 0}, {-20, 8, 0}, {-20, 10, 0}};
  for (int k = 1; k < 90; ++k) {
    const double a = k * kPi / 180;
    p.push_back({-22 + 2 * std::cos(a), 10 + 2 * std::sin(a), 0});
  }
  p.push_back({-22, 12, 0});
  p.push_back({-40, 12, 0});
  return p;
}

class LatheContourEndToEnd : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    StoreBar();
    HoldInsertForTurning();
    lathetest::Profile() = ShoulderWithArc();
    ProfileSide() = 1;  // the tool above the profile, on the right of its run towards the chuck
    trOpInfo info = LatheInfo(0);
    info.set(OpInfoCommon::kTolerance, kTol);
    MakeProcess(1, info, kInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), 1u);
    op_ = result[0];
    slot_ = GetOpDataIndex(op_);
    ASSERT_TRUE(toolpath_.open(kOpPathToolpath, slot_));
    ASSERT_TRUE(LoadRegion(removed_, 4, OpSlotPathIndex(4, slot_), 1, nullptr));
    ASSERT_TRUE(LoadRegion(stock_, 5, OpSlotPathIndex(5, slot_), 1, nullptr));
    ASSERT_TRUE(LoadRegion(bar_, 5, WPStockOutlineIndex(1), 1, nullptr));
  }
  void TearDown() override {
    toolpath_.close();
    LatheOpsTest::TearDown();
  }
  int16_t op_ = 0, slot_ = -1;
  CPath toolpath_;
  CPathRgn removed_{1, 0}, stock_{1, 0}, bar_{1, 0};
};

TEST_F(LatheContourEndToEnd, TheFinishPathKeepsTheNoseOutOfThePart) {
  EXPECT_EQ(GetOpStatus(op_), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const roughtest::Moves moves = roughtest::MovesOf(toolpath_);
  ASSERT_FALSE(moves.empty());
  const double r = GetLTlTipRad(kInsert);
  // The nose never enters the part shrunk by the tolerance...
  EXPECT_LT(roughtest::SweptInside(moves, r, Part(), -kTol, kPerCircle), 1e-9);
  // ...and the measure sees a gouge: a nose a tolerance larger than the insert's does enter it.
  EXPECT_GT(roughtest::SweptInside(moves, r + 2 * kTol, Part(), -kTol, kPerCircle), 1e-4);
}

TEST_F(LatheContourEndToEnd, TheStockLeftIsTheBarLessTheRemovedArea) {
  EXPECT_GT(RegionArea(removed_), 0);
  EXPECT_LT(RegionArea(stock_), RegionArea(bar_));
  EXPECT_LT(BoostStockMismatch(bar_, removed_, stock_), kTol);
  // The finish pass took the bar down to the profile: what is left above the profile's
  // diameters lies beyond the nose radius, as the nose leaves it.
  EXPECT_LT(RegionArea(stock_), RegionArea(bar_) - 20 * (15 - 8 - GetLTlTipRad(kInsert)));
}

TEST_F(LatheContourEndToEnd, ItsThreeStoredPathsSurviveSavingThePart) {
  const size_t moves = roughtest::MovesOf(toolpath_).size();
  const double removedArea = RegionArea(removed_), stockArea = RegionArea(stock_);
  toolpath_.close();
  std::string dir = ::testing::TempDir() + "/kvlathecontourXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    PartRoundTrip files(dir);
    ASSERT_NO_FATAL_FAILURE(files.SaveAndReopen("shaft.kvx"));
    CPath again;
    ASSERT_TRUE(again.open(kOpPathToolpath, slot_));
    EXPECT_EQ(roughtest::MovesOf(again).size(), moves);
    again.close();
    CPathRgn removed(1, 0), stock(1, 0);
    ASSERT_TRUE(LoadRegion(removed, 4, OpSlotPathIndex(4, slot_), 1, nullptr));
    ASSERT_TRUE(LoadRegion(stock, 5, OpSlotPathIndex(5, slot_), 1, nullptr));
    EXPECT_NEAR(RegionArea(removed), removedArea, 1e-9);
    EXPECT_NEAR(RegionArea(stock), stockArea, 1e-9);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
