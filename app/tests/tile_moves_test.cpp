// Moving tiles in the operation and process lists over real tables: gaps, inserted and removed
// empty rows, moves of the selected tiles and the synchronised move, each one undo step.
#include "app/tile_moves.h"
#include "document/sync_mover.h"
#include "ui/syncchart/sync_item_list.h"

#include "app/tile_titles.h"

#include "app/tests/shell_window_fixture.h"
#include "app/tests/tile_click_support.h"
#include "app/undo_hooks.h"
#include "app_test_support.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "pathdata/store/path_tables.h"
#include "platform/events.h"
#include "platform/resource_records.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolpaths/holes/hole_tables.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace apptest {
namespace {

// Number -> tool: the tool stands for the operation (or process) itself.
using Table = tiletest::OpTable;
using tiletest::LiveOps;
using tiletest::SelectedOps;

// Fixture on a real part file: the lists' own functions move tiles and the tests read the outcome
// back from the operation and process tables. Since a move changes numbers, each entry is
// recognised by its tool number, which travels with it.
class TileMovesTest : public AppTest {
 protected:
  // The undo manager is emptied before its state factories and hooks are installed, and the part
  // file must be open before the path and operation tables are loaded. Both tile list records then
  // get the same scroll position, because the item numbers the tests pass depend on it.
  void SetUp() override {
    AppTest::SetUp();
    qvi_SetSilent(0);
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallUndoHooks();
    // Every operation's tool is a tool of the part, whatever an earlier test left installed.
    OpServiceHooks tools;
    // Any positive tool number reads as installed with status 2, so tables can use tools such as
    // 10 or 90 without creating them; zero or less reads as no tool.
    tools.getToolStatus = [](int32_t tool) { return tool > 0 ? 2 : 0; };
    SetOpServiceHooks(tools);
    // The synchronised move times its flows with the sync chart's item list, as at start-up.
    SyncMoverHooks mover;
    mover.buildSyncList = BuildSyncPlacementList;
    SetSyncMoverHooks(mover);
    createresfile((root_ + "part.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    DisposeProcessList();
    ClearProcessList();
    ResetOpTileModel();
    ResetTileListRecords();
    // Windows 3 and 5 are the operation and process lists. Items 3 to 12 show indexes 1 to 10, so
    // a tile's item is its index plus 2; items below 3 are not tiles.
    for (int32_t w : {3, 5}) {
      TileList& l = GetTileList(w);
      l.firstVisible = 1;
      l.firstItem = 3;
      l.pageSize = 10;
      l.lastItem = 12;
    }
  }
  // Hooks go back to defaults so that later tests don't inherit them, and pending undo states are
  // committed before the manager is emptied. The document reference becomes -1 because its file
  // has just been closed.
  void TearDown() override {
    SetSyncMoverHooks(SyncMoverHooks{});
    CommitUndoStates();
    ResetUndoManager();
    SetOpServiceHooks(OpServiceHooks{});
    DisposeOpList();
    DisposeProcessList();
    ResetPathTables();
    ResetOpTileModel();
    ResetTileListRecords();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    AppTest::TearDown();
  }

  static TileList& Ops() { return GetTileList(3); }
  static TileList& Processes() { return GetTileList(5); }
  // Row r's tile item in a list scrolled to its first index.
  static int16_t Item(int16_t index) { return int16_t(index + 2); }

  // Occupancy and selection: a tool number per operation, the selected ones listed.
  static void MakeOps(const Table& ops, const std::set<int16_t>& selected) {
    tiletest::MakeOps(ops);
    // Selection is set after the operations are made, since the flag belongs to an existing
    // operation.
    for (int16_t op : selected) SetOpTileFlags(op, kOpTileSelected);
  }
  // Status 2 is what makes a slot count as occupied: LiveProcesses leaves out slots whose status
  // is 0.
  static void MakeProcesses(const Table& processes) {
    for (const auto& [n, tool] : processes) {
      NewProcessSlot(n);
      SetProcessStatus(n, 2);
      SetProcessTool(n, tool);
    }
  }
  // Walks the whole number range, not just the visible rows, so a process that landed in an
  // unexpected slot shows up in the comparison too.
  static Table LiveProcesses() {
    Table t;
    for (int16_t n = 1; n <= kMaxProcesses; ++n)
      if (GetProcessStatus(n) != 0) t[n] = GetProcessTool(n);
    return t;
  }
};

// Each row moves the selection once and checks numbers, selection, current operation and undo
// together. The dragged tile normally lands on the drop row, with selected tiles before it on the
// rows just above and those after it just below, unless an unselected tile is in the way.
TEST_F(TileMovesTest, SelectedOperationsLandTogetherInTheirOrder) {
  struct Case {
    const char* name;
    Table ops;
    std::set<int16_t> selected;
    int16_t from, to;  // indexes of the dragged tile and the drop row
    bool force, moved;
    Table after;
    std::set<int16_t> selectedAfter;
    int16_t current;  // the current operation before; after: its tile's new number
    int16_t currentAfter;
  };
  // Dragging 3 to 8 with 2 and 3 selected gives 7 and 8, as one selected tile precedes the dragged
  // one. Dragging 8 to 5 with 2 and 8 selected can't start at 4, which holds unselected 40, so the
  // pair takes 5 and 6 and 60 is pushed from 6 to 7. Forcing 1 onto 3 pushes 30 to 4.
  const std::vector<Case> cases = {
      {"three onto an empty slot after them", {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}, {1, 2, 3},
       1, 8, false, true, {{4, 40}, {5, 50}, {8, 10}, {9, 20}, {10, 30}}, {8, 9, 10}, 2, 9},
      {"three onto an empty slot before them", {{1, 10}, {5, 50}, {7, 70}, {9, 90}}, {5, 7, 9},
       5, 2, false, true, {{1, 10}, {2, 50}, {3, 70}, {4, 90}}, {2, 3, 4}, 9, 4},
      {"the tiles before the dragged one take the rows before the drop row",
       {{1, 10}, {2, 20}, {3, 30}, {4, 40}}, {2, 3}, 3, 8, false, true,
       {{1, 10}, {4, 40}, {7, 20}, {8, 30}}, {7, 8}, 1, 1},
      {"around the drop row, pushing the tiles in the way",
       {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {6, 60}, {8, 80}}, {2, 8}, 8, 5, false, true,
       {{1, 10}, {3, 30}, {4, 40}, {5, 20}, {6, 80}, {7, 60}}, {5, 6}, 6, 7},
      {"onto an unselected operation", {{1, 10}, {2, 20}, {3, 30}}, {1}, 1, 3, false, false,
       {{1, 10}, {2, 20}, {3, 30}}, {1}, 1, 1},
      {"onto an unselected operation, forced", {{1, 10}, {2, 20}, {3, 30}}, {1}, 1, 3, true, true,
       {{2, 20}, {3, 10}, {4, 30}}, {3}, 1, 3},
      {"onto itself", {{1, 10}, {2, 20}}, {2}, 2, 2, false, false, {{1, 10}, {2, 20}}, {2}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    // Emptied for each case, so CanUndo below answers for this case's move alone.
    ResetUndoManager();
    MakeOps(c.ops, c.selected);
    SetCurrentOp(c.current);
    EXPECT_EQ(MoveSelectedTiles(Ops(), Ops(), Item(c.from), Item(c.to), c.force), c.moved);
    EXPECT_EQ(LiveOps(), c.after);
    EXPECT_EQ(SelectedOps(), c.selectedAfter);
    EXPECT_EQ(GetCurrentOp(), c.currentAfter);
    // A refused move must leave no undo step behind, or the user would undo something that never
    // happened.
    EXPECT_EQ(CanUndo(), c.moved);
    if (c.moved) {
      // A single undo has to bring back every number, those of the pushed tiles included.
      UndoLastStep();
      EXPECT_EQ(LiveOps(), c.ops);
    }
  }
}

TEST_F(TileMovesTest, ADropRowBeyondTheTableMovesNothing) {
  MakeOps({{1, 10}, {2, 20}}, {1});
  TileList copy = Ops();
  // Scrolling a copy leaves the registered list record as it was. Item 9 is six rows below first
  // item 3, so its index is kMaxOps - 2 + 6, which is past the last slot; forcing the move must
  // not get round that limit.
  copy.firstVisible = int16_t(kMaxOps - 2);
  for (bool force : {false, true}) {
    EXPECT_FALSE(MoveSelectedTiles(Ops(), copy, Item(1), 9, force));  // index kMaxOps + 4
    EXPECT_FALSE(MoveSelectedTiles(Ops(), Ops(), Item(1), 2, force));  // an arrow, not a tile
  }
  EXPECT_EQ(LiveOps(), (Table{{1, 10}, {2, 20}}));
  EXPECT_FALSE(CanUndo());
}

TEST_F(TileMovesTest, OpeningAGapStopsAtTheFirstEmptySlot) {
  MakeOps({{2, 20}, {3, 30}, {4, 40}, {6, 60}}, {3});
  SetCurrentOp(3);
  // Slot 5 is empty, so 4 moves into it, 3 into 4 and 2 into 3, while 6 keeps its number. The
  // selection and the current operation, both on 3, follow their tile to 4.
  EXPECT_TRUE(OpenGapAt(Ops(), 2, false));
  EXPECT_EQ(LiveOps(), (Table{{3, 20}, {4, 30}, {5, 40}, {6, 60}}));
  EXPECT_EQ(SelectedOps(), (std::set<int16_t>{4}));
  EXPECT_EQ(GetCurrentOp(), 4);
  EXPECT_TRUE(OpenGapAt(Ops(), 1, false));  // slot 1 is empty: nothing to shift
  EXPECT_EQ(LiveOps(), (Table{{3, 20}, {4, 30}, {5, 40}, {6, 60}}));
}

TEST_F(TileMovesTest, InsertingAnEmptyTileIsOneUndoStepAndMovesTheMark) {
  // The process list: 99 slots, so a full table is small enough to build.
  Table full;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) full[n] = int16_t(n + 100);
  MakeProcesses(full);
  // With all slots taken the last tile would have nowhere to go, so the insertion is refused
  // before anything moves or an undo step is recorded.
  EXPECT_FALSE(InsertEmptyTile(Processes(), 3));
  EXPECT_EQ(LiveProcesses(), full);
  EXPECT_FALSE(CanUndo());

  MakeOps({{1, 10}, {2, 20}, {3, 30}, {5, 50}}, {2});
  // The insertion mark sits at position 3, behind the row inserted at 2, so it has to move to 4
  // with the tiles around it.
  SetOpListInsertion(1, 3);
  // Unlike OpenGapAt, this doesn't let the first empty slot absorb the shift: 50 goes from 5 to 6
  // although 4 was free.
  EXPECT_TRUE(InsertEmptyTile(Ops(), 2));
  // Every tile from 2 up to the highest empty slot moves one on, the gap at 4 with them.
  EXPECT_EQ(LiveOps(), (Table{{1, 10}, {3, 20}, {4, 30}, {6, 50}}));
  EXPECT_EQ(SelectedOps(), (std::set<int16_t>{3}));
  EXPECT_EQ(GetOpListInsertionMark().position, 4);
  UndoLastStep();
  EXPECT_EQ(LiveOps(), (Table{{1, 10}, {2, 20}, {3, 30}, {5, 50}}));
}

TEST_F(TileMovesTest, RemovingAnEmptyRowClosesTheGap) {
  MakeOps({{1, 10}, {2, 20}, {4, 40}, {5, 50}, {7, 70}}, {5});
  SetOpListInsertion(1, 5);
  EXPECT_FALSE(RemoveEmptyTileRow(Ops(), 2));  // not empty
  EXPECT_FALSE(RemoveEmptyTileRow(Ops(), 9));  // nothing after it
  EXPECT_FALSE(CanUndo());
  // Everything after row 3 moves up by one, so 4, 5 and 7 become 3, 4 and 6. The later gap
  // survives, now at 5, and both the selection and the mark go from 5 to 4.
  EXPECT_TRUE(RemoveEmptyTileRow(Ops(), 3));
  EXPECT_EQ(LiveOps(), (Table{{1, 10}, {2, 20}, {3, 40}, {4, 50}, {6, 70}}));
  EXPECT_EQ(SelectedOps(), (std::set<int16_t>{4}));
  EXPECT_EQ(GetOpListInsertionMark().position, 4);
  UndoLastStep();
  EXPECT_EQ(LiveOps(), (Table{{1, 10}, {2, 20}, {4, 40}, {5, 50}, {7, 70}}));
}

TEST_F(TileMovesTest, ProcessTilesMoveWithTheirSelection) {
  MakeProcesses({{1, 11}, {2, 12}, {4, 14}});
  SetProcessFlag(1, kTileSelected);
  SetProcessFlag(4, kTileSelected);
  SetCurrentProcess(4);
  // Process 1 is selected ahead of the dragged 4, so the pair takes 5 and 6 and tool 14 lands on
  // the drop row. Unselected 2 stays, and the current process follows its tile from 4 to 6.
  EXPECT_TRUE(MoveSelectedTiles(Processes(), Processes(), Item(4), Item(6), false));
  EXPECT_EQ(LiveProcesses(), (Table{{2, 12}, {5, 11}, {6, 14}}));
  EXPECT_EQ(GetProcessFlag(5) & kTileSelected, kTileSelected);
  EXPECT_EQ(GetProcessFlag(6) & kTileSelected, kTileSelected);
  EXPECT_EQ(GetCurrentProcess(), 6);
  UndoLastStep();
  EXPECT_EQ(LiveProcesses(), (Table{{1, 11}, {2, 12}, {4, 14}}));
}

TEST_F(TileMovesTest, TheOptionKeyMovesSynchronisedOperationsAsOneBlock) {
  struct Case {
    const char* name;
    uint16_t modifiers;
    bool noUndo, sync;
    int16_t to;
    bool moved;
    Table after;
    std::set<int16_t> selectedAfter;
  };
  // 2 is selected; 5 shares its sync id in slot 4, 6 in slot 2 (not binding). The machine runs
  // one flow: the group lands, in its order, where it was dropped, after 60, the operations in
  // between closing up behind it.
  const Table ops = {{1, 10}, {2, 20}, {3, 30}, {5, 50}, {6, 60}};
  // In the block move 2 and 5 leave their places, so 30 closes up by one to 2 and 60 by two to 4;
  // 20 and 50 then follow at 5 and 6 instead of at row 8. Only 20 was selected, so only 5 is
  // selected afterwards: the partner moves without joining the selection.
  const std::vector<Case> cases = {
      {"option alone", optionKey, false, false, 8, true,
       {{1, 10}, {2, 30}, {4, 60}, {5, 20}, {6, 50}}, {5}},
      {"option with command: a plain move", uint16_t(optionKey | cmdKey), false, false, 8, true,
       {{1, 10}, {3, 30}, {5, 50}, {6, 60}, {8, 20}}, {8}},
      {"no modifier: a plain move", 0, false, false, 8, true,
       {{1, 10}, {3, 30}, {5, 50}, {6, 60}, {8, 20}}, {8}},
      {"a block onto a taken number is put back", optionKey, false, false, 5, false, ops, {2}},
      {"without undo the sync flag decides", 0, true, true, 8, true,
       {{1, 10}, {2, 30}, {4, 60}, {5, 20}, {6, 50}}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    ResetUndoManager();
    MakeOps(ops, {2});
    // The second argument is the sync slot and the third the shared id. All three operations carry
    // id 7, so the slot alone decides that 5 goes along and 6 doesn't.
    SetOpSync(2, 0, 7);
    SetOpSync(5, 4, 7);
    SetOpSync(6, 2, 7);
    EXPECT_EQ(MoveOpTiles(Ops(), Item(2), Item(c.to), false, c.sync, c.noUndo, c.modifiers), c.moved);
    EXPECT_EQ(LiveOps(), c.after);
    EXPECT_EQ(SelectedOps(), c.selectedAfter);
    // Nothing may be undoable after a move made without undo, nor after a block that was put back.
    if (c.noUndo || !c.moved) {
      EXPECT_FALSE(CanUndo());
    } else {
      UndoLastStep();
      EXPECT_EQ(LiveOps(), ops);
      // Nothing is left after one undo, so the block move was a single step and not one per
      // operation.
      EXPECT_FALSE(CanUndo());
    }
  }
}

// The process list's refresh (here after a move of its tiles) shows the groups that list a
// selected hole feature; a part without hole features leaves the hole display alone.
int gShowHolesAsked = 0;

TEST_F(TileMovesTest, TheProcessListRefreshShowsTheGroupsOfSelectedHoleFeatures) {
  // The hooks are global, so the ones found here are put back at the end.
  const HoleDisplayHooks saved = GetHoleDisplayHooks();
  HoleDisplayHooks counting;
  counting.showHoleFeatures = [] { ++gShowHolesAsked; };
  SetHoleDisplayHooks(counting);
  gShowHolesAsked = 0;
  ResetHoleTables();
  MakeProcesses({{1, 11}});
  SetProcessFlag(1, kTileSelected);
  SetCurrentProcess(1);
  EXPECT_TRUE(MoveSelectedTiles(Processes(), Processes(), Item(1), Item(3), false));
  EXPECT_EQ(GetCurrentProcess(), 3);
  // The move did refresh the list, as the current process is now 3, but there is no hole feature
  // yet, so the display wasn't asked to redraw.
  EXPECT_EQ(gShowHolesAsked, 0);

  // Makes one hole feature with a single segment. The geometry key differs per circle, 22 for
  // circle 1 and 42 for circle 2, so the two features stay distinct.
  auto circleHole = [](int32_t circle) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    r->geoKey = circle * 20 + 2;
    r->segments.push_back(HoleSegment{1, 1, 0, 8, 8, 0, 10});
    return h;
  };
  const int32_t picked = circleHole(1), other = circleHole(2);
  int32_t withPicked = 0, withOther = 0;
  ASSERT_EQ(CreateHoleGroup("with picked", &withPicked), 0);
  ASSERT_EQ(CreateHoleGroup("with other", &withOther), 0);
  AddHolesToGroup(withPicked, &picked, 1);
  AddHolesToGroup(withOther, &other, 1);
  // Both groups start hidden, so a group shown later was shown by the refresh.
  for (int32_t g : {withPicked, withOther}) SetHoleGroupShown(g, false);
  SetHoleSelected(picked, true);
  EXPECT_TRUE(MoveSelectedTiles(Processes(), Processes(), Item(3), Item(5), false));
  EXPECT_EQ(GetCurrentProcess(), 5);
  EXPECT_GT(gShowHolesAsked, 0);
  bool shown = false;
  GetHoleGroupShown(withPicked, &shown);
  EXPECT_TRUE(shown);
  GetHoleGroupShown(withOther, &shown);
  EXPECT_FALSE(shown);
  // Showing a group must not change which groups the hole belongs to.
  EXPECT_EQ(GetHoleRec(picked)->groups, std::vector<int32_t>{withPicked});
  ResetHoleTables();
  SetHoleDisplayHooks(saved);
}

// The process list's refresh titles the open dialog of the current process.
class ProcessTitles : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    qvi_SetSilent(0);
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallUndoHooks();
    createresfile((root_ + "part.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "part.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    DisposeProcessList();
    ClearProcessList();
    ResetTileListRecords();
    // The titles are put together from these lists. A kind counts from 0, so kind k takes entry k
    // + 1: mill kind 2 reads "Pocket" from list 330, lathe kind 2 "Thread" from list 331. List 50
    // supplies the leading word, "Process" or "Operation".
    MakeResFile(root_ + "titles.rsc",
                {{FourCC("STR#"), 50, StrList({"", "", "", "", "", "", "", "Process", "", "", "", "Operation"})},
                 {FourCC("STR#"), 330, StrList({"Drill", "Contour", "Pocket", "Thread", "Surface"})},
                 {FourCC("STR#"), 331, StrList({"Contour", "Rough", "Thread", "Drill", "Utility"})},
                 {FourCC("DLOG"), kShownDlog, ShownDialogRecord()},
                 {FourCC("DITL"), kShownDlog, EncodeDitl(DitlRecord{})}});
    strings_ = openresfile((root_ + "titles.rsc").c_str(), fsRdPerm);
    ASSERT_GT(strings_, 0);
    // The titles' lists are the language file's texts.
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = strings_;
    TileList& l = GetTileList(5);
    l.firstVisible = 1;
    l.firstItem = 3;
    l.pageSize = 10;
    l.lastItem = 12;
  }
  // The language reference is restored because the strings file it pointed to during the test is
  // closed here.
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    DisposeProcessList();
    ResetTileListRecords();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.lumStrRefNum = savedLanguage_;
    ShellWindowTest::TearDown();
  }
  int16_t savedLanguage_ = -1;
  // Lathe and mill kinds are separate numberings with separate setters, so the machine type
  // decides which one stores the kind.
  static void Make(int16_t n, int32_t machine, int32_t kind) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessMachineType(n, machine);
    if (machine == 1)
      SetLProcessType(n, kind, true);
    else
      SetProcessType(n, kind, true);
  }
  static std::string Title(int16_t window) {
    char title[256] = {};
    getwtitle(GetWindowOfNumber(window), title);
    return title;
  }
  int16_t strings_ = -1;
  static constexpr int16_t kShownDlog = 930;
  // The item list has the dialog's own number, which is how the empty DITL record made in SetUp is
  // found.
  static std::vector<uint8_t> ShownDialogRecord() {
    DlogRecord d;
    d.bounds = {100, 100, 300, 400};
    d.procID = movableDBoxProc;
    d.visible = true;
    d.itemsID = kShownDlog;
    d.title = "Shown";
    return EncodeDlog(d);
  }
};

// A plug-in's process window in slot 214: it keeps the titles it is given through its object.
class ShownProcessWindow : public CDlog {
 public:
  // The first number must equal kShownDlog, the dialog record in the titles file; the second is
  // the window slot that the refresh looks up.
  ShownProcessWindow() : CDlog(930, 214, false) {}
  // Records the text and then passes it on, so a test can check both that the object was called
  // and that the real window shows the title.
  void SetTitle(const char* text) override {
    titles.push_back(text ? text : "");
    CDlog::SetTitle(text);
  }
  std::vector<std::string> titles;
};

TEST_F(ProcessTitles, WithoutItsDialogALatheProcessTitlesTheShownProcessWindowThroughItsObject) {
  struct Case {
    int32_t machine, kind;
    int16_t ownDialog;  // opened for the case, 0 none
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, {"Process #4 Rough"}},
      {1, 4, 0, {"Process #4 Utility"}},
      {1, 2, 70, {}},  // its own dialog takes the title
      {0, 2, 0, {}},   // a mill process leaves the window alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << "/" << c.kind);
    DisposeProcessList();
    ClearProcessList();
    Make(4, c.machine, c.kind);
    auto* shown = new ShownProcessWindow;
    ASSERT_TRUE(shown->HasWindow());
    ASSERT_EQ(DialogObjectOf(214), shown);
    if (c.ownDialog) OpenDialog(c.ownDialog, 3);
    // The refresh is called directly with the process number, so no move or undo step is involved.
    GetTileList(5).refresh(4);
    EXPECT_EQ(shown->titles, c.titles);
    if (!c.titles.empty()) {
      EXPECT_EQ(Title(214), c.titles.back());
    }
    if (c.ownDialog) {
      EXPECT_EQ(Title(c.ownDialog), "Process #4 Thread");
    }
    // The object and the window table are cleared after each case, so the next one doesn't find
    // slot 214 or the process's own dialog still open.
    delete shown;
    ClearWindowTable();
  }
}

