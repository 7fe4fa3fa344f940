// The window openers over the headless window table: each opener reports through the hooks the
// window it made (the dialog resource it was made from) or raised, and the window table and the
// window list show what is open and in front. The operation data window's opener runs over a
// part with an operation table, the program's language file and the custom-operation registry.
#include "app/window_openers.h"

#include "app/event_loop.h"

#include "app/tests/shell_window_fixture.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/op_services.h"
#include "geometry/constructions/construction_io.h"
#include "machine/workpieces/station_rows.h"
#include "pathdata/curvetools/shape_offset_palette.h"
#include "pathdata/store/path_tables.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "toolkit/scrolltext/scroll_text_wind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// Every hook writes one line here, so a single comparison checks which calls an opener made, with
// what numbers and in what order.
std::vector<std::string> gCalls;
void Note(const std::string& s) { gCalls.push_back(s); }
std::string N(int v) { return std::to_string(v); }

// Replaces the dialog opener and the openers' hooks with recorders that also open windows in the
// headless table. An opener can thus be judged twice: by the calls it made, and by which windows
// are open, visible and in front afterwards.
class WindowOpeners : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    WindowTableHooks t;
    // Succeeds for any dialog number and needs no resource file. Tests about a dialog that cannot
    // be made replace it with one that returns false.
    t.openDialogWindow = [](int16_t dlog, int16_t w) {
      Note("open " + N(dlog) + " into " + N(w));
      Open(w);
      return true;
    };
    SetWindowTableHooks(t);
    WindowOpenerHooks h;
    h.initWindow = [](int16_t w) {
      Note("init " + N(w));
      // Windows without a dialog resource of their own are made by their initialiser.
      if (!IsOpen(w) && (w == kStationListWindow || w == 170)) Open(w, Rect{100, 100, 300, 400}, documentProc, false);
    };
    // Adds whether window 96 was open at that moment, so the recorded text also proves that the
    // fonts were loaded between opening and closing it.
    h.loadEngravingFonts = [] { Note(std::string("fonts") + (IsOpen(kEngravingWindow) ? " with 96 open" : "")); };
    h.endInteraction = [](int32_t state) { Note("end " + N(state)); };
    h.refreshPalettes = [] { Note("refresh palettes"); };
    h.placePromptWindow = [] { Note("place prompt"); };
    h.refreshSlot = [](int16_t w) { Note("refresh " + N(w)); };
    h.resetGeoInteraction = [](bool sync) { Note(std::string("reset geo") + (sync ? " synced" : "")); };
    h.updateWorkgroupCaption = [] { Note("caption"); };
    h.selectPromptText = [] { Note("select prompt text"); };
    h.clearPromptLine = [] { Note("clear prompt line"); };
    SetWindowOpenerHooks(h);
    // The primed mark, the reset procedure and the palette state outlast a test, so they are put
    // to known values here and again in TearDown.
    ForgetEngravingWindowPrimed();
    SetPaletteResetProc(nullptr);
    SetPaletteState(kPaletteResting);
  }
  void TearDown() override {
    SetWindowOpenerHooks({});
    SetShapeOffsetPaletteHooks({});
    SetPaletteResetProc(nullptr);
    SetPaletteState(kPaletteResting);
    ForgetEngravingWindowPrimed();
    ShellWindowTest::TearDown();
  }
  static bool Front(int16_t w) { return FrontWindow() == GetWindowOfNumber(w); }
  // IsOpen comes first so that the window pointer is read only when there is a window.
  static bool Shown(int16_t w) { return IsOpen(w) && GetWindowOfNumber(w)->visible; }
};

