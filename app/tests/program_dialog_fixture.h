#pragma once
// Process dialogs over the built program's own resources: the toolbox started headless, the
// window table empty, and the program's resource file and its language file open as the
// program opens them. Tests derive from it and tear down their own windows first.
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

class ProgramDialogTest : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile((ProgramFolder() + "/kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile((ProgramFolder() + "/../Res/english.LOC").c_str(), fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
  }
  void TearDown() override {
    ClearWindowTable();
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    ProcRulesTest::TearDown();
  }

 private:
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

}  // namespace programdlgtest
