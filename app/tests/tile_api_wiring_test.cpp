// The plug-ins' drive of the shell's three tile lists (tools window 4, processes 5, operations 3)
// with the shell's wiring: selection with and without bringing the list up, the first visible
// number and scrolling, opening a free number, moving entries and redrawing, each seen by a
// counting tile-event procedure of the plug-in kind.
#include "app/api_ops_wiring.h"
#include "app/shell_windows_wiring.h"
#include "app/tests/actions_palette_standin.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/ui/tile_api.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gEvents;
int& gToggles = kvtest::ActionsPaletteToggles();

int32_t CountEvent(qv_tile_event_ex* e, void*) {
  gEvents.push_back(std::to_string(e->list) + "," + std::to_string(e->action) + "," + std::to_string(e->number));
  return 1;
}
int32_t CountValue(qv_tile_event* e, void*) {
  gEvents.back() += "," + std::to_string(e->value);
  return 1;
}

// Operations move in these tests: a set of utility tools an earlier test left under a number
// would be overwritten unseen by the operation moved there.
void DropUtilityTools() {
  for (int16_t op = 0; op <= kMaxOps; ++op) DeleteOpUTools(op);
}

constexpr int16_t kRows = 8;
constexpr int32_t kWindow[3] = {4, 5, 3};
constexpr int32_t kLength[3] = {999, 99, 16000};

class TileApiWiring : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    ResetTileListRecords();
    ClearToolListFlags();
    DropUtilityTools();
    ClearSelectionListeners();
    WireShellWindows();
    WireApiOpCreation();
    // The statuses of tools come from the part's tool table (the fixture puts the hooks back).
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getToolStatus = &GetPartToolStatus;
    SetOpServiceHooks(ops);
    for (int32_t w : kWindow) GetTileList(w).pageSize = kRows;
    // Every operation that exists may be handled unless a test says otherwise; the run's switch
    // comes back as an earlier test left it.
    qv_GetHandleOnlyCompleteOps(&savedOnlyComplete_);
    qv_HandleOnlyCompleteOps(0);
    // The actions palette whose items 3 and 4 say which lists are up; the toggle is counted.
    palette_.Open();
    if (HasFatalFailure()) return;
    gEvents.clear();
    // Both kinds: the extended one starts each line, the plain one adds the value.
    ASSERT_EQ(qv_SetTileEventExCallback(CountEvent, nullptr), 0);
    ASSERT_EQ(qv_SetTileEventCallback(CountValue, nullptr), 0);
  }
  void TearDown() override {
    qv_HandleOnlyCompleteOps(savedOnlyComplete_);
    ClearSelectionListeners();
    palette_.Close();
    ClearWindowTable();
    SetTileListReach({});
    SetTileApiHooks({});
    ResetTileListRecords();
    for (int32_t t = 1; t < kToolTableEntries; ++t) SetToolStatus(t, 0);
    ClearToolListFlags();
    DropUtilityTools();
    QDShutdown();
    CreationTest::TearDown();
  }
  static bool Selected(int32_t type, int16_t n) {
    if (type == 0) return (GetToolListFlags(n) & 2) != 0;
    if (type == 1) return (GetProcessFlag(n) & 2) != 0;
    return IsOpTileSelected(n);
  }
  static int32_t First(int32_t type) { return GetTileList(kWindow[type]).firstVisible; }
  kvtest::ActionsPaletteStandIn palette_;
  uint8_t savedOnlyComplete_ = 0;
};

using Events = std::vector<std::string>;