// Each opener runs on a missing window and then on an open one behind window 300. The first run
// must make the window and fill it, in that order; the second must keep the same window pointer,
// record no call and only bring the window forward.
TEST_F(WindowOpeners, OpenOrFrontMakesAMissingWindowFromItsDialogAndRaisesAnOpenOne) {
  struct Case {
    void (*opener)();
    int16_t window, dlog;
  };
  const Case cases[] = {
      {&OpenPocketOptionsWindow, 89, 65}, {&OpenWindow67, 67, 133}, {&OpenWindow104, 104, 136},
      {&OpenWindow51, 51, 130},           {&OpenPocketMainWindow, 62, 37}, {&OpenUserPlungeWindow, 61, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gCalls.clear();
    c.opener();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open " + N(c.dlog) + " into " + N(c.window), "init " + N(c.window)}));
    ASSERT_TRUE(IsOpen(c.window));
    WindowPtr made = GetWindowOfNumber(c.window);
    Open(300);  // another window comes in front of it
    ASSERT_FALSE(Front(c.window));
    gCalls.clear();
    c.opener();
    EXPECT_TRUE(gCalls.empty()) << "an open window is not made again";
    EXPECT_EQ(GetWindowOfNumber(c.window), made);
    EXPECT_TRUE(Front(c.window));
    EXPECT_EQ(GetFrontWindowSlot(), c.window);
    CloseWindowByNumber(300);
  }
  // A dialog that cannot be made is not filled.
  CloseWindowByNumber(51);
  WindowTableHooks t = GetWindowTableHooks();
  // This opener records nothing, so an empty call list below means that the initialiser was not
  // run for the failed window.
  t.openDialogWindow = [](int16_t, int16_t) { return false; };
  SetWindowTableHooks(t);
  gCalls.clear();
  OpenWindow51();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(IsOpen(51));
}

// Window 58 can be missing, or open but hidden. Both cases must end with it visible and in front,
// but only the missing window is made from dialog 72 and initialised.
TEST_F(WindowOpeners, Window58IsShownAndRaisedWhetherMadeOrHidden) {
  ShowPaletteWindow58();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"open 72 into 58", "init 58"}));
  EXPECT_TRUE(Shown(58));
  EXPECT_TRUE(Front(58));
  HideWindow(GetWindowOfNumber(58));
  Open(300);
  gCalls.clear();
  ShowPaletteWindow58();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(Shown(58));
  EXPECT_TRUE(Front(58));
}

// The offset palette is made through hooks of its own, hence the different text it records. The
// station list, window 211, has no dialog resource and is made by its initialiser. For both, a
// second call closes the window.
TEST_F(WindowOpeners, TheShapeOffsetPaletteAndTheStationListToggle) {
  ShapeOffsetPaletteHooks p;
  p.newDlogWindow = [](int16_t dlog, int16_t w) {
    Note("palette " + N(dlog) + " into " + N(w));
    Open(w);
    return true;
  };
  SetShapeOffsetPaletteHooks(p);
  ToggleShapeOffsetPalette();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"palette 62 into 103"}));
  EXPECT_TRUE(IsOpen(103));
  ToggleShapeOffsetPalette();
  EXPECT_FALSE(IsOpen(103));
  gCalls.clear();
  ToggleStationListWindow();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init 211"}));
  EXPECT_TRUE(Shown(211)) << "made hidden by its initialiser, then shown";
  ToggleStationListWindow();
  EXPECT_FALSE(IsOpen(211));
}

TEST_F(WindowOpeners, AWindowByNumberIsMadeWhenMissingThenShownInFront) {
  OpenWindowByNumber(170);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init 170"}));
  EXPECT_TRUE(Shown(170));
  EXPECT_TRUE(Front(170));
  // Window 44 is open but hidden and lies behind window 300, so the opener has to show it as well
  // as raise it, without calling the initialiser again.
  Open(44, Rect{100, 100, 300, 400}, documentProc, false);
  Open(300);
  gCalls.clear();
  OpenWindowByNumber(44);
  EXPECT_TRUE(gCalls.empty()) << "an open window is not made again";
  EXPECT_TRUE(Shown(44));
  EXPECT_TRUE(Front(44));
  // A window its initialiser does not make shows nothing.
  gCalls.clear();
  // The initialiser runs but makes no window, so the opener has to look again afterwards before it
  // shows or selects anything.
  OpenWindowByNumber(171);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init 171"}));
  EXPECT_FALSE(IsOpen(171));
  // The list windows: without their 'WIND' resources none is made; an open one is raised.
  ShowListWindow(55);
  EXPECT_FALSE(IsOpen(55));
  Open(53);
  Open(300);
  ShowListWindow(53);
  EXPECT_TRUE(Front(53));
}

