#pragma once
// The wizard pages' world: the hole tests' part, files and numbered texts ("1:5" is wizard list
// 1, text 5), with windows and dialogs up and the program's compiled wizard file open for the
// pages' dialogs. A test page of the page base stands in for pages not under test.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/checker.h"
#include "ui/tests/wizards/hole_fixture.h"
#include "ui/wizards/hole/hole_shape.h"
#include "ui/wizards/wiz_manager.h"

namespace wiztest {

// What the test pages' hooks saw, in order: "next 180", "back 181", "activate 182" ...
inline std::vector<std::string> gPageCalls;

class TestPage : public CWizDlog {
 public:
  TestPage(int16_t window, int16_t pageNumber) : CWizDlog(kHoleWizard, kHoleShapeDialog, window, pageNumber, 24) {}
  void OnNext() override { gPageCalls.push_back("next " + std::to_string(GetWindowNumber())); }
  void OnBack() override { gPageCalls.push_back("back " + std::to_string(GetWindowNumber())); }
  void OnCancel() override { gPageCalls.push_back("cancel " + std::to_string(GetWindowNumber())); }
  void OnFinish() override { gPageCalls.push_back("finish " + std::to_string(GetWindowNumber())); }
  void OnActivate() override {
    gPageCalls.push_back("activate " + std::to_string(GetWindowNumber()));
    CWizDlog::OnActivate();
  }
  void Open() override {
    gPageCalls.push_back("open " + std::to_string(GetWindowNumber()));
    CWizDlog::Open();
  }
};

class WizardTest : public holetest::HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    SetMainDeviceDepth(32);
    InitParkTable();
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);  // the checker's window
    ASSERT_GT(program_, 0);
    compiled_ = openresfile((std::filesystem::path(KV_LANGUAGE_FILE).parent_path() / "wizard.qwz").c_str(), fsRdPerm);
    ASSERT_GT(compiled_, 0);
    PrepareFiles();
    SettingsDeleteTree(kWindowStateSettingsKey);
    gPageCalls.clear();
    SetWizardShellHooks({});
    for (int32_t kind = 1; kind <= 8; ++kind) SetHolePageMaker(kind, nullptr);
  }
  void TearDown() override {
    CloseHoleWizard();
    CloseStockWizard();
    SetWizardShellHooks({});
    for (int32_t kind = 1; kind <= 8; ++kind) SetHolePageMaker(kind, nullptr);
    ClearWindowTable();
    QDShutdown();
    CloseResFile(compiled_);
    CloseResFile(program_);
    SettingsDeleteTree(kWindowStateSettingsKey);
    HoleTest::TearDown();
  }

  // The compiled wizard file under the test's own, its popup menus in the numbered-text file,
  // and a defaults file for the pages' defaults.
  void PrepareFiles() {
    refnums.appRefNum = compiled_;
    refnums.defaultRefNum = MakeFile("defaults-" + std::to_string(++files_) + ".rsc");
    const int16_t current = CurResFile();
    for (int16_t id : {600, 601, 602, 321, 324}) {
      UseResFile(compiled_);
      Handle menu = Get1Resource(FourCC("MENU"), id);
      ASSERT_NE(menu, nullptr) << id;
      HandToHand(&menu);
      UseResFile(refnums.wizardRefNum);
      addresource(menu, FourCC("MENU"), id, "");
    }
    UseResFile(current);
  }
  // The same world in a metric part.
  void SwitchToMetric() {
    CloseHoleWizard();
    End();
    Begin(false);
    PrepareFiles();
  }
  static bool Visible(int16_t window) {
    WindowPtr w = GetWindowOfNumber(window);
    return w && w->visible;
  }
  static Point TopLeft(int16_t window) {
    WindowPtr w = GetWindowOfNumber(window);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    Point p{w->portRect.top, w->portRect.left};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << "window " << window;
    EventRecord e{};
    e.what = mouseDown;
    d->ItemHit(item, e);
  }

  int16_t compiled_ = -1, program_ = -1;
  int files_ = 0;
};

}  // namespace wiztest
