// The span routines of tool stamping on hand-made images: a stock of two 4 x 2 tiles side by
// side over screen pixels (0..3, 0..3), a one-tile tool over the same pixels, and pictures of
// 8 x 8 pixels. Expected pixels are worked out by hand from the cut and display rules.
#include <gtest/gtest.h>

#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/stock_build.h"
#include "display/cutpart/tool_stamping.h"
#include "display/geowindow/geo_ports.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {

constexpr uint32_t kSentinel = 0x123456;
constexpr int kStride = 8;
constexpr uint16_t kStockColour = 10;     // ramp 0
constexpr uint16_t kToolTop = 300;        // ramp 1
constexpr uint16_t kThirdShade = 256 + 2; // the third shade of ramp 1
constexpr uint16_t kThirdShadeOfRamp2 = 512 + 2;

class SpanRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, 8, 8};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
    StockSlot(0).tileSize = {4, 2};
    StockSlot(0).tileArea = 8;
    stock_ = NewImageArray(1, nullptr);
    stock_->kind = kImageStock;
    stock_->bounds = {0, 0, 4, 4};
    stock_->tileCount = 2;
    stock_->tiles = NewHandleClear(2 * sizeof(CPRTile));
    for (int tile = 0; tile < 2; ++tile) {
      AddImageLayer(*stock_, tile, 0, kStockColour, 0);
      int16_t* b = LayerDepths(ImageTile(*stock_, tile)->bottomDepths, 0);
      for (int p = 0; p < 8; ++p) b[p] = -1000;
    }
    SetRowLimits(0);
    tool_ = NewImageArray(1, nullptr);
    tool_->kind = kImageTool;
    tool_->bounds = {0, 0, 4, 4};
    tool_->colorIndex2 = 1;
    tool_->tileCount = 1;
    tool_->tiles = NewHandleClear(sizeof(CPRTile));
    AddImageLayer(*tool_, 0, kEmptyDepth, 0, 0);
    const Handle topColours = ImageTile(*tool_, 0)->topColors;
    const Handle bottomColours = ImageTile(*tool_, 0)->bottomColors;
    ASSERT_NE(topColours, nullptr);
    ASSERT_NE(bottomColours, nullptr);
    NewSpanRgns(1, &region_);
    ASSERT_TRUE(InitSpanRgn(0, 3, region_));
    stockPic_.assign(8 * kStride, kSentinel);
    compPic_.assign(8 * kStride, kSentinel);
  }
  void TearDown() override {
    FreeSpanRgns(&region_);
    DisposeImages(&tool_);
    DisposeImages(&stock_);
    FreeScreenDepth();
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    if (port_) DisposeOffscreenPort(port_);
    QDShutdown();
  }
  // Every stock tile row's limit: the highest top there.
  void SetRowLimits(int16_t value) {
    for (int tile = 0; tile < 2; ++tile) {
      int16_t* l = reinterpret_cast<int16_t*>(*ImageTile(*stock_, tile)->rowLimits);
      for (int r = 0; r < 4; ++r) l[r] = value;
    }
  }
  int16_t& StockTop(int v, int h, int k = 0) {
    return LayerDepths(ImageTile(*stock_, h / 2)->topDepths, k)[v * 2 + h % 2];
  }
  int16_t& StockBottom(int v, int h, int k = 0) {
    return LayerDepths(ImageTile(*stock_, h / 2)->bottomDepths, k)[v * 2 + h % 2];
  }
  uint16_t& StockColour(int v, int h, int k = 0) {
    return LayerColors(ImageTile(*stock_, h / 2)->topColors, k)[v * 2 + h % 2];
  }
  // The tool over pixel (v, h): [bottom, top] with its two colours.
  void ToolAt(int v, int h, int16_t top, int16_t bottom, uint16_t bottomColour) {
    const CPRTile* t = ImageTile(*tool_, 0);
    LayerDepths(t->topDepths, 0)[v * 4 + h] = top;
    LayerDepths(t->bottomDepths, 0)[v * 4 + h] = bottom;
    LayerColors(t->topColors, 0)[v * 4 + h] = kToolTop;
    LayerColors(t->bottomColors, 0)[v * 4 + h] = bottomColour;
  }
  // The tool's row limits: the lowest bottom of each row.
  void ToolRowLimits(int16_t value) {
    int16_t* l = reinterpret_cast<int16_t*>(*ImageTile(*tool_, 0)->rowLimits);
    for (int r = 0; r < 4; ++r) l[r] = value;
  }
  void Row(int v, int lo, int hi) {
    reinterpret_cast<Span*>(*region_->spans)[v - region_->first_row] = {int16_t(lo), int16_t(hi)};
  }
  ToolSpanArgs Args(bool composite, bool drawAll) {
    ToolSpanArgs a;
    a.stockPicture = reinterpret_cast<uint8_t*>(stockPic_.data());
    a.compositePicture = composite ? reinterpret_cast<uint8_t*>(compPic_.data()) : nullptr;
    a.tool = tool_;
    a.stock = stock_;
    a.region = region_;
    a.drawAll = drawAll;
    a.screenIndex = region_->first_row * kStride;
    a.toolIndex = region_->first_row * 4;
    a.stride = kStride;
    a.toolWidth = 4;
    a.depthOffset = 0;
    a.dirty = &dirty_;
    a.slot = 0;
    return a;
  }
  static uint32_t Shade(int32_t colour) { return CutPartPixelWriter().shadeTable[colour]; }

  CGrafPtr port_ = nullptr;
  CPRImage* stock_ = nullptr;
  CPRImage* tool_ = nullptr;
  SpanRgn* region_ = nullptr;
  std::vector<uint32_t> stockPic_;
  std::vector<uint32_t> compPic_;
  Rect dirty_{0, 0, 0, 0};
};

