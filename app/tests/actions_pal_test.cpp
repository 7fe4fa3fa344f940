// The actions palette object over dialog 14000 of the program's own resource file: its switch
// states at construction, its enabling by part and work pieces, its pictures and help indexes,
// its item hits with and without the control key, and the simulation modes behind its
// simulation button (the stored mode, the machine, the machine-simulation module's presence and
// the mode menu answered by a script's choices).
#include "ui/dialogs/actions_pal.h"

#include <gtest/gtest.h>

#include "app/actions_palette.h"
#include "app/cut_part_playback.h"
#include "app/event_pending.h"
#include "app/window_helpers.h"
#include "services/plugin_registries.h"
#include "display/geowindow/geo_pass.h"
#include "services/usage_stats.h"
#include "display/playback/playback_control.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "pathdata/store/path_tables.h"
#include "display/playback/render_plugin_calls.h"
#include "display/viewports/viewport_manager.h"
#include "app/tests/shell_window_fixture.h"
#include "display/opengl/plugin_lookup.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/png_codec.h"
#include "platform/tests/support/golden_png.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/dlog/item_handlers.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// The hooks installed in SetUp are lambdas without captures, so what they record and what they
// answer has to live at file level. SetUp resets these values before each test.
std::vector<int16_t> gToggled;
std::vector<int16_t> gContextItems;
bool gPartOpen = true;
int32_t gWorkPieces = 1;
// The stored preference and the version it was written with. A mode stored with version 415 is not
// taken as it stands, one stored with 416 is.
int32_t gStoredMode = 1, gStoredVersion = 416;
// Turret groups, highest work piece id, flows and machine kind: the four machine facts that decide
// whether rapid cut (mode 3) may be used.
int32_t gGroups = 1, gWpMax = 1, gFlows = 1, gKind = 1;
// One entry for each start or stop, in call order: the on flag and the sub-mode passed with it.
std::vector<std::pair<bool, int32_t>> gSimStarts;
std::vector<bool> gPlayback;
int gTold = 0, gCleared = 0;
std::vector<std::string> gPlugIns;
// Answers for pop-up menus, taken from the front. A queued 0 stands for a menu left without a
// choice.
std::deque<int16_t> gScriptChoices;

MachineDefHooks gSavedMachine;

// Opens the palette from the program's real resource files while its hooks lead to the recorders
// above. A test changes the globals to describe a part or machine, acts on the palette, then reads
// what was recorded.
class ActionsPalTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gToggled.clear();
    gContextItems.clear();
    gPartOpen = true;
    gWorkPieces = 1;
    gStoredMode = 1;
    gStoredVersion = 416;
    gGroups = gWpMax = gFlows = gKind = 1;
    gSimStarts.clear();
    gPlayback.clear();
    gTold = gCleared = 0;
    gPlugIns.clear();
    gScriptChoices.clear();
    // Both references are saved before they are replaced, so that TearDown can restore them even
    // when a later assertion stops SetUp.
    savedApp_ = refnums.appRefNum;
    savedLang_ = refnums.lumStrRefNum;
    main_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(main_, 0);
    refnums.appRefNum = main_;
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    UseResFile(main_);
    WindowTableHooks t;
    // Frees the palette that Open makes with new. The object arrives as a void pointer, so it has
    // to be a CWind for this cast to hold.
    t.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(t);
    gSavedMachine = GetMachineDefHooks();
    // Starts from the installed hooks and replaces one, so the other machine queries keep
    // answering as before.
    MachineDefHooks m = gSavedMachine;
    m.wpCount = [] { return gWorkPieces; };
    SetMachineDefHooks(m);
    // A fresh set, so hooks not assigned here keep their defaults. The context menu and window
    // closing hooks are added later by the tests that need them.
    ActionsPalHooks h;
    h.toggleItem = [](int16_t item) { gToggled.push_back(item); };
    h.partOpen = [] { return gPartOpen; };
    h.storedSimMode = [] { return gStoredMode; };
    h.storedPrefsVersion = [] { return gStoredVersion; };
    h.clearRenderCurrent = [] { ++gCleared; };
    h.turretGroups = [] { return gGroups; };
    h.workPieceMaxId = [] { return gWpMax; };
    h.flowCount = [] { return gFlows; };
    h.machineKind = [] { return gKind; };
    h.machineSimStart = [](bool on, int32_t sub) { gSimStarts.push_back({on, sub}); };
    h.cutPartPlayback = [](bool on) { gPlayback.push_back(on); };
    // The comparison adds 1 for request 4103 and 0 for any other, so gTold counts that one
    // request.
    h.tellPrefs = [](int32_t request) { gTold += request == 4103; };
    SetActionsPalHooks(h);
    // Static because its address is handed over and has to stay valid after SetUp returns. The
    // list is read through gPlugIns at call time, so tests can change the plug-ins without
    // installing the lookup again.
    static const PlugInLookup lookup{
        [] { return int32_t(gPlugIns.size()); },
        [](int32_t i, PlugInEntryInfo* info) {
          if (i < 0 || i >= int32_t(gPlugIns.size())) return false;
          info->name = gPlugIns[size_t(i)];
          return true;
        },
        nullptr};
    SetPlugInLookup(&lookup);
    // Copied before the script hooks go in. The copy in savedTk_ is what TearDown installs again.
    ToolkitHooks tk = GetToolkitHooks();
    savedTk_ = tk;
    tk.isScript = [] { return true; };
    tk.scriptPopUpChoice = [](int16_t, int16_t* entry) {
      // An empty queue answers false and leaves the entry untouched, which differs from a queued
      // 0: that one is a real answer.
      if (gScriptChoices.empty()) return false;
      *entry = gScriptChoices.front();
      gScriptChoices.pop_front();
      return true;
    };
    SetToolkitHooks(tk);
    // Drops the simulation mode an earlier test may have left, so the preference is taken from
    // gStoredMode again.
    ResetSimulationState();
  }
  void TearDown() override {
    // The palette closes while its hooks and resource files are still there, since closing it runs
    // the palette's own code and the delete hook.
    if (CurrentActionsPal()) CloseSlotWindow(kActionsPalWindow);
    SetToolkitHooks(savedTk_);
    SetPlugInLookup(nullptr);
    SetActionsPalHooks(ActionsPalHooks{});
    SetMachineDefHooks(gSavedMachine);
    ResetSimulationState();
    ShellWindowTest::TearDown();
    // The resource files close after the windows are gone. The tests for a positive number cover a
    // SetUp that stopped before opening them.
    if (lang_ > 0) CloseResFile(lang_);
    if (main_ > 0) CloseResFile(main_);
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedLang_;
  }
  using ShellWindowTest::Open;
  // An overload without arguments beside the base class's window opener. A failed open is reported
  // here but does not stop the test, so callers check the returned pointer for null.
  CActions* Open() {
    EXPECT_TRUE(OpenNewDialog(new CActions()));
    return CurrentActionsPal();
  }
  static bool On(int16_t item) { return TKGetItemValue(kActionsPalWindow, item) != 0; }
  int16_t main_ = -1, lang_ = -1, savedApp_ = -1, savedLang_ = -1;
  ToolkitHooks savedTk_;
};

