// The span fill of swept shape images (kinds 2 and 3), through RasterizeFacets on hand-made
// facets: covered area and depths against the plane's own formula, and outlined facets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/shape_records.h"
#include "display/tests/cutpart/shape_fixture.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

using cutparttest::ShapeBuilder;

constexpr int kSize = 20;

struct SweptImage {
  CPRImage* image = nullptr;
  SpanRgn* region = nullptr;
  explicit SweptImage(int32_t kind) {
    ResetCutPartSlots();
    image = NewImageArray(1, nullptr);
    image->kind = kind;
    image->bounds = {0, 0, kSize, kSize};
    image->tileCount = 1;
    image->tiles = NewHandleClear(sizeof(CPRTile));
    AddImageLayer(*image, 0, kEmptyDepth, 0, 0);
    NewSpanRgns(1, &region);
    InitSpanRgn(0, kSize - 1, region);
  }
  ~SweptImage() {
    FreeSpanRgns(&region);
    DisposeImages(&image);
    ResetCutPartSlots();
  }
  int16_t Depth(bool top, int v, int h) const {
    const CPRTile* t = ImageTile(*image, 0);
    return LayerDepths(top ? t->topDepths : t->bottomDepths, 0)[v * kSize + h];
  }
  const uint16_t* Colours(bool top) const {
    const CPRTile* t = ImageTile(*image, 0);
    Handle h = top ? t->topColors : t->bottomColors;
    return h ? LayerColors(h, 0) : nullptr;
  }
};

// A quad over x 2..12, y 3..13 on the plane z = a + 10 x + 5 y.
ShapeBuilder Quad(bool top, double a, uint16_t colour) {
  ShapeBuilder b;
  auto z = [&](double x, double y) { return a + 10 * x + 5 * y; };
  b.points = {{2, 3, z(2, 3)}, {12, 3, z(12, 3)}, {12, 13, z(12, 13)}, {2, 13, z(2, 13)}};
  b.polys = {{{0, 1, 2, 3}, top, true, colour}};
  return b;
}

TEST(SweptShapeFill, KindsTwoAndThreeFillTheAreaWithThePlanesDepths) {
  struct Case {
    int32_t kind;
    bool top;
    bool topColours;  // whether a colour layer is written
  };
  for (const Case c : {Case{kImageSwept, true, false}, Case{kImageSweptTop, true, true},
                       Case{kImageSwept, false, true}, Case{kImageSweptTop, false, true}}) {
    SweptImage img(c.kind);
    ShapeRecord* s = Quad(c.top, 100, 77).Build();
    RasterizeFacets(s, 1, *img.image, img.region, true, 0);
    ReleaseShapeList(&s);
    int covered = 0;
    for (int v = 0; v < kSize; ++v)
      for (int h = 0; h < kSize; ++h) {
        const int16_t d = img.Depth(c.top, v, h);
        const bool inside = v >= 3 && v < 13 && h >= 2 && h < 12;
        if (!inside) {
          ASSERT_EQ(d, kEmptyDepth) << v << "," << h;
          continue;
        }
        ++covered;
        ASSERT_NEAR(d, 100 + 10 * (h + 0.5) + 5 * (v + 0.5), 1.0) << v << "," << h;
        if (c.topColours) ASSERT_EQ(img.Colours(c.top)[v * kSize + h], 77) << v << "," << h;
      }
    EXPECT_EQ(covered, 100);  // the quad's area in pixels
    if (!c.topColours) EXPECT_EQ(img.Colours(true), nullptr);
    // The other side is untouched.
    EXPECT_EQ(img.Depth(!c.top, 5, 5), kEmptyDepth);
    for (int v = 3; v < 13; ++v) {
      const Span sp = SpanAt(*img.region, v);
      EXPECT_EQ(sp.lo, 2);
      EXPECT_EQ(sp.hi, 12);
    }
    EXPECT_GE(SpanAt(*img.region, 2).lo, SpanAt(*img.region, 2).hi);
  }
}

TEST(SweptShapeFill, DepthsFarOutsideTheFrameSaturate) {
  SweptImage img(kImageSweptTop);
  ShapeRecord* s = Quad(true, 40000, 5).Build();
  RasterizeFacets(s, 1, *img.image, img.region, true, 0);
  ReleaseShapeList(&s);
  EXPECT_EQ(img.Depth(true, 5, 5), 32000);
}