TEST_F(TileApiWiring, SelectionOnEachListWithAndWithoutShowingIt) {
  SetToolStatus(5, 2);
  SetToolStatus(3, 2);  // the process's tool: a process is complete only with a complete tool
  MakeProcess(2);
  MakeOp(3, Info(0, 1), 5);
  gEvents.clear();  // what the making told
  // Quiet: tool 5 is selected, the hidden tool list stays hidden.
  ASSERT_EQ(qv_SetTileSelect(0, -5, 1), 0);
  EXPECT_TRUE(Selected(0, 5));
  EXPECT_EQ(gToggles, 0);
  EXPECT_EQ(GetCurToolFromSel(), 5);
  int32_t shown = -1;
  ASSERT_EQ(qv_TileListShown(0, &shown), 0);
  EXPECT_EQ(shown, 0);
  // Asked plainly, the process list comes up (with the operation list: one item).
  ASSERT_EQ(qv_SetTileSelect(1, 2, 1), 0);
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_SetTileSelect(2, 3, 1), 0);
  EXPECT_EQ(gToggles, 1);
  EXPECT_TRUE(Selected(1, 2));
  EXPECT_TRUE(Selected(2, 3));
  EXPECT_EQ(GetCurrentOp(), 3);
  EXPECT_EQ(gEvents, (Events{"0,0,5,1", "1,0,2,1", "2,0,3,1"}));

  int32_t selected = -1;
  for (auto [type, n] : {std::pair{0, 5}, {1, 2}, {2, 3}}) {
    ASSERT_EQ(qv_GetTileSelect(type, n, &selected), 0) << type;
    EXPECT_EQ(selected, 1) << type;
    ASSERT_EQ(qv_SetTileSelect(type, n, 0), 0) << type;
    EXPECT_FALSE(Selected(type, int16_t(n))) << type;
    ASSERT_EQ(qv_GetTileSelect(type, n, &selected), 0) << type;
    EXPECT_EQ(selected, 0) << type;
  }
  EXPECT_EQ(gEvents.size(), 6u);
  EXPECT_EQ(GetCurToolFromSel(), 0);
}

TEST_F(TileApiWiring, EntriesThatMayNotBeHandledAreRefusedAndNothingChanges) {
  SetToolStatus(5, 1);  // not complete
  MakeProcess(2);
  SetProcessStatus(2, 1);
  MakeOp(3, Info(0, 1), 5);
  SetOpStatus(3, 3);  // exists, not complete
  gEvents.clear();
  struct Case {
    int32_t type, number, result;
  } cases[] = {{0, 5, -2},   {0, 4, -2},  {0, 1000, -2}, {0, 0, -2},     {1, 2, -2}, {1, 100, -2},
               {2, 7, -2},   {2, 16001, -2}, {2, -16001, -2}, {3, 1, -1}, {-1, 1, -1}};
  int32_t selected = 7;
  for (const Case& c : cases) {
    EXPECT_EQ(qv_SetTileSelect(c.type, c.number, 1), c.result) << c.type << " " << c.number;
    EXPECT_EQ(qv_GetTileSelect(c.type, c.number, &selected), c.result) << c.type << " " << c.number;
  }
  EXPECT_EQ(selected, 7);
  EXPECT_FALSE(Selected(0, 5));
  EXPECT_FALSE(Selected(1, 2));
  EXPECT_TRUE(gEvents.empty());
  // An existing operation that is not complete may be handled unless only complete ones may.
  EXPECT_EQ(qv_SetTileSelect(2, -3, 1), 0);
  EXPECT_TRUE(Selected(2, 3));
  qv_HandleOnlyCompleteOps(1);
  EXPECT_EQ(qv_SetTileSelect(2, -3, 0), -2);
  EXPECT_TRUE(Selected(2, 3));
  EXPECT_EQ(qv_GetTileSelect(2, 3, &selected), -2);
}

TEST_F(TileApiWiring, GettingASelectionBringsUpOnlyTheProcessAndOperationLists) {
  SetToolStatus(5, 2);
  int32_t selected = -1;
  ASSERT_EQ(qv_GetTileSelect(0, 5, &selected), 0);
  EXPECT_EQ(gToggles, 0);
  EXPECT_EQ(qv_GetTileSelect(2, 9, &selected), -2);  // refused, but the list came up
  EXPECT_EQ(gToggles, 1);
  EXPECT_EQ(TKGetItemValue(kActionsPalWindow, 4), 1);
}

