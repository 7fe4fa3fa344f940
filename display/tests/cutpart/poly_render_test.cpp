// The software polygon renderer on a 40 x 40 direct-colour port: depth mapping, fills, lines
// and picks checked pixel by pixel against values worked out by hand.
#include "display/cutpart/poly_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "display/view/view_matrices.h"
#include "display/tests/support/render_port_fixture.h"
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"
#include "platform/windows.h"

namespace {

class PolyRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    rendertest::SetIdentityView(100, 0, 0);
    cs_ = GetDisplayCS();
    Rect r{0, 0, 40, 40};
    port_ = NewOffscreenPort(&r, 32);
    ASSERT_NE(port_, nullptr);
    ASSERT_NE(AllocRasterBuffers(r), nullptr);
    InitRenderRamps();
    SetBackFaceCulling(false);
    SetLineDepthBias(0);
    SetRenderDither(false);
    SetRenderLightDir(nullptr);
    CBox3d box;
    box.min = {0, 0, -0.5};
    box.max = {0, 0, 0.5};
    BeginRenderFrame(box, nullptr);
    SetupRenderView(cs_, false);
  }
  void TearDown() override {
    FreeRasterBuffers();
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  uint32_t Pixel(int h, int v) {
    RenderPixels px;
    EXPECT_TRUE(ReadRenderPixels(port_, &px));
    return reinterpret_cast<const uint32_t*>(px.base + v * px.stride)[h];
  }
  uint32_t Shade(int32_t index) { return GetRasterState().pixelWriter.shadeTable[index]; }
  int CountDepth(int16_t depth) {
    int n = 0;
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 40; ++h) n += RasterDepthAt(h, v) == depth;
    return n;
  }
  // A square of render space, counter-clockwise on the screen (its normal toward the viewer).
  static void Square(TPt3d* p, double l, double t, double r, double b, double z) {
    p[0] = {l, t, z};
    p[1] = {l, b, z};
    p[2] = {r, b, z};
    p[3] = {r, t, z};
  }
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
};

// Shade of code c lit by the renderer's light head-on: (c + 1) x 256 + trunc(0.9428 x 255 + 0.5).
constexpr int32_t kLitOffset = 240;

TEST(RGBExtremes, BlackAndWhiteSetEveryComponent) {
  RGBColor c{0x1234, 0x5678, 0x9ABC};
  SetRGBWhite(&c);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.green, 0xFFFF);
  EXPECT_EQ(c.blue, 0xFFFF);
  SetRGBBlack(&c);
  EXPECT_EQ(c.red | c.green | c.blue, 0);
  SetRGBBlack(nullptr);  // nothing to set: nothing happens
}

TEST_F(PolyRenderTest, TheSceneBoxSpansSixtyThousandDepthUnits) {
  const RasterState& s = GetRasterState();
  EXPECT_DOUBLE_EQ(s.depthScale, 60000.0);  // a diagonal of 1
  RenderMoveTo({0, 0, 0.5});
  EXPECT_NEAR(s.linePen.z, 30000, 1e-6);
  RenderMoveTo({0, 0, -0.5});
  EXPECT_NEAR(s.linePen.z, -30000, 1e-6);
  // A zero-size box keeps the mapping but still clears the depths.
  TPt3d p[4];
  Square(p, 10, 10, 20, 20, 100);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  ASSERT_EQ(CountDepth(100), 100);
  CBox3d point;
  point.min = point.max = {3, 3, 3};
  BeginRenderFrame(point, nullptr);
  EXPECT_DOUBLE_EQ(s.depthScale, 60000.0);
  EXPECT_DOUBLE_EQ(s.depthOffset, 0.0);
  EXPECT_EQ(CountDepth(kNoDepth), 1600);
}

