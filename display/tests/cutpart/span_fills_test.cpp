/*
 * Facets go in as scan edges, and the span fills turn them into depths and colours in tiled images
 * while a span region records which columns each row touched. The fixture's image, region and scan
 * table are shared state: Quad loads one facet into the table, then Stock fills it into the image,
 * so the calls come in that pairs' order and At reads the result back. The last test does the same
 * by hand for a one-tile tool image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/scan_table.h"
#include "display/cutpart/span_fills.h"
#include "display/cutpart/stock_build.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

// A stock image over screen rows 0..39 and columns 0..59 (3 x 2 tiles of 20) in slot 0, and a
// scan table over the same rows.
class SpanFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCutPartSlots();
    // Rect fields run top, left, bottom, right, so this is 40 rows by 60 columns.
    Rect r{0, 0, 40, 60};
    image_ = LayStockGrid(0, &r, 0, &region_);
    ASSERT_NE(image_, nullptr);
    SetStockImage(0, image_);
    SetStockSpanRgn(0, region_);
    ASSERT_TRUE(InitScanTable(table_, r));
  }
  void TearDown() override {
    FreeScanTable(table_);
    DisposeStockImage(0);
    FreeSpanRgns(&region_);
    ResetCutPartSlots();
    // The view record is global and a test sets its zoom, so the defaults are put back for
    // whatever runs next.
    GetDefaultViewRecord(&CurrentView());
  }
  // A quadrilateral facet: corners (x0, y0) (x1, y0) (x1, y1) (x0, y1), depth zl on the left and
  // zr on the right.
  void Quad(double x0, double x1, double y0, double y1, double zl, double zr, int32_t colour) {
    // Clears the previous facet's limits; otherwise its rows and columns would widen this one's
    // spans.
    ResetScanLimits(table_);
    AddScanEdge(table_, {x0, y0, zl}, {x1, y0, zr}, colour, colour, false, false);
    AddScanEdge(table_, {x1, y0, zr}, {x1, y1, zr}, colour, colour, false, false);
    AddScanEdge(table_, {x1, y1, zr}, {x0, y1, zl}, colour, colour, false, false);
    AddScanEdge(table_, {x0, y1, zl}, {x0, y0, zl}, colour, colour, false, false);
  }
  // The default clip limits are the int16 extremes, so nothing is clipped unless a test passes its
  // own.
  void Stock(bool top, int32_t clipLeft = -32768, int32_t clipRight = 32767) {
    FillStockSpans(*image_, table_, clipLeft, clipRight, 3, top, region_, 0);
  }
  // Depths come back as top, bottom pairs, nearest interval first; a count of zero or less becomes
  // an empty vector.
  std::vector<double> At(int v, int h) {
    double values[8];
    const int32_t n = StockIntervalsAt(0, {int16_t(v), int16_t(h)}, 8, values, nullptr);
    return std::vector<double>(values, values + std::max(n, 0));
  }
  CPRImage* image_ = nullptr;
  SpanRgn* region_ = nullptr;
  CPRScanTable table_;
};

// Tile numbers and layer counts in the later tests rest on this split: 40 / 20 = 2 tile rows by 60
// / 20 = 3 tile columns.
TEST_F(SpanFillTest, GridOfTheFixture) {
  EXPECT_EQ(StockSlot(0).tileSize.v, 20);
  EXPECT_EQ(StockSlot(0).tileSize.h, 20);
  EXPECT_EQ(image_->tileCount, 6);
}

TEST_F(SpanFillTest, SpanEndsRoundToTheNearestPixel) {
  // x 10.4 to 13.6 covers columns 10 to 13 on rows 5..7.
  Quad(10.4, 13.6, 5, 8, 100, 100, 3);
  Stock(true);
  for (int h = 8; h < 16; ++h) {
    SCOPED_TRACE(h);
    const bool in = h >= 10 && h <= 13;
    EXPECT_EQ(At(6, h).empty(), !in);
  }
  EXPECT_EQ(SpanAt(*region_, 6).lo, 10);
  EXPECT_EQ(SpanAt(*region_, 6).hi, 14);
  EXPECT_EQ(SpanAt(*region_, 4).lo, 32767);  // untouched row
  // Rounded ends equal: nothing, and the region stays as it was.
  Quad(30.2, 30.4, 5, 8, 100, 100, 3);
  Stock(true);
  EXPECT_TRUE(At(6, 30).empty());
  EXPECT_EQ(SpanAt(*region_, 6).hi, 14);
}

TEST_F(SpanFillTest, TopAndBottomFacesOfABoxMakeOneIntervalAcrossThreeTiles) {
  StockSlot(0).depthScale = 1.0;
  Quad(5, 55, 2, 30, 800, 800, 9);
  Stock(true);
  // The bottom face closes the interval the top face opened, so each tile stays at one layer
  // instead of gaining a second.
  Quad(5, 55, 2, 30, -200, -200, 0);
  Stock(false);
  for (int t = 0; t < 6; ++t) EXPECT_EQ(ImageTile(*image_, t)->layerCount, 1) << t;
  EXPECT_EQ(At(10, 5), (std::vector<double>{800, -200}));
  // Row 29, column 54 is the last pixel covered, as the ends 30 and 55 are exclusive; the next two
  // checks step just outside.
  EXPECT_EQ(At(29, 54), (std::vector<double>{800, -200}));
  EXPECT_TRUE(At(30, 54).empty());
  EXPECT_TRUE(At(10, 55).empty());
  // Volume: 50 x 28 pixels x 1000 depth units at view scale 1.
  CurrentView().zoom = 1.0;
  EXPECT_DOUBLE_EQ(StockVolume(0), 50.0 * 28 * 1000);
}

TEST_F(SpanFillTest, EqualTopsGoToTheNextLayerAndListsStaySortedNearestFirst) {
  Quad(0, 4, 0, 2, 500, 500, 1);
  Stock(true);
  Quad(0, 4, 0, 2, 500, 500, 2);
  Stock(true);
  Quad(0, 4, 0, 2, 900, 900, 3);
  Stock(true);
  Quad(0, 4, 0, 2, 700, 700, 4);
  Stock(true);
  const CPRTile* t = ImageTile(*image_, 0);
  ASSERT_EQ(t->layerCount, 4);
  // The second 500 lands behind the first, 900 then moves both back, and 700 slips in between,
  // which gives colours 3, 4, 1, 2.
  const int16_t want[4] = {900, 700, 500, 500};
  const uint16_t colours[4] = {3, 4, 1, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(LayerDepths(t->topDepths, k)[1], want[k]) << k;
    EXPECT_EQ(LayerColors(t->topColors, k)[1], colours[k]) << k;
  }
}

TEST_F(SpanFillTest, DepthsInterpolateAcrossTheSpanAndLeftClipWritesTheSameValues) {
  // Depth from 0 at x 0 to 4000 at x 40: pixel centre h + 0.5 gives 100 h + 50.
  Quad(0, 40, 3, 4, 0, 4000, 1);
  Stock(true);
  std::vector<int16_t> full;
  for (int h = 0; h < 40; ++h) full.push_back(int16_t(At(3, h)[0]));
  for (int h = 0; h < 39; ++h) EXPECT_NEAR(full[h], 100 * h + 50, 1) << h;
  EXPECT_LE(full[39], 4000);
  // A fresh grid is laid so that the clipped fill does not stack a second layer on the full one.
  DisposeStockImage(0);
  FreeSpanRgns(&region_);
  Rect r{0, 0, 40, 60};
  image_ = LayStockGrid(0, &r, 0, &region_);
  SetStockImage(0, image_);
  Quad(0, 40, 3, 4, 0, 4000, 1);
  Stock(true, 17, 32767);
  EXPECT_TRUE(At(3, 16).empty());
  // Column 17 must still read about 1750: interpolation runs from the facet's real edge at x 0,
  // not from the clip limit.
  for (int h = 17; h < 40; ++h) EXPECT_EQ(int16_t(At(3, h)[0]), full[h]) << h;
  EXPECT_EQ(SpanAt(*region_, 3).lo, 17);
}

TEST_F(SpanFillTest, DepthsBeyondTheInt16RangeSaturate) {
  Quad(0, 4, 0, 2, 40000, 40000, 1);
  Stock(true);
  Quad(0, 4, 0, 2, -50000, -50000, 1);
  Stock(false);
  // The clamp is at 32000, inside the int16 limit of 32767; a plain 16-bit wrap would turn 40000
  // into -25536.
  EXPECT_EQ(LayerDepths(ImageTile(*image_, 0)->topDepths, 0)[0], 32000);
  EXPECT_EQ(LayerDepths(ImageTile(*image_, 0)->bottomDepths, 0)[0], -32000);
}

TEST(ToolSpanFill, ALaterFacetReplacesTheEarlierOne) {
  ResetCutPartSlots();
  CPRImage* img = NewImageArray(1, nullptr);
  img->kind = kImageTool;
  img->bounds = {10, 20, 14, 26};
  img->tileCount = 1;
  img->tiles = NewHandleClear(sizeof(CPRTile));
  // The tool gets its single layer up front, filled with the empty depth, so untouched pixels can
  // be recognised afterwards.
  AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
  SpanRgn* rgn = nullptr;
  NewSpanRgn(&rgn);
  ASSERT_TRUE(InitSpanRgn(10, 13, rgn));
  CPRScanTable table;
  ASSERT_TRUE(InitScanTable(table, img->bounds));
  // The left and right edges alone bound each row's span, so the horizontal sides are left out.
  auto quad = [&](double z, int32_t colour) {
    ResetScanLimits(table);
    AddScanEdge(table, {21, 10, z}, {21, 14, z}, colour, colour, false, false);
    AddScanEdge(table, {25, 10, z}, {25, 14, z}, colour, colour, false, false);
  };
  quad(300, 5);
  FillToolSpans(*img, table, -32768, 32767, 6, false, rgn);
  quad(100, 6);
  // This fill covers the same pixels as the first, and its depth 100 and colour 6 take the place
  // of 300 and 5 in the same layer.
  FillToolSpans(*img, table, -32768, 32767, 6, false, rgn);
  const CPRTile* t = ImageTile(*img, 0);
  // Pixel (row 2, x 22): index 2 x 6 + 2.
  EXPECT_EQ(LayerDepths(t->bottomDepths, 0)[14], 100);
  EXPECT_EQ(LayerColors(t->bottomColors, 0)[14], 6);
  EXPECT_EQ(LayerDepths(t->bottomDepths, 0)[12], kEmptyDepth);  // x 20 outside
  // The fills passed false for the top flag, so the top depths stay empty.
  EXPECT_EQ(LayerDepths(t->topDepths, 0)[14], kEmptyDepth);
  // The region uses screen rows and columns, while the tile index counts from the image's corner:
  // screen row 12 is tile row 2.
  EXPECT_EQ(SpanAt(*rgn, 12).lo, 21);
  EXPECT_EQ(SpanAt(*rgn, 12).hi, 25);
  FreeScanTable(table);
  FreeSpanRgns(&rgn);
  DisposeImages(&img);
}

}  // namespace
