// The view palette collapses into the view bar and comes back 10 pixels above the bar.
#include "app/view_bar.h"

#include <gtest/gtest.h>

#include "app/tests/shell_window_fixture.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/wind/cwind.h"

namespace {

using shelltest::ShellWindowTest;

Point GlobalTopLeft(WindowPtr w) {
  Point p{w->portRect.top, w->portRect.left};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

int gToggled = 0;

// The windows in the list, shown or hidden.
int WindowCount() {
  int n = 0;
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) ++n;
  return n;
}

class ViewBarTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gToggled = 0;
    palette_ = Open(kViewPaletteWindow, Rect{100, 200, 200, 300}, plainDBox);
    ZMKXSetWindowNumber(palette_, kViewPaletteWindow);
    // The bar is dialog 414 of the program's own resource file; the window closer deletes a
    // window's object, as the shell's wiring has it.
    UseProgramDialogs();
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override {
    if (IsWindowCollapsed(kViewPaletteWindow) && CurrentViewBar()) ToggleViewBar();
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
  WindowPtr palette_ = nullptr;
};

TEST_F(ViewBarTest, CollapsingOpensTheBarBelowThePaletteAndRestoringPutsThePaletteAboveTheBar) {
  struct Case {
    const char* what;
    Point barMovedTo;  // (v, h); (0, 0): the bar stays
  } cases[] = {{"the bar stays", {0, 0}}, {"the bar was moved", {400, 50}}};
  for (const Case& k : cases) {
    ToggleViewBar();
    ASSERT_NE(CurrentViewBar(), nullptr) << k.what;
    EXPECT_TRUE(IsWindowCollapsed(kViewPaletteWindow)) << k.what;
    EXPECT_FALSE(palette_->visible) << k.what;
    WindowPtr bar = GetWindowOfNumber(kViewBarWindow);
    ASSERT_NE(bar, nullptr) << k.what;
    EXPECT_TRUE(bar->visible);
    const Point p = GlobalTopLeft(palette_);
    const Point b = GlobalTopLeft(bar);
    EXPECT_EQ(b.v, p.v + 10) << k.what;
    EXPECT_EQ(b.h, p.h) << k.what;
    EXPECT_EQ(bar->portRect.right - bar->portRect.left, 100) << k.what;
    EXPECT_EQ(bar->portRect.bottom - bar->portRect.top, 1) << k.what;
    if (k.barMovedTo.v) ZMKMoveWindow(bar, k.barMovedTo.h, k.barMovedTo.v, false);
    const Point barAt = GlobalTopLeft(bar);
    ToggleViewBar();
    EXPECT_EQ(CurrentViewBar(), nullptr) << k.what;
    EXPECT_EQ(GetWindowOfNumber(kViewBarWindow), nullptr) << k.what;
    EXPECT_FALSE(IsWindowCollapsed(kViewPaletteWindow)) << k.what;
    EXPECT_TRUE(palette_->visible) << k.what;
    const Point back = GlobalTopLeft(palette_);
    EXPECT_EQ(back.v, barAt.v - 10) << k.what;
    EXPECT_EQ(back.h, barAt.h) << k.what;
  }
  // The palette's button is left alone by a restore: only a bar that goes while the palette is
  // still marked collapsed raises it.
  EXPECT_EQ(gToggled, 0);
}

TEST_F(ViewBarTest, ABarThatGoesWhileThePaletteIsCollapsedReleasesThePalettesButton) {
  WindowTableHooks hooks = GetWindowTableHooks();
  hooks.toggleActionsItem = [](int16_t item) { gToggled += item == 5 ? 1 : 100; };
  SetWindowTableHooks(hooks);
  {
    SetWindowCollapsed(kViewPaletteWindow, true);
    CViewBar bar(Point{300, 40});
  }
  EXPECT_FALSE(IsWindowCollapsed(kViewPaletteWindow));
  EXPECT_EQ(gToggled, 1);
  EXPECT_EQ(GlobalTopLeft(palette_).v, 290);
  EXPECT_EQ(GlobalTopLeft(palette_).h, 40);
  // Without a palette nothing toggles.
  gWindowTable[kViewPaletteWindow].window = nullptr;
  ToggleViewBar();
  EXPECT_EQ(CurrentViewBar(), nullptr);
  gWindowTable[kViewPaletteWindow].window = palette_;
}

// The shell may close the bar's window by number (the actions palette's view button does when
// the palette is collapsed); the bar must not dispose it a second time when it goes later.
TEST_F(ViewBarTest, ABarWhoseWindowTheShellClosedIsLetGoWithoutDisposingItAgain) {
  const int before = WindowCount();
  ToggleViewBar();
  ASSERT_NE(CurrentViewBar(), nullptr);
  SetWindowCollapsed(kViewPaletteWindow, false);
  CloseWindowByNumber(kViewBarWindow);
  ASSERT_EQ(GetWindowOfNumber(kViewBarWindow), nullptr);
  const Point palette = GlobalTopLeft(palette_);
  // Collapsing again makes a new bar; the old one goes without touching its closed window (whose
  // memory may have come back as the new bar's), and the palette stays where it was.
  ToggleViewBar();
  ASSERT_NE(CurrentViewBar(), nullptr);
  WindowPtr bar = GetWindowOfNumber(kViewBarWindow);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(CurrentViewBar()->window(), bar);
  EXPECT_TRUE(bar->visible);
  EXPECT_EQ(GlobalTopLeft(palette_).v, palette.v);
  EXPECT_EQ(WindowCount(), before + 1);
  ToggleViewBar();
  EXPECT_EQ(GetWindowOfNumber(kViewBarWindow), nullptr);
  EXPECT_TRUE(palette_->visible);
  EXPECT_EQ(WindowCount(), before);
}

// The shell may open the palette while its bar still stands; collapsing it again replaces the
// bar, and the old bar goes with the window the shell left open.
TEST_F(ViewBarTest, ABarReplacedWhileItsWindowIsOpenTakesItsWindowWithIt) {
  const int before = WindowCount();
  ToggleViewBar();
  ASSERT_NE(CurrentViewBar(), nullptr);
  SetWindowCollapsed(kViewPaletteWindow, false);
  ToggleViewBar();
  ASSERT_NE(CurrentViewBar(), nullptr);
  EXPECT_EQ(CurrentViewBar()->window(), GetWindowOfNumber(kViewBarWindow));
  EXPECT_EQ(WindowCount(), before + 1);
  ToggleViewBar();
  EXPECT_EQ(GetWindowOfNumber(kViewBarWindow), nullptr);
  EXPECT_EQ(WindowCount(), before);
}

}  // namespace
