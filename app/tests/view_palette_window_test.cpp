// The view palette's window (12) in the shell, made from the program's compiled resource files:
// its window from 'WIND' 1000 into slot 12, shown once its indicator is drawn (its slot flag),
// drawn from the palette's image files, collapsed and restored through the shell's collapse,
// and choosing the cursor while the mouse hovers over it.
#include "app/view_palette_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "app/actions_palette.h"
#include "app/event_loop.h"
#include "app/idle.h"
#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "toolkit/wind/cwind.h"
#include "app/view_bar.h"
#include "app/window_table.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/view/view_palette.h"
#include "platform/events.h"
#include "platform/cursors.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

using shelltest::ShellWindowTest;

uint32_t Px(GrafPtr port, int x, int y) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c{};
  GetCPixel(int16_t(x), int16_t(y), &c);
  SetPort(saved);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

uint32_t Png(const char* name, int x, int y) {
  DecodedPNG img;
  std::string why;
  EXPECT_TRUE(ReadPNGFile((std::string(KV_RESOURCES_SOURCE "/images/palette/") + name).c_str(), &img, &why)) << why;
  const size_t i = 3 * (size_t(y) * size_t(img.width) + size_t(x));
  return img.rgb.size() > i + 2 ? (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2]
                                : 0xDEADu;
}

bool CursorIs(int16_t id) {
  Cursor now;
  ZMKXGetCurrentCursor(&now);
  const Cursor* want = GetArrowCursor();
  if (id > 0) {
    CursHandle c = GetCursor(id);
    if (c == nullptr || *c == nullptr) return false;
    want = *c;
  }
  return std::memcmp(&now, want, sizeof now) == 0;
}

Point GlobalTopLeft(WindowPtr w) {
  Point p{w->portRect.top, w->portRect.left};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

class ViewPaletteWindowTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    // The palette in the built-in frame, whatever frames an earlier test registered: its
    // one-pixel frame is where the frame's cursor shows.
    for (int16_t k = 0; k < 16; ++k) SetWdefProc(k, nullptr);
    main_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    images_ = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(main_, 0);
    ASSERT_GT(images_, 0);
    // The view bar is dialog 414 of the program's own file; the window closer deletes a
    // window's object, as the shell's wiring has it.
    savedApp_ = refnums.appRefNum;
    refnums.appRefNum = main_;
    WindowTableHooks t;
    t.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(t);
  }
  void TearDown() override {
    if (IsWindowCollapsed(kViewPaletteWindow) && CurrentViewBar()) ToggleViewBar();
    DisposeViewPaletteRegions();
    DisposeViewPaletteImages();
    SetViewPaletteSlotHooks({});
    if (images_ > 0) CloseResFile(images_);
    if (main_ > 0) CloseResFile(main_);
    refnums.appRefNum = savedApp_;
    ShellWindowTest::TearDown();
  }
  int16_t main_ = -1, images_ = -1, savedApp_ = -1;
};

TEST_F(ViewPaletteWindowTest, AWindowIsMadeFromItsResourceIntoAnEmptySlotOnly) {
  struct Case {
    const char* what;
    int16_t res, number;
    bool slotTaken;
  } refused[] = {
      {"no such resource", 1001, 12, false},
      {"a number beyond the table", 1000, kWindowCount, false},
      {"the slot's no-window number", 1000, kNoWindow, false},
      {"a slot that holds a window", 1000, 12, true},
  };
  for (const Case& k : refused) {
    WindowPtr held = k.slotTaken ? Open(k.number) : nullptr;
    EXPECT_EQ(NewWindowFromRes(k.res, k.number), nullptr) << k.what;
    if (k.number < kWindowCount) {
      EXPECT_EQ(gWindowTable[k.number].window, held) << k.what;
      EXPECT_EQ(gWindowTable[k.number].kindTag, held ? gWindowTable[k.number].kindTag : 0) << k.what;
    }
    if (held) {
      DisposeWindow(held);
      gWindowTable[k.number].window = nullptr;
    }
  }
  WindowPtr w = NewWindowFromRes(1000, kViewPaletteWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gWindowTable[kViewPaletteWindow].window, w);
  EXPECT_EQ(gWindowTable[kViewPaletteWindow].resFile, main_);
  EXPECT_EQ(gWindowTable[kViewPaletteWindow].kindTag, int32_t(FourCC("WIND")));
  EXPECT_EQ(ZMKXGetWindowNumber(w), kViewPaletteWindow);
  EXPECT_EQ(w, LMGetWindowList());  // in front of the other windows
  // The palette's picture area, hidden until its indicator is drawn.
  EXPECT_EQ(w->portRect.right - w->portRect.left, 100);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 100);
  EXPECT_EQ(GlobalTopLeft(w).v, 30);
  EXPECT_EQ(GlobalTopLeft(w).h, 10);
  EXPECT_EQ(GetWindowSlotFlag(kViewPaletteWindow), 0);
  ShowWindowSlot(kViewPaletteWindow, true);
  EXPECT_EQ(GetWindowSlotFlag(kViewPaletteWindow), 1);
  EXPECT_EQ(GetWindowSlotFlag(13), 0);  // no window there
}

