// Plug-in drawing into the geometry window, checked by the pixels of the window's offscreen image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/tests/support/geo_window_fixture.h"
#include "display/annotations/annotation_drawing.h"
#include "display/cutpart/poly_render.h"
#include "display/cutpart/render_colors.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_drawing.h"
#include "plugins/api/qv_plugin.h"

namespace {

using geowin::GeoWindowTest;
using geowin::kHeight;
using geowin::kWidth;

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;

class ApiDrawing : public GeoWindowTest {
 protected:
  uint32_t P(int h, int v) { return Px(offscreen_, h, v); }
  int Lit() { return CountNot(offscreen_, 0x000000); }
  int RedInRow(int v, int h0, int h1) {
    int n = 0;
    for (int h = h0; h <= h1; ++h) n += P(h, v) == 0xFF0000u;
    return n;
  }
  int LitInRow(int v, int h0, int h1) {
    int n = 0;
    for (int h = h0; h <= h1; ++h) n += P(h, v) != 0;
    return n;
  }
};

TEST_F(ApiDrawing, LinesTakeTheirPenFromTheWidth) {
  struct Case {
    const char* what;
    double a[3], b[3];
    int32_t width;
    int row0, row1, h0, h1;  // the rectangle every pixel of which must be lit
    int count;               // pixels lit in all; -1: a dashed line (some, not all, of its row)
  } cases[] = {
      {"one pixel", {10, 20, 0}, {50, 20, 0}, 1, 20, 20, 10, 50, 41},
      {"three pixels hang below and right", {10, 20, 0}, {50, 20, 0}, 3, 20, 22, 10, 52, 43 * 3},
      {"width 0 is dashed", {10, 20, 0}, {50, 20, 0}, 0, 0, -1, 0, -1, -1},
      {"an end far off the window is clipped at its border", {100, 40, 0}, {100000, 40, 0}, 1, 40, 40, 100,
       kWidth - 1, kWidth - 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(offscreen_, 0x000000);
    EXPECT_EQ(qv_DrawLine2d(c.a, c.b, kRed, c.width), 0);
    for (int v = c.row0; v <= c.row1; ++v)
      for (int h = c.h0; h <= c.h1; ++h) ASSERT_EQ(P(h, v), 0xFF0000u) << h << "," << v;
    if (c.count >= 0) {
      EXPECT_EQ(Lit(), c.count);
    } else {
      // The dash's gaps take the port's background in copy mode: red on part of the row only.
      const int n = RedInRow(20, 10, 50);
      EXPECT_GT(n, 5);
      EXPECT_LT(n, 36);
      EXPECT_EQ(Count(offscreen_, 0xFF0000), n);  // one pixel wide
      EXPECT_EQ(Lit(), 41);
    }
  }
  // A clipped line ends at the border, not at a wrapped coordinate on the left.
  EXPECT_EQ(LitInRow(40, 0, 99), 0);
}

TEST_F(ApiDrawing, ANegativeWidthFlipsPixelsAndASecondCallErases) {
  const double a[3] = {20, 30, 0}, b[3] = {80, 30, 0};
  ASSERT_EQ(qv_DrawLine2d(a, b, kGreen, -2), 0);
  EXPECT_EQ(Lit(), 62 * 2);
  EXPECT_NE(P(50, 31), 0u);
  ASSERT_EQ(qv_DrawLine2d(a, b, kGreen, -2), 0);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(ApiDrawing, NullPointsAreRefused) {
  const double a[3] = {20, 30, 0};
  EXPECT_EQ(qv_DrawLine2d(a, nullptr, kRed, 1), -1);
  EXPECT_EQ(qv_DrawLine3d(ViewWorldCS(), nullptr, a, kRed, 1), -1);
  EXPECT_EQ(qv_DrawSymbol2d(0, nullptr, kRed, 3), -1);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(ApiDrawing, TheCallerPortAndPenArePutBack) {
  PenSize(1, 1);
  const double a[3] = {20, 30, 0}, b[3] = {80, 30, 0};
  qv_DrawLine2d(a, b, kRed, -5);
  EXPECT_EQ(GetQDPort(), GrafPtr(offscreen_));
  EXPECT_EQ(offscreen_->pnSize.h, 1);
  EXPECT_EQ(offscreen_->pnMode, patCopy);
  EXPECT_FALSE(IsGeoOffscreenInUse());
  GrafPtr w = GetWindowPort(window_);
  EXPECT_EQ(w->pnSize.h, 1);
}

TEST_F(ApiDrawing, SymbolsFillTheirSquare) {
  const double at[3] = {50, 60, 0};
  EXPECT_EQ(qv_DrawSymbol2d(4, at, kRed, 3), -1);
  EXPECT_EQ(qv_DrawSymbol2d(-1, at, kRed, 3), -1);
  EXPECT_EQ(qv_DrawSymbol2d(3, at, kRed, 3), 0);
  EXPECT_EQ(Lit(), 0);

  // Square: (48, 58) to (52, 62), 25 pixels.
  ASSERT_EQ(qv_DrawSymbol2d(0, at, kRed, 3), 0);
  EXPECT_EQ(Lit(), 25);
  EXPECT_EQ(P(48, 58), 0xFF0000u);
  EXPECT_EQ(P(52, 62), 0xFF0000u);
  EXPECT_EQ(P(53, 60), 0u);
  EXPECT_EQ(P(47, 60), 0u);

  // Filled circle: the centre lit, the square's corners not; outline: the centre clear.
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawSymbol2d(1, at, kRed, 3), 0);
  EXPECT_EQ(P(50, 60), 0xFF0000u);
  EXPECT_EQ(P(48, 58), 0u);
  const int filled = Lit();
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawSymbol2d(2, at, kRed, 3), 0);
  EXPECT_EQ(P(50, 60), 0u);
  EXPECT_GT(Lit(), 0);
  EXPECT_LT(Lit(), filled);
}

TEST_F(ApiDrawing, CirclesAndArcsPassThroughTheirEnds) {
  // A circle about (100, 75) of radius 20 reaches (100, 95), (120, 75), (100, 55) and (80, 75).
  ASSERT_EQ(qv_DrawCircle2d(100, 75, 20, kRed, 1), 0);
  auto near = [&](int h, int v) {
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if (P(h + dh, v + dv) != 0) return true;
    return false;
  };
  EXPECT_TRUE(near(100, 95));
  EXPECT_TRUE(near(120, 75));
  EXPECT_TRUE(near(100, 55));
  EXPECT_TRUE(near(80, 75));
  EXPECT_FALSE(near(100, 75));
  // Nothing lies outside radius 21 or inside radius 18.
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h)
      if (P(h, v)) {
        const double r = std::hypot(h - 100.0, v - 75.0);
        ASSERT_GT(r, 18.0) << h << "," << v;
        ASSERT_LT(r, 22.0) << h << "," << v;
      }

  // The quarter from 0 to 90 degrees counter-clockwise: (120, 75) to (100, 95), nothing at (80, 75).
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawArc2d(1, 100, 75, 0, 90, 20, kRed, 1), 0);
  EXPECT_TRUE(near(120, 75));
  EXPECT_TRUE(near(100, 95));
  EXPECT_FALSE(near(80, 75));
  EXPECT_FALSE(near(100, 55));
  // Clockwise the same ends take the other three quarters.
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawArc2d(0, 100, 75, 0, 90, 20, kRed, 1), 0);
  EXPECT_TRUE(near(80, 75));
  EXPECT_TRUE(near(100, 55));
  EXPECT_FALSE(near(114, 89));
}

