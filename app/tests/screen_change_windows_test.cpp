// A change of the main screen while a part is open, through the program's wiring and the toolbox
// event hook as the program installs it: the shell's palettes and lists are made again for the
// new screen and put at its edges. The actions palette (window 2) at the right edge one pixel
// below the menu bar, the list command palette (8) in the bottom right corner, the modifier keys
// (202) left of it, the display-options toolbar (121) between the tool list and the actions
// palette; the three lists sized for the new desk, keeping the tile shown first and the selection;
// the tool list shown when the palette's switch 3 is on, the CAM palette (13) placed with the
// operations and processes lists when switch 4 is on. Every window object made again is a new
// one, and the new palette takes clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/geo_window_wiring.h"
#include "app/no_part_background.h"
#include "app/oper_info_module.h"
#include "app/shell_window_creation.h"
#include "app/shell_windows_wiring.h"
#include "app/startup_hooks.h"
#include "app/tests/event_clicks.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tile_list_windows.h"
#include "app/tile_lists.h"
#include "app/toolbox_setup.h"
#include "app/toolkit_wiring.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/display_toolbar.h"
#include "ui/wizards/modifier_palette.h"

namespace {

constexpr int16_t kActions = 2, kOps = 3, kTools = 4, kProcesses = 5, kTrash = 8, kCAM = 13;
constexpr int16_t kToolbar = 121, kModifiers = 202;
constexpr int16_t kRemade[] = {kActions, kOps, kTools, kProcesses, kToolbar};
const Rect kStartScreen{0, 0, 1024, 1280};

class ScreenChangeWindows : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    savedScreen_ = (**GetMainDevice()).gdRect;
    savedToolkit_ = GetToolkitHooks();
    savedEvents_ = GetEventPendingHooks();
    savedActions_ = GetActionsPaletteHooks();
    ZMKXSetMainDeviceBounds(&kStartScreen);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    WireToolkit();
    EventPendingHooks events = savedEvents_;
    events.isPartOpen = [] { return true; };
    SetEventPendingHooks(events);
    // The actions palette's CAM switch makes the palette with its lists, as the shell wires it.
    ActionsPaletteHooks actions = savedActions_;
    actions.createCAMPalette = [](bool withLists) { OpenNewDialog(new CCAMPal(withLists)); };
    actions.placeCAMPalette = [] { PlaceCamPalette(); };
    SetActionsPaletteHooks(actions);
    UnregisterAppStep("RebuildShellWindows");
    UnregisterAppStep("PlaceShellWindows");
    WireShellWindows();
    ZMKXSetEventHook(1, ToolboxEventHook, nullptr);
  }
  void TearDown() override {
    ZMKXSetEventHook(1, nullptr, nullptr);
    UnregisterAppStep("RebuildShellWindows");
    UnregisterAppStep("PlaceShellWindows");
    CloseGeoWindow();
    // Every window object goes with its window, as the toolkit closes it.
    SetToolkitHooks(savedToolkit_);
    for (int16_t n = 0; n < kWindowCount; ++n)
      if (gWindowTable[n].window && gWindowTable[n].ownerObject) CloseSlotWindow(n);
    FreeOperInfoDlg(&GetOperInfoDlgHolder());
    ReleaseNoPartPicture();
    SetActionsPaletteHooks(savedActions_);
    SetEventPendingHooks(savedEvents_);
    ClearQueuedMouseStates();
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
    ZMKXSetMainDeviceBounds(&savedScreen_);
  }
  static Rect Content(int16_t n) { return (**GetWindowOfNumber(n)->contRgn).rgnBBox; }
  static Rect Frame(int16_t n) { return (**GetWindowOfNumber(n)->strucRgn).rgnBBox; }
  static int16_t PortWidth(int16_t n) {
    const Rect r = GetWindowOfNumber(n)->portRect;
    return int16_t(r.right - r.left);
  }
  static int16_t PortHeight(int16_t n) {
    const Rect r = GetWindowOfNumber(n)->portRect;
    return int16_t(r.bottom - r.top);
  }
  static bool Shown(int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    return w && w->visible;
  }
  static bool On(int16_t item) { return TKGetItemValue(kActions, item) != 0; }

 private:
  Rect savedScreen_{};
  ToolkitHooks savedToolkit_;
  EventPendingHooks savedEvents_;
  ActionsPaletteHooks savedActions_;
};

// The resize identifier and flags a window was made with.
std::pair<int32_t, int32_t> ResizeFlags(int16_t n) {
  int32_t id = 0, flags = 0;
  ZMKXGetResizeFlags(GetWindowOfNumber(n), &id, &flags);
  return {id, flags};
}

