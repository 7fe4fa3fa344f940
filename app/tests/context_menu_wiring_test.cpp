// The shell's side of the context menus over the program's resources: a control-click in the
// geometry window or a tile list opens that window's menu (a plain click goes on), the tile
// lists' rows as the table sees them, the tool list's row menu and its choices, the actions
// palette's simulation button, a script's "POP_UP_MENU" line answering a context menu and the
// journal recording the choice.
#include "app/context_menu_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/event_pending.h"
#include "app/journal.h"
#include "app/op_tile_commands.h"
#include "app/script_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tests/test_dialog.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "app/toolkit_wiring.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "document/processes/process_list_menu.h"
#include "platform/menus.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "plugins/script/script_player.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_menu.h"
#include "ui/dialogs/context_menu.h"
#include "ui/dialogs/context_menu_owners.h"

namespace fs = std::filesystem;

namespace {

// Opens context menus by made-up mouse events, by the hooks of their callers or by DoContextMenu,
// over the program's menu and language resources. PostMenuChoice queues the answer for a menu
// before it opens, and a menu with nothing queued counts as dismissed. SetUp puts a recording
// dialog handler in place, runs WireContextMenus over it and opens the list windows and the
// geometry window. The tests then replace menu owners or command hooks to see which menu opened
// and what the choice ran, and TearDown puts the saved hooks back because they are global.
std::vector<std::string> gCalls;
// Set when the content click handlers did not take a click, which leaves it to whatever handles
// clicks later.
bool gOtherClick = false;
// Set by the dialog event handler installed before the wiring, so it shows that the context menus
// passed an event on.
bool gOtherDialogEvent = false;

std::string S(int v) { return std::to_string(v); }

// Writes "menu 317 5" for menu 317 opened on item 5. The hot item is -1 where the click belongs to
// no list item, as in the geometry window.
void RecordPrepare(MenuHandle, int16_t menuId, int16_t hot) { gCalls.push_back("menu " + S(menuId) + " " + S(hot)); }
void RecordChoose(int16_t entry) { gCalls.push_back("choose " + S(entry)); }
void RecordItem(int16_t entry, int16_t hot) { gCalls.push_back("item " + S(entry) + " " + S(hot)); }

// A list dialog: ten 20-pixel items stacked from (10, 5), 190 wide.
std::vector<DitlItem> ListItems() {
  std::vector<DitlItem> items;
  for (int16_t i = 0; i < 10; ++i)
    items.push_back(kvtest::TestItem(userItem, Rect{int16_t(10 + 20 * i), 5, int16_t(30 + 20 * i), 195}));
  return items;
}

// Lists 3, 4 and 5 have twenty tiles and are scrolled to tile 4, with their rows at dialog items 3
// to 8. The tile under an item is therefore 4 + item - 3, and the expected menus and commands in
// the tests rest on this sum. Window 9 is opened beside the lists for clicks that hit no list
// item.
class ContextMenuWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedEvents_ = GetEventPendingHooks();
    savedActions_ = GetActionsPalHooks();
    savedProcesses_ = GetProcessListMenuHooks();
    savedContext_ = GetContextMenuHooks();
    savedMarkers_ = GetMarkerViewHooks();
    savedToolkit_ = GetToolkitHooks();
    savedApp_ = refnums.appRefNum;
    savedLang_ = refnums.lumStrRefNum;
    main_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(main_, 0);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.appRefNum = main_;
    refnums.lumStrRefNum = lang_;
    gCalls.clear();
    gOtherClick = gOtherDialogEvent = false;
    // What was installed before: the dialog events the context menus do not take go on to it;
    // a click they do not take goes on to the windows' later handlers.
    ClearWindowClickRegistries();
    EventPendingHooks events = GetEventPendingHooks();
    // Has to be in place before WireContextMenus runs, since the wiring passes on to the handler
    // it finds. The assignment is also the answer, so an event that gets here counts as handled.
    events.handleDialogEvent = [](EventRecord*) { return gOtherDialogEvent = true; };
    SetEventPendingHooks(events);
    InitMenus();
    // Cleared just before the wiring, so the owners found in a test are the ones WireContextMenus
    // registered or the test itself set.
    ClearContextMenuOwners();
    WireContextMenus();
    OpServiceHooks tools;
    // Tools 6 and 8 exist and the others do not. In list 4 this puts an existing tool at items 5
    // and 7 with an empty tile at item 6 between them.
    tools.getToolStatus = [](int32_t tool) { return tool == 6 || tool == 8 ? 2 : 0; };
    SetOpServiceHooks(tools);
    for (int16_t n : {3, 4, 5}) {
      // Rect takes top and left first, so the three windows stand below each other: 60 to 280, 300
      // to 520 and 540 to 760. They do not overlap, and a global point falls in one list at most.
      ASSERT_NE(kvtest::OpenTestDialog(n, ListItems(), Rect{int16_t(60 + 240 * (n - 3)), 300,
                                                            int16_t(280 + 240 * (n - 3)), 500}),
                nullptr);
      TileList& l = GetTileList(n);
      l.count = 20;
      l.firstVisible = 4;  // rows start at the list's fourth tile
      l.firstItem = 3;
      l.lastItem = 8;
    }
    Open(9, Rect{60, 600, 400, 1000});
  }
  void TearDown() override {
    SetOpServiceHooks(OpServiceHooks{});
    ClearContextMenuOwners();
    SetContextMenuHooks(savedContext_);
    SetMarkerViewHooks(savedMarkers_);
    SetToolkitHooks(savedToolkit_);
    SetProcessListMenuHooks(savedProcesses_);
    SetActionsPalHooks(savedActions_);
    SetEventPendingHooks(savedEvents_);
    ClearWindowClickRegistries();
    SetCamPalMenuHooks(CamPalMenuHooks{});
    SetToolRowMenuHooks(ToolRowMenuHooks{});
    // Sets the menus up again so that a choice still queued does not answer a menu in a later
    // test.
    InitMenus();
    ShellWindowTest::TearDown();
    CloseResFile(lang_);
    CloseResFile(main_);
    refnums.appRefNum = savedApp_;
    refnums.lumStrRefNum = savedLang_;
  }
  // Gives the global point in the middle of an item's height. Item 5 covers 90 to 110 in its
  // window, and 20 + 20 * 4 is 100. LocalToGlobal works in the current port, so the window is made
  // current for the conversion and the former port is put back.
  static Point ItemPoint(int16_t n, int16_t item) {
    WindowPtr w = GetWindowOfNumber(n);
    GrafPtr saved = GetQDPort();
    SetPort(w);
    Point p{int16_t(20 + 20 * (item - 1)), 100};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  static EventRecord Click(Point where, bool control) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = where;
    e.modifiers = control ? controlKey : 0;
    return e;
  }
  // Every window's owner replaced by the recorder.
  static void Record() {
    // Replaces the owners registered under false. A window can have a second owner under true, as
    // window 9 has for the profiler's menu, and a test that needs it recorded sets it itself.
    ContextMenuOwner o;
    o.prepare = RecordPrepare;
    o.choose = RecordChoose;
    o.chooseItem = RecordItem;
    for (int16_t n : {3, 4, 5, 9, 13}) SetContextMenuOwner(n, false, o);
  }

  EventPendingHooks savedEvents_{};
  ActionsPalHooks savedActions_{};
  ProcessListMenuHooks savedProcesses_{};
  ContextMenuHooks savedContext_{};
  MarkerViewHooks savedMarkers_{};
  ToolkitHooks savedToolkit_{};
  int16_t main_ = -1, lang_ = -1, savedApp_ = -1, savedLang_ = -1;
};

