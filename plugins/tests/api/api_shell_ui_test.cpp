#include "plugins/api/api_shell_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/wizards/wiz_manager.h"

namespace {

// The hook lambdas capture nothing, so they record into namespace-level vectors. These outlive a
// single test, which is why SetUp clears them.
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
    // Adding 10 to the list number makes the answer show which list was asked for: tool gives 10,
    // process 11 and operation 12.
    h.currentTile = [](int32_t list) { return 10 + list; };
    h.toggleActionsItem = [](int16_t item) { gToggled.push_back(item); };
    h.balloonHelpOn = [] { return true; };
    SetApiShellUiHooks(h);
  }
  void TearDown() override { SetApiShellUiHooks(saved_); }
  ApiShellUiHooks saved_;
};

TEST_F(ShellUi, TileListsByNumber) {
  // The valid lists are 0 to 2. The numbers on either side are refused before the hook runs, so
  // nothing is recorded.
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
  // Closing the CAM dialogs reaches the shell as a single toggle of Actions item 4.
  EXPECT_EQ(gToggled, (std::vector<int16_t>{4}));
  int32_t on = 0;
  EXPECT_EQ(qv_GetBalloonHelp(&on), 0);
  EXPECT_EQ(on, 1);
  // Two refusals are kept apart: -1 for a number that is no wizard, -2 for a wizard that exists
  // but is closed.
  EXPECT_EQ(qv_CloseWizard(2), -1);
  EXPECT_EQ(qv_CloseWizard(-1), -1);
  EXPECT_EQ(qv_CloseWizard(0), -2);  // not open
  EXPECT_EQ(qv_CloseWizard(1), -2);
}

// Uses no fixture, so the hook table is saved and restored by hand. The outputs start at 5 so that
// a 0 proves the export wrote them.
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

// What the tile lists' menu actions reached, one line each.
std::vector<std::string> gActed;
bool gOpDialogUp = false;

// Records the three acting hooks as text in one vector, so a row of the table can compare which
// hook ran, its arguments and the number of calls at once.
class AttributeMenu : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetApiShellUiHooks();
    gActed.clear();
    gOpDialogUp = false;
    ApiShellUiHooks h;
    h.openListDialog = [](int32_t list, int32_t action, int32_t item) {
      gActed.push_back("dialog " + std::to_string(list) + " " + std::to_string(action) + " " + std::to_string(item));
    };
    h.opMenuCommand = [](int32_t command, int16_t op) {
      gActed.push_back("command " + std::to_string(command) + " " + std::to_string(op));
    };
    h.initOpUTools = [](int16_t op) { gActed.push_back("utools " + std::to_string(op)); };
    h.opDialogUp = [] { return gOpDialogUp; };
    SetApiShellUiHooks(h);
  }
  void TearDown() override { SetApiShellUiHooks(saved_); }
  ApiShellUiHooks saved_;
};

TEST_F(AttributeMenu, EachListsActionsAndAnswers) {
  // Lists 0 and 1 answer 0 even when no dialog matches the action; list 2 and unknown lists answer
  // -1 even when a hook did run. The return value therefore does not tell whether anything
  // happened, and acted has to be checked too.
  struct Row {
    int32_t list, action, item;
    bool opDialogUp;
    int32_t want;
    std::vector<std::string> acted;
  };
  // For list 2, action -1 goes to initOpUTools, -2 becomes command 1 if the operation dialog is
  // up, and 11 passes through as command 11. Item 70000 exceeds int16_t; cut to 16 bits it would
  // become operation 4464, so the row expects no call.
  const Row rows[] = {
      {0, 1, 7, false, 0, {"dialog 0 1 7"}},
      {0, 2, 7, false, 0, {"dialog 0 2 7"}},
      {1, 1, 3, false, 0, {"dialog 1 1 3"}},
      {1, 2, 0, false, 0, {"dialog 1 2 0"}},
      {0, 5, 7, false, 0, {}},                    // no such dialog
      {2, -1, 4, false, -1, {"utools 4"}},
      {2, -2, 4, false, -1, {}},                  // the operation dialog is not up
      {2, -2, 4, true, -1, {"command 1 4"}},
      {2, 11, 6, false, -1, {"command 11 6"}},
      {2, 3, 70000, false, -1, {}},               // no operation has that number
      {3, 1, 1, false, -1, {}},
      {-1, 1, 1, false, -1, {}},
  };
  for (const Row& r : rows) {
    gActed.clear();
    gOpDialogUp = r.opDialogUp;
    // The last two arguments, 300 and 200, have no counterpart in the recorded hooks.
    EXPECT_EQ(qv_DoAttributeMenu(r.list, r.action, r.item, 300, 200), r.want) << r.list << " " << r.action;
    EXPECT_EQ(gActed, r.acted) << r.list << " " << r.action;
  }
}

