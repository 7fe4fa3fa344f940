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

}  // namespace