TEST_F(ContextMenuWiring, AControlClickInTheGeometryWindowOrATileListOpensItsMenu) {
  Record();
  struct Case {
    int16_t window, item;  // item 0: the window's middle
    bool control;
    bool dialogRoute;       // through the dialog events (a list's item) or the content clicks
    std::vector<std::string> calls;
    bool passedOn;
  };
  // Nothing is queued for these menus, so just the preparation is recorded and no choice follows.
  // A click without the control key records nothing and goes on, by either route.
  const Case cases[] = {
      // Row items 3 to 8 show tiles 4 to 9: item 5 tool 6, item 6 no tool 7.
      {4, 5, true, true, {"menu 317 5"}, false},
      {4, 6, true, true, {"menu 316 6"}, false},
      {4, 5, false, true, {}, true},
      {3, 1, true, false, {"menu 341 1"}, false},
      {5, 4, true, true, {"menu 340 4"}, false},
      {9, 0, true, false, {"menu 311 -1"}, false},
      {9, 0, false, false, {}, true},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    gOtherClick = gOtherDialogEvent = false;
    // Point takes the vertical value first. Window 9 spans 60 to 400 down and 600 to 1000 across,
    // so {200, 800} is well inside it.
    const Point where = c.item ? ItemPoint(c.window, c.item) : Point{200, 800};
    EventRecord e = Click(where, c.control);
    if (c.dialogRoute)
      GetEventPendingHooks().handleDialogEvent(&e);
    else
      gOtherClick = !RunContentClickHandlers(&e, c.window);
    EXPECT_EQ(gCalls, c.calls) << c.window << "/" << c.item;
    // The two routes have their own sign for a click that went on, so the case's route selects the
    // flag to compare.
    EXPECT_EQ(c.dialogRoute ? gOtherDialogEvent : gOtherClick, c.passedOn) << c.window << "/" << c.item;
  }
}

