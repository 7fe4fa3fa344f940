// Clicks on the operation list's tiles with the mouse played through the input queue: the
// selection by modifiers, the plain click that keeps one tile, the drag that moves the selected
// operations (synchronised ones with the option key), and the click on an empty row.
#include "app/tile_clicks.h"

#include "app/process_tiles.h"
#include "document/op_kinds.h"
#include "services/custom_op_registries.h"
#include "platform/in_win_dialog.h"
#include "services/plugin_registries.h"

#include "app/tests/shell_window_fixture.h"
#include "app/tests/tile_click_support.h"
#include "app/journal.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/window_clicks.h"
#include "app/event_loop.h"
#include "app/key_commands.h"
#include "app/tile_moves.h"
#include "app/utility_windows.h"
#include "app/window_openers.h"
#include "platform/native_windows.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "pathdata/store/path_tables.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "ui/framework/tile_moves.h"

#include <gtest/gtest.h>

#include "document/sync_mover.h"
#include "ui/syncchart/sync_item_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;
using Table = tiletest::OpTable;  // number -> tool
using tiletest::ItemCentre;
using tiletest::MakeOps;
using tiletest::PlayMoves;
using tiletest::QuickClickTile;

class TileClicks : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    qvi_SetSilent(0);
    ResetUndoManager();
    ResetOpTileModel();
    ResetTileDropTracking();
    // Every operation's tool is a tool of the part, whatever an earlier test left installed.
    OpServiceHooks tools;
    tools.getToolStatus = [](int32_t tool) { return tool > 0 ? 2 : 0; };
    SetOpServiceHooks(tools);
    // Nothing an earlier test wired answers the drag or the lists here.
    SetTileDragHooks(TileDragHooks{});
    SetTileListHooks(TileListHooks{});
    SetUndoRefreshHooks(UndoRefreshHooks{});
    // The synchronised move times its flows with the sync chart's item list, as at start-up.
    SyncMoverHooks mover;
    mover.buildSyncList = BuildSyncPlacementList;
    SetSyncMoverHooks(mover);
    // Scrolling reaches the record, as the shell's wiring makes it.
    TileListReach reach;
    reach.state = [](int32_t w, TileListState* out) {
      const TileList& l = GetTileList(w);
      *out = TileListState{l.count, l.firstVisible, l.pageSize};
      return true;
    };
    reach.setFirstVisible = [](int32_t w, int16_t first) { GetTileList(w).firstVisible = first; };
    SetTileListReach(reach);
    const std::string part = root_ + "clicks.kvx";
    createresfile(part.c_str());
    refnums.docRefNum = openresfile(part.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    tiletest::PlayNext({});
    ForgetLastClick();
    SetEventSourcePump(PlayMoves);
    // Window 3 at (100, 100): arrows as items 1 and 2, five rows from index 1 as items 3 to 7.
    OpenDialog(3, 10, Rect{100, 100, 300, 300});
    ResetTileListRecords();
    tiletest::LayOutTileRows(3, 5);
    kvtest::SetTestItemRect(3, 1, Rect{0, 0, 12, 60});
    kvtest::SetTestItemRect(3, 2, Rect{190, 0, 202, 60});
  }
  void TearDown() override {
    SetSyncMoverHooks(SyncMoverHooks{});
    SetEventSourcePump(nullptr);
    SetTileListReach(TileListReach{});
    SetMouseState(Point{0, 0}, false);
    CommitUndoStates();
    ResetUndoManager();
    SetOpServiceHooks(OpServiceHooks{});
    DisposeOpList();
    ResetPathTables();
    ResetOpTileModel();
    ResetTileListRecords();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    ShellWindowTest::TearDown();
  }
  static Table Live() { return tiletest::LiveOps(); }
  static std::set<int16_t> Selected() { return tiletest::SelectedOps(); }
  static Point At(int16_t item) { return ItemCentre(3, item); }
  // A press on the item, the mouse moving to the release item.
  static void Click(int16_t item, int16_t releaseItem, uint16_t modifiers) {
    tiletest::ClickTile(OpTileClick, 3, item, releaseItem, modifiers);
  }
};

