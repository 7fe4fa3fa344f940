#include "plugins/api/api_shell_ui.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugins/api/qv_plugin.h"

namespace {

std::vector<int32_t> gDeselected;
std::vector<int16_t> gToggled;

class ShellUi : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetApiShellUiHooks();
    gDeselected.clear();
    gToggled.clear();
    ApiShellUiHooks h;
    h.deselectTiles = [](int32_t list) { gDeselected.push_back(list); };
    h.currentTile = [](int32_t list) { return 10 + list; };
    h.toggleActionsItem = [](int16_t item) { gToggled.push_back(item); };
    h.balloonHelpOn = [] { return true; };
    SetApiShellUiHooks(h);
  }
  void TearDown() override { SetApiShellUiHooks(saved_); }
  ApiShellUiHooks saved_;
};

TEST_F(ShellUi, TileListsByNumber) {
  EXPECT_EQ(qv_DeselectTileList(3), -1);
  EXPECT_EQ(qv_DeselectTileList(-1), -1);
  EXPECT_TRUE(gDeselected.empty());
  for (int32_t list : {0, 1, 2}) EXPECT_EQ(qv_DeselectTileList(list), 0);
  EXPECT_EQ(gDeselected, (std::vector<int32_t>{0, 1, 2}));
  int32_t tool = 0, proc = 0, op = 0;
  EXPECT_EQ(qv_GetCurToolTile(&tool), 0);
  EXPECT_EQ(qv_GetCurProcTile(&proc), 0);
  EXPECT_EQ(qv_GetCurOpTile(&op), 0);
  EXPECT_EQ(tool, 10);
  EXPECT_EQ(proc, 11);
  EXPECT_EQ(op, 12);
}

TEST_F(ShellUi, PalettesWizardsAndBalloons) {
  EXPECT_EQ(qv_CloseCAMDlogs(), 0);
  EXPECT_EQ(gToggled, (std::vector<int16_t>{4}));
  int32_t on = 0;
  EXPECT_EQ(qv_GetBalloonHelp(&on), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(qv_CloseWizard(2), -1);
  EXPECT_EQ(qv_CloseWizard(-1), -1);
  EXPECT_EQ(qv_CloseWizard(0), -2);  // not open
  EXPECT_EQ(qv_CloseWizard(1), -2);
}

TEST(ShellUiUnset, NeutralAnswers) {
  const ApiShellUiHooks saved = GetApiShellUiHooks();
  SetApiShellUiHooks({});
  int32_t tile = 5, on = 5;
  EXPECT_EQ(qv_GetCurOpTile(&tile), 0);
  EXPECT_EQ(tile, 0);
  EXPECT_EQ(qv_GetBalloonHelp(&on), 0);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(qv_DeselectTileList(1), 0);
  SetApiShellUiHooks(saved);
}

}  // namespace