TEST_F(ApiDrawing, PartCoordinatesAreMappedThroughTheView) {
  // Zoom 8 about (100, 75): x 0 to 5 at y 0 is row 75 from column 100 to 140.
  const double a[3] = {0, 0, 0}, b[3] = {5, 0, 0};
  ASSERT_EQ(qv_DrawLine3d(ViewWorldCS(), a, b, kRed, 1), 0);
  EXPECT_EQ(LitInRow(75, 100, 140), 41);
  EXPECT_EQ(Lit(), 41);
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS());

  // A polyline of one point draws nothing; of three points two connected lines.
  Fill(offscreen_, 0);
  const double pts[9] = {0, 0, 0, 5, 0, 0, 5, -5, 0};
  EXPECT_EQ(qv_DrawPolyLine3d(ViewWorldCS(), 1, pts, kRed, 1), 0);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawPolyLine3d(ViewWorldCS(), 3, pts, kRed, 1), 0);
  EXPECT_EQ(LitInRow(75, 100, 140), 41);
  EXPECT_EQ(P(140, 115), 0xFF0000u);  // y = -5 lies 40 rows below
  EXPECT_EQ(Lit(), 41 + 40);

  // A circle of radius 2 about the origin: 16 pixels from the centre.
  Fill(offscreen_, 0);
  const double c[3] = {0, 0, 0};
  ASSERT_EQ(qv_DrawCircle3d(ViewWorldCS(), c, 2, kRed, 1), 0);
  EXPECT_NE(P(100, 59) | P(100, 58) | P(100, 60), 0u);
  EXPECT_NE(P(116, 75) | P(115, 75) | P(117, 75), 0u);
  EXPECT_EQ(P(100, 75), 0u);

  // The symbol at a part point is centred on its screen point.
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawSymbol3d(0, ViewWorldCS(), b, kRed, 2), 0);
  EXPECT_EQ(Lit(), 9);
  EXPECT_EQ(P(140, 75), 0xFF0000u);
}

