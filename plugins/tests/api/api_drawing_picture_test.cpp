// One picture of everything a plug-in can draw into the geometry window: lines in each pen, an
// arc and a circle in a turned CS, a curve, a path of lines and an arc, a region, the symbols,
// texts in two of the program's fonts, a linear and an angular dimension and a shaded polygon,
// on the 200 x 150 window of the display tests' fixture (zoom 8 about its centre). The window's
// offscreen port, saved as PNG, must equal the golden picture (KV_UPDATE_GOLDENS=1 rewrites it;
// the test runs under the test font configuration, which keeps the texts alike everywhere).
// A few pixels worked out by hand from the calls check the golden itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "display/cutpart/poly_render.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/image_compare.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"

namespace {

constexpr int32_t kRed = 0x0000FF;     // colours are 0xBBGGRR
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kMagenta = 0xFF00FF;

class ApiDrawingPicture : public geowin::GeoWindowTest {
 protected:
  // A CS turned 30 degrees about Z, its origin at world (-1, -1.5): screen (92, 87).
  static int16_t TurnedCS() {
    trMatrix m;
    const double a = 30 * 3.14159265358979323846 / 180;
    const TPt3d z{0, 0, 1}, x{std::cos(a), std::sin(a), 0}, o{-1, -1.5, 0};
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }

  // The window's background is black, as the geometry preferences can set it: the dashes' gaps
  // and the dimensions' text boxes take it.
  void BlackBackground() {
    const RGBColor black{0, 0, 0};
    for (GrafPtr port : {GrafPtr(offscreen_), GetWindowPort(window_)}) {
      SetPort(port);
      RGBBackColor(&black);
    }
    SetPort(offscreen_);
  }

