// Scrolling the free-layout solid windows: bar ranges from the content, the arrow and page
// steps clamped to the range, the one-step range that resets the window, a resize, and the
// zoomed rectangle fitted to the screen, on a plain window in the history window's slot.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/windows/solid_scroll.h"
#include "toolkit/debug_report.h"
#include "toolkit/table/window_table.h"

namespace {

// Drives the scroll bar code through a real window whose content size and redraw requests are
// faked by hooks. Each test sets gContent, calls AdjustScrollBar to turn it into control ranges,
// then steps a bar by a queued mouse click or by calling the action procedure directly. Results
// are read back from the control values, the offsets in scroll set 1, the window's pixels and the
// two hook counters. The content has to be set before AdjustScrollBar, since the ranges are worked
// out there.
constexpr int16_t kW = kBodyHistoryWindow;

// At namespace scope, so that the captureless hook lambdas can reach them; SetUp resets them
// because they outlive each fixture.
Rect gContent{0, 0, 0, 0};
int gInvals = 0, gDraws = 0;

class SolidScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ClearWindowTable();
    ClearDebugReports();
    gContent = Rect{0, 0, 0, 0};
    gInvals = gDraws = 0;
    SolidScrollHooks hooks;
    hooks.contentOf = [](int16_t) { return gContent; };
    hooks.invalWindow = [](int16_t) { ++gInvals; };
    hooks.drawWindowNow = [](int16_t) { ++gDraws; };
    SetSolidScrollHooks(hooks);
    // Content 300 wide and 200 high at global (100, 100).
    const Rect bounds{100, 100, 300, 400};
    w_ = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(w_, nullptr);
    gWindowTable[kW].window = w_;
    // Gets only the window number, so the table entry has to be filled before this call.
    CreateSolidScrollBars(kW, 1);
  }
  void TearDown() override {
    // Button states a test left unread would otherwise be polled by the next one.
    ClearQueuedMouseStates();
    gWindowTable[kW].window = nullptr;
    DisposeWindow(w_);
    // The set still names controls of the window just disposed; emptying it keeps those handles
    // out of the next test.
    GetSolidScrollSet(1) = SolidScrollSet{};
    SetSolidScrollHooks(SolidScrollHooks{});
    ClearWindowTable();
    QDShutdown();
  }
  static SolidScrollSet& Set() { return GetSolidScrollSet(1); }
  static ControlHandle V() { return Set().vertical; }
  static ControlHandle H() { return Set().horizontal; }
  // Content whose bottom lies `over` pixels past the canvas (vertical maximum = over).
  static void ContentOver(int16_t over) { gContent = Rect{0, 0, int16_t(184 + over), 100}; }
  // A press held for one poll of the button, then released, at a local point.
  static bool Click(int16_t v, int16_t h) {
    // Local to global by adding the window's origin of (100, 100), so this holds only while the
    // window has not been moved.
    const Point global{int16_t(v + 100), int16_t(h + 100)};
    QueueMouseState(global, true);
    QueueMouseState(global, false);
    return TrackSolidWindowScroll(kW, Point{v, h}, 1);
  }
  // GetPixel reads the current port in local coordinates and takes h before v, hence the port
  // switch and the swapped arguments.
  static bool Black(int16_t v, int16_t h) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(gWindowTable[kW].window);
    const bool black = GetPixel(h, v);
    SetPort(saved);
    return black;
  }
  WindowPtr w_ = nullptr;
};

