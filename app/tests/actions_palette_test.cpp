// The actions palette's items in both directions, and the close command and close box that keep
// item and window in step.
#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/post_form_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "plugins/host/cs_tools_palette.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_bridge.h"
#include "services/plugin_registries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// The hooks' log, in the order they ran. Tests compare the whole vector, so a missing, extra or
// misplaced call fails; SetUp empties it.
std::vector<std::string> gCalls;
int gEvent27 = 0;
// Set by the show hook and not cleared by the hide hook, so after a hide request the control still
// answers that it is showing, as a module that has yet to close would.
bool gDocShowing = false;

void Note(const std::string& s) { gCalls.push_back(s); }

// Puts the palette on recording hooks: ToggleActionsItem runs for real, but a "show" only writes a
// line in gCalls and opens no window. A test that needs the window present for the switch back off
// therefore calls Open itself.
class ActionsPalette : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    gEvent27 = 0;
    gDocShowing = false;
    // Starts from 0 so that a 3 found later can only have been written by the code under test.
    gEditableListEditMode = 0;
    // The palette's buttons are picture switches.
    OpenDialog(kActionsWindow, kActionsItems, Rect{40, 0, 200, 30});
    for (int16_t i = 1; i <= kActionsItems; ++i) {
      // Item i takes the ten rows from 10 * i down, across the full width. Item 8 covers 80 to 90
      // in the window, which is 120 to 130 on screen because the window's top is at 40; the
      // held-click test presses at 128.
      kvtest::SetTestItemRect(kActionsWindow, i, Rect{int16_t(10 * i), 0, int16_t(10 * i + 10), 30});
      TKInitPictureCOCO(true, false, kActionsWindow, i, 0, false);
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
      // Records the item's value and the window's presence at the moment of the call, which lets a
      // test prove that the reset runs before the item goes off and before window 10 closes.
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
      *r = TKGetItemRecRect(w, item);
      return true;
    };
    t.itemOn = [](int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; };
    t.toggleItem = [](int16_t w, int16_t item, bool) {
      TKSetItemValue(w, item, TKGetItemValue(w, item) ? 0 : 1, true);
    };
    SetWindowTableHooks(t);
    // Counts event 27 so that a test can tell one notification from none or two.
    AddEventCallback(27, [](int32_t, int64_t) {
      ++gEvent27;
      return int32_t(0);
    });
    // The button must be up before a toggle: with it held down on item 8, the toggle shows a menu
    // instead of switching.
    SetMouseState(Point{0, 0}, false);
  }
  void TearDown() override {
    SetMouseState(Point{0, 0}, false);
    SetActionsPaletteHooks({});
    ShellWindowTest::TearDown();
  }
  static bool On(int16_t item) { return TKGetItemValue(kActionsWindow, item) != 0; }
  // Sets the value directly, without ToggleActionsItem, so no hook runs and nothing enters gCalls.
  static void SetOn(int16_t item) { TKSetItemValue(kActionsWindow, item, 1, true); }
};

TEST_F(ActionsPalette, TurningTheCADPaletteOffWithThePromptOpenResetsThePaletteFirst) {
  ToggleActionsItem(2);
  EXPECT_TRUE(On(2));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show CAD palette"}));
  gCalls.clear();
  // The show hook opened nothing, so the palette (10), the prompt (11) and the windows that must
  // go with the palette are opened here.
  for (int16_t n : {10, 11, 7, 86, 96, 336}) Open(n);
  ToggleActionsItem(2);
  EXPECT_FALSE(On(2));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"reset palette 1 item on palette open"}));
  // Window 11 is left out of this list; the second half closes it explicitly to run the same
  // switch without the prompt.
  for (int16_t n : {10, 7, 86, 96, 336}) EXPECT_FALSE(IsOpen(n)) << n;
  EXPECT_EQ(gEditableListEditMode, 3);
  // Without the prompt, a construction window or tool kind 5 nothing is reset.
  gCalls.clear();
  CloseWindowByNumber(11);
  ToggleActionsItem(2);
  Open(10);
  ToggleActionsItem(2);
  // The one entry comes from switching on; switching off with window 10 open but no prompt added
  // nothing.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show CAD palette"}));
}

