// Shaded solids in the geometry window with OpenGL off: a block of the body interface's test kit
// drawn by the software polygon renderer in the full repaint, and the depth under a pixel.
#include "display/cutpart/solid_port.h"

#include <cmath>
#include <utility>
#include <vector>

#include "display/cutpart/poly_render.h"
#include "display/geowindow/geo_pass.h"
#include "machine/workpieces/wp_table.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_control.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "display/tests/cutpart/solid_source_fixture.h"

namespace geowin {
namespace {

class SolidPortTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_FALSE(GetOpenGLRender()->UseOpenGL());
    solids_.Install();
    if (HasFatalFailure()) return;
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    CurrentView().zoom = 50;
    ClearViewMatrixCache();
  }
  void TearDown() override {
    FreeRasterBuffers();
    solids_.Remove();
    GeoWindowTest::TearDown();
  }
  void AddBlock(const TPt3d& lo, const TPt3d& hi, int32_t type) { solids_.Add(lo, hi, type, ViewWorldCS()); }
  // The pixel of a face seen head-on in the primary custom slot's ramp (1 to 127).
  static uint32_t TopShade() {
    return GetRasterState().pixelWriter.shadeTable[1 + int(kPolyLight.z * 126 + 0.5)] & 0xFFFFFF;
  }
  solidfix::BlockSolids solids_;
};

// A block 2 x 1 units wide and 0.5 deep about the origin in the top view at 50 pixels a unit:
// its top face covers columns 50 to 149 and rows 50 to 99 of the 200 x 150 window, lit
// head-on: the stock colour kind in the primary custom slot, shade 1 + trunc(0.9428 x 126 + 0.5).
TEST_F(SolidPortTest, ABoxIsShadedIntoTheWindowWithoutOpenGL) {
  AddBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  const uint32_t top = TopShade();
  // The work piece's origin cross (green, drawn over the solids) takes 11 pixels of the face.
  int lit = 0, cross = 0;
  for (int v = 0; v < kHeight; ++v) {
    for (int h = 0; h < kWidth; ++h) {
      const uint32_t c = kvimage::PixelAt(img, h, v);
      lit += c == top;
      cross += c == 0x00FF00 && h >= 50 && h < 150 && v >= 50 && v < 100;
    }
  }
  EXPECT_EQ(cross, 11);
  EXPECT_EQ(lit + cross, 100 * 50);
  EXPECT_EQ(kvimage::PixelAt(img, 50, 50), top);
  EXPECT_EQ(kvimage::PixelAt(img, 149, 99), top);
  EXPECT_NE(kvimage::PixelAt(img, 150, 75), top);
  EXPECT_NE(kvimage::PixelAt(img, 100, 100), top);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "solid_port_box.png", kvimage::Tolerance{}), "");
  // Items 6 and 7 off: the solids are not drawn.
  SetDisplayBarItem(6, 0);
  Fill(offscreen_, 0x000000);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const DecodedPNG off = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  EXPECT_NE(kvimage::PixelAt(off, 100, 75), top);
}

// The depth under the block's centre pixel: layers 0 and 1 are its top (z 0.25) and bottom
// (z -0.25) faces, so the point picked lies midway, at z 0.
TEST_F(SolidPortTest, ThePickedDepthLiesMidwayBetweenTheFrontAndTheBackFace) {
  AddBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1);
  TPt3d p{0.3, 0.2, 0};
  SetDisplayCS(ViewWorldCS(), false);
  TPt3d s = p;
  WorldToView3d(&s);
  const Point pt{int16_t(std::lround(s.y)), int16_t(std::lround(s.x))};
  TPt3d out;
  ASSERT_TRUE(PickRenderedDepth(PackPoint(pt), &out));
  const double unit = 1 / GetRasterState().depthScale;  // one depth unit in part units
  EXPECT_NEAR(out.z, 0, 2 * unit);
  EXPECT_NEAR(out.x, p.x, 0.02);
  EXPECT_NEAR(out.y, p.y, 0.02);
  // Layer by layer: the top face nearest.
  ASSERT_TRUE(HasPixelDepth(0));
  ASSERT_TRUE(HasPixelDepth(1));
  EXPECT_NEAR(GetPixelDepth(0) - GetPixelDepth(1), 0.5, 2 * unit);
  // Beside the block nothing is hit; with the items off nothing is asked.
  EXPECT_FALSE(PickRenderedDepth(PackPoint(Point{5, 5}), &out));
  SetDisplayBarItem(7, 0);
  EXPECT_FALSE(PickRenderedDepth(PackPoint(pt), &out));
}

struct SolidsDrawn {
  int32_t one, unset, top, left, bottom, right;
};
SolidsDrawn gDrawn{};
int gDrawnCalls = 0;