TEST_F(TileClicks, ClicksSelectAndDragsMoveTheSelectedOperations) {
  using Step = tiletest::ClickStep;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Table after;
    std::set<int16_t> selected;
    int16_t current;
  };
  const Table ops = {{1, 10}, {2, 20}, {3, 30}};
  const std::vector<Case> cases = {
      {"a click selects one", {{4, 4, 0}}, ops, {2}, 2},
      {"shift extends from the anchor", {{3, 3, 0}, {5, 5, shiftKey}}, ops, {1, 2, 3}, 1},
      {"a plain click in a selection keeps that tile alone",
       {{3, 3, 0}, {5, 5, shiftKey}, {4, 4, 0}}, ops, {2}, 2},
      {"two selected dragged to the empty row after the last",
       {{3, 3, 0}, {4, 4, shiftKey}, {3, 6, 0}}, {{3, 30}, {4, 10}, {5, 20}}, {4, 5}, 4},
      {"a drop on an unselected operation moves nothing",
       {{3, 3, 0}, {3, 5, 0}}, ops, {1}, 1},
      {"a click on an empty row clears the selection", {{3, 3, 0}, {7, 7, 0}}, ops, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    ResetUndoManager();
    GetTileList(3).firstVisible = 1;
    MakeOps(ops);
    for (const Step& s : c.steps) Click(s.item, s.release, s.modifiers);
    EXPECT_EQ(Live(), c.after);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(GetCurrentOp(), c.current);
    EXPECT_EQ(GetTileList(3).firstVisible, 1) << "every drop row was in view";
    if (c.after != ops) {
      UndoLastStep();
      EXPECT_EQ(Live(), ops) << "one undo step";
    }
  }
}

// Every click in the operation list tells selection row 3, with the list's number 2, inside the
// dialog flag; a click that only moves the selection along tells it once.
std::vector<std::string> gSelectionRows;
void OpListSelection(void* data, int32_t) {
  gSelectionRows.push_back(std::to_string(data ? *static_cast<const int32_t*>(data) : -1) +
                           (bInWinDialog ? " in dialog" : ""));
}

TEST_F(TileClicks, AClickInTheOperationListRaisesSelectionRowThree) {
  MakeOps({{1, 10}, {2, 20}});
  gSelectionRows.clear();
  ASSERT_EQ(qv_SetSelectionCallBack(3, &OpListSelection), 0);
  ASSERT_EQ(qv_SetSelectionCallBack(3, &OpListSelection), 0);  // once in the row
  Click(3, 3, 0);
  Click(6, 6, 0);  // an empty row: the selection is cleared
  EXPECT_EQ(gSelectionRows, (std::vector<std::string>{"2 in dialog", "2 in dialog"}));
  EXPECT_FALSE(bInWinDialog);
  qv_ClearSelectionCallBack(3, &OpListSelection);
}

TEST_F(TileClicks, AClickOnAnEmptyRowPutsTheInsertionMarkThere) {
  MakeOps({{1, 10}, {2, 20}});
  Click(6, 6, 0);
  EXPECT_EQ(GetOpListInsertionMark().mode, 2) << "on the empty slot itself";
  EXPECT_EQ(GetOpListInsertionMark().position, 4);
}

TEST_F(TileClicks, AShiftDoubleClickOnAnEmptyRowClosesTheGap) {
  MakeOps({{1, 10}, {3, 30}, {4, 40}});
  SetOpTileFlags(4, kOpTileSelected);
  SetOpListInsertion(1, 4);
  auto press = [](int16_t item, uint16_t modifiers, uint32_t when) {
    QuickClickTile(OpTileClick, 3, item, modifiers, when);
  };
  press(4, shiftKey, 100);  // row 2, empty: a single click changes nothing
  EXPECT_EQ(Live(), (Table{{1, 10}, {3, 30}, {4, 40}}));
  press(4, shiftKey, 105);
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 30}, {3, 40}}));
  EXPECT_EQ(Selected(), (std::set<int16_t>{3}));
  EXPECT_EQ(GetCurrentOp(), 3);
  EXPECT_EQ(GetOpListInsertionMark().position, 3) << "the mark moves up with its tiles";
  // A plain double click on an empty row closes nothing.
  press(7, 0, 200);  // row 5
  press(7, 0, 205);
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 30}, {3, 40}}));
  UndoLastStep();
  EXPECT_EQ(Live(), (Table{{1, 10}, {3, 30}, {4, 40}}));
}

