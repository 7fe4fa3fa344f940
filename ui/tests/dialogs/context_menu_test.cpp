// The context menus' entry point over the program's own resources, headless: which menu each
// window shows for a click point, hot item and variant flag, which of the owner's procedures
// are called in which order with what, the hidden host dialog in slot 123 (its place, its
// frame never shown, a second menu refused while it is up), choices dismissed, and a menu id no
// resource file holds.
#include "ui/dialogs/context_menu.h"

#include "ui/dialogs/context_menu_owners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/geo_context_menu.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/profiles/profile_commands.h"
#include "solids/windows/history_options.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

// One text per owner procedure called, in call order, so that a single comparison checks the
// calls, their arguments and their sequence.
std::vector<std::string> gCalls;
bool gMultiTask = false;
Point gHostCorner{0, 0};
bool gHostVisible = true;
bool gGeoMarkOpen = false;
std::vector<std::string> gLog;

std::string S(int v) { return std::to_string(v); }

// Runs while the host dialog is up, which makes it the place to sample state that is gone once
// DoContextMenu returns. The text gives the menu id, the hot item and 1 if the menu has entries.
void Prepare(MenuHandle menu, int16_t menuId, int16_t hot) {
  gCalls.push_back("prepare " + S(menuId) + " " + S(hot) + " " + S(menu ? CountMItems(menu) > 0 : 0));
  // Where the host stands while its menu is shown, and whether it shows.
  if (WindowPtr host = GetWindowOfNumber(kContextMenuSlot)) {
    // LocalToGlobal works on the current port, so the host is made current for the conversion and
    // the former port is put back. Local (0, 0) becomes the global corner of the host's content.
    GrafPtr saved = GetQDPort();
    SetPort(host);
    Point corner{0, 0};
    LocalToGlobal(&corner);
    SetPort(saved);
    gHostCorner = corner;
    gHostVisible = host->visible;
  }
  gGeoMarkOpen = IsContextMenuOpen();
}
void Choose(int16_t entry) { gCalls.push_back("choose " + S(entry)); }
void ChooseSub(int16_t entry, int16_t menuId) { gCalls.push_back("sub " + S(entry) + " " + S(menuId)); }
// The point arrives packed, v in the high word and h in the low one. The cast to int16_t restores
// the sign of h: a low word of 0xFFFB reads as -5, not 65531.
void ChoosePoint(int16_t entry, bool variant, int32_t point) {
  gCalls.push_back("point " + S(entry) + " " + S(variant) + " " + S(point >> 16) + "," + S(int16_t(point & 0xFFFF)));
}
void ChooseItem(int16_t entry, int16_t hot) { gCalls.push_back("item " + S(entry) + " " + S(hot)); }
void TakeExtra(int32_t extra) { gCalls.push_back("extra " + S(extra)); }

// The windows with hot items are dialog 14000 (sixteen 20-pixel items stacked from (10, 5)).
constexpr int16_t kItemWindows[] = {2, 3, 4, 5, 122, 152, 201};

