// Scrolling a tile list to a tile and moving tiles, over the real operation and process stores
// with a list record of the test's own: the first visible tile, the listeners told, the order
// of the tiles after a move, the searches of the find dialog and where a dialog goes beside a row.
#include "ui/framework/tile_moves.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "document/palette_refresh.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "ui/framework/tile_listeners.h"

namespace {

std::map<int32_t, TileListState> gLists;
std::vector<std::string> gDrawn;
std::vector<std::tuple<int, int, int, int>> gHeard;  // code, event, index, value
int gSyncRefreshes = 0;

void Heard(int32_t code, int32_t event, int32_t index, int32_t value, void*) {
  gHeard.emplace_back(code, event, index, value);
}

class TileMoves : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    gLists.clear();
    gDrawn.clear();
    gHeard.clear();
    gSyncRefreshes = 0;
    TileListReach r;
    r.state = [](int32_t list, TileListState* out) {
      auto it = gLists.find(list);
      if (it == gLists.end()) return false;
      *out = it->second;
      return true;
    };
    r.setFirstVisible = [](int32_t list, int16_t first) { gLists[list].firstVisible = first; };
    r.drawTileList = [](int32_t list) { gDrawn.push_back("list " + std::to_string(list)); };
    r.drawTileListNeighbours = [](int32_t list) { gDrawn.push_back("edges " + std::to_string(list)); };
    SetTileListReach(r);
    ClearSelectionListeners();
    AddSelectionListener(Heard, nullptr);
    PaletteRefreshHooks p;
    p.updateSyncWindow = [] { ++gSyncRefreshes; };
    SetPaletteRefreshHooks(p);
  }
  void TearDown() override {
    SetPaletteRefreshHooks(PaletteRefreshHooks{});
    ClearSelectionListeners();
    SetTileListReach(TileListReach{});
    CreationTest::TearDown();
  }
  // The tools of processes 1 .. n, 0 where there is none: which process stands where.
  static std::vector<int> ProcessTools(int16_t n) {
    std::vector<int> t;
    for (int16_t p = 1; p <= n; ++p) t.push_back(GetProcessStatus(p) != 0 ? GetProcessTool(p) : 0);
    return t;
  }
  static std::vector<int> OpTools(int16_t n) {
    std::vector<int> t;
    for (int16_t op = 1; op <= n; ++op) t.push_back(GetOpStatus(op) != 0 ? int(GetOpTool(op)) : 0);
    return t;
  }
};

TEST_F(TileMoves, ScrollingMakesTheTileFirstOrFillsTheLastPage) {
  const struct {
    int16_t length, rows, tile, first;
  } cases[] = {
      {20, 8, 5, 5},   {20, 8, 13, 13}, {20, 8, 15, 13}, {20, 8, 20, 13},
      {20, 8, 0, 1},   {20, 8, -4, 1},  {5, 8, 3, 1},    {20, 8, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.rows) + " to " + std::to_string(c.tile));
    gLists[5] = TileListState{c.length, 7, c.rows};
    gHeard.clear();
    gDrawn.clear();
    ScrollTileList(5, c.tile);
    EXPECT_EQ(gLists[5].firstVisible, c.first);
    const int told = c.tile < 1 ? 1 : c.tile;
    EXPECT_EQ(gHeard, (std::vector<std::tuple<int, int, int, int>>{{1, 4, told, c.first}}));
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"list 5", "edges 5"}));
  }
}