TEST_F(TileApiWiring, TheFirstVisibleNumberIsClampedAndScrollsAreReported) {
  for (int32_t type : {0, 1, 2}) {
    const int32_t last = kLength[type] - kRows + 1;
    const std::string t = std::to_string(type) + ",4,";
    gEvents.clear();
    ASSERT_EQ(qv_SetTileListStart(type, 0), 0);
    EXPECT_EQ(First(type), 1);
    ASSERT_EQ(qv_SetTileListStart(type, kLength[type] - 3), 0);
    EXPECT_EQ(First(type), last);
    ASSERT_EQ(qv_SetTileListStart(type, 20), 0);
    EXPECT_EQ(First(type), 20);
    int32_t v = -1;
    ASSERT_EQ(qv_GetTileListValue(type, 3, &v), 0);
    EXPECT_EQ(v, 22);
    ASSERT_EQ(qv_GetTileListSize(type, &v), 0);
    EXPECT_EQ(v, kRows);
    // With bit 1 a target among rows 20 to 27 stays; past them, or without the bit, it scrolls.
    ASSERT_EQ(qv_ScrollTileListEx(type, 23, 2), 0);
    EXPECT_EQ(First(type), 20);
    ASSERT_EQ(qv_ScrollTileListEx(type, 28, 3), 0);
    EXPECT_EQ(First(type), 28);
    ASSERT_EQ(qv_ScrollTileListEx(type, 30, 1), 0);
    EXPECT_EQ(First(type), 30);
    ASSERT_EQ(qv_ScrollTileList(type, -4), 0);
    EXPECT_EQ(First(type), 1);
    ASSERT_EQ(qv_ScrollTileList(type, kLength[type]), 0);
    EXPECT_EQ(First(type), last);
    EXPECT_EQ(gEvents, (Events{t + "0,1", t + std::to_string(kLength[type] - 3) + "," + std::to_string(last),
                               t + "20,20", t + "20,20", t + "28,28", t + "30,30", t + "-4,-4",
                               t + std::to_string(kLength[type]) + "," + std::to_string(kLength[type])}))
        << type;
  }
  for (int32_t bad : {3, -1}) {
    EXPECT_EQ(qv_SetTileListStart(bad, 4), -1);
    EXPECT_EQ(qv_ScrollTileListEx(bad, 4, 2), -1);
    EXPECT_EQ(qv_ScrollTileList(bad, 4), -1);
  }
  EXPECT_EQ(gEvents.size(), 8u);
}

TEST_F(TileApiWiring, InsertingOpensANumberOrFindsNoneFree) {
  // Tools 1 and 2 (told apart by their statuses), 998 and 999.
  SetToolStatus(1, 2);
  SetToolStatus(2, 3);
  SetToolStatus(998, 2);
  SetToolStatus(999, 2);
  for (int16_t p : {2, 3, 95, 96, 97, 98, 99}) MakeProcess(p, int16_t(p + 100));
  // An operation's status is its tool's.
  for (int32_t t : {11, 12, 13}) SetToolStatus(t, 2);
  MakeOp(1, Info(0, 1), 11);
  MakeOp(2, Info(0, 1), 12);
  MakeOp(16000, Info(0, 1), 13);

  // Full from the number to the end: nothing moves.
  EXPECT_EQ(qv_InsertTile(0, 998), -3);
  EXPECT_EQ(qv_InsertTile(1, 95), -3);
  EXPECT_EQ(qv_InsertTile(2, 16000), -3);
  EXPECT_EQ(GetToolTableStatus(999), 2);
  EXPECT_EQ(GetProcessTool(95), 195);
  EXPECT_EQ(GetOpTool(16000), 13);

  ASSERT_EQ(qv_InsertTile(0, 1), 0);
  EXPECT_EQ(GetToolTableStatus(1), 0);
  EXPECT_EQ(GetToolTableStatus(2), 2);
  EXPECT_EQ(GetToolTableStatus(3), 3);
  ASSERT_EQ(qv_InsertTile(1, 2), 0);
  EXPECT_EQ(GetProcessStatus(2), 0);
  EXPECT_EQ(GetProcessTool(3), 102);
  EXPECT_EQ(GetProcessTool(4), 103);
  ASSERT_EQ(qv_InsertTile(2, 1), 0);
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(GetOpTool(2), 11);
  EXPECT_EQ(GetOpTool(3), 12);
  EXPECT_EQ(GetOpTool(16000), 13);

  struct Case {
    int32_t type, number, result;
  } bad[] = {{0, 0, -2}, {0, 1000, -2}, {1, 100, -2}, {2, 16001, -2}, {3, 1, -1}};
  for (const Case& c : bad) EXPECT_EQ(qv_InsertTile(c.type, c.number), c.result) << c.type << " " << c.number;
}