class ContextMenuTest : public ::testing::Test {
 protected:
  // Opens the real program and language files, registers one recording owner for all tested
  // windows, and fakes the machine, tool and process state that the choice of menu may consult.
  // Tests replace single owners or hooks on top of this.
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    gCalls.clear();
    gMultiTask = false;
    gLog.clear();
    ClearContextMenuOwners();
    ContextMenuOwner o;
    o.prepare = Prepare;
    o.choose = Choose;
    o.chooseSub = ChooseSub;
    o.choosePoint = ChoosePoint;
    o.chooseItem = ChooseItem;
    o.takeExtra = TakeExtra;
    // Both variants get the same recording owner, so a test that must tell the two apart installs
    // its own for one of them.
    for (int16_t w : {2, 3, 4, 5, 9, 13, 14, 17, 52, 57, 115, 122, 127, 150, 152, 172, 201}) {
      SetContextMenuOwner(w, false, o);
      SetContextMenuOwner(w, true, o);
    }
    ContextMenuHooks h;
    // Row items end at 8, so a click on item 9 of window 3 lies past the last row and shows no
    // menu.
    h.lastRowItem = [](int16_t) { return int16_t(8); };
    h.rowIndex = [](int16_t, int16_t item) { return item; };  // row items are tools 3 to 8
    h.isMultiTaskMachine = [] { return gMultiTask; };
    SetContextMenuHooks(h);
    OpServiceHooks tools;
    // Tools 5 and 7 report status 2, the others 0. In the cases below, item 5 of window 4 gets
    // menu 317 while items 1 and 6 get 316.
    tools.getToolStatus = [](int32_t tool) { return tool == 5 || tool == 7 ? 2 : 0; };
    SetOpServiceHooks(tools);
    InitProcessList();
    NewProcessSlot(4);
    // Slot 4 is the only process with a status set here; item 4 of window 5 gets menu 342, item 3
    // gets 340.
    SetProcessStatus(4, 2);
    // Only the windows with hot items are really created. The other numbers have an owner but no
    // window.
    for (int16_t n : kItemWindows) ASSERT_TRUE(NewDlogWindow(14000, n)) << n;
    KvSetLogSink([](bool, const std::string& line) { gLog.push_back(line); });
  }
  // Hooks, owners and the log sink are global, so each is set back to its empty form, and the
  // windows close before their resource files do.
  void TearDown() override {
    KvSetLogSink(nullptr);
    InitMenus();
    for (int16_t n : kItemWindows) CloseSlotWindow(n);
    CloseSlotWindow(kContextMenuSlot);
    DisposeProcessList();
    SetOpServiceHooks(OpServiceHooks{});
    SetContextMenuHooks(ContextMenuHooks{});
    ClearContextMenuOwners();
    ClearWindowTable();
    CloseResFile(language_);
    CloseResFile(program_);
    refnums = saved_;
    QDShutdown();
  }
  // The global centre of an item of window n.
  static Point ItemPoint(int16_t n, int16_t item) {
    const Rect r = TKGetItemRectInSlot(n, item);
    Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    return Global(n, p);
  }
  // Converts through the window's port and restores the former one. A number without a window
  // returns the point unchanged, so for windows such as 9 or 13 the tests' points already count as
  // global.
  static Point Global(int16_t n, Point local) {
    WindowPtr w = GetWindowOfNumber(n);
    if (!w) return local;
    GrafPtr saved = GetQDPort();
    SetPort(w);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }
  RefNums saved_{};
  int16_t program_ = 0;
  int16_t language_ = 0;
};