TEST_F(PolyRenderTest, APolygonFillsItsHalfOpenSpansAndTheFirstOfEqualDepthsStays) {
  TPt3d p[4];
  Square(p, 10, 10, 20, 20, 100);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  // Rows 10 to 19, columns 10 to 19: 100 pixels at depth 100 in ramp 2, lit head-on.
  EXPECT_EQ(CountDepth(100), 100);
  EXPECT_EQ(RasterDepthAt(10, 10), 100);
  EXPECT_EQ(RasterDepthAt(19, 19), 100);
  EXPECT_EQ(RasterDepthAt(20, 15), kNoDepth);
  EXPECT_EQ(RasterDepthAt(15, 20), kNoDepth);
  EXPECT_EQ(Pixel(15, 15), Shade(2 * 256 + kLitOffset));
  // The same square at the same depth in another colour: the first stays.
  RenderPolyFill(port_, 4, p, nullptr, 2, false, false);
  EXPECT_EQ(Pixel(15, 15), Shade(2 * 256 + kLitOffset));
  // One depth unit nearer wins.
  Square(p, 10, 10, 20, 20, 101);
  RenderPolyFill(port_, 4, p, nullptr, 2, false, false);
  EXPECT_EQ(Pixel(15, 15), Shade(3 * 256 + kLitOffset));
  EXPECT_EQ(RasterDepthAt(15, 15), 101);
}

TEST_F(PolyRenderTest, DegenerateAndFarPolygons) {
  // All vertices within a millionth of the first, or on one line: nothing.
  TPt3d tiny[3] = {{5, 5, 0}, {5 + 1e-7, 5, 0}, {5, 5 + 1e-7, 0}};
  RenderPolyFill(port_, 3, tiny, nullptr, 1, false, false);
  TPt3d line[3] = {{5, 5, 0}, {15, 5, 0}, {25, 5, 0}};
  RenderPolyFill(port_, 3, line, nullptr, 1, false, false);
  EXPECT_EQ(CountDepth(kNoDepth), 1600);
  // A polygon a million depth units in front of the scene: stored at the limit, not wrapped.
  TPt3d p[4];
  Square(p, 0, 0, 10, 10, 1e6);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(RasterDepthAt(5, 5), kPolyDepthLimit);
  Square(p, 20, 20, 30, 30, -1e6);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(RasterDepthAt(25, 25), -kPolyDepthLimit);
  // Within the frame depths are written as they are.
  Square(p, 30, 0, 40, 10, -29999);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(RasterDepthAt(35, 5), -29999);
}

TEST_F(PolyRenderTest, TrianglesTakeTheirFrontOrBackColourWithCulling) {
  const TPt3d n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const TPt3d front[3] = {{10, 10, 0}, {10, 30, 0}, {30, 10, 0}};
  const TPt3d back[3] = {{10, 10, 0}, {30, 10, 0}, {10, 30, 0}};
  SetBackFaceCulling(true);
  struct Case {
    bool skip;
    const TPt3d* p;
    bool drawn;
    int32_t code;
  } cases[] = {
      {false, front, true, 1}, {false, back, true, 2}, {true, front, true, 1}, {true, back, false, 0},
  };
  for (const Case& c : cases) {
    CBox3d box;
    box.min = {0, 0, -0.5};
    box.max = {0, 0, 0.5};
    BeginRenderFrame(box, nullptr);
    SetupRenderView(cs_, false);
    const uint32_t before = Pixel(14, 14);
    RenderTriangleFill(port_, c.p, n, 1, 2, c.skip, false);
    if (c.drawn) {
      EXPECT_EQ(RasterDepthAt(14, 14), 0) << c.skip;
      EXPECT_EQ(Pixel(14, 14), Shade((c.code + 1) * 256 + kLitOffset)) << c.skip << " " << c.code;
    } else {
      EXPECT_EQ(RasterDepthAt(14, 14), kNoDepth);
      EXPECT_EQ(Pixel(14, 14), before);
    }
  }
  // Without culling every triangle is a front one.
  SetBackFaceCulling(false);
  RenderTriangleFill(port_, back, n, 1, 2, true, false);
  EXPECT_EQ(Pixel(14, 14), Shade(2 * 256 + kLitOffset));
}

TEST_F(PolyRenderTest, TheUpdateMaskKeepsPixelsOutsideItsRegion) {
  // Columns 0 to 7 of every row open, the rest closed.
  std::vector<uint8_t> bits(5 * 40, 0);
  for (int v = 0; v < 40; ++v) bits[size_t(v * 5)] = 0xFF;
  RenderMask mask{bits.data(), 5, Rect{0, 0, 40, 40}};
  Rect all{0, 0, 40, 40};
  CBox3d box;
  box.min = {0, 0, -0.5};
  box.max = {0, 0, 0.5};
  BeginRenderFrame(box, &all, &mask);
  TPt3d p[4];
  Square(p, 0, 0, 20, 20, 5);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(RasterDepthAt(7, 3), 5);
  EXPECT_EQ(RasterDepthAt(8, 3), kNoDepth);
  EXPECT_EQ(CountDepth(5), 8 * 20);
}

