// Roughing on the upper turret (flow 1) and a finishing contour on the lower one (flow 2) of the
// shipped mill-turn, made by "Do It" in an inch part with automatic clearances on. The contour
// waits at a sync id it shares with the end of roughing. The program iterator replays the part
// with the lathe's own link calculators: the timeline puts the contour after roughing at the
// sync, every work piece's part offset clears its stock box by the clearance distance, and,
// measured with Boost.Geometry, the insert's nose at each operation's approach and retract points
// keeps out of the stock of that moment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/prog_itr.h"
#include "machine/stockoutline/wp_stock_outline.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/auto_clearances.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/links/shipped_link_replay.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

constexpr double kNose = 0.06;       // r
constexpr double kTol = 0.0005;      // t
constexpr double kDistance = 0.1;    // the part's clearance distance
constexpr int32_t kSyncId = 24;
constexpr int16_t kLowerInsert = 11;  // the contour's insert, on the lower turret

// Every element takes its length at a feed of 10 a minute.
double LengthAtFeed(ProgItr&, FlowInfo& f) { return f.StepFeat.length() / 10.0; }

class MillTurnSyncE2E : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::SetPart(true, true);
    for (int16_t n : {kInsert, kLowerInsert}) {
      PlaceTestInsert(n);
      auto* insert = SmallInsert(n, kNose);
      insert->SetTG(n == kInsert ? 1 : 2);
      insert->SetTGPos(1);
    }
    ASSERT_NO_FATAL_FAILURE(replay_.Install("millturn_2flow.mtk"));
    replay_.UseStockBoxBar();
    SetLatheClearanceSettings({true, kDistance});
    ProgItr::SetStepTimeHook(&LengthAtFeed);
    InvalidateLatheOpTimeline();
  }
  void TearDown() override {
    SetLatheClearanceSettings({false, 0});
    ProgItr::SetStepTimeHook(nullptr);
    InvalidateLatheOpTimeline();
    replay_.Restore();
    LatheOpsTest::TearDown();
  }

  // Roughing (flow 1) and the contour (flow 2) of the turned part from the bar of the stock box:
  // radius 1 from z -3 to the face at z 0; the contour's start waits for roughing's end.
  void MakeOps() {
    SetWPInitialStock(1, true);
    CBox3d box;
    box.min = {-1, -1, -3};
    box.max = {1, 1, 0};
    ASSERT_TRUE(SetWPStockBox(1, 0, box));
    Profile() = TurnedProfile();
    ProfileSide() = 1;
    trOpInfo rough = LatheInfo(1);
    rough.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    rough.set(OpInfoCommon::kTolerance, 0.0002);
    rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
    rough.set(OpInfoField<double>{767}, 0.1);   // depth of cut
    rough.set(OpInfoField<double>{451}, 0.02);  // allowance
    rough.set(OpInfoField<double>{475}, 1.0);   // rough down from the bar's radius
    MakeProcess(1, rough, kInsert);
    trOpInfo contour = LatheInfo(0);
    contour.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    contour.set(OpInfoCommon::kTolerance, 0.0002);
    MakeProcess(2, contour, kLowerInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result, (std::vector<int16_t>{1, 2}));
    ASSERT_EQ(GetOpFlow(1), 1);
    ASSERT_EQ(GetOpFlow(2), 2);
    SetOpSync(1, 2, kSyncId);  // an end sync of roughing
    SetOpSync(2, 3, kSyncId);  // the first start sync of the contour
    TriggerClearanceRecalc(1);
    AutoCalcClearances();
    UpdateRunTimeOpOrder();
  }

  static double EventTime(int16_t op, bool start) {
    for (const LatheOpEvent& e : GetLatheOpEvents())
      if (e.op == op && (e.start != 0) == start) return e.time;
    ADD_FAILURE() << "no event of operation " << op;
    return -1;
  }

  linktest::ShippedLinkReplay replay_;
};