TEST_F(ApiDrawing, TextsUseTheProgramFonts) {
  const double at[3] = {20, 60, 0};
  EXPECT_EQ(qv_DrawText2d("HI", at, 31, kRed, 12), -1);
  EXPECT_EQ(qv_DrawText2d("HI", at, -1, kRed, 12), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawText2d("HI", at, 0, kRed, 14), 0);
  const int n = Lit();
  EXPECT_GT(n, 10);
  // The ink stands on the baseline from the point rightwards.
  int above = 0;
  for (int v = 40; v <= 60; ++v) above += LitInRow(v, 20, 60);
  EXPECT_EQ(above, n);
  for (int v = 0; v < kHeight; ++v) EXPECT_EQ(LitInRow(v, 0, 18), 0);
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawText2d("HI", at, 3, kRed, 14), 0);
  EXPECT_GT(Lit(), 10);
}

}  // namespace

namespace {

TEST(ApiDimensionRecords, TextsKeepTheirFieldsRoom) {
  const double p1[6] = {0, 0, 0, 0, 5, 0}, p2[6] = {10, 0, 0, 10, 5, 0}, c[3] = {5, 6, 0}, p3[6] = {0, 4, 0, 10, 4, 0};
  const std::string longText(40, 'L');
  const std::string exact(31, 'E');
  DimensionDrawRec d;
  ApiDimensionRecord(2, 7, p1, p2, c, p3, 0.5, longText.c_str(), exact.c_str(), nullptr, &d);
  EXPECT_EQ(d.text[0], std::string(31, 'L'));
  EXPECT_EQ(d.text[1], exact);
  EXPECT_EQ(d.text[2], "");
  EXPECT_EQ(d.type, 2);
  EXPECT_EQ(d.cs, 7);
  EXPECT_EQ(d.M2.x, 10.0);
  EXPECT_EQ(d.M2.y, 5.0);
  EXPECT_EQ(d.D1.y, 4.0);
  EXPECT_EQ(d.C.y, 6.0);
  EXPECT_EQ(d.textPos, 0.5);
}

TEST_F(ApiDrawing, ADimensionIsDrawnAndNullPointsRefused) {
  const double p1[6] = {-5, -3, 0, -5, 2, 0}, p2[6] = {5, -3, 0, 5, 2, 0}, c[3] = {0, 2, 0},
               p3[6] = {-5, 2, 0, 5, 2, 0};
  EXPECT_EQ(qv_DrawDimension(1, ViewWorldCS(), p1, nullptr, c, p3, 0.5, "10", nullptr, nullptr), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawDimension(1, ViewWorldCS(), p1, p2, c, p3, 0.5, "10", nullptr, nullptr), 0);
  // The dimension line at y = 2 (row 59) between x = -5 and 5 (columns 60 to 140) has ink; the
  // extension lines run down the columns 60 and 140; nothing lies far from them.
  EXPECT_GT(LitInRow(59, 70, 130), 0);
  int ext = 0;
  for (int v = 62; v <= 95; ++v) ext += (P(60, v) != 0) + (P(140, v) != 0);
  EXPECT_GT(ext, 20);
  for (int v = 0; v < kHeight; ++v) {
    EXPECT_EQ(LitInRow(v, 0, 40), 0) << v;
    EXPECT_EQ(LitInRow(v, 160, kWidth - 1), 0) << v;
  }
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS());
}

}  // namespace

