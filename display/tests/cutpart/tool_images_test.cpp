/*
 * Builds depth and colour images of small box-shaped tools and checks their size, clipping,
 * trimmed row spans and colour ramps. The tests work through tool slot 3: a shape list is hung on
 * the slot, a build call turns it into an image and a span region, and the trim and recolour tests
 * then edit those two in place. The slots, the ports and the current view are global state, so the
 * fixture sets them up before a test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/tool_images.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/quickdraw.h"

namespace {

using cutparttest::BoxShape;

// A render port of 10 x 10 pixels (area 100) and tool slot 3.
class ToolImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    Rect r{0, 0, 10, 10};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
    InitRenderColors();
  }
  // The ports are cleared before the off-screen port is disposed, so the globals never point at a
  // freed port, and QuickDraw shuts down only after that.
  void TearDown() override {
    DisposeToolImage(3);
    DisposeToolSpans(3);
    ReleaseShapeList(&shapes_);
    ResetCutPartSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    QDShutdown();
    // The trim test changes the zoom of this global view, which would otherwise carry over into
    // later tests.
    GetDefaultViewRecord(&CurrentView());
  }
  // The slot and shapes_ hold the same pointer, and the list is released through shapes_. A test
  // that calls this twice must release the first list beforehand, or its pointer is overwritten
  // and lost.
  void UseShapes(ShapeRecord* shapes) {
    shapes_ = shapes;
    ToolSlot(3).shapes = reinterpret_cast<Ptr>(shapes);
  }
  CGrafPtr port_ = nullptr;
  ShapeRecord* shapes_ = nullptr;
};

TEST_F(ToolImageTest, AToolOfTwiceThePortAreaIsBuiltWholeAndOnePixelMoreIsAbandoned) {
  // Box x 0..19, y 0..9: rect 20 x 10 = 200 = 2 x 100.
  UseShapes(BoxShape(0, 19, 0, 9, 500, -500, 0, 7).Build());
  EXPECT_FALSE(ToolImageTooLarge(shapes_));
  BuildToolImages(3, 0);
  CPRImage* img = GetToolImage(3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->kind, kImageTool);
  EXPECT_EQ(img->bounds.right, 20);
  const CPRTile* t = ImageTile(*img, 0);
  ASSERT_NE(t, nullptr);
  // The off-screen port exists: tool images keep top colours too.
  EXPECT_NE(Handle(t->topColors), nullptr);
  // Layers are read row by row: 5 * 20 + 5 is row 5, column 5 of the 20-pixel-wide image.
  EXPECT_EQ(LayerDepths(t->topDepths, 0)[5 * 20 + 5], 500);
  EXPECT_EQ(LayerDepths(t->bottomDepths, 0)[5 * 20 + 5], -500);
  EXPECT_EQ(LayerColors(t->bottomColors, 0)[5 * 20 + 5], 7);
  ReleaseShapeList(&shapes_);
  UseShapes(BoxShape(0, 20, 0, 9, 500, -500).Build());  // 21 x 10
  EXPECT_TRUE(ToolImageTooLarge(shapes_));
  bool thrown = false;
  try {
    BuildToolImages(3, 0);
  } catch (const RenderRecovery& e) {
    thrown = true;
    EXPECT_EQ(e.point(), 1);
  }
  EXPECT_TRUE(thrown);
  // The image left in the slot by the first build is gone too, so a failed build leaves no stale
  // tool behind.
  EXPECT_EQ(GetToolImage(3), nullptr);
}

TEST_F(ToolImageTest, AHolderShapeGivesAKindFourImage) {
  UseShapes(BoxShape(0, 4, 0, 4, 500, -500).Build(0, 1));
  BuildToolImages(3, 0);
  ASSERT_NE(GetToolImage(3), nullptr);
  EXPECT_EQ(GetToolImage(3)->kind, kImageHolder);
}

TEST_F(ToolImageTest, AToolHalfOutsideTheWindowGetsClippedImages) {
  // Tool box -3..3 around its position; placed at (1, 5) its left part lies outside the port.
  UseShapes(BoxShape(-3, 3, -3, 3, 500, -500).Build());
  bool inside = true;
  BuildClippedToolImages(3, 0, 1, 5, &inside);
  EXPECT_FALSE(inside);
  CPRImage* img = GetToolImage(3);
  ASSERT_NE(img, nullptr);
  // The tool's left edge falls at pixel 1 - 3 = -2, so clipping at pixel 0 leaves 0 - 1 = -1. The
  // right bound is exclusive: 3 + 1 = 4.
  EXPECT_EQ(img->bounds.left, -1);  // port left 0 in tool coordinates
  EXPECT_EQ(img->bounds.right, 4);
  BuildClippedToolImages(3, 0, 5, 5, &inside);
  EXPECT_TRUE(inside);
  EXPECT_EQ(GetToolImage(3)->bounds.left, -3);
  // Wholly outside: no tiles, empty region.
  BuildClippedToolImages(3, 0, 100, 100, &inside);
  EXPECT_FALSE(inside);
  EXPECT_EQ(GetToolImage(3)->tiles, nullptr);
  EXPECT_LT(ToolSlot(3).spans[0].last_row, ToolSlot(3).spans[0].first_row);
}

TEST_F(ToolImageTest, TrimKeepsOnlySolidPixels) {
  UseShapes(BoxShape(0, 8, 0, 4, 500, -500).Build());
  BuildToolImages(3, 0);
  CPRImage* img = GetToolImage(3);
  SpanRgn* rgn = ToolSlot(3).spans;
  CPRTile* t = ImageTile(*img, 0);
  const int w = img->bounds.right - img->bounds.left;
  // Row 2: columns 0 and 1 thinner than half a pixel (depth scale 100, view scale 10: b = 5).
  LayerDepths(t->topDepths, 0)[2 * w + 0] = 2;
  LayerDepths(t->bottomDepths, 0)[2 * w + 0] = 0;
  LayerDepths(t->topDepths, 0)[2 * w + 1] = kEmptyDepth;
  LayerDepths(t->topDepths, 0)[2 * w + 7] = 4;
  LayerDepths(t->bottomDepths, 0)[2 * w + 7] = 0;
  StockSlot(0).depthScale = 100;
  CurrentView().zoom = 10;
  EXPECT_EQ(SpanAt(*rgn, 2).lo, 0);
  EXPECT_EQ(SpanAt(*rgn, 2).hi, 8);
  // With false, the thin column 0 still counts and stops the trim, so the empty column 1 behind it
  // stays inside the span.
  TrimToolSpans(rgn, img, 0, false);
  EXPECT_EQ(SpanAt(*rgn, 2).lo, 0);  // thin but present
  EXPECT_EQ(SpanAt(*rgn, 2).hi, 8);
  TrimToolSpans(rgn, img, 0, true);
  EXPECT_EQ(SpanAt(*rgn, 2).lo, 2);
  // Column 7 is 4 thick, below 5, and dropping it takes hi from 8 to 7: hi is one past the last
  // kept column.
  EXPECT_EQ(SpanAt(*rgn, 2).hi, 7);
  EXPECT_EQ(SpanAt(*rgn, 1).lo, 0);
}

TEST_F(ToolImageTest, RecolourMovesColoursBetweenRampsOnly) {
  // Top colours in ramp 0 (0..255) and bottom colours in ramp 0 too; one bottom colour outside.
  UseShapes(BoxShape(0, 4, 0, 4, 500, -500, 10, 20).Build(0));
  BuildToolImages(3, 0);
  CPRImage* img = GetToolImage(3);
  SpanRgn* rgn = ToolSlot(3).spans;
  CPRTile* t = ImageTile(*img, 0);
  const int w = img->bounds.right - img->bounds.left;
  // Ramps are 256 entries long, so 900 lies outside ramp 0 and must survive the recolouring.
  LayerColors(t->bottomColors, 0)[1 * w + 1] = 900;
  RecolourToolImages(img, rgn, 0, 0);  // the same slots: nothing
  EXPECT_EQ(LayerColors(t->topColors, 0)[w + 2], 10);
  // The third argument picks the ramp for top colours and the fourth for bottom colours: 10
  // becomes 2 * 256 + 10 = 522, and 20 becomes 256 + 20 = 276.
  RecolourToolImages(img, rgn, 2, 1);
  EXPECT_EQ(img->colorIndex, 2);
  EXPECT_EQ(img->colorIndex2, 1);
  EXPECT_EQ(LayerColors(t->topColors, 0)[w + 2], 512 + 10);
  EXPECT_EQ(LayerColors(t->bottomColors, 0)[w + 2], 256 + 20);
  EXPECT_EQ(LayerColors(t->bottomColors, 0)[w + 1], 900);
}

}  // namespace