TEST_F(ActionsPalette, TurningTheCAMPaletteOffClosesTheLatheDialogAndTellsItsProcessOnce) {
  for (int16_t n : {13, 3, 5, 69, 77, 208}) Open(n);
  SetOn(4);
  // A value other than -1, so that the check below shows the switch cleared it.
  gLastOpenedProcess = 3;
  ToggleActionsItem(4);
  EXPECT_FALSE(On(4));
  EXPECT_EQ(gEvent27, 1);
  EXPECT_EQ(gLastOpenedProcess, -1);
  EXPECT_FALSE(IsOpen(69));
  EXPECT_FALSE(IsOpen(77));
  EXPECT_FALSE(IsOpen(208));
  // These three keep their table entries and only lose visibility, unlike 69, 77 and 208, which
  // are closed.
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

// Items 3 and 6 both depend on window 4, so closing it must release both. The single "stop" comes
// from item 6, whose switching off ends playback; item 3 adds no call.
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
  // An ordinary window, as the contrast to window 5: the same command does close it.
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
  // The same item with the button up takes the normal path and switches on.
  ToggleActionsItem(8);
  EXPECT_TRUE(On(8));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show 52"}));
  // Stands in for the window that the recorded "show 52" did not make, so that the switch off has
  // something to close.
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
  // Only this report turns the item off; the earlier hide request left it on.
  EXPECT_EQ(qvi_OnZURClose(), 0);
  EXPECT_FALSE(On(1));
  // A second close report leaves the item off.
  EXPECT_EQ(qvi_OnZURClose(), 0);
  EXPECT_FALSE(On(1));
  // Looked up by name, as the module finds it.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "qvi_OnZURClose"), nullptr);
}

TEST_F(ActionsPalette, ADisabledItemIgnoresHits) {
  TKEnableItem(kActionsWindow, 8, false);
  ToggleActionsItem(8);
  EXPECT_FALSE(On(8));
  // An empty log shows the hit ended before any hook ran; enabled, this item would have recorded
  // "show 52".
  EXPECT_TRUE(gCalls.empty());
}

// The program's own wiring: a plug-in that answers event 11 keeps the posting form closed.
int32_t gPaletteAnswer = 0;
// Returns whatever the test last stored, so one registered callback serves every answer in the
// loop.
int32_t AnswerPaletteItem(void*) { return gPaletteAnswer; }

TEST_F(ActionsPalette, APlugInAnsweringThePostingItemKeepsThePostingDialogClosed) {
  InstallPostForm();
  // Read after InstallPostForm so that the program's own postingRefused stays in place; only the
  // two dialog hooks are replaced by recorders.
  ActionsPaletteHooks h = GetActionsPaletteHooks();
  ASSERT_NE(h.postingRefused, nullptr);
  h.showPostDialog = [] { Note("post dialog"); };
  h.closePostDialog = [] { Note("close post dialog"); };
  SetActionsPaletteHooks(h);
  ASSERT_TRUE(AddPostCallBack(kPostEvPaletteAction, &AnswerPaletteItem));
  // Any nonzero answer refuses, a negative one included; 0 further down lets the item switch on.
  for (int32_t answer : {1, -1, 2}) {
    gPaletteAnswer = answer;
    ToggleActionsItem(7);
    EXPECT_FALSE(On(7)) << answer;
    EXPECT_TRUE(gCalls.empty()) << answer;
  }
  gPaletteAnswer = 0;
  ToggleActionsItem(7);
  EXPECT_TRUE(On(7));
  EXPECT_EQ(gCalls, std::vector<std::string>{"post dialog"});
  // The callback, the form and the named handlers were installed by this test and are undone here,
  // or they would carry over into later ones.
  RemovePostCallBack(kPostEvPaletteAction, &AnswerPaletteItem);
  SetPostDialogForm(PostDialogForm{});
  ClearNamedHandlers();  // the form's idle step
}