TEST_F(ActionsPalTest, SwitchesStartOnForTheWindowsThatAreUp) {
  Open(10, Rect{100, 100, 200, 200}, documentProc, true);   // CAD palette: item 2
  Open(4, Rect{100, 100, 200, 200}, documentProc, false);   // tool list made but hidden: item 3 off
  Open(57, Rect{100, 100, 200, 200}, documentProc, true);   // CS list: item 9
  Open(172, Rect{100, 100, 200, 200}, documentProc, true);  // annotation palette: item 14
  CActions* p = Open();
  ASSERT_NE(p, nullptr);
  // Indexed by item number, with slot 0 unused. Items 2, 9 and 14 are on because their windows are
  // visible; item 3 stays off since its window exists but is hidden.
  const bool expected[kActionsPalItems + 1] = {false, false, true,  false, false, false, false, false, false,
                                               true,  false, false, false, false, true,  false, false};
  for (int16_t item = 1; item <= kActionsPalItems; ++item) {
    SCOPED_TRACE(item);
    // Item 1 serves as the reference kind, so the test asks for equal kinds without naming one.
    EXPECT_EQ(TKGetItemKind(kActionsPalWindow, item), TKGetItemKind(kActionsPalWindow, 1));
    EXPECT_EQ(On(item), expected[item]);
  }
  // Shown at the top right of the main display, below the menu bar, as a toolbar.
  WindowPtr w = GetWindowOfNumber(kActionsPalWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->toolbarMode);
  Rect screen{};
  GetMainDeviceBounds(&screen);
  // LocalToGlobal converts through the current port, so the palette's port is made current for the
  // call and the earlier port put back afterwards.
  Point topLeft{0, 0};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  LocalToGlobal(&topLeft);
  SetPort(saved);
  EXPECT_EQ(topLeft.v, screen.top + GetMBarHeight());
  // Left edge plus width equals the screen's right edge, so the palette touches the right side
  // exactly.
  EXPECT_EQ(topLeft.h + (w->portRect.right - w->portRect.left), screen.right);
}

TEST_F(ActionsPalTest, WindowsShownOrHiddenAfterThePaletteIsMadeSetTheirSwitchesOnSync) {
  WindowPtr cad = Open(10, Rect{100, 100, 200, 200}, documentProc, true);
  SetActiveSimMode(2);  // the simulation button follows the running simulation, not a window
  CActions* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(On(2));
  ASSERT_TRUE(On(6));
  // The tool list is made and shown after the palette, the CAD palette hidden.
  WindowPtr tools = Open(4, Rect{100, 100, 200, 200}, documentProc, true);
  ShowHide(cad, false);
  // The window is up but its switch has not moved yet. This shows that the changes seen next come
  // from the sync call and not from opening or hiding the windows.
  EXPECT_FALSE(On(3));
  SyncActionsWindowSwitches();
  EXPECT_TRUE(On(3));
  EXPECT_FALSE(On(2));
  EXPECT_TRUE(On(6));
  EXPECT_TRUE(tools->visible) << "nothing is shown or hidden by the sync";
  EXPECT_FALSE(cad->visible);
  // -1 means that no simulation is running.
  SetActiveSimMode(-1);
}

TEST_F(ActionsPalTest, ARunningSimulationStartsTheSimulationButtonOn) {
  // Set before the palette is made, because the switch takes its first value at construction.
  SetActiveSimMode(2);
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(On(kSimButtonItem));
}

TEST_F(ActionsPalTest, EnablingFollowsThePartAndTheWorkPieces) {
  struct Case { bool part; int32_t workPieces; bool item2to15; bool item16; };
  // Items 2 to 15 need an open part. Item 16 also needs more than one work piece, so three work
  // pieces without a part still leave it off.
  const Case cases[] = {{false, 1, false, false}, {false, 3, false, false}, {true, 1, true, false},
                        {true, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "part " << c.part << " work pieces " << c.workPieces);
    gPartOpen = c.part;
    gWorkPieces = c.workPieces;
    // The palette is made in the first round only. Later rounds change the enabling of the same
    // palette, which covers turning items on after they were off.
    if (!CurrentActionsPal()) {
      ASSERT_NE(Open(), nullptr);
    }
    UpdateActionsEnabling(c.part);
    EXPECT_TRUE(TKIsItemEnabled(kActionsPalWindow, 1)) << "item 1 never follows the part";
    for (int16_t item = 2; item <= 15; ++item) EXPECT_EQ(TKIsItemEnabled(kActionsPalWindow, item), c.item2to15) << item;
    EXPECT_EQ(TKIsItemEnabled(kActionsPalWindow, 16), c.item16);
  }
}

