// Three cuts of an 80-degree insert with a 0.4 nose radius on a bar: each cut's swept region is
// taken from the stock, and the stock's area is checked against two independent computations of
// the same tool model, one with Boost.Geometry and one with CGAL's exact Minkowski sums: the cut
// path swept by a disc of the nose radius and by the two cutting-edge vectors. The part is then
// written as a part file, opened again, and the stored regions read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/operations.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/path_tables.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/part_round_trip.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

class LatheStockFlow : public lathetest::InsertToolTest {
 protected:
  void SetUp() override {
    InsertToolTest::SetUp();
    files_ = std::make_unique<lathetest::PartRoundTrip>(dir_);
    rPart = trPart{};
  }
  void TearDown() override {
    files_.reset();
    InsertToolTest::TearDown();
  }
  // The test insert: an 80-degree diamond with a 0.4 nose radius, as tool 10.
  int32_t PlaceInsert() { return lathetest::PlaceTestInsert(10); }
  std::unique_ptr<lathetest::PartRoundTrip> files_;
};

TEST_F(LatheStockFlow, TheTestInsertHasANoseRadiusAndTwoEdges) {
  const int32_t t = PlaceInsert();
  EXPECT_NEAR(GetLTlTipRad(t), 0.4, 1e-12);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  EXPECT_GT(std::hypot(r1.dir.x, r1.dir.y), 0.1);
  EXPECT_GT(std::hypot(r2.dir.x, r2.dir.y), 0.1);
}

double Area(CPathRgn& r) { return lathetest::RegionArea(r); }

// On either side of the cut or with its reference point on it, the insert's cut region is made of
// loops running in the region's own direction, and taking it off the bar leaves exactly the bar
// less the area it covers.
TEST_F(LatheStockFlow, EveryToolSideCutsALoopInTheRegionsDirection) {
  const int32_t t = PlaceInsert();
  // A pass just below the bar's top from outside its end, leaving straight up: every side's
  // region clears the top, so that no sliver of stock is cut off and dropped.
  const std::vector<TPt3d> pts = {{52, 9.9, 0}, {30, 9.9, 0}, {30, 12, 0}};
  CPathRgn bar(1, 0);
  lathetest::AddRect(bar, 0, 0, 50, 10);
  for (const int32_t side : {0, 1, 2}) {
    SCOPED_TRACE(side);
    CPath cut;
    ASSERT_TRUE(cut.open(2, -1));
    for (size_t k = 0; k + 1 < pts.size(); ++k) cut.append(lathetest::L(pts[k], pts[k + 1]));
    LatheOpCutInfo info{};
    info.tool = uint16_t(t);
    info.side = side;
    CPathRgn region;
    BuildCutRgnFromPath(cut, info, region);
    cut.close();
    EXPECT_EQ(region.direction(), side == 0 ? 1 : 0);
    ASSERT_GT(region.shape_count(), 0);
    for (int32_t i = 0; i < region.shape_count(); ++i)
      EXPECT_EQ(lathetest::Orientation(region, i), region.direction()) << i;

    CPathRgn ccw = region.direction() == 1 ? region : region.reversed_copy(false);
    EXPECT_GT(Area(ccw), 1.0);
    CPathRgn stock = bar;
    SubtractRgnGroups(stock, region, 0);
    EXPECT_LT(Area(stock), Area(bar) - 1.0);
    EXPECT_LT(lathetest::BoostStockMismatch(bar, ccw, stock), 1e-3);
  }
}

TEST_F(LatheStockFlow, ThreeCutsTakeTheirSweptAreaFromTheBarAndReloadFromThePart) {
  const int32_t t = PlaceInsert();
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));

  LatheStockScope scope;
  CPathRgn stock(1, 0);
  lathetest::AddRect(stock, 0, 0, 50, 10);
  // Passes along the bar from outside its end, each clearing up to the stock's top and leaving
  // straight up, so that no cut splits the stock or leaves an island.
  struct Cut {
    double y, xEnd;
  } cuts[] = {{10, 40}, {9.3, 42}, {8.6, 44}};
  std::vector<double> stockAreas, cutAreas;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Cut& c = cuts[i];
    LatheOpCutInfo& info = LatheStock().op_info;
    info = LatheOpCutInfo{};
    info.tool = uint16_t(t);
    info.side = 0;
    info.keep_rightmost = 0;
    ResetLatheCutRgn();
    SetLatheStockToolRgn(t, 0, false, stock);
    const std::vector<TPt3d> pts = {{52, c.y, 0}, {c.xEnd, c.y, 0}, {c.xEnd, 12, 0}};
    BeginStockCut();
    for (size_t k = 0; k + 1 < pts.size(); ++k) AddStockCutFeature(lathetest::L(pts[k], pts[k + 1]));
    EndStockCut(false, false);
    ASSERT_GT(GetLatheCutRgn().shape_count(), 0);

    // The first edge runs into the nose, the second away from it: the insert's body lies
    // along -r1 and r2 from the nose.
    const TPt3d body1 = -r1.dir, body2 = r2.dir;
    const lathetest::CutAreas approx = lathetest::BoostCutAreas(stock, pts, 0.4, body1, body2);
    const double expected = approx.Left();
    ASSERT_GT(approx.inside, 1.0);  // the cut takes material
    const double exact = lathetest::ExactCutAreas(stock, pts, 0.4, body1, body2).Left();
    EXPECT_NEAR(exact, expected, 2e-3);

    ASSERT_TRUE(EndLatheStockOp(int16_t(i + 1), stock));
    ASSERT_EQ(stock.shape_count(), 1);
    EXPECT_NEAR(Area(stock), expected, 2e-3);
    EXPECT_NEAR(Area(stock), exact, 2e-3);
    stockAreas.push_back(Area(stock));
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(int16_t(i + 1), nullptr, cut));
    cutAreas.push_back(Area(cut));
  }

  // Saved with the part and read again: the same regions come back.
  ASSERT_NO_FATAL_FAILURE(files_->SaveAndReopen("stock.kvx"));
  for (size_t i = 0; i < 3; ++i) {
    CPathRgn back(1, 0);
    ASSERT_TRUE(LoadRegion(back, 5, OpSlotPathIndex(5, int16_t(i + 1)), 1, nullptr));
    EXPECT_NEAR(Area(back), stockAreas[i], 1e-9);
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(int16_t(i + 1), nullptr, cut));
    EXPECT_NEAR(Area(cut), cutAreas[i], 1e-9);
  }
}

}  // namespace