bool Same(Rect a, Rect b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(SolidScroll, BarsSitInTheBandAndAnEmptyWindowHasNoRange) {
  EXPECT_TRUE(Same((*V())->contrlRect, Rect{0, 284, 184, 300}));
  EXPECT_TRUE(Same((*H())->contrlRect, Rect{184, 0, 200, 284}));
  EXPECT_EQ((*V())->contrlVis, 255);
  // With an empty gContent the set holds 100 by 100, which lies inside the canvas of 284 by 184,
  // so both maximums below come out as 0.
  EXPECT_TRUE(Same(Set().content, Rect{0, 0, 100, 100}));
  AdjustScrollBar(kW, 1, -1, false);
  for (ControlHandle c : {V(), H()}) {
    EXPECT_EQ(GetControlMinimum(c), 0);
    EXPECT_EQ(GetControlMaximum(c), 0);
    EXPECT_EQ(GetControlValue(c), 0);
  }
}

TEST_F(SolidScroll, TheRangesReachTheContentPastTheCanvas) {
  gContent = Rect{0, 0, 250, 600};
  AdjustScrollBar(kW, 1, -1, false);
  // The bar's 16 pixels are not canvas: 600 - 284 = 316 across and 250 - 184 = 66 down.
  EXPECT_EQ(GetControlMaximum(H()), 600 - 300 + 16);
  EXPECT_EQ(GetControlMaximum(V()), 250 - 200 + 16);
  // Growing the history window's content by one item is refused and said.
  AdjustScrollBar(kW, 1, 3, true);
  EXPECT_TRUE(Same(Set().content, gContent));
  ASSERT_FALSE(DebugReportsSeen().empty());
  EXPECT_EQ(DebugReportsSeen().back(), "AdjustScrollBar: This should not be used for the History Window");
}

TEST_F(SolidScroll, AnArrowStepScrollsTheCanvasByTenPixels) {
  // Content bottom 184 + 100 = 284, a range of ten steps of 10.
  ContentOver(100);
  AdjustScrollBar(kW, 1, -1, false);
  {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w_);
    const Rect mark{50, 50, 60, 60};
    // The draw hook only counts, so the mark can turn up elsewhere only if the window's pixels
    // themselves are scrolled.
    PaintRect(&mark);
    SetPort(saved);
  }
  ASSERT_TRUE(Black(55, 55));
  // The tracker steps on every poll of the held button: a click makes one step or more.
  EXPECT_TRUE(Click(175, 290));  // the down arrow, outside the canvas
  const int16_t down = GetControlValue(V());
  EXPECT_GE(down, 10);
  EXPECT_EQ(down % 10, 0);
  EXPECT_EQ(Set().offsetV, -down);
  EXPECT_GT(gDraws, 0);
  // After one step the mark covers rows 40 to 49, so row 45 is black and row 55 is blank.
  EXPECT_TRUE(Black(int16_t(55 - down), 55));
  EXPECT_FALSE(Black(55, 55));
  // Back up by the up arrow, as many steps.
  for (int i = 0; i < 10 && GetControlValue(V()) > 0; ++i) Click(5, 290);
  EXPECT_EQ(GetControlValue(V()), 0);
  EXPECT_EQ(Set().offsetV, 0);
  EXPECT_TRUE(Black(55, 55));
  EXPECT_FALSE(Black(int16_t(55 - down), 55));
}

TEST_F(SolidScroll, AStepPastTheRangeSetsTheBoundAndLeavesTheCanvas) {
  ContentOver(5);
  AdjustScrollBar(kW, 1, -1, false);
  ASSERT_EQ(GetControlMaximum(V()), 5);
  // A step of 10 from 0 would pass the maximum of 5. The second round starts at the bound and must
  // change nothing.
  for (int i = 0; i < 2; ++i) {
    actionProcVert(V(), inDownButton);
    EXPECT_EQ(GetControlValue(V()), 5) << i;
    EXPECT_EQ(Set().offsetV, 0) << i;
  }
  EXPECT_EQ(gDraws, 0);
  actionProcVert(V(), 0);  // outside the part: nothing
  EXPECT_EQ(GetControlValue(V()), 5);
}

TEST_F(SolidScroll, ARangeOfExactlyOneStepResetsTheWindowOnEveryStep) {
  ContentOver(10);
  AdjustScrollBar(kW, 1, -1, false);
  ASSERT_EQ(GetControlMaximum(V()), 10);
  for (int i = 0; i < 2; ++i) {
    // The page part moves by 10 as the arrow does, so this step would land exactly on the maximum;
    // the value returns to 0 and the window is invalidated instead of drawn.
    actionProcVert(V(), inPageDown);
    EXPECT_EQ(GetControlValue(V()), 0) << i;
    EXPECT_EQ(Set().offsetV, 0) << i;
  }
  EXPECT_EQ(gInvals, 2);
  EXPECT_EQ(gDraws, 0);
}

