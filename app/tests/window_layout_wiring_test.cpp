// The window registry as the program wires it: the Windows menu's Close All and the Window
// submenu, the registry states of the event loop and the toolbox hook over the shell's own
// collapse, the zoom box, the slot selection that restores a parked window, the start-up and
// display-change steps, and the submenu's enabling when the menus are updated.
#include "app/event_pending.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "app/toolkit_wiring.h"
#include "app/window_layout_wiring.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"

#include <gtest/gtest.h>

namespace {

using shelltest::ShellWindowTest;

// A Rect lists top, left, bottom, right, so this screen is 600 high and 800 wide. The position
// checks below rest on it: a parked window is expected at 598, two above the bottom edge.
constexpr Rect kScreen{0, 0, 600, 800};

// LocalToGlobal converts through the current port, so the window is made the port for the
// conversion and the caller's port is put back afterwards. The result is the global position of
// the content's top left corner.
Point Origin(WindowPtr w) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Point p{w->portRect.top, w->portRect.left};
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

int Height(WindowPtr w) { return w->portRect.bottom - w->portRect.top; }

// Runs the real toolkit and registry wiring on top of the shell's window fixture. The hooks and
// the main screen's bounds are process-wide, so SetUp saves them before it wires anything and
// TearDown puts them back.
class WindowLayoutWiring : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedToolkit_ = GetToolkitHooks();
    savedEvents_ = GetEventPendingHooks();
    savedPending_ = GetPendingCallHooks();
    GDHandle device = GetMainDevice();
    savedScreen_ = (**device).gdRect;
    ASSERT_EQ(ZMKXSetMainDeviceBounds(&kScreen), noErr);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    InitMenus();
    WireToolkit();
    WireWindowLayout();
    ASSERT_TRUE(RunAppStep("ResetWindowLayoutState", false));
  }
  void TearDown() override {
    // Only the submenu test inserts these two menus; for the other tests the lookup finds nothing
    // and the loop does no work.
    for (int16_t id : {int16_t(13), kWindowSubmenuId})
      if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
    InitMenus();
    // Steps are registered by name and would outlast the fixture, so both are taken out before the
    // saved hooks return.
    UnregisterAppStep("ResetWindowLayoutState");
    UnregisterAppStep("RelayoutRegisteredWindows");
    InitParkTable();
    ClearQueuedMouseStates();
    SetToolkitHooks(savedToolkit_);
    SetEventPendingHooks(savedEvents_);
    SetPendingCallHooks(savedPending_);
    ZMKXSetMainDeviceBounds(&savedScreen_);
    ShellWindowTest::TearDown();
  }
  ToolkitHooks savedToolkit_;
  EventPendingHooks savedEvents_;
  PendingCallHooks savedPending_;
  Rect savedScreen_{};
};

TEST_F(WindowLayoutWiring, CloseAllAndTheWindowSubmenuAreAnsweredFromTheMenus) {
  WindowPtr palette = Open(2, Rect{100, 700, 400, 760});
  Open(70);
  Open(71, Rect{200, 300, 260, 500});
  // A menu command packs the menu's ID into the high 16 bits and the item into the low 16, so this
  // is item 1 of menu 13. The menus themselves are not built here; the numbers alone reach the
  // command.
  DoMenuCommand((13 << 16) | 1, false, false, false);
  EXPECT_FALSE(IsOpen(70));
  EXPECT_FALSE(IsOpen(71));
  EXPECT_EQ(GetWindowOfNumber(2), palette);  // the palettes stay

  WindowPtr w = Open(72, Rect{300, 400, 400, 600});
  DoMenuCommand((kWindowSubmenuId << 16) | 1, false, false, false);
  EXPECT_EQ(Origin(w).h, 72);
  EXPECT_EQ(Origin(w).v, 56);
  EXPECT_EQ(Origin(palette).h, 700);  // fixed

  // Item 4 parks window 72, and item 5 below then has to close it while it is still parked and
  // collapsed.
  DoMenuCommand((kWindowSubmenuId << 16) | 4, false, false, false);
  EXPECT_TRUE(IsParkAllOn());
  EXPECT_TRUE(IsWindowParked(72));
  EXPECT_TRUE(IsWindowCollapsed(72));
  DoMenuCommand((kWindowSubmenuId << 16) | 5, false, false, false);
  EXPECT_FALSE(IsOpen(72));
}