// The remapped cut colour: a bottom colour inside the tool's ramp moves to the same place in
// ramp 2, any other is kept; the plain routines keep it always.
TEST_F(SpanRoutinesTest, HighlightRemapsCutSurfacesIntoRampTwo) {
  struct Case {
    bool highlight;
    uint16_t bottomColour;
    uint16_t expected;
  };
  const Case cases[] = {
      {true, kThirdShade, kThirdShadeOfRamp2},
      {true, 256, 512},        // first shade
      {true, 511, 767},        // last shade
      {true, 5, 5},            // ramp 0: not the tool's ramp
      {true, 512, 512},        // already ramp 2
      {false, kThirdShade, kThirdShade},
  };
  for (const Case& c : cases) {
    StockTop(1, 1) = 0;
    StockBottom(1, 1) = -1000;
    StockColour(1, 1) = kStockColour;
    ToolAt(1, 1, 500, -200, c.bottomColour);
    Row(1, 1, 2);
    ToolRowLimits(-200);
    stockPic_.assign(8 * kStride, kSentinel);
    const ToolSpanArgs a = Args(false, true);
    ASSERT_TRUE(c.highlight ? CutStockHighlight(a) : CutStock(a)) << c.bottomColour;
    EXPECT_EQ(StockTop(1, 1), -200);
    EXPECT_EQ(StockColour(1, 1), c.expected) << c.bottomColour;
    EXPECT_EQ(stockPic_[1 * kStride + 1], Shade(c.expected)) << c.bottomColour;
    EXPECT_EQ(dirty_.top, 1);
    EXPECT_EQ(dirty_.left, 1);
    EXPECT_EQ(dirty_.bottom, 2);
    EXPECT_EQ(dirty_.right, 2);
  }
  // The display variant shows the same remapped penetration colour without cutting.
  StockTop(1, 1) = 0;
  StockColour(1, 1) = kStockColour;
  ToolAt(1, 1, 500, -200, kThirdShade);
  ASSERT_TRUE(ShowCutHighlight(Args(true, true)));
  EXPECT_EQ(compPic_[1 * kStride + 1], Shade(kThirdShadeOfRamp2));
  EXPECT_EQ(StockTop(1, 1), 0);
}