TEST_F(SolidScroll, AResizePlacesTheBarsAgainAndKeepsTheOffsets) {
  gContent = Rect{0, 0, 500, 700};
  AdjustScrollBar(kW, 1, -1, false);
  actionProcHorz(H(), inDownButton);
  actionProcHorz(H(), inPageDown);
  actionProcVert(V(), inDownButton);
  ASSERT_EQ(Set().offsetH, -20);
  ASSERT_EQ(Set().offsetV, -10);
  // Width comes before height here, so the window becomes 400 wide and 300 high and the canvas 384
  // by 284.
  SizeWindow(w_, 400, 300, false);
  PlaceSolidScrollBars(kW, 1);
  EXPECT_TRUE(Same((*V())->contrlRect, Rect{0, 384, 284, 400}));
  EXPECT_TRUE(Same((*H())->contrlRect, Rect{284, 0, 300, 384}));
  EXPECT_EQ(Set().offsetH, -20);
  EXPECT_EQ(Set().offsetV, -10);
  EXPECT_EQ(GetControlValue(H()), 20);
  EXPECT_EQ(GetControlValue(V()), 10);
  // The range shrinks from 416 to 316, which still holds the value 20, so nothing has to be
  // clamped.
  EXPECT_EQ(GetControlMaximum(H()), 700 - 400 + 16);
}

TEST_F(SolidScroll, APressOnNoControlIsNotTaken) {
  EXPECT_FALSE(TrackSolidWindowScroll(kW, Point{50, 50}, 1));
  const Rect r{0, 0, 100, 16};
  // A control of the same window that belongs to no scroll set, so the action procedure cannot
  // match it and reports that.
  ControlHandle stranger = NewControl(w_, &r, nullptr, false, 0, 0, 50, scrollBarProc, 0);
  actionProcVert(stranger, inUpButton);
  ASSERT_FALSE(DebugReportsSeen().empty());
  EXPECT_EQ(DebugReportsSeen().back(), "actionProcVert: Control not found");
}

TEST_F(SolidScroll, TheZoomedRectangleFitsTheScreenBelowTheMenuBar) {
  // The expected values derive from the screen bounds, so the cases hold for other screen sizes;
  // with a screen origin of 0, d.top is 20 + 16 = 36 and d.left is 16.
  Rect d = qd.screenBits.bounds;
  d.top = 20;
  InsetRect(&d, 16, 16);
  struct Case {
    const char* what;
    Point at;       // the window's global top-left
    Rect content;
    Rect expected;
  };
  // 400 more than the usable height, so no move can make it fit and the bottom has to be cut to
  // d.bottom.
  const int16_t tall = int16_t(d.bottom - d.top + 400);
  // The result is the content's size plus 36 in height and 24 in width: 100 by 200 gives 136 by
  // 224, whatever the content's own origin. A window too high up moves down to d.top + 19 with its
  // height kept.
  const Case cases[] = {
      {"fits", {100, 100}, {10, 10, 110, 210}, {100, 100, 236, 324}},
      {"left of the screen", {100, 4}, {0, 0, 100, 200}, {100, d.left, 236, int16_t(d.left + 224)}},
      {"above the screen", {30, 100}, {0, 0, 100, 200}, {int16_t(d.top + 19), 100, int16_t(30 + 136 + d.top + 19 - 30), 324}},
      {"too tall", {100, 100}, {0, 0, tall, 200}, {int16_t(d.top + 19), 100, d.bottom, 324}},
  };
  for (const Case& c : cases) {
    MoveWindow(w_, c.at.h, c.at.v, false);
    gContent = c.content;
    const Rect r = SolidWindowZoomRect(kW);
    EXPECT_TRUE(Same(r, c.expected)) << c.what << ": " << r.top << " " << r.left << " " << r.bottom << " "
                                     << r.right;
  }
  gContent = Rect{0, 0, 100, 200};
  const Rect other = SolidWindowZoomRect(3);  // no content of its own
  // The hook would return 100 by 200 for any window number, so a bare 36 by 24 shows that its
  // answer is not used for window 3.
  EXPECT_EQ(other.bottom - other.top, 36);
  EXPECT_EQ(other.right - other.left, 24);
}

}  // namespace
