// A lathe work piece from its stock box to its first cuts: the lathe stock of the first operation
// starts from the work piece's initial outline, which the machine builds from the stock box and
// stores as it is first asked for, and turning passes of an 80-degree insert with a 0.4 nose
// radius take their swept areas from it. Over several operations the stock left is checked
// against the independent oracles of the lathe stock tests, and the stored regions against the
// same part saved and opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "app/lathe_stock_wiring.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/path_tables.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/part_round_trip.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace {

using namespace wp_test;


double Area(CPathRgn& r) { return lathetest::RegionArea(r); }

// The lathe installed, a part open with its path tables and operation list, and the tool
// environment of the tool tests (an inch part).
class LatheBarStock : public MachineTablesTest {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    MachineTablesTest::SetUp();
    savedAccuracy_ = xAccuracy;
    xAccuracy = 0.0001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    Use(SpindleLathe());
    OpenPart();
    tooltest::SetPart(true, true);
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    savedHooks_ = GetLatheStockHooks();
    WireLatheStock();
  }
  void TearDown() override {
    SetLatheStockHooks(savedHooks_);
    DisposeOpList();
    ResetPathTables();
    gPollAbort = savedPoll_;
    xAccuracy = savedAccuracy_;
    tooltest::EndToolEnv();
    MachineTablesTest::TearDown();
  }
  double savedAccuracy_ = 0;
  int savedPoll_ = 0;
  LatheStockHooks savedHooks_;
};

TEST_F(LatheBarStock, TheFirstCutStartsFromTheBarOfTheStockBox) {
  // A bar of radius 1.25 from z -4 to z 0.5: 4.5 long in the lathe frame.
  const double radius = 1.25, zMin = -4, zMax = 0.5, length = zMax - zMin;
  ASSERT_TRUE(SetWPStockMax(1, 0, radius));
  ASSERT_TRUE(SetWPStockMin(1, 2, zMin));
  ASSERT_TRUE(SetWPStockMax(1, 2, zMax));
  ASSERT_FALSE(StoredPathExists(5, int16_t(WPStockOutlineIndex(1))));

  const int32_t t = 10;
  lathetest::PlaceTestInsert(t);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));

  // One pass along the whole bar, from beyond its end to beyond its other end. The tool covers
  // the nose disc plus the insert's body, which lies along -r1 (the first edge runs into the
  // nose) and r2 (the second leaves it): its lowest point is the nose's bottom lowered by
  // whichever of the two runs downward. The nose centre is put so that this point is 0.2 below the
  // bar's top; every point of the bar above it goes, so the bar that is left is as long as
  // before and 0.2 lower.
  const double drop = 0.4 - std::min(0.0, -r1.dir.y) - std::min(0.0, r2.dir.y);
  const double bottom = radius - 0.2;
  const double centre = bottom + drop;
  const double overrun =
      1 + 0.4 + std::hypot(r1.dir.x, r1.dir.y) + std::hypot(r2.dir.x, r2.dir.y);

  // The first operation on the work piece: nothing was cut before it, so its stock is the bar of
  // the stock box, built and stored as the operation starts.
  LatheStockScope scope;
  trOpInfo record{};
  record.setMachineType(1);
  record.setKind(0);
  record.set(OpInfoCommon::kToolSide, uint8_t(0));
  CPathRgn stock(1, 0);
  ASSERT_TRUE(BeginLatheStockOp(t, record, stock));
  EXPECT_EQ(LatheStock().op_info.workpiece, 1);
  EXPECT_EQ(LatheStock().op_info.tool, t);
  ASSERT_TRUE(StoredPathExists(5, int16_t(WPStockOutlineIndex(1))));
  ASSERT_EQ(stock.shape_count(), 1);
  EXPECT_NEAR(Area(stock), length * radius, 1e-9);
  const CBox3d bar = stock.bbox();
  EXPECT_NEAR(bar.min.x, zMin, 1e-9);
  EXPECT_NEAR(bar.max.x, zMax, 1e-9);
  EXPECT_NEAR(bar.max.y, radius, 1e-9);
  EXPECT_GT(GetLatheStockToolRgn().shape_count(), 0);

  BeginStockCut();
  AddStockCutFeature(lathetest::L({zMax + overrun, centre, 0}, {zMin - overrun, centre, 0}));
  EndStockCut(false, false);
  ASSERT_GT(GetLatheCutRgn().shape_count(), 0);

  const int16_t slot = 1;
  ASSERT_TRUE(EndLatheStockOp(slot, stock));
  ASSERT_EQ(stock.shape_count(), 1);
  EXPECT_NEAR(Area(stock), length * bottom, 2e-3);
  const CBox3d left = stock.bbox();
  EXPECT_NEAR(left.min.x, zMin, 1e-6);
  EXPECT_NEAR(left.max.x, zMax, 1e-6);
  EXPECT_NEAR(left.min.y, 0, 1e-6);
  EXPECT_NEAR(left.max.y, bottom, 1e-3);

  // The stock after the operation is stored in its slot; the initial outline stays the bar.
  CPathRgn after(1, 0);
  ASSERT_TRUE(LoadRegion(after, 5, OpSlotPathIndex(5, slot), 1, nullptr));
  EXPECT_NEAR(Area(after), Area(stock), 1e-9);
  CPathRgn initial(1, 0);
  ASSERT_TRUE(LoadRegion(initial, 5, WPStockOutlineIndex(1), 1, nullptr));
  EXPECT_NEAR(Area(initial), length * radius, 1e-9);
}

