// The window registry and layout over headless windows on an 800 x 600 screen: the park rows
// along the bottom of the work area, a parked window the user placed, restoring, park-all, the
// cascade of Arrange, the zoom box, the desktop clamp and the Window menu. The shell's collapse
// to the title bar is stood in for by a small table of saved sizes (the shell's own is tested
// with the program's wiring).
#include "toolkit/layout/window_registry.h"

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr Rect kScreen{0, 0, 600, 800};
constexpr int16_t kBar = 20;  // the menu bar
constexpr int16_t kTitle = 19;

struct Collapse {
  bool collapsed = false;
  int16_t width = 0, height = 0;
};
std::array<Collapse, kWindowCount> gCollapse;
std::vector<int16_t> gClosed;
std::vector<int16_t> gZoomed;

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

Point Origin(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Point p{w->portRect.top, w->portRect.left};
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

// The shell's collapse: a titled window keeps its title bar above an empty content; a dialog
// whose title bar lies in its port keeps those 19 pixels.
void ToggleCollapse(int16_t n, int16_t width) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  Collapse& c = gCollapse[size_t(n)];
  if (!c.collapsed) {
    c.width = int16_t(w->portRect.right - w->portRect.left);
    c.height = int16_t(w->portRect.bottom - w->portRect.top);
    const int16_t h = w->procID % 16 == movableDBoxProc ? kTitle : 0;
    SizeWindow(w, width >= 0 ? width : c.width, h, true);
    c.collapsed = true;
  } else {
    SizeWindow(w, c.width, c.height, true);
    c.collapsed = false;
  }
}

Rect FullRect(int16_t n, bool) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return Rect{};
  const Point o = Origin(w);
  const Collapse& c = gCollapse[size_t(n)];
  const int16_t width = c.collapsed ? c.width : int16_t(w->portRect.right - w->portRect.left);
  const int16_t height = c.collapsed ? c.height : int16_t(w->portRect.bottom - w->portRect.top);
  return Rect{o.v, o.h, int16_t(o.v + height), int16_t(o.h + width)};
}

class ProbeZoom : public CWind {
 public:
  // On the window already in the slot.
  explicit ProbeZoom(int16_t n) : CWind(NoOpen{}, -1, n) { gWindowTable[n].ownerObject = this; }
  void Zoom(int16_t part, Point) override { gZoomed.push_back(part); }
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ZMKXSetNativeModeForTests(false);
    ASSERT_EQ(ZMKXSetMainDeviceBounds(&kScreen), noErr);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearWindowTable();
    gCollapse.fill(Collapse{});
    gClosed.clear();
    gZoomed.clear();
    ToolkitHooks h;
    h.toggleCollapseWindow = ToggleCollapse;
    h.isWindowCollapsed = [](int16_t n) { return gCollapse[size_t(n)].collapsed; };
    h.windowFullRect = FullRect;
    h.uncollapseWindow = [](int16_t n) {
      if (gCollapse[size_t(n)].collapsed) ToggleCollapse(n, -1);
    };
    h.unparkIfParked = UnparkIfParked;
    h.closeFrontWindow = [](int16_t n) {
      gClosed.push_back(n);
      // Closing 40 closes 41 with it.
      for (int16_t k : {n, int16_t(n == 40 ? 41 : -1)}) {
        if (k < 0 || !GetWindowOfNumber(k)) continue;
        DisposeWindow(GetWindowOfNumber(k));
        gWindowTable[k].window = nullptr;
      }
    };
    SetToolkitHooks(h);
    InitParkTable();
    SetCascadeOrigin();
  }
  void TearDown() override {
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      if (WindowPtr w = GetWindowOfNumber(n)) DisposeWindow(w);
    }
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    ClearQueuedMouseStates();
    InitWindows();
    InitParkTable();
  }
  // A titled window of the table, its content at (h, v) global.
  static WindowPtr Open(int16_t n, int16_t h, int16_t v, int16_t width, int16_t height,
                        int16_t procID = documentProc, bool visible = true) {
    const Rect bounds{v, h, int16_t(v + height), int16_t(h + width)};
    unsigned char title[] = "\x05Probe";
    WindowPtr w = NewCWindow(nullptr, &bounds, title, visible, procID, kFirstWindowOfClass(), true, 0);
    gWindowTable[n].window = w;
    ZMKXSetWindowNumber(w, n);
    return w;
  }
  static int16_t StructWidth(WindowPtr w) {
    const Rect s = (**w->strucRgn).rgnBBox;
    return int16_t(s.right - s.left);
  }
};