// The mask port turns a region into the update mask: two rectangles one above the other let
// through exactly their 10 x 10 + 10 x 5 pixels of a polygon covering the whole frame; the port closes
// with the raster buffers.
TEST_F(PolyRenderTest, TheMaskPortPaintsTheUpdateRegionIntoTheMask) {
  EXPECT_EQ(PaintUpdateMask(nullptr), nullptr);
  RgnHandle rgn = NewRgn();
  RgnHandle part = NewRgn();
  Rect a{10, 10, 20, 20}, b{20, 10, 25, 20};  // top, left, bottom, right
  RectRgn(rgn, &a);
  RectRgn(part, &b);
  UnionRgn(rgn, part, rgn);
  EXPECT_EQ(PaintUpdateMask(rgn), nullptr);  // not open yet
  OpenRenderMaskPort();
  const RenderMask* mask = PaintUpdateMask(rgn);
  ASSERT_NE(mask, nullptr);
  Rect all{0, 0, 40, 40};
  CBox3d box;
  box.min = {0, 0, -0.5};
  box.max = {0, 0, 0.5};
  BeginRenderFrame(box, &all, mask);
  TPt3d p[4];
  Square(p, 0, 0, 40, 40, 5);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(CountDepth(5), 10 * 10 + 10 * 5);
  // Columns 10 to 19 of rows 10 to 24 (h, v).
  EXPECT_EQ(RasterDepthAt(10, 10), 5);
  EXPECT_EQ(RasterDepthAt(19, 24), 5);
  EXPECT_EQ(RasterDepthAt(20, 15), kNoDepth);
  EXPECT_EQ(RasterDepthAt(15, 25), kNoDepth);
  EXPECT_EQ(RasterDepthAt(9, 10), kNoDepth);
  // Painted again with another region, the old one is gone.
  RectRgn(rgn, &b);
  mask = PaintUpdateMask(rgn);
  ASSERT_NE(mask, nullptr);
  BeginRenderFrame(box, &all, mask);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  EXPECT_EQ(CountDepth(5), 10 * 5);
  DisposeRgn(part);
  FreeRasterBuffers();
  EXPECT_EQ(PaintUpdateMask(rgn), nullptr);
  DisposeRgn(rgn);
  ASSERT_NE(AllocRasterBuffers(all), nullptr);
}

TEST_F(PolyRenderTest, LinesShowInFrontOfAndOnAFaceAndHideBehindIt) {
  TPt3d p[4];
  Square(p, 0, 0, 40, 40, 0);
  RenderPolyFill(port_, 4, p, nullptr, 1, false, false);
  GetRasterState().renderMatrix = trMatrix{};  // model points are render points here
  const int32_t colour = 5;
  const uint32_t ink = GetRasterState().pixelWriter.palettePixels[colour];
  RenderLine(port_, {5.2, 15.5, 0}, {25.2, 15.5, 0}, colour);
  // Columns 5 to 25 of row 15, depth equal to the face's.
  for (int h = 5; h <= 25; ++h) EXPECT_EQ(Pixel(h, 15), ink) << h;
  EXPECT_NE(Pixel(4, 15), ink);
  EXPECT_NE(Pixel(26, 15), ink);
  // Behind the face by more than the bias: hidden; within it: shown.
  SetLineDepthBias(10);
  RenderLine(port_, {5.2, 20.5, -11}, {25.2, 20.5, -11}, colour);
  EXPECT_NE(Pixel(15, 20), ink);
  RenderLine(port_, {5.2, 22.5, -10}, {25.2, 22.5, -10}, colour);
  EXPECT_EQ(Pixel(15, 22), ink);
  // Shorter than 1/4096 pixel along its major axis: nothing; the dither setting survives.
  SetRenderDither(true);
  RenderLine(port_, {30.5, 30.5, 1}, {30.5 + 1e-4, 30.5, 1}, colour);
  EXPECT_NE(Pixel(30, 30), ink);
  EXPECT_TRUE(GetRenderDither());
  // A vertical line is drawn along its rows.
  SetRenderDither(false);
  RenderLine(port_, {35.5, 2.2, 1}, {35.5, 12.2, 1}, colour);
  for (int v = 2; v <= 12; ++v) EXPECT_EQ(Pixel(35, v), ink) << v;
}