TEST_F(ContextMenuWiring, InTheGeometryWindowAClickOnAProfilerPathOpensTheProfilersMenu) {
  Record();
  ContextMenuOwner o = GetContextMenuOwner(9, false);
  // The recorder is registered as the second owner as well, so the profiler's menu is written to
  // gCalls in the same form as the window's ordinary one.
  SetContextMenuOwner(9, true, o);
  const ProfilerViewHooks saved = GetProfilerViewHooks();
  ProfilerViewHooks v = saved;
  // A path lies under the window's left 200 pixels.
  v.hitProfilePath = [](Point pt, int16_t* path) {
    *path = pt.h < 200 ? 0 : -1;
    return pt.h < 200;
  };
  SetProfilerViewHooks(v);
  struct Case {
    bool profilerOn;
    int16_t h;  // local
    const char* menu;
  };
  // Both conditions are needed for menu 503. A click at 300 misses the path, and with the profiler
  // off even the click at 100, which lies on it, gets the ordinary menu 311.
  const Case cases[] = {{true, 100, "menu 503 -1"}, {true, 300, "menu 311 -1"}, {false, 100, "menu 311 -1"}};
  for (const Case& c : cases) {
    SetProfilerMode(c.profilerOn ? 1 : 0);
    gCalls.clear();
    // The window starts at 60 down and 600 across, so local 100 becomes global 700. The hit test
    // compares with 200 in local terms, so it relies on the point being converted back on the way.
    EventRecord e = Click(Point{int16_t(60 + 50), int16_t(600 + c.h)}, true);
    RunContentClickHandlers(&e, 9);
    EXPECT_EQ(gCalls, std::vector<std::string>{c.menu}) << c.profilerOn << "/" << c.h;
  }
  SetProfilerMode(0);
  SetProfilerViewHooks(saved);
}