// A plug-in's object: the square (-0.2..0.2)² at z 0.4 in the world, given to the renderer as
// two triangles, its extents through list 2.
int32_t PlugInExtents(void* params) {
  double* b = static_cast<double*>(params);
  const double box[6] = {-0.2, -0.2, 0.4, 0.2, 0.2, 0.4};
  for (int i = 0; i < 6; ++i) b[i] = box[i];
  return 0;
}
int32_t PlugInObject(void* params) {
  gDrawn = *static_cast<const SolidsDrawn*>(params);
  ++gDrawnCalls;
  SetupRenderView(ViewWorldCS(), false);
  trMatrix m;
  CopyRenderMatrix(m);
  const TPt3d q[4] = {{-0.2, -0.2, 0.4}, {0.2, -0.2, 0.4}, {0.2, 0.2, 0.4}, {-0.2, 0.2, 0.4}};
  TPt3d p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = q[i];
    TransformPos(p[i], m);
  }
  const TPt3d n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const TPt3d a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[2], p[3]};
  PickTriangleIds(a, n, 0, 0, false);
  PickTriangleIds(b, n, 0, 0, false);
  return 0;
}

// Draw-callback list 4 runs after the solids with 1 and the renderer's view rectangle, in the
// repaint and in the depth pick, where what it renders is picked: with no solid at all the
// depth under the plug-in's square is its z; beside it nothing is hit.
TEST_F(SolidPortTest, PlugInObjectsAreDrawnAfterTheSolidsAndTakePartInThePick) {
  AddDrawCallback(2, PlugInExtents);
  AddDrawCallback(4, PlugInObject);
  gDrawnCalls = 0;
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(gDrawnCalls, 1);
  EXPECT_EQ(gDrawn.one, 1);
  EXPECT_EQ(gDrawn.top, 0);
  EXPECT_EQ(gDrawn.left, 0);
  EXPECT_EQ(gDrawn.bottom, kHeight);
  EXPECT_EQ(gDrawn.right, kWidth);
  SetDisplayCS(ViewWorldCS(), false);
  TPt3d s{0.05, -0.05, 0};
  WorldToView3d(&s);
  const Point pt{int16_t(std::lround(s.y)), int16_t(std::lround(s.x))};
  TPt3d out;
  ASSERT_TRUE(PickRenderedDepth(PackPoint(pt), &out));
  EXPECT_EQ(gDrawnCalls, 2);
  const double unit = 1 / GetRasterState().depthScale;
  EXPECT_NEAR(out.z, 0.4, 2 * unit);
  EXPECT_NEAR(out.x, 0.05, 0.02);
  EXPECT_FALSE(HasPixelDepth(1));
  EXPECT_FALSE(PickRenderedDepth(PackPoint(Point{5, 5}), &out));
  RemoveDrawCallback(4, PlugInObject);
  RemoveDrawCallback(2, PlugInExtents);
  // Without the plug-in and without solids there is nothing to pick.
  EXPECT_FALSE(PickRenderedDepth(PackPoint(pt), &out));
}

// The scene box of the software renderer holds, beside the solids, a cube of half a screen inch
// about each shown work piece's origin (its CS marker) and what plug-ins draw: its diagonal
// spans the 60,000 depth units.
TEST_F(SolidPortTest, TheSceneBoxHoldsTheWorkPieceOriginsAndThePlugInObjects) {
  AddBlock({-3, -0.5, -0.25}, {3, 0.5, 0.25}, 1);
  CBox3d stock;
  ASSERT_FALSE(GetWPStockBox(1, DefaultDisplayCS(1), stock) && !stock.IsEmpty());  // none here
  const double r = 0.5 * GetViewScreenRes() / ViewScale();
  ASSERT_GT(r, 0.25);
  ASSERT_LT(r, 3);
  // Solid x -3..3, cube y and z -r..r.
  auto diag = [](double dx, double dy, double dz) { return std::sqrt(dx * dx + dy * dy + dz * dz); };
  RedrawGeoWindow(kGeoWindowSlot, true, false);  // sizes the renderer's buffers to the window
  BeginGeoWindowRender();
  EXPECT_NEAR(GetRasterState().depthScale, 60000 / diag(6, 2 * r, 2 * r), 1e-6);
  // A plug-in's object up to z 5 stretches the box upwards.
  const GeoDrawCallback tall = [](void* params) -> int32_t {
    double* b = static_cast<double*>(params);
    const double box[6] = {0, 0, 0, 0, 0, 5};
    for (int i = 0; i < 6; ++i) b[i] = box[i];
    return 0;
  };
  AddDrawCallback(2, tall);
  BeginGeoWindowRender();
  EXPECT_NEAR(GetRasterState().depthScale, 60000 / diag(6, 2 * r, 5 + r), 1e-6);
  RemoveDrawCallback(2, tall);
}

