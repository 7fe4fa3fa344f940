/*
 * Draws point markers, line segments and circles straight into the offscreen image and judges them
 * by the pixels that end up non-zero. The tests call the drawing functions without an update
 * bracket, so the fixture and the loops set port, colour and pen themselves. Besides pixels they
 * read two side channels: the queued label count, which is cleared before it is compared, and
 * LastArcDrawing, which tells how the latest circle or arc was drawn. Expected positions follow
 * from the view's mapping, pixel = (100 + 8x, 75 - 8y).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/geowindow/geo_arcs.h"
#include "display/tests/support/geo_window_fixture.h"
#include "geometry/plane_geom.h"

namespace {

using geowin::GeoWindowTest;

class GeoMarkersTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    // Drawing goes to the current port, and white is needed because a pixel counts as lit only
    // when it differs from the 0 background.
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  }
  // The lit pixels' bounding box and count.
  void Lit(int* count, Rect* box) {
    *count = 0;
    *box = Rect{32767, 32767, -32768, -32768};
    for (int v = 0; v < geowin::kHeight; ++v) {
      for (int h = 0; h < geowin::kWidth; ++h) {
        if (Px(offscreen_, h, v) == 0) continue;
        ++*count;
        box->top = std::min<int16_t>(box->top, int16_t(v));
        box->left = std::min<int16_t>(box->left, int16_t(h));
        // Right and bottom are one past the last lit pixel, so right - left is the width: columns
        // 106 to 110 give 111 - 106 = 5. With nothing lit the box stays inverted and the count is
        // 0.
        box->bottom = std::max<int16_t>(box->bottom, int16_t(v + 1));
        box->right = std::max<int16_t>(box->right, int16_t(h + 1));
      }
    }
  }
};

TEST_F(GeoMarkersTest, MarkerShapesByModeAndPen) {
  struct Case {
    int32_t mode;
    bool filled;
    int16_t pen;
    int side;     // width of the marker in pixels
    bool square;  // corners lit
  } cases[] = {
      {4, false, 1, 5, false}, {4, true, 1, 5, false}, {4, false, 2, 9, false},
      {0, false, 1, 5, false}, {0, true, 1, 5, true},  {8, true, 1, 5, false},
  };
  for (const Case& k : cases) {
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PenSize(k.pen, k.pen);
    ClearGeoLabels();
    // World (1, 1) lies at pixel (108, 67).
    DrawPointMarker(TPt3d{1, 1, 0}, k.filled, false, k.mode, true, 7);
    int count;
    Rect box;
    Lit(&count, &box);
    EXPECT_EQ(box.right - box.left, k.side) << "mode " << k.mode << " pen " << k.pen;
    EXPECT_EQ(box.bottom - box.top, k.side);
    // The marker is centred on its point: side 5 starts at 108 - 2 = 106, side 9 at 108 - 4 = 104.
    EXPECT_EQ(box.left, 108 - (k.side / 2));
    EXPECT_EQ(Px(offscreen_, box.left, box.top) != 0, k.square) << "mode " << k.mode;
    // Selection modes are never labelled.
    EXPECT_EQ(GetQueuedGeoLabelCount(), k.mode == 0 ? 1 : 0);
  }
}

TEST_F(GeoMarkersTest, AClampedMarkerIsNotDrawn) {
  // x = 1e4 maps to pixel 80100, beyond the 16-bit maximum of 32767.
  DrawPointMarker(TPt3d{1e4, 0, 0}, true, false, 0, false, 0);
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
}

TEST_F(GeoMarkersTest, ASegmentBeyondSixteenBitsIsClippedToTheWindowWithoutLabel) {
  PenNormal();
  SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  ClearGeoLabels();
  // From world (0, 0) (pixel (100, 75)) to x = 5000 (pixel 40100): along row 75 to the edge.
  DrawScreenSegment(TPt3d{0, 0, 0}, TPt3d{5000, 0, 0}, false, true, 3);
  for (int h = 100; h < geowin::kWidth; ++h) EXPECT_NE(Px(offscreen_, h, 75), 0u) << h;
  EXPECT_EQ(Px(offscreen_, 99, 75), 0u);
  EXPECT_EQ(GetQueuedGeoLabelCount(), 0);
  // In range: drawn directly and labelled at its middle.
  DrawScreenSegment(TPt3d{0, 1, 0}, TPt3d{4, 1, 0}, false, true, 3);
  EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
}

trCircleGeo Circle(double cx, double cy, double r) {
  trCircleGeo g;
  g.centre = TPt3d{cx, cy, 0};
  g.radius = r;
  // Equal start and end points make a full circle; an arc test overwrites both.
  g.start = g.end = TPt3d{cx, cy + r, 0};
  g.direction = 1;
  return g;
}

TEST_F(GeoMarkersTest, NativeOrSteppedByViewAndRadius) {
  // Zoom 8: 250 part units are 2000 pixels. The circles' centres lie left of the window so that
  // they cross it.
  struct Case {
    const char* what;
    double radiusPx;
    double centreXPx;  // screen x of the centre
    bool tilted;
    int32_t drawing;   // 0 nothing, 1 oval, 3 stepped
  } cases[] = {
      {"2000 pixels: oval", 2000, -1950, false, 1},
      {"2001 pixels: stepped", 2001, -1950, false, 3},
      {"encloses the window: nothing", 1000, 100, false, 0},
      {"outside the window: nothing", 30, -200, false, 0},
      {"tilted view: stepped", 40, 100, true, 3},
      {"small: oval", 40, 100, false, 1},
  };
  for (const Case& k : cases) {
    // Each case starts from the default view, since the tilted case changes the orientation and an
    // untilted one follows it. The cached matrices must be dropped after the change.
    GetDefaultViewRecord(&CurrentView());
    CurrentView().panX = 100;
    CurrentView().panY = 75;
    if (k.tilted) {
      RotationMatrix(CurrentView().orientation, TPt3d{1, 0, 0}, std::sin(0.5), std::cos(0.5));
    }
    ClearViewMatrixCache();
    SetDisplayCS(ViewWorldCS(), false);
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    PenNormal();
    // Inverts the screen mapping: centre pixel -1950 is world x (-1950 - 100) / 8 = -256.25, and
    // 2000 pixels are radius 250. That circle's right edge crosses the window at pixel -1950 +
    // 2000 = 50.
    const trCircleGeo g = Circle((k.centreXPx - 100) / 8.0, 0, k.radiusPx / 8.0);
    DrawArcRec(g, false, false, false, 0);
    EXPECT_EQ(LastArcDrawing(), k.drawing) << k.what;
    if (k.drawing == 0) EXPECT_EQ(CountNot(offscreen_, 0), 0) << k.what;
    if (k.drawing != 0) EXPECT_GT(CountNot(offscreen_, 0), 20) << k.what;
    // Every pixel of an unrotated circle lies within about a pixel of the circle.
    if (k.drawing != 0 && !k.tilted) {
      for (int v = 0; v < geowin::kHeight; ++v) {
        for (int h = 0; h < geowin::kWidth; ++h) {
          if (Px(offscreen_, h, v) == 0) continue;
          // The half pixels cancel, leaving the distance from (h, v) to (centreXPx, 75). A tilted
          // circle projects to an ellipse, so it is exempt.
          const double d = std::hypot(h + 0.5 - (k.centreXPx + 0.5), v + 0.5 - 75.5);
          EXPECT_NEAR(d, k.radiusPx, 1.6) << k.what << " pixel " << h << "," << v;
        }
      }
    }
  }
}

TEST_F(GeoMarkersTest, AnArcRunsBetweenItsEndsOnTheSideOfItsDirection) {
  PenNormal();
  trCircleGeo g = Circle(0, 0, 5);  // 40 pixels about (100, 75)
  // The ends are pixels 140 and 60 on row 75, so both directions share them and only the side
  // differs: row 35 above or row 115 below.
  g.start = TPt3d{5, 0, 0};
  g.end = TPt3d{-5, 0, 0};
  for (int32_t dir : {1, 0}) {
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    g.direction = dir;
    ClearGeoLabels();
    DrawArcRec(g, true, false, true, 4);
    EXPECT_EQ(LastArcDrawing(), 2);
    // Counter-clockwise from the right end: over the top (smaller screen v).
    const bool top = Px(offscreen_, 100, 35) != 0;
    // Either row is accepted, as the lowest edge of the arc may be rasterised on 114 or 115.
    const bool bottom = Px(offscreen_, 100, 114) != 0 || Px(offscreen_, 100, 115) != 0;
    EXPECT_EQ(top, dir == 1);
    EXPECT_EQ(bottom, dir == 0);
    EXPECT_EQ(GetQueuedGeoLabelCount(), 1);
  }
}

TEST_F(GeoMarkersTest, CircleMissesRectOutsideAndInside) {
  const Rect port = window_->portRect;
  EXPECT_TRUE(CircleMissesRect(Circle(-100, 0, 1), port));   // far outside
  EXPECT_TRUE(CircleMissesRect(Circle(0, 0, 100), port));    // the window inside it
  EXPECT_FALSE(CircleMissesRect(Circle(0, 0, 5), port));
  trCircleGeo helix = Circle(0, 0, 100);
  helix.end.z = 1;
  // The same circle without the height difference is reported as a miss above, so the end's z
  // alone turns the answer to false.
  EXPECT_FALSE(CircleMissesRect(helix, port)) << "ends at two heights: cannot tell";
}

}  // namespace