// An outlined quad with horizontal top and bottom edges: the inside in the outline colour, its
// vertical edges in their interpolated edge colours, the first row ending in the top edge's end
// colours and the last row drawn again with the bottom edge's.
TEST(SweptShapeFill, AnOutlinedQuadDrawsItsEdgesInTheirColours) {
  SweptImage img(kImageSweptTop);
  ShapeRecord* s = Quad(true, 100, 0).Build(0);
  {
    ShapeFacet f;
    std::memcpy(&f, *s[0].facets, sizeof f);
    f.outlined = 1;
    const uint16_t colours[4] = {10, 20, 30, 40};
    std::memcpy(*f.colours, colours, sizeof colours);
    std::memcpy(*s[0].facets, &f, sizeof f);
  }
  RasterizeFacets(s, 1, *img.image, img.region, true, 0);
  ReleaseShapeList(&s);
  const RampDescriptor& ramp = RenderRamp(0);
  const uint16_t outline = uint16_t(ramp.first + 9 * ramp.count / 10);
  const uint16_t* c = img.Colours(true);
  ASSERT_NE(c, nullptr);
  auto at = [&](int v, int h) { return int(c[v * kSize + h]); };
  // First row: the top edge runs from vertex 0 (10) on the left to vertex 1 (20).
  EXPECT_EQ(at(3, 2), 10);
  EXPECT_EQ(at(3, 11), 20);
  // Last row: the bottom edge runs from vertex 3 (40) on the left to vertex 2 (30).
  EXPECT_EQ(at(12, 2), 40);
  EXPECT_EQ(at(12, 11), 30);
  for (int v = 3; v < 13; ++v)
    for (int h = 3; h < 11; ++h) ASSERT_EQ(at(v, h), outline) << v << "," << h;
  // Between: the left edge goes from 10 at y 3 to 40 at y 13, the right from 20 to 30.
  for (int v = 4; v < 12; ++v) {
    EXPECT_NEAR(at(v, 2), 10 + 3 * (v + 0.5 - 3), 1.0) << v;
    EXPECT_NEAR(at(v, 11), 20 + 1 * (v + 0.5 - 3), 1.0) << v;
  }
  // Depths are those of the plain fill.
  EXPECT_NEAR(img.Depth(true, 12, 11), 100 + 10 * 11.5 + 5 * 12.5, 1.0);
}


// A slanted edge is drawn as connected runs: where the right end moves by one column per row,
// two pixels of each row take its colour; at the tip the runs shrink to what the span holds.
TEST(SweptShapeFill, ASlantedOutlineEdgeIsDrawnAsConnectedRuns) {
  SweptImage img(kImageSweptTop);
  ShapeBuilder b;
  b.points = {{2, 3, 0}, {12, 3, 0}, {2, 13, 0}};
  b.polys = {{{0, 1, 2}, true, true, 0}};
  ShapeRecord* s = b.Build(0);
  {
    ShapeFacet f;
    std::memcpy(&f, *s[0].facets, sizeof f);
    f.outlined = 1;
    const uint16_t colours[3] = {10, 20, 40};
    std::memcpy(*f.colours, colours, sizeof colours);
    std::memcpy(*s[0].facets, &f, sizeof f);
  }
  RasterizeFacets(s, 1, *img.image, img.region, true, 0);
  ReleaseShapeList(&s);
  const RampDescriptor& ramp = RenderRamp(0);
  const int outline = ramp.first + 9 * ramp.count / 10;
  const uint16_t* c = img.Colours(true);
  ASSERT_NE(c, nullptr);
  auto at = [&](int v, int h) { return int(c[v * kSize + h]); };
  EXPECT_EQ(at(3, 2), 10);
  EXPECT_EQ(at(3, 11), 20);
  for (int v = 4; v <= 10; ++v) {
    const int x1 = 15 - v;  // the hypotenuse's rounded crossing
    EXPECT_EQ(SpanAt(*img.region, v).hi, x1);
    const double right = 20 + 2 * (v + 0.5 - 3);
    EXPECT_NEAR(at(v, 2), 10 + 3 * (v + 0.5 - 3), 1.0) << v;
    EXPECT_NEAR(at(v, x1 - 1), right, 1.0) << v;
    EXPECT_NEAR(at(v, x1 - 2), right, 1.0) << v;
    for (int h = 3; h < x1 - 2; ++h) ASSERT_EQ(at(v, h), outline) << v << "," << h;
  }
  // Row 11 spans columns 2 and 3, one per edge; row 12 is one pixel, the right edge's.
  EXPECT_NEAR(at(11, 2), 10 + 3 * 8.5, 1.0);
  EXPECT_NEAR(at(11, 3), 20 + 2 * 8.5, 1.0);
  EXPECT_NEAR(at(12, 2), 20 + 2 * 9.5, 1.0);
  EXPECT_EQ(SpanAt(*img.region, 12).hi, 3);
}

}  // namespace