TEST_F(LayoutTest, ParkedCaptionsLineUpAlongTheBottomAndWrapIntoARowAbove) {
  // Three captions of 300 pixels on an 800-pixel work area: two fit, the third opens a row one
  // caption higher. Each caption sits on the line 2 pixels above the bottom.
  struct Case {
    int16_t number, width;
  };
  const Case cases[] = {{20, 298}, {21, 298}, {22, 298}};
  std::vector<WindowPtr> ws;
  for (const Case& c : cases) ws.push_back(Open(c.number, 100, 100, c.width, 150));
  const int16_t caption = StructWidth(ws[0]);
  for (const Case& c : cases) ParkOrRestoreWindow(c.number, 2);

  const Point expected[] = {{598, 0}, {598, int16_t(caption + 1)}, {int16_t(598 - kTitle), 0}};
  for (size_t i = 0; i < ws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(IsWindowParked(cases[i].number));
    EXPECT_EQ(ZMKXGetIconState(ws[i], 1), 1);
    const Point o = Origin(ws[i]);
    EXPECT_EQ(o.v, expected[i].v);
    EXPECT_EQ(o.h, expected[i].h);
    EXPECT_EQ(ws[i]->portRect.bottom - ws[i]->portRect.top, 0);  // its caption alone
    const ParkRec* rec = GetParkRec(cases[i].number);
    EXPECT_EQ(int(rec->sizeBottom), kTitle);
    EXPECT_EQ(int(rec->sizeRight), caption);
    EXPECT_EQ(int(rec->placed), 1);
  }
  // Parked, each window is as wide as its caption: the captions of a row do not overlap.
  EXPECT_EQ(StructWidth(ws[0]), caption);
  EXPECT_LE((**ws[0]->strucRgn).rgnBBox.right, (**ws[1]->strucRgn).rgnBBox.left);
  EXPECT_GE((**ws[2]->strucRgn).rgnBBox.top, kBar);
}

// A definition whose title bar is the top 19 pixels of the port: no frame outside it.
int32_t TitleInPortDef(int16_t, WindowPtr w, int16_t message, intptr_t param) {
  if (message == wCalcRgns) {
    // The structure is the port; the content is the port below the title bar.
    CopyRgn(w->contRgn, w->strucRgn);
    Rect c = (**w->strucRgn).rgnBBox;
    c.top = int16_t(std::min<int>(c.top + kTitle, c.bottom));
    RectRgn(w->contRgn, &c);
  }
  if (message != wHit) return 0;
  const Point p{int16_t(uint32_t(param) >> 16), int16_t(param & 0xFFFF)};
  if (!PtInRgn(p, w->strucRgn)) return wNoHit;
  return p.v < (**w->strucRgn).rgnBBox.top + kTitle ? wInDrag : wInContent;
}

TEST_F(LayoutTest, ADialogWithItsTitleBarInItsPortParksWithThatBarOnTheScreen) {
  constexpr int16_t kKind = 15;
  SetWdefProc(kKind, TitleInPortDef);
  struct Unregister {
    ~Unregister() { SetWdefProc(kKind, nullptr); }
  } unregister;
  WindowPtr w = Open(40, 100, 100, 200, 120, int16_t(kKind * 16 + movableDBoxProc));
  ASSERT_TRUE(ZMKXWindowCaption(w));
  ParkOrRestoreWindow(40, 2);
  ASSERT_TRUE(IsWindowParked(40));
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, kTitle);
  const Rect s = (**w->strucRgn).rgnBBox;
  EXPECT_EQ(s.bottom, 598);
  EXPECT_EQ(s.left, 0);
}