// Uses the program's own resource file, since these windows take their frame and position from a
// WIND resource: number 129 for window 53 and 132 for window 55.
TEST_F(WindowOpeners, TheListWindowsAreMadeFromTheProgramsWindResources) {
  const int16_t main = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(main, 0);
  for (const auto& [window, wind] : {std::pair<int16_t, int16_t>{53, 129}, {55, 132}}) {
    SCOPED_TRACE(window);
    gCalls.clear();
    ShowListWindow(window);
    ASSERT_TRUE(IsOpen(window));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"init " + N(window)}));
    EXPECT_TRUE(Shown(window)) << "made hidden, shown once filled";
    EXPECT_EQ(gWindowTable[window].resFile, main);
    EXPECT_EQ(gWindowTable[window].resourceId, wind);
    EXPECT_EQ(gWindowTable[window].kindTag, int32_t(FourCC("WIND")));
    EXPECT_EQ(GetFrontWindowSlot(), window);
    // A report window: scrolling text with its two bars, taking the slot's events.
    const ScrollTextWindowRec* text = GetScrollTextRec(GetWindowOfNumber(window));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->vBar, nullptr);
    EXPECT_NE(text->hBar, nullptr);
    EXPECT_NE(dynamic_cast<CScrollTextWind*>(WindowObjectOf(window)), nullptr);
  }
  // Where the resource says: the workgroup list's content at (20, 60), 240 by 300.
  const Rect g = GetWindowGlobalRect(53);
  // A Rect begins with top and left, so the values are put in order as left, top, width and
  // height: 240 wide and 300 high.
  EXPECT_EQ((std::vector<int>{g.left, g.top, g.right - g.left, g.bottom - g.top}), (std::vector<int>{20, 60, 240, 300}));
  // Behind window 55, window 53 hides its bars; in front again, it shows them.
  for (const bool active : {false, true}) {
    WindowPtr w = GetWindowOfNumber(53);
    EventRecord e{};
    e.what = activateEvt;
    e.message = reinterpret_cast<intptr_t>(w);
    e.modifiers = active ? activeFlag : 0;
    DispatchEvent(&e);
    EXPECT_EQ((**GetScrollTextRec(w)->vBar).contrlVis, active ? 255 : 0);
    EXPECT_EQ((**GetScrollTextRec(w)->hBar).contrlVis, active ? 255 : 0);
  }
  // The window object closes its window with it (the shell's closer deletes it so).
  for (int16_t window : {53, 55}) {
    // Deleting the object has to close the window too, so the table no longer lists it as open.
    // The resource file is closed only after both windows are gone.
    delete WindowObjectOf(window);
    EXPECT_FALSE(IsOpen(window));
  }
  CloseResFile(main);
}

// Window 4 starts hidden at left 150, top 200. It must end visible at the screen's left edge, 3
// below the menu bar, still 450 - 150 = 300 wide and 260 - 200 = 60 high, with window 300 still in
// front.
TEST_F(WindowOpeners, Window4GoesUnderTheMenuBarAtTheLeftWithoutTakingTheFront) {
  WindowPtr other = Open(300);
  WindowPtr four = Open(4, Rect{200, 150, 260, 450}, plainDBox, false);
  ASSERT_TRUE(Front(300));
  PlaceWindow4();
  EXPECT_TRUE(four->visible);
  EXPECT_EQ(FrontWindow(), other) << "the window that had the front keeps it";
  const Rect g = GetWindowGlobalRect(4);
  const Rect screen = (*GetMainDevice())->gdRect;
  EXPECT_EQ(g.left, screen.left);
  EXPECT_EQ(g.top, screen.top + GetMBarHeight() + 3);
  EXPECT_EQ(g.right - g.left, 300) << "moved, not resized";
  EXPECT_EQ(g.bottom - g.top, 60);
}