// With draw all false the ghost goes to the pixels whose row + column is odd; the others of the
// composite get the new stock colour, and the stock picture gets it everywhere.
TEST_F(SpanRoutinesTest, TheCheckerboardGhostAlternatesWithTheNewSurface) {
  for (int h = 0; h < 4; ++h) ToolAt(2, h, 500, -200, kThirdShade);
  Row(2, 0, 4);
  ASSERT_TRUE(CutStockGhost(Args(true, false)));
  for (int h = 0; h < 4; ++h) {
    EXPECT_EQ(stockPic_[2 * kStride + h], Shade(kThirdShade)) << h;
    const bool on = (2 + h) % 2 == 1;
    EXPECT_EQ(compPic_[2 * kStride + h], Shade(on ? kToolTop : kThirdShade)) << h;
    EXPECT_EQ(StockTop(2, h), -200);
  }
  EXPECT_EQ(dirty_.left, 0);
  EXPECT_EQ(dirty_.right, 4);
  EXPECT_EQ(dirty_.top, 2);
  EXPECT_EQ(dirty_.bottom, 3);
  // Every other row and column is untouched.
  for (int v = 0; v < 8; ++v)
    for (int h = 0; h < 8; ++h)
      if (v != 2 || h >= 4) {
        ASSERT_EQ(stockPic_[v * kStride + h], kSentinel) << v << "," << h;
        ASSERT_EQ(compPic_[v * kStride + h], kSentinel) << v << "," << h;
      }
}

// The ghost without cutting: on pixels the tool's top, off pixels the penetration colour where
// the tool reaches into material, nothing where it stays above; the stock is unchanged.
TEST_F(SpanRoutinesTest, TheGhostToolShowsPenetrationOnOffPixelsOnly) {
  ToolAt(3, 0, 500, -200, kThirdShade);   // on (3 + 0 odd): reaches in
  ToolAt(3, 1, 500, -200, kThirdShade);   // off: reaches in
  ToolAt(3, 2, -100, -200, kThirdShade);  // on, below the surface: not shown
  ToolAt(3, 3, 500, 100, kThirdShade);    // off, wholly above the stock
  Row(3, 0, 4);
  ASSERT_TRUE(GhostTool(Args(true, false)));
  EXPECT_EQ(compPic_[3 * kStride + 0], Shade(kToolTop));
  EXPECT_EQ(compPic_[3 * kStride + 1], Shade(kThirdShade));
  EXPECT_EQ(compPic_[3 * kStride + 2], kSentinel);
  EXPECT_EQ(compPic_[3 * kStride + 3], kSentinel);
  // Counted as changed wherever the tool's top is at or above the stock: columns 0, 1 and 3.
  EXPECT_EQ(dirty_.left, 0);
  EXPECT_EQ(dirty_.right, 4);
  for (int h = 0; h < 4; ++h) EXPECT_EQ(StockTop(3, h), 0);
  EXPECT_EQ(stockPic_, std::vector<uint32_t>(8 * kStride, kSentinel));
  // No composite picture: the display routines do nothing.
  EXPECT_FALSE(GhostTool(Args(false, false)));
}