TEST_F(ContextMenuWiring, TheProfilerMarkersMenuShowsTheSetsEntriesAndAnswersTheChosenOne) {
  const MarkerViewHooks& v = GetMarkerViewHooks();
  ASSERT_NE(v.contextMenu, nullptr);
  // Static because the spy is a lambda without captures, which can reach static variables but not
  // ordinary locals; ownPrepare is static for the same reason.
  static std::vector<std::string> shown;
  // A look at the menu as the marker set's entries left it, after its own preparation.
  const ContextMenuOwner own = GetContextMenuOwner(14, true);
  static ContextPrepareProc ownPrepare = nullptr;
  ownPrepare = own.prepare;
  ContextMenuOwner spy = own;
  spy.prepare = [](MenuHandle menu, int16_t id, int16_t hot) {
    // The owner's own preparation runs first, so the list built below describes the menu as it
    // would be shown. Without this call the spy would replace the entries it is meant to read.
    ownPrepare(menu, id, hot);
    shown.clear();
    for (int16_t i = 1; i <= CountMItems(menu); ++i) {
      char text[256];
      getmenuitemtext(menu, i, text);
      int16_t mark = 0;
      GetItemMark(menu, i, &mark);
      shown.push_back(std::string(text) + (mark == checkMark ? " (checked)" : ""));
    }
  };
  SetContextMenuOwner(14, true, spy);
  const std::vector<std::string> items{"Single Feature", "Offset..."};
  struct Case {
    int32_t checked;
    int16_t queued;  // 0: dismissed
    int32_t answer;
  };
  for (const Case c : {Case{1, 2, 2}, Case{0, 1, 1}, Case{0, 0, 0}}) {
    // A 0 posts nothing, so the menu is dismissed and the answer is 0, which no entry has because
    // entries count from 1.
    if (c.queued) PostMenuChoice(318, c.queued);
    EXPECT_EQ(v.contextMenu(Point{40, 50}, 14, items, c.checked), c.answer);
    EXPECT_EQ(shown, (std::vector<std::string>{c.checked ? "Single Feature (checked)" : "Single Feature", "Offset..."}));
    InitMenus();
  }
  EXPECT_EQ(v.contextMenu(Point{40, 50}, 9, items, 0), 0) << "another type";
}

TEST_F(ContextMenuWiring, TheToolListsRowMenuAppendsItsEntryAndAnswersThroughTheToolList) {
  static std::vector<std::string> opened;
  opened.clear();
  ToolRowMenuHooks h;
  h.sortTools = [] { opened.push_back("sort"); };
  h.loadToolList = [] { opened.push_back("open"); };
  h.saveToolList = [] { opened.push_back("save"); };
  SetToolRowMenuHooks(h);
  static bool multiTask = false;
  ContextMenuHooks ch = GetContextMenuHooks();
  ch.isMultiTaskMachine = [] { return multiTask; };
  SetContextMenuHooks(ch);
  // On a multi-task machine the row gets another menu, with sorting in it, and the appended
  // command answers one place later: saving at 5 in menu 332 instead of 4 in 317, opening at 4 in
  // 331 instead of 3 in 316. Item 1 lies outside the rows and gets the menu of an empty tile.
  struct Case {
    int16_t item;  // row items 3 to 8 show tiles 4 to 9: tools 6 and 8 are at items 5 and 7
    bool multiTask;
    int16_t menu, entry;
    const char* text;  // the appended entry's text
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {5, false, 317, 4, "Save Tools...", {"save"}},
      {5, false, 317, 3, "Save Tools...", {"save"}},
      {7, true, 332, 3, "Save Tools...", {"sort"}},
      {7, true, 332, 5, "Save Tools...", {"save"}},
      {6, false, 316, 3, "Open Tools...", {"open"}},
      {6, false, 316, 2, "Open Tools...", {}},  // sorting needs a multi-task machine
      {6, true, 331, 2, "Open Tools...", {"sort"}},
      {1, true, 331, 4, "Open Tools...", {"open"}},
  };
  for (const Case& c : cases) {
    opened.clear();
    multiTask = c.multiTask;
    // The menu as the row's preparation leaves it.
    MenuHandle m = GetMenu(c.menu);
    ASSERT_NE(m, nullptr) << c.menu;
    // Counted before the preparation adds anything, because the appended command is expected two
    // places after the last entry of the resource.
    const int16_t base = CountMItems(m);
    ToolRowMenuPrepare(m, c.menu, c.item);
    char text[256];
    getmenuitemtext(m, int16_t(base + 2), text);
    EXPECT_STREQ(text, c.text) << c.item;
    // This menu served to read the text. DoContextMenu below has the row's menu prepared again,
    // this time through the registered owner.
    DisposeMenu(m);
    PostMenuChoice(c.menu, c.entry);
    // Passes the point of the item, not its number, so the wiring has to find the row from the
    // position itself.
    DoContextMenu(ItemPoint(4, c.item), 4, false, 0);
    EXPECT_EQ(opened, c.opened) << c.item << "/" << c.entry;
    InitMenus();
  }
}