TEST_F(TileClicks, AShiftDoubleClickOnATileOpensAnEmptyRowBeforeIt) {
  MakeOps({{1, 10}, {2, 20}, {3, 30}});
  auto press = [](int16_t item, uint16_t modifiers, uint32_t when) {
    QuickClickTile(OpTileClick, 3, item, modifiers, when);
  };
  press(4, shiftKey, 100);  // row 2, operation 2
  press(4, shiftKey, 105);
  EXPECT_EQ(Live(), (Table{{1, 10}, {3, 20}, {4, 30}}));
  EXPECT_EQ(Selected().count(2), 0u) << "the new empty row is not selected";
  UndoLastStep();
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 20}, {3, 30}})) << "one undo step";
  // A plain double click on a tile opens nothing new in the list.
  press(4, 0, 200);
  press(4, 0, 205);
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 20}, {3, 30}}));
}

TEST_F(TileClicks, TheOptionKeyDragsTheSynchronisedOperationAlong) {
  MakeOps({{1, 10}, {2, 20}, {3, 30}});
  SetOpSync(1, 0, 5);
  SetOpSync(3, 1, 5);
  Click(3, 3, 0);
  Click(3, 7, optionKey);  // to the empty row of index 5: after 20, the last one not dragged
  EXPECT_EQ(Live(), (Table{{1, 20}, {2, 10}, {3, 30}}));
  EXPECT_EQ(Selected(), (std::set<int16_t>{2}));
}

std::vector<std::pair<int16_t, bool>> gMenus;  // window, selection flag
std::vector<std::pair<int32_t, int32_t>> gTold;  // action, index of list code 2

TEST_F(TileClicks, AControlClickSelectsTheOperationAndRunsTheListsContextMenu) {
  MakeOps({{1, 10}, {2, 20}, {3, 30}});
  gMenus.clear();
  ProcessTileHooks hooks;
  hooks.contextMenu = [](Point, int16_t window, bool selection) { gMenus.emplace_back(window, selection); };
  SetProcessTileHooks(hooks);
  Click(4, 4, controlKey);
  EXPECT_EQ(Selected(), (std::set<int16_t>{2}));
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 20}, {3, 30}})) << "a context click drags nothing";
  // With a selection modifier while an operation is selected: the menu at once, for the
  // selection, which stays as it is.
  Click(5, 5, controlKey | shiftKey);
  EXPECT_EQ(Selected(), (std::set<int16_t>{2}));
  // On an empty row the list's menu runs too.
  Click(7, 7, controlKey);
  EXPECT_EQ(gMenus, (std::vector<std::pair<int16_t, bool>>{{3, false}, {3, true}, {3, false}}));
  // A custom operation's callback that answers the click takes it: no menu.
  gMenus.clear();
  ASSERT_TRUE(CustomOpEventCallbacks::Register("", 21, [](int32_t, int64_t) { return int32_t(1); }));
  Click(3, 3, controlKey);
  EXPECT_TRUE(gMenus.empty());
  EXPECT_EQ(Selected(), (std::set<int16_t>{1}));
  CustomOpEventCallbacks::ClearAll();
  SetProcessTileHooks(ProcessTileHooks{});
}

TEST_F(TileClicks, APlainDoubleClickOpensTheOperationsGroupAndClosesTheProcessDialogs) {
  MakeOps({{1, 10}, {2, 20}, {3, 30}});
  OpKindHooks kinds;
  kinds.isChildOp = [](int16_t op) { return int16_t(op == 3 ? 1 : 0); };
  SetOpKindHooks(kinds);
  gTold.clear();
  AddSelectionListener(
      [](int32_t code, int32_t action, int32_t index, int32_t, void*) {
        if (code == 2) gTold.emplace_back(action, index);
      },
      nullptr);
  for (int16_t w : {int16_t(69), int16_t(131)}) OpenDialog(w, 2, Rect{50, 400, 100, 500});
  auto press = [](int16_t item, uint32_t when) { QuickClickTile(OpTileClick, 3, item, 0, when); };
  press(5, 100);
  press(5, 105);  // the child operation 3 stands for its parent 1
  // The listeners hear of the opening (action 2) for the parent, and never for the child.
  EXPECT_NE(std::find(gTold.begin(), gTold.end(), std::pair<int32_t, int32_t>{2, 1}), gTold.end());
  EXPECT_EQ(std::find(gTold.begin(), gTold.end(), std::pair<int32_t, int32_t>{2, 3}), gTold.end());
  EXPECT_FALSE(IsOpen(69));
  EXPECT_FALSE(IsOpen(131));
  EXPECT_EQ(Live(), (Table{{1, 10}, {2, 20}, {3, 30}}));
  SetOpKindHooks(OpKindHooks{});
}

