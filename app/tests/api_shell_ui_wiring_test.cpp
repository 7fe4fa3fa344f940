// The shell's wiring of the plug-ins' tile-list menu actions: an action on the operation list
// runs that command of the operation tile menu on the operation named (and on no other once it
// is done), and -2 does nothing while the operation dialog is not up.
#include <gtest/gtest.h>

#include <vector>

#include "app/api_shell_ui_wiring.h"
#include "app/op_tile_commands.h"
#include "document/op_kinds.h"
#include "plugins/api/api_shell_ui.h"
#include "plugins/api/qv_plugin.h"

namespace {

std::vector<int> gEdited, gMarkers;

class ApiShellUiWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUi_ = GetApiShellUiHooks();
    savedOps_ = GetOpTileCommandHooks();
    gEdited.clear();
    gMarkers.clear();
    OpTileCommandHooks ops;
    ops.editOp = [](int16_t op) { gEdited.push_back(op); };
    ops.openUtilMarkers = [](int16_t op) { gMarkers.push_back(op); };
    SetOpTileCommandHooks(ops);
    WireApiShellUi();
  }
  void TearDown() override {
    SetApiShellUiHooks(savedUi_);
    SetOpTileCommandHooks(savedOps_);
    SetOpMenuTarget(-1);
  }
  ApiShellUiHooks savedUi_;
  OpTileCommandHooks savedOps_;
};

TEST_F(ApiShellUiWiring, OperationListActionsRunTheTileMenuOnTheNamedOperation) {
  EXPECT_EQ(qv_DoAttributeMenu(2, 1, 3, 10, 10), -1);
  EXPECT_EQ(gEdited, (std::vector<int>{3}));
  EXPECT_EQ(GetOpMenuTarget(), -1) << "the menu's operation is reset";
  EXPECT_EQ(qv_DoAttributeMenu(2, 2, 4, 10, 10), -1);
  EXPECT_EQ(gMarkers, (std::vector<int>{4}));
  EXPECT_EQ(qv_DoAttributeMenu(2, -2, 5, 10, 10), -1);
  EXPECT_EQ(gEdited, (std::vector<int>{3})) << "the operation dialog is not up";
}

}  // namespace