namespace {

TEST_F(ApiDrawing, PathsOfLinesArcsAndPoints) {
  EXPECT_EQ(qv_DrawPath2d(nullptr, kRed, 1), -1);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(MakeLineFeature({20, 20, 0}, {60, 20, 0}));
  // A CIRCLE element whose start is its end: the whole circle about (100, 75) of radius 20.
  path.append(MakeArcFeature({100, 95, 0}, {100, 95, 0}, {100, 75, 0}, 20, 1));
  ASSERT_EQ(qv_DrawPath2d(&path, kRed, 1), 0);
  EXPECT_EQ(LitInRow(20, 20, 60), 41);
  int quadrants[4] = {};
  for (int v = 50; v <= 100; ++v)
    for (int h = 75; h <= 125; ++h)
      if (P(h, v)) {
        const double r = std::hypot(h - 100.0, v - 75.0);
        ASSERT_GT(r, 18.0);
        ASSERT_LT(r, 22.0);
        ++quadrants[(h >= 100 ? 1 : 0) + (v >= 75 ? 2 : 0)];
      }
  for (int q : quadrants) EXPECT_GT(q, 15);
}

}  // namespace

namespace {

TEST_F(ApiDrawing, RegionsDrawTheirLoopsAndAnEmptyOneNothing) {
  EXPECT_EQ(qv_DrawRegion2d(nullptr, kRed, 1), -1);
  void* region = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegion(&region, 1), 0);
  EXPECT_EQ(qv_DrawRegion2d(region, kRed, 1), 0);
  EXPECT_EQ(Lit(), 0);
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  square.append(MakeLineFeature({20, 20, 0}, {60, 20, 0}));
  square.append(MakeLineFeature({60, 20, 0}, {60, 60, 0}));
  square.append(MakeLineFeature({60, 60, 0}, {20, 60, 0}));
  square.append(MakeLineFeature({20, 60, 0}, {20, 20, 0}));
  ASSERT_EQ(qv_AddRegionLoop(region, &square, 1), 0);
  ASSERT_EQ(qv_DrawRegion2d(region, kRed, 1), 0);
  EXPECT_EQ(LitInRow(20, 20, 60), 41);
  EXPECT_EQ(LitInRow(60, 20, 60), 41);
  EXPECT_EQ(Lit(), 4 * 40);
  EXPECT_EQ(P(40, 40), 0u);  // an outline, not filled
  qv_DeleteRegion(region);
}

}  // namespace

namespace {

// A straight degree-1 curve and a quadratic arch in window pixels, from the interface's arrays.
TEST_F(ApiDrawing, CurvesFollowTheirControlPoints) {
  const int32_t lineMults[2] = {2, 2};
  const double lineKnots[2] = {0, 1};
  const double line[8] = {20, 40, 0, 1, 120, 40, 0, 1};
  EXPECT_EQ(qv_DrawCurve2d(1, 2, 2, nullptr, lineKnots, line, kRed, 1), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawCurve2d(1, 2, 2, lineMults, lineKnots, line, kRed, 1), 0);
  EXPECT_EQ(LitInRow(40, 20, 120), 101);
  EXPECT_EQ(Lit(), 101);

  // Width 0 is a pen of no pixels here.
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawCurve2d(1, 2, 2, lineMults, lineKnots, line, kRed, 0), 0);
  EXPECT_EQ(Lit(), 0);

  // Arrays that are no spline (a zero multiplicity) draw nothing and are no failure.
  const int32_t bad[2] = {0, 2};
  ASSERT_EQ(qv_DrawCurve2d(1, 2, 2, bad, lineKnots, line, kRed, 1), 0);
  EXPECT_EQ(Lit(), 0);