// A plain double click on an operation's tile, played by the event loop, opens the operation's own
// dialog (the operation data window, without the process dialog) after its group is loaded, and
// the palette buttons follow the group whether the program or a plug-in loaded it.
std::vector<std::pair<int16_t, bool>> gOperationWindows;  // operation, with the process dialog
int gPaletteRefreshes = 0;

TEST_F(TileClicks, APlainDoubleClickThroughTheQueueOpensTheOperationsDialogWithThePalettesUpToDate) {
  struct Case {
    const char* name;
    const char* customName;  // "" a standard operation
  };
  const Case cases[] = {
      {"a standard operation", ""},
      {"a custom operation whose plug-in loads the group itself", "acme.probe"},
  };
  WireWindowClicks();
  const WindowOpenerHooks savedOpeners = GetWindowOpenerHooks();
  WindowOpenerHooks openers = savedOpeners;
  openers.openOperationWindow = [](int16_t op, bool withProcess) { gOperationWindows.emplace_back(op, withProcess); };
  SetWindowOpenerHooks(openers);
  const UtilityWindowHooks savedUtility = GetUtilityWindowHooks();
  UtilityWindowHooks utility = savedUtility;
  utility.selectionRefresh = [] { ++gPaletteRefreshes; };
  SetUtilityWindowHooks(utility);
  OpServiceHooks services = GetOpServiceHooks();
  services.customTypeEvent = [](const char* name, int32_t event, int32_t, int32_t, int32_t* answer) {
    if (std::string(name) != "acme.probe") return false;
    if (answer) *answer = event == 0 ? 1 : 0;  // it loads the group
    return true;
  };
  SetOpServiceHooks(services);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    SetOpDataWindowOp(0);
    MakeOps({{1, 10}, {2, 20}});
    trOpInfo info{};
    GetOpInfo(&info, 2);
    info.setCustomName(c.customName);
    SetOpInfo(2, info);
    gOperationWindows.clear();
    gPaletteRefreshes = 0;
    ForgetLastClick();
    tiletest::PostQuickClick(3, At(4), 0, 100);
    ASSERT_TRUE(gOperationWindows.empty()) << "a single click opens nothing";
    gPaletteRefreshes = 0;
    tiletest::PostQuickClick(3, At(4), 0, 105);
    EXPECT_EQ(gOperationWindows, (std::vector<std::pair<int16_t, bool>>{{2, false}}));
    EXPECT_EQ(GetOpDataWindowOp(), 2) << "the operation is the one its dialog shows";
    EXPECT_EQ(gPaletteRefreshes, 1);
  }
  SetOpDataWindowOp(0);
  SetOpServiceHooks(OpServiceHooks{});
  SetUtilityWindowHooks(savedUtility);
  SetWindowOpenerHooks(savedOpeners);
  for (int16_t n = 3; n <= 5; ++n) RegisterWindowKeyHandler(n, KeyStage::kKeySlot, nullptr);
  ClearWindowClickRegistries();
}

// ---- The scroll arrows -----------------------------------------------------------------------

// The clock runs one tick per look at the input; the button stays down until gRelease.
uint32_t gNow = 0;
uint32_t gRelease = 0;
Point gHeldAt{};
uint32_t Now() { return gNow; }
void HoldTheButton(bool) {
  ++gNow;
  SetMouseState(gHeldAt, gNow < gRelease);
}

class ScrollArrows : public TileClicks {
 protected:
  void SetUp() override {
    TileClicks::SetUp();
    gNow = 1000;
    SetTickSource(Now);
    SetEventSourcePump(HoldTheButton);
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    SetTickSource(nullptr);
    TileClicks::TearDown();
  }
  // A press held for `ticks` at a point; the first index shown afterwards.
  static int16_t Hold(int16_t arrow, Point at, uint32_t ticks, int16_t first = 1) {
    TileList& l = GetTileList(3);
    l.firstVisible = first;
    gHeldAt = at;
    gRelease = gNow + ticks;
    SetMouseState(at, true);
    TrackScrollArrow(l, arrow);
    EXPECT_EQ(l.pressedArrow, -1);
    return l.firstVisible;
  }
};

