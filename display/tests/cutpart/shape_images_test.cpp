// Swept shape images built from shape records over the geometry window's port: the covered
// pixels and their depths against the triangle's own area and plane, clipping to the port, and
// records that miss the port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/geowindow/geo_ports.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

using cutparttest::ShapeBuilder;

struct Tri {
  double x[3];
  double y[3];
};

// The top plane of the prisms.
double Plane(double x, double y) { return 200 + 3 * x - 2 * y; }

// A triangular prism seen from above: the top face on Plane, the bottom face flat at -100.
ShapeBuilder Prism(const Tri& t, uint16_t topColour) {
  ShapeBuilder b;
  for (int i = 0; i < 3; ++i) b.points.push_back({t.x[i], t.y[i], Plane(t.x[i], t.y[i])});
  for (int i = 0; i < 3; ++i) b.points.push_back({t.x[i], t.y[i], -100});
  b.polys = {{{0, 1, 2}, true, true, topColour}, {{5, 4, 3}, false, true, 9}};
  return b;
}

// Signed distance of (px, py) inside the triangle (positive inside), by its edge lines.
double Inside(const Tri& t, double px, double py) {
  const double area2 = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.y[1] - t.y[0]) * (t.x[2] - t.x[0]);
  double d = 1e300;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double ex = t.x[j] - t.x[i], ey = t.y[j] - t.y[i];
    const double cross = ex * (py - t.y[i]) - ey * (px - t.x[i]);
    d = std::min(d, (area2 > 0 ? cross : -cross) / std::hypot(ex, ey));
  }
  return d;
}

// A geometry window of 24 x 24 pixels.
class ShapeImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    ResetCutPartSlots();
    window_.portRect = Rect{0, 0, 24, 24};
    SetGeoWindowPorts(&window_, nullptr);
    InitRenderColors();
  }
  void TearDown() override {
    DisposeImages(&images_);
    FreeSpanRgns(&regions_);
    ReleaseShapeList(&shapes_);
    SetGeoWindowPorts(nullptr, nullptr);
    ResetCutPartSlots();
    QDShutdown();
  }
  WindowRecord window_{};
  ShapeRecord* shapes_ = nullptr;
  CPRImage* images_ = nullptr;
  SpanRgn* regions_ = nullptr;
};

TEST_F(ShapeImagesTest, ATriangleFillsItsAreaWithThePlanesDepthsWithinThePort) {
  struct Case {
    Tri tri;
    bool withTopColours;
    Rect bounds;  // expected: the box's pixels within the port
  };
  const Case cases[] = {
      {{{2.3, 19.7, 6.1}, {3.2, 5.4, 20.6}}, false, {3, 2, 21, 20}},
      {{{2.3, 19.7, 6.1}, {3.2, 5.4, 20.6}}, true, {3, 2, 21, 20}},
      // Reaches beyond the port's left and bottom sides: the image is clipped to the port.
      {{{-6.4, 15.2, 4.7}, {2.6, 9.3, 30.4}}, true, {2, 0, 24, 16}},
  };
  for (const Case& c : cases) {
    shapes_ = Prism(c.tri, 77).Build(0);
    BuildShapeImages(shapes_, -1, &regions_, &images_, c.withTopColours, 0);
    ASSERT_EQ(ImageCount(images_), 1);
    ASSERT_EQ(SpanRgnCount(regions_), 1);
    const CPRImage& img = images_[0];
    EXPECT_EQ(img.kind, c.withTopColours ? kImageSweptTop : kImageSwept);
    EXPECT_EQ(img.bounds.top, c.bounds.top);
    EXPECT_EQ(img.bounds.left, c.bounds.left);
    EXPECT_EQ(img.bounds.bottom, c.bounds.bottom);
    EXPECT_EQ(img.bounds.right, c.bounds.right);
    const CPRTile* tile = ImageTile(img, 0);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->layerCount, 1);
    const int16_t* top = LayerDepths(tile->topDepths, 0);
    const int16_t* bottom = LayerDepths(tile->bottomDepths, 0);
    const uint16_t* topColours = tile->topColors ? LayerColors(tile->topColors, 0) : nullptr;
    EXPECT_EQ(topColours != nullptr, c.withTopColours);
    const int w = img.bounds.right - img.bounds.left;
    int covered = 0;
    double expected = 0;  // the triangle's area within the port, from its pixel centres
    for (int v = img.bounds.top; v < img.bounds.bottom; ++v) {
      int lo = 32767, hi = -32768;
      for (int h = img.bounds.left; h < img.bounds.right; ++h) {
        const int p = (v - img.bounds.top) * w + (h - img.bounds.left);
        const double in = Inside(c.tri, h + 0.5, v + 0.5);
        if (in > 0) expected += 1;
        if (top[p] == kEmptyDepth) {
          ASSERT_LT(in, 1.0) << v << "," << h;
          ASSERT_EQ(bottom[p], kEmptyDepth) << v << "," << h;
          continue;
        }
        ASSERT_GT(in, -1.0) << v << "," << h;
        ++covered;
        lo = std::min(lo, h);
        hi = std::max(hi, h + 1);
        ASSERT_NEAR(top[p], Plane(h + 0.5, v + 0.5), 1.5) << v << "," << h;
        ASSERT_EQ(bottom[p], -100) << v << "," << h;
        if (topColours) ASSERT_EQ(topColours[p], 77) << v << "," << h;
      }
      // The row's limit is the lowest bottom depth it holds.
      const Handle limits = tile->rowLimits;
      ASSERT_NE(limits, nullptr);
      EXPECT_EQ(reinterpret_cast<const int16_t*>(*limits)[v - img.bounds.top],
                lo < hi ? -100 : 32767)
          << v;
      // The region records exactly the covered columns of every row.
      const Span s = SpanAt(regions_[0], v);
      if (lo < hi) {
        EXPECT_EQ(s.lo, lo) << v;
        EXPECT_EQ(s.hi, hi) << v;
      } else {
        EXPECT_GE(s.lo, s.hi) << v;
      }
    }
    EXPECT_NEAR(covered, expected, 0.05 * expected);
    DisposeImages(&images_);
    FreeSpanRgns(&regions_);
    ReleaseShapeList(&shapes_);
  }
}

