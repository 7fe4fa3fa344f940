#include <gtest/gtest.h>

#include <cmath>

#include "display/cutpart/render_colors.h"
#include "display/geowindow/geo_ports.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

namespace {

TEST(RenderColors, LinearRampFromBlackToTheColour) {
  CPRPixelWriter ctx;
  BuildRamp(ctx, 0xFAFAFA, 0, 256, true);
  // Entry i = trunc(i x 250 / 255) in each channel.
  EXPECT_EQ(ctx.shadeTable[0], 0x000000u);
  EXPECT_EQ(ctx.shadeTable[128], 0x7D7D7Du);  // 128 x 250 / 255 = 125.49
  EXPECT_EQ(ctx.shadeTable[255], 0xFAFAFAu);
  // A COLORREF keeps red in its low byte: 0xFF0000 is blue, stored as 0x0000FF.
  BuildRamp(ctx, 0xFF0000, 256, 256, true);
  EXPECT_EQ(ctx.shadeTable[256 + 51], 0x000033u);  // 51 x 255 / 255
  EXPECT_EQ(ctx.shadeTable[511], 0x0000FFu);
}

TEST(RenderColors, ShortRampsRepeatTheColourAndRepeatedRequestsAreSkipped) {
  CPRPixelWriter ctx;
  BuildRamp(ctx, 0x203040, 10, 3, true);
  for (int i = 10; i < 13; ++i) EXPECT_EQ(ctx.shadeTable[i], 0x403020u) << i;
  EXPECT_EQ(ctx.shadeTable[13], 0u);
  BuildRamp(ctx, 0xFAFAFA, 0, 256, true);
  ctx.redOffset = 10;
  BuildRamp(ctx, 0xFAFAFA, 0, 256, true);  // the same request: untouched
  EXPECT_EQ(ctx.shadeTable[1], 0x000000u);
  BuildRamp(ctx, 0xFAFAFA, 0, 255, true);  // a new request takes the offset, capped at 255
  EXPECT_EQ(ctx.shadeTable[0], 0x000000u);
  EXPECT_EQ(ctx.shadeTable[1], 0x0A0000u);
  EXPECT_EQ(ctx.shadeTable[254], 0xFFFAFAu);
}

TEST(RenderColors, NonLinearRampRunsFromBlackThroughTheColourToWhite) {
  CPRPixelWriter ctx;
  BuildRamp(ctx, 0x0000FF, 0, 5, false);  // pure red: hue 0, saturation 1
  EXPECT_EQ(ctx.shadeTable[0], 0x000000u);
  EXPECT_EQ(ctx.shadeTable[2], 0xFF0000u);  // lightness 0.5
  EXPECT_EQ(ctx.shadeTable[4], 0xFFFFFFu);
  // Lightness 0.25: m2 = 0.5, m1 = 0; red f = m2 -> 127, green and blue m1 -> 0.
  EXPECT_EQ(ctx.shadeTable[1], 0x7F0000u);
}

TEST(RenderColors, HueLightnessSaturationConversions) {
  EXPECT_EQ(HLSToRGB(0.3, 0.5, 0), 0x7F7F7Fu);
  EXPECT_EQ(HLSToRGB(0.9, 0.5, 0), 0x7F7F7Fu);
  COSKFCHls red(COLORREF(0x0000FF));
  EXPECT_DOUBLE_EQ(red.Hue(), 0.0);
  EXPECT_DOUBLE_EQ(red.Saturation(), 1.0);
  EXPECT_DOUBLE_EQ(red.Lightness(), 0.5);
  EXPECT_EQ(red.Colour(), 0x0000FFu);
  // Pure green: h = (b - r) / d + 2 = 2, hue 1/3; back to green.
  COSKFCHls green(COLORREF(0x00FF00));
  EXPECT_NEAR(green.Hue(), 1.0 / 3.0, 1e-12);
  EXPECT_EQ(green.Colour(), 0x00FF00u);
  // Magenta (r = b = 1): (g - b) / d = -1, hue -1/6 + 1.
  double h, s, l;
  RGBToHLS(0xFF00FF, &h, &s, &l);
  EXPECT_NEAR(h, 5.0 / 6.0, 1e-12);
  // Light grey-blue: lightness above 0.5 uses d / (2 - max - min).
  RGBToHLS(0xFFCCCC, &h, &s, &l);  // r 0.8, g 0.8, b 1
  EXPECT_NEAR(l, 0.9, 1e-12);
  EXPECT_NEAR(s, 0.2 / 0.2, 1e-12);
}

TEST(RenderColors, WritersClampTheirValues) {
  CPRPixelWriter ctx;
  ctx.shadeTable[0] = 0x111111;
  ctx.shadeTable[4095] = 0xABCDEF;
  ctx.palettePixels[255] = 0x123456;
  uint32_t row32[4] = {0, 0, 0, 0};
  uint8_t* r32 = reinterpret_cast<uint8_t*>(row32);
  WriteShadePixel(ctx, 5000, 1, r32, 16, 0, r32, 0);
  WriteShadePixel(ctx, -3, 2, r32, 16, 0, r32, 0);
  WritePalettePixel(ctx, 999, 3, r32, 16, 0, r32, 0);
  EXPECT_EQ(row32[0], 0u);
  EXPECT_EQ(row32[1], 0xABCDEFu);
  EXPECT_EQ(row32[2], 0x111111u);
  EXPECT_EQ(row32[3], 0x123456u);
  uint8_t row8[3] = {9, 9, 9};
  WriteIndexPixel(ctx, 300, 0, row8, 4, 0, row8, 0);
  WriteIndexPixel(ctx, -7, 2, row8, 4, 0, row8, 0);
  EXPECT_EQ(row8[0], 255);
  EXPECT_EQ(row8[1], 9);
  EXPECT_EQ(row8[2], 0);
}

TEST(RenderColors, StippledWritersPaintACheckerboard) {
  CPRPixelWriter ctx;
  ctx.shadeTable[7] = 0xFFFFFF;
  const PixelWriterProc stippled[] = {WriteShadeStippledPixel, WritePaletteStippledPixel,
                                      WriteIndexStippledPixel};
  ctx.palettePixels[7] = 0xFFFFFF;
  for (PixelWriterProc w : stippled) {
    // Four rows of 6 pixels of 4 bytes (the 8-bit writer uses the low bytes of each row).
    uint32_t rows[4][6] = {};
    uint8_t* base = reinterpret_cast<uint8_t*>(rows);
    for (int v = 0; v < 4; ++v)
      for (int h = 0; h < 6; ++h) w(ctx, 7, h, base + v * 24, 24, 2, base, h);
    auto written = [&](int v, int h) {
      if (w == WriteIndexStippledPixel) return (base + v * 24)[h] != 0;
      return rows[v][h] != 0;
    };
    for (int v = 0; v < 4; ++v)
      for (int h = 0; h + 1 < 6; ++h) {
        EXPECT_NE(written(v, h), written(v, h + 1)) << v << "," << h;
        // Row 0 is stipple row 2 (row offset): written where 2 + h is odd.
        EXPECT_EQ(written(v, h), (v + 2 + h) % 2 == 1) << v << "," << h;
      }
  }
}

class RenderPortTest : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    FreeScreenDepth();
    SetGeoWindowPorts(nullptr, nullptr);
    if (port_) DisposeOffscreenPort(port_);
    QDShutdown();
  }
  void Open(int16_t depth) {
    Rect r{0, 0, 6, 10};
    port_ = NewOffscreenPort(&r, depth);
    ASSERT_NE(port_, nullptr);
    SetGeoWindowPorts(nullptr, port_);
  }
  CGrafPtr port_ = nullptr;
};