TEST_F(LayoutTest, TheWorkAreaLeavesOutTheToolbarAndThePalettesAtBothSides) {
  EXPECT_TRUE(SameRect(GetParkWorkArea(), Rect{kBar, 0, 600, 800}));
  Open(121, 0, 40, 800, 30);  // toolbar below the menu bar
  Open(2, 700, 100, 60, 300);  // actions palette
  Open(4, 0, 100, 90, 300);
  const Rect area = GetParkWorkArea();
  EXPECT_TRUE(SameRect(area, Rect{int16_t(kBar + 30), 90, 600, 740}));
  // Parking starts at the area's left edge, not the screen's.
  WindowPtr w = Open(20, 300, 200, 100, 50);
  ParkOrRestoreWindow(20, 2);
  EXPECT_EQ(Origin(w).h, 90);
}

TEST_F(LayoutTest, ARestoreBringsBackTheSizeAndPlaceAndSelectsTheWindow) {
  WindowPtr a = Open(20, 150, 120, 200, 100);
  WindowPtr b = Open(21, 400, 300, 120, 80);
  ParkOrRestoreWindow(20, 2);
  ParkOrRestoreWindow(21, 2);
  ParkOrRestoreWindow(20, 1);
  EXPECT_FALSE(IsWindowParked(20));
  EXPECT_EQ(ZMKXGetIconState(a, 1), 0);
  EXPECT_EQ(Origin(a).h, 150);
  EXPECT_EQ(Origin(a).v, 120);
  EXPECT_EQ(a->portRect.bottom - a->portRect.top, 100);
  EXPECT_EQ(FrontWindow(), a);
  EXPECT_TRUE(IsWindowParked(21));
  // Selecting a parked window's slot restores it too.
  SelectWindowSlot(21, 1);
  EXPECT_FALSE(IsWindowParked(21));
  EXPECT_EQ(Origin(b).h, 400);
  EXPECT_EQ(b->portRect.right - b->portRect.left, 120);
}

TEST_F(LayoutTest, AToggleParksAndRestoresAndACollapsedWindowThatIsNotParkedStaysCollapsed) {
  WindowPtr w = Open(20, 150, 120, 200, 100);
  ParkOrRestoreWindow(20, 0);
  EXPECT_TRUE(IsWindowParked(20));
  ParkOrRestoreWindow(20, 0);
  EXPECT_FALSE(IsWindowParked(20));
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 100);

  ToggleCollapse(20, -1);  // collapsed by the user, never parked
  for (int16_t mode : {1, 3}) {
    ParkOrRestoreWindow(20, mode);
    EXPECT_FALSE(IsWindowParked(20));
    EXPECT_TRUE(gCollapse[20].collapsed) << mode;
  }
  // A hidden window and one without a window are left alone by a park.
  Open(21, 10, 300, 80, 80, documentProc, false);
  ParkOrRestoreWindow(21, 2);
  EXPECT_FALSE(IsWindowParked(21));
  ParkOrRestoreWindow(22, 2);
  EXPECT_FALSE(IsWindowParked(22));
  EXPECT_EQ(GetParkRec(374), nullptr);
}

TEST_F(LayoutTest, AParkedWindowTheUserDraggedKeepsItsPlaceUntilArrange) {
  WindowPtr a = Open(20, 150, 120, 200, 100);
  WindowPtr b = Open(21, 400, 300, 120, 80);
  ParkOrRestoreWindow(20, 2);
  MoveWindow(a, 300, 250, false);  // the user's drag
  NoteParkedWindowMoved(20);
  EXPECT_EQ(int(GetParkRec(20)->autoPlaced), 0);
  ParkOrRestoreWindow(21, 2);  // lays the rows out again
  EXPECT_EQ(Origin(a).h, 300);
  EXPECT_EQ(Origin(a).v, 250);
  EXPECT_EQ(Origin(b).h, 0);  // the row starts without the window the user placed
  RefreshParkedWindows();
  EXPECT_EQ(Origin(a).h, 300);

  ArrangeWindows();
  EXPECT_EQ(int(GetParkRec(20)->autoPlaced), 1);
  EXPECT_EQ(Origin(a).h, 0);
  EXPECT_EQ(Origin(a).v, 598);
  EXPECT_EQ(Origin(b).h, GetParkRec(20)->sizeRight + 1);
}

