#pragma once
// The program's dialogs and texts over an inch part with a current mill process, for the process
// palettes and the small process tabs: the program file and the language file open, the process
// defaults in a scratch file, a tool store with the program's tool kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace procdlgtest {

class PalettesTest : public ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    defaults_ = std::make_unique<ScratchResFile>("process_palettes_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
  }
  void TearDown() override {
    CloseAllWindows();
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    defaults_.reset();
    ProcRulesTest::TearDown();
  }
  // Every window of the table closed: dialog objects deleted, plain windows disposed.
  static void CloseAllWindows() {
    for (int16_t w = 0; w < 375; ++w) {
      if (CDlog* d = DialogObjectOf(w)) delete d;
      else if (WindowPtr win = GetWindowOfNumber(w)) {
        DisposeWindow(win);
        gWindowTable[w].window = nullptr;
      }
    }
    ClearWindowTable();
  }
  // The record as stored now, and as the defaults of a section hold it (a zeroed mill record of
  // the kind when the section was never saved: `saved` tells).
  static trOpInfo Now(int16_t process = 1) { return ProcessOpInfo(process); }
  static trOpInfo Defaults(int16_t section, int32_t kind, bool* saved = nullptr) {
    trOpInfo d = Mill(kind);
    const bool ok = LoadProcessDefaults(d, section) == 0;
    if (saved) *saved = ok;
    return d;
  }
  // An end mill of a radius and a corner radius as tool n.
  static QVTools::QV_MillTool* EndMill(int16_t n, double rad, double corner) {
    QVTools::QV_MillTool* t = MakeTool(n, 0, rad);
    if (t) t->SetCornerRad(corner);
    return t;
  }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};

}  // namespace procdlgtest