TEST_F(ContextMenuWiring, TheProcessListsRowsFindTheirProcessThroughTheTileList) {
  static std::vector<std::string> opened;
  opened.clear();
  ProcessListMenuHooks h = GetProcessListMenuHooks();
  h.openMoveTo = [](int32_t row) { opened.push_back("move " + S(row)); };
  h.openFind = [](int32_t row) { opened.push_back("find " + S(row)); };
  SetProcessListMenuHooks(h);
  InitProcessList();
  NewProcessSlot(5);  // shown at row item 4: tile 4 + 4 - 3, the list's second row
  SetProcessStatus(5, 2);
  struct Case {
    int16_t item, menu, entry;
    const char* appended;
    std::vector<std::string> opened;
  };
  // The hooks get the row counted from 1 at item 3, not the tile: item 4 is row 2 and item 5 is
  // row 3. Item 4 shows process 5 and gets menu 342; item 5 shows tile 6, which has no process,
  // and gets menu 340, where finding is entry 1 instead of 2.
  const Case cases[] = {
      {4, 342, 1, "Save Processes...", {"move 2"}},
      {4, 342, 2, "Save Processes...", {"find 2"}},
      {5, 340, 1, "Open Processes...", {"find 3"}},
  };
  for (const Case& c : cases) {
    opened.clear();
    MenuHandle m = GetMenu(c.menu);
    ASSERT_NE(m, nullptr);
    const int16_t base = CountMItems(m);
    ProcessRowMenuPrepare(m, c.menu, c.item);
    char text[256];
    getmenuitemtext(m, int16_t(base + 2), text);
    EXPECT_STREQ(text, c.appended) << c.item;
    DisposeMenu(m);
    PostMenuChoice(c.menu, c.entry);
    // Sent as a dialog event instead of a direct DoContextMenu call, so the way from the
    // control-click to the process list's command is covered too.
    EventRecord e = Click(ItemPoint(5, c.item), true);
    GetEventPendingHooks().handleDialogEvent(&e);
    EXPECT_EQ(opened, c.opened) << c.item << "/" << c.entry;
    InitMenus();
  }
  DisposeProcessList();
}

TEST_F(ContextMenuWiring, TheOperationsListsRowsAnswerThroughTheTileCommandsOnTheRowsOperation) {
  static std::vector<int16_t> found;
  found.clear();
  const OpTileCommandHooks saved = GetOpTileCommandHooks();
  OpTileCommandHooks h = saved;
  h.openFind = [](int16_t op) { found.push_back(op); };
  SetOpTileCommandHooks(h);
  // Row item 5 shows tile 4 + 5 - 3 = 6, an operation slot without an operation: the row menu
  // leaves Find (11) enabled and Edit (1) disabled.
  PostMenuChoice(305, 1);
  DoContextMenu(ItemPoint(3, 5), 3, false, 0);
  EXPECT_TRUE(found.empty()) << "a disabled entry chooses nothing";
  // The same row is used as before, so the difference lies in the entry alone. The hook gets 6,
  // the tile under item 5, which shows that the item number was turned into an operation.
  PostMenuChoice(305, 11);
  DoContextMenu(ItemPoint(3, 5), 3, false, 0);
  EXPECT_EQ(found, std::vector<int16_t>{6});
  EXPECT_EQ(GetOpMenuTarget(), -1) << "the row's operation is the target only for the command";
  SetOpTileCommandHooks(saved);
}