// Priming opens the window from dialog 63, loads the fonts while it is open and closes it again.
// The mark it leaves makes the second call do nothing.
TEST_F(WindowOpeners, TheEngravingWindowIsPrimedOnce) {
  PrimeEngravingWindow();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"open 63 into 96", "fonts with 96 open"}));
  EXPECT_FALSE(IsOpen(96)) << "closed again";
  EXPECT_TRUE(EngravingWindowPrimed());
  gCalls.clear();
  PrimeEngravingWindow();
  EXPECT_TRUE(gCalls.empty());
}

// Covers three starting points: an active state, which is fully reset; rest, where the call
// returns 0 and touches nothing; and picking, which must still be reset. The calls recorded in the
// first case also fix the order: the running interaction ends first, with its old state 7, and the
// caption and palettes are refreshed last.
TEST_F(WindowOpeners, ThePaletteResetClosesTheConstructionWindowsAndRests) {
  InstallPaletteReset();
  for (int16_t n : {10, 11, 15}) Open(n);
  SetPaletteState(7);
  gPaletteToolKind = 3;
  gPaletteToolState = 7;
  // The argument travels through the installed procedure to the shell's reset, where it appears as
  // "reset geo synced".
  ResetPaletteState(true);  // the construction palette's reset reaches the shell's
  EXPECT_EQ(gCalls, (std::vector<std::string>{"end 7", "refresh palettes", "refresh 10", "reset geo synced",
                                              "caption", "refresh palettes"}));
  EXPECT_FALSE(IsOpen(11));
  EXPECT_FALSE(IsOpen(15));
  EXPECT_TRUE(IsOpen(10));
  EXPECT_TRUE(Shown(10)) << "the palette stays on the screen for the next construction";
  EXPECT_EQ(GetFrontWindowSlot(), 10);
  EXPECT_TRUE(Front(10));
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
  EXPECT_EQ(gPaletteToolState, 40);
  EXPECT_EQ(gPaletteToolKind, 12);
  // At rest already: nothing at all.
  Open(15);
  gCalls.clear();
  EXPECT_EQ(ResetPaletteStateTo(false), 0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(IsOpen(15));
  // Picking among candidates is not rest, even with the resting tool kind.
  SetPaletteState(kPalettePicking);
  ResetPaletteState();
  EXPECT_FALSE(IsOpen(15));
  EXPECT_EQ(GetPaletteState(), kPaletteResting);
}

// While the palettes are not set up, the reset depends on whether a layer is active. Without one,
// state 7 and all windows stay as they are. With one, the interaction is ended, window 15 closes
// and the state becomes 40, but window 11 and the tool kind are left alone.
TEST_F(WindowOpeners, BeforeThePalettesAreSetUpOnlyAnActiveLayerIsEnded) {
  WindowOpenerHooks h = GetWindowOpenerHooks();
  h.palettesSetUp = [] { return false; };
  // Static, so that the lambda without captures sees the value the test changes between the two
  // calls.
  static bool active = false;
  h.paletteLayerActive = [] { return active; };
  SetWindowOpenerHooks(h);
  for (int16_t n : {11, 15}) Open(n);
  SetPaletteState(7);
  gPaletteToolKind = 3;
  active = false;
  EXPECT_EQ(ResetPaletteStateTo(false), 0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetPaletteState(), 7);
  EXPECT_TRUE(IsOpen(15));
  active = true;
  EXPECT_EQ(ResetPaletteStateTo(false), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"end 7"}));
  EXPECT_FALSE(IsOpen(15));
  EXPECT_TRUE(IsOpen(11));
  EXPECT_EQ(GetPaletteState(), 40);
  EXPECT_EQ(gPaletteToolKind, 3) << "the tool kind stays";
}

