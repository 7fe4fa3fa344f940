/*
 * These tests rasterise shape facets into a stock image and compare the result with volumes and
 * depths worked out by hand. Grid must run first: it lays out the image and the region that
 * RasterizeFacets then fills, after which the slot's readers measure the outcome. The remaining
 * tests cover polygon splitting, copying and releasing shape lists, and the depth and view scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_build.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

using cutparttest::BoxShape;
using cutparttest::ShapeBuilder;

class FacetRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCutPartSlots();
    // At this zoom a pixel is 0.01 inch wide, and with the depth scale below 10000 stored units
    // make one inch. Shape points are given in pixels and stored depth units.
    CurrentView().zoom = 100.0;  // pixels per inch
    StockSlot(0).depthScale = 10000.0;
    StockSlot(0).depthOffset = 0.0;
  }
  void TearDown() override {
    ReleaseShapeList(&shapes_);
    DisposeStockImage(0);
    FreeSpanRgns(&region_);
    ResetCutPartSlots();
    GetDefaultViewRecord(&CurrentView());
  }
  // The image passes to slot 0, while the region and the shapes stay with the fixture, so TearDown
  // releases them separately.
  void Grid(Rect r) {
    CPRImage* img = LayStockGrid(0, &r, 181, &region_);
    ASSERT_NE(img, nullptr);
    SetStockImage(0, img);
  }
  ShapeRecord* shapes_ = nullptr;
  SpanRgn* region_ = nullptr;
};

TEST_F(FacetRasterTest, ABoxStockHasTheVolumeAndIntervalsOfItsFormula) {
  // A stock of 2 x 2 x 1 inch (z from -1 to 0) at 100 pixels per inch, depth scale 10000.
  Grid(Rect{0, 0, 400, 400});
  shapes_ = BoxShape(50, 250, 50, 250, 0, -10000).Build();
  RasterizeFacets(shapes_, 1, *GetStockImage(0), region_, true, 0);
  MergeTouchingLayers(*GetStockImage(0), 0);
  // The image is 400 pixels wide, so dividing by the tile width gives the tiles per row that
  // FillImageGaps expects.
  FillImageGaps(*GetStockImage(0), 400 / StockSlot(0).tileSize.h, 0);
  EXPECT_NEAR(StockVolume(0), 2.0 * 2.0 * 1.0, 1e-9);
  double v[4];
  int32_t total = 0;
  ASSERT_EQ(StockIntervalsAt(0, {150, 150}, 4, v, &total), 2);
  EXPECT_EQ(total, 2);
  EXPECT_NEAR(v[0], 0.0, 1.0 / 10000);
  EXPECT_NEAR(v[1], -1.0, 1.0 / 10000);
  EXPECT_EQ(StockIntervalsAt(0, {49, 150}, 4, v, nullptr), 0);
  // Pixel coverage is half open: row and column 249 are inside the box, 250 is outside. This gives
  // exactly 200 pixels, or 2 inches, a side.
  EXPECT_EQ(StockIntervalsAt(0, {249, 249}, 4, v, nullptr), 2);
  EXPECT_EQ(StockIntervalsAt(0, {250, 249}, 4, v, nullptr), 0);
  EXPECT_EQ(SpanAt(*region_, 100).lo, 50);
  EXPECT_EQ(SpanAt(*region_, 100).hi, 250);
  EXPECT_EQ(int32_t(GetStockImage(0)->colorIndex), 0);
}

TEST_F(FacetRasterTest, AClippedBoxKeepsOnlyItsPixelsInsideTheImage) {
  // Half of the box lies left of the image: the image holds the inner half.
  Grid(Rect{0, 150, 400, 400});
  shapes_ = BoxShape(50, 250, 50, 250, 0, -10000).Build();
  // Columns 150 to 249 remain, so 100 * 200 pixels at a depth of 10000 give 2 cubic inches.
  RasterizeFacets(shapes_, 1, *GetStockImage(0), region_, false, 0);
  // 100 x 200 pixels x 1 inch deep.
  EXPECT_NEAR(StockVolume(0), 1.0 * 2.0 * 1.0, 1e-9);
}

TEST_F(FacetRasterTest, ANonConvexFacetIsSplitIntoPiecesThatCoverItOnce) {
  // An L of area 200 x 200 - 100 x 100 pixels, top at 0 and bottom at -10000, as two
  // non-convex facets.
  Grid(Rect{0, 0, 400, 400});
  ShapeBuilder b;
  const double xs[6] = {50, 250, 250, 150, 150, 50};
  const double ys[6] = {50, 50, 150, 150, 250, 250};
  for (double z : {0.0, -10000.0})
    for (int i = 0; i < 6; ++i) b.points.push_back({xs[i], ys[i], z});
  // Points 0 to 5 are the top and 6 to 11 the bottom. The bottom facet lists its corners in
  // reverse, so it runs round the opposite way.
  b.polys = {{{0, 1, 2, 3, 4, 5}, true, false, 100}, {{11, 10, 9, 8, 7, 6}, false, false, 0}};
  shapes_ = b.Build();
  RasterizeFacets(shapes_, 1, *GetStockImage(0), region_, true, 0);
  EXPECT_NEAR(StockVolume(0), (4.0 - 1.0) * 1.0, 1e-9);
  double v[4];
  EXPECT_EQ(StockIntervalsAt(0, {200, 200}, 4, v, nullptr), 0);  // the notch
  EXPECT_EQ(StockIntervalsAt(0, {200, 100}, 4, v, nullptr), 2);
  // No merge has run, so a second layer left by overlapping pieces would still be visible here.
  for (int k = 0; k < GetStockImage(0)->tileCount; ++k)
    EXPECT_LE(ImageTile(*GetStockImage(0), k)->layerCount, 1) << k;  // no double cover
}

TEST(PartitionPolygon, TrianglesOfASimplePolygonCoverItsArea) {
  const std::vector<TPt3d> star = {{0, 0, 0}, {4, 1, 0}, {8, 0, 0}, {7, 4, 0},
                                   {8, 8, 0}, {4, 7, 0}, {0, 8, 0}, {1, 4, 0}};
  double area = 0;
  for (size_t i = 0; i < star.size(); ++i) {
    const TPt3d& a = star[i];
    const TPt3d& b = star[(i + 1) % star.size()];
    area += (a.x * b.y - b.x * a.y) / 2;
  }
  const auto pieces = PartitionPolygon(star);
  EXPECT_EQ(pieces.size(), star.size() - 2);
  double sum = 0;
  for (const auto& t : pieces) {
    ASSERT_EQ(t.size(), 3u);
    // Each triangle counts with its absolute area, so opposite windings cannot cancel. The star
    // measures 48, and an overlap or a triangle outside it would raise the sum.
    sum += std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
  }
  EXPECT_DOUBLE_EQ(sum, std::fabs(area));
  EXPECT_TRUE(PartitionPolygon({{0, 0, 0}, {1, 1, 0}}).empty());
}

TEST(ShapeRecords, ListsCountCopyAndRelease) {
  EXPECT_EQ(ShapeListCount(nullptr), 0);
  ShapeRecord* list = BoxShape(0, 1, 0, 1, 0, -1).Build(3);
  EXPECT_EQ(ShapeListCount(list), 1);
  ShapeRecord* copy = CopyShapeList(list);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(Handle(copy->points), Handle(list->points));
  EXPECT_NE(Handle(copy->facets), Handle(list->facets));
  ShapeFacet a;
  ShapeFacet b;
  std::memcpy(&a, *list->facets, 35);
  std::memcpy(&b, *copy->facets, 35);
  // The index list is a handle inside the facet record, so copying the facet block alone would
  // leave both shapes sharing it.
  EXPECT_NE(Handle(a.indices), Handle(b.indices));
  EXPECT_EQ(reinterpret_cast<uint32_t*>(*b.indices)[2], 2u);
  EXPECT_EQ(int32_t(copy->colourSlot), 3);
  ReleaseShapeList(&copy);
  ReleaseShapeList(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ShapeListCount(AllocShapeList(0)), 0);
}

TEST(ShapeRecords, DepthScaleAndUnscaledView) {
  CBox3d box;
  box.AddPoint({3, 4, 0});
  // The scale is 60000 divided by the distance from the centre to the box, here 5, giving 12000.
  // At distance zero the result is 60000 instead of a division by zero.
  EXPECT_DOUBLE_EQ(StockDepthScale({0, 0, 0}, box), 60000.0 / 5);
  EXPECT_DOUBLE_EQ(StockDepthScale({3, 4, 0}, box), 60000.0);
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = 50;
  // The cache is cleared after the zoom changes so that the matrix is built from the new value.
  ClearViewMatrixCache();
  trMatrix m;
  GetUnscaledViewMatrix(m);
  // The view matrix scaled back: a point keeps its part units, y up the screen.
  const trMatrix& view = *CurrentViewMatrix();
  TPt3d p{1, 2, 3};
  TPt3d q = p;
  TransformPos(q, m);
  TPt3d r = p;
  TransformPos(r, view);
  // Taking off the view's translation and its zoom of 50 must give the unscaled position; y also
  // changes sign.
  EXPECT_NEAR(q.x, (r.x - view.m[0][3]) / 50, 1e-12);
  EXPECT_NEAR(q.y, -(r.y - view.m[1][3]) / 50, 1e-12);
  EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), std::sqrt(14.0), 1e-9);
  // There is no fixture here, so the shared view and its cache are put back by hand for later
  // tests.
  GetDefaultViewRecord(&CurrentView());
  ClearViewMatrixCache();
}

}  // namespace