TEST_F(LayoutTest, AParkedWindowExpandedOtherwiseLeavesTheRowsAtTheNextLayout) {
  WindowPtr a = Open(20, 150, 120, 200, 100);
  WindowPtr b = Open(21, 400, 300, 120, 80);
  ParkOrRestoreWindow(20, 2);
  ToggleCollapse(20, -1);  // expanded by its zoom box, say
  ParkOrRestoreWindow(21, 2);
  EXPECT_FALSE(IsWindowParked(20));
  EXPECT_EQ(ZMKXGetIconState(a, 1), 0);
  EXPECT_EQ(Origin(b).h, 0);  // the row starts with the window still parked
}

TEST_F(LayoutTest, ParkAllParksEveryShownWindowAndTheSecondToggleRestoresThem) {
  WindowPtr a = Open(20, 150, 120, 200, 100);
  WindowPtr b = Open(25, 400, 300, 120, 80);
  Open(26, 10, 300, 80, 80, documentProc, false);
  EXPECT_FALSE(IsParkAllOn());
  ToggleParkAll();
  EXPECT_TRUE(IsParkAllOn());
  EXPECT_TRUE(IsWindowParked(20));
  EXPECT_TRUE(IsWindowParked(25));
  EXPECT_FALSE(IsWindowParked(26));
  ToggleParkAll();
  EXPECT_FALSE(IsParkAllOn());
  EXPECT_FALSE(IsWindowParked(20));
  EXPECT_FALSE(IsWindowParked(25));
  EXPECT_EQ(Origin(a).h, 150);
  EXPECT_EQ(Origin(b).v, 300);
  EXPECT_EQ(b->portRect.bottom - b->portRect.top, 80);
}

TEST_F(LayoutTest, TheRowsFollowTheScreenWhenItChanges) {
  WindowPtr a = Open(20, 150, 120, 200, 100);
  WindowPtr b = Open(21, 400, 300, 120, 80);
  ParkOrRestoreWindow(20, 2);
  ParkOrRestoreWindow(21, 2);
  MoveWindow(b, 700, 500, false);
  NoteParkedWindowMoved(21);
  const Rect smaller{0, 0, 400, 600};
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&smaller), noErr);
  RefreshParkedWindows();
  EXPECT_EQ(Origin(a).v, 398);
  // The window the user placed beyond the new right edge is pulled back onto the desktop.
  EXPECT_EQ(Origin(b).h, 600 - int(GetParkRec(21)->sizeRight));
  EXPECT_EQ(Origin(b).v, 400 - kTitle);
}

TEST_F(LayoutTest, TheParkedWindowsHookRunsAfterEachNewLayoutOfTheRows) {
  static int laidOut = 0;
  static int16_t originSeen = -1;
  static WindowPtr watched = nullptr;
  laidOut = 0;
  watched = Open(20, 150, 120, 200, 100);
  ParkOrRestoreWindow(20, 2);
  SetParkedWindowsMovedHook([] {
    ++laidOut;
    originSeen = Origin(watched).v;  // the rows are already in their new place
  });
  const Rect smaller{0, 0, 400, 600};
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&smaller), noErr);
  RefreshParkedWindows();
  EXPECT_EQ(laidOut, 1);
  EXPECT_EQ(originSeen, 398);
  RelayoutParkedWindows();
  EXPECT_EQ(laidOut, 2);
  SetParkedWindowsMovedHook(nullptr);
  RefreshParkedWindows();
  EXPECT_EQ(laidOut, 2);
}