TEST_F(ShapeImagesTest, ARecordOutsideThePortLeavesAnEmptyImageAndTheCountLimitsTheList) {
  ShapeRecord* inside = Prism({{2.3, 10.7, 6.1}, {3.2, 5.4, 12.6}}, 5).Build(0);
  ShapeRecord* outside = Prism({{30.3, 40.7, 36.1}, {3.2, 5.4, 12.6}}, 5).Build(0);
  shapes_ = AllocShapeList(2);
  shapes_[0] = inside[0];
  shapes_[1] = outside[0];
  DisposePtr(reinterpret_cast<Ptr>(inside));
  DisposePtr(reinterpret_cast<Ptr>(outside));

  BuildShapeImages(shapes_, -1, &regions_, &images_, false, 0);
  ASSERT_EQ(ImageCount(images_), 2);
  EXPECT_EQ(images_[0].tileCount, 1);
  EXPECT_EQ(images_[1].tileCount, 0);
  EXPECT_EQ(Handle(images_[1].tiles), nullptr);
  EXPECT_LT(regions_[1].last_row, regions_[1].first_row);
  EXPECT_LE(regions_[0].first_row, regions_[0].last_row);
  DisposeImages(&images_);
  FreeSpanRgns(&regions_);

  BuildShapeImages(shapes_, 1, &regions_, &images_, false, 0);
  EXPECT_EQ(ImageCount(images_), 1);
  EXPECT_EQ(SpanRgnCount(regions_), 1);
  DisposeImages(&images_);
  FreeSpanRgns(&regions_);
  // More than the list holds takes the list.
  BuildShapeImages(shapes_, 5, &regions_, &images_, false, 0);
  EXPECT_EQ(ImageCount(images_), 2);
}

// A memory budget that runs out anywhere in the build: the render's recovery is thrown, the
// out-arguments stay untouched and, once the journal is released, nothing is left allocated.
TEST_F(ShapeImagesTest, AShortageAnywhereAbandonsTheBuildAndReleasesWhatItMade) {
  ShapeRecord* a = Prism({{2.3, 19.7, 6.1}, {3.2, 5.4, 20.6}}, 5).Build(0);
  ShapeRecord* b = Prism({{1.3, 9.7, 4.1}, {1.2, 3.4, 10.6}}, 5).Build(0);
  shapes_ = AllocShapeList(2);
  shapes_[0] = a[0];
  shapes_[1] = b[0];
  DisposePtr(reinterpret_cast<Ptr>(a));
  DisposePtr(reinterpret_cast<Ptr>(b));
  const Size before = ApplZoneUsed();
  int shortages = 0;
  bool built = false;
  for (int64_t room = 0; room < 40000 && !built; room += 16) {
    SetApplLimit(int64_t(before) + room);
    try {
      BuildShapeImages(shapes_, -1, &regions_, &images_, true, 0);
      built = true;
    } catch (const RenderRecovery& e) {
      ++shortages;
      EXPECT_EQ(e.point(), 0);
      ReleaseImageAllocJournal();
    }
    SetApplLimit(0);
    if (!built) {
      ASSERT_EQ(images_, nullptr) << room;
      ASSERT_EQ(regions_, nullptr) << room;
      ASSERT_EQ(ApplZoneUsed(), before) << room;
    }
  }
  EXPECT_TRUE(built);
  EXPECT_GT(shortages, 10);
  ASSERT_EQ(ImageCount(images_), 2);
  EXPECT_EQ(images_[1].tileCount, 1);
  // The first budget that suffices gives the whole image, not a silently empty one.
  for (int i = 0; i < 2; ++i) {
    const CPRImage& img = images_[i];
    const CPRTile* tile = ImageTile(img, 0);
    ASSERT_NE(tile, nullptr);
    const int w = img.bounds.right - img.bounds.left;
    const int at = (i == 0 ? 8 : 4);  // a pixel well inside each triangle
    EXPECT_NEAR(LayerDepths(tile->topDepths, 0)[(at - img.bounds.top) * w + (at - img.bounds.left)],
                Plane(at + 0.5, at + 0.5), 1.5)
        << i;
  }
}

}  // namespace