// Begins with windows 10 and 11 hidden behind window 300. Entering state 22 has to show both,
// close window 15 and leave the prompt, window 11, in front. The prompt's text is selected before
// its line is cleared.
TEST_F(WindowOpeners, APromptStateShowsThePalettesAndRaisesThePrompt) {
  for (int16_t n : {10, 11, 15}) Open(n);
  for (int16_t n : {10, 11}) HideWindow(GetWindowOfNumber(n));
  Open(300);
  EnterPromptState(22);
  EXPECT_FALSE(IsOpen(15));
  EXPECT_TRUE(Shown(10));
  EXPECT_TRUE(Shown(11));
  EXPECT_EQ(GetFrontWindowSlot(), 11);
  EXPECT_TRUE(Front(11));
  EXPECT_EQ(GetPaletteState(), 22);
  EXPECT_EQ(gPaletteToolState, 22);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"select prompt text", "clear prompt line"}));
}

// ---- The operation data window -----------------------------------------------------------------

struct EventHeard {
  // The event number and the operation it was sent for; the text beside them tells which
  // registration heard it.
  int32_t event, op;
  std::string who;
};
std::vector<EventHeard> gEvents;
// The status reported for tool 9 alone; every other tool reports 2. Only operation 7 uses that
// tool.
int32_t gToolStatus = 2;
std::string gReplyName;  // what a custom kind answers to event 28; empty: it does not answer

// Each callback records the event and returns 0. They differ only in the text they store, so the
// list shows which registry was called and when.
int32_t General28(int32_t op, int64_t) { return gEvents.push_back({28, op, "general"}), 0; }
int32_t General30(int32_t op, int64_t) { return gEvents.push_back({30, op, "general"}), 0; }
int32_t Empty30(int32_t op, int64_t) { return gEvents.push_back({30, op, "empty name"}), 0; }
int32_t Kind30(int32_t op, int64_t) { return gEvents.push_back({30, op, "own kind"}), 0; }
// The second argument is the address of a reply buffer passed as an integer. An answer puts 1 in
// the first 32-bit word and the name as a C string from byte 4 on: "Plugin Pocket" has 13
// characters, so with its closing zero it fills bytes 4 to 17. Without a name set, the buffer is
// left untouched, which counts as no answer.
int32_t Kind28(int32_t op, int64_t reply) {
  gEvents.push_back({28, op, "own kind"});
  if (gReplyName.empty()) return 0;
  auto* r = reinterpret_cast<int32_t*>(reply);
  r[0] = 1;
  std::strcpy(reinterpret_cast<char*>(r + 1), gReplyName.c_str());
  return 0;
}