TEST_F(ScrollArrows, AHeldArrowScrollsAfterTheDelayAndThenEveryTenTicks) {
  const Point down = At(2), up = At(1);
  const Point belowDown{int16_t(GetItemGlobalRect(3, 2).bottom + 5), down.h};
  const Point aboveUp{int16_t(GetItemGlobalRect(3, 1).top - 5), up.h};
  struct Case {
    const char* name;
    int16_t arrow;
    Point at;
    uint32_t ticks;
    int16_t first, firstAfter;
  };
  const std::vector<Case> cases = {
      {"a click scrolls one tile", 2, down, 1, 1, 2},
      {"held inside the delay: still one", 2, down, 12, 1, 2},
      {"held past the delay: one more", 2, down, 20, 1, 3},
      {"then one every ten ticks", 2, down, 43, 1, 5},
      {"up, held past the delay", 1, up, 20, 10, 8},
      {"up at the first tile: nothing", 1, up, 20, 1, 1},
      {"beyond the down arrow: a page", 2, belowDown, 1, 1, 6},
      {"beyond the up arrow, held: two pages", 1, aboveUp, 20, 20, 10},
      {"beside the list: nothing", 2, Point{int16_t(down.v - 60), int16_t(down.h + 200)}, 20, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hold(c.arrow, c.at, c.ticks, c.first), c.firstAfter);
  }
}

// In native mode the row a scroll brings into view is invalidated and the list drawn at once: once
// the arrow is let go, nothing of the list's content waits for the next update.
TEST_F(ScrollArrows, AfterTheReleaseNothingOfTheListWaitsForAnUpdate) {
  ZMKXSetNativeModeForTests(true);
  WindowPtr w = GetWindowOfNumber(3);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Hold(2, At(2), 1), 2);
  RgnHandle pending = NewRgn();
  GetWindowUpdateRgn(w, pending);
  EXPECT_TRUE(EmptyRgn(pending));
  DisposeRgn(pending);
  ZMKXSetNativeModeForTests(false);
}

TEST_F(ScrollArrows, TheKeysAndTheWheelScrollATileOrAPage) {
  struct Case {
    int16_t window;
    bool page, down;
    int16_t first, firstAfter;
  };
  const Case cases[] = {
      {3, false, true, 1, 2}, {3, false, false, 4, 3}, {3, false, false, 1, 1},
      {3, true, true, 1, 6},  {3, true, false, 12, 7}, {8, false, true, 1, 1},
  };
  for (const Case& c : cases) {
    TileList& l = GetTileList(3);
    l.firstVisible = c.first;
    ScrollTileListBy(c.window, c.page, c.down);
    EXPECT_EQ(l.firstVisible, c.firstAfter) << "window " << c.window << " page " << c.page << " down " << c.down
                                            << " from " << c.first;
  }
}

// The keys reach the list in front through the event queue and the shell's key commands.
TEST_F(ScrollArrows, TheArrowAndPageKeysScrollTheListInFront) {
  WireWindowClicks();
  SelectWindow(GetWindowOfNumber(3));
  ASSERT_EQ(GetWindowNumber(FrontWindow()), 3);
  struct Case {
    const char* what;
    intptr_t message;
    uint16_t modifiers;
    int16_t first, firstAfter;
  };
  const Case cases[] = {
      {"down arrow: one tile", 0x7D1F, 0, 1, 2},
      {"up arrow: one tile back", 0x7E1E, 0, 4, 3},
      {"up arrow at the top: nothing", 0x7E1E, 0, 1, 1},
      {"page down: a page", 0x790C, 0, 1, 6},
      {"page up: a page back", 0x740B, 0, 12, 7},
      {"another key: nothing", 0x0061, 0, 4, 4},
      {"control with the down arrow: not the list's", 0x7D1F, controlKey, 4, 4},
  };
  SetEventSourcePump(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetTileList(3).firstVisible = c.first;
    EventRecord e{};
    e.what = keyDown;
    e.message = c.message;
    e.modifiers = c.modifiers;
    e.where = At(5);
    ASSERT_EQ(PostEventRecord(e), noErr);
    EventRecord pending{};
    for (int i = 0; i < 16 && EventAvail(everyEvent, &pending); ++i) RunEventLoopOnce();
    EXPECT_EQ(GetTileList(3).firstVisible, c.firstAfter);
  }
  for (int16_t n = 3; n <= 5; ++n) RegisterWindowKeyHandler(n, KeyStage::kKeySlot, nullptr);
  ClearWindowClickRegistries();
}

// The shift slides the rows a pixel a step: rows painted in two colours show one tile lower.
uint32_t gPresented = 0;
bool CountPresent() {
  ++gPresented;
  return true;
}

