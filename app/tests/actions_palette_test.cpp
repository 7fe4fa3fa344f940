// The actions palette's items in both directions, and the close command and close box that keep
// item and window in step.
#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/toolbox_util.h"
#include "services/plugin_registries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

std::vector<std::string> gCalls;
int gEvent27 = 0;
bool gDocShowing = false;

void Note(const std::string& s) { gCalls.push_back(s); }

class ActionsPalette : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    gEvent27 = 0;
    gDocShowing = false;
    gEditableListEditMode = 0;
    Open(kActionsWindow, Rect{40, 0, 200, 30});
    for (int16_t i = 1; i <= kActionsItems; ++i) {
      TKInitPicture(kActionsWindow, i);
      TKSetItemRect(kActionsWindow, i, Rect{int16_t(10 * i), 0, int16_t(10 * i + 10), 30});
    }
    ActionsPaletteHooks h;
    h.showDocControl = [] {
      Note("show doc control");
      gDocShowing = true;
    };
    h.docControlShowing = [] { return gDocShowing; };
    h.hideDocControl = [] { Note("hide doc control"); };
    h.showCADPalette = [] { Note("show CAD palette"); };
    h.resetPaletteState = [](int32_t how) {
      Note("reset palette " + std::to_string(how) + (TKGetItemValue(2, 2) ? " item on" : " item off") +
           (GetWindowOfNumber(10) ? " palette open" : " palette closed"));
    };
    h.processManagerRun = [](int32_t how) { Note("process manager " + std::to_string(how)); };
    h.workgroupMenu = [] { Note("workgroup menu"); };
    h.showWindow = [](int16_t w) { Note("show " + std::to_string(w)); };
    h.startPlayback = [] { Note("play"); };
    h.stopPlayback = [] { Note("stop"); };
    h.showPostDialog = [] { Note("post dialog"); };
    h.closePostDialog = [] { Note("close post dialog"); };
    h.resetSpreadsheet = [] { Note("reset spreadsheet"); };
    SetActionsPaletteHooks(h);
    WindowTableHooks t;
    t.itemRect = [](int16_t w, int16_t item, Rect* r) {
      *r = TKItem(w, item).rect;
      return true;
    };
    t.itemOn = [](int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; };
    t.toggleItem = [](int16_t w, int16_t item, bool) {
      TKSetItemValue(w, item, TKGetItemValue(w, item) ? 0 : 1);
    };
    SetWindowTableHooks(t);
    AddEventCallback(27, [](int32_t, int64_t) {
      ++gEvent27;
      return int32_t(0);
    });
    SetMouseState(Point{0, 0}, false);
  }
  void TearDown() override {
    SetMouseState(Point{0, 0}, false);
    SetActionsPaletteHooks({});
    ShellWindowTest::TearDown();
  }
  static bool On(int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; }
  static void SetOn(int16_t item) { TKSetItemValue(kActionsWindow, item, 1); }
};

TEST_F(ActionsPalette, TurningTheCADPaletteOffWithThePromptOpenResetsThePaletteFirst) {
  ToggleActionsItem(2);
  EXPECT_TRUE(On(2));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show CAD palette"}));
  gCalls.clear();
  for (int16_t n : {10, 11, 7, 86, 96, 336}) Open(n);
  ToggleActionsItem(2);
  EXPECT_FALSE(On(2));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"reset palette 1 item on palette open"}));
  for (int16_t n : {10, 7, 86, 96, 336}) EXPECT_FALSE(IsOpen(n)) << n;
  EXPECT_EQ(gEditableListEditMode, 3);
  // Without the prompt, a construction window or tool kind 5 nothing is reset.
  gCalls.clear();
  CloseWindowByNumber(11);
  ToggleActionsItem(2);
  Open(10);
  ToggleActionsItem(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show CAD palette"}));
}

TEST_F(ActionsPalette, TurningTheCAMPaletteOffClosesTheLatheDialogAndTellsItsProcessOnce) {
  for (int16_t n : {13, 3, 5, 69, 77, 208}) Open(n);
  SetOn(4);
  gLastOpenedProcess = 3;
  ToggleActionsItem(4);
  EXPECT_FALSE(On(4));
  EXPECT_EQ(gEvent27, 1);
  EXPECT_EQ(gLastOpenedProcess, -1);
  EXPECT_FALSE(IsOpen(69));
  EXPECT_FALSE(IsOpen(77));
  EXPECT_FALSE(IsOpen(208));
  for (int16_t n : {13, 3, 5}) {
    EXPECT_TRUE(IsOpen(n)) << n;  // hidden, not closed
    EXPECT_FALSE(GetWindowOfNumber(n)->visible) << n;
  }
  EXPECT_EQ(gCalls, (std::vector<std::string>{"process manager 1"}));
  EXPECT_EQ(gCAMPaletteModeValue, 3);
  // Back on: the palette exists, so it is placed again; no process is told anything.
  ToggleActionsItem(4);
  EXPECT_TRUE(On(4));
  EXPECT_EQ(gEvent27, 1);
}

