#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_build.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_stamping.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"

namespace {

using cutparttest::BoxShape;
using cutparttest::ShapeBuilder;

constexpr double kPi = 3.14159265358979323846;

// A flat end mill as a revolved shape: the top and bottom discs of a cylinder of radius r pixels
// (64 meridians) from depth 0 up to length, in tool coordinates around the tool position.
ShapeBuilder EndMill(double r, double length, uint16_t topColour, uint16_t bottomColour) {
  ShapeBuilder b;
  constexpr int kSides = 64;
  std::vector<uint32_t> top;
  std::vector<uint32_t> bottom;
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * kPi * i / kSides;
    b.points.push_back({r * std::cos(a), r * std::sin(a), length});
    top.push_back(uint32_t(i));
  }
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * kPi * i / kSides;
    b.points.push_back({r * std::cos(a), r * std::sin(a), 0});
    bottom.push_back(uint32_t(kSides + kSides - 1 - i));
  }
  b.polys = {{top, true, true, topColour}, {bottom, false, true, bottomColour}};
  return b;
}

// The stock: a box 2 x 2 x 1 inch (z from -1 to 0) at 100 pixels per inch in a 400 x 400
// off-screen port, top view: x 100..300 and y 100..300 pixels, depth 10000 units per inch.
class StampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, 400, 400};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
    CurrentView().zoom = 100;
    StockSlot(0).depthScale = 10000;
    StockSlot(0).depthOffset = 0;
    Rect g{100, 100, 300, 300};
    CPRImage* stock = LayStockGrid(0, &g, 181, &stockRegion_);
    ASSERT_NE(stock, nullptr);
    SetStockImage(0, stock);
    SetStockSpanRgn(0, stockRegion_);
    ShapeRecord* s = BoxShape(100, 300, 100, 300, 0, -10000, 100, 0).Build();
    RasterizeFacets(s, 1, *stock, stockRegion_, true, 0);
    ReleaseShapeList(&s);
    FillImageGaps(*stock, 200 / StockSlot(0).tileSize.h, 0);
    ComputeRowLimits(*stock, 0);
  }
  void TearDown() override {
    DisposeToolImage(1);
    DisposeToolSpans(1);
    ReleaseShapeList(&tool_);
    DisposeStockImage(0);
    FreeSpanRgns(&stockRegion_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    if (port_) DisposeOffscreenPort(port_);
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
  }
  void UseTool(ShapeRecord* shapes) {
    tool_ = shapes;
    ToolSlot(1).shapes = reinterpret_cast<Ptr>(shapes);
  }
  std::vector<double> At(int v, int h) {
    double values[8];
    const int32_t n = StockIntervalsAt(0, {int16_t(v), int16_t(h)}, 8, values, nullptr);
    return std::vector<double>(values, values + std::max(n, 0));
  }
  CGrafPtr port_ = nullptr;
  SpanRgn* stockRegion_ = nullptr;
  ShapeRecord* tool_ = nullptr;
};

TEST_F(StampTest, AnEndMillAlongALineRemovesTheSlotVolume) {
  EXPECT_NEAR(StockVolume(0), 4.0, 1e-9);
  UseTool(EndMill(25, 10000, 600, 300).Build(1));
  BuildToolImages(1, 0);
  ASSERT_NE(GetToolImage(1), nullptr);
  TrimToolSpans(ToolSlot(1).spans, GetToolImage(1), 0, true);
  uint32_t* px = reinterpret_cast<uint32_t*>((*port_->portPixMap)->baseAddr);
  const int stride = ((*port_->portPixMap)->rowBytes & 0x3FFF) / 4;
  for (int i = 0; i < 400 * stride; ++i) px[i] = 0x123456;
  // From (0.5, 1) to (1.5, 1) inch at z -0.25: pixels x 150..250 on row 200.
  int changedCount = 0;
  for (int x = 150; x <= 250; ++x) {
    Rect r;
    if (StampTool({double(x), 200, -2500}, 0, false, true, 0, 1, &r)) ++changedCount;
  }
  const double removed = 4.0 - StockVolume(0);
  const double expected = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(removed, expected, 0.02 * expected);
  // Every step cuts new material at its leading edge.
  EXPECT_EQ(changedCount, 101);
  const std::vector<double> centre = At(200, 200);
  ASSERT_EQ(centre.size(), 2u);
  EXPECT_NEAR(centre[0], -0.25, 1.0 / 10000);
  EXPECT_NEAR(centre[1], -1.0, 1.0 / 10000);
  const std::vector<double> beside = At(240, 200);
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_NEAR(beside[0], 0.0, 1.0 / 10000);
  EXPECT_NEAR(beside[1], -1.0, 1.0 / 10000);
  // The cut floor carries the tool's bottom colour.
  int32_t tile = 0;
  int32_t pixel = 0;
  ASSERT_TRUE(ImagePixelAt(*GetStockImage(0), 0, 200, 200, &tile, &pixel));
  EXPECT_EQ(LayerColors(ImageTile(*GetStockImage(0), tile)->topColors, 0)[pixel], 300);
  // The off-screen picture: the slot (pixel centres within the cutter's radius of the path,
  // less a pixel for the polygon's edge) in the tool's cut colour, everything farther away
  // untouched.
  const uint32_t cut = CutPartPixelWriter().shadeTable[300];
  int inSlot = 0;
  for (int v = 0; v < 400; ++v)
    for (int h = 0; h < 400; ++h) {
      const double cx = std::clamp(h + 0.5, 150.0, 250.0);
      const double dist = std::hypot(h + 0.5 - cx, v + 0.5 - 200.0);
      if (dist < 24) {
        ++inSlot;
        ASSERT_EQ(px[v * stride + h], cut) << v << "," << h;
      } else if (dist > 26) {
        ASSERT_EQ(px[v * stride + h], 0x123456u) << v << "," << h;
      }
    }
  EXPECT_GT(inSlot, 100 * 48);
}

