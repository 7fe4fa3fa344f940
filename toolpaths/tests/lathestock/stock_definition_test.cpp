// The lathe stock as the cut-part render asks for it: the initial outline, the operations whose
// cuts shape it, the stock source across a transfer, the stored stock region and the stock box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/operations.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

using namespace timingtest;

namespace {

class StockDefinition : public stocktest::StockTimelineTest {
 protected:
  static void StoreCut(int16_t op, double x0, double y0, double x1, double y1) {
    CPathRgn cut(1, 0);
    lathetest::AddRect(cut, x0, y0, x1, y1);
    ASSERT_TRUE(StoreRegion(cut, 4, OpSlotPathIndex(4, GetOpDataIndex(op)), 0));
  }
};

TEST_F(StockDefinition, TheInitialOutlineAndTheOperationsThatCutBeforeTheMoment) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 2);
  StoreCut(1, -3, 4, 1, 6);
  StoreCut(2, -11, 4, -6, 6);
  Replay(ThreeOps());
  struct Case {
    int16_t op;
    bool atStart;
    std::vector<int16_t> ops;
  };
  for (const Case& c : {Case{1, true, {}}, Case{1, false, {1}}, Case{2, false, {1, 2}}}) {
    CPathRgn region(1, 0);
    std::vector<LatheStockItem> items;
    std::vector<LatheStockOpEntry> ops;
    ASSERT_TRUE(LatheStockDefinition(1, c.op, c.atStart, region, items, ops)) << c.op;
    // The region is the bar as it stood before any cut: 10 x 5.
    EXPECT_NEAR(std::fabs(lathetest::RegionArea(region)), 50, 1e-6);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].workpiece, 1);
    EXPECT_EQ(items[0].kind, 5);
    std::vector<int16_t> got;
    for (const LatheStockOpEntry& e : ops) {
      got.push_back(e.op);
      EXPECT_TRUE(e.placed);
    }
    EXPECT_EQ(got, c.ops) << c.op << c.atStart;
    // Taking the listed cuts off the outline gives the stock at the moment.
    CPathRgn after(1, 0);
    ASSERT_TRUE(GetLatheStockAtOp(1, c.op, c.atStart, after));
    double removed = 0;
    for (int16_t op : got) removed += op == 1 ? 3 : 4;  // the parts of the two cuts inside the bar
    EXPECT_NEAR(std::fabs(lathetest::RegionArea(after)), 50 - removed, 1e-6);
  }
  // No such work piece: nothing, and false.
  CPathRgn none(1, 0);
  std::vector<LatheStockItem> items{{1, 1, 1}};
  std::vector<LatheStockOpEntry> ops(2);
  EXPECT_FALSE(LatheStockDefinition(9, 1, true, none, items, ops));
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(ops.empty());
  EXPECT_EQ(none.shape_count(), 0);
}

TEST_F(StockDefinition, OnAOneWorkPieceMachineTheStockSourceIsTheWorkPieceItself) {
  LatheOp(1, 1);
  LatheOp(2, 1);
  LatheOp(3, 2);
  Replay(ThreeOps());
  int32_t src = -1;
  trMatrix m;
  m.m[0][3] = 5;
  m.cls = 1;
  ASSERT_TRUE(GetStockSource(1, 2, true, 0, src, m));
  EXPECT_EQ(src, 1);
  EXPECT_EQ(m.cls, kMatIdentity);
  EXPECT_EQ(m.m[0][3], 0);
  // A work piece the machine does not have has no source.
  EXPECT_FALSE(GetStockSource(9, 1, true, 0, src, m));
  EXPECT_EQ(src, 0);
}

TEST_F(StockDefinition, TheStoredStockRegionWidensTheStockBoxAsABodyOfRevolution) {
  CPathRgn region(1, 0);
  EXPECT_FALSE(LoadStockRegion(1, region));
  CBox3d before;
  const bool had = GetLatheStockBox(1, before);
  CPathRgn stored(1, 0);
  lathetest::AddRect(stored, -20, 0, 2, 8);
  ASSERT_TRUE(StoreRegion(stored, 9, 0, 1));
  ASSERT_TRUE(LoadStockRegion(1, region));
  EXPECT_NEAR(std::fabs(lathetest::RegionArea(region)), 22 * 8, 1e-6);
  CBox3d box;
  ASSERT_TRUE(GetLatheStockBox(1, box));
  // x and y from -8 to 8 (the radius), z the axial extent -20 to 2, widened by the work
  // piece's own stock box when it has one.
  EXPECT_LE(box.min.x, -8);
  EXPECT_GE(box.max.x, 8);
  EXPECT_LE(box.min.z, -20);
  EXPECT_GE(box.max.z, 2);
  if (!had) {
    EXPECT_NEAR(box.max.y, 8, 1e-9);
    EXPECT_NEAR(box.min.z, -20, 1e-9);
  } else {
    EXPECT_NEAR(box.max.x, std::max(8.0, before.max.x), 1e-9);
  }
  EXPECT_FALSE(GetLatheStockBox(9, box));
  EXPECT_TRUE(box.IsEmpty());
}

}  // namespace