TEST_F(RenderPortTest, DirectPortGetsTheShadeWriterAndTheStandardRamps) {
  Open(32);
  InitRenderColors();
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  EXPECT_EQ(ctx.pixelDepth, 32);
  EXPECT_EQ(ctx.writer, &WriteShadePixel);
  EXPECT_EQ(RenderRamp(2).first, 512);
  EXPECT_EQ(RenderRamp(2).count, 256);
  EXPECT_EQ(ctx.shadeTable[255], 0xFAFAFAu);
  EXPECT_EQ(ctx.shadeTable[511], 0x0000FFu);   // slot 1 blue
  EXPECT_EQ(ctx.shadeTable[767], 0xFF0000u);   // slot 2 red
  EXPECT_EQ(ctx.shadeTable[1023], 0xFFFF00u);  // slot 3 yellow
  EXPECT_EQ(ctx.shadeTable[1279], 0x5555FFu);  // slot 4 light blue
  EXPECT_EQ(StandardSlotColour(0), 0u);
  EXPECT_EQ(StandardSlotColour(9), StandardSlotColour(1));
}

TEST_F(RenderPortTest, EightBitPortGetsTheIndexWriterAndThePaletteRamps) {
  Open(8);
  InitRenderColors();
  CPRPixelWriter& ctx = CutPartPixelWriter();
  EXPECT_EQ(ctx.pixelDepth, 8);
  EXPECT_EQ(ctx.BytesPerPixel(), 1);
  EXPECT_EQ(ctx.writer, &WriteIndexPixel);
  EXPECT_EQ(RenderRamp(4).base, 220);
  EXPECT_EQ(RenderRamp(4).count, 26);
  // The desk palette is the platform's fixed table.
  RGBColor c;
  Index2Color(0, &c);
  EXPECT_EQ(ctx.palettePixels[0], (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) |
                                      uint32_t(c.blue >> 8));
  // Writing through the port's pixel map: stride is row bytes masked with 0x3FFF.
  RenderPixels px;
  ASSERT_TRUE(ReadRenderPixels(port_, &px));
  EXPECT_EQ(px.depth, 8);
  ctx.writer(ctx, 300, 4, px.base + 2 * px.stride, px.stride, 0, px.base, 4);
  SetPort(port_);
  RGBColor got;
  GetCPixel(4, 2, &got);
  RGBColor want;
  Index2Color(255, &want);
  EXPECT_EQ(got.red, want.red);
  EXPECT_EQ(got.green, want.green);
  EXPECT_EQ(got.blue, want.blue);
  // Stippled at 8 bits is the stippled index writer even when the palette is asked for.
  SelectPixelWriter(ctx, port_, true, true);
  EXPECT_EQ(ctx.writer, &WriteIndexStippledPixel);
}