// The ghost is depth-tested against the screen depth; a pixel whose test fails keeps its
// composite colour but still counts as cut.
TEST_F(SpanRoutinesTest, TheGhostIsDepthTested) {
  ASSERT_TRUE(AllocScreenDepth());
  ASSERT_TRUE(ClearScreenDepth(nullptr));
  ScreenDepth()[0 * ScreenDepthStride() + 1] = 900;  // nearer than the tool's top
  ToolAt(0, 1, 500, -200, kThirdShade);
  ToolAt(0, 3, 500, -200, kThirdShade);
  Row(0, 1, 4);
  ASSERT_TRUE(CutStockGhost(Args(true, false)));
  EXPECT_EQ(compPic_[1], kSentinel);
  EXPECT_EQ(compPic_[3], Shade(kToolTop));
  EXPECT_EQ(ScreenDepth()[3], 500);
  EXPECT_EQ(ScreenDepth()[1], 900);
  EXPECT_EQ(stockPic_[1], Shade(kThirdShade));
  EXPECT_EQ(StockTop(0, 1), -200);
  EXPECT_EQ(dirty_.left, 1);
  EXPECT_EQ(dirty_.right, 4);
}

// ShowCut: the penetration colour of every pixel where the tool reaches into material, from the
// layers under the tool's bottom; the stock is never changed.
TEST_F(SpanRoutinesTest, ShowCutPaintsThePenetrationColourOfTheLayers) {
  // Pixel (0, 0): one layer cut through its whole depth: 0.
  ToolAt(0, 0, 500, -2000, kThirdShade);
  // Pixel (0, 1): layer 0 [-100, 0], layer 1 [-1000, -500]; bottom -200 lies above layer 1,
  // which is then the visible one: its colour 20.
  ToolAt(0, 1, 500, -200, kThirdShade);
  // Pixel (0, 2): the same layers, bottom -700 inside layer 1: the cut colour.
  ToolAt(0, 2, 500, -700, kThirdShade);
  // Pixel (0, 3): the tool wholly above the stock: not painted.
  ToolAt(0, 3, 500, 10, kThirdShade);
  AddImageLayer(*stock_, 0, kEmptyDepth, 0, 0);
  AddImageLayer(*stock_, 1, kEmptyDepth, 0, 0);
  for (int h : {1, 2}) {
    StockBottom(0, h) = -100;
    StockTop(0, h, 1) = -500;
    StockBottom(0, h, 1) = -1000;
    StockColour(0, h, 1) = 20;
  }
  // Pixel (0, 0) keeps its single layer: only tile 0's second layer is empty there.
  Row(0, 0, 4);
  ToolRowLimits(-2000);
  ASSERT_TRUE(ShowCut(Args(true, true)));
  EXPECT_EQ(compPic_[0], Shade(0));
  EXPECT_EQ(compPic_[1], Shade(20));
  EXPECT_EQ(compPic_[2], Shade(kThirdShade));
  EXPECT_EQ(compPic_[3], kSentinel);
  EXPECT_EQ(dirty_.left, 0);
  EXPECT_EQ(dirty_.right, 3);
  EXPECT_EQ(StockTop(0, 1), 0);
  EXPECT_EQ(StockTop(0, 2, 1), -500);
  EXPECT_EQ(stockPic_, std::vector<uint32_t>(8 * kStride, kSentinel));
}

// Row-limit rejection: when the tool's lowest bottom in the row is not below the highest stock
// top of the tile row, the tile's pixels are skipped.
TEST_F(SpanRoutinesTest, RowLimitsSkipTilesTheToolCannotReach) {
  for (int h = 0; h < 4; ++h) ToolAt(1, h, 500, -200, kThirdShade);
  Row(1, 0, 4);
  // The tool's row limit claims the tool stays above the stock top 0.
  ToolRowLimits(0);
  EXPECT_FALSE(ShowCut(Args(true, true)));
  EXPECT_FALSE(CutStock(Args(true, true)));
  EXPECT_EQ(StockTop(1, 0), 0);
  EXPECT_EQ(compPic_, std::vector<uint32_t>(8 * kStride, kSentinel));
  // Only tile 1's limit is low enough to be reached.
  int16_t* l1 = reinterpret_cast<int16_t*>(*ImageTile(*stock_, 1)->rowLimits);
  l1[1] = 100;
  ASSERT_TRUE(CutStock(Args(true, true)));
  EXPECT_EQ(StockTop(1, 0), 0);
  EXPECT_EQ(StockTop(1, 2), -200);
  EXPECT_EQ(StockTop(1, 3), -200);
  EXPECT_EQ(dirty_.left, 2);
  EXPECT_EQ(dirty_.right, 4);
  // The limit that was the old top is recomputed from the tile row's new tops.
  EXPECT_EQ(l1[1], 100);  // 100 was never a top: kept
}

