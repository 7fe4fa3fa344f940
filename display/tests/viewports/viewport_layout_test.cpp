#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "display/tests/support/geo_window_fixture.h"
#include "display/view/view_control.h"
#include "display/viewports/view_history.h"
#include "display/viewports/viewport_manager.h"
#include "platform/events.h"

namespace {

using geowin::GeoWindowTest;

// A desk of 1,000 x 600 whose client origin lies at (0, 40) of the screen.
constexpr int16_t kDeskLeft = 0, kDeskTop = 40;
Rect DeskRect() { return Rect{kDeskTop, kDeskLeft, int16_t(kDeskTop + 600), int16_t(kDeskLeft + 1000)}; }

struct Box {
  int l, t, r, b;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.l << ", " << b.t << ")-(" << b.r << ", " << b.b << ")";
}
// In desk client coordinates.
Box ClientBox(const Rect& g) { return {g.left - kDeskLeft, g.top - kDeskTop, g.right - kDeskLeft, g.bottom - kDeskTop}; }

class ViewportLayoutTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    SetViewAnimationOff(true);
    gViewportManager.Reset();
    ViewportHooks hooks;
    hooks.deskRect = DeskRect;
    SetViewportHooks(hooks);
    for (int i = 0; i < 4; ++i) {
      Rect b{int16_t(300), int16_t(i * 50), int16_t(340), int16_t(i * 50 + 40)};
      docked_[i] = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
      ASSERT_NE(docked_[i], nullptr);
      gViewportManager.SetViewportWindow(i, docked_[i]);
    }
    gViewportManager.SetEnabled(true);
    gViewportManager.SelectViewport(0, true);
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    gViewportManager.Reset();
    SetViewportHooks({});
    ResetViewHistory();
    SetViewAnimationOff(false);
    GeoWindowTest::TearDown();
  }
  Box Viewport(int i) { return ClientBox(GlobalContentRect(docked_[i])); }
  WindowPtr docked_[4] = {};
};

TEST_F(ViewportLayoutTest, TheEightLayoutsOnADeskOf1000By600) {
  // Bars of width 4 at 50 %: the vertical one from x 500 to 504, the horizontal one from y 300
  // to 304. Written out from the layout table, not from the code.
  const Box none{0, 0, 0, 0};
  const struct {
    int layout;
    int n;
    Box vp[4];
    Box vbar, hbar;
  } kCases[] = {
      {0, 1, {{0, 0, 1000, 600}}, none, none},
      {1, 2, {{0, 0, 1000, 300}, {0, 304, 1000, 600}}, none, {0, 300, 1000, 304}},
      {2, 2, {{0, 0, 500, 600}, {504, 0, 1000, 600}}, {500, 0, 504, 600}, none},
      {3, 3, {{0, 0, 500, 600}, {504, 0, 1000, 300}, {504, 304, 1000, 600}}, {500, 0, 504, 600}, {500, 300, 1000, 304}},
      {4, 3, {{0, 0, 500, 300}, {0, 304, 500, 600}, {504, 0, 1000, 600}}, {500, 0, 504, 600}, {0, 300, 500, 304}},
      {5, 3, {{0, 0, 500, 300}, {504, 0, 1000, 300}, {0, 304, 1000, 600}}, {500, 0, 504, 300}, {0, 300, 1000, 304}},
      {6, 3, {{0, 0, 1000, 300}, {0, 304, 500, 600}, {504, 304, 1000, 600}}, {500, 304, 504, 600}, {0, 300, 1000, 304}},
      {7, 4, {{0, 0, 500, 300}, {504, 0, 1000, 300}, {0, 304, 500, 600}, {504, 304, 1000, 600}}, {500, 0, 504, 600},
       {0, 300, 1000, 304}},
  };
  for (const auto& k : kCases) {
    gViewportManager.SetLayout(k.layout, true);
    ViewportSetRec* set = gViewportManager.GetSet(-1);
    EXPECT_EQ(+set->layout, k.layout);
    EXPECT_EQ(gViewportManager.GetShownCount(), k.n) << k.layout;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(docked_[i]->visible, i < k.n) << k.layout << " viewport " << i + 1;
      EXPECT_EQ(set->viewports[i].shown, i < k.n ? 1 : 0) << k.layout << " viewport " << i + 1;
      if (i < k.n) EXPECT_EQ(Viewport(i), k.vp[i]) << k.layout << " viewport " << i + 1;
    }
    WindowPtr v = gViewportManager.GetVerticalSplitter().GetWindow();
    WindowPtr h = gViewportManager.GetHorizontalSplitter().GetWindow();
    EXPECT_EQ(v != nullptr, !(k.vbar == none)) << k.layout;
    EXPECT_EQ(h != nullptr, !(k.hbar == none)) << k.layout;
    if (v) EXPECT_EQ(ClientBox(GlobalContentRect(v)), k.vbar) << k.layout;
    if (h) EXPECT_EQ(ClientBox(GlobalContentRect(h)), k.hbar) << k.layout;
    // Arranging again puts everything where it is.
    gViewportManager.ArrangeViewports(DeskRect());
    for (int i = 0; i < k.n; ++i) EXPECT_EQ(Viewport(i), k.vp[i]) << k.layout << " arranged " << i + 1;
  }
  // A layout above 7 shows one viewport and no bar.
  gViewportManager.SetLayout(9, true);
  EXPECT_EQ(gViewportManager.GetShownCount(), 1);
  EXPECT_EQ(Viewport(0), (Box{0, 0, 1000, 600}));
  EXPECT_EQ(gViewportManager.GetVerticalSplitter().GetWindow(), nullptr);
}