TEST_F(ContextMenuTest, EachWindowShowsItsMenuAndCallsItsProceduresInOrder) {
  // One click and what must follow from it. The calls are listed without the click coordinates,
  // which are known only when the case runs.
  struct Case {
    int16_t window;
    int16_t item;  // the click's item; 0: a point of the window's content outside the items
    bool variant;
    bool multiTask;
    int16_t menu;  // the menu expected (a choice of entry 1 is queued for it); 0: none shown
    std::vector<std::string> calls;  // after "prepare"
  };
  const Case cases[] = {
      {2, 6, false, false, 322, {"choose 1", "sub 1 322", "point 1 0", "item 1 6"}},
      {2, 5, false, false, 0, {}},  // only the simulation button has a menu
      {3, 1, false, false, 341, {"choose 1", "sub 1 341", "item 1 1"}},  // header: no at-point
      {3, 5, false, false, 305, {"choose 1", "sub 1 305", "point 1 0", "item 1 5"}},
      {3, 9, false, false, 0, {}},  // beyond the last row
      {4, 1, false, false, 316, {"choose 1", "sub 1 316", "point 1 0", "item 1 1"}},
      {4, 5, false, false, 317, {"choose 1", "sub 1 317", "point 1 0", "item 1 5"}},
      {4, 6, false, false, 316, {"choose 1", "sub 1 316", "point 1 0", "item 1 6"}},
      {4, 2, false, true, 331, {"choose 1", "sub 1 331", "point 1 0", "item 1 2"}},
      {4, 7, false, true, 332, {"choose 1", "sub 1 332", "point 1 0", "item 1 7"}},
      {5, 4, false, false, 342, {"choose 1", "sub 1 342", "point 1 0", "item 1 4"}},
      {5, 3, false, false, 340, {"choose 1", "sub 1 340", "point 1 0", "item 1 3"}},
      {9, 0, false, false, 311, {"choose 1", "sub 1 311", "point 1 0"}},
      {9, 0, true, false, 503, {"choose 1", "sub 1 503", "point 1 1"}},
      {13, 0, false, false, 507, {"choose 1", "sub 1 507", "point 1 0"}},
      {17, 0, false, false, 330, {"choose 1", "sub 1 330", "point 1 0"}},
      {52, 0, false, false, 303, {"choose 1", "sub 1 303", "point 1 0"}},
      {57, 0, false, false, 304, {"choose 1", "sub 1 304", "point 1 0"}},
      {115, 0, false, false, 301, {"choose 1", "sub 1 301", "point 1 0"}},
      {122, 6, false, false, 312, {"choose 1", "sub 1 312", "point 1 0", "item 1 6"}},
      {122, 5, false, false, 0, {}},
      {127, 0, false, false, 306, {"choose 1", "sub 1 306", "point 1 0"}},
      {150, 0, false, false, 307, {"choose 1", "sub 1 307", "point 1 0"}},
      {152, 3, false, false, 334, {"choose 1", "sub 1 334", "point 1 0", "item 1 3"}},
      {152, 2, false, false, 0, {}},  // outside item 3: no menu
      {172, 0, false, false, 508, {"choose 1", "sub 1 508", "point 1 0"}},
      {201, 4, false, false, 305, {"choose 1", "sub 1 305", "point 1 0"}},
      {99, 0, false, false, 0, {}},  // a window without a context menu
  };
  for (const Case& c : cases) {
    gCalls.clear();
    gMultiTask = c.multiTask;
    // Item 0 stands for v 40, h 60: local to the window when it exists, taken as global when it
    // does not.
    const Point where = c.item > 0 ? ItemPoint(c.window, c.item) : Global(c.window, Point{40, 60});
    // The choice is queued beforehand, since nobody is there to pick an entry while the menu is
    // up.
    if (c.menu) PostMenuChoice(c.menu, 1);
    DoContextMenu(where, c.window, c.variant, 0);
    // For a case without a menu this stays empty, which also requires that the owner's prepare was
    // not called.
    std::vector<std::string> expected;
    if (c.menu) {
      // Window 201 is clicked on item 4 but reports -1 like a window without hot items, and its
      // case accordingly lists no "item" call.
      const int16_t hot = c.item > 0 && c.window != 201 ? c.item : -1;
      expected.push_back("prepare " + S(c.menu) + " " + S(hot) + " 1");
      for (const std::string& call : c.calls) {
        // The at-point choice carries the click point.
        expected.push_back(call.rfind("point", 0) == 0 ? call + " " + S(where.v) + "," + S(where.h) : call);
      }
    }
    EXPECT_EQ(gCalls, expected) << "window " << c.window << " item " << c.item;
    InitMenus();  // a choice left queued is not taken by the next case
    EXPECT_EQ(GetWindowOfNumber(kContextMenuSlot), nullptr) << "the host closed: " << c.window;
  }
}

TEST_F(ContextMenuTest, TheSynchronisationChartAboveItsRowsAndTheMarkerPaletteGetTheirSecondOwner) {
  // This owner sets only choose. The expected calls hold "chart 2" and nothing else for it, so
  // procedures left unset are skipped.
  ContextMenuOwner chart;
  chart.choose = [](int16_t entry) { gCalls.push_back("chart " + S(entry)); };
  // Registered under the variant flag although the call below passes false: the click above the
  // content's top is what selects this owner.
  SetContextMenuOwner(201, true, chart);
  ContextMenuOwner marker;
  marker.takeExtra = [](int32_t extra) { gCalls.push_back("marker set " + S(extra)); };
  marker.choose = [](int16_t entry) { gCalls.push_back("marker " + S(entry)); };
  SetContextMenuOwner(14, true, marker);

  PostMenuChoice(328, 2);
  // Local v -5 lies above the content, and the menu is 328 there instead of the 305 shown for an
  // item of the same window.
  DoContextMenu(Global(201, Point{-5, 30}), 201, false, 0);  // above the content's top
  PostMenuChoice(318, 1);
  DoContextMenu(Point{100, 100}, 14, true, 77);
  PostMenuChoice(318, 3);
  // Without the variant the recording owner of SetUp answers. The extra value 12 reaches it before
  // prepare, so a menu can be prepared from it.
  DoContextMenu(Point{100, 100}, 14, false, 12);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"chart 2", "marker set 77", "marker 1", "extra 12",
                                              "prepare 318 -1 1", "choose 3", "sub 3 318",
                                              "point 3 0 100,100"}));
}