TEST_F(SpanRoutinesTest, ACutAtTheRowLimitRecomputesIt) {
  ToolAt(2, 2, 500, -200, kThirdShade);
  ToolAt(2, 3, 500, -300, kThirdShade);
  Row(2, 2, 4);
  ToolRowLimits(-300);
  ASSERT_TRUE(CutStock(Args(false, true)));
  EXPECT_EQ(reinterpret_cast<int16_t*>(*ImageTile(*stock_, 1)->rowLimits)[2], -200);
  // Tile 0 of the row was not touched.
  EXPECT_EQ(reinterpret_cast<int16_t*>(*ImageTile(*stock_, 0)->rowLimits)[2], 0);
}

TEST_F(SpanRoutinesTest, AnEmptyRegionReturnsFalse) {
  ToolAt(1, 1, 500, -200, kThirdShade);
  ToolRowLimits(-200);
  EXPECT_FALSE(CutStockGhostHighlight(Args(true, true)));
  EXPECT_FALSE(ShowCut(Args(true, true)));
  EXPECT_EQ(StockTop(1, 1), 0);
}

// DrawToolSpan: the tool's top where no stock lies, every pixel or every other one, depth-tested;
// the dirty rectangle grows by the whole span.
TEST_F(SpanRoutinesTest, DrawToolSpanDrawsTheTopOnTheCheckerboard) {
  for (int h = 0; h < 4; ++h) ToolAt(1, h, 500, -200, kThirdShade);
  const CPRTile* t = ImageTile(*tool_, 0);
  const int16_t* top = LayerDepths(t->topDepths, 0);
  const uint16_t* topc = LayerColors(t->topColors, 0);
  uint8_t* comp = reinterpret_cast<uint8_t*>(compPic_.data());
  bool set = false;
  Rect r{0, 0, 0, 0};
  // Row 1, columns 0..3, checkerboard: 1 + c odd at columns 0 and 2.
  DrawToolSpan(1, 0, 4, 4, kStride, top, topc, comp, 0, false, &set, &r);
  EXPECT_TRUE(set);
  EXPECT_EQ(compPic_[kStride + 0], Shade(kToolTop));
  EXPECT_EQ(compPic_[kStride + 1], kSentinel);
  EXPECT_EQ(compPic_[kStride + 2], Shade(kToolTop));
  EXPECT_EQ(compPic_[kStride + 3], kSentinel);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 2);
  EXPECT_EQ(r.right, 4);
  // Draw all, depth-tested: column 1 loses to a nearer screen depth; the rectangle grows.
  ASSERT_TRUE(AllocScreenDepth());
  ASSERT_TRUE(ClearScreenDepth(nullptr));
  ScreenDepth()[ScreenDepthStride() + 1] = 600;
  DrawToolSpan(1, 1, 3, 4, kStride, top, topc, comp, 50, true, &set, &r);
  EXPECT_EQ(compPic_[kStride + 1], kSentinel);
  EXPECT_EQ(compPic_[kStride + 2], Shade(kToolTop));
  EXPECT_EQ(ScreenDepth()[ScreenDepthStride() + 2], 550);
  EXPECT_EQ(ScreenDepth()[ScreenDepthStride() + 1], 600);
  // A second row extends the rectangle; the flag stays set.
  DrawToolSpan(2, 3, 6, 8, 2 * kStride, top, topc, comp, 0, true, &set, &r);
  EXPECT_EQ(r.bottom, 3);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.left, 0);
  // Checkerboard on row 2 from column 0: the first column visited is 1, where the rectangle
  // starts; a span with no column on the board leaves the rectangle alone.
  bool fresh = false;
  Rect q{0, 0, 0, 0};
  DrawToolSpan(2, 0, 3, 8, 2 * kStride, top, topc, comp, 0, false, &fresh, &q);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(q.left, 1);
  EXPECT_EQ(q.right, 3);
  bool none = false;
  DrawToolSpan(2, 2, 3, 8, 2 * kStride, top, topc, comp, 0, false, &none, &q);
  EXPECT_FALSE(none);
  EXPECT_EQ(q.left, 1);
  // No composite picture: nothing, the flag untouched.
  bool unset = false;
  DrawToolSpan(1, 0, 4, 4, kStride, top, topc, nullptr, 0, true, &unset, &r);
  EXPECT_FALSE(unset);
}