TEST_F(ProcessTitles, TheOperationListTitlesTheUtilityWindowForALatheUtilityOperation) {
  ASSERT_EQ(LoadPathTables(), noErr);
  ASSERT_TRUE(LoadOpList());
  for (int16_t op : {2, 3}) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(op == 2 ? 4 : 1);  // 2 a utility operation, 3 a roughing one
    SetOpInfo(op, info);
  }
  OpenDialog(208, 3);
  // A known title shows whether the refresh wrote one: the roughing operation 3 must leave it, the
  // utility operation 2 must replace it.
  setwtitle(GetWindowOfNumber(208), "old");
  SetCurrentOp(3);
  GetTileList(3).refresh(3);
  EXPECT_EQ(Title(208), "old");
  SetCurrentOp(2);
  GetTileList(3).refresh(2);
  EXPECT_EQ(Title(208), "Operation #2 Utility");
  // This fixture's TearDown disposes only the process list, so the test drops the current
  // operation, the operation list and the path tables itself.
  SetCurrentOp(0);
  DisposeOpList();
  ResetPathTables();
}

TEST_F(ProcessTitles, EachKindTitlesItsOwnDialog) {
  struct Case {
    int32_t machine, kind;
    int16_t window;
    const char* title;
  };
  // Each lathe kind listed has its own window, while the mill kinds share 131 and differ only in
  // the title's last word.
  const std::vector<Case> cases = {
      {1, 1, 69, "Process #4 Rough"},  {1, 2, 70, "Process #4 Thread"},
      {1, 3, 71, "Process #4 Drill"},  {1, 4, 208, "Process #4 Utility"},
      {0, 0, 131, "Process #4 Drill"}, {0, 2, 131, "Process #4 Pocket"},
      {0, 4, 131, "Process #4 Surface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DisposeProcessList();
    ClearProcessList();
    Make(4, c.machine, c.kind);
    OpenDialog(c.window, 3);
    // Without this the title check could pass on text the dialog already had when it opened.
    setwtitle(GetWindowOfNumber(c.window), "old");
    EXPECT_EQ(ProcessDialogWindow(4), c.window);
    RetitleProcessDialog(4);
    EXPECT_EQ(Title(c.window), c.title);
  }
  DisposeProcessList();
  ClearProcessList();
  Make(4, 1, 0);  // the lathe contour kind has a dialog of its own elsewhere
  EXPECT_EQ(ProcessDialogWindow(4), 0);
  EXPECT_EQ(ProcessDialogWindow(9), 0);  // no process
}

TEST_F(ProcessTitles, AMoveRetitlesTheDialogWithTheNewNumber) {
  Make(3, 1, 1);
  SetProcessFlag(3, kTileSelected);
  // The refresh after a move titles the dialog of the current process, so 3 has to be current for
  // window 69 to get its new number.
  SetCurrentProcess(3);
  OpenDialog(69, 3);
  EXPECT_TRUE(MoveSelectedTiles(GetTileList(5), GetTileList(5), 3 + 2, 6 + 2, false));
  EXPECT_EQ(GetCurrentProcess(), 6);
  EXPECT_EQ(Title(69), "Process #6 Rough");
}

}  // namespace
}  // namespace apptest