TEST_F(PolyRenderTest, APointPickKeepsTheNearestAndTheSecondHit) {
  CBox3d box;
  box.min = {0, 0, -0.5};
  box.max = {0, 0, 0.5};
  const TPt3d n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const TPt3d t[3] = {{10, 10, 50}, {10, 30, 50}, {30, 10, 50}};
  BeginPointPick(Point{15, 15}, box, 2);
  PickTriangleIds(t, n, 7, 70, true);
  PickTriangleIds(t, n, 8, 80, true);  // the same depth: the second slot
  int32_t id = 0, id2 = 0;
  ASSERT_TRUE(GetPickHitIds(0, &id, &id2));
  EXPECT_EQ(id, 7);
  EXPECT_EQ(id2, 70);
  ASSERT_TRUE(GetPickHitIds(1, &id, &id2));
  EXPECT_EQ(id, 8);
  // Nearer: it takes slot 0 and the first moves to slot 1.
  const TPt3d near[3] = {{10, 10, 60}, {10, 30, 60}, {30, 10, 60}};
  PickTriangleIds(near, n, 9, 90, true);
  ASSERT_TRUE(GetPickHitIds(0, &id, &id2));
  EXPECT_EQ(id, 9);
  ASSERT_TRUE(GetPickHitIds(1, &id, &id2));
  EXPECT_EQ(id, 7);
  EXPECT_NEAR(GetPickHitDepth(0), 60 / 60000.0, 1e-12);
  // A span ending exactly at the pick column does not hit.
  BeginPointPick(Point{15, 15}, box, 1);
  TPt3d left[4] = {{0, 0, 1}, {0, 30, 1}, {15, 30, 1}, {15, 0, 1}};
  PickPolygonCallback(4, left, nullptr, reinterpret_cast<void*>(&id), 3, false);
  EXPECT_FALSE(PickHitExists(0, nullptr));
  TPt3d wider[4] = {{0, 0, 1}, {0, 30, 1}, {16, 30, 1}, {16, 0, 1}};
  PickPolygonCallback(4, wider, nullptr, reinterpret_cast<void*>(&id), 3, false);
  bool isCallback = false;
  EXPECT_TRUE(PickHitExists(0, &isCallback));
  EXPECT_TRUE(isCallback);
  void* cb = nullptr;
  int32_t value = 0;
  ASSERT_TRUE(GetPickHitCallback(0, &cb, &value));
  EXPECT_EQ(cb, reinterpret_cast<void*>(&id));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(GetPickHitIds(0, &id, &id2));
}

TEST_F(PolyRenderTest, AnAreaPickListsEachVisibleFaceOnce) {
  CBox3d box;
  box.min = {0, 0, -0.5};
  box.max = {0, 0, 0.5};
  const TPt3d n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  BeginAreaPick(Rect{0, 0, 10, 10}, box);
  // Face (1, 11) covers the area's upper left, face (2, 22) lies over it nearer in part, face
  // (3, 33) lies wholly behind face 2, face (4, 44) outside the area.
  const TPt3d a[3] = {{0, 0, 10}, {0, 10, 10}, {10, 0, 10}};
  const TPt3d b[3] = {{2, 2, 20}, {2, 8, 20}, {8, 2, 20}};
  const TPt3d c[3] = {{3, 3, 15}, {3, 5, 15}, {5, 3, 15}};
  const TPt3d d[3] = {{20, 20, 30}, {20, 30, 30}, {30, 20, 30}};
  AreaPickTriangle(a, n, 1, 11);
  AreaPickTriangle(b, n, 2, 22);
  AreaPickTriangle(c, n, 3, 33);
  AreaPickTriangle(d, n, 4, 44);
  std::vector<std::pair<int32_t, int32_t>> list;
  EXPECT_TRUE(CollectAreaHits(list, 0));
  EXPECT_EQ(list, (std::vector<std::pair<int32_t, int32_t>>{{1, 11}, {2, 22}}));
  // Nothing under an empty area.
  BeginAreaPick(Rect{30, 30, 35, 35}, box);
  AreaPickTriangle(a, n, 1, 11);
  list.clear();
  EXPECT_FALSE(CollectAreaHits(list, 0));
}

}  // namespace
