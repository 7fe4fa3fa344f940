#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

using lathetest::AddRect;
using lathetest::L;
using lathetest::ShapeArea;

class LatheStockTest : public lathetest::LatheRgnTest {
 protected:
  LatheStockScope scope_;
};

int32_t Recorded() {
  CPath& p = LatheStock().cut_path;
  return p.is_open() ? p.count() : -1;
}

TEST_F(LatheStockTest, OnlyRealMovesOfAnOpenCutAreRecorded) {
  AddStockCutFeature(L({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(Recorded(), -1);  // no cut open: nothing, and no path opened

  BeginStockCut();
  CFeature marker;
  MakeMarkerFeature("MRK.test", marker);
  AddStockCutFeature(marker);
  AddStockCutFeature(L({1, 1, 0}, {1, 1, 0}));
  EXPECT_EQ(Recorded(), 0);
  AddStockCutFeature(L({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(Recorded(), 1);
  BeginStockCut();  // already open: kept
  EXPECT_EQ(Recorded(), 1);

  EndStockCut(false, /*discard=*/true);
  EXPECT_EQ(Recorded(), -1);
  EXPECT_EQ(GetLatheCutRgn().shape_count(), 0);

  BeginStockCut();
  AddStockCutFeature(marker);
  EndStockCut(false, false);  // no motion: only closed
  EXPECT_EQ(Recorded(), -1);
  EXPECT_EQ(GetLatheCutRgn().shape_count(), 0);
  EndStockCut(false, false);  // not open: nothing
}

TEST_F(LatheStockTest, RecordingStopsWhereThePredicateFails) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  for (int i = 0; i < 5; ++i) src.append(L({double(i), 0, 0}, {double(i + 1), 0, 0}));
  CPathReader reader(&src);
  reader.reset();
  reader.next();
  double limit = 3.5;
  BeginStockCut();
  RecordReaderWhile(reader, [](const CFeature& f, void* d) { return f.end().x < *static_cast<double*>(d); },
                    &limit);
  EXPECT_EQ(Recorded(), 2);  // elements 1 and 2
  EXPECT_EQ(reader.index(), 3);
  EndStockCut(false, true);
  src.close();
}

TEST_F(LatheStockTest, AnExceptionClosesTheCutWithoutRecordingIt) {
  try {
    StockCutGuard guard;
    AddStockCutFeature(L({0, 0, 0}, {1, 0, 0}));
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Recorded(), -1);
  EXPECT_EQ(GetLatheCutRgn().shape_count(), 0);
}

TEST_F(LatheStockTest, ScopesKeepTheirOwnState) {
  BeginStockCut();
  {
    LatheStockScope inner;
    EXPECT_EQ(Recorded(), -1);
    AddRect(GetLatheStockToolRgn(), 0, 0, 1, 1);
  }
  EXPECT_EQ(Recorded(), 0);
  EXPECT_EQ(GetLatheStockToolRgn().shape_count(), 0);
  EndStockCut(false, true);
}

TEST_F(LatheStockTest, RemainingStockIsCachedWithinTheAccuracy) {
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 10, 4);
  SetLatheStockToolRgn(0, 2, false, stock);
  const double d = 1.0;
  CPathRgn& first = GetRemainingStock(0, false, d);
  const double area = ShapeArea(first, 0);
  EXPECT_NEAR(area, 12 * 6 - (4 - 3.14159265358979323846), 1e-9);

  // The stock changes behind the cache's back: a cached answer does not see it.
  CPathRgn smaller(1, 0);
  AddRect(smaller, 0, 0, 5, 4);
  GetLatheStockToolRgn() = smaller;
  CPathRgn& again = GetRemainingStock(0, false, d + xAccuracy / 2);
  EXPECT_EQ(&again, &first);
  EXPECT_NEAR(ShapeArea(again, 0), area, 1e-12);
  // Another tool without a reference direction shares it.
  EXPECT_NEAR(ShapeArea(GetRemainingStock(7, true, d), 0), area, 1e-12);
  // Beyond the accuracy it is rebuilt from the stock as it is now.
  const double d2 = d + 2 * xAccuracy;  // the 5 x 4 stock grown by d2, corners rounded
  EXPECT_NEAR(ShapeArea(GetRemainingStock(0, false, d2), 0),
              20 + 2 * d2 * (5 + 4) + 3.14159265358979323846 * d2 * d2, 1e-9);
  ClearRemainingStock();
  EXPECT_FALSE(LatheStock().remaining.valid);
  EXPECT_EQ(LatheStock().remaining.tool, -1);
  // A distance within the accuracy of 0 is the boundary itself.
  EXPECT_NEAR(ShapeArea(GetRemainingStock(0, false, 0), 0), 20, 1e-12);
}

TEST_F(LatheStockTest, CutRegionBelowTheAxisIsFoldedUp) {
  LatheStock().op_info.side = 0;
  ResetLatheCutRgn();
  EXPECT_EQ(GetLatheCutRgn().direction(), 1);
  CPathRgn below(1, 0);
  AddRect(below, 0, -1, 4, 2);
  AddToLatheCutRgn(below);
  CPathRgn& cut = GetLatheCutRgn();
  ASSERT_EQ(cut.shape_count(), 1);
  EXPECT_NEAR(cut.bbox().min.y, 0, 1e-9);
  EXPECT_NEAR(ShapeArea(cut, 0), 8, 1e-9);
  // It restarts at its top.
  CFeature f;
  ASSERT_TRUE(cut.path()->get(cut.shapes()[0].first, f));
  EXPECT_NEAR(f.start().y, 2, 1e-9);

  // A region just below the axis, within the accuracy, is added as it is.
  CPathRgn near(1, 0);
  AddRect(near, 6, -xAccuracy, 8, 1);
  AddToLatheCutRgn(near);
  ASSERT_EQ(cut.shape_count(), 2);
  EXPECT_NEAR(cut.bbox().min.y, -xAccuracy, 1e-12);
}

TEST_F(LatheStockTest, CutGroupsAreTakenFromTheStockKeepingOneShape) {
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 10, 4);
  CPathRgn cut(0, 0);
  AddRect(cut, 8, 2, 12, 6, true);  // the corner at +x, top
  AddRect(cut, -2, 3, 2, 6, true);  // the corner at -x, top
  SubtractRgnGroups(stock, cut, 1);
  ASSERT_EQ(stock.shape_count(), 1);
  EXPECT_NEAR(ShapeArea(stock, 0), 40 - 4 - 2, 1e-9);

  // A cut right through keeps the part reaching furthest in +x (mode 1) or in -x (mode 2).
  for (int32_t mode : {1, 2}) {
    CPathRgn s(1, 0);
    AddRect(s, 0, 0, 10, 4);
    CPathRgn through(0, 0);
    AddRect(through, 3, -1, 4, 5, true);
    SubtractRgnGroups(s, through, mode);
    ASSERT_EQ(s.shape_count(), 1);
    EXPECT_NEAR(ShapeArea(s, 0), mode == 1 ? 24 : 12, 1e-9) << mode;
  }
}

TEST_F(LatheStockTest, OperationEndStoresCutAndStockUnderTheSlotsKeys) {
  CPathRgn cut(1, 0);
  AddRect(cut, 8, 2, 12, 6);
  LatheStock().cut_rgn = cut;
  CPathRgn stock(1, 0);
  AddRect(stock, 0, 0, 10, 4);
  ASSERT_TRUE(EndLatheStockOp(3, stock));
  EXPECT_EQ(GetLatheCutRgn().shape_count(), 0);
  CPathRgn back(1, 0);
  ASSERT_TRUE(LoadRegion(back, 5, 10, 1, nullptr));
  EXPECT_NEAR(ShapeArea(back, 0), 36, 1e-9);
  CPathRgn cutBack(0, 0);
  ASSERT_TRUE(LoadOpCutRgn(3, nullptr, cutBack));
  EXPECT_NEAR(ShapeArea(cutBack, 0), -16, 1e-9);  // stored clockwise

  // Subtracting the stored cut from a fresh bar gives the same stock.
  CPathRgn bar(1, 0);
  AddRect(bar, 0, 0, 10, 4);
  ASSERT_TRUE(SubtractStoredCutRgn(bar, 3, 0, nullptr));
  EXPECT_NEAR(ShapeArea(bar, 0), 36, 1e-9);
  EXPECT_FALSE(SubtractStoredCutRgn(bar, 4, 0, nullptr));

  // A slot whose stock key does not fit is refused.
  LatheStock().cut_rgn = cut;
  EXPECT_FALSE(EndLatheStockOp(10923, stock));
}

int32_t SeventhWorkpiece() { return 7; }

TEST_F(LatheStockTest, CutInfoIsReadFromTheOperationRecord) {
  trOpInfo rec{};
  rec.setMachineType(1);
  rec.setKind(0);
  rec.set(OpInfoCommon::kToolSide, uint8_t(1));
  rec.set(OpInfoCommon::kInsideOutside, int32_t(3));
  rec.set(OpInfoCommon::kTolerance, 0.01);
  rec.set(OpInfoLathe::kCutOff, uint8_t(1));
  SetLatheStockHooks(LatheStockHooks{&SeventhWorkpiece});
  LatheOpCutInfo info;
  SetLatheOpCutInfo(0, rec, info);
  SetLatheStockHooks(LatheStockHooks{});
  EXPECT_EQ(info.tool, 0);
  EXPECT_EQ(info.workpiece, 7);
  EXPECT_EQ(info.side, 1);
  EXPECT_EQ(info.idod, 3);
  EXPECT_EQ(info.sweep_tolerance, 0.01);
  EXPECT_EQ(info.keep_rightmost, 1);
  EXPECT_EQ(info.tool_side_flag, 0);  // no tool: never agreed
  SetLatheOpCutInfo(0, rec, info);
  EXPECT_EQ(info.workpiece, 1);  // the work piece of the current operation CS
}

// A stand-in for the machine's outline builder: work piece w's bar is a 4 x 1 rectangle from
// x = -w, stored at the work piece's key when it is missing. It notes which work pieces it was
// asked for.
std::vector<int32_t> gOutlineAsked;
bool StoreTestOutline(int32_t w) {
  gOutlineAsked.push_back(w);
  const int32_t index = WPStockOutlineIndex(w);
  if (index < 0 || StoredPathExists(5, int16_t(index))) return index >= 0;
  CPathRgn bar(1, 0);
  AddRect(bar, -w, 0, 4 - w, 1);
  return StoreRegion(bar, 5, index, 1);
}

class LatheStockStart : public LatheStockTest {
 protected:
  void SetUp() override {
    LatheStockTest::SetUp();
    saved_ = GetLatheStockHooks();
    gOutlineAsked.clear();
  }
  void TearDown() override {
    SetLatheStockHooks(saved_);
    LatheStockTest::TearDown();
  }
  void Use(bool (*ensure)(int32_t)) {
    LatheStockHooks h;
    h.currentWorkpiece = &SeventhWorkpiece;
    h.ensureWPStockOutline = ensure;
    SetLatheStockHooks(h);
  }
  LatheStockHooks saved_;
};

TEST_F(LatheStockStart, AnEmptyStockStartsFromTheWorkPiecesOutline) {
  Use(&StoreTestOutline);
  trOpInfo rec{};
  rec.setMachineType(1);
  rec.setKind(0);
  rec.set(OpInfoCommon::kToolSide, uint8_t(0));
  CPathRgn stock(0, 3.0);
  ASSERT_TRUE(BeginLatheStockOp(0, rec, stock));
  EXPECT_EQ(gOutlineAsked, std::vector<int32_t>{7});
  EXPECT_EQ(LatheStock().op_info.workpiece, 7);
  ASSERT_EQ(stock.shape_count(), 1);
  EXPECT_EQ(stock.direction(), 1);
  EXPECT_EQ(stock.z(), 0.0);
  EXPECT_NEAR(ShapeArea(stock, 0), 4.0, 1e-9);
  const CBox3d b = stock.bbox();
  EXPECT_NEAR(b.min.x, -7, 1e-9);
  EXPECT_NEAR(b.max.x, -3, 1e-9);
  // Without a tool the tool's stock is the stock itself; the cut region starts empty.
  ASSERT_EQ(GetLatheStockToolRgn().shape_count(), 1);
  EXPECT_NEAR(ShapeArea(GetLatheStockToolRgn(), 0), 4.0, 1e-9);
  EXPECT_EQ(GetLatheCutRgn().shape_count(), 0);

  // A stock handed over is the stock before the operation: the outline is not read.
  CPathRgn given(1, 0);
  AddRect(given, 0, 0, 2, 0.5);
  ASSERT_TRUE(BeginLatheStockOp(0, rec, given));
  EXPECT_EQ(gOutlineAsked.size(), 1u);
  EXPECT_NEAR(ShapeArea(GetLatheStockToolRgn(), 0), 1.0, 1e-9);
}

TEST_F(LatheStockStart, WithoutAnOutlineTheStartHasNoStock) {
  trOpInfo rec{};
  rec.setMachineType(1);
  struct Case {
    bool (*ensure)(int32_t);
    int32_t w;
    bool asked;
  } cases[] = {
      {nullptr, 7, false},           // nothing builds it and none is stored
      {&StoreTestOutline, 0, false},  // no such work piece
      {&StoreTestOutline, 10924, false},  // its key does not fit a path index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    gOutlineAsked.clear();
    Use(c.ensure);
    CPathRgn stock(1, 0);
    EXPECT_FALSE(LoadLatheInitialStock(c.w, stock));
    EXPECT_EQ(stock.shape_count(), 0);
    EXPECT_EQ(!gOutlineAsked.empty(), c.asked);
  }
  Use(nullptr);
  CPathRgn stock(1, 0);
  EXPECT_FALSE(BeginLatheStockOp(0, rec, stock));
  EXPECT_EQ(GetLatheStockToolRgn().shape_count(), 0);
  // An outline stored before is read without a builder.
  Use(&StoreTestOutline);
  CPathRgn first(1, 0);
  ASSERT_TRUE(LoadLatheInitialStock(7, first));
  Use(nullptr);
  ASSERT_TRUE(BeginLatheStockOp(0, rec, stock));
  EXPECT_NEAR(ShapeArea(stock, 0), 4.0, 1e-9);
}

}  // namespace