  // Quadratic from (20, 100) over (70, 20) to (120, 100): its middle is at (70, 60), its ends
  // where the control points are, and it stays inside the control triangle.
  const int32_t qMults[2] = {3, 3};
  const double q[12] = {20, 100, 0, 1, 70, 20, 0, 1, 120, 100, 0, 1};
  ASSERT_EQ(qv_DrawCurve2d(2, 2, 3, qMults, lineKnots, q, kGreen, 1), 0);
  EXPECT_NE(P(70, 60) | P(70, 59) | P(70, 61), 0u);
  EXPECT_NE(P(20, 100) | P(21, 99), 0u);
  EXPECT_NE(P(120, 100) | P(119, 99), 0u);
  EXPECT_EQ(LitInRow(30, 0, kWidth - 1), 0);  // nothing near the control point above
  for (int v = 0; v < kHeight; ++v)
    for (int h = 0; h < kWidth; ++h)
      if (P(h, v)) {
        ASSERT_GE(v, 59) << h;
        ASSERT_LE(v, 100) << h;
      }
}

TEST_F(ApiDrawing, CurvesPathsAndRegionsInPartCoordinates) {
  const int32_t mults[2] = {2, 2};
  const double knots[2] = {0, 1};
  const double line[8] = {0, 0, 0, 1, 5, 0, 0, 1};
  // A part CS the part does not use is refused; nothing is drawn.
  EXPECT_EQ(qv_DrawCurve3d(777, 1, 2, 2, mults, knots, line, kRed, 1), -1);
  EXPECT_EQ(qv_DrawCurve3d(ViewWorldCS(), 1, 2, 2, nullptr, knots, line, kRed, 1), -1);
  EXPECT_EQ(Lit(), 0);
  // Zoom 8 about (100, 75): x 0 to 5 at y 0 is row 75 from column 100 to 140.
  ASSERT_EQ(qv_DrawCurve3d(ViewWorldCS(), 1, 2, 2, mults, knots, line, kRed, 1), 0);
  EXPECT_EQ(LitInRow(75, 100, 140), 41);
  EXPECT_EQ(Lit(), 41);
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS());

  Fill(offscreen_, 0);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(MakeLineFeature({0, 0, 0}, {5, 0, 0}));
  path.append(MakeLineFeature({5, 0, 0}, {5, -5, 0}));
  EXPECT_EQ(qv_DrawPath3d(ViewWorldCS(), nullptr, kRed, 1), -1);
  EXPECT_EQ(qv_DrawPath3d(777, &path, kRed, 1), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawPath3d(ViewWorldCS(), &path, kRed, 1), 0);
  EXPECT_EQ(LitInRow(75, 100, 140), 41);
  EXPECT_EQ(P(140, 115), 0xFF0000u);  // y = -5 lies 40 rows below
  EXPECT_EQ(P(120, 95), 0u);
  EXPECT_EQ(GetDisplayCS(), ViewWorldCS());

  // A region: nothing for one without a shape, its loop for one with.
  Fill(offscreen_, 0);
  void* region = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegion(&region, 1), 0);
  EXPECT_EQ(qv_DrawRegion3d(ViewWorldCS(), nullptr, kRed, 1), -1);
  EXPECT_EQ(qv_DrawRegion3d(ViewWorldCS(), region, kRed, 1), 0);
  EXPECT_EQ(Lit(), 0);
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  square.append(MakeLineFeature({0, 0, 0}, {5, 0, 0}));
  square.append(MakeLineFeature({5, 0, 0}, {5, 5, 0}));
  square.append(MakeLineFeature({5, 5, 0}, {0, 5, 0}));
  square.append(MakeLineFeature({0, 5, 0}, {0, 0, 0}));
  ASSERT_EQ(qv_AddRegionLoop(region, &square, 1), 0);
  EXPECT_EQ(qv_DrawRegion3d(777, region, kRed, 1), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawRegion3d(ViewWorldCS(), region, kRed, 1), 0);
  EXPECT_EQ(LitInRow(75, 100, 140), 41);
  EXPECT_EQ(LitInRow(35, 100, 140), 41);
  EXPECT_EQ(Lit(), 4 * 40);
  qv_DeleteRegion(region);
}