TEST_F(WindowLayoutWiring, TheRegistryStatesParkAndRestoreThroughTheShellsCollapse) {
  WindowPtr w = Open(70, Rect{120, 150, 220, 350});
  SetRegistryState(70, 0);  // a collapse-box click
  ASSERT_TRUE(IsWindowParked(70));
  EXPECT_TRUE(IsWindowCollapsed(70));
  EXPECT_EQ(Height(w), 0);
  // The window sits at 600 - 2 = 598, against the left edge, with its content rolled up to
  // nothing.
  EXPECT_EQ(Origin(w).v, 598);
  EXPECT_EQ(Origin(w).h, 0);
  // A parked window stores its height before parking, and no default rectangle of its caption.
  const WindowTableHooks& table = GetWindowTableHooks();
  int16_t unrolled = 0;
  ASSERT_TRUE(table.unrolledHeight && table.unrolledHeight(70, &unrolled));
  // The height before parking was 220 - 120 = 100. Once the window is restored the same hook
  // returns false, because there is no stored height to report.
  EXPECT_EQ(unrolled, 100);
  EXPECT_TRUE(table.layoutCollapsed(70));

  SetRegistryState(70, 1);  // the window is shown
  EXPECT_FALSE(IsWindowParked(70));
  EXPECT_FALSE(IsWindowCollapsed(70));
  EXPECT_EQ(Height(w), 100);
  EXPECT_EQ(Origin(w).v, 120);
  EXPECT_EQ(Origin(w).h, 150);
  EXPECT_FALSE(table.unrolledHeight(70, &unrolled));
  EXPECT_FALSE(table.layoutCollapsed(70));

  SetRegistryState(70, 2);
  EXPECT_TRUE(IsWindowParked(70));
  // Selecting the slot brings it back, as showing it would.
  SelectWindowSlot(70, 1);
  EXPECT_FALSE(IsWindowParked(70));
  EXPECT_EQ(Height(w), 100);
  SetRegistryState(70, 0);
  SetRegistryState(70, 3);  // before a zoom
  EXPECT_FALSE(IsWindowParked(70));
}

TEST_F(WindowLayoutWiring, TheStartUpStepClearsTheTableAndTheDisplayStepFollowsTheScreen) {
  WindowPtr w = Open(70, Rect{120, 150, 220, 350});
  SetRegistryState(70, 2);
  const Rect smaller{0, 0, 400, 640};
  ASSERT_EQ(ZMKXSetMainDeviceBounds(&smaller), noErr);
  // With a screen 400 high the parked window has to move to 400 - 2 = 398; left at 598 it would
  // lie below the screen.
  ASSERT_TRUE(RunAppStep("RelayoutRegisteredWindows", false));
  EXPECT_EQ(Origin(w).v, 398);
  ASSERT_TRUE(RunAppStep("ResetWindowLayoutState", false));
  EXPECT_FALSE(IsWindowParked(70));
  EXPECT_EQ(GetParkRec(70)->autoPlaced, 1);
}

TEST_F(WindowLayoutWiring, AZoomClickReachesTheRegistry) {
  WindowPtr geo = Open(9, Rect{150, 120, 250, 320}, zoomDocProc);
  const Rect s = (**geo->strucRgn).rgnBBox;
  Point box{0, 0};
  // Looks for the zoom box by hit-testing leftwards along a row 9 below the top of the window's
  // frame. A horizontal position of 0 means "not found yet", which cannot clash with a hit since
  // the window starts at 120.
  for (int16_t h = s.right; h > s.left && box.h == 0; --h) {
    WindowPtr found = nullptr;
    if (FindWindow(Point{int16_t(s.top + 9), h}, &found) == inZoomOut && found == geo) box = Point{int16_t(s.top + 9), h};
  }
  ASSERT_NE(box.h, 0);
  // The queued state has the button already up at the box, so mouse tracking ends with the pointer
  // still over it.
  QueueMouseState(box, false);
  ZoomRegistryWindow(9, box, inZoomOut);
  EXPECT_EQ(ZMKXGetIconState(geo, 2), 2);
  EXPECT_GT(geo->portRect.right - geo->portRect.left, 700);
  // A window without a zoom box is not zoomed.
  WindowPtr plain = Open(70, Rect{150, 120, 250, 320});
  QueueMouseState(Point{140, 300}, false);
  ZoomRegistryWindow(70, Point{140, 300}, inZoomOut);
  EXPECT_EQ(plain->portRect.right - plain->portRect.left, 200);
}

TEST_F(WindowLayoutWiring, UpdatingTheMenusPreparesTheWindowSubmenu) {
  MenuHandle windows = newmenu(13, "Windows");
  // Semicolons separate the items and a lone hyphen makes a dividing line. In the submenu below,
  // Arrange, Park and Close therefore become items 1, 4 and 5, the numbers the command test sends.
  appendmenu(windows, "Close All;Restore All;Collapse All;-;a;b;c;-;d;e;f;-;Arrange");
  InsertMenu(windows, 0);
  MenuHandle sub = newmenu(kWindowSubmenuId, "Window");
  appendmenu(sub, "Arrange;-;-;Park;Close");
  InsertMenu(sub, hierMenu);
  // Items 1 and 3 start in the opposite of the state expected below, so the checks pass only if
  // the update really sets them.
  DisableItem(sub, 1);
  EnableItem(sub, 3);
  UpdateWindowsMenu();
  EXPECT_TRUE(IsMenuItemEnabled(sub, 1));
  EXPECT_FALSE(IsMenuItemEnabled(sub, 2));
  EXPECT_FALSE(IsMenuItemEnabled(sub, 3));
  EXPECT_TRUE(IsMenuItemEnabled(sub, 4));
  EXPECT_TRUE(IsMenuItemEnabled(sub, 5));
}

}  // namespace