TEST_F(ActionsPalTest, TheCSListSwitchIsTurnedOffThroughTheShellBeforeItIsDisabled) {
  ASSERT_NE(Open(), nullptr);
  // The switch has to be on for the toggle to be expected: turning it off through the shell lets
  // the shell deal with the window too, which disabling alone would not do.
  TKSetItemValue(kActionsPalWindow, 9, 1, false);
  gPartOpen = false;
  EXPECT_FALSE(UpdateCSListItem());
  EXPECT_EQ(gToggled, std::vector<int16_t>{9});
  EXPECT_FALSE(TKIsItemEnabled(kActionsPalWindow, 9));
  // The way back is not symmetrical. Opening a part enables the item but asks for no toggle, so
  // the list is not brought up again by itself.
  gToggled.clear();
  gPartOpen = true;
  EXPECT_TRUE(UpdateCSListItem());
  EXPECT_TRUE(gToggled.empty());
  EXPECT_TRUE(TKIsItemEnabled(kActionsPalWindow, 9));
}

TEST_F(ActionsPalTest, PicturesAndHelpIndexes) {
  CActions* p = Open();
  ASSERT_NE(p, nullptr);
  struct Case { int16_t item; int16_t normal; int16_t help; };
  // The pressed picture is the normal one plus 100, so item 15 goes from 31550 to 31650. The help
  // index offered is 200 plus the item: items 1, 6 and 14 keep it, while 15 changes from 215 to
  // 219 and 16 from 216 to 220.
  const Case cases[] = {{1, 1, 201}, {6, 6, 206}, {14, 14, 214}, {15, 31550, 219}, {16, 31551, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(p->GetItemPictID(c.item, 0), c.normal);
    EXPECT_EQ(p->GetItemPictID(c.item, 1), c.normal + 100);
    EXPECT_EQ(p->GetHelpIndex(c.item, int16_t(200 + c.item)), c.help);
    // The switches draw them.
    const DlogItemRec* r = TKItemRec(kActionsPalWindow, c.item);
    ASSERT_NE(r, nullptr);
    // Copied into locals because EXPECT_EQ takes its arguments by reference, and a reference
    // cannot bind to a field of a packed struct.
    const int16_t normal = r->data.pictCOCO.normalPict, pressed = r->data.pictCOCO.pressedPict;  // packed
    EXPECT_EQ(normal, c.normal);
    EXPECT_EQ(pressed, c.normal + 100);
  }
}

TEST_F(ActionsPalTest, AClickTogglesThroughTheShellAndAControlClickOpensTheContextMenu) {
  CActions* p = Open();
  ASSERT_NE(p, nullptr);
  // Zeroed, so no modifier key is down and the hit counts as a plain click.
  EventRecord plain{};
  p->ItemHit(4, plain);
  EXPECT_EQ(gToggled, std::vector<int16_t>{4});
  // With the context menu entry point the control-click goes there and toggles nothing.
  ActionsPalHooks h = GetActionsPalHooks();
  h.contextMenu = [](int16_t window, Point, int16_t item) {
    EXPECT_EQ(window, kActionsPalWindow);
    gContextItems.push_back(item);
  };
  SetActionsPalHooks(h);
  EventRecord control{};
  control.modifiers = controlKey;
  p->ItemHit(6, control);
  EXPECT_EQ(gContextItems, std::vector<int16_t>{6});
  // Still the single entry from the plain click, so the control-click added no toggle.
  EXPECT_EQ(gToggled, std::vector<int16_t>{4});
  // The hit's store step after ItemHit does not reach the shell's own handler of window 2,
  // which would toggle the item a second time.
  static int handled = 0;
  // A static keeps its value when the test is repeated in one process, so it is set to zero on
  // each run.
  handled = 0;
  RegisterWindowItemHandler(kActionsPalWindow, WindowItemHandler{[](int16_t, int16_t) { ++handled; }, nullptr});
  StoreItemByWindow(kActionsPalWindow, 4);
  UnregisterWindowItemHandler(kActionsPalWindow);
  EXPECT_EQ(handled, 0);
}

TEST_F(ActionsPalTest, StoredModesAreValidatedAgainstTheMachine) {
  struct Case { int32_t stored; int32_t version; int32_t groups, wpMax, flows, kind; int32_t used; };
  // Rapid cut (3) is kept with up to three turret groups, one work piece, one flow and machine
  // kind 1 or 2; otherwise it falls back to mode 1. Values above the known modes become 4 and
  // negative ones 0.
  const Case cases[] = {
      {7, 416, 1, 1, 1, 1, 4},  // beyond the modes: machine simulation
      {5, 416, 1, 1, 1, 1, 4},
      {2, 415, 1, 1, 1, 1, 4},  // stored before the renumbering
      {2, 416, 1, 1, 1, 1, 2},
      {3, 416, 1, 1, 1, 1, 3},  // rapid cut on a plain machine
      {3, 416, 1, 1, 2, 1, 1},  // two flows
      {3, 416, 4, 1, 1, 1, 1},  // four turret groups
      {3, 416, 3, 1, 1, 2, 3},
      {3, 416, 1, 2, 1, 1, 1},  // two work pieces
      {3, 416, 1, 1, 1, 3, 1},  // another machine kind
      {-2, 416, 1, 1, 1, 1, 0},
      {0, 416, 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored << " version " << c.version << " groups " << c.groups
                                      << " wp " << c.wpMax << " flows " << c.flows << " kind " << c.kind);
    // Without the reset a row could see the preference settled by the row before it instead of its
    // own stored value.
    ResetSimulationState();
    gStoredMode = c.stored;
    gStoredVersion = c.version;
    gGroups = c.groups;
    gWpMax = c.wpMax;
    gFlows = c.flows;
    gKind = c.kind;
    EXPECT_EQ(GetSimModePref(), c.used);
  }
}

TEST_F(ActionsPalTest, MachineSimulationModuleIsFoundByItsFileName) {
  struct Case { std::vector<std::string> plugIns; int32_t index; };
  // The match is on the last path component and ignores case. "/opt/notkinemasim.so" ends with the
  // right letters but is another file, so comparing the end of the path would not do. The last row
  // shows that the search goes on past such a near miss.
  const Case cases[] = {
      {{}, -1},
      {{"settingsui.so"}, -1},
      {{"settingsui.so", "/opt/kv/PlugIns/KinemaSim.so"}, 1},
      {{"KINEMASIM.SO"}, 0},
      {{"/opt/notkinemasim.so"}, -1},
      {{"/opt/notkinemasim.so", "a/kinemasim.so"}, 1},
  };
  for (const Case& c : cases) {
    gPlugIns = c.plugIns;
    std::string name;
    EXPECT_EQ(FindMachineSimPlugin(&name), c.index) << ::testing::PrintToString(c.plugIns);
    // The name returned is the menu's wording, not the file name. It stays empty when the module
    // is not found.
    EXPECT_EQ(name, c.index >= 0 ? "Machine Sim" : "");
  }
}

// The entries' texts, as the menu was last built.
std::vector<std::string> Entries(MenuHandle menu) {
  std::vector<std::string> out;
  // Menu items are numbered from 1, and separators count as items.
  for (int16_t i = 1; i <= CountMItems(menu); ++i) {
    // Room for the longest Toolbox menu text, 255 characters, and the closing zero.
    char text[256] = {};
    getmenuitemtext(menu, i, text);
    out.push_back(text);
  }
  return out;
}

TEST_F(ActionsPalTest, TheModeMenuOffersMachineSimulationOnlyWithItsModule) {
  MenuHandle menu = newmenu(kSimModeMenu, "modes");
  SimModeMenuPrepare(menu, kSimModeMenu, 6);
  EXPECT_EQ(Entries(menu), (std::vector<std::string>{"Op Sim", "-", "Tool Sim", "Rapid Cut", "Legacy CPR"}));
  int16_t mark = 0;
  GetItemMark(menu, 1, &mark);
  EXPECT_NE(mark, 0) << "the stored mode 1 is checked";
  gPlugIns = {"/x/KinemaSim.so"};
  gFlows = 2;  // rapid cut not allowed
  // The same menu is prepared a second time. Six entries and not eleven show that the old ones are
  // removed before the new ones go in.
  SimModeMenuPrepare(menu, kSimModeMenu, 6);
  EXPECT_EQ(Entries(menu),
            (std::vector<std::string>{"Op Sim", "Machine Sim", "-", "Tool Sim", "Rapid Cut", "Legacy CPR"}));
  // The module's entry shifts those below it by one, so Rapid Cut is now item 5 and Tool Sim item
  // 4. Rapid Cut stays in the list but is disabled because of the two flows.
  EXPECT_FALSE(IsMenuItemEnabled(menu, 5));
  EXPECT_TRUE(IsMenuItemEnabled(menu, 4));
  // Entry 0 is a menu closed without a choice. It still has to clear the hot item, which is -1
  // when no menu is open.
  SimModeMenuChoose(0);
  EXPECT_EQ(GetSimMenuHotItem(), -1);
  DisposeMenu(menu);
}

TEST_F(ActionsPalTest, ChoosingAModeByEntry) {
  struct Case { bool module; int16_t entry; int32_t mode; };
  // An entry's mode depends on whether the module is present: entry 4 is Rapid Cut (mode 3)
  // without it and Tool Sim (mode 2) with it. Entry numbers and mode numbers are never
  // interchangeable.
  const Case cases[] = {
      {false, 1, 1}, {false, 3, 2}, {false, 4, 3}, {false, 5, 0},  // without the module
      {true, 1, 1},  {true, 2, 4},  {true, 4, 2},  {true, 5, 3},  {true, 6, 0},
      {false, 2, 1}, {true, 3, 1},  {false, 6, 1},  // the separator and beyond: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.module ? "module, entry " : "no module, entry ") << c.entry);
    // Brings the preference back to the stored mode 1, which is why the rows for a separator or an
    // entry past the end expect 1.
    ResetSimulationState();
    gPlugIns = c.module ? std::vector<std::string>{"kinemasim.so"} : std::vector<std::string>{};
    MenuHandle menu = newmenu(kSimModeMenu, "modes");
    SimModeMenuPrepare(menu, kSimModeMenu, 6);
    SimModeMenuChoose(c.entry);
    EXPECT_EQ(GetSimModePref(), c.mode);
    // Choosing a mode sets the preference alone. The active mode stays -1 unless a simulation is
    // already running.
    EXPECT_EQ(GetActiveSimMode(), -1) << "nothing runs, nothing starts";
    DisposeMenu(menu);
  }
}

TEST_F(ActionsPalTest, RapidCutChosenWhileAToolSimulationRunsRestartsIt) {
  gPlugIns = {"kinemasim.so"};
  ASSERT_NE(Open(), nullptr);
  // These steps build the state of a running tool simulation: mode 2 preferred and active, the
  // button on, and the module started.
  SetSimModePref(2);
  SetActiveSimMode(2);
  TKSetItemValue(kActionsPalWindow, kSimButtonItem, 1, false);
  ASSERT_TRUE(SimulationSwitch(true));
  // Forgets the start made while setting up, so that the list below holds only what the menu
  // choice causes.
  gSimStarts.clear();
  EventRecord control{};
  control.modifiers = controlKey;
  gScriptChoices = {5};  // "Rapid Cut" with the module's entry present
  CurrentActionsPal()->ItemHit(kSimButtonItem, control);
  EXPECT_EQ(GetActiveSimMode(), 3);
  EXPECT_EQ(GetSimModePref(), 3);
  // The running simulation is stopped with its own sub-mode, 2, before the new one starts with 3.
  // In the opposite order the stop would come after the start.
  EXPECT_EQ(gSimStarts, (std::vector<std::pair<bool, int32_t>>{{false, 2}, {true, 3}}));
  EXPECT_TRUE(On(kSimButtonItem));
  // The preferences are told once for the change. The count staying at 1 further down proves that
  // choosing the same mode again sends nothing.
  EXPECT_EQ(gTold, 1);
  EXPECT_EQ(GetSimMenuHotItem(), -1);
  // The same mode again changes nothing.
  gSimStarts.clear();
  gScriptChoices = {5};
  CurrentActionsPal()->ItemHit(kSimButtonItem, control);
  EXPECT_TRUE(gSimStarts.empty());
  EXPECT_EQ(gTold, 1);
  // A menu left without a choice calls nothing either.
  gScriptChoices = {0};
  // The queued 0 is used up by this hit. Mode, button and recorded starts all have to stay as they
  // were.
  CurrentActionsPal()->ItemHit(kSimButtonItem, control);
  EXPECT_TRUE(gSimStarts.empty());
  EXPECT_EQ(GetSimModePref(), 3);
  EXPECT_TRUE(On(kSimButtonItem));
  EXPECT_TRUE(gToggled.empty()) << "a control-click toggles nothing";
}

TEST_F(ActionsPalTest, SimulationSwitchByMode) {
  // Plug-in modes without the module: false, nothing started.
  SetActiveSimMode(1);
  // The mode is set but the module is missing, so the switch answers false and the caller can tell
  // that nothing was started.
  EXPECT_FALSE(SimulationSwitch(true));
  EXPECT_TRUE(gSimStarts.empty());
  // The program's own rendering runs the playback and answers false.
  SetActiveSimMode(0);
  EXPECT_FALSE(SimulationSwitch(true));
  EXPECT_FALSE(SimulationSwitch(false));
  // Mode 0 goes to the playback hook for both on and off and never to the module. Its false answer
  // therefore does not mean failure.
  EXPECT_EQ(gPlayback, (std::vector<bool>{true, false}));
  // With the module each plug-in mode passes its sub-mode.
  gPlugIns = {"kinemasim.so"};
  // Pairs of mode and the sub-mode passed to the module. They agree for 2 and 3 but not for 1 and
  // 4, which become 0 and 1.
  for (const auto& [mode, sub] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {4, 1}, {2, 2}, {3, 3}}) {
    gSimStarts.clear();
    SetActiveSimMode(mode);
    EXPECT_TRUE(SimulationSwitch(true));
    EXPECT_EQ(gSimStarts, (std::vector<std::pair<bool, int32_t>>{{true, sub}})) << mode;
  }
}

