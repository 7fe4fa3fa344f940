// A turned part roughed and finished by "Do It" on the shipped 2-axis lathe, in an inch part, on
// the timeline the program iterator replays: the bar comes from work piece 1's stock box, turn
// roughing at a depth of cut of 0.1 leaves an allowance, and a contour operation with the same
// insert starts from the stock roughing left.
// Measured with Boost.Geometry, the insert's nose a disc and its whole outline on every move: the
// stock each operation stores is its start less what it stores as removed, and the save keeps
// all of it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/op_paths.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/shipped_lathe_fixture.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/links/shipped_link_replay.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/part_round_trip.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

constexpr double kNose = ShippedLatheTest::kNose;
constexpr double kAllowance = 0.02;  // a
constexpr double kTol = 0.0005;      // t

class ShippedLatheRoughAndFinish : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::SetPart(true, true);
    auto* insert = SmallInsert(kInsert, kNose);
    ASSERT_NO_FATAL_FAILURE(replay_.Install("lathe_2axis.mtk"));
    replay_.UseStockBoxBar();
    // The timeline comes from the program iterator replaying the part: the lathe's own link
    // calculators frame each operation with the start and end markers the timeline reads.
    insert->SetTG(1);
    insert->SetTGPos(1);
    InvalidateLatheOpTimeline();
  }
  void TearDown() override {
    InvalidateLatheOpTimeline();
    replay_.Restore();
    LatheOpsTest::TearDown();
  }
  void MakeAndRun();
  linktest::ShippedLinkReplay replay_;
};

constexpr int kPerCircle = 180;