TEST_F(ActionsPalette, TheCloseCommandOnTheToolListTurnsItsItemsOff) {
  WindowPtr tools = Open(4);
  SetOn(3);
  SetOn(6);
  CloseFrontWindow(4);
  EXPECT_FALSE(On(3));
  EXPECT_FALSE(On(6));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"stop"}));
  EXPECT_FALSE(tools->visible);
  // Palettes and the main window are not closed by the command.
  Open(5);
  CloseFrontWindow(5);
  EXPECT_TRUE(IsOpen(5));
  Open(40);
  CloseFrontWindow(40);
  EXPECT_FALSE(IsOpen(40));
}

TEST_F(ActionsPalette, AHeldClickOnTheWorkgroupItemShowsItsMenuOnly) {
  // Down in the item's lower-left corner: held at once.
  SetMouseState(Point{int16_t(40 + 88), 2}, true);
  ToggleActionsItem(8);
  EXPECT_FALSE(On(8));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"workgroup menu"}));
  SetMouseState(Point{0, 0}, false);
  gCalls.clear();
  ToggleActionsItem(8);
  EXPECT_TRUE(On(8));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show 52"}));
  Open(52);
  ToggleActionsItem(8);
  EXPECT_FALSE(On(8));
  EXPECT_FALSE(IsOpen(52));
}

TEST_F(ActionsPalette, TheDocumentControlItemWaitsForTheModulesClose) {
  ToggleActionsItem(1);
  EXPECT_TRUE(On(1));
  ToggleActionsItem(1);
  EXPECT_TRUE(On(1));  // still on until the module reports the close
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show doc control", "hide doc control"}));
  qvi_OnZURClose();
  EXPECT_FALSE(On(1));
}

TEST_F(ActionsPalette, ADisabledItemIgnoresHits) {
  TKEnableItem(kActionsWindow, 8, false);
  ToggleActionsItem(8);
  EXPECT_FALSE(On(8));
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(ActionsPalette, PostingItemAndAnimation) {
  ActionsPaletteHooks h = GetActionsPaletteHooks();
  h.postingRefused = [] { return true; };
  SetActionsPaletteHooks(h);
  ToggleActionsItem(7);
  EXPECT_FALSE(On(7));  // a post callback refused
  h.postingRefused = nullptr;
  SetActionsPaletteHooks(h);
  ToggleActionsItem(7);
  EXPECT_TRUE(On(7));
  EXPECT_EQ(PostingAnimationPicture(), kPostAnimFirst);
  const uint32_t t = TickCount() + 100;
  StepPostingAnimation(t);
  EXPECT_EQ(PostingAnimationPicture(), 21006);
  StepPostingAnimation(t + 1);  // too soon
  EXPECT_EQ(PostingAnimationPicture(), 21006);
  for (int k = 1; k <= 8; ++k) StepPostingAnimation(t + 3 * uint32_t(k));
  EXPECT_EQ(PostingAnimationPicture(), 21006);  // 21007 ... 21013, then round again
  ToggleActionsItem(7);
  EXPECT_TRUE(On(7));  // released by the dialog's close notification
  PostDialogClosed();
  EXPECT_FALSE(On(7));
  StopPostingAnimation();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"post dialog", "close post dialog"}));
}

TEST_F(ActionsPalette, TheCloseBoxRoutesPalettesThroughTheirItems) {
  auto closeBox = [](WindowPtr w) {
    const Rect c = (*w->contRgn)->rgnBBox;
    return Point{int16_t(c.top - 10), int16_t(c.left + 12)};
  };
  WindowPtr cad = Open(10);
  SetOn(2);
  SetMouseState(Point{0, 0}, false);
  DoCloseBox(cad, 10, closeBox(cad));  // released outside the box
  EXPECT_TRUE(On(2));
  SetMouseState(closeBox(cad), false);
  DoCloseBox(cad, 10, closeBox(cad));
  EXPECT_FALSE(On(2));
  EXPECT_FALSE(IsOpen(10));
  WindowPtr sheet = Open(7);
  Open(86);
  SetMouseState(closeBox(sheet), false);
  DoCloseBox(sheet, 7, closeBox(sheet));
  EXPECT_FALSE(IsOpen(7));
  EXPECT_FALSE(IsOpen(86));
  EXPECT_EQ(gCalls.back(), "reset spreadsheet");
  WindowPtr rows = Open(87);
  gEditableListEditMode = 0;
  SetMouseState(closeBox(rows), false);
  DoCloseBox(rows, 87, closeBox(rows));
  EXPECT_EQ(gEditableListEditMode, 3);
  WindowPtr list = Open(52);
  SetOn(8);
  SetMouseState(closeBox(list), false);
  DoCloseBox(list, 52, closeBox(list));
  EXPECT_FALSE(On(8));  // the workgroup list's close releases its item
}

}  // namespace