  void DrawEverything() {
    BlackBackground();
    // Lines, top left: widths 1 and 3, width 0 (dashed), then an exclusive-or line two pixels
    // wide across the three.
    const double l1a[3] = {5, 8, 0}, l1b[3] = {60, 8, 0};
    const double l3a[3] = {5, 13, 0}, l3b[3] = {60, 13, 0};
    const double l0a[3] = {5, 20, 0}, l0b[3] = {60, 20, 0};
    const double xa[3] = {30, 4, 0}, xb[3] = {30, 30, 0};
    ASSERT_EQ(qv_DrawLine2d(l1a, l1b, kRed, 1), 0);
    ASSERT_EQ(qv_DrawLine2d(l3a, l3b, kGreen, 3), 0);
    ASSERT_EQ(qv_DrawLine2d(l0a, l0b, kYellow, 0), 0);
    ASSERT_EQ(qv_DrawLine2d(xa, xb, kWhite, -2), 0);

    // A circle of radius 1.5 about the turned CS's origin and a quarter arc of radius 2.5 from
    // its X axis to its Y axis.
    const int16_t cs = TurnedCS();
    ASSERT_GT(cs, 0);
    const double o[3] = {0, 0, 0}, from[3] = {2.5, 0, 0}, to[3] = {0, 2.5, 0};
    ASSERT_EQ(qv_DrawCircle3d(cs, o, 1.5, kBlue, 1), 0);
    ASSERT_EQ(qv_DrawArc3d(cs, 1, o, from, to, 2.5, kMagenta, 2), 0);

    // A quadratic curve from (70, 45) over (95, 5) to (120, 45).
    const int32_t mults[2] = {3, 3};
    const double knots[2] = {0, 1};
    const double q[12] = {70, 45, 0, 1, 95, 5, 0, 1, 120, 45, 0, 1};
    ASSERT_EQ(qv_DrawCurve2d(2, 2, 3, mults, knots, q, kYellow, 1), 0);

    // A path, top right: a line, a half circle about (175, 25) and a line back.
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    path.append(MakeLineFeature({130, 10, 0}, {175, 10, 0}));
    path.append(MakeArcFeature({175, 10, 0}, {175, 40, 0}, {175, 25, 0}, 15, 1));
    path.append(MakeLineFeature({175, 40, 0}, {130, 40, 0}));
    ASSERT_EQ(qv_DrawPath2d(&path, kGreen, 1), 0);

    // A region: the outline of the square (130, 52) to (160, 72).
    void* region = nullptr;
    ASSERT_EQ(qv_CreateEmptyRegion(&region, 1), 0);
    CPath square;
    ASSERT_TRUE(square.open(2, -1));
    square.append(MakeLineFeature({130, 52, 0}, {160, 52, 0}));
    square.append(MakeLineFeature({160, 52, 0}, {160, 72, 0}));
    square.append(MakeLineFeature({160, 72, 0}, {130, 72, 0}));
    square.append(MakeLineFeature({130, 72, 0}, {130, 52, 0}));
    ASSERT_EQ(qv_AddRegionLoop(region, &square, 1), 0);
    ASSERT_EQ(qv_DrawRegion2d(region, kWhite, 1), 0);
    qv_DeleteRegion(region);

    // Every symbol along row 62 (symbol 3 draws nothing).
    for (int32_t s = 0; s <= 3; ++s) {
      const double at[3] = {170.0 + 8 * s, 62, 0};
      ASSERT_EQ(qv_DrawSymbol2d(s, at, kRed, 3), 0) << s;
    }

    // Texts in font 0 and font 3 on the baseline at row 72.
    const double t0[3] = {5, 72, 0}, t3[3] = {35, 72, 0};
    ASSERT_EQ(qv_DrawText2d("Kv", t0, 0, kWhite, 14), 0);
    ASSERT_EQ(qv_DrawText2d("Kv3", t3, 3, kYellow, 14), 0);

    // A linear dimension: features at x = -11 and -3 (y = -5.5), its line at y = -8.
    const double p1[6] = {-11, -5.5, 0, -11, -8, 0}, p2[6] = {-3, -5.5, 0, -3, -8, 0},
                 p3[6] = {-11, -8, 0, -3, -8, 0}, none[3] = {0, 0, 0};
    ASSERT_EQ(qv_DrawDimension(1, ViewWorldCS(), p1, p2, none, p3, 0.5, "8", nullptr, nullptr), 0);
    // An angular one about (2, -8.5) from 0 to 60 degrees at radius 5.
    const double c = 5 * std::cos(3.14159265358979323846 / 3), s = 5 * std::sin(3.14159265358979323846 / 3);
    const double a1[6] = {2, -8.5, 0, 7, -8.5, 0}, a2[6] = {2, -8.5, 0, 2 + c, -8.5 + s, 0},
                 centre[3] = {2, -8.5, 0}, a3[6] = {7, -8.5, 0, 2 + c, -8.5 + s, 0};
    ASSERT_EQ(qv_DrawDimension(6, ViewWorldCS(), a1, a2, centre, a3, 0.5, "60", nullptr, nullptr), 0);

    // A shaded triangle through the software renderer, bottom right.
    const Rect all{0, 0, geowin::kHeight, geowin::kWidth};
    ASSERT_NE(AllocRasterBuffers(all), nullptr);
    InitRenderRamps();
    SetBackFaceCulling(false);
    CBox3d box;
    box.min = {0, 0, -0.5};
    box.max = {0, 0, 0.5};
    BeginRenderFrame(box, nullptr);
    const double tri[9] = {165, 100, 100, 178, 145, 100, 195, 100, 100};
    ASSERT_EQ(qv_DisplayRenderPoly(0, 0, 3, tri, nullptr, 2, 0, 1, 0), 0);
    FreeRasterBuffers();
  }
};

TEST_F(ApiDrawingPicture, TheWindowsPictureEqualsItsGolden) {
  DrawEverything();
  if (HasFatalFailure()) return;

  const std::string png = ::testing::TempDir() + "kv_api_drawing_picture_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(SavePortAsPNG(GrafPtr(offscreen_), png.c_str()));
  const DecodedPNG saved = kvimage::ReadTestPNG(png);
  std::remove(png.c_str());
  ASSERT_EQ(saved.width, geowin::kWidth);
  ASSERT_EQ(saved.height, geowin::kHeight);

  // Pixels worked out from the calls.
  struct Pixel {
    const char* what;
    int h, v;
    uint32_t rgb;  // 0xRRGGBB
  } pixels[] = {
      {"width 1 line", 10, 8, 0xFF0000},
      {"under the width 1 line", 10, 9, 0x000000},
      {"width 3 line, top row", 10, 13, 0x00FF00},
      {"width 3 line, bottom row", 50, 15, 0x00FF00},
      {"below the width 3 line", 10, 16, 0x000000},
      {"exclusive-or line on black", 30, 5, 0xFFFFFF},
      {"its second column", 31, 5, 0xFFFFFF},
      {"exclusive-or over the red line", 30, 8, 0x00FFFF},
      {"exclusive-or over the green line", 31, 14, 0xFF00FF},
      {"right of the exclusive-or line", 32, 5, 0x000000},
      {"path's top line", 150, 10, 0x00FF00},
      {"path's half circle at its right", 190, 25, 0x00FF00},
      {"inside the path", 160, 25, 0x000000},
      {"region corner", 130, 52, 0xFFFFFF},
      {"inside the region", 145, 62, 0x000000},
      {"square symbol corner", 168, 60, 0xFF0000},
      {"filled circle's centre", 178, 62, 0xFF0000},
      {"outlined circle's centre", 186, 62, 0x000000},
      {"symbol 3 draws nothing", 194, 62, 0x000000},
      {"turned circle's centre", 92, 87, 0x000000},
      {"window corner", 0, 149, 0x000000},
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(kvimage::PixelAt(saved, p.h, p.v), p.rgb) << p.what << " at " << p.h << "," << p.v;
  // The curve passes its middle (95, 25); the turned circle its point 12 pixels to the right of
  // its centre, the shaded triangle fills its middle with a colour.
  auto lit = [&](int h, int v) {
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if (kvimage::PixelOrBlack(saved, h + dh, v + dv) != 0) return true;
    return false;
  };
  EXPECT_TRUE(lit(95, 25)) << "curve middle";
  EXPECT_TRUE(lit(104, 87)) << "turned circle";
  EXPECT_NE(kvimage::PixelAt(saved, 178, 110), 0u) << "shaded triangle";

  EXPECT_EQ(kvimage::CompareWithGolden(saved, "api_drawing_picture.png", {}), "");
}

}  // namespace