TEST_F(RenderPortTest, WriterChoiceAboveEightBits) {
  Open(32);
  CPRPixelWriter ctx;
  SelectPixelWriter(ctx, port_, true, false);
  EXPECT_EQ(ctx.writer, &WritePalettePixel);
  SelectPixelWriter(ctx, port_, false, true);
  EXPECT_EQ(ctx.writer, &WriteShadeStippledPixel);
  SelectPixelWriter(ctx, port_, true, true);
  EXPECT_EQ(ctx.writer, &WritePaletteStippledPixel);
  EXPECT_EQ(ctx.paletteLoaded, 1);
}

TEST_F(RenderPortTest, ScreenDepthBufferFollowsThePort) {
  EXPECT_FALSE(AllocScreenDepth());  // no render port
  Open(32);
  ASSERT_TRUE(AllocScreenDepth());
  EXPECT_FALSE(AllocScreenDepth());  // already there
  RenderPixels px;
  ASSERT_TRUE(ReadRenderPixels(port_, &px));
  EXPECT_EQ(ScreenDepthStride(), px.stride / 4);
  EXPECT_EQ(ScreenDepthRows(), 6);
  int32_t* d = ScreenDepth();
  const int32_t n = ScreenDepthStride() * 6;
  for (int32_t i = 0; i < n; ++i) d[i] = 5;
  Rect outside{10, 20, 12, 30};
  EXPECT_FALSE(ClearScreenDepth(&outside));
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(d[i], 5);
  Rect part{1, 2, 3, 4};
  EXPECT_TRUE(ClearScreenDepth(&part));
  for (int v = 0; v < 6; ++v)
    for (int h = 0; h < 10; ++h) {
      const bool in = v >= 1 && v < 3 && h >= 2 && h < 4;
      EXPECT_EQ(d[v * ScreenDepthStride() + h], in ? kNoScreenDepth : 5) << v << "," << h;
    }
  EXPECT_TRUE(ClearScreenDepth(nullptr));
  EXPECT_EQ(d[5 * ScreenDepthStride() + 9], kNoScreenDepth);
  EXPECT_TRUE(FreeScreenDepth());
  EXPECT_FALSE(FreeScreenDepth());
  EXPECT_FALSE(ClearScreenDepth(nullptr));
}

TEST(RenderColors, LightDirectionIsAUnitVector) {
  TPt3d l;
  GetLightDirection(&l);
  // Unit length to the six places its terms are given to.
  EXPECT_NEAR(std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z), 1.0, 1e-6);
  EXPECT_EQ(LightDirection().z, l.z);
}

}  // namespace