TEST_F(ActionsPalTest, TheHeldSimulationButtonsPopUpKeepsTheChosenMode) {
  ASSERT_NE(Open(), nullptr);
  gScriptChoices = {3};  // "Tool Sim" without the module
  // The result is the mode and not the entry: entry 3 is Tool Sim, so 2 comes back.
  EXPECT_EQ(SimModePopUpChoice(kActionsPalWindow, kSimButtonItem), 2);
  EXPECT_EQ(GetSimModePref(), 2);
  EXPECT_EQ(gCleared, 1) << "a new mode drops the current rendering";
  gScriptChoices = {5};
  // Without the module entry 5 is Legacy CPR, mode 0. Since 0 is a valid mode, no choice has to be
  // reported as -1, as the next call shows.
  EXPECT_TRUE(RunSimModePopUp(kActionsPalWindow, kSimButtonItem));
  EXPECT_EQ(GetSimModePref(), 0);
  gScriptChoices = {0};
  EXPECT_EQ(SimModePopUpChoice(kActionsPalWindow, kSimButtonItem), -1);
  EXPECT_EQ(GetSimModePref(), 0);
  // The item is a picture switch again.
  EXPECT_EQ(TKGetItemKind(kActionsPalWindow, kSimButtonItem), TKGetItemKind(kActionsPalWindow, 1));
}

}  // namespace

