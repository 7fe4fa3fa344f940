/*
 * Tests when the geometry window becomes invalid, when its offscreen image is drawn anew and when
 * the window is served from the image it has. A change posts an update region, which UpdateBox
 * reads back; IdleGeoRepaint or RedrawGeoWindow then acts on it, and the count of full repaints
 * tells a new drawing from a mere copy. Further tests cover the background, capture, and drawing
 * in slices that a waiting event interrupts. Hooks and the remembered background marker outlive a
 * test, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display/tests/support/geo_window_fixture.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "services/folders.h"

namespace {

using geowin::GeoWindowTest;

Rect UpdateBox(WindowPtr w) {
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  // The box is copied out while the region still exists; an empty region gives an all-zero
  // rectangle, which EmptyRect accepts.
  const Rect r = EmptyRgn(rgn) ? Rect{0, 0, 0, 0} : (**rgn).rgnBBox;
  DisposeRgn(rgn);
  return r;
}

class GeoRepaintTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GeoServiceHooks hooks = GetGeoServiceHooks();
    hooks.invalGeoEntity = InvalGeoEntity;
    SetGeoServiceHooks(hooks);
    // Starts the test with an empty update region, so that a box found later comes from the test's
    // own calls.
    ValidWindowRect(kGeoWindowSlot, nullptr);
  }
  void TearDown() override {
    SetGeoServiceHooks(GeoServiceHooks{});
    SetProgramFolder(nullptr);
    // The answer to the marker lookup is remembered, so a white background would otherwise carry
    // over into the next test.
    ForgetGeoBackgroundMarker();
    GeoWindowTest::TearDown();
  }
  int16_t wg_ = -1;
};

TEST_F(GeoRepaintTest, ANewLineInvalidatesItsBoxAndTheIdleRepaintShowsIt) {
  // A first full repaint makes the image valid.
  IdleGeoRepaint();
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const int32_t full = GetFullGeoRepaintCount();
  ValidWindowRect(kGeoWindowSlot, nullptr);
  trLine l{};
  l.start[0] = 1;
  l.start[1] = 1;
  l.end[0] = 4;
  l.end[1] = 2;
  const int32_t slot = CreateLine(wg_, l, false, true);
  ASSERT_GT(slot, 0);
  // Screen (108, 67) to (132, 59): the box grown by 2 pixels.
  const Rect r = UpdateBox(window_);
  EXPECT_EQ(r.left, 108 - 2);
  EXPECT_EQ(r.top, 59 - 2);
  EXPECT_EQ(r.right, 132 + 2);
  EXPECT_EQ(r.bottom, 67 + 2);
  // Creating the line only marks the window invalid; the image stays black here until the idle
  // repaint.
  EXPECT_EQ(Px(offscreen_, 120, 63), 0u);
  IdleGeoRepaint();
  EXPECT_EQ(GetFullGeoRepaintCount(), full + 1);
  EXPECT_NE(Px(offscreen_, 120, 63), 0u);
  EXPECT_NE(Px(window_, 120, 63), 0u);
  // An update right after: the image is valid, the window is served from it.
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(GetFullGeoRepaintCount(), full + 1);
}

// With redrawing switched off an invalid window is not drawn, and switched on again the next
// repaint draws it; each switch answers the permission it replaced.
TEST_F(GeoRepaintTest, RedrawPermissionHoldsBackTheRepaint) {
  IdleGeoRepaint();
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  const int32_t full = GetFullGeoRepaintCount();
  EXPECT_TRUE(SetRedrawAllowed(false));
  RefreshGeoWindow(false, nullptr);
  IdleGeoRepaint();
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(GetFullGeoRepaintCount(), full);
  EXPECT_FALSE(SetRedrawAllowed(false));
  EXPECT_FALSE(SetRedrawAllowed(true));
  // The refresh refused above is not lost: the window stayed invalid, and the first redraw with
  // permission makes the one full repaint.
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(GetFullGeoRepaintCount(), full + 1);
  EXPECT_TRUE(SetRedrawAllowed(true));
}

TEST_F(GeoRepaintTest, PointMarginsAndTheWholeWindowFlag) {
  trPoint p{};
  p.x = 1;
  p.y = 1;
  p.ref1 = p.ref2 = kNoGeoRef;
  const int32_t slot = CreatePoint(wg_, p, false, false);
  for (bool labels : {false, true}) {
    SetEntityLabelsShown(labels);
    RefreshGeoWindow(true, nullptr);
    // Takes away what the refresh itself may have posted, so that the box read below belongs to
    // the point alone.
    ValidWindowRect(kGeoWindowSlot, nullptr);
    InvalGeoEntity(GeoRef{slot, kGeoPoint});
    const Rect r = UpdateBox(window_);
    // Without labels the box runs from 108 - 6 = 102 to 114, with labels from 108 - 10 = 98 to
    // 118.
    const int margin = labels ? 9 : 5;
    // The point at (108, 67), its box grown by the tolerance: (107 .. 109) before the margin.
    EXPECT_EQ(108 - r.left, margin + 1) << labels;
    EXPECT_EQ(r.right - 108, margin + 1) << labels;
  }
  // After a whole-window refresh no entity posts anything until the image is kept again.
  RefreshGeoWindow(false, nullptr);
  ValidWindowRect(kGeoWindowSlot, nullptr);
  InvalGeoEntity(GeoRef{slot, kGeoPoint});
  const Rect none = UpdateBox(window_);
  EXPECT_TRUE(EmptyRect(&none));
  RefreshGeoWindow(true, nullptr);
  InvalGeoEntity(GeoRef{slot, kGeoPoint});
  const Rect again = UpdateBox(window_);
  EXPECT_FALSE(EmptyRect(&again));
}

TEST_F(GeoRepaintTest, TheBackgroundIsBlackUnlessBACKWHITELiesInTheProgramFolder) {
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(Px(offscreen_, 5, 5), 0x000000u);
  const std::string folder = dir_ + "prog/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "BACKWHITE") << "";
  SetProgramFolder(folder.c_str());
  EXPECT_FALSE(IsGeoWhiteBackground()) << "looked for once per run";
  ForgetGeoBackgroundMarker();
  EXPECT_TRUE(IsGeoWhiteBackground());
  // A valid image would be copied as it is and stay black; only a repaint fills in the new
  // background.
  SetGeoBufferValid(false);
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  EXPECT_EQ(Px(offscreen_, 5, 5), 0xFFFFFFu);
}

TEST_F(GeoRepaintTest, GradientCornersAndOnePixelPorts) {
  GetOpenGLRender()->SetPrefsInt(kPrefsGradient, 1);
  auto c8 = [](int n) {
    uint8_t r, g, b;
    GetOpenGLRender()->TableColor8(n, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  };
  struct Case {
    int16_t w, h;
  } sizes[] = {{2, 2}, {1, 2}, {2, 1}, {1, 1}};
  for (const Case& k : sizes) {
    Rect b{20, 0, int16_t(20 + k.h), k.w};
    WindowPtr small = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    Rect r = small->portRect;
    CGrafPtr off = NewOffscreenPort(&r, 32);
    SetGeoWindowPorts(small, off);
    ASSERT_TRUE(DrawGradientBackground(r));
    // The corners take entries 9 and 8 at the top and 6 and 7 at the bottom, left before right. A
    // side of one pixel has no far corner, so the near colour stands: 1 x 2 shows 9 over 6, and 1
    // x 1 only 9.
    EXPECT_EQ(Px(off, 0, 0), c8(9)) << k.w << "x" << k.h;
    if (k.w == 2 && k.h == 2) {
      EXPECT_EQ(Px(off, 1, 0), c8(8));
      EXPECT_EQ(Px(off, 0, 1), c8(6));
      EXPECT_EQ(Px(off, 1, 1), c8(7));
    }
    if (k.w == 1 && k.h == 2) EXPECT_EQ(Px(off, 0, 1), c8(6)) << "a column of one takes its left colour";
    if (k.w == 2 && k.h == 1) EXPECT_EQ(Px(off, 1, 0), c8(8)) << "a row of one takes its top colour";
    // The fixture's ports go back in before the small ones are disposed of, so that the window
    // code does not keep pointers to freed ports.
    SetGeoWindowPorts(window_, offscreen_);
    DisposeOffscreenPort(off);
    DisposeWindow(small);
  }
  // Gradient off and a black background colour: no gradient, the repaint fills black.
  GetOpenGLRender()->SetPrefsInt(kPrefsGradient, 0);
  EXPECT_FALSE(IsGeoGradientBackground());
}

TEST_F(GeoRepaintTest, CaptureLeavesTheDisplayBarItemsAsTheyWere) {
  // One item on and one off: a capture that switched both the same way and did not restore them
  // would fail on one of them.
  SetDisplayBarItem(11, 1);
  SetDisplayBarItem(7, 0);
  CaptureGeoImage(nullptr, false, true);
  EXPECT_EQ(GetDisplayBarItem(11), 1);
  EXPECT_EQ(GetDisplayBarItem(7), 0);
  EXPECT_EQ(*GetGeoCaptureFlag(), 0);
}

}  // namespace

namespace {

class BackgroundDrawTest : public GeoRepaintTest {};

TEST_F(BackgroundDrawTest, AnEventStopsTheDrawingAndTheNextCallGoesOn) {
  for (int i = 0; i < 3; ++i) {
    trLine l{};
    l.start[0] = -5;
    l.start[1] = i;
    l.end[0] = 5;
    l.end[1] = i;
    l.feed = 1;
    ASSERT_GT(CreateLine(wg_, l, false, false), 0);
  }
  StartBackgroundDraw(GeoRef{1, kGeoLine});
  EXPECT_EQ(GetBackgroundDrawState(), 1);
  // A key waits: the first poll ends the call after the first line.
  EventRecord key{};
  key.what = keyDown;
  PostEventRecord(key);
  geowin::gTicks = 100;
  SetBackgroundDrawDeadline();
  // The deadline was set at tick 100; moving the clock on lets it pass before the run, so that the
  // poll looks at the waiting key.
  geowin::gTicks = 200;
  RunBackgroundDraw();
  EXPECT_EQ(GetBackgroundDrawState(), 1);
  EXPECT_EQ(GetBackgroundDrawCounter(), 1);
  EXPECT_NE(Px(offscreen_, 100, 75), 0u) << "line 1 (y = 0) is drawn";
  EXPECT_EQ(Px(offscreen_, 100, 67), 0u) << "line 2 (y = 1) is not yet";
  // With the key still in the queue the next run would be interrupted again.
  FlushEvents(everyEvent, 0);
  RunBackgroundDraw();
  EXPECT_EQ(GetBackgroundDrawState(), 0);
  EXPECT_NE(Px(offscreen_, 100, 67), 0u);
  EXPECT_NE(Px(offscreen_, 100, 59), 0u);
  // An invalidation of the window stops it.
  StartBackgroundDraw(GeoRef{1, kGeoCircle});
  // Starting at a line gave state 1, at a circle it is 2; 0 means that no drawing is under way.
  EXPECT_EQ(GetBackgroundDrawState(), 2);
  InvalWindowRect(kGeoWindowSlot, nullptr);
  EXPECT_EQ(GetBackgroundDrawState(), 0);
}

}  // namespace