TEST_F(ApiDrawing, DimensionArrowsPointAwayFromTheirTail) {
  const double tip[3] = {100, 50, 0}, tail[3] = {160, 50, 0};
  EXPECT_EQ(qv_DrawDimArrow(nullptr, tail, 20, kRed, 1), -1);
  EXPECT_EQ(qv_DrawDimArrow(tip, nullptr, 20, kRed, 1), -1);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DrawDimArrow(tip, tail, 20, kRed, 1), 0);
  // Tip at column 100, base at 120 with 4 pixels either side; nothing left of the tip or past
  // the base, and the head widens towards the tail.
  EXPECT_EQ(P(100, 50), 0xFF0000u);
  EXPECT_EQ(P(118, 50), 0xFF0000u);  // filled
  EXPECT_EQ(P(119, 53), 0xFF0000u);
  EXPECT_EQ(LitInRow(50, 0, 99), 0);
  EXPECT_EQ(LitInRow(50, 122, kWidth - 1), 0);
  EXPECT_EQ(LitInRow(53, 100, 110), 0);
  EXPECT_EQ(LitInRow(44, 0, kWidth - 1), 0);
  EXPECT_EQ(LitInRow(56, 0, kWidth - 1), 0);
  // An exclusive-or arrow drawn twice leaves nothing.
  Fill(offscreen_, 0);
  ASSERT_EQ(qv_DrawDimArrow(tip, tail, 20, kGreen, -1), 0);
  EXPECT_GT(Lit(), 20);
  ASSERT_EQ(qv_DrawDimArrow(tip, tail, 20, kGreen, -1), 0);
  EXPECT_EQ(Lit(), 0);
}

}  // namespace

namespace {

// A polygon through the software renderer lands in the render picture (here the geometry
// window's offscreen port) with its depth; bad shading kinds and a cleared enable flag draw
// nothing.
TEST_F(ApiDrawing, RenderedPolygonsFillTheirOutline) {
  ASSERT_EQ(RenderPort(), offscreen_);
  const Rect all{0, 0, kHeight, kWidth};
  ASSERT_NE(AllocRasterBuffers(all), nullptr);
  InitRenderRamps();
  SetBackFaceCulling(false);
  CBox3d box;
  box.min = {0, 0, -0.5};
  box.max = {0, 0, 0.5};
  BeginRenderFrame(box, nullptr);
  // Counter-clockwise on the screen, at depth 100: columns 30 to 49, rows 20 to 39.
  const double sq[12] = {30, 20, 100, 30, 40, 100, 50, 40, 100, 50, 20, 100};
  EXPECT_EQ(qv_DisplayRenderPoly(0, 0, 4, sq, nullptr, 5, 0, 1, 0), -1);
  EXPECT_EQ(qv_DisplayRenderPoly(0, 0, 4, sq, nullptr, -1, 0, 1, 0), -1);
  EXPECT_EQ(qv_DisplayRenderPoly(0, 0, 4, sq, nullptr, 1, 0, 0, 0), -2);
  EXPECT_EQ(qv_DisplayRenderPoly(0, 0, 4, nullptr, nullptr, 1, 0, 1, 0), -1);
  EXPECT_EQ(qv_DisplayRenderPoly(0, 0, 2, sq, nullptr, 1, 0, 1, 0), 0);
  EXPECT_EQ(Lit(), 0);
  ASSERT_EQ(qv_DisplayRenderPoly(7, 9, 4, sq, nullptr, 1, 0, 1, 0), 0);
  EXPECT_EQ(Lit(), 20 * 20);
  EXPECT_NE(P(30, 20), 0u);
  EXPECT_NE(P(49, 39), 0u);
  EXPECT_EQ(P(50, 30), 0u);
  EXPECT_EQ(RasterDepthAt(40, 30), 100);
  // A polygon behind it (smaller depth) leaves the nearer one's pixels as they are.
  const uint32_t before = P(40, 30);
  const double behind[12] = {35, 25, 50, 35, 45, 50, 55, 45, 50, 55, 25, 50};
  ASSERT_EQ(qv_DisplayRenderPoly(0, 0, 4, behind, nullptr, 3, 0, 1, 0), 0);
  EXPECT_EQ(P(40, 30), before);
  EXPECT_NE(P(52, 42), 0u);
  EXPECT_EQ(RasterDepthAt(52, 42), 50);
  FreeRasterBuffers();
}

}  // namespace