TEST_F(LatheBarStock, ThreeOperationsMatchTheOraclesAndReloadFromTheSavedPart) {
  // A bar of radius 1.25 from z -4 to z 0.5.
  const double radius = 1.25, zMin = -4, zMax = 0.5;
  ASSERT_TRUE(SetWPStockMax(1, 0, radius));
  ASSERT_TRUE(SetWPStockMin(1, 2, zMin));
  ASSERT_TRUE(SetWPStockMax(1, 2, zMax));
  lathetest::PartRoundTrip files(dir_);

  const int32_t t = 10;
  lathetest::PlaceTestInsert(t);
  TipEdge r1, r2;
  ASSERT_TRUE(GetLTlTipEdgeRecords(t, false, false, false, r1, r2));
  const double nose = lathetest::kInsertNose;
  // The insert's body lies along -r1 and r2 from the nose.
  const TPt3d body1 = -r1.dir, body2 = r2.dir;
  // How far the tool model reaches below its nose centre, and beyond it along the axis.
  const double drop = nose - std::min(0.0, body1.y) - std::min(0.0, body2.y);
  const double reach = nose + std::hypot(r1.dir.x, r1.dir.y) + std::hypot(r2.dir.x, r2.dir.y);

  // Each operation passes along the bar from beyond its end, down to a depth below the bar's top
  // and back to a shoulder, then leaves straight up past the bar: each takes a step off the
  // stock the one before left, deeper and shorter, so none splits the stock or leaves an island.
  struct Pass {
    double depth, shoulder;
  } passes[] = {{0.15, -2.0}, {0.3, -1.5}, {0.45, -1.0}};
  const double overZ = zMax + reach + 0.5, overX = radius + reach + 0.5;

  CPathRgn stock(1, 0);
  std::vector<double> stockAreas, cutAreas;
  for (size_t i = 0; i < std::size(passes); ++i) {
    SCOPED_TRACE(i);
    const int16_t slot = int16_t(i + 1);
    const double centre = radius - passes[i].depth + drop;
    ASSERT_GT(radius - passes[i].depth, 0.5);  // far from the axis: the stock stays one piece
    ASSERT_GT(passes[i].shoulder - reach, zMin);  // the bar's far end stays whole
    const std::vector<TPt3d> pts = {
        {overZ, centre, 0}, {passes[i].shoulder, centre, 0}, {passes[i].shoulder, overX, 0}};

    LatheStockScope scope;
    trOpInfo record{};
    record.setMachineType(1);
    record.setKind(0);
    record.set(OpInfoCommon::kToolSide, uint8_t(0));
    // The first operation starts from the bar of the stock box; the others from the stock the
    // one before left.
    ASSERT_TRUE(BeginLatheStockOp(t, record, stock));
    ASSERT_EQ(stock.shape_count(), 1);
    if (i == 0) {
      ASSERT_TRUE(StoredPathExists(5, int16_t(WPStockOutlineIndex(1))));
      EXPECT_NEAR(Area(stock), (zMax - zMin) * radius, 1e-9);
    }
    const lathetest::CutAreas approx = lathetest::BoostCutAreas(stock, pts, nose, body1, body2);
    const lathetest::CutAreas exact = lathetest::ExactCutAreas(stock, pts, nose, body1, body2);
    ASSERT_GT(approx.inside, 0.1);  // the pass takes material
    EXPECT_NEAR(approx.stock, Area(stock), 1e-4);
    EXPECT_NEAR(exact.stock, Area(stock), 1e-4);
    EXPECT_NEAR(exact.Left(), approx.Left(), 5e-4);

    BeginStockCut();
    for (size_t k = 0; k + 1 < pts.size(); ++k) AddStockCutFeature(lathetest::L(pts[k], pts[k + 1]));
    EndStockCut(false, false);
    ASSERT_GT(GetLatheCutRgn().shape_count(), 0);
    ASSERT_TRUE(EndLatheStockOp(slot, stock));

    ASSERT_EQ(stock.shape_count(), 1);
    EXPECT_NEAR(Area(stock), approx.Left(), 5e-4);
    EXPECT_NEAR(Area(stock), exact.Left(), 5e-4);
    stockAreas.push_back(Area(stock));
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(slot, nullptr, cut));
    cutAreas.push_back(Area(cut));
  }

  // Saved with the part and opened again: the bar's outline, each operation's cut region (kind
  // 4) and the stock after it (kind 5) come back as they were stored.
  ASSERT_NO_FATAL_FAILURE(files.SaveAndReopen("bar.kvx"));
  CPathRgn initial(1, 0);
  ASSERT_TRUE(LoadRegion(initial, 5, WPStockOutlineIndex(1), 1, nullptr));
  EXPECT_NEAR(Area(initial), (zMax - zMin) * radius, 1e-9);
  for (size_t i = 0; i < std::size(passes); ++i) {
    SCOPED_TRACE(i);
    const int16_t slot = int16_t(i + 1);
    CPathRgn back(1, 0);
    ASSERT_TRUE(LoadRegion(back, 5, OpSlotPathIndex(5, slot), 1, nullptr));
    ASSERT_EQ(back.shape_count(), 1);
    EXPECT_NEAR(Area(back), stockAreas[i], 1e-9);
    CPathRgn cut(0, 0);
    ASSERT_TRUE(LoadOpCutRgn(slot, nullptr, cut));
    EXPECT_NEAR(Area(cut), cutAreas[i], 1e-9);
  }
}

}  // namespace