TEST_F(ScrollArrows, TheShiftSlidesTheRowsOneTileAPixelATick) {
  WindowPtr w = GetWindowOfNumber(3);
  TileList& l = GetTileList(3);
  auto paint = [&] {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    const RGBColor red{0xFFFF, 0, 0}, green{0, 0xFFFF, 0};
    Rect r{};
    ASSERT_TRUE(TKGetItemRect(3, 3, &r));
    RGBForeColor(&red);
    PaintRect(&r);
    ASSERT_TRUE(TKGetItemRect(3, 4, &r));
    RGBForeColor(&green);
    PaintRect(&r);
    SetPort(saved);
  };
  auto pixel = [&](int16_t v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    RGBColor c{};
    GetCPixel(30, v, &c);
    SetPort(saved);
    return (c.red >> 8) * 0x10000 + (c.green >> 8) * 0x100 + (c.blue >> 8);
  };
  const Rect rows = VisibleRowsRect(l, 1, 2);
  EXPECT_EQ(rows.top, 19);
  EXPECT_EQ(rows.bottom, 85);
  struct Case {
    const char* what;
    bool up, oneStep, paced;
    int32_t at24, at58;  // the pixels in row 1 and row 2 after the shift
    uint32_t ticks, presented;
  };
  const Case cases[] = {
      {"an insertion, paced", false, false, true, 0xFFFFFF, 0xFF0000, 33, 34},
      {"an insertion, not paced", false, false, false, 0xFFFFFF, 0xFF0000, 0, 0},
      {"in one step", false, true, true, 0xFFFFFF, 0xFF0000, 0, 1},
      {"a removal", true, false, false, 0x00FF00, 0xFFFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paint();
    ASSERT_EQ(pixel(24), 0xFF0000);
    ASSERT_EQ(pixel(58), 0x00FF00);
    gPresented = 0;
    SetTileAnimationPresenter(c.paced ? CountPresent : nullptr);
    // The clock moves only when it is read: every pixel step waits for one tick.
    gNow = 5000;
    SetTickSource([] { return gNow++; });
    const uint32_t before = gNow;
    AnimateTileScroll(l, rows, c.up, c.oneStep);
    const uint32_t reads = gNow - before;
    SetTickSource(Now);
    SetTileAnimationPresenter(nullptr);
    EXPECT_EQ(pixel(24), c.at24);
    EXPECT_EQ(pixel(58), c.at58);
    EXPECT_EQ(gPresented, c.presented);
    // One read to start, then two for each step that waits: the wait sees the next tick, which
    // the step after it starts from.
    EXPECT_EQ(reads, c.ticks == 0 ? 1u : 1u + 2u * c.ticks);
  }
}

// A move slides the rows it pushes on when the rows it lands on hold tiles that are not moving;
// landing on free rows only redraws them.
TEST_F(TileClicks, AMoveSlidesTheRowsOnlyWhenItPushesTilesThatStay) {
  struct Case {
    const char* what;
    Table before, after;
    bool slides;
  };
  const Case cases[] = {
      {"onto a free row followed by an operation that stays", {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {6, 60}},
       {{3, 30}, {4, 40}, {5, 10}, {6, 20}, {7, 60}}, true},
      {"onto free rows", {{1, 10}, {2, 20}, {3, 30}}, {{3, 30}, {5, 10}, {6, 20}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    ResetUndoManager();
    GetTileList(3).firstVisible = 1;
    MakeOps(c.before);
    Click(3, 3, 0);
    Click(4, 4, shiftKey);
    gPresented = 0;
    SetTileAnimationPresenter(CountPresent);
    gNow = 5000;
    SetTickSource([] { return gNow++; });
    Click(3, 7, 0);  // the two selected dragged to row 5
    SetTickSource(nullptr);
    SetTileAnimationPresenter(nullptr);
    EXPECT_EQ(Live(), c.after);
    EXPECT_EQ(gPresented > 0, c.slides) << gPresented << " steps shown";
  }
}

TEST_F(ScrollArrows, ARecordingJournalGetsOneScrollLine) {
  std::filesystem::create_directories(program_ + "Scripts");
  SetAutoTraceModeForTest(1);
  SetJournalPath("Scripts/arrows.txt");
  ASSERT_EQ(StartJournal(true), 0);
  EXPECT_EQ(Hold(2, At(2), 20), 3);
  StopJournal();
  SetAutoTraceModeForTest(-1);
  std::ifstream in(program_ + "Scripts/arrows.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t lines = 0;
  for (size_t at = text.find("SCROLL_LIST"); at != std::string::npos; at = text.find("SCROLL_LIST", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << text;
  EXPECT_NE(text.find("SCROLL_LIST\t3\t3\n"), std::string::npos) << text;
}

}  // namespace
