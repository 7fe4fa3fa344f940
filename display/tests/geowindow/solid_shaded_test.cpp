// The shaded solids of the geometry window without OpenGL: the colour kinds of the solid types
// and of listed faces (by their CAM-palette marks), the flat and hidden modes with their edges
// as renderer lines, the solids left out, a solid's picture rendered into an 8-bit port, and the
// loops of a body slice filled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "display/cutpart/poly_render.h"
#include "display/cutpart/solid_port.h"
#include "display/geowindow/display_options.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/cutpart/solid_source_fixture.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_control.h"
#include "platform/toolbox_util.h"
#include "solids/selection/solid_list.h"

namespace geowin {
namespace {

bool gCamOpen = false;
bool gMarkHasColour = false;
bool MarkColour(int32_t mark, uint8_t rgb[3]) {
  if (!gMarkHasColour || mark != 7) return false;
  rgb[0] = 0, rgb[1] = 255, rgb[2] = 0;
  return true;
}

class SolidShadedTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_FALSE(GetOpenGLRender()->UseOpenGL());
    solids_.Install();
    if (HasFatalFailure()) return;
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    SetDisplayBarItem(12, 1);
    CurrentView().zoom = 50;
    ClearViewMatrixCache();
    gCamOpen = gMarkHasColour = false;
    SetCamPaletteOpenHook([] { return gCamOpen; });
    SetFaceMarkColourHook(MarkColour);
    RedrawGeoWindow(kGeoWindowSlot, true, false);  // sizes the renderer's buffers to the window
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SetCamPaletteOpenHook(nullptr);
    SetFaceMarkColourHook(nullptr);
    SetDisplayBarItem(12, 0);
    FreeRasterBuffers();
    solids_.Remove();
    GeoWindowTest::TearDown();
  }
  // The block 2 x 1 x 0.5 about the origin: its top face covers columns 50 to 149 and rows 50
  // to 99 of the 200 x 150 window.
  int32_t Block(int32_t type) { return solids_.Add({-1, -0.5, -0.25}, {1, 0.5, 0.25}, type, ViewWorldCS()); }
  UBiEntity TopFace(int32_t solid) {
    const CBiBody body(solids_.Solid(solid).body);
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next())
      if (f.bbox().minpnt.z > 0.2) return f.entity();
    return 0;
  }
  // The shaded pass alone over a black window; the pixel at the top face's centre.
  uint32_t Shade() {
    Fill(offscreen_, 0x000000);
    GetSolidShadeStats() = SolidShadeStats{};
    DrawSolidsPort();
    return Px(reinterpret_cast<GrafPtr>(offscreen_), 100, 75);
  }
  // The top face's pixel of a lone block of the type.
  uint32_t ShadeOfType(int32_t type) {
    solids_.Remove();
    solids_.Install();
    Block(type);
    return Shade();
  }
  solidfix::BlockSolids solids_;
};

// The selection colour lit head-on: a pale yellow (red and green alike, blue well below them).
bool Yellow(uint32_t px) {
  const int r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
  return r > 180 && std::abs(r - g) < 8 && b < r - 12;
}