// The whole picture of the slot: the port first gets the stock's top colours where the stock
// image lies (the background elsewhere), then the cut along the line. Checked against the slot
// outline pixel by pixel, then against its golden with no tolerance at all; KV_UPDATE_GOLDENS=1
// rewrites the golden (only ever by hand, after the outline checks pass).
TEST_F(StampTest, TheSlotPictureMatchesItsGoldenExactly) {
  UseTool(EndMill(25, 10000, 600, 300).Build(1));
  BuildToolImages(1, 0);
  ASSERT_NE(GetToolImage(1), nullptr);
  TrimToolSpans(ToolSlot(1).spans, GetToolImage(1), 0, true);
  uint32_t* px = reinterpret_cast<uint32_t*>((*port_->portPixMap)->baseAddr);
  const int stride = ((*port_->portPixMap)->rowBytes & 0x3FFF) / 4;
  const uint32_t* shade = CutPartPixelWriter().shadeTable;
  const CPRImage& stock = *GetStockImage(0);
  for (int v = 0; v < 400; ++v)
    for (int h = 0; h < 400; ++h) {
      int32_t tile = 0;
      int32_t pixel = 0;
      px[v * stride + h] = ImagePixelAt(stock, 0, v, h, &tile, &pixel)
                               ? shade[LayerColors(ImageTile(stock, tile)->topColors, 0)[pixel]]
                               : 0x123456u;
    }
  for (int x = 150; x <= 250; ++x) {
    Rect r;
    StampTool({double(x), 200, -2500}, 0, false, true, 0, 1, &r);
  }
  const uint32_t cut = shade[300];
  const uint32_t top = shade[100];
  ASSERT_NE(cut, top);
  ASSERT_NE(top, 0x123456u);
  int inSlot = 0;
  int onStock = 0;
  for (int v = 0; v < 400; ++v)
    for (int h = 0; h < 400; ++h) {
      const uint32_t got = px[v * stride + h];
      const bool inStock = v >= 100 && v < 300 && h >= 100 && h < 300;
      const double cx = std::clamp(h + 0.5, 150.0, 250.0);
      const double dist = std::hypot(h + 0.5 - cx, v + 0.5 - 200.0);
      if (!inStock) {
        ASSERT_EQ(got, 0x123456u) << v << "," << h;  // the background is untouched
      } else if (dist < 24) {
        ++inSlot;
        ASSERT_EQ(got, cut) << v << "," << h;
      } else if (dist > 26) {
        ++onStock;
        ASSERT_EQ(got, top) << v << "," << h;
      } else {
        ASSERT_TRUE(got == cut || got == top) << v << "," << h;  // the cutter's rim
      }
    }
  EXPECT_GT(inSlot, 100 * 48);
  EXPECT_GT(onStock, 200 * 200 - 150 * 52);
  const std::string differs = kvimage::CompareWithGolden(kvimage::FromPort(port_),
                                                         "cutpart_slot_400x400.png", {0, 0.0});
  EXPECT_TRUE(differs.empty()) << differs;
}

