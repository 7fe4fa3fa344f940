#pragma once
// The stock wizard's world: a milling part with a machine, workgroups and work piece 1's stock
// box of 100 x 40 x 5 from (-20, 10, -5) up to z 0, with windows and dialogs up and the program's
// compiled wizard file open for the pages' dialogs, texts and pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_values.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"
#include "ui/wizards/stock/stock_pages.h"
#include "ui/wizards/wiz_manager.h"

namespace stockwiz {

class StockWizardTest : public stocktest::StockPartTest {
 protected:
  void SetUp() override {
    StockPartTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    SetMainDeviceDepth(32);
    InitParkTable();
    compiled_ = openresfile((std::filesystem::path(KV_LANGUAGE_FILE).parent_path() / "wizard.qwz").c_str(), fsRdPerm);
    ASSERT_GT(compiled_, 0);
    saved_ = refnums;
    refnums.appRefNum = compiled_;
    refnums.wizardRefNum = compiled_;
    const std::string defaults = dir_ + "/defaults.rsc";
    createresfile(defaults.c_str());
    refnums.defaultRefNum = openresfile(defaults.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    UseResFile(refnums.docRefNum);
    SettingsDeleteTree(kWindowStateSettingsKey);
    SetWizardShellHooks({});
    ResetSharedStockRecord();
  }
  void TearDown() override {
    CloseStockWizard();
    ResetSharedStockRecord();
    ClearWindowTable();
    QDShutdown();
    SettingsDeleteTree(kWindowStateSettingsKey);
    refnums.appRefNum = saved_.appRefNum;
    refnums.wizardRefNum = saved_.wizardRefNum;
    refnums.defaultRefNum = saved_.defaultRefNum;
    StockPartTest::TearDown();  // closes every file opened here
  }

  static bool Visible(int16_t window) {
    WindowPtr w = GetWindowOfNumber(window);
    return w && w->visible;
  }
  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << "window " << window;
    EventRecord e{};
    e.what = mouseDown;
    d->ItemHit(item, e);
  }
  // The text typed into an item, then the item's event.
  static void Type(int16_t window, int16_t item, const char* text) {
    TKSetItemText(window, item, text);
    Hit(window, item);
  }
  static int16_t CurrentWindow() {
    CWizDlog* page = GetWizardPage(kStockWizard, GetWizardPageIndex(kStockWizard));
    return page ? page->GetWindowNumber() : int16_t(0);
  }

  int16_t compiled_ = -1;
  RefNums saved_{};
};

}  // namespace stockwiz