TEST_F(ContextMenuTest, TheHostOpensHiddenTwoPixelsUpAndLeftAndOneMenuAtATime) {
  const Point where = ItemPoint(4, 5);
  // Starts as true so that the false expected below can only come from Prepare having looked at
  // the host.
  gHostVisible = true;
  DoContextMenu(where, 4, false, 0);  // dismissed: nothing queued
  // Prepare runs before the user picks anything, so an owner must not take it as a sign that a
  // choice will follow.
  EXPECT_EQ(gCalls, std::vector<std::string>{"prepare 317 5 1"}) << "no choice, no choose call";
  EXPECT_EQ(gHostCorner.h, where.h - 2);
  EXPECT_EQ(gHostCorner.v, where.v - 2);
  EXPECT_FALSE(gHostVisible) << "the host's frame is never shown";
  EXPECT_EQ(GetWindowOfNumber(kContextMenuSlot), nullptr);

  // While slot 123 holds a window a second menu is refused.
  ASSERT_TRUE(NewDlogWindow(kContextMenuDialog, kContextMenuSlot));
  gCalls.clear();
  // A choice is queued here, so the empty call list shows that the refusal comes before prepare
  // and not from a dismissed menu.
  PostMenuChoice(317, 1);
  DoContextMenu(where, 4, false, 0);
  EXPECT_TRUE(gCalls.empty());
  CloseSlotWindow(kContextMenuSlot);
}

TEST_F(ContextMenuTest, TheGeometryWindowIsMarkedWhileItsMenuIsShown) {
  SetContextMenuOpen(false);
  gGeoMarkOpen = false;
  DoContextMenu(Point{30, 40}, 9, false, 0);
  // The mark was sampled inside Prepare; by the time DoContextMenu returns it is off again, as the
  // next check shows.
  EXPECT_TRUE(gGeoMarkOpen);
  EXPECT_FALSE(IsContextMenuOpen());
  // The point stays readable after the menu has closed, packed with v in the high word: 30 * 65536
  // + 40 = 1966120.
  EXPECT_EQ(GetContextMenuPoint(), (30 << 16) | 40) << "no window 9: the point as given";
}

TEST_F(ContextMenuTest, AChoiceInASubmenuReachesTheSubmenuChoiceWithItsId) {
  ContextMenuOwner o;
  o.prepare = [](MenuHandle menu, int16_t, int16_t) {
    // As the pick layer's extension appends its submenu.
    appendmenu(menu, " ");
    // The new item is the last one, so the count after appending is its index.
    const int16_t at = CountMItems(menu);
    // The text is set separately because AppendMenu gives some characters a special meaning, while
    // setting an item's text takes it literally.
    setmenuitemtext(menu, at, "More");
    SetMenuItemHierarchicalID(menu, at, 7001);
    MenuHandle sub = newmenu(7001, "More");
    appendmenu(sub, "A;B;C");
    // hierMenu puts the submenu in the menu list without a place in the menu bar, so that the
    // parent item's id 7001 can find it.
    InsertMenu(sub, hierMenu);
  };
  o.choose = Choose;
  o.chooseSub = ChooseSub;
  SetContextMenuOwner(9, false, o);
  PostMenuChoice(7001, 3);
  DoContextMenu(Point{30, 40}, 9, false, 0);
  // choose receives only the entry number and cannot tell submenu entry 3 from entry 3 of the main
  // menu. An owner with submenus needs chooseSub, which also gets the menu id.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"choose 3", "sub 3 7001"}));
  // The submenu is still in the menu list after the call, so the code that inserted it has to
  // dispose of it.
  MenuHandle sub = GetMenuHandle(7001);
  ASSERT_NE(sub, nullptr);
  DisposeMenu(sub);
}

TEST_F(ContextMenuTest, TheWizardsWindowsGetTheirMenuWhateverTheirNumber) {
  // Starts from the hooks already installed, because SetContextMenuHooks takes the whole set and a
  // fresh one would lose those of SetUp.
  ContextMenuHooks h = GetContextMenuHooks();
  // Window 99 has no menu of its own and window 4 has one, so the pair shows that the wizard's
  // menu both fills a gap and takes precedence.
  h.isWizardWindow = [](int16_t n) { return n == 99 || n == 4; };
  h.wizardMenuChoose = [](int16_t entry) { gCalls.push_back("wizard " + S(entry)); };
  SetContextMenuHooks(h);
  PostMenuChoice(323, 2);
  DoContextMenu(Point{10, 10}, 99, false, 0);
  PostMenuChoice(323, 1);
  DoContextMenu(ItemPoint(4, 5), 4, false, 0);
  // Window 4's recording owner adds nothing, not even a prepare line: the wizard's hook replaces
  // it entirely.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"wizard 2", "wizard 1"}));
}