TEST_F(ContextMenuWiring, TheActionsPalettesSimulationButtonChoosesTheModeThroughItsMenu) {
  ActionsPalHooks a = GetActionsPalHooks();
  ASSERT_NE(a.contextMenu, nullptr);
  // The simulation mode is global, so it is reset here and again at the end to keep it from
  // reaching other tests.
  ResetSimulationState();
  ASSERT_TRUE(kvtest::OpenTestDialog(2, ListItems(), Rect{420, 600, 700, 800}) != nullptr);
  // Without the machine-simulation module: Op Sim, -, Tool Sim, Rapid Cut, Legacy CPR.
  PostMenuChoice(322, 3);
  // Item 6 is the simulation button. The mode stored is not the entry's number: entry 3, Tool Sim,
  // gives mode 2.
  a.contextMenu(2, ItemPoint(2, 6), 6);
  EXPECT_EQ(GetSimModePref(), 2);
  // A choice is queued although no menu should open. If item 5 opened the menu, this entry would
  // be taken and the mode would not be expected to stay 2.
  PostMenuChoice(322, 5);
  a.contextMenu(2, ItemPoint(2, 5), 5);  // not the simulation button: no menu
  EXPECT_EQ(GetSimModePref(), 2);
  ResetSimulationState();
}

TEST_F(ContextMenuWiring, TheCAMPalettesMenuShowsAndHidesTheProcessManagerAndKeepsItsFlag) {
  static std::vector<std::string> ran;
  ran.clear();
  CamPalMenuHooks hooks;
  hooks.redoAllOperations = [](int32_t mode) { ran.push_back("redo all " + S(mode)); };
  hooks.reorderOperations = [] { ran.push_back("reorder"); };
  SetCamPalMenuHooks(hooks);
  // Without a palette entry 1 has nothing to keep its flag in.
  CamPalToggleTaskManager(1);
  EXPECT_FALSE(IsProcessManagerShown());

  ScratchResFile defaults;  // the palette keeps its flag among its stored defaults
  const int16_t savedDefaults = refnums.defaultRefNum;
  refnums.defaultRefNum = defaults.Ref();
  WindowTableHooks t;
  // The window table hands its object over as void*, so it is cast to CWind before the delete.
  // This frees the palette that is made with new below when its window is closed.
  t.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
  SetWindowTableHooks(t);
  ASSERT_TRUE(OpenNewDialog(new CCAMPal(false)));
  // Fetches a new menu and runs the preparation on it for a reading, so the mark comes from the
  // flag the palette keeps and not from a menu shown earlier. " off" is added when entry 1 is
  // disabled, so the plain and checked results also prove it enabled.
  auto state = [] {
    MenuHandle m = GetMenu(kCamPalMenu);
    EXPECT_NE(m, nullptr);
    ProcessManagerMenuCallback(m);
    int16_t mark = 0;
    GetItemMark(m, 1, &mark);
    const std::string s = std::string(mark == checkMark ? "checked" : "plain") + (IsMenuItemEnabled(m, 1) ? "" : " off");
    DisposeMenu(m);
    return s;
  };
  EXPECT_EQ(state(), "plain") << "without the module the manager may be shown";
  // The flag starts off and a choice of entry 1 flips it, so three choices give on, off and on
  // again. The third proves that it can be shown again after being hidden.
  for (const char* expected : {"checked", "plain", "checked"}) {
    PostMenuChoice(kCamPalMenu, 1);
    DoContextMenu(Point{100, 100}, 13, false, 0);
    EXPECT_EQ(state(), expected);
  }
  PostMenuChoice(kCamPalMenu, 3);
  DoContextMenu(Point{100, 100}, 13, false, 0);
  PostMenuChoice(kCamPalMenu, 4);
  DoContextMenu(Point{100, 100}, 13, false, 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"redo all 0", "reorder"}));
  // Closed while defaultRefNum still names the scratch file, so anything the palette stores on
  // closing does not go to other defaults.
  CloseSlotWindow(kCamPalWindow);
  refnums.defaultRefNum = savedDefaults;
}