TEST_F(ViewportLayoutTest, BarPointFollowsThePercentagesRounded) {
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  set->vBarPercent = 33.35;  // 333.5 + 0.5 truncates to 334
  set->hBarPercent = 12.5;   // 75 + 0.5 -> 75
  gViewportManager.SetLayout(7, true);
  EXPECT_EQ(ClientBox(gViewportManager.GetVerticalSplitter().GetBarRect()).l, 334);
  EXPECT_EQ(ClientBox(gViewportManager.GetHorizontalSplitter().GetBarRect()).t, 75);
  EXPECT_EQ(Viewport(3), (Box{338, 79, 1000, 600}));
}

TEST_F(ViewportLayoutTest, SameLayoutDoesNothingUnlessForced) {
  gViewportManager.SetLayout(2, true);
  MoveWindow(docked_[0], 10, 50, false);
  gViewportManager.SetLayout(2, false);
  EXPECT_EQ(Viewport(0).l, 10);
  gViewportManager.SetLayout(2, true);
  EXPECT_EQ(Viewport(0), (Box{0, 0, 500, 600}));
  // Disabled: nothing at all.
  gViewportManager.SetEnabled(false);
  gViewportManager.SetLayout(7, true);
  EXPECT_EQ(+gViewportManager.GetSet(-1)->layout, 2);
}

TEST_F(ViewportLayoutTest, FewerViewportsMakeTheLastShownCurrent) {
  gViewportManager.SetLayout(7, true);
  int16_t n = 339;
  gViewportManager.ActivateByWindow(&n);
  ASSERT_EQ(gViewportManager.GetCurrentViewport(), 2);
  gViewportManager.SetLayout(2, false);
  gViewportManager.ArrangeViewports(DeskRect());
  EXPECT_EQ(+gViewportManager.GetSet(-1)->currentViewport, 1);
  EXPECT_EQ(gViewportManager.GetCurrentViewport(), 1);
  EXPECT_EQ(GetGeoWindow(), docked_[1]);
}

TEST_F(ViewportLayoutTest, ViewportsWithoutANameAreNamedByNumber) {
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  std::strcpy(set->viewports[2].name, "Left");
  gViewportManager.SetLayout(7, true);
  EXPECT_STREQ(set->viewports[0].name, "View 1");
  EXPECT_STREQ(set->viewports[1].name, "View 2");
  EXPECT_STREQ(set->viewports[2].name, "Left");
  EXPECT_STREQ(set->viewports[3].name, "View 4");
}

TEST_F(ViewportLayoutTest, CaptureTakesBarsBackAsPercentages) {
  gViewportManager.SetLayout(7, true);
  CSplitterCtrl& v = gViewportManager.GetVerticalSplitter();
  v.MoveBarTo(Point{int16_t(kDeskTop + 10), int16_t(kDeskLeft + 250)}, true);
  EXPECT_EQ(Viewport(0), (Box{0, 0, 250, 300}));
  EXPECT_EQ(Viewport(3), (Box{254, 304, 1000, 600}));
  ViewportSetRec* set = gViewportManager.GetSet(-1);
  gViewportManager.CaptureWindowPlacement();
  EXPECT_DOUBLE_EQ(set->vBarPercent, 25.0);
  EXPECT_DOUBLE_EQ(set->hBarPercent, 50.0);
  EXPECT_EQ(+set->viewports[3].windowRect[0], kDeskLeft + 254);
  EXPECT_EQ(+set->viewports[3].windowRect[3], kDeskTop + 600);
  // A hidden bar stores 50 %; the guard keeps everything as it is.
  v.MoveBarTo(Point{0, int16_t(kDeskLeft + 100)}, true);
  HideWindow(v.GetWindow());
  gViewportManager.SetPlacementGuard(true);
  gViewportManager.CaptureWindowPlacement();
  EXPECT_DOUBLE_EQ(set->vBarPercent, 25.0);
  gViewportManager.SetPlacementGuard(false);
  gViewportManager.CaptureWindowPlacement();
  EXPECT_DOUBLE_EQ(set->vBarPercent, 50.0);
}