namespace {

// The viewports and the playback's plug-in calls keep to the simulation button's preferred mode.
TEST(SimulationModePrefWiring, TheViewportsAndThePlaybackCallsReadAndKeepThePreferredMode) {
  // This test has no fixture, so it saves both hook sets and the preference itself and restores
  // them at the end.
  const ViewportHooks viewports = GetViewportHooks();
  const RenderPluginHooks render = GetRenderPluginHooks();
  const int32_t saved = GetSimModePref();
  WireSimulationModePref();
  SetSimModePref(2);
  ASSERT_NE(GetViewportHooks().getSimModePref, nullptr);
  EXPECT_EQ(GetViewportHooks().getSimModePref(), 2);
  // Written through the viewports' hook and read back directly and through the playback's hook,
  // which shows that all three share one value.
  GetViewportHooks().setSimModePref(4);
  EXPECT_EQ(GetSimModePref(), 4);
  ASSERT_NE(GetRenderPluginHooks().simModePref, nullptr);
  EXPECT_EQ(GetRenderPluginHooks().simModePref(), 4);
  // A mode other than the cut-part playback needs the machine-simulation module, which is absent.
  EXPECT_EQ(StartRenderForPlugin(0, 0), -1);
  // The preference is still 4 at this point, and later tests in the same process would see it.
  SetSimModePref(saved);
  SetViewportHooks(viewports);
  SetRenderPluginHooks(render);
}

}  // namespace