TEST_F(TileMoves, MovingATileShiftsTheTilesBetweenAndClampsTheDestination) {
  const struct {
    const char* name;
    int16_t from, to;
    std::vector<int> tools;  // processes 1 .. 6 afterwards (each made with tool 10 + n)
    int16_t landed;
  } cases[] = {
      {"down", 2, 4, {11, 13, 14, 12, 15, 0}, 4},
      {"up", 5, 2, {11, 15, 12, 13, 14, 0}, 2},
      {"to 0 goes to 1", 3, 0, {13, 11, 12, 14, 15, 0}, 1},
      {"beyond the length goes to the last place", 2, 50, {11, 13, 14, 15, 0, 12}, 6},
      {"onto itself", 3, 3, {11, 12, 13, 14, 15, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t p = 1; p <= kMaxProcesses; ++p) DeleteProcess(p);
    for (int16_t p = 1; p <= 5; ++p) MakeProcess(p, int16_t(10 + p));
    gLists[5] = TileListState{6, 1, 3};
    gHeard.clear();
    MoveTile(5, c.from, c.to);
    EXPECT_EQ(ProcessTools(6), c.tools);
    // The list ends scrolled to the place the tile went to.
    ASSERT_FALSE(gHeard.empty());
    EXPECT_EQ(gHeard.back(), std::make_tuple(1, 4, int(c.landed), int(std::min<int16_t>(c.landed, 4))));
  }
}

TEST_F(TileMoves, AnOperationMovedKeepsItsToolAndRefreshesTheSyncWindow) {
  for (int16_t op = 1; op <= 4; ++op) MakeOp(op, Info(0, 1), int16_t(20 + op));
  gLists[3] = TileListState{10, 1, 8};
  MoveTile(3, 1, 3);
  EXPECT_EQ(OpTools(5), (std::vector<int>{22, 23, 21, 24, 0}));
  EXPECT_EQ(gSyncRefreshes, 1);
  // A tile that does not exist moves nothing but the view.
  MoveTile(3, 7, 2);
  EXPECT_EQ(OpTools(5), (std::vector<int>{22, 23, 21, 24, 0}));
}

TEST_F(TileMoves, TheLastTileIsTheHighestThatExists) {
  gLists[5] = TileListState{10, 1, 4};
  EXPECT_EQ(FindLastTile(5), 1);  // none
  MakeProcess(2);
  MakeProcess(7);
  EXPECT_EQ(FindLastTile(5), 7);
  gLists[5].length = 6;  // tiles beyond the list's length are not looked at
  EXPECT_EQ(FindLastTile(5), 2);
  EXPECT_EQ(FindLastTile(9), 1);  // no such list
}

TEST_F(TileMoves, TheNextOperationByToolStartsAfterRowThreeAndWrapsAround) {
  // Operations 1 .. 10; row 3 shows operation 5 while operation 3 is the first visible.
  const int16_t tools[] = {4, 7, 9, 4, 7, 9, 9, 4, 1, 2};
  for (int16_t op = 1; op <= 10; ++op) MakeOp(op, Info(0, 1), tools[op - 1]);
  gLists[3] = TileListState{16000, 3, 8};
  const struct {
    int32_t tool;
    int16_t found;
  } cases[] = {
      {9, 6},   // after operation 5
      {4, 8},   // 8 before wrapping to 1
      {2, 10},
      {7, 2},   // only 2 and 5 use it: 5 itself is not found, the search wraps to 2
      {3, -1},  // nobody
  };
  for (const auto& c : cases) EXPECT_EQ(FindOpTileByTool(3, c.tool), c.found) << "tool " << c.tool;
}

TEST(TilePlacement, BesideTheRowByListKind) {
  const Point row{100, 300};  // global top-left of the row
  const struct {
    int32_t list;
    int16_t rowNumber;
    Point at;
  } cases[] = {
      {3, 2, {100, int16_t(300 - 150 - 18)}},  // left of the operations
      {4, 1, {122, 208}},                      // right of the row's own right edge, lowered
      {4, 3, {104, 208}},
      {5, 2, {100, 208}},
      {13, 2, {100, 300}},                     // another window: the row's corner
  };
  for (const auto& c : cases) {
    const Point p = DialogPlaceNearTile(c.list, c.rowNumber, row, 200, 150);
    EXPECT_EQ(p.h, c.at.h) << c.list << "/" << c.rowNumber;
    EXPECT_EQ(p.v, c.at.v) << c.list << "/" << c.rowNumber;
  }
}

}  // namespace