// Turn roughing (operation 1, depth of cut 0.1, allowance a) and a contour with the same insert
// (operation 2) on the bar of work piece 1's stock box: radius 1 from z -3 to the face at z 0.
void ShippedLatheRoughAndFinish::MakeAndRun() {
  ASSERT_TRUE(ShippedLatheTest::SetBar(0));
  lathetest::Profile() = TurnedProfile();
  ProfileSide() = 1;
  trOpInfo rough = LatheInfo(1);
  rough.set(OpInfoCommon::kTolerance, 0.0002);
  rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
  rough.set(OpInfoField<double>{767}, 0.1);        // depth of cut
  rough.set(OpInfoField<double>{451}, kAllowance);  // tool allowance
  rough.set(OpInfoField<double>{475}, 1.0);         // rough down from the bar's radius
  MakeProcess(1, rough, kInsert);
  trOpInfo contour = LatheInfo(0);
  contour.set(OpInfoCommon::kTolerance, 0.0002);
  MakeProcess(2, contour, kInsert);
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result, (std::vector<int16_t>{1, 2}));
  ASSERT_EQ(GetOpStatus(1), 2);
  ASSERT_EQ(GetOpStatus(2), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(ShippedLatheRoughAndFinish, TheContourCutsTheStockRoughingLeft) {
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  // The bar was built from the stock box as the first operation asked for its stock.
  CPathRgn bar(1, 0);
  ASSERT_TRUE(LoadRegion(bar, 5, WPStockOutlineIndex(1), 1, nullptr));
  EXPECT_NEAR(RegionArea(bar), 3.0, 1e-9);
  const int16_t s1 = GetOpDataIndex(1), s2 = GetOpDataIndex(2);
  CPathRgn stock1(1, 0), removed1(1, 0), stock2(1, 0), removed2(1, 0);
  ASSERT_TRUE(LoadRegion(stock1, 5, OpSlotPathIndex(5, s1), 1, nullptr));
  ASSERT_TRUE(LoadRegion(removed1, 4, OpSlotPathIndex(4, s1), 1, nullptr));
  ASSERT_TRUE(LoadRegion(stock2, 5, OpSlotPathIndex(5, s2), 1, nullptr));
  ASSERT_TRUE(LoadRegion(removed2, 4, OpSlotPathIndex(4, s2), 1, nullptr));

  // The replay of the part puts roughing before the contour on the one flow.
  UpdateRunTimeOpOrder();
  std::vector<std::pair<int16_t, int>> order;
  for (const LatheOpEvent& e : GetLatheOpEvents()) order.push_back({e.op, e.start});
  EXPECT_EQ(order, (std::vector<std::pair<int16_t, int>>{{1, 1}, {1, 0}, {2, 1}, {2, 0}}));
  // Each operation starts from what the one before it on the timeline left.
  CPathRgn start1(1, 0), start2(1, 0);
  ASSERT_TRUE(GetLatheStockAtOp(1, 1, true, start1));
  ASSERT_TRUE(GetLatheStockAtOp(1, 2, true, start2));
  EXPECT_NEAR(RegionArea(start1), RegionArea(bar), 1e-9);
  EXPECT_NEAR(RegionArea(start2), RegionArea(stock1), 1e-9);

  // The stock each stores is its start less the area it stores as removed.
  EXPECT_LT(BoostStockMismatch(bar, removed1, stock1), 2 * kTol);
  EXPECT_LT(BoostStockMismatch(stock1, removed2, stock2), 2 * kTol);
  // Roughing took most of the bar; the finish passes then took the allowance it left, about a
  // times the length of the profile the nose follows.
  EXPECT_LT(RegionArea(stock1), 1.75);
  EXPECT_GT(RegionArea(stock1) - RegionArea(stock2), 0.03);
  EXPECT_LT(RegionArea(stock1) - RegionArea(stock2), kAllowance * 4.8);
}

TEST_F(ShippedLatheRoughAndFinish, NeitherOperationTakesTheNoseIntoWhatItMustLeave) {
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  const roughtest::Moves rough = roughtest::ToolpathMovesOf(GetOpDataIndex(1));
  const roughtest::Moves finish = roughtest::ToolpathMovesOf(GetOpDataIndex(2));
  ASSERT_GT(rough.size(), 10u);
  ASSERT_FALSE(finish.empty());
  EXPECT_LT(roughtest::SweptInside(rough, kNose, TurnedPart(), kAllowance - kTol, kPerCircle), 1e-9);
  EXPECT_LT(roughtest::SweptInside(finish, kNose, TurnedPart(), -kTol, kPerCircle), 1e-9);
  // The contour runs on the part: a little further in, the measure sees it cut.
  EXPECT_GT(roughtest::SweptInside(finish, kNose, TurnedPart(), kTol, kPerCircle), 1e-6);
}

// The insert's whole outline, as the tool places it and held as a turning holder holds it, swept
// along every move: roughing keeps it out of the allowance and the contour out of the part.
TEST_F(ShippedLatheRoughAndFinish, TheInsertsWholeOutlineKeepsOutOfThePartAndItsAllowance) {
  {
    trOpInfo above = LatheInfo(0);
    above.set(OpInfoCommon::kToolSide, uint8_t(1));
    HoldAsTurningHolder(kInsert, IsOpCutXPlusAgreed(above, kInsert));
  }
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  // The nose's arc in chords no more than a tenth of t off it.
  const OutlineRing outline = PlacedInsertOutline(kInsert, 32);
  ASSERT_GT(outline.size(), 8u);
  const roughtest::Moves rough = roughtest::ToolpathMovesOf(GetOpDataIndex(1));
  const roughtest::Moves finish = roughtest::ToolpathMovesOf(GetOpDataIndex(2));
  ASSERT_GT(rough.size(), 10u);
  ASSERT_FALSE(finish.empty());
  const roughtest::Ring part = TurnedPart();
  EXPECT_LT(OutlineSweptInside(outline, rough, part, kAllowance - kTol, kPerCircle), 1e-9);
  EXPECT_LT(OutlineSweptInside(outline, finish, part, -kTol, kPerCircle), 1e-9);
  // The measure sees both operations at work round the part.
  EXPECT_GT(OutlineSweptInside(outline, rough, part, 0.1, kPerCircle), 1e-3);
  EXPECT_GT(OutlineSweptInside(outline, finish, part, 0.1, kPerCircle), 1e-3);
}

// Measured with the insert's whole outline, held as a turning holder holds it: roughing leaves the
// part grown by the allowance, with a fillet of radius r + a where the nose rounds a concave
// corner, and the contour then leaves the part itself; the stock each stores is what the oracle
// leaves.
TEST_F(ShippedLatheRoughAndFinish, RoughingLeavesTheAllowanceAndTheContourThePart) {
  HoldInsertForTurning();
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  const OutlineRing outline = PlacedInsertOutline(kInsert, 32);
  ASSERT_GT(outline.size(), 8u);
  const roughtest::Moves rough = roughtest::ToolpathMovesOf(GetOpDataIndex(1));
  roughtest::Moves both = rough;
  for (const auto& m : roughtest::ToolpathMovesOf(GetOpDataIndex(2))) both.push_back(m);
  const OutlineRing bar = {{-3, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-3, 1, 0}};
  const roughtest::Ring part = TurnedPart();
  const double length = TurnedProfileLength();
  // Within t of the best a round nose can leave, along the whole profile: neither material the
  // moves did not take nor allowance they took amounts to more than a band t wide.
  const StockLeft afterRough =
      OutlineStockLeft(bar, outline, rough, part, kNose, kAllowance, kPerCircle);
  EXPECT_LT(afterRough.extra, kTol * length);
  EXPECT_LT(afterRough.missing, kTol * length);
  // After the contour the stock left is the finished part, beyond the nose fillets.
  const StockLeft afterContour = OutlineStockLeft(bar, outline, both, part, kNose, 0, kPerCircle);
  EXPECT_LT(afterContour.extra + afterContour.missing, kTol * length);
  // The stock each operation stores is the oracle's, within a band 2t wide along the profile.
  CPathRgn stock1(1, 0), stock2(1, 0);
  ASSERT_TRUE(LoadRegion(stock1, 5, OpSlotPathIndex(5, GetOpDataIndex(1)), 1, nullptr));
  ASSERT_TRUE(LoadRegion(stock2, 5, OpSlotPathIndex(5, GetOpDataIndex(2)), 1, nullptr));
  EXPECT_LT(OutlineStockMismatch(bar, outline, rough, stock1), 2 * kTol * length);
  EXPECT_LT(OutlineStockMismatch(bar, outline, both, stock2), 2 * kTol * length);
}

TEST_F(ShippedLatheRoughAndFinish, BothOperationsStoredPathsSurviveSavingThePart) {
  ASSERT_NO_FATAL_FAILURE(MakeAndRun());
  struct Stored {
    int32_t kind;
    int16_t index;
    double area;  // regions
    size_t moves;  // paths
  };
  std::vector<Stored> stored;
  for (int16_t op : {int16_t(1), int16_t(2)}) {
    const int16_t slot = GetOpDataIndex(op);
    for (int32_t kind : {4, 5}) {
      CPathRgn r(1, 0);
      const int16_t index = int16_t(OpSlotPathIndex(kind, slot));
      ASSERT_TRUE(LoadRegion(r, kind, index, 1, nullptr)) << op << "/" << kind;
      stored.push_back({kind, index, RegionArea(r), 0});
    }
    stored.push_back({kOpPathToolpath, slot, 0, roughtest::ToolpathMovesOf(slot).size()});
  }
  // Roughing keeps its finish contour beside its toolpath.
  CPath contour;
  ASSERT_TRUE(contour.open(kOpPathSecond, GetOpDataIndex(1)));
  const int32_t contourCount = contour.count();
  contour.close();
  ASSERT_GT(contourCount, 0);

  std::string dir = ::testing::TempDir() + "/kvlatheshippedXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    PartRoundTrip files(dir);
    ASSERT_NO_FATAL_FAILURE(files.SaveAndReopen("turned.kvx"));
    for (const Stored& s : stored) {
      SCOPED_TRACE(std::to_string(s.kind) + "/" + std::to_string(s.index));
      if (s.kind == kOpPathToolpath) {
        EXPECT_EQ(roughtest::ToolpathMovesOf(s.index).size(), s.moves);
        continue;
      }
      CPathRgn r(1, 0);
      ASSERT_TRUE(LoadRegion(r, s.kind, s.index, 1, nullptr));
      EXPECT_NEAR(RegionArea(r), s.area, 1e-9);
    }
    CPath again;
    ASSERT_TRUE(again.open(kOpPathSecond, GetOpDataIndex(1)));
    EXPECT_EQ(again.count(), contourCount);
    again.close();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
