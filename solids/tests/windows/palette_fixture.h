#pragma once
// A part open on the test kit's modeller with the window slots and the program's own resource
// file, so that dialogs open headless from their 'DLOG's; the defaults file can be closed and
// opened again as a new run of the program would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/os.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/res_access.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace solidtest {

// The shell's closer as far as these windows need it: the palette's own step first, then the
// windows that close with it, then the window with its object.
inline void CloseForTest(int16_t n) {
  WindowSlotRec& slot = gWindowTable[n];
  if (!slot.window) return;
  SolidPaletteClosing(n);
  static const std::vector<std::pair<int16_t, std::vector<int16_t>>> kWith = {
      {105, {106, 152}}, {106, {108, 118, 109, 110, 125, 107}}, {116, {117, 18}}};
  for (const auto& [w, children] : kWith)
    if (w == n)
      for (int16_t c : children) CloseForTest(c);
  if (void* o = slot.ownerObject) {
    slot.ownerObject = nullptr;
    delete static_cast<CWind*>(o);
  }
  if (slot.window) TKCloseDialog(n);
}

class PaletteTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ClearWindowTable();
    ToolkitHooks tk = GetToolkitHooks();
    savedToolkit_ = tk;
    tk.closeWindowByNumber = CloseForTest;
    SetToolkitHooks(tk);
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    // The texts of the dialogs and messages come from the language file.
    savedLanguage_ = refnums.lumStrRefNum;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = language_;
    UseResFile(keepRes_);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    for (int16_t n = 0; n < kNoWindow; ++n) CloseForTest(n);
    SetToolkitHooks(savedToolkit_);
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    refnums.lumStrRefNum = savedLanguage_;
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();
    SolidTableTest::TearDown();
  }
  // The defaults file written and opened again, as at the next start of the program.
  void RestartDefaults() {
    CloseResFile(defaults_);
    defaults_ = openresfile((dir_ + "sysdef.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
  }
  static std::string LastBox() { return OSKMessageBoxLog().empty() ? "" : OSKMessageBoxLog().back().text; }

  int16_t keepRes_ = -1, program_ = -1, savedApp_ = -1, language_ = -1, savedLanguage_ = -1;
  ToolkitHooks savedToolkit_;
};

}  // namespace solidtest