namespace {

// Windows closed through the palette's close hook, in order. It is apart from the toggles, as
// closing the chart does not go through the shell's toggle.
std::vector<int16_t> gClosedWindows;

// A part of its own holding the operation table for the synchronisation chart's switch.
class ActionsPalOpsTest : public ActionsPalTest {
 protected:
  // Builds an empty part file in a folder of its own and loads the operation list from it. The
  // document reference has to point at the part before the tables are loaded, because they belong
  // to the open document.
  void SetUp() override {
    ActionsPalTest::SetUp();
    gClosedWindows.clear();
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-actions-ops-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer. After the call tmpl holds the real folder name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const std::string part = dir_ + "/part.kvx";
    createresfile(part.c_str());
    part_ = openresfile(part.c_str(), fsRdWrPerm);
    ASSERT_GT(part_, 0);
    savedDoc_ = refnums.docRefNum;
    refnums.docRefNum = part_;
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    // Taken from the set the base class installed, so its recorders stay. The added hook notes the
    // window and also really closes it, which lets the test check that the window is gone.
    ActionsPalHooks h = GetActionsPalHooks();
    h.closeWindow = [](int16_t n) {
      gClosedWindows.push_back(n);
      CloseSlotWindow(n);
    };
    SetActionsPalHooks(h);
  }
  void TearDown() override {
    // The operation list and path tables are released while the part file is still open, then the
    // file closes, and its folder goes last.
    DisposeOpList();
    ResetPathTables();
    if (part_ > 0) CloseResFile(part_);
    refnums.docRefNum = savedDoc_;
    // With an error code the removal reports a failure instead of throwing, so the base TearDown
    // below still runs.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ActionsPalTest::TearDown();
  }
  std::string dir_;
  int16_t part_ = -1, savedDoc_ = -1;
};

TEST_F(ActionsPalOpsTest, TheSyncChartSwitchNeedsAnOperationWithItsToolpath) {
  UpdateActionsItems();  // no palette: nothing
  ASSERT_NE(Open(), nullptr);
  struct Case {
    const char* what;
    int32_t opStatus;   // operation 3's status; 0: no operation
    int32_t item15;     // the switch's value before
    bool chartShown;    // window 201 up before
    bool enabled;
    bool chartClosed;
  };
  // The item is enabled only for status 2. Otherwise the chart is closed if its switch is on or
  // its window is shown; in the first row neither holds, so the hidden window is left alone.
  const Case cases[] = {
      {"no operation, switch off, no chart", 0, 0, false, false, false},
      {"no operation, switch on", 0, 1, false, false, true},
      {"no operation, the chart shown", 0, 0, true, false, true},
      {"an operation without its toolpath", 1, 1, true, false, true},
      {"an operation with its toolpath", 2, 1, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gClosedWindows.clear();
    // Each row starts without operation 3, so a status left by the row before cannot decide the
    // result.
    if (GetOpStatus(3) != 0) KillOp(3);
    if (c.opStatus != 0) {
      ASSERT_TRUE(NewOp(3));
      SetOpStatus(3, c.opStatus);
    }
    // An earlier row may have closed the chart, so it is made again when missing. Rows with no
    // chart shown have it hidden, not absent.
    if (!GetWindowOfNumber(201)) ShellWindowTest::Open(201);
    if (c.chartShown) ShowWindow(GetWindowOfNumber(201));
    else HideWindow(GetWindowOfNumber(201));
    // Enabled beforehand, so a disabled item afterwards is the work of UpdateActionsItems.
    TKEnableItem(kActionsPalWindow, 15, true);
    TKSetItemValue(kActionsPalWindow, 15, c.item15, false);
    UpdateActionsItems();
    EXPECT_EQ(TKIsItemEnabled(kActionsPalWindow, 15), c.enabled);
    // Comparing with a list of exactly one 201 also catches a chart closed twice or another window
    // closed.
    EXPECT_EQ(gClosedWindows == std::vector<int16_t>{201}, c.chartClosed);
    EXPECT_EQ(GetWindowOfNumber(201) == nullptr, c.chartClosed);
  }
}

}  // namespace

namespace {

// The palette drawn into its window's port, switches 4 and 6 on, against the golden PNG
// app/tests/data/actions_pal.png (KV_UPDATE_GOLDENS=1 writes it again). Its pictures come from
// the program's picture file.
TEST_F(ActionsPalTest, ThePaletteDrawsItsSwitchesWithTheirPictures) {
  const int16_t images = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
  ASSERT_GT(images, 0);
  // A lambda without captures can read a static local, which is how the hook gets the file's
  // reference. It is assigned separately, as an initialiser would run only the first time.
  static int16_t gImages = -1;
  gImages = images;
  ToolkitHooks toolkit = GetToolkitHooks();
  const ToolkitHooks saved = toolkit;
  toolkit.imagesFile = [] { return gImages; };
  SetToolkitHooks(toolkit);
  // Pictures cached before the picture file was set would otherwise be drawn. The cache is cleared
  // again at the end, before the file closes.
  gPicCache.Clear();
  ASSERT_NE(Open(), nullptr);
  for (int16_t item : {4, 6}) TKSetItemValue(kActionsPalWindow, item, 1, false);
  WindowPtr w = GetWindowOfNumber(kActionsPalWindow);
  ASSERT_NE(w, nullptr);
  DrawDialog(w);
  TKDrawVisibleItems(kActionsPalWindow);
  const std::string drawn = ::testing::TempDir() + "actions_pal.png";
  ASSERT_TRUE(SavePortAsPNG(GetWindowPort(w), drawn.c_str()));
  DecodedPNG shown;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(drawn.c_str(), &shown, &error)) << error;
  // The comparison answers with a message, and an empty one means that the pictures agree.
  EXPECT_EQ(kvtest::CompareImageWithGolden(shown, std::string(KV_APP_TEST_DATA) + "/actions_pal.png", "actions_pal", drawn), "");
  gPicCache.Clear();
  SetToolkitHooks(saved);
  CloseResFile(images);
}

}  // namespace

