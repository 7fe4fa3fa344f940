// The tile lists as plug-ins show, hide and read them: the actions palette's items 3 and 4 in a
// test dialog of window 2, the rows of a list through the shell's hooks, and the statuses of
// processes in the store.
#include "plugins/api/ui/tile_api.h"

#include <gtest/gtest.h>

#include "app/tests/test_dialog.h"
#include "document/processes.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/actions_pal.h"

namespace {

int gToggles = 0;

class TileApi : public testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ASSERT_NE(kvtest::OpenTestDialog(kActionsPalWindow, kvtest::TestItems(16), Rect{10, 10, 60, 400}, false), nullptr);
    // The palette's switches are picture on/off items.
    for (int16_t i = 1; i <= 16; ++i) TKSetItemKind(kActionsPalWindow, i, kTKPictureCOCO);
    savedPal_ = GetActionsPalHooks();
    ActionsPalHooks pal = savedPal_;
    // The shell's toggle flips the item (and shows or hides its windows).
    pal.toggleItem = [](int16_t item) {
      ++gToggles;
      TKSetItemValue(kActionsPalWindow, item, TKGetItemValue(kActionsPalWindow, item) ? 0 : 1, false);
    };
    SetActionsPalHooks(pal);
    savedTiles_ = GetTileApiHooks();
    gToggles = 0;
  }
  void TearDown() override {
    SetTileApiHooks(savedTiles_);
    SetActionsPalHooks(savedPal_);
    TKCloseDialog(kActionsPalWindow);
    InitWindows();
    QDShutdown();
  }
  ActionsPalHooks savedPal_;
  TileApiHooks savedTiles_;
};

TEST_F(TileApi, ShowingAndHidingSwitchesTheItemOnlyWhenItDiffers) {
  int32_t shown = -1;
  for (int32_t type : {0, 1, 2, 3, -1}) EXPECT_EQ(qv_TileListShown(type, nullptr), -2) << type;
  EXPECT_EQ(qv_TileListShown(3, &shown), -1);
  ASSERT_EQ(qv_ShowTileList(2), 0);  // the operation list: item 4, with the process list
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_TileListShown(1, &shown), 0);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(qv_TileListShown(0, &shown), 0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(qv_ShowTileList(1), 0);  // on already
  EXPECT_EQ(gToggles, 1);
  ASSERT_EQ(qv_HideTileList(1), 0);  // hides the operation list too
  ASSERT_EQ(qv_TileListShown(2, &shown), 0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(qv_ShowTileList(0), 0);
  EXPECT_EQ(TKGetItemValue(kActionsPalWindow, 3), 1);
  EXPECT_EQ(gToggles, 3);
  EXPECT_EQ(qv_ShowTileList(3), -1);
  EXPECT_EQ(qv_HideTileList(-1), -1);
  EXPECT_EQ(gToggles, 3);
}

TEST_F(TileApi, RowsAndNumbersComeFromTheListsAndStatusesFromTheStore) {
  TileApiHooks h;
  h.rows = [](int32_t window) { return window == 5 ? int32_t(7) : int32_t(12); };
  h.rowToNumber = [](int32_t window, int32_t row) { return row + (window == 3 ? 40 : 0) - 1; };
  SetTileApiHooks(h);
  int32_t v = -1;
  ASSERT_EQ(qv_GetTileListSize(1, &v), 0);
  EXPECT_EQ(v, 7);
  ASSERT_EQ(qv_GetTileListValue(2, 3, &v), 0);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(qv_GetTileListSize(3, &v), -1);
  EXPECT_EQ(qv_GetTileListValue(-1, 1, &v), -1);
  // Ranges: tools 1 to 999, processes 1 to 99, operations 1 to 16,000.
  struct Case {
    int32_t type, number, result;
  } ranges[] = {{0, 0, -2}, {0, 999, 0}, {0, 1000, -2}, {1, 99, 0}, {1, 100, -2},
                {2, 16000, 0}, {2, 16001, -2}, {2, -3, -2}, {3, 1, -1}};
  for (const Case& c : ranges) EXPECT_EQ(qv_GetTileStatus(c.type, c.number, &v), c.result) << c.type << " " << c.number;
  InitProcessList();
  NewProcessSlot(4);
  SetProcessStatus(4, 2);
  ASSERT_EQ(qv_GetTileStatus(1, 4, &v), 0);
  EXPECT_EQ(v, GetProcessStatus(4) & 3);
  EXPECT_NE(v, 0);  // an entry exists there
  ASSERT_EQ(qv_GetTileStatus(1, 5, &v), 0);
  EXPECT_EQ(v, 0);
  SetProcessStatus(4, 0);
}

}  // namespace