TEST_F(ScreenChangeWindows, ThePalettesAndListsAreMadeAgainForTheNewScreenKeepingWhatTheListsShowed) {
  ASSERT_TRUE(CreateShellWindows());
  ASSERT_TRUE(OpenGeometryWindow());
  ASSERT_TRUE(OpenModifierPalette());
  ASSERT_TRUE(On(3)) << "the start-up shows the tool list";
  ASSERT_FALSE(On(4));

  const struct {
    const char* what;
    Rect screen;
    // Clicks on the actions palette's items before the change.
    std::vector<int16_t> clicks;
    bool tools, cam;
    // The operations and processes lists shown after it.
    bool lists;
  } cases[] = {
      {"the lists as the start-up shows them", {0, 0, 1000, 1600}, {}, true, false, true},
      {"the CAM palette on", {0, 0, 768, 1024}, {4}, true, true, true},
      {"the CAM palette off, the tool list hidden", {0, 0, 1024, 1280}, {4, 3}, false, false, false},
  };
  int16_t selectedOp = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The clicks land on the palette the last change made.
    for (int16_t item : c.clicks) {
      const bool was = On(item);
      clicktest::ClickItem(kActions, item);
      ASSERT_NE(On(item), was) << "item " << item;
    }
    ASSERT_EQ(On(3), c.tools);
    ASSERT_EQ(On(4), c.cam);
    ASSERT_EQ(Shown(kCAM), c.cam);

    // The lists scrolled by a page (the tools list too) and one operation selected.
    TileList& ops = GetTileList(kOps);
    PageTileListDown(ops);
    PageTileListDown(GetTileList(kTools));
    SelectTile(ops, ++selectedOp, false, false);
    const int16_t firstOp = GetTileList(kOps).firstVisible, firstTool = GetTileList(kTools).firstVisible;
    ASSERT_GT(firstOp, 1);
    ASSERT_GT(firstTool, 1);
    // The windows there now are marked: a window made again has the flags it is made with.
    std::vector<WindowPtr> old;
    for (int16_t n : kRemade) {
      old.push_back(GetWindowOfNumber(n));
      ZMKXSetResizeFlags(GetWindowOfNumber(n), 1, 1);
    }
    [[maybe_unused]] CActions* oldPalette = CurrentActionsPal();

    ASSERT_EQ(ZMKXSetMainDeviceBounds(&c.screen), noErr);
    const Rect& s = c.screen;
    const int16_t menuBar = int16_t(s.top + GetMBarHeight());

    for (int16_t n : {kActions, kOps, kTools, kProcesses, kTrash, kToolbar, kModifiers})
      ASSERT_NE(GetWindowOfNumber(n), nullptr) << n;
    // Made again, with the flags of their making.
    EXPECT_EQ(ResizeFlags(kActions), std::make_pair(int32_t(-2000), int32_t(6)));
    EXPECT_EQ(ResizeFlags(kOps), std::make_pair(int32_t(-2400), int32_t(6)));
    EXPECT_EQ(ResizeFlags(kTools), std::make_pair(int32_t(-2200), int32_t(3)));
    EXPECT_EQ(ResizeFlags(kProcesses), std::make_pair(int32_t(-2300), int32_t(3)));
    EXPECT_EQ(ResizeFlags(kToolbar), std::make_pair(int32_t(-1500), int32_t(23)));
    ASSERT_NE(CurrentActionsPal(), nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // Freed memory is held back from reuse: the old objects' addresses are not taken again.
    EXPECT_NE(CurrentActionsPal(), oldPalette);
    for (size_t i = 0; i < old.size(); ++i) EXPECT_NE(GetWindowOfNumber(kRemade[i]), old[i]) << kRemade[i];
#endif

    // The palettes at the new screen's edges.
    EXPECT_EQ(Content(kActions).right, s.right);
    EXPECT_EQ(Content(kActions).top, menuBar + 1);
    EXPECT_EQ(Content(kTrash).right, s.right);
    EXPECT_EQ(Content(kTrash).bottom, s.bottom);
    EXPECT_EQ(Frame(kModifiers).right, Content(kTrash).left);
    EXPECT_EQ(Frame(kModifiers).top, Content(kTrash).top);
    EXPECT_EQ(Content(kToolbar).left, PortWidth(kTools));
    EXPECT_EQ(Content(kToolbar).top, menuBar);
    EXPECT_EQ(PortWidth(kToolbar), s.right - s.left - PortWidth(kTools) - PortWidth(kActions) - 1);
    EXPECT_TRUE(Shown(kToolbar));

    // The lists keep the tile they showed first and the selection, in rows of their new windows.
    EXPECT_EQ(GetTileList(kOps).firstVisible, firstOp);
    EXPECT_EQ(GetTileList(kTools).firstVisible, firstTool);
    EXPECT_NE(GetTileFlags(GetTileList(kOps), selectedOp) & kTileSelected, 0);
    for (int16_t n : {kOps, kTools, kProcesses}) {
      SCOPED_TRACE(n);
      const TileList& l = GetTileList(n);
      EXPECT_EQ(l.window, n);
      EXPECT_EQ(TileListHeight(l.pageSize), PortHeight(n));
      EXPECT_EQ(l.lastItem - l.firstItem + 1, l.pageSize);
    }
    // The operations list sized for the desk under the actions palette and over window 8.
    EXPECT_LE(Content(kOps).bottom, Content(kTrash).top);

    EXPECT_EQ(On(3), c.tools);
    EXPECT_EQ(On(4), c.cam);
    EXPECT_EQ(Shown(kTools), c.tools);
    if (c.tools) {
      EXPECT_EQ(Content(kTools).left, s.left);
      EXPECT_EQ(Content(kTools).top, menuBar + 3);
    }
    EXPECT_EQ(Shown(kCAM), c.cam);
    EXPECT_EQ(Shown(kOps), c.lists);
    EXPECT_EQ(Shown(kProcesses), c.lists);
    if (c.lists) {
      // The CAM palette puts the operations list 3 pixels lower than the arrangement does.
      EXPECT_EQ(Content(kOps).right, s.right);
      EXPECT_EQ(Content(kOps).top, menuBar + PortHeight(kActions) + (c.cam ? 3 : 0));
      EXPECT_EQ(Content(kProcesses).left, s.left);
      EXPECT_EQ(Content(kProcesses).top, menuBar + PortHeight(kTools));
    }
  }
  // The last palette made takes a click too: the tool list comes back.
  clicktest::ClickItem(kActions, 3);
  EXPECT_TRUE(On(3));
  EXPECT_TRUE(Shown(kTools));
}

}  // namespace