// A scripted drag of the vertical bar: the button goes down on the bar and the mouse moves 20
// pixels a read to the right for 10 reads, then the button comes up.
Point gFrom{0, 0};
int gReads = 0;
void BarDragPump(bool) {
  const int step = std::min(gReads, 10);
  ++gReads;
  SetMouseState(Point{gFrom.v, int16_t(gFrom.h + 20 * step)}, gReads < 14);
}

TEST_F(ViewportLayoutTest, DraggingTheBarResizesThePanesOnBothSides) {
  gViewportManager.SetLayout(2, true);
  gFrom = Point{int16_t(kDeskTop + 200), int16_t(kDeskLeft + 502)};
  gReads = 0;
  SetMouseState(gFrom, true);
  SetEventSourcePump(BarDragPump);
  EXPECT_TRUE(gViewportManager.GetVerticalSplitter().TrackDrag(gFrom));
  EXPECT_EQ(Viewport(0), (Box{0, 0, 700, 600}));
  EXPECT_EQ(Viewport(1), (Box{704, 0, 1000, 600}));
  EXPECT_EQ(ClientBox(gViewportManager.GetVerticalSplitter().GetBarRect()), (Box{700, 0, 704, 600}));
  gViewportManager.CaptureWindowPlacement();
  EXPECT_DOUBLE_EQ(gViewportManager.GetSet(-1)->vBarPercent, 70.0);
}

// A busy program sees the press only once the hand has dragged 200 pixels and let go: the bar
// still lands where the button came up.
void ReleasedDragPump(bool) { SetMouseState(Point{gFrom.v, int16_t(gFrom.h + 200)}, false); }

TEST_F(ViewportLayoutTest, ADragReleasedBeforeItsFirstReadStillMovesTheBar) {
  gViewportManager.SetLayout(2, true);
  gFrom = Point{int16_t(kDeskTop + 200), int16_t(kDeskLeft + 502)};
  SetMouseState(gFrom, true);
  SetEventSourcePump(ReleasedDragPump);
  EXPECT_TRUE(gViewportManager.GetVerticalSplitter().TrackDrag(gFrom));
  EXPECT_EQ(ClientBox(gViewportManager.GetVerticalSplitter().GetBarRect()), (Box{700, 0, 704, 600}));
  EXPECT_EQ(Viewport(0), (Box{0, 0, 700, 600}));
}

// A click on the vertical bar of layout 3, dragged 200 pixels right: the panes follow, and once
// the button is up the horizontal bar, which starts at the vertical one, follows it too. A click
// in a viewport is no bar's, nor one while viewports are off.
TEST_F(ViewportLayoutTest, AClickOnABarDragsItAndTheOtherBarFollows) {
  gViewportManager.SetLayout(3, true);
  gFrom = Point{int16_t(kDeskTop + 200), int16_t(kDeskLeft + 502)};
  EXPECT_FALSE(gViewportManager.TrackSplitterClick(docked_[0], gFrom));
  EXPECT_FALSE(gViewportManager.TrackSplitterClick(nullptr, gFrom));
  gReads = 0;
  SetMouseState(gFrom, true);
  SetEventSourcePump(BarDragPump);
  EXPECT_TRUE(gViewportManager.TrackSplitterClick(gViewportManager.GetVerticalSplitter().GetWindow(), gFrom));
  EXPECT_EQ(ClientBox(gViewportManager.GetVerticalSplitter().GetBarRect()), (Box{700, 0, 704, 600}));
  EXPECT_EQ(ClientBox(gViewportManager.GetHorizontalSplitter().GetBarRect()), (Box{700, 300, 1000, 304}));
  EXPECT_EQ(Viewport(0), (Box{0, 0, 700, 600}));
  EXPECT_EQ(Viewport(1), (Box{704, 0, 1000, 300}));
  EXPECT_EQ(Viewport(2), (Box{704, 304, 1000, 600}));
  gViewportManager.SetEnabled(false);
  EXPECT_FALSE(gViewportManager.TrackSplitterClick(gViewportManager.GetVerticalSplitter().GetWindow(), gFrom));
  gViewportManager.SetEnabled(true);
}

}  // namespace