TEST_F(ContextMenuTest, AMenuNoResourceFileHoldsShowsNothingAndIsLogged) {
  // A program whose files hold the host dialog but none of the menus.
  ScratchResFile scratch;
  auto bytesOf = [&](ResType type) {
    // Get1Resource searches only the current resource file, so the language file is selected
    // before each read.
    UseResFile(language_);
    Handle h = Get1Resource(type, kContextMenuDialog);
    EXPECT_NE(h, nullptr);
    return h ? std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h))
             : std::vector<uint8_t>{};
  };
  scratch.Add("DLOG", kContextMenuDialog, bytesOf(FourCC("DLOG")));
  scratch.Add("DITL", kContextMenuDialog, bytesOf(FourCC("DITL")));
  // Lookups through refnums now reach only the scratch file, whose dialog lets the host be made,
  // so the missing menu is the one thing that can stop the call.
  refnums.appRefNum = scratch.Ref();
  refnums.lumStrRefNum = 0;
  PostMenuChoice(334, 1);
  DoContextMenu(ItemPoint(152, 3), 152, false, 0);
  // A choice was queued, yet neither prepare nor a choice procedure ran, and the host must not be
  // left open, or it would block the next menu.
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetWindowOfNumber(kContextMenuSlot), nullptr);
  bool logged = false;
  for (const std::string& line : gLog) logged = logged || line.find("'MENU' 334") != std::string::npos;
  EXPECT_TRUE(logged);
  // TearDown closes windows after the scratch file's scope has ended, so refnums must name the
  // lasting files again by then.
  refnums.appRefNum = program_;
  refnums.lumStrRefNum = language_;
}

}  // namespace

namespace {

std::vector<std::string> gRan;

TEST_F(ContextMenuTest, TheProfilersMenuMapsItsEntriesAndTheExtensionAnswersFirst) {
  gRan.clear();
  ProfilerCommandHooks p;
  p.extendMenu = [](ProfilerMenu& menu) { menu.appended.push_back({"Extra", 42}); };
  // Answering true marks the command as handled.
  p.extensionCommand = [](int32_t command) {
    gRan.push_back("command " + S(command));
    return true;
  };
  SetProfilerCommandHooks(p);
  GeoMenuExtension x;
  x.append = [](MenuHandle menu, Point where) {
    appendmenu(menu, "Picks");
    gRan.push_back("append at " + S(where.v) + "," + S(where.h));
  };
  // Records each question but claims only entries of its own submenu 7001; false passes the entry
  // on to the profiler.
  x.choose = [](int16_t menuId, int16_t entry) {
    gRan.push_back("extension " + S(menuId) + " " + S(entry));
    return menuId == 7001;
  };
  SetGeoMenuExtension(x);

  MenuHandle m = GetMenu(503);
  ASSERT_NE(m, nullptr);
  // The positions used below rest on this count: with 7 entries in the resource, the profiler's
  // "Extra" becomes item 8 and the extension's "Picks" item 9.
  const int16_t base = CountMItems(m);
  ASSERT_EQ(base, 7);
  GeoProfilerMenuPrepare(m, 503, -1);
  char text[256];
  getmenuitemtext(m, 8, text);
  EXPECT_STREQ(text, "Extra");
  getmenuitemtext(m, 9, text);
  EXPECT_STREQ(text, "Picks");
  for (int16_t entry : {5, 6, 7}) EXPECT_FALSE(IsMenuItemEnabled(m, entry)) << "no profile paths: " << entry;
  DisposeMenu(m);

  // The extension is asked first and declines, then item 8 is looked up as the first appended
  // entry, whose command is 42 and not its position.
  GeoProfilerMenuChoose(8, 503);   // the profiler's own appended entry: its command
  GeoProfilerMenuChoose(1, 503);   // an entry of the menu: its number
  // The extension claims this one, so no "command 2" follows.
  GeoProfilerMenuChoose(2, 7001);  // the extension's submenu
  // Item 9 lies past the profiler's 8 entries, so after the extension declines no command runs.
  GeoProfilerMenuChoose(9, 503);   // the extension's item beyond the profiler's entries
  EXPECT_EQ(gRan, (std::vector<std::string>{"append at 0,0", "extension 503 8", "command 42", "extension 503 1",
                                            "command 1", "extension 7001 2", "extension 503 9"}));
  // The fixture's TearDown does not reset these two hook sets, so the test does it itself.
  SetGeoMenuExtension(GeoMenuExtension{});
  SetProfilerCommandHooks(ProfilerCommandHooks{});
}

TEST_F(ContextMenuTest, TheHistoryMenuChecksItsTwoDisplayOptions) {
  struct Case {
    bool a, b;
  };
  // All four combinations are tried, so a mark that followed the wrong option, or both at once,
  // would show.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    HistoryDisplayOptionA(c.a);
    HistoryDisplayOptionB(c.b);
    MenuHandle m = GetMenu(306);
    ASSERT_NE(m, nullptr);
    HistoryMenuPrepare(m, 306, -1);
    int16_t mark4 = 0, mark5 = 0;
    GetItemMark(m, 4, &mark4);
    GetItemMark(m, 5, &mark5);
    EXPECT_EQ(mark4 == checkMark, c.a);
    EXPECT_EQ(mark5 == checkMark, c.b);
    DisposeMenu(m);
  }
  // The last pass left both options on, so a pure read must answer true. Passing 0 or 1 sets the
  // option.
  EXPECT_TRUE(HistoryDisplayOptionA(-1)) << "-1 reads";
  // The options outlive the test, so they are switched off again.
  HistoryDisplayOptionA(0);
  HistoryDisplayOptionB(0);
}

}  // namespace

