/*
 * Checks the building of a stock depth image from the bottom up: splitting an extent into tiles,
 * laying the tile grid and its span region, merging touching depth intervals, finding row limits,
 * then a whole build from shapes, and last the row maximum. The grid and merge tests own the image
 * and region they lay and set pixels by hand. The build tests go through slot 2, with an offscreen
 * port set before the build. Slots are shared state, so the fixtures reset them before and after a
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/stock_build.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

// The count is the extent over 20, rounded, at least 1 and held to the cap, where cap 0 means no
// limit. The size is then rounded up so the tiles cover the extent: 50 gives 2.5, so 3 tiles, and
// 50 / 3 gives 17, covering 51. With cap 181, 5000 would want 250 tiles but gets 181 of 28.
TEST(StockTileRun, TilesOfAboutTwentyPixels) {
  struct Case {
    int32_t extent;
    int32_t cap;
    int32_t count;
    int32_t size;
  } cases[] = {{1, 0, 1, 1},      {29, 0, 1, 29},  {30, 0, 2, 15},   {20, 0, 1, 20},
               {50, 0, 3, 17},    {5000, 181, 181, 28}, {5000, 0, 250, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extent);
    const TileRun run = StockTileRun(c.extent, c.cap);
    EXPECT_EQ(run.count, c.count);
    EXPECT_EQ(run.size, c.size);
    EXPECT_GE(run.count * run.size, c.extent);
  }
}

class StockGridTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCutPartSlots(); }
  // The test owns what LayStockGrid returned, so image and region are freed here, ahead of the
  // slot reset.
  void TearDown() override {
    DisposeImages(&image_);
    FreeSpanRgns(&region_);
    ResetCutPartSlots();
  }
  CPRImage* image_ = nullptr;
  SpanRgn* region_ = nullptr;
};

TEST_F(StockGridTest, AWideStockIsWidenedToWholeTiles) {
  // Rect order is top, left, bottom, right, so this is 30 rows by 5000 columns. LayStockGrid
  // writes the widened right edge back into r: 181 tiles of 28 make 5068, and 100 + 5068 = 5168.
  Rect r{10, 100, 40, 5100};
  image_ = LayStockGrid(4, &r, 181, &region_);
  ASSERT_NE(image_, nullptr);
  EXPECT_EQ(r.right, 100 + 5068);
  EXPECT_EQ(r.bottom, 40);  // 30 rows: 2 tiles of 15
  EXPECT_EQ(image_->bounds.right, 5168);
  EXPECT_EQ(image_->tileCount, 181 * 2);
  EXPECT_EQ(StockSlot(4).tileSize.h, 28);
  EXPECT_EQ(StockSlot(4).tileSize.v, 15);
  EXPECT_EQ(StockSlot(4).tileArea, 28 * 15);
  EXPECT_EQ(StockSlot(4).imageOrigin.h, 100);
  ASSERT_NE(region_, nullptr);
  EXPECT_EQ(region_->first_row, 10);
  EXPECT_EQ(region_->last_row, 39);
  EXPECT_GE(SpanAt(*region_, 20).lo, SpanAt(*region_, 20).hi);  // empty spans
  // Top equals bottom, so there are no rows to tile: no image comes back and the region pointer
  // stays null.
  Rect empty{5, 5, 5, 9};
  SpanRgn* none = nullptr;
  EXPECT_EQ(LayStockGrid(4, &empty, 0, &none), nullptr);
  EXPECT_EQ(none, nullptr);
}

// One tile of 2 x 2 pixels with intervals set by hand at pixel 0.
class MergeTest : public StockGridTest {
 protected:
  // Each interval gets its own layer, in the order given, nearest first. The colour 10 + k marks
  // the layer an interval started in, so a test can tell which one survived a merge. The other
  // three pixels stay empty, so a layer is wholly empty once pixel 0 is.
  void Make(std::initializer_list<std::pair<int16_t, int16_t>> intervals) {
    Rect r{0, 0, 2, 2};
    image_ = LayStockGrid(0, &r, 0, &region_);
    ASSERT_NE(image_, nullptr);
    int k = 0;
    for (auto [top, bottom] : intervals) {
      AddImageLayer(*image_, 0, kEmptyDepth, 0, 0);
      // Looked up again after each AddImageLayer, so no tile pointer is kept across a call that
      // allocates.
      CPRTile* t = ImageTile(*image_, 0);
      LayerDepths(t->topDepths, k)[0] = top;
      LayerDepths(t->bottomDepths, k)[0] = bottom;
      LayerColors(t->topColors, k)[0] = uint16_t(10 + k);
      ++k;
    }
  }
  int16_t Top(int k) { return LayerDepths(ImageTile(*image_, 0)->topDepths, k)[0]; }
  int16_t Bottom(int k) { return LayerDepths(ImageTile(*image_, 0)->bottomDepths, k)[0]; }
};

TEST_F(MergeTest, IntervalsMeetingWithinOneUnitBecomeOne) {
  Make({{100, 50}, {49, 0}});  // bottom 50, next top 49: touching
  MergeTouchingLayers(*image_, 0);
  const CPRTile* t = ImageTile(*image_, 0);
  ASSERT_EQ(t->layerCount, 1);  // the emptied layer is pruned
  EXPECT_EQ(Top(0), 100);
  EXPECT_EQ(Bottom(0), 0);
  EXPECT_EQ(LayerColors(t->topColors, 0)[0], 10);
}

// The next top is 50 - 48 = 2 below the bottom, one more than the merge allows.
TEST_F(MergeTest, AGapOfTwoUnitsStaysApart) {
  Make({{100, 50}, {48, 0}});
  MergeTouchingLayers(*image_, 0);
  ASSERT_EQ(ImageTile(*image_, 0)->layerCount, 2);
  EXPECT_EQ(Bottom(0), 50);
  EXPECT_EQ(Top(1), 48);
}

TEST_F(MergeTest, OverlapsChainAndLaterLayersMoveNearer) {
  // The merged bottom is what the next top is compared with: 80 lies above 60, giving 100 to 20;
  // 21 then meets 20, giving 100 to 10. 5 is too far below 10, so that interval moves from layer 3
  // to layer 1 and brings its colour 13 along.
  Make({{100, 60}, {80, 20}, {21, 10}, {5, -5}});
  MergeTouchingLayers(*image_, 0);
  const CPRTile* t = ImageTile(*image_, 0);
  ASSERT_EQ(t->layerCount, 2);
  EXPECT_EQ(Top(0), 100);
  EXPECT_EQ(Bottom(0), 10);
  EXPECT_EQ(Top(1), 5);
  EXPECT_EQ(Bottom(1), -5);
  EXPECT_EQ(LayerColors(t->topColors, 1)[0], 13);
}

TEST_F(MergeTest, RowLimitsOfStockAndToolImages) {
  // A stock row's limit is its highest top depth, here the larger of 100 and 300; row 1 has no
  // depths and keeps kEmptyDepth.
  Make({{100, 50}});
  CPRTile* t = ImageTile(*image_, 0);
  LayerDepths(t->topDepths, 0)[1] = 300;  // row 0, column 1
  ComputeRowLimits(*image_, 0);
  const auto* limits = reinterpret_cast<const int16_t*>(*ImageTile(*image_, 0)->rowLimits);
  EXPECT_EQ(limits[0], 300);
  EXPECT_EQ(limits[1], kEmptyDepth);

  CPRImage* tool = NewImageArray(1, nullptr);
  tool->kind = kImageTool;
  tool->bounds = {0, 0, 2, 3};
  tool->tileCount = 1;
  tool->tiles = NewHandleClear(sizeof(CPRTile));
  AddImageLayer(*tool, 0, kEmptyDepth, 0, 0);
  CPRTile* tt = ImageTile(*tool, 0);
  // A tool row's limit is its lowest bottom depth. Column 0 is still empty and must not count, so
  // row 0 gives -7, and row 1, with nothing in it, gives 32767.
  LayerDepths(tt->bottomDepths, 0)[1] = 40;
  LayerDepths(tt->bottomDepths, 0)[2] = -7;
  ComputeRowLimits(*tool, 0);
  const auto* tl = reinterpret_cast<const int16_t*>(*ImageTile(*tool, 0)->rowLimits);
  EXPECT_EQ(tl[0], -7);
  EXPECT_EQ(tl[1], 32767);
  DisposeImages(&tool);
}

// A swept image's row limits read only its region's spans (every fill writes inside them): a
// row with depths 5, -3 and 8 in its span gets -3, a row without a span 32767, and one whose
// span holds an empty pixel and 12 gets 12, as the full scan of the image gives.
TEST_F(MergeTest, RowLimitsOverTheRegionEqualTheFullScan) {
  CPRImage* img = NewImageArray(1, nullptr);
  img->kind = kImageSwept;
  img->bounds = {10, 20, 13, 26};  // rows 10..12, columns 20..25
  img->tileCount = 1;
  img->tiles = NewHandleClear(sizeof(CPRTile));
  AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
  int16_t* bottom = LayerDepths(ImageTile(*img, 0)->bottomDepths, 0);
  bottom[0 * 6 + 1] = 5;
  bottom[0 * 6 + 2] = -3;
  bottom[0 * 6 + 3] = 8;
  // Pixels are indexed from the image's corner: row 2, column 5 is row 12, column 25 on screen.
  bottom[2 * 6 + 5] = 12;
  SpanRgn* region = nullptr;
  NewSpanRgn(&region);
  ASSERT_TRUE(InitSpanRgn(10, 12, region));
  // Spans are indexed from the region's first row, 10, and their right end is exclusive: {21, 24}
  // covers columns 21 to 23, where 5, -3 and 8 lie. Row 11 keeps the empty span from InitSpanRgn.
  Span* spans = reinterpret_cast<Span*>(*region->spans);
  spans[0] = {21, 24};
  spans[2] = {20, 26};
  ComputeRowLimitsInRegion(*img, *region, 0);
  const auto* limits = reinterpret_cast<const int16_t*>(*ImageTile(*img, 0)->rowLimits);
  const int16_t want[3] = {-3, 32767, 12};
  for (int r = 0; r < 3; ++r) EXPECT_EQ(limits[r], want[r]) << "row " << r;
  // The full scan overwrites the same limits, so the second loop checks its own result.
  ComputeRowLimits(*img, 0);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(limits[r], want[r]) << "row " << r;
  FreeSpanRgns(&region);
  DisposeImages(&img);
}

}  // namespace

#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "platform/quickdraw.h"

namespace {

class BuildStockTest : public ::testing::Test {
 protected:
  void Open(int16_t width, int16_t height, int16_t depth = 32) {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, height, width};
    port_ = NewOffscreenPort(&r, depth);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
  }
  // Slot 2's image and spans go first, then the shapes; the port is detached from the geo window
  // before it is disposed of.
  void TearDown() override {
    DisposeStockImage(2);
    FreeSpanRgns(&StockSlot(2).spans);
    ReleaseShapeList(&shapes_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    if (port_) DisposeOffscreenPort(port_);
    QDShutdown();
  }
  // Stock shapes of slot 2 from boxes given as {x0, x1, y0, y1, top, bottom}.
  void Shapes(std::initializer_list<std::array<double, 6>> boxes) {
    shapes_ = AllocShapeList(int32_t(boxes.size()));
    int i = 0;
    for (const auto& b : boxes) {
      ShapeRecord* one = cutparttest::BoxShape(b[0], b[1], b[2], b[3], b[4], b[5]).Build();
      std::memcpy(&shapes_[i++], one, sizeof(ShapeRecord));
      DisposePtr(reinterpret_cast<Ptr>(one));  // its handles now belong to shapes_
    }
    // The slot only borrows the list; shapes_ remains the pointer it is released through.
    StockSlot(2).shapes = reinterpret_cast<Ptr>(shapes_);
  }
  // Returns top and bottom by turns, nearest interval first, and an empty vector when the count is
  // zero or negative.
  std::vector<double> At(int v, int h) {
    double values[8];
    const int32_t n = StockIntervalsAt(2, {int16_t(v), int16_t(h)}, 8, values, nullptr);
    return std::vector<double>(values, values + std::max(n, 0));
  }
  CGrafPtr port_ = nullptr;
  ShapeRecord* shapes_ = nullptr;
};

TEST_F(BuildStockTest, AStockFiveThousandPixelsWideGets181ColumnsOf28) {
  Open(5200, 40, 8);  // 8-bit: a row of 5200 pixels fits the pixel map's stride
  Shapes({{100, 5100, 10, 30, 100, -100}});
  BuildStockImage(2, nullptr, 0);
  const CPRImage* img = GetStockImage(2);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(StockSlot(2).tileSize.h, 28);
  EXPECT_EQ(img->bounds.left, 100);
  EXPECT_EQ(img->bounds.right, 100 + 5068);
  EXPECT_EQ(img->tileCount % 181, 0);
  // Column 5099 is the box's last. It falls in tile column 178 (4999 / 28), so the last two tile
  // columns lie wholly beyond the box.
  EXPECT_EQ(At(20, 5099), (std::vector<double>{100, -100}));
}

TEST_F(BuildStockTest, StackedShapesMergeWhenTheyMeetWithinOneUnit) {
  Open(100, 100);
  // StockIntervalsAt divides by this scale, so with 1 the values read back are the stored units.
  StockSlot(2).depthScale = 1;
  // The left pair is 1 unit apart (50 and 49) and merges; the right pair is 2 apart (50 and 48)
  // and stays as two intervals.
  Shapes({{10, 50, 10, 50, 100, 50}, {10, 50, 10, 50, 49, 0},
          {60, 90, 10, 50, 100, 50}, {60, 90, 10, 50, 48, 0}});
  BuildStockImage(2, nullptr, 0);
  ASSERT_NE(GetStockImage(2), nullptr);
  EXPECT_EQ(At(20, 20), (std::vector<double>{100, 0}));
  EXPECT_EQ(At(20, 70), (std::vector<double>{100, 50, 48, 0}));
}

TEST_F(BuildStockTest, AStockBeyondThePortKeepsThePortsEdge) {
  Open(100, 100);
  // The box starts 20 pixels left of the port, so image and spans begin at column 0, which must
  // still hold stock.
  Shapes({{-20, 50, 10, 60, 100, -100}});
  BuildStockImage(2, nullptr, 0);
  const CPRImage* img = GetStockImage(2);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->bounds.left, 0);
  EXPECT_EQ(img->bounds.top, 10);
  EXPECT_EQ(At(30, 0).size(), 2u);
  EXPECT_EQ(SpanAt(*StockSlot(2).spans, 30).lo, 0);
  // No shapes: nothing in the slot.
  ReleaseShapeList(&shapes_);
  // The list was just released, so the slot's pointer to it has to go before the next build reads
  // it. That build must also clear the image and spans of the one before.
  StockSlot(2).shapes = nullptr;
  BuildStockImage(2, nullptr, 0);
  EXPECT_EQ(GetStockImage(2), nullptr);
  EXPECT_EQ(StockSlot(2).spans, nullptr);
}

}  // namespace

namespace {

// The 16-lane maximum against a plain scan, for every width up to beyond two full blocks and
// the largest value at every position (each lane, each tail place).
TEST(RowDepthMaximum, MatchesAPlainScanForEveryWidthAndPosition) {
  EXPECT_EQ(RowDepthMaximum(nullptr, 0), kEmptyDepth);
  for (int32_t n = 1; n <= 40; ++n) {
    for (int32_t at = 0; at < n; ++at) {
      std::vector<int16_t> row(static_cast<size_t>(n));
      // Every third place is empty and the rest stay below -200, so the value planted at `at`,
      // 1000 or more, is the only maximum.
      for (int32_t i = 0; i < n; ++i) row[size_t(i)] = int16_t(i % 3 == 0 ? kEmptyDepth : -500 + 7 * i);
      row[size_t(at)] = int16_t(1000 + at);
      const int16_t expected = *std::max_element(row.begin(), row.end());
      ASSERT_EQ(RowDepthMaximum(row.data(), n), expected) << n << " " << at;
    }
    // A row with no depth at all must give kEmptyDepth, not a starting value such as 0.
    const std::vector<int16_t> empty(static_cast<size_t>(n), kEmptyDepth);
    ASSERT_EQ(RowDepthMaximum(empty.data(), n), kEmptyDepth) << n;
  }
}

}  // namespace
