// Shaded solids in the geometry window with OpenGL off: a block of the body interface's test kit
// drawn by the software polygon renderer in the full repaint, and the depth under a pixel.
#include "display/cutpart/solid_port.h"

#include <cmath>

#include "display/cutpart/poly_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/image_compare.h"
#include "display/view/view_control.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"

namespace geowin {
namespace {

class SolidPortTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_FALSE(GetOpenGLRender()->UseOpenGL());
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    source_.count = [this] { return int32_t(solids_.size()); };
    source_.get = [this](int32_t i, DisplaySolid* out) {
      if (i < 1 || size_t(i) > solids_.size()) return false;
      *out = solids_[size_t(i - 1)];
      return true;
    };
    SetDisplaySolidSource(&source_);
    SetDisplayBarItem(6, 1);
    SetDisplayBarItem(7, 1);
    CurrentView().zoom = 50;
    ClearViewMatrixCache();
  }
  void TearDown() override {
    SetDisplaySolidSource(nullptr);
    FreeRasterBuffers();
    BiDatabaseClose();
    GeoWindowTest::TearDown();
  }
  void AddBlock(const TPt3d& lo, const TPt3d& hi, int32_t type) {
    DisplaySolid s;
    s.body = BiPrimitiveBlock({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    s.type = type;
    s.cs = ViewWorldCS();
    solids_.push_back(s);
  }
  DisplaySolidSource source_;
  std::vector<DisplaySolid> solids_;
};

// A block 2 x 1 units wide and 0.5 deep about the origin in the top view at 50 pixels a unit:
// its top face covers columns 50 to 149 and rows 50 to 99 of the 200 x 150 window, lit
// head-on: ramp 1's shade first + trunc(0.9428 x 255 + 0.5).
TEST_F(SolidPortTest, ABoxIsShadedIntoTheWindowWithoutOpenGL) {
  AddBlock({-1, -0.5, -0.25}, {1, 0.5, 0.25}, 1);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(offscreen_));
  const uint32_t top = GetRasterState().pixelWriter.shadeTable[2 * 256 + 240] & 0xFFFFFF;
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

}  // namespace
}  // namespace geowin
