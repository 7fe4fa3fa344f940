// The geometry window opened by the shell: the no-part background window 0, when there is one,
// goes behind it and out of sight; without one the window opens all the same.
#include "app/geo_window_wiring.h"

#include <gtest/gtest.h>

#include "display/geowindow/geo_ports.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

namespace {

class GeoWindowOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ClearWindowTable();
  }
  void TearDown() override {
    CloseGeoWindow();
    if (background_) {
      DisposeWindow(background_);
      gWindowTable[0].window = nullptr;
    }
    ClearWindowTable();
    QDShutdown();
  }
  // Where a window stands in the window list, front first; -1 when it is not there.
  static int Place(WindowPtr w) {
    int n = 0;
    for (WindowPtr p = LMGetWindowList(); p; p = p->nextWindow, ++n)
      if (p == w) return n;
    return -1;
  }
  WindowPtr background_ = nullptr;
};

TEST_F(GeoWindowOpen, TheBackgroundWindowGoesBehindTheGeometryWindowAndIsHidden) {
  Rect b{20, 0, 400, 600};
  background_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(background_, nullptr);
  gWindowTable[0].window = background_;
  ASSERT_TRUE(OpenGeometryWindow());
  WindowPtr geo = GetGeoWindow();
  ASSERT_NE(geo, nullptr);
  EXPECT_TRUE(geo->visible);
  EXPECT_FALSE(background_->visible);
  ASSERT_GE(Place(geo), 0);
  EXPECT_GT(Place(background_), Place(geo));
  // Opened already: nothing changes.
  ShowWindow(background_);
  ASSERT_TRUE(OpenGeometryWindow());
  EXPECT_TRUE(background_->visible);
}

TEST_F(GeoWindowOpen, WithoutABackgroundWindowTheGeometryWindowOpens) {
  ASSERT_TRUE(OpenGeometryWindow());
  ASSERT_NE(GetGeoWindow(), nullptr);
  EXPECT_EQ(GetWindowOfNumber(0), nullptr);
}

// The drawing is white on black in the window and in its offscreen image, the image cleared to
// black before anything draws into it.
TEST_F(GeoWindowOpen, TheWindowAndItsImageDrawWhiteOnBlack) {
  ASSERT_TRUE(OpenGeometryWindow());
  WindowPtr geo = GetGeoWindow();
  ASSERT_NE(geo, nullptr);
  CGrafPtr image = GetGeoOffscreenPort();
  ASSERT_NE(image, nullptr);
  for (GrafPtr port : {GetWindowPort(geo), image}) {
    EXPECT_EQ(port->rgbFgColor.red, 0xFFFF);
    EXPECT_EQ(port->rgbFgColor.green, 0xFFFF);
    EXPECT_EQ(port->rgbFgColor.blue, 0xFFFF);
    EXPECT_EQ(port->rgbBkColor.red, 0);
    EXPECT_EQ(port->rgbBkColor.green, 0);
    EXPECT_EQ(port->rgbBkColor.blue, 0);
  }
  const Rect r = image->portRect;
  GrafPtr was = GetQDPort();
  SetPort(image);
  for (const Point p : {Point{r.top, r.left}, Point{int16_t(r.bottom - 1), int16_t(r.right - 1)},
                        Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}}) {
    RGBColor c{1, 1, 1};
    GetCPixel(p.h, p.v, &c);
    EXPECT_EQ(c.red | c.green | c.blue, 0) << p.h << "," << p.v;
  }
  SetPort(was);
}

}  // namespace