TEST_F(ActionsPalette, PostingItemAndAnimation) {
  ActionsPaletteHooks h = GetActionsPaletteHooks();
  h.postingRefused = [] { return true; };
  SetActionsPaletteHooks(h);
  ToggleActionsItem(7);
  EXPECT_FALSE(On(7));  // a post callback refused
  // With no hook set, nothing can refuse and the item switches on.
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
  // The step at t + 1 changed nothing, but steps 3 ticks apart are each taken. From 21006, seven
  // steps reach 21013 and the eighth, at t + 24, returns to 21006.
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
  // Finds a point in the title bar from the content's bounds: 10 above its top and 12 in from its
  // left edge. Point takes the vertical value first.
  auto closeBox = [](WindowPtr w) {
    const Rect c = (*w->contRgn)->rgnBBox;
    return Point{int16_t(c.top - 10), int16_t(c.left + 12)};
  };
  WindowPtr cad = Open(10);
  SetOn(2);
  SetMouseState(Point{0, 0}, false);
  // The last argument is where the press began, while the mouse state gives where the button came
  // up; released at 0, 0, the click is cancelled and the item stays on.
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

namespace {

// Adds recorders for the remaining hooks on top of the base fixture's, by reading the installed
// set, changing it and putting it back.
class ActionsItems : public ActionsPalette {
 protected:
  void SetUp() override {
    ActionsPalette::SetUp();
    ActionsPaletteHooks h = GetActionsPaletteHooks();
    h.fillPalette = [](int16_t w) { Note("fill " + std::to_string(w)); };
    h.redrawViewPicture = [] { Note("view picture"); };
    h.stashModuleMessage = [](int32_t m, bool on) { Note("stash " + std::to_string(m) + (on ? " on" : " off")); };
    h.stashModuleOwnsList = [] { return gStash; };
    h.setSimulationMode = [](int32_t m) { Note("mode " + std::to_string(m)); };
    h.storedSimulationMode = [] { return int32_t(2); };
    h.tellPlugin = [](int32_t m) { Note("plug-in " + std::to_string(m)); };
    h.nativeFrame = [](int16_t w, bool show) { Note("frame " + std::to_string(w) + (show ? " shown" : " hidden")); };
    SetActionsPaletteHooks(h);
    WindowTableHooks t = GetWindowTableHooks();
    // Answers true without making a window, so the palette carries on to its next step: the log
    // shows "open 15011 into 116" and then "fill 116".
    t.openDialogWindow = [](int16_t dlog, int16_t w) {
      Note("open " + std::to_string(dlog) + " into " + std::to_string(w));
      return true;
    };
    SetWindowTableHooks(t);
    gStash = false;
  }
  // Chooses between item 13's two routes: false opens window 115, true sends message 4102 to the
  // module and opens nothing.
  static inline bool gStash = false;
};

TEST_F(ActionsItems, EachItemInBothDirections) {
  // One hit on one item. The closed list is checked after the hit in either direction: item 15
  // switched on with 201 open closes the old window and then asks for a new one, which the
  // recorder does not make.
  struct Case {
    int16_t item;
    std::vector<int16_t> open;  // windows open before the hit
    bool wasOn;
    std::vector<std::string> calls;
    std::vector<int16_t> closed;  // windows closed by the hit
    bool stash = false;
  };
  const std::vector<Case> cases = {
      {5, {12}, false, {"view picture"}, {}},
      {5, {12}, true, {}, {}},
      {9, {}, false, {"show 57"}, {}},
      {9, {57, 59}, true, {}, {57, 59}},
      {10, {}, false, {}, {}},  // the CS tools palette opens itself: neither hook is asked
      {10, {122, 157}, true, {}, {122, 157}},
      {11, {}, false, {"open 15011 into 116", "fill 116"}, {}},
      {11, {116, 18}, true, {}, {116, 18}},
      {12, {}, false, {"open 15000 into 105", "fill 105"}, {}},
      {12, {105, 106}, true, {}, {105, 106}},
      {13, {}, false, {"open 15010 into 115", "fill 115"}, {}},
      {13, {115}, true, {}, {115}},
      {13, {}, false, {"stash 4102 on"}, {}, true},
      {13, {}, true, {"stash 4102 off"}, {}, true},
      {14, {}, false, {"show 172"}, {}},
      {14, {172}, false, {}, {172}},
      {14, {172}, true, {}, {172}},
      {15, {201}, false, {"show 201"}, {201}},
      {15, {201}, true, {}, {201}},
      {16, {}, true, {"show 211"}, {}},
      {16, {211}, true, {}, {211}},
      {6, {}, false, {"mode 2", "play", "plug-in 4103"}, {}},
      {6, {}, true, {"stop", "mode 2", "plug-in 4103", "mode -1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item) + (c.wasOn ? " off" : " on"));
    for (int16_t n : c.open) Open(n);
    TKSetItemValue(kActionsWindow, c.item, c.wasOn ? 1 : 0, true);
    gStash = c.stash;
    // Cleared after the setup, so that only the hit's own calls are compared.
    gCalls.clear();
    ToggleActionsItem(c.item);
    EXPECT_EQ(On(c.item), !c.wasOn);
    EXPECT_EQ(gCalls, c.calls);
    for (int16_t n : c.closed) EXPECT_FALSE(IsOpen(n)) << n;
    // Disposes of leftover windows directly, without the closing code and its hooks, so that each
    // row starts clean. The entry must be nulled too, or the table would keep a pointer to a
    // disposed window. Starting at 3 leaves the lower numbers alone.
    for (int16_t n = 3; n < kNoWindow; ++n)
      if (gWindowTable[n].window) {
        DisposeWindow(gWindowTable[n].window);
        gWindowTable[n].window = nullptr;
      }
  }
}

TEST_F(ActionsItems, ItemTenOpensTheCSToolsPaletteFromItsDialogAndClosesIt) {
  // Item 10 builds its window from a real dialog, so the program's dialogs must be available
  // before the hit and are released at the end.
  UseProgramDialogs();
  ToggleActionsItem(10);
  EXPECT_TRUE(On(10));
  ASSERT_TRUE(IsOpen(kCSToolsWindow));
  EXPECT_EQ(gWindowTable[kCSToolsWindow].resourceId, kCSToolsDlog);
  EXPECT_TRUE(GetWindowOfNumber(kCSToolsWindow)->toolbarMode);
  for (int16_t item = 1; item <= 9; ++item) EXPECT_EQ(TKGetItemKind(kCSToolsWindow, item), kTKUserButton) << item;
  ToggleActionsItem(10);
  EXPECT_FALSE(On(10));
  EXPECT_FALSE(IsOpen(kCSToolsWindow));
  // The table entry is empty, so the window was closed and not merely hidden.
  EXPECT_EQ(gWindowTable[kCSToolsWindow].window, nullptr);
  ReleaseProgramDialogs();
}

TEST_F(ActionsItems, TheViewPaletteAndTheToolList) {
  WindowPtr view = Open(12, Rect{100, 100, 200, 200}, documentProc, false);
  ToggleActionsItem(5);
  EXPECT_TRUE(view->visible);
  EXPECT_EQ(FrontWindow(), view);
  // With the item on, a collapsed palette is the special case: the hit restores it and leaves it
  // visible instead of hiding it.
  SetWindowCollapsed(12, true);
  Open(178);
  ToggleActionsItem(5);  // collapsed: its collapse is reset and the view bar closed
  EXPECT_FALSE(IsWindowCollapsed(12));
  EXPECT_FALSE(IsOpen(178));
  EXPECT_TRUE(view->visible);

  WindowPtr tools = Open(4, Rect{300, 300, 500, 400}, documentProc, false);
  WindowPtr work = Open(40);
  ToggleActionsItem(3);
  EXPECT_TRUE(tools->visible);
  // The window was opened at 300, 300, so these bounds show that switching on also moves it to the
  // left edge, 3 below the menu bar.
  const Rect g = (*tools->contRgn)->rgnBBox;
  EXPECT_EQ(g.top, kMenuBarHeight + 3);
  EXPECT_EQ(g.left, 0);
  EXPECT_EQ(FrontWindow(), work);  // the window in front before is in front again
  ToggleActionsItem(3);
  EXPECT_FALSE(tools->visible);
}

TEST_F(ActionsItems, NativeFramesOfTheCADPalette) {
  ZMKXSetNativeModeForTests(true);
  ToggleActionsItem(2);
  // Opened between the two hits so that the second has a palette to close. The prompt is not open,
  // so no reset appears in the log.
  Open(10);
  ToggleActionsItem(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"show CAD palette", "frame 10 shown", "frame 10 hidden"}));
}

}  // namespace
