#include "display/geowindow/plugin_drawing.h"

#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_matrices.h"

namespace {

using geowin::GeoWindowTest;

class PluginDrawing : public GeoWindowTest {
 protected:
  // The bounding box and count of the pixels of one colour in the offscreen image.
  struct Ink {
    int count = 0, left = 10000, top = 10000, right = -1, bottom = -1;
  };
  Ink InkOf(uint32_t rgb) {
    Ink k;
    for (int v = 0; v < geowin::kHeight; ++v)
      for (int h = 0; h < geowin::kWidth; ++h)
        if (Px(offscreen_, h, v) == rgb) {
          ++k.count;
          k.left = std::min(k.left, h);
          k.right = std::max(k.right, h);
          k.top = std::min(k.top, v);
          k.bottom = std::max(k.bottom, v);
        }
    return k;
  }
};

TEST_F(PluginDrawing, ALineOfACoordinateSystemIsDrawnInItsColourAndWidth) {
  // Zoom 8 about the window's centre (100, 75): x = -10 .. 10 at y = 2 is the row 75 - 16 = 59
  // from column 20 to 180; a pen of 3 by 3 hangs below and right of it.
  SetPort(offscreen_);
  const RGBColor before{0x1234, 0x5678, 0x9ABC};
  RGBForeColor(&before);
  qv_DrawLine3d(ViewWorldCS(), TPt3d{-10, 2, 0}, TPt3d{10, 2, 0}, 255, 3);
  const Ink red = InkOf(0xFF0000);
  EXPECT_EQ(red.left, 20);
  EXPECT_EQ(red.right, 182);
  EXPECT_EQ(red.top, 59);
  EXPECT_EQ(red.bottom, 61);
  EXPECT_EQ(red.count, 163 * 3);
  // The colour is packed red first: 16711680 is blue, 65280 green.
  qv_DrawLine3d(ViewWorldCS(), TPt3d{0, -12, 0}, TPt3d{0, 12, 0}, 16711680, 1);
  const Ink blue = InkOf(0x0000FF);
  EXPECT_EQ(blue.left, 100);
  EXPECT_EQ(blue.right, 100);
  EXPECT_EQ(blue.top, 0);  // y = 12 lies 21 rows above the window: clipped to its top
  EXPECT_GE(blue.count, 150 - 3);
  // The port's pen, colour and display coordinate system are as they were.
  RGBColor after;
  GetForeColor(&after);
  EXPECT_EQ(after.red, before.red);
  EXPECT_EQ(after.blue, before.blue);
  EXPECT_EQ(offscreen_->pnSize.h, 1);
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS());
}

TEST(PackedColours, RedIsTheLowByte) {
  struct Case {
    int32_t packed;
    uint16_t r, g, b;
  } cases[] = {{255, 0xFFFF, 0, 0}, {65280, 0, 0xFFFF, 0}, {16711680, 0, 0, 0xFFFF}, {0x804020, 0x2020, 0x4040, 0x8080}};
  for (const Case& c : cases) {
    const RGBColor rgb = PackedColorRGB(c.packed);
    EXPECT_EQ(rgb.red, c.r);
    EXPECT_EQ(rgb.green, c.g);
    EXPECT_EQ(rgb.blue, c.b);
  }
}

}  // namespace
