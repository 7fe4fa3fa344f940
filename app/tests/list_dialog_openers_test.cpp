// The list dialogs of windows 57 and 52 made through their owner's hook with their captions from
// the program's string lists, shown and selected; the mouse position palette selected when open
// or made in the layout it needs; the actions palette's other windows left to their own hook.
#include "app/list_dialog_openers.h"

#include "app/actions_palette.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the dialog openers against hooks that write each request into one shared log, so a test can
// check which window was asked for, in what order and with what caption. The fixture installs the
// hooks over the shell's test windows and empties the log before each test. An empty log after a
// call means that no hook was reached.
std::vector<std::string> gCalls;
// The layout reported as last used. It is global because the hooks are lambdas without captures.
bool gLastLathe = false;

class ListDialogOpeners : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    gCalls.clear();
    gLastLathe = false;
    ShellDialogHooks h;
    // Makes a real window as well as logging, so a second request for the same number finds it
    // open.
    h.createListDialog = [](int16_t window, const std::string& caption) {
      gCalls.push_back("list " + std::to_string(window) + " " + caption);
      Open(window, Rect{100, 100, 200, 200}, documentProc, false);
      return true;
    };
    // Only logs. With no window 150 made, two requests in a row both get here.
    h.createMousePosPalette = [](bool lathe) {
      gCalls.push_back(lathe ? "mouse lathe" : "mouse mill");
      return true;
    };
    h.mousePosLastLathe = [] { return gLastLathe; };
    SetShellDialogHooks(h);
  }
  void TearDown() override {
    SetShellDialogHooks(ShellDialogHooks{});
    CloseResFile(lang_);
    ShellWindowTest::TearDown();
  }
  int16_t lang_ = -1;
};

TEST_F(ListDialogOpeners, TheListWindowsAreMadeWithTheirCaptionsShownAndSelected) {
  CreateListDialog(57);
  CreateListDialog(52);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"list 57 Coordinate system", "list 52 Workgroup"}));
  WindowPtr w = GetWindowOfNumber(52);
  ASSERT_NE(w, nullptr);
  // The hook passed false to Open, yet the window must end up visible and, as the last one made,
  // in front.
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(FrontWindow(), w);
  // Open already, or another window: nothing is made.
  gCalls.clear();
  CreateListDialog(57);
  CreateListDialog(45);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ListDialogOpeners, WithoutTheirOwnerTheListWindowsStayClosed) {
  // Replaces the fixture's hooks with empty ones.
  SetShellDialogHooks(ShellDialogHooks{});
  CreateListDialog(57);
  EXPECT_EQ(GetWindowOfNumber(57), nullptr);
  OpenMousePosPalette();
  EXPECT_EQ(GetWindowOfNumber(150), nullptr);
}

TEST_F(ListDialogOpeners, TheMousePositionPaletteIsSelectedWhenOpenOrMadeInItsLayout) {
  OpenMousePosPalette();
  gLastLathe = true;
  OpenMousePosPalette();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"mouse mill", "mouse lathe"}));
  gCalls.clear();
  WindowPtr w = Open(150, Rect{100, 100, 200, 200}, documentProc, false);
  // Puts another window in front, so the palette has to be brought forward to pass the check
  // below.
  Open(45);
  OpenMousePosPalette();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(FrontWindow(), w);
  EXPECT_TRUE(w->visible);
}

TEST_F(ListDialogOpeners, TheActionsPalettesOtherWindowsKeepTheirHook) {
  const ActionsPaletteHooks saved = GetActionsPaletteHooks();
  ActionsPaletteHooks h = saved;
  h.showWindow = [](int16_t window) { gCalls.push_back("shown " + std::to_string(window)); };
  SetActionsPaletteHooks(h);
  WireListDialogOpeners();
  WireListDialogOpeners();  // wiring twice changes nothing
  // 201 has no list opener and falls through to the hook; 57 is taken by its opener and never logs
  // "shown 57".
  ShowActionsWindow(201);
  ShowActionsWindow(57);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"shown 201", "list 57 Coordinate system"}));
  EXPECT_EQ(GetActionsPaletteHooks().showWindow, h.showWindow) << "the hook is left as it was";
  SetActionsPaletteHooks(saved);
  // The openers are kept apart from the saved hooks, so restoring those does not remove them.
  ClearActionsWindowOpeners();
}

}  // namespace