// A part solid takes the stock kind on its front with item 12 on and the part solids' other
// colour (kind 4) with it off; a listed face takes the selection colour, or with the CAM palette
// shown the kind of its mark: 1 the fixture kind, 2 the stock kind, 0 the selection colour, and
// another mark the colour its custom mode holds, else the selection colour.
TEST_F(SolidShadedTest, ListedFacesTakeTheSelectionColourOrTheKindOfTheirMark) {
  const uint32_t stock = ShadeOfType(1);
  const uint32_t fixture = ShadeOfType(2);
  ASSERT_NE(stock, fixture);
  ASSERT_NE(stock, 0u);
  solids_.Remove();
  solids_.Install();
  const int32_t part = Block(0);
  EXPECT_EQ(Shade(), stock) << "item 12 on: the front of a part solid in the stock kind";
  SetDisplayBarItem(12, 0);
  const uint32_t other = Shade();
  EXPECT_NE(other, stock) << "item 12 off: kind 4";
  EXPECT_NE(other, 0u);
  struct Case {
    bool cam;
    int32_t mark;
    bool markColour;
    const char* expect;  // "stock", "fixture", "yellow", "green"
  } cases[] = {
      {false, 1, false, "yellow"}, {true, 0, false, "yellow"}, {true, 1, false, "fixture"},
      {true, 2, false, "stock"},   {true, 7, true, "green"},   {true, 7, false, "yellow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cam ? "palette shown" : "palette closed") + ", mark " + std::to_string(c.mark));
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddWithValue(part, TopFace(part), kSolidListFace, c.mark, false);
    gCamOpen = c.cam;
    gMarkHasColour = c.markColour;
    const uint32_t px = Shade();
    const std::string want = c.expect;
    if (want == "stock") EXPECT_EQ(px, stock);
    if (want == "fixture") EXPECT_EQ(px, fixture);
    if (want == "yellow") EXPECT_TRUE(Yellow(px)) << std::hex << px;
    if (want == "green")
      EXPECT_TRUE((px >> 8 & 0xFF) > (px >> 16 & 0xFF) + 20 && (px >> 8 & 0xFF) > (px & 0xFF) + 20) << std::hex << px;
    // The side faces are not listed: their kinds stay.
    EXPECT_EQ(GetSolidShadeStats().facesRendered, 6);
  }
}

// Item 7 = 3 (flat) fills the faces in the background colour and draws the block's 12 edges as
// renderer lines in the solid pen, over the fill; item 7 = 2 (hidden) draws them too, in the
// edge pen; the plain shaded display draws none. A sphere's strips are outlined in the flat mode.
TEST_F(SolidShadedTest, TheFlatAndHiddenModesDrawTheEdgesOverTheFaces) {
  Block(1);
  struct Case {
    int32_t item7;
    int32_t edges;
    bool faceIsBackground;
  } cases[] = {{1, 0, false}, {2, 12, false}, {3, 12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("item 7 = " + std::to_string(c.item7));
    SetDisplayBarItem(7, c.item7);
    const uint32_t face = Shade();
    EXPECT_EQ(GetSolidShadeStats().edgeLines, c.edges);
    EXPECT_EQ(face == 0x000000u, c.faceIsBackground) << std::hex << face;
    // The top face's left edge, column 50: drawn over the face in the modes with edges.
    const uint32_t edge = Px(reinterpret_cast<GrafPtr>(offscreen_), 50, 75);
    if (c.edges > 0) EXPECT_NE(edge, face) << "the edge shows over the fill";
    EXPECT_EQ(GetLineDepthBias(), 0) << "the depth offset is reset";
  }
  solids_.AddSphere({-1.5, 1, 0}, 0.4, 1, ViewWorldCS());
  SetDisplayBarItem(7, 3);
  Shade();
  EXPECT_GT(GetSolidShadeStats().stripOutlines, 0) << "the sphere's strips are outlined";
}

// Deleted, hidden and stashed solids are not rendered; items 6 and 7 off render nothing.
TEST_F(SolidShadedTest, SolidsLeftOutOfTheDisplayAreNotRendered) {
  const int32_t s = Block(1);
  EXPECT_NE(Shade(), 0u);
  for (int flag = 0; flag < 3; ++flag) {
    DisplaySolid& d = solids_.Solid(s);
    d.deleted = flag == 0, d.hidden = flag == 1, d.stashed = flag == 2;
    EXPECT_EQ(Shade(), 0u) << "flag " << flag;
    EXPECT_EQ(GetSolidShadeStats().facesRendered, 0);
  }
  solids_.Solid(s) = DisplaySolid{solids_.Solid(s).body, 1};
  solids_.Solid(s).cs = ViewWorldCS();
  SetDisplayBarItem(7, 0);
  ASSERT_TRUE(RenderSolidsShaded());
  EXPECT_EQ(GetSolidShadeStats().facesRendered, 0);
}

// A solid's picture: rendered into an 8-bit port in the palette's base ramp (16 to 66) about the
// port's centre, the corners erased to black, and the geometry window's raster buffers left as they
// were. A solid without a body gives no picture.
TEST_F(SolidShadedTest, APictureIsRenderedInTheBaseRampIntoAnEightBitPort) {
  const int32_t s = Block(1);
  const Rect bounds{0, 0, 100, 100};
  CGrafPtr pic = NewOffscreenPort(&bounds, 8);
  ASSERT_NE(pic, nullptr);
  RenderPixels px;
  ASSERT_TRUE(ReadRenderPixels(pic, &px));
  px.base[0] = 99;
  const Rect before = GetRasterState().rasterRect;
  ASSERT_TRUE(RenderSolidPicture(s, pic));
  ASSERT_TRUE(ReadRenderPixels(pic, &px));
  auto at = [&](int h, int v) { return px.base[v * px.stride + h]; };
  const RGBColor black{0, 0, 0};
  const int erased = Color2Index(&black);
  ASSERT_TRUE(erased < 16 || erased > 66);
  EXPECT_EQ(at(0, 0), erased) << "erased first";
  EXPECT_EQ(at(99, 99), erased);
  EXPECT_GE(at(50, 50), 16);
  EXPECT_LE(at(50, 50), 66);
  // The block is twice as wide as deep: it spans the width but for the margin, half the height.
  int lit = 0;
  for (int h = 0; h < 100; ++h) lit += at(h, 50) >= 16 && at(h, 50) <= 66;
  EXPECT_NEAR(lit, 75, 2);
  EXPECT_EQ(at(50, 20), erased);
  const Rect after = GetRasterState().rasterRect;
  EXPECT_EQ(std::make_tuple(after.top, after.left, after.bottom, after.right),
            std::make_tuple(before.top, before.left, before.bottom, before.right));
  EXPECT_NE(GetRasterState().depthBuffer, nullptr);
  solids_.Solid(s).body = CBiId{};
  EXPECT_FALSE(RenderSolidPicture(s, pic));
  DisposeOffscreenPort(pic);
}

// A slice of two loops: a square of four vertices (two taken reversed) fills its square; a loop
// of two vertices and one naming an edge the slice does not hold fill nothing; the slice is
// emptied.
TEST_F(SolidShadedTest, TheLoopsOfABodySliceAreFilledAndTheSliceIsEmptied) {
  Fill(offscreen_, 0x000000);
  BeginGeoWindowRender();
  BodySlice slice;
  slice.points = {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  slice.edges = {{0, 1}, {2, 1}, {2, 3}, {0, 3}, {4, 5}};
  slice.loops = {{{0, false}, {1, true}, {2, false}, {3, true}},
                 {{4, false}, {4, true}},
                 {{4, false}, {9, false}, {4, true}}};
  SetPort(reinterpret_cast<GrafPtr>(offscreen_));
  RenderSliceRegions(slice, 1, 2, ViewWorldCS());
  EXPECT_TRUE(slice.points.empty() && slice.edges.empty() && slice.loops.empty());
  auto px = [&](int h, int v) { return Px(reinterpret_cast<GrafPtr>(offscreen_), h, v); };
  // The square from (-1, -1) to (0, 0): columns 50 to 99, rows 75 to 124 in the top view.
  EXPECT_NE(px(75, 100), 0u);
  EXPECT_EQ(px(125, 60), 0u) << "the loops on the right are not filled";
  EXPECT_EQ(px(25, 100), 0u);
}

// A solid kept in a CS of its own is shaded where it lies, its faces and its edges alike: the
// block about the origin of a CS shifted by 1 along X covers columns 100 to 199, not 50 to 149
// (unshifted) nor 150 on (shifted twice).
TEST_F(SolidShadedTest, ASolidInACSOfItsOwnIsShadedWhereItLies) {
  trMatrix shift;
  TranslationMatrix(shift, TPt3d{1, 0, 0});
  const int16_t cs = NewCSFromMatrix(shift, 1, "shifted");
  ASSERT_GT(cs, 0);
  solids_.Add({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1, cs);
  auto at = [&](int16_t h) { return Px(reinterpret_cast<GrafPtr>(offscreen_), h, 75); };
  SetDisplayBarItem(7, 1);
  Shade();
  EXPECT_NE(at(125), 0u) << "the face over x 0.5";
  EXPECT_NE(at(175), 0u) << "the face over x 1.5";
  EXPECT_EQ(at(75), 0u) << "nothing where the block would lie unshifted";
  // The flat mode: the faces in the background, the edges in the solid pen over them.
  SetDisplayBarItem(7, 3);
  Shade();
  EXPECT_EQ(GetSolidShadeStats().edgeLines, 12);
  EXPECT_NE(at(100), 0u) << "the top face's left edge at x 0";
  EXPECT_EQ(at(50), 0u) << "no edge where the unshifted block's would be";
  EXPECT_EQ(at(150), 0u) << "no edge where a block shifted twice would have its left edge";
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS()) << "the display CS is the one before the pass";
  FreeCSRecord(cs);
}

}  // namespace
}  // namespace geowin
