#include <gtest/gtest.h>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_build.h"
#include "display/cutpart/stock_cutting.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

using cutparttest::BoxShape;

// Stock: a box over pixels 10..49 x 10..49 of a 60 x 60 port, depth 0 down to -10000, colour
// 200, in slot 0 (depth scale 10000 per inch, 10 pixels per inch).
class StockCuttingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, 60, 60};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
    CurrentView().zoom = 10;
    StockSlot(0).depthScale = 10000;
    Rect g{0, 0, 60, 60};
    CPRImage* stock = LayStockGrid(0, &g, 181, &stockRegion_);
    ASSERT_NE(stock, nullptr);
    SetStockImage(0, stock);
    SetStockSpanRgn(0, stockRegion_);
    ShapeRecord* s = BoxShape(10, 50, 10, 50, 0, -10000, 200, 0).Build();
    RasterizeFacets(s, 1, *stock, stockRegion_, true, 0);
    ReleaseShapeList(&s);
    ComputeRowLimits(*stock, 0);
    uint32_t* px = reinterpret_cast<uint32_t*>((*port_->portPixMap)->baseAddr);
    stride_ = ((*port_->portPixMap)->rowBytes & 0x3FFF) / 4;
    pixels_ = px;
    for (int i = 0; i < 60 * stride_; ++i) px[i] = 0x123456;
  }
  void TearDown() override {
    for (SpanRgn*& r : toolRegions_) FreeSpanRgns(&r);
    for (CPRImage*& i : tools_) DisposeImages(&i);
    DisposeStockImage(0);
    FreeSpanRgns(&stockRegion_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
  }
  // A placed tool image of a box in screen coordinates, its bottom in colour c.
  int Tool(double x0, double x1, double y0, double y1, double top, double bottom, uint16_t c) {
    ShapeRecord* s = BoxShape(x0, x1, y0, y1, top, bottom, c, c).Build();
    CPRImage* img = NewImageArray(1, nullptr);
    SpanRgn* rgn = nullptr;
    NewSpanRgns(1, &rgn);
    Rect r{int16_t(y0), int16_t(x0), int16_t(y1 + 1), int16_t(x1 + 1)};
    EXPECT_TRUE(InitSpanRgn(r.top, int16_t(r.bottom - 1), rgn));
    img->kind = kImageTool;
    img->bounds = r;
    img->tileCount = 1;
    img->tiles = NewHandleClear(sizeof(CPRTile));
    AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
    RasterizeFacets(s, 1, *img, rgn, true, 0);
    ComputeRowLimits(*img, 0);
    ReleaseShapeList(&s);
    tools_.push_back(img);
    toolRegions_.push_back(rgn);
    return int(tools_.size()) - 1;
  }
  bool Cut(int tool, Rect* rect) { return CutStockWithImages(tools_[tool], toolRegions_[tool], 0, rect); }
  std::vector<double> At(int v, int h) {
    double values[8];
    const int32_t n = StockIntervalsAt(0, {int16_t(v), int16_t(h)}, 8, values, nullptr);
    return std::vector<double>(values, values + std::max(n, 0));
  }
  uint32_t Pixel(int v, int h) const { return pixels_[v * stride_ + h]; }
  uint32_t Shade(int c) const { return CutPartPixelWriter().shadeTable[c]; }

  CGrafPtr port_ = nullptr;
  SpanRgn* stockRegion_ = nullptr;
  std::vector<CPRImage*> tools_;
  std::vector<SpanRgn*> toolRegions_;
  uint32_t* pixels_ = nullptr;
  int stride_ = 0;
};

TEST_F(StockCuttingTest, AToolFromAboveLowersTheSurfaceAndRepaintsItsPixels) {
  const double before = StockVolume(0);
  EXPECT_NEAR(before, 4 * 4 * 1.0, 1e-9);  // 40 x 40 pixels at 10 per inch, 1 inch deep
  const int t = Tool(20, 30, 20, 30, 5000, -2500, 300);
  Rect rect{0, 0, 0, 0};
  ASSERT_TRUE(Cut(t, &rect));
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.left, 20);
  EXPECT_EQ(rect.bottom, 30);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(At(25, 25), (std::vector<double>{-0.25, -1.0}));
  EXPECT_EQ(At(25, 35), (std::vector<double>{0.0, -1.0}));
  EXPECT_EQ(Pixel(25, 25), Shade(300));
  EXPECT_EQ(Pixel(25, 35), 0x123456u);  // beside the cut: untouched
  // 1 x 1 inch cut 0.25 deep.
  EXPECT_NEAR(StockVolume(0), before - 0.25, 1e-9);
  // The tile rows' limits follow the new surface.
  ComputeRowLimits(*GetStockImage(0), 0);
  Rect again;
  EXPECT_FALSE(Cut(t, &again));  // the same cut finds nothing more to remove
}

