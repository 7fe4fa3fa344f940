#pragma once
// Tests over the built program's own resources: its resource file and its language file open as
// the program opens them; and process dialogs over them, the toolbox started headless and the
// window table empty (tests derive from ProgramDialogTest and tear down their own windows first).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace programdlgtest {

inline std::string ProgramFolder() { return std::filesystem::path(KV_PROGRAM_BINARY).parent_path().string(); }

// The program's resource file and its language file opened into the application's and the
// language's reference numbers; Close puts the numbers found back.
class ProgramResourceFiles {
 public:
  void Open() {
    saved_ = refnums;
    program_ = openresfile((ProgramFolder() + "/kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile((ProgramFolder() + "/../Res/english.LOC").c_str(), fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
  }
  void Close() {
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    program_ = language_ = -1;
    refnums = saved_;
  }
  int16_t program() const { return program_; }

 private:
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

class ProgramDialogTest : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    files_.Open();
  }
  void TearDown() override {
    ClearWindowTable();
    files_.Close();
    ProcRulesTest::TearDown();
  }

 private:
  ProgramResourceFiles files_;
};

}  // namespace programdlgtest