TEST_F(TileApiWiring, MovingSelectsTheEntryAndMovesItAfterShowingTheList) {
  SetToolStatus(1, 3);
  for (int16_t p : {2, 5}) MakeProcess(p, int16_t(p + 100));
  for (int32_t t : {11, 12}) SetToolStatus(t, 2);
  MakeOp(1, Info(0, 1), 11);
  MakeOp(2, Info(0, 1), 12);
  gEvents.clear();

  ASSERT_EQ(qv_MoveTile(1, 2, 10, 0), 0);
  EXPECT_EQ(gToggles, 1);
  EXPECT_EQ(GetProcessStatus(2), 0);
  EXPECT_EQ(GetProcessTool(10), 102);
  EXPECT_EQ(GetProcessTool(5), 105);
  ASSERT_FALSE(gEvents.empty());
  EXPECT_EQ(gEvents.front(), "1,0,2,1");

  ASSERT_EQ(qv_MoveTile(2, 1, 6, 0), 0);
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(GetOpTool(6), 11);
  EXPECT_EQ(GetOpTool(2), 12);

  ASSERT_EQ(qv_MoveTile(0, 1, 4, 0), 0);
  EXPECT_EQ(gToggles, 2);  // the tool list came up too
  EXPECT_EQ(GetToolTableStatus(1), 0);
  EXPECT_EQ(GetToolTableStatus(4), 3);

  gEvents.clear();
  struct Case {
    int32_t type, from, to, result;
  } bad[] = {{1, 3, 4, -3}, {1, 0, 4, -2}, {1, 10, 100, -2}, {0, 2, 5, -3}, {2, 16001, 1, -2}, {3, 1, 2, -1}};
  for (const Case& c : bad) EXPECT_EQ(qv_MoveTile(c.type, c.from, c.to, 1), c.result) << c.type << " " << c.from;
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(GetProcessTool(10), 102);
}

TEST_F(TileApiWiring, RedrawingATileScrollsItIntoViewByTheLeastThatShowsIt) {
  for (int32_t type : {0, 1, 2}) {
    const std::string t = std::to_string(type) + ",4,";
    gEvents.clear();
    ASSERT_EQ(qv_RedrawTile(type, 50), 0);
    EXPECT_EQ(First(type), 43);  // the tile on the last row
    ASSERT_EQ(qv_RedrawTile(type, 45), 0);
    EXPECT_EQ(First(type), 43);  // shown already
    ASSERT_EQ(qv_RedrawTile(type, 10), 0);
    EXPECT_EQ(First(type), 10);  // on the first row
    EXPECT_EQ(gEvents, (Events{t + "43,43", t + "10,10"})) << type;
    EXPECT_EQ(qv_RedrawTile(type, 0), -2);
    EXPECT_EQ(qv_RedrawTile(type, kLength[type] + 1), -2);
    EXPECT_EQ(qv_RedrawTile(type, kLength[type]), 0);
    EXPECT_EQ(qv_RedrawTiles(type), 0);
  }
  EXPECT_EQ(qv_RedrawTile(3, 1), -1);
  EXPECT_EQ(qv_RedrawTiles(3), -1);
}

TEST_F(TileApiWiring, AQuietSelectionAndARedrawInvalidateAnOpenListWindow) {
  SetToolStatus(5, 2);
  WindowPtr w = kvtest::OpenTestDialog(4, kvtest::TestItems(12), Rect{100, 10, 400, 80}, true);
  ASSERT_NE(w, nullptr);
  SetEmptyRgn(w->updateRgn);
  ASSERT_EQ(qv_SetTileSelect(0, -5, 1), 0);
  EXPECT_FALSE(EmptyRgn(w->updateRgn));
  EXPECT_EQ(gToggles, 0);
  SetEmptyRgn(w->updateRgn);
  ASSERT_EQ(qv_RedrawTiles(0), 0);
  EXPECT_FALSE(EmptyRgn(w->updateRgn));
  SetEmptyRgn(w->updateRgn);
  ASSERT_EQ(qv_RedrawTiles(1), 0);  // another list's window
  EXPECT_TRUE(EmptyRgn(w->updateRgn));
  TKCloseDialog(4);
}

}  // namespace