namespace {

// The simulation button in the cut-part mode, pressed through the shell: the playback palette
// (window 17) made from dialog 23, the render playing and the viewports laid out for it; pressed
// again, all of it back.
class CutPartPlaybackTest : public ActionsPalTest {
 protected:
  // Saves all that the playback changes outside the palette, then starts from layout 0 with the
  // viewports enabled and mode 0 stored, so that pressing the button leads to the cut-part
  // playback.
  void SetUp() override {
    ActionsPalTest::SetUp();
    savedPending_ = GetEventPendingHooks();
    EventPendingHooks e = savedPending_;
    e.isPartOpen = [] { return true; };
    SetEventPendingHooks(e);
    savedPalette_ = GetActionsPaletteHooks();
    savedRender_ = GetRenderPluginHooks();
    savedLayout_ = gViewportManager.GetLayout();
    savedEnabled_ = gViewportManager.IsEnabled();
    gViewportManager.SetEnabled(true);
    gViewportManager.SetLayout(0, true);
    gStoredMode = 0;
    // The shell's close of a dialog releases its items (the throttle's track with them).
    WindowTableHooks t = GetWindowTableHooks();
    // Added to the base class's hooks, so the palette's object is still freed by the delete hook.
    t.closeDialog = [](int16_t n) { TKCloseDialog(n); };
    SetWindowTableHooks(t);
    // Runs after the hook sets above were saved, so TearDown brings back the state from before the
    // wiring.
    WireCutPartPlayback();
  }
  void TearDown() override {
    // Covers a test that stopped halfway: the palette goes and the playback stops before layout
    // and hooks are restored.
    if (GetWindowOfNumber(kPlaybackPaletteWindow)) TKCloseDialog(kPlaybackPaletteWindow);
    SetPlaybackActive(false);
    gViewportManager.SetLayout(savedLayout_, true);
    gViewportManager.SetEnabled(savedEnabled_);
    SetRenderPluginHooks(savedRender_);
    SetActionsPaletteHooks(savedPalette_);
    SetEventPendingHooks(savedPending_);
    ActionsPalTest::TearDown();
  }
  EventPendingHooks savedPending_;
  ActionsPaletteHooks savedPalette_;
  RenderPluginHooks savedRender_;
  int32_t savedLayout_ = 0;
  bool savedEnabled_ = false;
};

TEST_F(CutPartPlaybackTest, TheSimulationButtonOpensAndClosesThePlaybackPalette) {
  ASSERT_TRUE(OpenActionsPaletteDialog());
  // Preference 0 is what makes the button open the playback palette. Any other mode would need the
  // module, which this test does not provide.
  ASSERT_EQ(GetSimModePref(), 0);
  ASSERT_EQ(GetWindowOfNumber(kPlaybackPaletteWindow), nullptr);

  ToggleActionsItem(kSimButtonItem);
  EXPECT_TRUE(On(kSimButtonItem));
  EXPECT_EQ(GetActiveSimMode(), 0);
  WindowPtr palette = GetWindowOfNumber(kPlaybackPaletteWindow);
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->visible);
  EXPECT_TRUE(palette->toolbarMode);
  EXPECT_EQ(WindowSlotOf(kPlaybackPaletteWindow)->resourceId, kPlaybackPaletteDialog);
  EXPECT_EQ(TKCountItems(palette), 11);
  EXPECT_TRUE(IsRenderMode());
  EXPECT_TRUE(IsPlaying());
  EXPECT_EQ(TKGetItemValue(kPlaybackPaletteWindow, kPlaybackPlayItem), 1) << "the play switch shows the playing render";
  // The render uses layout 3. The second press has to bring back 0, the layout SetUp chose.
  EXPECT_EQ(gViewportManager.GetLayout(), 3);

  ToggleActionsItem(kSimButtonItem);
  EXPECT_FALSE(On(kSimButtonItem));
  EXPECT_EQ(GetActiveSimMode(), -1);
  EXPECT_EQ(GetWindowOfNumber(kPlaybackPaletteWindow), nullptr);
  EXPECT_FALSE(IsRenderMode());
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(gViewportManager.GetLayout(), 0);
}

TEST_F(CutPartPlaybackTest, AnOpenPaletteIsBroughtForwardAndItsControlsFollowThePlayback) {
  CutPartPlayback(true);
  WindowPtr first = GetWindowOfNumber(kPlaybackPaletteWindow);
  ASSERT_NE(first, nullptr);
  HideWindow(first);
  SetPlaybackActive(false);
  // A second start keeps the window it has and shows it again.
  CutPartPlayback(true);
  // The same pointer proves that the hidden palette was reused and not made a second time.
  EXPECT_EQ(GetWindowOfNumber(kPlaybackPaletteWindow), first);
  EXPECT_TRUE(first->visible);
  EXPECT_EQ(FrontWindow(), first);
  // The plug-in calls' palette refresh is the playback controls' refresh.
  SetPlaying(false);
  ASSERT_NE(GetRenderPluginHooks().refreshPlaybackPalette, nullptr);
  // Playing was switched off just above without touching the palette, so the play switch changes
  // only through this refresh.
  GetRenderPluginHooks().refreshPlaybackPalette();
  EXPECT_EQ(TKGetItemValue(kPlaybackPaletteWindow, kPlaybackPlayItem), 0);
  CutPartPlayback(false);
  EXPECT_EQ(GetWindowOfNumber(kPlaybackPaletteWindow), nullptr);
  // Stopping with no palette left is harmless and leaves the layout at 0.
  CutPartPlayback(false);
  EXPECT_EQ(gViewportManager.GetLayout(), 0);
}

std::vector<std::string> gUsageRows;
// Joins category, name and value with bars, so one row compares as one string, such as
// "15|Rendering|CPR".
void RecordUsageRow(int16_t category, const char* name, const char* value) {
  gUsageRows.push_back(std::to_string(category) + "|" + name + "|" + value);
}

