/*
 * These tests check tiled, layered depth images: how layers are added, filled in, pruned, copied,
 * normalised and measured, and how the slots owning them behave. The fixture builds an image whose
 * tiles start without layers and hands it to a stock slot; tests then add layers and write pixels
 * straight into the depth and colour lists. Readers such as StockIntervalsAt and StockVolume reach
 * the image through its slot, so the slot's depth scale and offset matter as much as the pixels.
 * The last test runs out of memory on purpose and checks that the image can still be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

// A small hand-made image: tilesAcross x tilesDown tiles of rows x cols pixels, no layers.
class DepthImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCutPartSlots(); }
  void TearDown() override {
    // The limit is lifted first, because a failed assertion can end a test while it is still set
    // and later tests would inherit the shortage.
    SetApplLimit(0);
    for (int32_t s = 0; s < kStockSlots; ++s) DisposeStockImage(s);
    for (int32_t s = 0; s < kToolSlots; ++s) DisposeToolImage(s);
    ResetCutPartSlots();
    GetDefaultViewRecord(&CurrentView());
  }

  // A stock image takes its tile size from the slot, so the slot is filled in before any layer is
  // added. Rows 3, columns 4, 2 across and 1 down give bounds 3 high and 8 wide, with two tiles of
  // 12 pixels. The cleared tile block means zero layers and null lists everywhere. The slot owns
  // the returned image, and TearDown disposes it.
  static CPRImage* MakeStock(int32_t slot, int16_t rows, int16_t cols, int32_t across,
                             int32_t down) {
    StockSlotState& s = StockSlot(slot);
    s.tileSize = {rows, cols};
    s.tileArea = rows * cols;
    CPRImage* images = NewImageArray(1, nullptr);
    images->kind = kImageStock;
    images->bounds = {0, 0, int16_t(rows * down), int16_t(cols * across)};
    images->tileCount = across * down;
    images->tiles = NewHandleClear(Size(sizeof(CPRTile)) * images->tileCount);
    SetStockImage(slot, images);
    return images;
  }

  // Writes one pixel of layer k, adding empty layers until that layer exists. With 2 x 2 tiles,
  // row 1 and column 3 lie in tile 1 at pixel 1 * 2 + 1 = 3. A failed assertion here leaves only
  // this helper, not the calling test.
  static void SetPixel(CPRImage& image, int32_t slot, int v, int h, int k, int16_t top,
                       int16_t bottom, uint16_t colour) {
    int32_t t = 0;
    int32_t p = 0;
    ASSERT_TRUE(ImagePixelAt(image, slot, v, h, &t, &p));
    CPRTile* tile = ImageTile(image, t);
    while (tile->layerCount <= k) {
      AddImageLayer(image, t, kEmptyDepth, 0, slot);
      // The tile is looked up again after each added layer, so no pointer into the tile block is
      // kept across an allocation.
      tile = ImageTile(image, t);
    }
    LayerDepths(tile->topDepths, k)[p] = top;
    LayerDepths(tile->bottomDepths, k)[p] = bottom;
    LayerColors(tile->topColors, k)[p] = colour;
  }
};

// Valid stock slots are 0 to 31 and tool slots 0 to 63. The last valid slot of each kind is filled
// so that an out-of-range dispose touching a neighbour would show.
TEST_F(DepthImageTest, SlotsOutOfRangeYieldNullAndDisposeDoesNothing) {
  MakeStock(31, 2, 2, 1, 1);
  EXPECT_NE(GetStockImage(31), nullptr);
  EXPECT_EQ(GetStockImage(32), nullptr);
  EXPECT_EQ(GetStockImage(-1), nullptr);
  EXPECT_EQ(GetToolImage(64), nullptr);
  CPRImage* tool = NewImageArray(2, nullptr);
  SetToolImage(63, tool);
  EXPECT_EQ(GetToolImage(63), tool);
  DisposeStockImage(32);
  DisposeToolImage(64);
  EXPECT_NE(GetStockImage(31), nullptr);
  EXPECT_EQ(GetToolImage(63), tool);
  DisposeToolImage(63);
  EXPECT_EQ(GetToolImage(63), nullptr);
}

TEST_F(DepthImageTest, NewLayerIsEmptyAndOnlyTheFirstCreatesRowLimits) {
  CPRImage* img = MakeStock(0, 3, 4, 2, 1);
  AddImageLayer(*img, 1, kEmptyDepth, 0, 0);
  CPRTile* tile = ImageTile(*img, 1);
  EXPECT_EQ(tile->layerCount, 1);
  ASSERT_NE(tile->rowLimits, nullptr);
  // Row limits hold one 16-bit value per pixel row of the tile, shared by its layers; that is why
  // the second layer must keep the same handle.
  EXPECT_EQ(GetHandleSize(tile->rowLimits), 3 * 2);
  EXPECT_EQ(Handle(tile->bottomColors), nullptr);  // a stock image keeps top colours only
  const Handle limits = tile->rowLimits;
  AddImageLayer(*img, 1, kEmptyDepth, 0, 0);
  tile = ImageTile(*img, 1);
  EXPECT_EQ(tile->layerCount, 2);
  EXPECT_EQ(Handle(tile->rowLimits), limits);
  for (int k = 0; k < 2; ++k) {
    // The depth list is a handle to a list of handles, one per layer, and each layer holds 3 * 4
    // pixels of two bytes.
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle*>(*tile->topDepths)[k]), 12 * 2);
    for (int p = 0; p < 12; ++p) {
      EXPECT_EQ(LayerDepths(tile->topDepths, k)[p], kEmptyDepth);
      EXPECT_EQ(LayerDepths(tile->bottomDepths, k)[p], kEmptyDepth);
      EXPECT_EQ(LayerColors(tile->topColors, k)[p], 0);
    }
  }
  EXPECT_EQ(ImageTile(*img, 0)->layerCount, 0);
  // The allocation journal must be empty again once a layer has been added successfully.
  EXPECT_EQ(GetImageAllocJournal().count, 0);
}

TEST_F(DepthImageTest, ColourListsFollowTheKind) {
  struct Case {
    int32_t kind;
    bool top;
    bool bottom;
  } cases[] = {{kImageSwept, false, true}, {kImageSweptTop, true, true},
               {kImageTool, false, true}, {kImageHolder, false, true}};  // no render port here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CPRImage* img = NewImageArray(1, nullptr);
    img->kind = c.kind;
    // Top 10, left 20, bottom 13 and right 25 make one tile of 3 rows and 5 columns, hence 15
    // depths and 3 row limits below. No slot tile size is set for these kinds.
    img->bounds = {10, 20, 13, 25};
    img->tileCount = 1;
    img->tiles = NewHandleClear(sizeof(CPRTile));
    AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
    const CPRTile* t = ImageTile(*img, 0);
    EXPECT_EQ(t->topColors != nullptr, c.top);
    EXPECT_EQ(t->bottomColors != nullptr, c.bottom);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle*>(*t->topDepths)[0]), 15 * 2);
    EXPECT_EQ(GetHandleSize(t->rowLimits), 3 * 2);
    DisposeImages(&img);
  }
}

TEST_F(DepthImageTest, FillImageGapsFillsOnlyBetweenTheOuterTilesWithMaterial) {
  CPRImage* img = MakeStock(0, 2, 2, 8, 2);
  // Row 0: material in tiles 2 and 6, tile 4 already has a layer. Row 1: only tile 8 + 3.
  for (int t : {2, 4, 6, 11}) AddImageLayer(*img, t, kEmptyDepth, 0, 0);
  // The second argument is the number of tiles in a row. In row 0 the outer tiles with layers are
  // 2 and 6, so 3 and 5 gain a layer while 4 keeps its single one. Row 1 has only tile 11, so
  // nothing lies between two ends.
  FillImageGaps(*img, 8, 0);
  const int expected[16] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  for (int t = 0; t < 16; ++t) EXPECT_EQ(ImageTile(*img, t)->layerCount, expected[t]) << t;
}

TEST_F(DepthImageTest, PruneKeepsLayerZeroAndRemovesAdjacentEmptyLayersAtOnce) {
  CPRImage* img = MakeStock(0, 2, 2, 1, 1);
  // Layers 0 (colourless), 1 and 2 colourless, 3 coloured.
  for (int k = 0; k < 4; ++k) AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
  CPRTile* tile = ImageTile(*img, 0);
  // A nonzero colour is what keeps a layer above layer 0. The depth set with it shows that both
  // lists move together when layer 3 drops to index 1.
  LayerColors(tile->topColors, 3)[2] = 7;
  LayerDepths(tile->topDepths, 3)[2] = 500;
  EXPECT_TRUE(PruneImageLayers(*img, 0));
  tile = ImageTile(*img, 0);
  ASSERT_EQ(tile->layerCount, 2);
  EXPECT_EQ(LayerColors(tile->topColors, 1)[2], 7);
  EXPECT_EQ(LayerDepths(tile->topDepths, 1)[2], 500);
  // The result tells whether anything was removed, so a second pass over the pruned tile returns
  // false.
  EXPECT_FALSE(PruneImageLayers(*img, 0));
  EXPECT_EQ(ImageTile(*img, 0)->layerCount, 2);
}

TEST_F(DepthImageTest, IntervalsComeNearestFirstAndStopAtTheCapacity) {
  CPRImage* img = MakeStock(2, 2, 2, 2, 1);
  StockSlot(2).depthScale = 100.0;
  StockSlot(2).depthOffset = 50.0;
  // Pixel (1, 3): tile 1, pixel 3. The far interval is in layer 0, the near one in layer 1.
  SetPixel(*img, 2, 1, 3, 0, 150, 50, 1);      // view depths 1 .. 0
  SetPixel(*img, 2, 1, 3, 1, 450, 250, 1);     // 4 .. 2
  double v[4] = {9, 9, 9, 9};
  int32_t total = 0;
  // Depths come back as (stored - 50) / 100, so 450 gives 4. The capacity counts single depths,
  // not pairs: with room for 3, the far interval's top is written and its bottom dropped, while
  // the total still reports all 4.
  EXPECT_EQ(StockIntervalsAt(2, {1, 3}, 3, v, &total), 3);
  EXPECT_EQ(total, 4);
  EXPECT_DOUBLE_EQ(v[0], 4.0);
  EXPECT_DOUBLE_EQ(v[1], 2.0);
  EXPECT_DOUBLE_EQ(v[2], 1.0);
  EXPECT_EQ(v[3], 9);
  EXPECT_EQ(StockIntervalsAt(2, {1, 3}, 10, v, nullptr), 4);
  EXPECT_DOUBLE_EQ(v[3], 0.0);
  EXPECT_EQ(StockIntervalsAt(2, {2, 3}, 4, v, &total), -1);  // below the bounds
  EXPECT_EQ(StockIntervalsAt(3, {0, 0}, 4, v, &total), -1);  // no image
  EXPECT_EQ(StockIntervalsAt(2, {0, 0}, 4, v, &total), 0);   // tile 0 has no layer
  EXPECT_EQ(total, 0);
}

// The summed depths are divided by the zoom squared, for the pixel area, and by the depth scale.
// Here (80 + 40) / 400 gives 0.3, and a slot without an image gives 0.
TEST_F(DepthImageTest, VolumeCountsOnlyRealIntervals) {
  CurrentView().zoom = 10.0;
  CPRImage* img = MakeStock(0, 2, 2, 2, 1);
  StockSlot(0).depthScale = 4.0;
  SetPixel(*img, 0, 0, 0, 0, 100, 20, 1);           // 80
  SetPixel(*img, 0, 1, 3, 0, 10, -30, 1);           // 40
  SetPixel(*img, 0, 1, 3, 1, 300, 300, 1);          // bottom not below top: 0
  SetPixel(*img, 0, 0, 1, 0, kEmptyDepth, -500, 1); // empty top: 0
  // f = 1 / (10^2 x 4)
  EXPECT_DOUBLE_EQ(StockVolume(0), 120.0 / 400.0);
  EXPECT_EQ(StockVolume(5), 0.0);
}

TEST_F(DepthImageTest, CopiesShareNoHandleWithTheSource) {
  CPRImage* img = MakeStock(0, 2, 2, 2, 1);
  SetPixel(*img, 0, 0, 0, 0, 100, 20, 3);
  SetPixel(*img, 0, 0, 0, 1, 300, 200, 4);
  CPRImage* copy = nullptr;
  CopyImages(img, &copy);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->tileCount, 2);
  CPRTile* a = ImageTile(*img, 0);
  CPRTile* b = ImageTile(*copy, 0);
  ASSERT_EQ(b->layerCount, 2);
  EXPECT_NE(Handle(a->topDepths), Handle(b->topDepths));
  EXPECT_NE(LayerDepths(a->topDepths, 1), LayerDepths(b->topDepths, 1));
  EXPECT_NE(Handle(a->rowLimits), Handle(b->rowLimits));
  EXPECT_EQ(LayerDepths(b->topDepths, 1)[0], 300);
  EXPECT_EQ(LayerColors(b->topColors, 0)[0], 3);
  // Writing through the copy proves that the layer blocks themselves were duplicated, not just the
  // lists pointing to them.
  LayerDepths(b->topDepths, 1)[0] = 1;
  EXPECT_EQ(LayerDepths(a->topDepths, 1)[0], 300);
  DisposeImages(&copy);
  EXPECT_EQ(copy, nullptr);
  // The output starts as a live pointer, so the test sees that copying null overwrites it with
  // null. The image still belongs to its slot.
  CPRImage* none = img;
  CopyImages(nullptr, &none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DepthImageTest, NormaliseSwapsReversedPixelsInsideTheRegion) {
  CPRImage* img = NewImageArray(1, nullptr);
  // This kind keeps both colour lists, so a swap of colours can be seen along with the swap of
  // depths.
  img->kind = kImageSweptTop;
  img->bounds = {0, 0, 2, 3};
  img->tileCount = 1;
  img->tiles = NewHandleClear(sizeof(CPRTile));
  AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
  CPRTile* t = ImageTile(*img, 0);
  int16_t* top = LayerDepths(t->topDepths, 0);
  int16_t* bottom = LayerDepths(t->bottomDepths, 0);
  for (int p = 0; p < 6; ++p) {
    top[p] = 10;
    bottom[p] = 20;
    LayerColors(t->topColors, 0)[p] = 1;
    LayerColors(t->bottomColors, 0)[p] = 2;
  }
  SpanRgn* rgn = nullptr;
  NewSpanRgn(&rgn);
  ASSERT_TRUE(InitSpanRgn(1, 1, rgn));
  // The span is half open: columns 1 and 2 of row 1, which are pixels 1 * 3 + 1 = 4 and 5.
  // Reversed pixels outside it must stay reversed.
  reinterpret_cast<Span*>(*rgn->spans)[0] = {1, 3};
  NormaliseImageLayer(rgn, img);
  for (int p = 0; p < 6; ++p) {
    const bool in = p == 4 || p == 5;
    EXPECT_EQ(top[p], in ? 20 : 10) << p;
    EXPECT_EQ(bottom[p], in ? 10 : 20) << p;
    EXPECT_EQ(LayerColors(t->topColors, 0)[p], in ? 2 : 1) << p;
  }
  FreeSpanRgns(&rgn);
  DisposeImages(&img);
}

// Flag 0 wins in both queries and gives 1. Without it, flag 1 gives 3 in ToolSlotMode and flag 2
// gives 3 in ToolSlotModeAlt; with none set the mode is 0.
TEST_F(DepthImageTest, ToolSlotModes) {
  ToolSlot(5).flags[1] = 1;
  EXPECT_EQ(ToolSlotMode(5), 3);
  EXPECT_EQ(ToolSlotModeAlt(5), 0);
  ToolSlot(5).flags[2] = 1;
  EXPECT_EQ(ToolSlotModeAlt(5), 3);
  ToolSlot(5).flags[0] = 1;
  EXPECT_EQ(ToolSlotMode(5), 1);
  EXPECT_EQ(ToolSlotModeAlt(5), 1);
  EXPECT_EQ(ToolSlotMode(6), 0);
}

TEST(ShapeScreenRectTest, TruncatesAndFailsOutsideSixteenBits) {
  Rect r{-1, -1, -1, -1};
  // Low edges are cut towards zero, so -3.5 becomes -3 and not -4. High edges are cut and raised
  // by one, so 20.2 becomes 21 and the rectangle still covers the fraction.
  ASSERT_TRUE(ShapeScreenRect({10.7, -3.5, 20.2, 5.9}, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 21);
  EXPECT_EQ(r.top, -3);
  EXPECT_EQ(r.bottom, 6);
  EXPECT_EQ(RectArea(r), 11 * 9);
  Rect s{-1, -1, -1, -1};
  EXPECT_FALSE(ShapeScreenRect({0, 0, 40000, 10}, &s));
  EXPECT_EQ(s.left, 0);     // written before the failing value
  EXPECT_EQ(s.top, -1);     // the rest stays unwritten
  EXPECT_EQ(s.bottom, -1);
}

TEST_F(DepthImageTest, ShortageInsideAddImageLayerLeavesTheImageConsistent) {
  // Each layer list needs 20 * 20 * 2 = 800 bytes. With layers in the two end tiles, tiles 1 and 2
  // are the gap to fill, and memory runs out between the first tile's top and bottom depths.
  CPRImage* img = MakeStock(0, 20, 20, 4, 1);
  AddImageLayer(*img, 0, kEmptyDepth, 0, 0);
  AddImageLayer(*img, 3, kEmptyDepth, 0, 0);
  const Size before = ApplZoneUsed();
  // Room for the two depth lists and one layer of 800 bytes, not for the second.
  SetApplLimit(int64_t(before) + 16 + 800 + 400);
  bool thrown = false;
  try {
    FillImageGaps(*img, 4, 0);
  } catch (const RenderRecovery& e) {
    thrown = true;
    EXPECT_EQ(e.point(), 0);
    EXPECT_GT(GetImageAllocJournal().count, 0);
    // The journal still lists the unfinished allocations when the exception arrives. The catcher
    // has to release them, which brings the zone back to its earlier use.
    ReleaseImageAllocJournal();
  }
  SetApplLimit(0);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(GetImageAllocJournal().count, 0);
  EXPECT_EQ(ApplZoneUsed(), before);
  for (int t = 0; t < 4; ++t) {
    const CPRTile* tile = ImageTile(*img, t);
    SCOPED_TRACE(t);
    // A tile may be without layers and lists, or have complete depth layers; nothing in between is
    // accepted.
    if (tile->layerCount == 0) {
      EXPECT_EQ(Handle(tile->topDepths), nullptr);
      EXPECT_EQ(Handle(tile->rowLimits), nullptr);
    } else {
      for (int k = 0; k < tile->layerCount; ++k) ASSERT_NE(LayerDepths(tile->topDepths, k), nullptr);
    }
  }
  // The next step goes on.
  FillImageGaps(*img, 4, 0);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(ImageTile(*img, t)->layerCount, 1);
}

}  // namespace