TEST_F(LayoutTest, ClampToDesktopPullsABoxLyingOffTheDesktopBackOntoIt) {
  struct Case {
    Point in;
    Point out;
  };
  // The desktop is (20, 0) to (600, 800); the box is 100 wide, 19 high.
  const Case cases[] = {
      {{300, 300}, {300, 300}},   // on it
      {{300, -150}, {300, 0}},    // right edge left of the desktop
      {{300, -50}, {300, -50}},   // partly on it: kept
      {{300, 800}, {300, 700}},   // at the right edge
      {{-40, 300}, {20, 300}},    // above the menu bar entirely
      {{600, 300}, {581, 300}},   // at the bottom
  };
  for (const Case& c : cases) {
    const Point p = ClampToDesktop(c.in, 100, kTitle);
    EXPECT_EQ(p.h, c.out.h) << c.in.h << "," << c.in.v;
    EXPECT_EQ(p.v, c.out.v) << c.in.h << "," << c.in.v;
  }
}

TEST_F(LayoutTest, ArrangeCascadesInStepsThatRepeatAcrossEveryEightWindows) {
  // Ten windows that move, with fixed windows between them that stay where they are.
  std::vector<int16_t> moving;
  for (int16_t n = 40; n < 50; ++n) moving.push_back(n);
  for (int16_t n : moving) Open(n, 500, 400, 100, 60);
  for (int16_t n : {3, 9, 121, 132}) Open(n, 333, 222, 50, 50);
  Open(31, 444, 333, 50, 50, documentProc, false);  // hidden: not arranged
  ArrangeWindows();
  EXPECT_EQ(CascadeCount(), 10);
  for (size_t k = 0; k < moving.size(); ++k) {
    SCOPED_TRACE(k);
    const Point o = Origin(GetWindowOfNumber(moving[k]));
    EXPECT_EQ(o.h, 72 + int(k % 8) * 18);
    EXPECT_EQ(o.v, 56 + int(k) * 22);
  }
  for (int16_t n : {3, 9, 121, 132}) {
    EXPECT_TRUE(IsFixedWindow(n));
    EXPECT_EQ(Origin(GetWindowOfNumber(n)).h, 333) << n;
  }
  EXPECT_EQ(Origin(GetWindowOfNumber(31)).h, 444);
  // A second arrange starts the cascade again.
  ArrangeWindows();
  EXPECT_EQ(Origin(GetWindowOfNumber(40)).h, 72);
  EXPECT_EQ(Origin(GetWindowOfNumber(40)).v, 56);
}

TEST_F(LayoutTest, ArrangeZoomsAZoomedOutWindowBackInBeforeItCascades) {
  WindowPtr w = Open(20, 150, 120, 200, 100, zoomDocProc);
  ZoomWindow(w, inZoomOut, false);
  ASSERT_EQ(ZMKXGetIconState(w, 2), 2);
  ArrangeWindows();
  EXPECT_NE(ZMKXGetIconState(w, 2), 2);
  EXPECT_EQ(w->portRect.right - w->portRect.left, 200);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 100);
  EXPECT_EQ(Origin(w).h, 72);
}

TEST_F(LayoutTest, AZoomClickOnAWindowWithoutAZoomStateDoesNothing) {
  WindowPtr plain = Open(20, 150, 120, 200, 100, documentProc);
  new ProbeZoom(20);
  const Rect before = plain->portRect;
  EXPECT_EQ(HandleZoomBox(20, Point{101, 340}, inZoomOut), 0);
  EXPECT_TRUE(gZoomed.empty());
  EXPECT_TRUE(SameRect(plain->portRect, before));
}