// Adds to the opener fixture what an operation window needs: a part file with seven operations,
// the language file for the alert texts, and event callbacks under a general, an empty and a
// custom name. The operation shown is kept between calls, so tests set it to 0 or to a chosen
// operation first.
class OpDataWindow : public WindowOpeners {
 protected:
  void SetUp() override {
    WindowOpeners::SetUp();
    qvi_SetSilent(0);
    // Emptied so that the alerts a test counts are its own.
    OSKClearMessageBoxLog();
    refnums.lumStrRefNum = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    // The part has to exist and be open for reading and writing as the document before the path
    // tables and the operation list are loaded.
    createresfile((root_ + "part.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    gEvents.clear();
    gToolStatus = 2;
    gReplyName.clear();
    OpServiceHooks ops;
    ops.getToolStatus = [](int32_t tool) { return tool == 9 ? gToolStatus : int32_t(2); };
    SetOpServiceHooks(ops);
    AddEventCallback(28, &General28);
    AddEventCallback(30, &General30);
    // The registry keeps the first registration of a slot: a program run earlier in this process
    // (its engine registers "Advanced 3D Machining") must not stand in for this test's kinds.
    CustomOpEventCallbacks::ClearAll();
    // Registered under the empty name, this callback hears event 30 for custom operations as well
    // as for those without a custom name, as the expected lists below show.
    CustomOpEventCallbacks::Register("", 30, &Empty30);
    for (const char* kind : {"Plugin Pocket", "Advanced 3D Machining"}) {
      CustomOpEventCallbacks::Register(kind, 28, &Kind28);
      CustomOpEventCallbacks::Register(kind, 30, &Kind30);
    }
    // Extends the hooks set by the base fixture, so its recorders keep working beside the new
    // ones.
    WindowOpenerHooks h = GetWindowOpenerHooks();
    h.hideOpDataWindow = [] { Note("hide data window"); };
    h.showOpDataWindow = [](int16_t op) { Note("show data window " + N(op)); };
    h.dlogModulesPresent = [] { return gModules; };
    h.openOperationWindow = [](int16_t op, bool process) {
      Note("operation window " + N(op) + (process ? " with process dialog" : ""));
    };
    SetWindowOpenerHooks(h);
    WindowHelperHooks helpers;
    helpers.callDlogModule = [](int32_t module, int32_t action, int32_t, int32_t) {
      Note("module " + N(module) + " action " + N(action));
      return true;
    };
    SetWindowHelperHooks(helpers);
    gModules = true;
    SetOpDataWindowOp(0);
    // Mill contour, mill kind 5, lathe kinds 2 and 4, a custom pocket and an advanced 3-D one;
    // operation 7's tool (9) is the one whose status the test sets.
    MakeOp(1, 0, 1, "", 3);
    MakeOp(2, 0, 5, "", 3);
    MakeOp(3, 1, 2, "", 3);
    MakeOp(4, 1, 4, "", 3);
    MakeOp(5, 0, 2, "Plugin Pocket", 3);
    MakeOp(6, 0, 4, "Advanced 3D Machining", 3);
    MakeOp(7, 0, 1, "", 9);
  }
  void TearDown() override {
    // The general callbacks are removed one by one, by event and function, while the custom
    // registry is cleared as a whole, as it was in SetUp.
    RemoveEventCallback(28, &General28);
    RemoveEventCallback(30, &General30);
    CustomOpEventCallbacks::ClearAll();
    SetOpServiceHooks({});
    SetOpDataWindowOp(0);
    DisposeOpList();
    ResetPathTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.lumStrRefNum = -1;
    WindowOpeners::TearDown();
  }
  static void MakeOp(int16_t op, int32_t machine, int32_t kind, const char* custom, int16_t tool) {
    trOpInfo info;
    info.setMachineType(machine);
    info.setKind(kind);
    info.setCustomName(custom);
    // The operation has to exist before its status, data and tool can be set. ASSERT_TRUE leaves
    // only this helper when it fails, not the calling SetUp.
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, tool);
  }
  // Turns each event into one line, such as "28 5 own kind" for event 28 sent for operation 5 to
  // its custom kind's callback.
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const EventHeard& e : gEvents) out.push_back(N(e.event) + " " + N(e.op) + " " + e.who);
    return out;
  }
  // A static member, so that the hook lambda can read it without a capture; SetUp sets it back to
  // true for each test.
  static inline bool gModules = true;
};