// An update pass with a clip shades the block only inside the clip: columns 50 to 99 of its top
// face (rows 50 to 99) when the clip is the window's left half and a far corner.
TEST_F(SolidPortTest, AnUpdateClipKeepsTheShadingInsideIt) {
  AddBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1);
  RedrawGeoWindow(kGeoWindowSlot, true, false);  // sizes the renderer's buffers
  Fill(offscreen_, 0x000000);
  Point origin{0, 0};
  SetPort(window_);
  LocalToGlobal(&origin);
  Rect left{int16_t(origin.v), int16_t(origin.h), int16_t(origin.v + kHeight), int16_t(origin.h + kWidth / 2)};
  // With a corner beyond the block the clip's bounds cover the whole face: only the mask keeps
  // the right half out.
  Rect corner{int16_t(origin.v), int16_t(origin.h + kWidth - 10), int16_t(origin.v + 10), int16_t(origin.h + kWidth)};
  RgnHandle rgn = NewRgn();
  RgnHandle extra = NewRgn();
  RectRgn(rgn, &left);
  RectRgn(extra, &corner);
  UnionRgn(rgn, extra, rgn);
  DisposeRgn(extra);
  SetGeoUpdateClip(rgn);
  ASSERT_NE(GetGeoUpdateClip(), nullptr);
  DrawSolidsPort();
  SetGeoUpdateClip(nullptr);
  DisposeRgn(rgn);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  const uint32_t top = TopShade();
  int lit = 0;
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h) lit += kvimage::PixelAt(img, h, v) == top;
  EXPECT_EQ(lit, 50 * 50);
  EXPECT_EQ(kvimage::PixelAt(img, 99, 75), top);
  EXPECT_NE(kvimage::PixelAt(img, 100, 75), top);
}

// The pick walks: a face of a solid region that faces away from the eye is culled in the pixel
// pick while the back-face switch is on for the walk (only the top is hit, where the repaint's
// walk finds the bottom too), the switch is left as it was, and a solid whose box lies off the
// raster is passed over before its facets are ever made.
TEST_F(SolidPortTest, ThePickWalksCullBackFacesAndPassOverSolidsOffTheRaster) {
  AddBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1);
  AddBlock({100, 100, -0.25}, {101, 101, 0.25}, 1);
  DisplaySolid on, off;
  ASSERT_TRUE(GetDisplaySolid(1, &on));
  ASSERT_TRUE(GetDisplaySolid(2, &off));
  SetDisplayCS(ViewWorldCS(), false);
  TPt3d c{0.3, 0.2, 0};
  WorldToView3d(&c);
  const Point pixel{int16_t(std::lround(c.y)), int16_t(std::lround(c.x))};
  CBox3d box;
  box.min = {-1, -0.5, -0.25};
  box.max = {101, 101, 0.25};
  ASSERT_TRUE(AllocRasterBuffers(Rect{0, 0, kHeight, kWidth}));
  for (bool switchOn : {false, true}) {
    SetBackFaceCulling(switchOn);
    BeginPointPick(pixel, box, 1);  // one layer: the pick may cull
    RenderSolidFacets(1);
    RenderSolidFacets(2);
    EXPECT_EQ(IsBackFaceCulling(), switchOn);
    int32_t id = 0, id2 = 0;
    ASSERT_TRUE(PickHitExists(0, nullptr));
    ASSERT_TRUE(GetPickHitIds(0, &id, &id2));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(PickHitExists(1, nullptr)) << "the bottom face is culled";
  }
  EXPECT_TRUE(CBiBody(on.body).has_facets());
  EXPECT_FALSE(CBiBody(off.body).has_facets()) << "the far block was never faceted";
  // The repaint's walk culls nothing: the bottom is the second layer.
  BeginPointPick(pixel, box, 1);
  RenderSolidTriangles(1, [](const TPt3d* p, const TPt3d* n, int32_t s, int32_t f, void*) { PickTriangleIds(p, n, s, f, false); },
                       nullptr);
  EXPECT_TRUE(PickHitExists(1, nullptr));
  // The area pick over the whole raster: faces of the near block only.
  BeginAreaPick(Rect{0, 0, kHeight, kWidth}, box);
  RenderSolidFacetsFlat(1);
  RenderSolidFacetsFlat(2);
  std::vector<std::pair<int32_t, int32_t>> hits;
  ASSERT_TRUE(CollectAreaHits(hits, 0));
  ASSERT_FALSE(hits.empty());
  for (const auto& [solid, face] : hits) {
    EXPECT_EQ(solid, 1);
    EXPECT_GE(face, 1);
    EXPECT_LE(face, CBiBody(on.body).n_faces());
  }
  EXPECT_FALSE(CBiBody(off.body).has_facets());
}

}  // namespace
}  // namespace geowin