// Start-up makes the palette and shows it with its pictures; the shell's collapse of window 12
// folds it into the bar, where a view change leaves it; a palette hidden otherwise shows again
// at the next indicator.
TEST_F(ViewPaletteWindowTest, StartUpShowsThePaletteAndItFoldsAndComesBack) {
  WireViewPalette();
  ASSERT_TRUE(RunAppStep("SetUpViewBarPictures", false));
  WindowPtr w = GetWindowOfNumber(kViewPaletteWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  EXPECT_FALSE(IsWindowCollapsed(kViewPaletteWindow));
  GrafPtr port = GetWindowPort(w);
  // Button 0's face, the side button in the plain machine's picture, a drag handle, the
  // background without a part between the ring's buttons.
  EXPECT_EQ(Px(port, 55, 8), Png("b0.png", 55 - 49, 8 - 0));
  EXPECT_EQ(Px(port, 92, 60), Png("side_plain.png", 92 - 67, 60 - 49));
  EXPECT_EQ(Px(port, 49, 26), Png("handle5027.png", 49 - 46, 26 - 24));
  // The actions palette's view button has the picture drawn again.
  SetPort(port);
  ForeColor(whiteColor);
  PaintRect(&port->portRect);
  ForeColor(blackColor);
  ASSERT_NE(GetActionsPaletteHooks().redrawViewPicture, nullptr);
  GetActionsPaletteHooks().redrawViewPicture();
  EXPECT_EQ(Px(port, 55, 8), Png("b0.png", 55 - 49, 8 - 0));

  ToggleCollapseWindow(kViewPaletteWindow);
  ASSERT_TRUE(IsWindowCollapsed(kViewPaletteWindow));
  ASSERT_NE(GetWindowOfNumber(kViewBarWindow), nullptr);
  EXPECT_FALSE(w->visible);
  DrawViewIndicatorIn(kViewPaletteWindow);
  EXPECT_FALSE(w->visible) << "a folded palette came back on a view change";
  ToggleCollapseWindow(kViewBarWindow);
  EXPECT_FALSE(IsWindowCollapsed(kViewPaletteWindow));
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(GetWindowOfNumber(kViewBarWindow), nullptr);

  HideWindowByNumber(kViewPaletteWindow);
  EXPECT_EQ(GetWindowSlotFlag(kViewPaletteWindow), 0);
  SetFrontWindowSlot(kNoWindow);
  DrawViewIndicatorIn(kViewPaletteWindow);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(GetFrontWindowSlot(), kNoWindow) << "the view palette shown never becomes the front slot";
  // An empty slot shows nothing and is not recorded; numbers outside the table record none.
  SetFrontWindowSlot(40);
  ShowWindowSlot(kViewBarWindow, true);
  EXPECT_EQ(GetFrontWindowSlot(), 40);
  for (int16_t bad : {int16_t(-1), kWindowCount}) {
    SetFrontWindowSlot(bad);
    EXPECT_EQ(GetFrontWindowSlot(), kNoWindow) << bad;
  }

  ASSERT_TRUE(RunAppStep("CloseViewBarPorts", false));
  // The images are gone: nothing draws into the window any more.
  const uint32_t before = Px(port, 55, 8);
  ForeColor(whiteColor);
  SetPort(port);
  PaintRect(&port->portRect);
  DrawViewIndicatorIn(kViewPaletteWindow);
  EXPECT_NE(Px(port, 55, 8), before);
}

// The idle pass hands the mouse over the palette to the palette's own cursor rule, and the
// cursor over another window is set again afterwards.
TEST_F(ViewPaletteWindowTest, HoveringOverThePaletteShowsItsCursors) {
  ASSERT_TRUE(InitViewPalette());
  WindowPtr w = GetWindowOfNumber(kViewPaletteWindow);
  ShowWindow(w);
  struct Case {
    const char* what;
    int16_t window;
    Point where;  // global (v, h); the palette's content starts at (30, 10)
    int16_t cursor;
  } cases[] = {
      {"a button", 12, {30 + 10, 10 + 60}, 1001},
      {"the ball", 12, {30 + 50, 10 + 50}, 1002},
      {"a drag handle", 12, {30 + 26, 10 + 49}, 0},
      {"the frame", 12, {29, 40}, 1000},
      {"the geometry window again", 9, {300, 300}, 0},
  };
  for (const Case& k : cases) {
    SetCursor(*GetCursor(1003));
    AdjustCursor(k.window, k.where, inContent);
    EXPECT_TRUE(CursorIs(k.cursor)) << k.what;
  }
}


// The palette with a geometry window behind it (window 9) and a part taken as open, clicked
// through the toolbox's event queue the way the event loop takes a mouse-down.
bool gOpen = true;
std::vector<Point> gPath;  // palette-local (v, h) points the mouse visits, two reads each
int gPolls = 0;
void Pump(bool) {
  const int idx = gPolls++ / 2;
  const int n = int(gPath.size());
  const Point p = gPath[size_t(std::min(idx, n - 1))];
  SetMouseState(Point{int16_t(p.v + 30), int16_t(p.h + 10)}, idx < n);
}

class ViewPaletteClickTest : public ViewPaletteWindowTest {
 protected:
  void SetUp() override {
    ViewPaletteWindowTest::SetUp();
    gOpen = true;
    WindowPtr geo = Open(9, Rect{200, 200, 350, 400}, plainDBox);
    Rect r = geo->portRect;
    offscreen_ = NewOffscreenPort(&r, 32);
    SetGeoWindowPorts(geo, offscreen_);
    SetGeoPartOpenHook([] { return gOpen; });
    SetViewAnimationOff(true);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    WireViewPalette();
    ASSERT_TRUE(RunAppStep("SetUpViewBarPictures", false));
    palette_ = GetWindowOfNumber(kViewPaletteWindow);
    ASSERT_NE(palette_, nullptr);
    ASSERT_EQ(FrontWindow(), palette_);
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    SetGeoPartOpenHook(nullptr);
    SetGeoWindowPorts(nullptr, nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    SetViewAnimationOff(false);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ViewPaletteWindowTest::TearDown();
  }
  // A mouse-down at the palette-local point posted and taken from the queue; the mouse then
  // visits the path (none: it comes up where it went down).
  static void Click(Point local, EventModifiers mods, std::vector<Point> path = {}) {
    for (int pass = 0; pass < 8; ++pass) {  // the windows' own updates go first
      EventRecord e{};
      if (GetNextAppEvent(&e)) DispatchEvent(&e);
    }
    const Point g{int16_t(local.v + 30), int16_t(local.h + 10)};
    gPath = path.empty() ? std::vector<Point>{local} : path;
    gPolls = 0;
    SetMouseState(g, !path.empty());
    EventRecord down{};
    down.what = mouseDown;
    down.where = g;
    down.modifiers = mods;
    ASSERT_EQ(PostEventRecord(down), noErr);
    SetEventSourcePump(Pump);
    for (int pass = 0; pass < 8; ++pass) {  // a replayed click comes after the activations
      EventRecord e{};
      if (GetNextAppEvent(&e)) DispatchEvent(&e);
    }
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
  }
  CGrafPtr offscreen_ = nullptr;
  WindowPtr palette_ = nullptr;
};

TEST_F(ViewPaletteClickTest, AClickOnAButtonRunsItsViewAndTheOptionKeyTurnsItAround) {
  // The opposite side of a standard view, drawn independently: the top view's matrix turned
  // half a turn about the screen's vertical axis.
  ShowStandardView(2, false);
  trMatrix top = CurrentView().orientation;
  struct Case {
    const char* what;
    Point local;  // (v, h)
    EventModifiers mods;
    int32_t kind;  // afterwards; 1 (isometric, where each click starts) when nothing ran
    bool flipped;
  } cases[] = {
      {"top at (60, 10)", {10, 60}, 0, 2, false},
      {"front at (90, 45)", {45, 90}, 0, 3, false},
      {"top with the option key", {10, 60}, optionKey, 2, true},
      {"between the ring and the ball", {50, 26}, 0, 1, false},
  };
  for (const Case& k : cases) {
    ShowStandardView(1, false);
    Click(k.local, k.mods);
    EXPECT_EQ(CurrentView().kind, k.kind) << k.what;
    if (k.kind != 2) continue;
    const trMatrix& o = CurrentView().orientation;
    for (int j = 0; j < 3; ++j) {
      const double sx = k.flipped ? -1 : 1;  // x and z rows change sign, y stays
      EXPECT_NEAR(o.m[0][j], sx * top.m[0][j], 1e-9) << k.what << j;
      EXPECT_NEAR(o.m[1][j], top.m[1][j], 1e-9) << k.what << j;
      EXPECT_NEAR(o.m[2][j], sx * top.m[2][j], 1e-9) << k.what << j;
    }
  }
  // Without a geometry window the palette's click does nothing.
  SetGeoWindowPorts(nullptr, nullptr);
  ShowStandardView(1, false);
  const int32_t before = CurrentView().kind;
  Click({10, 60}, 0);
  EXPECT_EQ(CurrentView().kind, before);
}

TEST_F(ViewPaletteClickTest, ADragOnTheBallTurnsTheViewAndAClickBehindBringsThePaletteForward) {
  const trMatrix before = CurrentView().orientation;
  Click({50, 50}, 0, {{50, 50}, {50, 55}, {50, 60}});
  EXPECT_FALSE(EqualMatrix(CurrentView().orientation, before));
  EXPECT_EQ(CurrentView().kind, 0);
  // Behind the geometry window: the click brings the palette forward and is replayed as a
  // click in front.
  SelectWindow(GetWindowOfNumber(9));
  ASSERT_NE(FrontWindow(), palette_);
  ShowStandardView(1, false);
  Click({10, 60}, 0);
  EXPECT_EQ(FrontWindow(), palette_);
  EXPECT_EQ(CurrentView().kind, 2);
}

TEST_F(ViewPaletteClickTest, ThePaletteTakesTheOpenPartsBackgroundWhenAPartOpens) {
  // Made at start-up with no part; the palette drawn once a part is open has its background,
  // and the buttons stay on top of it.
  const Rect b0 = ViewButtonRect(0);
  gOpen = false;
  InitViewPaletteImages(false);
  DrawViewIndicatorIn(kViewPaletteWindow);
  EXPECT_FALSE(ViewPaletteBackShowsOpenPart());
  gOpen = true;
  RefreshViewPaletteForPart();
  EXPECT_TRUE(ViewPaletteBackShowsOpenPart());
  EXPECT_EQ(Px(GetWindowPort(palette_), 60, 10), Png("b0.png", 60 - b0.left, 10 - b0.top));
  // Closed again: the next picture drawn goes back to the one without a part.
  gOpen = false;
  DrawViewIndicatorIn(kViewPaletteWindow);
  EXPECT_FALSE(ViewPaletteBackShowsOpenPart());
  // A hidden palette is not shown by a part opening.
  HideWindow(palette_);
  gOpen = true;
  RefreshViewPaletteForPart();
  EXPECT_FALSE(palette_->visible);
  EXPECT_FALSE(ViewPaletteBackShowsOpenPart());
}

// Closing the part redraws a shown palette at once with the background without a part, not only
// at the next indicator drawn (the two backgrounds differ only under the buttons, so the state
// of the picture is what tells them apart).
TEST_F(ViewPaletteClickTest, AClosedPartTakesTheBackgroundWithoutAPartAtOnce) {
  gOpen = true;
  RefreshViewPaletteForPart();
  ASSERT_TRUE(ViewPaletteBackShowsOpenPart());
  // The part closes: the close's file event reaches the palette.
  gOpen = false;
  CallFileIOCallbacks(2, nullptr);
  EXPECT_FALSE(ViewPaletteBackShowsOpenPart());
  EXPECT_TRUE(palette_->visible);
  // A hidden palette is left hidden by a close.
  gOpen = true;
  RefreshViewPaletteForPart();
  HideWindow(palette_);
  gOpen = false;
  CallFileIOCallbacks(2, nullptr);
  EXPECT_FALSE(palette_->visible);
}

}  // namespace