// Adds the script player and the journal to the menu fixture. WireToolkit installs more than these
// tests want, so SetUp runs it, takes out the three script and journal hooks and puts the other
// sets back as they were. Scripts and journals are written to a Scripts folder in the fixture's
// program directory.
class ContextMenuScript : public ContextMenuWiring {
 protected:
  void SetUp() override {
    ContextMenuWiring::SetUp();
    savedTable_ = GetWindowTableHooks();
    savedHelpers_ = GetWindowHelperHooks();
    // Read before WireToolkit and set again after it, because these hold the dialog event handler
    // that WireContextMenus installed.
    const EventPendingHooks events = GetEventPendingHooks();
    WireToolkit();
    const ToolkitHooks tk = GetToolkitHooks();
    SetWindowTableHooks(savedTable_);
    SetWindowHelperHooks(savedHelpers_);
    SetEventPendingHooks(events);
    // The script player and the journal as the toolkit reaches them; the rest as before.
    ToolkitHooks mine = savedToolkit_;
    mine.isScript = tk.isScript;
    mine.scriptPopUpChoice = tk.scriptPopUpChoice;
    mine.journalPopUpChoice = tk.journalPopUpChoice;
    SetToolkitHooks(mine);
    SetAutoTraceModeForTest(1);
    fs::create_directories(program_ + "Scripts");
    ResetScriptPlayer();
    WireScriptPlayer();
  }
  void TearDown() override {
    // Stopped here as well as in the test, so a test that ends early at a failed ASSERT leaves no
    // script or journal running.
    StopScript();
    StopJournal();
    ResetScriptPlayer();
    SetAutoTraceModeForTest(-1);
    ContextMenuWiring::TearDown();
  }
  std::string Text(const std::string& path) const {
    // Opened as binary, so the line ends are compared exactly as the journal wrote them.
    std::ifstream in(program_ + path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  WindowTableHooks savedTable_{};
  WindowHelperHooks savedHelpers_{};
};

TEST_F(ContextMenuScript, AScriptsLineAnswersTheMenuAndTheJournalRecordsTheChoice) {
  Record();
  // The last field of the POP_UP_MENU line is the entry to choose, here 3. The journal writes
  // lines of the same form below, with the entry in the same place.
  std::ofstream(program_ + "Scripts/s.txt", std::ios::binary) << "POP_UP_MENU\t123\t1\t3\nKEY_DOWN\t1\t0\n";
  SetScriptFilePath("Scripts/s.txt");
  StartScript();
  ASSERT_TRUE(IsScriptRunning());
  // Entry 1 is queued to tell the two sources apart: "choose 3" can come from the script's line
  // but not from this choice.
  PostMenuChoice(507, 1);  // no menu is shown while the script plays
  DoContextMenu(Point{100, 100}, 13, false, 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu 507 -1", "choose 3"}));
  StopScript();
  // Entry 1 may still be queued for menu 507, as the script answered in its place. The menus are
  // set up again so that it cannot answer in the journal part.
  InitMenus();

  gCalls.clear();
  SetJournalPath("Scripts/j.txt");
  ASSERT_EQ(StartJournal(true), 0);
  PostMenuChoice(507, 4);
  DoContextMenu(Point{100, 100}, 13, false, 0);
  DoContextMenu(Point{100, 100}, 13, false, 0);  // dismissed
  StopJournal();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu 507 -1", "choose 4", "menu 507 -1"}));
  // A dismissed menu is journalled too, with entry 0, although no choice is passed to the owner.
  // The recorder therefore has one choice while the journal has two lines.
  EXPECT_EQ(Text("Scripts/j.txt"), "POP_UP_MENU\t123\t1\t4\nPOP_UP_MENU\t123\t1\t0\n");
}

}  // namespace