// The geometry window's click on a solid or an edge: the solid's menus instead of menu 311.
namespace {
// What the fake solidAtPoint reports for the next click. A solid of 0 means nothing was hit.
struct PickAnswer {
  int32_t solid = 0;
  uint64_t entity = 0;
  bool edge = false;
};
PickAnswer gPick;
// The id of the solid's menu last prepared; 0 means none was, so it is cleared before each click.
int16_t gSolidMenuShown = 0;
std::vector<int32_t> gHistoryShown;
}  // namespace

TEST_F(ContextMenuTest, AClickOnASolidOrAnEdgeShowsTheSolidsMenus) {
  ContextMenuHooks h = GetContextMenuHooks();
  h.solidAtPoint = [](Point, int32_t* solid, uint64_t* entity, bool* edge) {
    *solid = gPick.solid;
    *entity = gPick.entity;
    *edge = gPick.edge;
    return gPick.solid > 0;
  };
  SetContextMenuHooks(h);
  SolidMenuHooks s;
  // Called while a solid's menu is being built, which makes it a way to learn which of the two
  // menus was chosen. The id is read from the menu record itself.
  s.appendPickEntries = [](MenuHandle m, Point) { gSolidMenuShown = (*m)->menuID; };
  s.showSolidHistory = [](int32_t solid) { gHistoryShown.push_back(solid); };
  SetSolidMenuHooks(s);
  struct Case {
    PickAnswer pick;
    int16_t solidMenu;  // 0: the geometry window's own menu
  };
  // An edge hit also carries a solid number, so the edge flag decides between the two menus. The
  // last case hits nothing and falls back to the window's own menu.
  for (const Case& c : {Case{{5, 77, false}, kSolidMenuId}, Case{{5, 78, true}, kEdgeMenuId}, Case{{0, 0, false}, 0}}) {
    gPick = c.pick;
    gSolidMenuShown = 0;
    gCalls.clear();
    // No choice is queued, so each menu is dismissed and only its preparation is observed.
    DoContextMenu(Point{30, 40}, 9, false, 0);
    EXPECT_EQ(gSolidMenuShown, c.solidMenu);
    EXPECT_EQ(gCalls.empty(), c.solidMenu != 0) << "menu 311's owner is prepared only without a solid";
  }
  // A choice of the solid's menu is carried out for the picked solid.
  gPick = {7, 0, false};
  gHistoryShown.clear();
  // Entry 11 must reach showSolidHistory with solid 7, the one picked at the click, although the
  // menu choice itself carries no solid number.
  PostMenuChoice(kSolidMenuId, 11);
  DoContextMenu(Point{30, 40}, 9, false, 0);
  EXPECT_EQ(gHistoryShown, std::vector<int32_t>{7});
  EXPECT_EQ(GetWindowOfNumber(kContextMenuSlot), nullptr);
  // TearDown resets the context menu hooks but not the solid menu's, so they are cleared here.
  SetSolidMenuHooks(SolidMenuHooks{});
}
