// The tile-list palettes made from the program's own dialogs 2, 10 and 13: windows 3, 4 and 5
// with their resize identifiers, their arrow and tile items and the list records set up for
// them; the process list brought forward is the front work window, and Select All then selects
// every process tile.
#include "app/tile_list_palettes.h"

#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/pending_calls.h"
#include "app/no_part_background.h"
#include "app/shell_window_creation.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tile_lists.h"
#include "app/toolbox_setup.h"
#include "app/window_helpers.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

using shelltest::ShellWindowTest;

class TileListPalettes : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    ASSERT_TRUE(OpenMainBackgroundWindow());
  }
  void TearDown() override {
    for (int16_t n = 0; n <= kMaxProcesses; ++n) SetProcessFlag(n, 0);
    SetProcessAnchor(-1);
    gFrontWorkWindow = kNoWindow;
    ReleaseNoPartPicture();
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
  }
};

struct ListCase {
  int16_t window;
  int32_t resizeId;
  int32_t resizeFlags;
};
constexpr ListCase kLists[] = {{3, -2400, 6}, {4, -2200, 3}, {5, -2300, 3}};

TEST_F(TileListPalettes, MakesTheThreeListWindowsHiddenWithTheirItemsAndRecords) {
  ASSERT_TRUE(CreateTileListPalettes());
  EXPECT_TRUE(TileListPalettesCreated());
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.window);
    WindowPtr w = GetWindowOfNumber(c.window);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->visible);
    int32_t id = 0, flags = 0;
    ZMKXGetResizeFlags(w, &id, &flags);
    EXPECT_EQ(id, c.resizeId);
    EXPECT_EQ(flags, c.resizeFlags);
    // Two arrows and five tile rows, 34 pixels apart below the up arrow.
    ASSERT_EQ(CountDITL(reinterpret_cast<DialogPtr>(w)), 7);
    Rect r{};
    ASSERT_TRUE(TKGetItemRect(c.window, 3, &r));
    EXPECT_EQ(r.top, 19);
    EXPECT_EQ(r.bottom - r.top, kTileRowHeight);
    ASSERT_TRUE(TKGetItemRect(c.window, 7, &r));
    EXPECT_EQ(r.top, 19 + 4 * kTileRowHeight);
    ASSERT_TRUE(TKGetItemRect(c.window, 2, &r));
    EXPECT_EQ(r.top, 19 + 5 * kTileRowHeight);
    // The window holds its rows and 39 pixels more.
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, 5 * kTileRowHeight + 39);
    const TileList& l = GetTileList(c.window);
    EXPECT_EQ(l.window, c.window);
    EXPECT_EQ(l.firstItem, 3);
    EXPECT_EQ(l.lastItem, 7);
    EXPECT_EQ(l.pageSize, 5);
    EXPECT_EQ(l.firstVisible, 1);
  }
}

TEST_F(TileListPalettes, NothingIsMadeWithoutTheMainWindow) {
  DisposeWindow(GetWindowOfNumber(0));
  gWindowTable[0].window = nullptr;
  EXPECT_FALSE(CreateTileListPalettes());
  for (int16_t n : {3, 4, 5}) EXPECT_EQ(GetWindowOfNumber(n), nullptr) << n;
}

TEST_F(TileListPalettes, MakingThemAgainReplacesTheOpenWindows) {
  ASSERT_TRUE(CreateTileListPalettes());
  WindowPtr before = GetWindowOfNumber(5);
  ShowWindowSlot(5, false);
  GetTileList(5).firstVisible = 4;
  ASSERT_TRUE(CreateTileListPalettes());
  WindowPtr after = GetWindowOfNumber(5);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(after->visible);
  EXPECT_EQ(GetTileList(5).firstVisible, 1);
  // One window per list: the window list holds the new window 5 once and not the old one.
  int count = 0;
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w))
    if (GetWindowNumber(w) == 5) ++count;
  EXPECT_EQ(count, 1);
  (void)before;
}

TEST_F(TileListPalettes, TheRowsFollowTheCountUpToTheDialogsTiles) {
  ASSERT_TRUE(CreateTileListPalettes());
  struct Case {
    int16_t rows, pageSize, lastItem;
  };
  const Case cases[] = {{3, 3, 5}, {5, 5, 7}, {9, 5, 7}, {1, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    SetupProcessList(c.rows, 0);
    const TileList& l = GetTileList(5);
    EXPECT_EQ(l.pageSize, c.pageSize);
    EXPECT_EQ(l.firstItem, 3);
    EXPECT_EQ(l.lastItem, c.lastItem);
  }
}

TEST_F(TileListPalettes, SelectAllWithTheProcessListInFrontSelectsEveryProcessTile) {
  ASSERT_TRUE(CreateTileListPalettes());
  PendingCallHooks pending = GetPendingCallHooks();
  pending.getFrontWorkWindow = [] { return FindFrontWorkWindow(); };
  SetPendingCallHooks(pending);
  for (int16_t n : {1, 2, 4}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
  }
  // The geometry window in front: Select All is not the process list's.
  Open(9, Rect{60, 100, 400, 600});
  ToolboxEventHook(3, nullptr);
  EXPECT_NE(gFrontWorkWindow, 5);
  // As the CAM palette places it: shown and brought forward, then the activation is noted.
  ShowWindowSlot(5, false);
  SelectWindowSlot(5, 1);
  ToolboxEventHook(3, nullptr);
  ASSERT_EQ(gFrontWorkWindow, 5);
  SelectAllInFrontList();
  const TileList& l = GetTileList(5);
  for (int16_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ((GetTileFlags(l, n) & kTileSelected) != 0, n == 1 || n == 2 || n == 4);
  }
  SetPendingCallHooks(PendingCallHooks{});
}

}  // namespace
