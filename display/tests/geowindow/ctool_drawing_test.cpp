// Interaction tools drawn on the geometry window of the tests through the display's services:
// the icon is copied through its mask onto the window only (never into the off-screen image),
// erasing redraws its rectangle from that image, and a position off the view's range is clamped
// (neither drawn nor hit).
#include "display/geowindow/ctool_drawing.h"

#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include "services/ctool.h"
#include "services/offscreen_ports.h"

namespace {

using geowin::GeoWindowTest;

constexpr int32_t kImage = 60, kMask = 61;

struct WorldTool : CTool {
  explicit WorldTool(TPt3d at) : CTool(0, kImage, kMask), at(at) { SetPlaced(true); }
  TPt3d GetPosition(TPt3d* out) const override {
    if (out) *out = at;
    return at;
  }
  CTool* Clone() const override { return new WorldTool(*this); }
  TPt3d at;
};

class CToolDrawing : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InstallCToolDrawing();
    const Rect icon{0, 0, 16, 16};
    ASSERT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[kImage], &icon, true, true, false), noErr);
    ASSERT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[kMask], &icon, false, true, false), noErr);
    Fill(gPaletteOffscreenPorts[kImage].port, 0xFFFF00);
    // The mask: the top half of the icon.
    GrafPtr saved = GetQDPort();
    SetPort(gPaletteOffscreenPorts[kMask].port);
    const Rect top{0, 0, 8, 16};
    PaintRect(&top);
    SetPort(saved);
    // The drawing: blue in the image and on the window.
    Fill(offscreen_, 0x0000FF);
    Fill(reinterpret_cast<GrafPtr>(window_), 0x0000FF);
    SetGeoBufferValid(true);
  }
  void TearDown() override {
    FreeToolPictures(kImage, kMask);
    SetCToolDrawServices({});
    GeoWindowTest::TearDown();
  }
  GrafPtr Win() const { return reinterpret_cast<GrafPtr>(window_); }
  // A world point well inside the window and away from the origin's marker.
  static TPt3d Place() {
    const Point o = Screen({0, 0, 0});
    for (double d = 0.01; d < 1e4; d *= 2) {
      const Point s = Screen({-d, d, 0});
      if (o.h - s.h >= 30 && s.v >= 5 && s.h >= 5) return TPt3d{-d, d, 0};
    }
    ADD_FAILURE() << "no place in view";
    return TPt3d{0, 0, 0};
  }
  // The screen point of a world point as the view projects it.
  static Point Screen(TPt3d p) {
    bool clamped = false;
    const Point s = UnpackPoint(WorldToScreenPt(&p, &clamped));
    EXPECT_FALSE(clamped);
    return s;
  }
};

TEST_F(CToolDrawing, TheIconGoesOntoTheWindowOnlyAndErasingRedrawsItFromTheImage) {
  // Away from the origin, whose marker a redraw of its place would draw again.
  const TPt3d at = Place();
  WorldTool t(at);
  const Point s = Screen(at);
  // No cursor resource of kind 0 here: the hot spot is (0, 0), the icon's corner on the point.
  UseGeoOffscreen(true);
  t.Draw();
  EXPECT_EQ(Px(Win(), s.h + 1, s.v + 1), 0xFFFF00u);
  EXPECT_EQ(Px(Win(), s.h + 15, s.v + 7), 0xFFFF00u);
  EXPECT_EQ(Px(Win(), s.h + 4, s.v + 12), 0x0000FFu) << "masked out";
  EXPECT_EQ(Px(Win(), s.h - 1, s.v + 1), 0x0000FFu) << "outside the icon";
  EXPECT_EQ(Px(offscreen_, s.h + 1, s.v + 1), 0x0000FFu) << "the image never holds an icon";
  EXPECT_TRUE(IsGeoOffscreenInUse()) << "the mirror setting is put back";
  EXPECT_EQ(CountNot(Win(), 0x0000FF), 16 * 8);

  t.Erase();
  // The icon's rectangle is the drawing again (the overlays the repaint draws lie elsewhere).
  int left = 0;
  for (int v = s.v; v < s.v + 16; ++v)
    for (int h = s.h; h < s.h + 16; ++h) left += Px(Win(), h, v) != 0x0000FFu;
  EXPECT_EQ(left, 0);
  UseGeoOffscreen(false);
}

TEST_F(CToolDrawing, AClampedPositionIsNeitherDrawnNorHit) {
  WorldTool far({1e9, 1e9, 0});
  far.Draw();
  EXPECT_EQ(CountNot(Win(), 0x0000FF), 0);
  EXPECT_FALSE(far.HitTest(Point{0, 0}));
  WorldTool near({0, 0, 0});
  const Point s = Screen({0, 0, 0});
  EXPECT_TRUE(near.HitTest(Point{int16_t(s.v + 3), int16_t(s.h + 3)}));
  EXPECT_FALSE(near.HitTest(Point{int16_t(s.v - 1), s.h}));
}

TEST_F(CToolDrawing, RedrawGeoRectWithoutAValidImageLeavesTheRectangleToTheNextRepaint) {
  SetGeoBufferValid(false);
  WorldTool t({0, 0, 0});
  t.Draw();
  const int drawn = CountNot(Win(), 0x0000FF);
  EXPECT_EQ(drawn, 16 * 8);
  const Rect r{0, 0, 10, 10};
  RedrawGeoRect(r, true);
  EXPECT_EQ(CountNot(Win(), 0x0000FF), drawn) << "nothing copied from an image that is not valid";
}

}  // namespace
