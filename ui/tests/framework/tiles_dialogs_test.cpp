// The tile lists' find and move dialogs made from the program's own resources, headless, over
// the real process and operation stores: titles and pop-up entries per list kind, the number
// field that opens only for the modes that use it, what each button finds or moves, the move
// dialog following moves and clicked rows, and the values kept as the dialogs' defaults.
#include "ui/framework/tile_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "document/tests/opcreate/creation_fixture.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

namespace {

std::map<int32_t, TileListState> gLists;

std::string Title(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return "<closed>";
  Str255 t{};
  GetWTitle(w, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

class TileDialogs : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    gLists.clear();
    TileListReach r;
    r.state = [](int32_t list, TileListState* out) {
      auto it = gLists.find(list);
      if (it == gLists.end()) return false;
      *out = it->second;
      return true;
    };
    r.setFirstVisible = [](int32_t list, int16_t first) { gLists[list].firstVisible = first; };
    SetTileListReach(r);
    ClearSelectionListeners();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    // The dialogs keep their defaults in the part's file here.
    refnums.defaultRefNum = refnums.docRefNum;
    UseResFile(language_);
  }
  void TearDown() override {
    CloseTileDialog(kTileFindWindow);
    CloseTileDialog(kTileMoveToWindow);
    ClearWindowTable();
    QDShutdown();
    SetTileListReach(TileListReach{});
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    CreationTest::TearDown();
  }
  static CTileFind& Find(int32_t list) {
    OpenTileFind(list, 1, false);
    EXPECT_NE(OpenTileFindDialog(), nullptr) << "DLOG 303";
    return *OpenTileFindDialog();
  }
  static CTileMoveTo& Move(int32_t list, int16_t tile) {
    OpenTileMoveTo(list, tile, false);
    EXPECT_NE(OpenTileMoveToDialog(), nullptr) << "DLOG 304";
    return *OpenTileMoveToDialog();
  }
  static void Hit(CDlog& d, int16_t item) {
    EventRecord e{};
    d.ItemHit(item, e);
  }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(TileDialogs, TheFindDialogsTitleAndModesFollowTheListKind) {
  const struct {
    int32_t list;
    const char* title;
    int16_t entries;
  } cases[] = {{3, "Find Operation", 3}, {4, "Find Tool", 2}, {5, "Find Process", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    gLists[c.list] = TileListState{50, 1, 8};
    CTileFind& d = Find(c.list);
    EXPECT_EQ(Title(kTileFindWindow), c.title);
    MenuHandle m = TKGetPopUpMenu(kTileFindWindow, kTileFindMode);
    ASSERT_NE(m, nullptr) << "MENU 501";
    EXPECT_EQ(CountMItems(m), c.entries);
    // The first opening: last tile, number 1, the number field closed; the hidden button stays hidden.
    EXPECT_EQ(TKGetPopUpValue(kTileFindWindow, kTileFindMode), kTileFindLast);
    EXPECT_FALSE(TKIsItemEnabled(kTileFindWindow, kTileFindNumber));
    EXPECT_FALSE(TKIsItemVisible(kTileFindWindow, kTileFindHidden));
    EXPECT_EQ(d.List(), c.list);
    CloseTileDialog(kTileFindWindow);
  }
}

TEST_F(TileDialogs, EachFindModeScrollsToItsTile) {
  const int16_t tools[] = {4, 7, 9, 4, 7, 9, 9, 4};
  for (int16_t op = 1; op <= 8; ++op) MakeOp(op, Info(0, 1), tools[op - 1]);
  MakeOp(30, Info(0, 1), 2);
  gLists[3] = TileListState{40, 3, 5};  // row 3 shows operation 5
  CTileFind& d = Find(3);
  const struct {
    int16_t mode;
    const char* number;
    int16_t first;  // the list's first visible tile afterwards
  } cases[] = {
      {kTileFindLast, "1", 30},        // the last operation
      {kTileFindByNumber, "12", 12},
      {kTileFindByNumber, "39", 36},   // the last page is filled: 40 - 5 + 1
      {kTileFindByTool, "9", 6},       // from row 3 of the list as it stands
      {kTileFindByTool, "3", 6},       // no operation uses tool 3: nothing moves
  };
  gLists[3].firstVisible = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.number);
    if (c.mode == kTileFindByTool && std::string(c.number) == "9") gLists[3].firstVisible = 3;
    TKSetPopUpValue(kTileFindWindow, kTileFindMode, c.mode, false);
    d.UpdateNumberField();
    EXPECT_EQ(TKIsItemEnabled(kTileFindWindow, kTileFindNumber), c.mode != kTileFindLast);
    TKSetItemText(kTileFindWindow, kTileFindNumber, c.number);
    Hit(d, kTileFindGo);
    EXPECT_EQ(gLists[3].firstVisible, c.first);
  }
}

TEST_F(TileDialogs, TheFindDialogKeepsOnePairPerListKind) {
  gLists[3] = TileListState{40, 1, 5};
  gLists[5] = TileListState{40, 1, 5};
  Find(3);
  TKSetPopUpValue(kTileFindWindow, kTileFindMode, kTileFindByTool, false);
  TKSetItemText(kTileFindWindow, kTileFindNumber, "17");
  CloseTileDialog(kTileFindWindow);
  Find(5);
  TKSetPopUpValue(kTileFindWindow, kTileFindMode, kTileFindByNumber, false);
  TKSetItemText(kTileFindWindow, kTileFindNumber, "4");
  CloseTileDialog(kTileFindWindow);

  Find(3);
  EXPECT_EQ(TKGetPopUpValue(kTileFindWindow, kTileFindMode), kTileFindByTool);
  EXPECT_TRUE(TKIsItemEnabled(kTileFindWindow, kTileFindNumber));
  char text[256];
  TKGetItemText(kTileFindWindow, kTileFindNumber, text);
  EXPECT_STREQ(text, "17");
  CloseTileDialog(kTileFindWindow);
  Find(5);
  EXPECT_EQ(TKGetPopUpValue(kTileFindWindow, kTileFindMode), kTileFindByNumber);
  TKGetItemText(kTileFindWindow, kTileFindNumber, text);
  EXPECT_STREQ(text, "4");
  CloseTileDialog(kTileFindWindow);
  Find(4);  // the tools' pair was never set
  EXPECT_EQ(TKGetPopUpValue(kTileFindWindow, kTileFindMode), kTileFindLast);
}

TEST_F(TileDialogs, TheMoveDialogMovesItsTileAndFollowsIt) {
  for (int16_t p = 1; p <= 5; ++p) MakeProcess(p, int16_t(10 + p));
  gLists[5] = TileListState{20, 1, 4};
  CTileMoveTo& d = Move(5, 2);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Process 2");
  TKSetItemText(kTileMoveToWindow, kTileMoveDestination, "4");
  Hit(d, kTileMoveGo);
  EXPECT_EQ(GetProcessTool(4), 12);
  EXPECT_EQ(GetProcessTool(2), 13);
  EXPECT_EQ(d.CurrentTile(), 4);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Process 4");
  // Move to End: behind the last process, then nothing more while it is the last one.
  Hit(d, kTileMoveToEnd);
  EXPECT_EQ(d.CurrentTile(), 6);
  EXPECT_EQ(GetProcessTool(6), 12);
  EXPECT_EQ(GetProcessStatus(4), 2);  // process 5 stepped into 4
  EXPECT_EQ(GetProcessTool(4), 15);
  EXPECT_EQ(GetProcessStatus(5), 0);
  Hit(d, kTileMoveToEnd);
  EXPECT_EQ(d.CurrentTile(), 6);
  EXPECT_EQ(GetProcessTool(6), 12);
  // A click on a row of its list, or a move on it, makes the tile there its own.
  gLists[5].firstVisible = 3;
  TileMoveToRowClicked(5, 2);
  EXPECT_EQ(d.CurrentTile(), 4);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Process 4");
  TileMoveToRowClicked(3, 1);  // another list
  EXPECT_EQ(d.CurrentTile(), 4);
}

TEST_F(TileDialogs, TheMoveDestinationIsKept) {
  for (int16_t op = 1; op <= 3; ++op) MakeOp(op, Info(0, 1), int16_t(op));
  gLists[3] = TileListState{100, 1, 8};
  Move(3, 1);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Operation 1");
  char text[256];
  TKGetItemText(kTileMoveToWindow, kTileMoveDestination, text);
  EXPECT_STREQ(text, "1");
  TKSetItemText(kTileMoveToWindow, kTileMoveDestination, "9");
  CloseTileDialog(kTileMoveToWindow);
  Move(4, 2);
  EXPECT_EQ(Title(kTileMoveToWindow), "Move Tool 2");
  TKGetItemText(kTileMoveToWindow, kTileMoveDestination, text);
  EXPECT_STREQ(text, "9");
}

}  // namespace
