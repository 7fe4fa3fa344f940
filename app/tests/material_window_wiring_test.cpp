// The machining calculator as the shell wires it, over the program's own dialogs: the material
// database's user-interface entries 0 and 4 open, close and ask for window 23 (dialog 28, its
// items set up), and the pocket tab set opened while a plug-in's material database is active
// enables the calculator's items.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/material_wiring.h"
#include "app/pocket_dialog_wiring.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/material_db_callbacks.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/tests/material/material_test_home.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/framework/process_tab_group.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/pocket_dialog.h"
#include "app/tests/program_dialog_fixture.h"

namespace {

// A plug-in's user-interface entry: the database counts as custom once one entry is its own.
int32_t PluginWindowEntry(int32_t, void*, int32_t) { return 0; }

// The calculator's items that follow the database's enabling.
constexpr int16_t kMaterialItems[] = {3, 4, 19, 13, 16, 14, 17};

class MaterialWindowWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    if (HasFatalFailure()) return;
    home_.Open("kvmatwin");
    if (HasFatalFailure()) return;
    savedOpen_ = GetWindowOpenCommandHooks();
    savedTable_ = GetWindowTableHooks();
    CloseMaterialDB();
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    WireMaterialDatabase();
    MakeTool(1, 0, 0.25);
    WirePocketDialog();
  }
  // The tab set's pages and windows, and the calculator's, taken down.
  static void CloseWindows() {
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131, 46, 23}) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
  }
  void TearDown() override {
    CloseWindows();
    ClearWindowTable();
    ResetPocketTabPages();
    SetPocketDialogHooks({});
    SetProcessTypeTabHandlers(2, nullptr, nullptr);
    SetMaterialWindowProcs({});
    SetWindowOpenCommandHooks(savedOpen_);
    SetWindowTableHooks(savedTable_);
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    CloseMaterialDB();
    home_.Close();
    ProgramDialogTest::TearDown();
  }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kCalculatorWindow, item); }
  static void OpenPocketTabs() {
    MakeCurrent(1, Mill(2), 1);
    ASSERT_TRUE(NewDlogWindow(kPocketDialogId, kProcessMainWindow));
    ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  }

  materialtest::TestHome home_;
  WindowOpenCommandHooks savedOpen_;
  WindowTableHooks savedTable_;
};

TEST_F(MaterialWindowWiring, EntryZeroOpensTheCalculatorSetUpAndEntryFourSaysItIsOpen) {
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 0);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1) << "the calculator shows";
  ASSERT_NE(GetWindowOfNumber(kCalculatorWindow), nullptr) << "dialog 28";
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 1);
  EXPECT_TRUE(MaterialWindowShowing());
  struct Kind {
    int16_t item;
    int32_t kind;
  };
  const Kind kinds[] = {
      {1, kTKTextButton}, {3, kTKTextButton}, {19, kTKTextButton}, {13, kTKNumericEditText},
      {16, kTKNumericEditText}, {28, kTKNumericEditText}, {24, kTKEditText}, {5, kTKList},
      {7, kTKList}, {9, kTKList}, {6, kTKGeneric}, {27, kTKGeneric},
  };
  for (const Kind& k : kinds) {
    const DlogItemRec* rec = TKItemRec(kCalculatorWindow, k.item);
    ASSERT_NE(rec, nullptr) << k.item;
    const int32_t kind = rec->kind;  // the record is packed
    EXPECT_EQ(kind, k.kind) << k.item;
  }
  // Shown again: the same window comes forward.
  WindowPtr first = GetWindowOfNumber(kCalculatorWindow);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 1);
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), first);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 1), 0);
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), nullptr) << "flag 1 closes it";
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 0);
}

TEST_F(MaterialWindowWiring, WithoutADatabaseTheCalculatorDoesNotOpen) {
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.loadMaterialDatabase = [](bool) { return false; };
  SetWindowOpenCommandHooks(open);
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 0) << "the switch that asked goes back off";
  EXPECT_EQ(GetWindowOfNumber(kCalculatorWindow), nullptr);
}

TEST_F(MaterialWindowWiring, ThePocketTabSetEnablesTheCalculatorsItemsOnlyForAPluginsDatabase) {
  for (const bool plugin : {false, true}) {
    SCOPED_TRACE(plugin ? "a plug-in's database" : "the program's database");
    ForgetCustomMaterialDBState();
    if (plugin) SetMaterialUICallback(3, PluginWindowEntry);
    ASSERT_TRUE(OpenMaterialWindow());
    EnableMaterialItems(false);
    for (int16_t item : kMaterialItems) ASSERT_FALSE(Enabled(item)) << item;
    OpenPocketTabs();
    if (HasFatalFailure()) return;
    for (int16_t item : kMaterialItems) EXPECT_EQ(Enabled(item), plugin) << item;
    CloseWindows();
  }
}

}  // namespace