TEST(AttributeMenuUnset, ListsAnswerWithoutActing) {
  const ApiShellUiHooks saved = GetApiShellUiHooks();
  SetApiShellUiHooks({});
  EXPECT_EQ(qv_DoAttributeMenu(0, 1, 1, 0, 0), 0);
  EXPECT_EQ(qv_DoAttributeMenu(2, -2, 1, 0, 0), -1);
  EXPECT_EQ(qv_DoAttributeMenu(2, 1, 1, 0, 0), -1);
  SetApiShellUiHooks(saved);
}

// The utility markers dialog through the dialog module of the tests.
class UtilMarkerDialog : public testing::Test {
 protected:
  void SetUp() override { SetDlogModuleFolder(KV_TEST_DLOG_MODULE_DIR "full/"); }
  void TearDown() override {
    // The modules are destroyed while their folder is still set; clearing the folder then keeps
    // later tests from loading them.
    DestroyAllDlogModules();
    SetDlogModuleFolder("");
  }
};

TEST_F(UtilMarkerDialog, ClosingItWhenUpAndWhenNot) {
  EXPECT_EQ(qv_CloseUtilMarkerDlog(), -1) << "never opened";
  ASSERT_TRUE(CallDlogModule(kAuxMarkerModule, 0, 3, 0));
  // Call 5 succeeds while the dialog is up and fails once it is down, which gives a check
  // independent of the export's own answer.
  ASSERT_TRUE(CallDlogModule(kAuxMarkerModule, 5, 0, 0));
  EXPECT_EQ(qv_CloseUtilMarkerDlog(), 0);
  EXPECT_FALSE(CallDlogModule(kAuxMarkerModule, 5, 0, 0)) << "it is down";
  EXPECT_EQ(qv_CloseUtilMarkerDlog(), -1) << "closed already";
}

TEST_F(UtilMarkerDialog, OpenedForAnOperationWhichItThenReports) {
  EXPECT_EQ(qv_IsUtilMarkerDlogOpen(), 0);
  EXPECT_EQ(qv_GetUtilMarkerDlogOp(), -1) << "not up";
  ASSERT_EQ(qv_OpenUtilMarkerDlog(7), 0);
  EXPECT_EQ(qv_IsUtilMarkerDlogOpen(), 1);
  EXPECT_EQ(qv_GetUtilMarkerDlogOp(), 7);
  EXPECT_EQ(qv_OpenUtilMarkerDlog(8), -1) << "up already";
  EXPECT_EQ(qv_GetUtilMarkerDlogOp(), 7) << "still the first operation's";
  ASSERT_EQ(qv_CloseUtilMarkerDlog(), 0);
  EXPECT_EQ(qv_IsUtilMarkerDlogOpen(), 0);
  EXPECT_EQ(qv_GetUtilMarkerDlogOp(), -1);
  // Without the module no dialog comes up.
  DestroyAllDlogModules();
  // The loaded module has to be destroyed first, or the new folder would not matter. The code is
  // then -2, distinct from the -1 for a dialog already up.
  SetDlogModuleFolder("/nonexistent/");
  EXPECT_EQ(qv_OpenUtilMarkerDlog(7), -2);
  EXPECT_EQ(qv_IsUtilMarkerDlogOpen(), 0);
}

TEST(IsWizardOpen, ThePlugInSeesTheWizardsWindow) {
  // Below, 1 - wizard names the other wizard, which relies on the two constants being 0 and 1.
  for (const int32_t wizard : {kHoleWizard, kStockWizard}) {
    int32_t open = 5;
    ASSERT_EQ(qv_IsWizardOpen(wizard, &open), 0);
    EXPECT_EQ(open, 0) << wizard;
    CreateWizard(wizard, 2);
    ASSERT_EQ(qv_IsWizardOpen(wizard, &open), 0);
    EXPECT_EQ(open, 1) << wizard;
    ASSERT_EQ(qv_IsWizardOpen(1 - wizard, &open), 0);
    EXPECT_EQ(open, 0) << "the other one";
    DisposeWizard(wizard);
    ASSERT_EQ(qv_IsWizardOpen(wizard, &open), 0);
    EXPECT_EQ(open, 0) << wizard;
  }
  // A null output pointer is accepted and still answers 0.
  EXPECT_EQ(qv_IsWizardOpen(0, nullptr), 0);
}

TEST(CloseWizard, AnOpenWizardIsClosedOnce) {
  for (const int32_t wizard : {kHoleWizard, kStockWizard}) {
    CreateWizard(wizard, 2);
    ASSERT_TRUE(IsWizardOpen(wizard)) << wizard;
    // Asking for the wrong wizard must leave the open one alone, as the next line confirms.
    EXPECT_EQ(qv_CloseWizard(1 - wizard), -2) << "the other one is not open";
    EXPECT_TRUE(IsWizardOpen(wizard));
    EXPECT_EQ(qv_CloseWizard(wizard), 0) << wizard;
    EXPECT_FALSE(IsWizardOpen(wizard)) << wizard;
    EXPECT_EQ(qv_CloseWizard(wizard), -2) << wizard;
  }
}

}  // namespace