TEST_F(LayoutTest, AZoomClickGoesToTheWindowsObjectOrZoomsTheGeometryWindowToTheScreen) {
  Open(20, 150, 120, 200, 100, zoomDocProc);
  new ProbeZoom(20);
  HandleZoomBox(20, Point{110, 340}, inZoomOut);
  EXPECT_EQ(gZoomed, std::vector<int16_t>{inZoomOut});

  WindowPtr geo = Open(9, 150, 120, 200, 100, zoomDocProc);
  const Rect s = (**geo->strucRgn).rgnBBox;
  Point box{0, 0};
  for (int16_t h = s.right; h > s.left && box.h == 0; --h) {
    WindowPtr found = nullptr;
    if (FindWindow(Point{int16_t(s.top + 9), h}, &found) == inZoomOut && found == geo) box = Point{int16_t(s.top + 9), h};
  }
  ASSERT_NE(box.h, 0) << "no zoom box found";
  // Released outside the box: nothing.
  QueueMouseState(Point{300, 300}, false);
  HandleZoomBox(9, box, inZoomOut);
  EXPECT_EQ(geo->portRect.right - geo->portRect.left, 200);
  // Released in it: the window fills the screen below the menu bar.
  QueueMouseState(box, false);
  HandleZoomBox(9, box, inZoomOut);
  EXPECT_EQ(ZMKXGetIconState(geo, 2), 2);
  EXPECT_GT(geo->portRect.right - geo->portRect.left, 700);
  EXPECT_GT(Origin(geo).v, kBar);
  // A restore of a zoomed-out window brings it back in first.
  ParkOrRestoreWindow(9, 1);
  EXPECT_EQ(geo->portRect.right - geo->portRect.left, 200);
}

// A point of a window's zoom box (found through the window manager's own hit test).
Point ZoomBoxOf(WindowPtr w) {
  const Rect s = (**w->strucRgn).rgnBBox;
  for (int16_t h = s.right; h > s.left; --h) {
    WindowPtr found = nullptr;
    const Point p{int16_t(s.top + 9), h};
    const int16_t part = FindWindow(p, &found);
    if ((part == inZoomOut || part == inZoomIn) && found == w) return p;
  }
  return Point{0, 0};
}

int32_t gBodies = 0;
std::vector<std::pair<int16_t, int16_t>> gBarsPlaced;

TEST_F(LayoutTest, TheSolidListsZoomOutToTheirIdealRectangleAndPlaceTheirBars) {
  ToolkitHooks h = GetToolkitHooks();
  h.bodyCount = [] { return gBodies; };
  h.solidListIdealRect = [](int16_t, Rect* r) {
    *r = Rect{100, 50, 400, 350};
    return true;
  };
  h.placeSolidListScrollBars = [](int16_t n, int16_t list) { gBarsPlaced.emplace_back(n, list); };
  SetToolkitHooks(h);
  struct Case {
    int16_t window;
    int32_t bodies;
    bool ideal;  // else the main screen
    int16_t list;
  };
  const Case cases[] = {{127, 0, true, 1}, {115, 0, false, 0}, {115, 2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gBodies = c.bodies;
    gBarsPlaced.clear();
    WindowPtr w = Open(c.window, 150, 120, 200, 100, zoomDocProc);
    const Point box = ZoomBoxOf(w);
    ASSERT_NE(box.h, 0);
    QueueMouseState(box, false);
    HandleZoomBox(c.window, box, inZoomOut);
    EXPECT_EQ(ZMKXGetIconState(w, 2), 2);
    const Point o = Origin(w);
    if (c.ideal) {
      EXPECT_EQ(o.h, 50);
      EXPECT_EQ(o.v, 100);
      EXPECT_EQ(w->portRect.right - w->portRect.left, 300);
    } else {
      EXPECT_GT(w->portRect.right - w->portRect.left, 700);
    }
    EXPECT_EQ(gBarsPlaced, (std::vector<std::pair<int16_t, int16_t>>{{c.window, c.list}}));
    // Back in: the size and place it had.
    const Point in = ZoomBoxOf(w);
    QueueMouseState(in, false);
    HandleZoomBox(c.window, in, inZoomIn);
    EXPECT_EQ(ZMKXGetIconState(w, 2), 1);
    EXPECT_EQ(Origin(w).h, 150);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 200);
    DisposeWindow(w);
    gWindowTable[c.window].window = nullptr;
  }
}

TEST_F(LayoutTest, CloseAllAsksEveryOpenWindowAfresh) {
  for (int16_t n : {2, 40, 41, 300}) Open(n, 10, 100, 50, 50);
  CloseAllWindows();
  EXPECT_EQ(gClosed, (std::vector<int16_t>{2, 40, 300}));  // 41 went with 40
}

class WithResourcesTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    char tmpl[] = "/tmp/kv_layout_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/strings.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    // 'STR#' 5 with 53 strings: 52 and 53 the two captions.
    std::vector<uint8_t> bytes{0, 53};
    for (int i = 1; i <= 53; ++i) {
      const std::string s = i == 52 ? "Restore Them" : i == 53 ? "Park Them" : "";
      bytes.push_back(uint8_t(s.size()));
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    UseResFile(file_);
    addresource(h, FourCC("STR#"), kWindowMenuStrings, "");
    ASSERT_EQ(ResError(), noErr);
    // A summary window's template: a zoom box and a grow box.
    WindRecord wind;
    wind.bounds = {150, 120, 250, 320};
    wind.procID = zoomDocProc;
    wind.visible = true;
    wind.title = "Summary";
    const std::vector<uint8_t> windBytes = EncodeWind(wind);
    Handle t = NewHandle(Size(windBytes.size()));
    std::memcpy(*t, windBytes.data(), windBytes.size());
    addresource(t, FourCC("WIND"), kSummaryWind, "");
    ASSERT_EQ(ResError(), noErr);
    menu_ = newmenu(kWindowSubmenuId, "Window");
    appendmenu(menu_, "Arrange;-;-;Park;Close");
  }
  void TearDown() override {
    DisposeMenu(menu_);
    if (file_ > 0) CloseResFile(file_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    LayoutTest::TearDown();
  }
  std::string Text(int16_t item) {
    char text[256];
    getmenuitemtext(menu_, item, text);
    return text;
  }
  static constexpr int16_t kSummaryWind = 700;
  std::string dir_;
  int16_t file_ = -1;
  MenuHandle menu_ = nullptr;
};

TEST_F(WithResourcesTest, ASummaryWindowZoomsItsScrollingTextAndLaysItOut) {
  WindowPtr w = NewScrollTextWindow(kSummaryWind, nullptr, kFirstWindowOfClass(), 4, 9);
  ASSERT_NE(w, nullptr);
  gWindowTable[55].window = w;
  ScrollTextWindowRec* rec = GetScrollTextRec(w);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ((**rec->vBar).contrlRect.right, 200);
  const Point box = ZoomBoxOf(w);
  ASSERT_NE(box.h, 0);
  QueueMouseState(box, false);
  HandleZoomBox(55, box, inZoomOut);
  EXPECT_EQ(ZMKXGetIconState(w, 2), 2);
  EXPECT_GT(w->portRect.right - w->portRect.left, 700);
  // The vertical bar follows the new right edge.
  EXPECT_EQ((**rec->vBar).contrlRect.right, w->portRect.right);
  CloseScrollTextWindow(w);
  gWindowTable[55].window = nullptr;
}

TEST_F(WithResourcesTest, TheMenuEnablesItsThreeCommandsAndNamesTheParkItemByTheState) {
  DisableItem(menu_, 1);
  EnableItem(menu_, 2);
  UpdateWindowMenu(menu_);
  const bool enabled[] = {true, false, false, true, true};
  for (int16_t item = 1; item <= 5; ++item) EXPECT_EQ(IsMenuItemEnabled(menu_, item), enabled[item - 1]) << item;
  EXPECT_EQ(Text(4), "Park Them");

  WindowPtr w = Open(20, 150, 120, 200, 100);
  DoWindowMenu(4);
  EXPECT_TRUE(IsWindowParked(20));
  UpdateWindowMenu(menu_);
  EXPECT_EQ(Text(4), "Restore Them");
  DoWindowMenu(4);
  EXPECT_FALSE(IsWindowParked(20));
  UpdateWindowMenu(menu_);
  EXPECT_EQ(Text(4), "Park Them");

  DoWindowMenu(1);
  EXPECT_EQ(Origin(w).h, 72);
  DoWindowMenu(2);  // disabled items do nothing
  DoWindowMenu(5);
  EXPECT_EQ(gClosed, std::vector<int16_t>{20});
}

}  // namespace