TEST_F(StampTest, ShowingCutsAndPaintsTheCompositeWithTheToolAndTheNewSurface) {
  UseTool(EndMill(25, 10000, 600, 300).Build(1));
  BuildToolImages(1, 0);
  uint32_t* px = reinterpret_cast<uint32_t*>((*port_->portPixMap)->baseAddr);
  const int stride = ((*port_->portPixMap)->rowBytes & 0x3FFF) / 4;
  for (int i = 0; i < 400 * stride; ++i) px[i] = 0x123456;
  Rect r{0, 0, 0, 0};
  ASSERT_TRUE(StampTool({200, 200, -2500}, 0, true, true, 0, 1, &r));
  // The ghost (draw all) shows the tool's top over the cut.
  EXPECT_EQ(px[200 * stride + 200], CutPartPixelWriter().shadeTable[600]);
  EXPECT_EQ(px[200 * stride + 240], 0x123456u);  // beside the tool: untouched
  EXPECT_LE(r.left, 176);
  EXPECT_GE(r.right, 224);
  EXPECT_NEAR(At(200, 200)[0], -0.25, 1.0 / 10000);
  // The stamp of kind 1 at the same place only shows: the stock stays as it is.
  const double v = StockVolume(0);
  EXPECT_TRUE(StampTool({200, 200, -5000}, 1, true, true, 0, 1, &r));
  EXPECT_DOUBLE_EQ(StockVolume(0), v);
}

TEST_F(StampTest, KindTwoWithoutAnOffscreenPortDoesNothing) {
  UseTool(EndMill(25, 10000, 600, 300).Build(1));
  BuildToolImages(1, 0);
  SetGeoWindowPorts(nullptr, nullptr);
  Rect r{1, 1, 1, 1};
  EXPECT_FALSE(StampTool({200, 200, -2500}, 2, true, true, 0, 1, &r));
  EXPECT_EQ(r.top, 1);
  EXPECT_NEAR(StockVolume(0), 4.0, 1e-9);
}

TEST_F(StampTest, WithoutWholeImagesEachStampBuildsClippedOnesAndDropsThemWhenCut) {
  // Half outside the port on the left: images for the position, disposed after the stamp.
  UseTool(EndMill(25, 10000, 600, 300).Build(1));
  ASSERT_EQ(GetToolImage(1), nullptr);
  Rect r;
  StampTool({10, 200, -2500}, 0, true, true, 0, 1, &r);
  EXPECT_EQ(GetToolImage(1), nullptr);
  // Inside: the built images stay for the next stamp.
  StampTool({200, 200, -2500}, 0, false, true, 0, 1, &r);
  EXPECT_NE(GetToolImage(1), nullptr);
  EXPECT_NEAR(At(200, 200)[0], -0.25, 1.0 / 10000);
}

}  // namespace

namespace {

TEST(StampEightBit, APalettePortGetsPaletteIndicesFromTheIndexWriter) {
  InitGraf();
  ResetCutPartSlots();
  Rect r{0, 0, 100, 100};
  CGrafPtr port = NewOffscreenPort(&r, 8);
  ASSERT_NE(port, nullptr);
  SetGeoWindowPorts(nullptr, port);
  InitRenderColors();
  ASSERT_EQ(CutPartPixelWriter().writer, &WriteIndexPixel);
  CurrentView().zoom = 10;
  StockSlot(0).depthScale = 1000;
  Rect g{10, 10, 90, 90};
  SpanRgn* region = nullptr;
  CPRImage* stock = LayStockGrid(0, &g, 181, &region);
  ASSERT_NE(stock, nullptr);
  SetStockImage(0, stock);
  SetStockSpanRgn(0, region);
  // Stock in palette ramp 0 (index 20), tool cut surfaces in ramp 1 (index 70).
  ShapeRecord* s = BoxShape(10, 90, 10, 90, 0, -1000, 20, 0).Build();
  RasterizeFacets(s, 1, *stock, region, true, 0);
  ReleaseShapeList(&s);
  ComputeRowLimits(*stock, 0);
  ShapeRecord* tool = EndMill(10, 1000, 300, 70).Build(1);
  ToolSlot(1).shapes = reinterpret_cast<Ptr>(tool);
  BuildToolImages(1, 0);
  uint8_t* px = reinterpret_cast<uint8_t*>((*port->portPixMap)->baseAddr);
  const int stride = (*port->portPixMap)->rowBytes & 0x3FFF;
  std::fill(px, px + 100 * stride, uint8_t(5));
  Rect changed;
  ASSERT_TRUE(StampTool({50, 50, -300}, 0, false, true, 0, 1, &changed));
  EXPECT_EQ(px[50 * stride + 50], 70);
  EXPECT_EQ(px[50 * stride + 75], 5);  // outside the cutter
  DisposeToolImage(1);
  DisposeToolSpans(1);
  ReleaseShapeList(&tool);
  DisposeStockImage(0);
  FreeSpanRgns(&region);
  ResetCutPartSlots();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeOffscreenPort(port);
  QDShutdown();
  GetDefaultViewRecord(&CurrentView());
}

}  // namespace