TEST_F(CutPartPlaybackTest, TheCutPartModeIsRecordedAndEveryModeChangeRemakesTheGeometryPicture) {
  ::setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
  UsageStatsHooks usage;
  // Stands in for looking up a callback by name: it fills in the pointer and answers 0 for the two
  // known names, and -1 for any other.
  usage.getNamedCallback = [](const char* name, void** proc) {
    const std::string n = name;
    if (n == "QVUserStats") *proc = reinterpret_cast<void*>(&RecordUsageRow);
    else if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(+[](int32_t*) {});
    else return -1;
    return 0;
  };
  SetUsageStatsHooks(usage);
  InitUsageStatistics();
  ASSERT_TRUE(OpenActionsPaletteDialog());
  struct Case { int32_t mode; bool recorded; };
  // Mode 0 is the only one recorded. The last row goes back to it after -1, which shows that each
  // new start is recorded and not just the first.
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {-1, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    gUsageRows.clear();
    // Marked valid in every round, so the invalid flag found below comes from this row's mode
    // change.
    SetGeoBufferValid(true);
    SetActiveSimMode(c.mode);
    EXPECT_EQ(GetActiveSimMode(), c.mode);
    EXPECT_FALSE(IsGeoBufferValid()) << "the geometry window's picture is made again";
    EXPECT_EQ(gUsageRows, c.recorded ? std::vector<std::string>{"15|Rendering|CPR"} : std::vector<std::string>{});
  }
  SetActiveSimMode(-1);
  SetUsageStatsHooks({});
  ResetUsageStatistics();
  ::unsetenv("QV_RECORD_DONT_SEND_AUS");
}

// Event callbacks and window hooks write into this one list, so the test can check their order
// against each other.
std::vector<std::string> gRefreshCalls;
int32_t NoteEvent27(int32_t a, int64_t) {
  gRefreshCalls.push_back("event 27 " + std::to_string(a));
  return 0;
}
int32_t NoteEvent30(int32_t a, int64_t) {
  gRefreshCalls.push_back("event 30 " + std::to_string(a));
  return 0;
}

TEST_F(CutPartPlaybackTest, RefreshingAfterOperationsChangedTellsWhatIsPendingAndKeepsWhatIsUp) {
  gRefreshCalls.clear();
  ASSERT_TRUE(OpenActionsPaletteDialog());
  ActionsPaletteHooks shell = GetActionsPaletteHooks();
  shell.showWindow = [](int16_t n) {
    gRefreshCalls.push_back("show " + std::to_string(n));
    // Opens a window that is missing but leaves an existing one as it is, so the checks for
    // unchanged window pointers below stay meaningful.
    if (!GetWindowOfNumber(n)) Open(n);
  };
  shell.fillPalette = [](int16_t n) { gRefreshCalls.push_back("fill " + std::to_string(n)); };
  SetActionsPaletteHooks(shell);
  ASSERT_TRUE(AddEventCallback(27, NoteEvent27));
  ASSERT_TRUE(AddEventCallback(30, NoteEvent30));

  // Up: the annotation palette (14), the CS tools palette (10), the workgroups list (8) and the
  // cut-part playback (6); off: the coordinate systems (9).
  ToggleActionsItem(kSimButtonItem);
  ToggleActionsItem(8);
  Open(122);
  Open(172);
  // Windows 122 and 172 were opened directly and not through the palette, so their switches are
  // set by hand to match.
  for (int16_t item : {10, 14}) TKSetItemValue(kActionsPalWindow, item, 1, false);
  WindowPtr playback = GetWindowOfNumber(kPlaybackPaletteWindow);
  ASSERT_NE(playback, nullptr);
  WindowPtr plane = GetWindowOfNumber(122), annotations = GetWindowOfNumber(172);
  // Hidden while its simulation still runs, so the refresh has something to show again.
  HideWindow(playback);
  // A process and an operation left pending. The refresh is expected to report them as events 27
  // and 30 with these numbers, before it shows any window.
  gLastOpenedProcess = 3;
  gLastOpenedOp = 5;
  gRefreshCalls.clear();

  RefreshActionsItems();
  // The CS tools palette (122) is set up again by itself, not through the fill hook.
  EXPECT_EQ(gRefreshCalls, (std::vector<std::string>{"event 27 3", "event 30 5", "show 52", "show 172"}));
  // Back to -1 once reported. That is why the second refresh sends no events and only shows the
  // windows again.
  EXPECT_EQ(gLastOpenedProcess, -1);
  EXPECT_EQ(gLastOpenedOp, -1);
  struct Case { int16_t item; bool on; };
  for (const Case& c : {Case{6, true}, Case{8, true}, Case{9, false}, Case{10, true}, Case{14, true}}) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(On(c.item), c.on);
  }
  // The same windows, none closed and made again; the playback palette shown again, still playing.
  EXPECT_EQ(GetWindowOfNumber(kPlaybackPaletteWindow), playback);
  EXPECT_TRUE(playback->visible);
  EXPECT_EQ(GetWindowOfNumber(122), plane);
  EXPECT_EQ(GetWindowOfNumber(172), annotations);
  EXPECT_EQ(GetActiveSimMode(), 0);
  EXPECT_TRUE(IsPlaying());
  EXPECT_EQ(gViewportManager.GetLayout(), 3);

  // Nothing pending the second time.
  gRefreshCalls.clear();
  RefreshActionsItems();
  EXPECT_EQ(gRefreshCalls, (std::vector<std::string>{"show 52", "show 172"}));
  // The callbacks are registered outside the fixture's hooks, so TearDown would not remove them
  // and later tests would still reach them.
  RemoveEventCallback(27, NoteEvent27);
  RemoveEventCallback(30, NoteEvent30);
}

}  // namespace