TEST_F(StockCuttingTest, AToolThroughTheMiddleOfAnIntervalSplitsItAndChangesNoPixel) {
  const int t = Tool(20, 30, 20, 30, -2000, -5000, 300);
  Rect rect{1, 2, 3, 4};
  EXPECT_FALSE(Cut(t, &rect));
  EXPECT_EQ(rect.top, 1);  // not written
  EXPECT_EQ(At(25, 25), (std::vector<double>{0.0, -0.2, -0.5, -1.0}));
  // The lower interval's top takes the tool's colour.
  int32_t tile = 0;
  int32_t pixel = 0;
  ASSERT_TRUE(ImagePixelAt(*GetStockImage(0), 0, 25, 25, &tile, &pixel));
  const CPRTile* st = ImageTile(*GetStockImage(0), tile);
  ASSERT_EQ(st->layerCount, 2);
  EXPECT_EQ(LayerColors(st->topColors, 1)[pixel], 300);
  EXPECT_EQ(LayerColors(st->topColors, 0)[pixel], 200);
  EXPECT_EQ(Pixel(25, 25), 0x123456u);
  EXPECT_NEAR(StockVolume(0), 16.0 - 1.0 * 0.3, 1e-9);
}

TEST_F(StockCuttingTest, RemovingLayerZeroShowsTheDeeperLayersTopColour) {
  // First split the interval (hidden), then cut the upper part away from above.
  const int hidden = Tool(20, 30, 20, 30, -2000, -5000, 300);
  Rect rect;
  EXPECT_FALSE(Cut(hidden, &rect));
  const int above = Tool(22, 28, 22, 28, 1000, -3000, 400);
  ASSERT_TRUE(Cut(above, &rect));
  EXPECT_EQ(At(25, 25), (std::vector<double>{-0.5, -1.0}));
  EXPECT_EQ(Pixel(25, 25), Shade(300));
  // Where the second tool did not reach, the upper interval stays.
  EXPECT_EQ(At(21, 21), (std::vector<double>{0.0, -0.2, -0.5, -1.0}));
  // A tool through everything leaves nothing and paints colour 0.
  const int through = Tool(24, 26, 24, 26, 1000, -20000, 500);
  ASSERT_TRUE(Cut(through, &rect));
  EXPECT_TRUE(At(25, 25).empty());
  EXPECT_EQ(Pixel(25, 25), Shade(0));
}

TEST_F(StockCuttingTest, AToolFacetFarAboveTheSceneSaturatesAndCutsNothing) {
  // Walked depths all above 32767: stored at 32000, the tool then lies above the stock.
  const int t = Tool(20, 30, 20, 30, 45000, 40000, 300);
  const CPRTile* tt = ImageTile(*tools_[t], 0);
  const int w = tools_[t]->bounds.right - tools_[t]->bounds.left;
  EXPECT_EQ(LayerDepths(tt->topDepths, 0)[5 * w + 5], 32000);
  EXPECT_EQ(LayerDepths(tt->bottomDepths, 0)[5 * w + 5], 32000);
  Rect rect;
  EXPECT_FALSE(Cut(t, &rect));
  EXPECT_NEAR(StockVolume(0), 16.0, 1e-9);
  EXPECT_EQ(At(25, 25), (std::vector<double>{0.0, -1.0}));
}

TEST_F(StockCuttingTest, NothingWithoutAStockImage) {
  const int t = Tool(20, 30, 20, 30, 5000, -2500, 300);
  Rect rect;
  EXPECT_FALSE(CutStockWithImages(tools_[t], toolRegions_[t], 5, &rect));
  EXPECT_FALSE(CutStockWithImages(nullptr, toolRegions_[t], 0, &rect));
}

}  // namespace