// The kind decides what opens. Lathe operations call the dialog module first, and lathe kind 4
// gets the data window instead of an operation window even when the process dialog is asked for.
// Operation 2 opens nothing, yet it is still recorded as the shown operation and still sends event
// 28.
TEST_F(OpDataWindow, EachKindOfOperationOpensWhatItShows) {
  struct Case {
    int16_t op;
    bool process;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {1, true, {"hide data window", "operation window 1 with process dialog"}},
      {1, false, {"hide data window", "operation window 1"}},
      {2, true, {}},  // a mill kind above 4 has no operation window
      {3, true, {"hide data window", "module 1 action 2", "operation window 3 with process dialog"}},
      {4, true, {"hide data window", "module 1 action 2", "show data window 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // With 0 as the shown operation there is no earlier one to notify, so the event list holds
    // just the event 28 of the case.
    SetOpDataWindowOp(0);
    gCalls.clear();
    gEvents.clear();
    OpenOpDataWindow(c.op, c.process);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(GetOpDataWindowOp(), c.op);
    EXPECT_EQ(GetOpDataWindowOp32(), c.op);
    EXPECT_EQ(Events(), (std::vector<std::string>{"28 " + N(c.op) + " general"}));
  }
  // Without the process dialog modules the operation window opens alone.
  gModules = false;
  gCalls.clear();
  OpenOpDataWindow(1, true);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"hide data window", "operation window 1"}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(OpDataWindow, AnotherOperationShownBeforeIsToldItClosesButTheSameOneIsNot) {
  Open(kOpDataWindow);
  OpenOpDataWindow(5, false);  // the custom pocket shows its window once
  // The events of the first opening are dropped, so the list that follows belongs to the second
  // opening of operation 5 alone.
  gEvents.clear();
  OpenOpDataWindow(5, false);
  EXPECT_EQ(Events(), (std::vector<std::string>{"28 5 general", "28 5 own kind"})) << "no event 30 on reopening";
  EXPECT_TRUE(IsOpen(kOpDataWindow));
  gEvents.clear();
  OpenOpDataWindow(1, false);
  EXPECT_FALSE(IsOpen(kOpDataWindow));
  // The pocket that was shown hears that it closes, through all three registries.
  EXPECT_EQ(Events(), (std::vector<std::string>{"30 5 general", "30 5 empty name", "30 5 own kind", "28 1 general"}));
  EXPECT_EQ(GetOpDataWindowOp(), 1);
}

// An answer to event 28 normally means that the custom kind shows its own window, so not even the
// hiding of the data window is recorded. "Advanced 3D Machining" is the exception: its callback
// answers too, but the standard operation window still opens.
TEST_F(OpDataWindow, ACustomKindThatAnswersShowsItsOwnWindowButTheAdvanced3DOneDoesNot) {
  gReplyName = "Plugin Pocket";
  OpenOpDataWindow(5, true);
  EXPECT_TRUE(gCalls.empty()) << "the custom operation shows its own window";
  EXPECT_EQ(GetOpDataWindowOp(), 5);
  gReplyName = "Advanced 3D Machining";
  SetOpDataWindowOp(0);
  gCalls.clear();
  gEvents.clear();
  OpenOpDataWindow(6, true);
  EXPECT_EQ(Events(), (std::vector<std::string>{"28 6 general", "28 6 own kind"}));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"hide data window", "operation window 6 with process dialog"}));
  // A custom kind that does not answer opens the standard window too.
  gReplyName.clear();
  gCalls.clear();
  // Operation 5 gave no calls when its kind answered; without the answer the same operation goes
  // through the standard window.
  OpenOpDataWindow(5, false);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"hide data window", "operation window 5"}));
}

// The refusals come at different points. An incomplete tool or a refusing window layer stops the
// opener before any event, so operation 1 stays the shown one. An operation that cannot be edited
// is refused only after operation 1 has been told that it closes, so the shown operation ends at
// 0.
TEST_F(OpDataWindow, RefusedOperationsAlertAndOpenNothing) {
  SetOpDataWindowOp(1);
  gToolStatus = 1;
  OpenOpDataWindow(7, true);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(GetOpDataWindowOp(), 1) << "a refusal for the tool leaves the shown operation";
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text,
            "The tool of this operation is not complete yet. Finish the tool in the tool list before you open the operation.");
  gToolStatus = 2;
  // The window layer refusing stops the opener silently.
  WindowOpenerHooks h = GetWindowOpenerHooks();
  // Tool 9 is complete again at this point, so the refusal can come only from this hook.
  h.windowLayerAllows = [] { return false; };
  SetWindowOpenerHooks(h);
  OpenOpDataWindow(7, true);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetOpDataWindowOp(), 1);
  // An operation that cannot be edited leaves no operation shown.
  h.windowLayerAllows = nullptr;
  h.opEditable = [](int16_t op) { return op != 7; };
  SetWindowOpenerHooks(h);
  OSKClearMessageBoxLog();
  OpenOpDataWindow(7, true);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetOpDataWindowOp(), 0);
  EXPECT_EQ(GetOpDataWindowOp32(), 0);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "This operation cannot be edited: its data window cannot show how it was made.");
  // The event list is not cleared during this test, so these two entries also prove that the
  // earlier refusals sent nothing, and that operation 7 never received event 28.
  EXPECT_EQ(Events(), (std::vector<std::string>{"30 1 general", "30 1 empty name"})) << "operation 1 was shown";
}

}  // namespace