// BlitStockImage paints layer 0's top colours into the window's port; a stock image reaching
// 5 pixels past the port's right edge loses those 5 columns of its last tile column, and the
// part past the bottom edge is dropped.
TEST(BlitStockImage, CutsTheLastTileColumnAtThePortEdge) {
  InitGraf();
  InitWindows();
  ResetCutPartSlots();
  EXPECT_EQ(BlitStockImage(0), 0);
  Rect b{40, 40, 48, 48};
  WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  SetGeoWindowPorts(w, nullptr);
  InitRenderColors();
  RenderPixels px;
  ASSERT_TRUE(ReadRenderPixels(w, &px));
  ASSERT_EQ(px.depth, 32);
  const int stride = px.stride / 4;
  const int width = px.bounds.right - px.bounds.left;
  const int height = px.bounds.bottom - px.bounds.top;
  ASSERT_EQ(width, 8);
  ASSERT_EQ(height, 8);
  uint32_t* base = reinterpret_cast<uint32_t*>(px.base);
  for (int i = 0; i < height * stride; ++i) base[i] = kSentinel;
  EXPECT_EQ(BlitStockImage(0), 0);  // no image yet
  // Two tile columns of 6 from port column 1: columns 1..6 and 7..12, the second reaching 5
  // past the right edge; two tile rows of 5 from port row 2: rows 2..6 and 7..11.
  StockSlot(0).tileSize = {5, 6};
  StockSlot(0).tileArea = 30;
  CPRImage* stock = NewImageArray(1, nullptr);
  stock->kind = kImageStock;
  stock->bounds = {int16_t(px.bounds.top + 2), int16_t(px.bounds.left + 1),
                   int16_t(px.bounds.top + 12), int16_t(px.bounds.left + 13)};
  stock->tileCount = 4;
  stock->tiles = NewHandleClear(4 * sizeof(CPRTile));
  for (int tile = 0; tile < 3; ++tile) {  // tile 3 keeps no layer: skipped
    AddImageLayer(*stock, tile, 0, uint16_t(100 + tile), 0);
    LayerColors(ImageTile(*stock, tile)->topColors, 0)[0] = uint16_t(200 + tile);
  }
  SetStockImage(0, stock);
  EXPECT_EQ(BlitStockImage(0), 1);
  const uint32_t* shade = CutPartPixelWriter().shadeTable;
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < stride; ++h) {
      uint32_t expected = kSentinel;
      if (h < width && v >= 2 && h >= 1) {
        const int tr = (v - 2) / 5;
        const int tc = (h - 1) / 6;
        const int tile = tr * 2 + tc;
        const bool first = (v - 2) % 5 == 0 && (h - 1) % 6 == 0;
        if (tile < 3) expected = shade[first ? 200 + tile : 100 + tile];
      }
      ASSERT_EQ(base[v * stride + h], expected) << v << "," << h;
    }
  DisposeStockImage(0);
  ResetCutPartSlots();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeWindow(w);
  QDShutdown();
}

}  // namespace