TEST_F(MillTurnSyncE2E, TheContourWaitsForRoughingAtTheirSync) {
  ASSERT_NO_FATAL_FAILURE(MakeOps());
  ASSERT_EQ(GetLatheOpEvents().size(), 4u);
  const double roughEnd = EventTime(1, false), contourStart = EventTime(2, true);
  // Flow 2 has nothing before the contour, so it starts only because it waits at the sync.
  EXPECT_GT(roughEnd, EventTime(1, true));
  EXPECT_GE(contourStart, roughEnd - 1e-9);
  // In timeline order: roughing's start and end, then the contour's.
  std::vector<std::pair<int16_t, int>> order;
  for (const LatheOpEvent& e : GetLatheOpEvents()) order.push_back({e.op, e.start});
  EXPECT_EQ(order, (std::vector<std::pair<int16_t, int>>{{1, 1}, {1, 0}, {2, 1}, {2, 0}}));
  // So the contour starts from the stock roughing left.
  CPathRgn after1(1, 0), start2(1, 0);
  ASSERT_TRUE(GetLatheStockAtOp(1, 1, false, after1));
  ASSERT_TRUE(GetLatheStockAtOp(1, 2, true, start2));
  EXPECT_NEAR(RegionArea(start2), RegionArea(after1), 1e-9);
  EXPECT_LT(RegionArea(start2), 3.0 - 1.0);
}

TEST_F(MillTurnSyncE2E, PartOffsetsClearTheStockBoxByTheClearanceDistance) {
  ASSERT_NO_FATAL_FAILURE(MakeOps());
  for (int32_t w = 1; w <= GetWPCount(); ++w) {
    SCOPED_TRACE(w);
    CBox3d box;
    ASSERT_TRUE(GetWPStockBox(w, 0, box));
    const TPt3d offset = GetWPPartOffsetVec(w);
    EXPECT_NEAR(offset.z, kDistance + box.max.z, 1e-9);
    EXPECT_NEAR(GetWPPartOffsetCoord(w, 2), kDistance + box.max.z, 1e-9);
  }
}

// The nose at a point, as a disc, inside the stock shrunk by t: the area it covers there.
double NoseInStock(CPathRgn& stock, const TPt3d& at) {
  double area = 0;
  const roughtest::Moves still = {{at, TPt3d{at.x + 1e-9, at.y, 0}}};
  for (const std::vector<TPt3d>& ring : RegionOutlines(stock, 90))
    area += roughtest::SweptInside(still, kNose, ring, -kTol, 180);
  return area;
}

// The insert's whole outline placed at a point: the area it covers there inside the stock shrunk
// by t.
double InsertInStock(CPathRgn& stock, const OutlineRing& outline, const TPt3d& at) {
  double area = 0;
  const OutlineMoves still = {{at, TPt3d{at.x + 1e-9, at.y, 0}}};
  for (const std::vector<TPt3d>& ring : RegionOutlines(stock, 90))
    area += OutlineSweptInside(outline, still, ring, -kTol, 180);
  return area;
}

TEST_F(MillTurnSyncE2E, ApproachAndRetractPointsKeepTheNoseOutOfTheStockOfTheirMoment) {
  ASSERT_NO_FATAL_FAILURE(MakeOps());
  for (int16_t op : {int16_t(1), int16_t(2)}) {
    SCOPED_TRACE(op);
    CPathRgn atStart(1, 0), after(1, 0);
    ASSERT_TRUE(GetLatheStockAtOp(1, op, true, atStart));
    ASSERT_TRUE(GetLatheStockAtOp(1, op, false, after));
    // Points (Z, X) in the lathe plane: x along the spindle, y the radius.
    const TPt3d approach{StoredOpClearance(op, kApproachZ), StoredOpClearance(op, kApproachX), 0};
    const TPt3d retract{StoredOpClearance(op, kRetractZ), StoredOpClearance(op, kRetractX), 0};
    EXPECT_LT(NoseInStock(atStart, approach), 1e-9) << approach.x << ", " << approach.y;
    EXPECT_LT(NoseInStock(after, retract), 1e-9) << retract.x << ", " << retract.y;
    // The whole insert, not only its nose, stays out of the stock there.
    const OutlineRing outline = PlacedInsertOutline(GetOpTool(op));
    ASSERT_GT(outline.size(), 8u);
    EXPECT_LT(InsertInStock(atStart, outline, approach), 1e-9) << approach.x << ", " << approach.y;
    EXPECT_LT(InsertInStock(after, outline, retract), 1e-9) << retract.x << ", " << retract.y;
    EXPECT_GT(InsertInStock(atStart, outline, TPt3d{-0.01, 0.2, 0}), 1e-6);
    // The measure sees the stock: the nose at a point on the bar's face is in it.
    EXPECT_GT(NoseInStock(atStart, TPt3d{-0.01, 0.2, 0}), 1e-6);
  }
}

}  // namespace
