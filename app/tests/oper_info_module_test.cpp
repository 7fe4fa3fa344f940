// The operation data dialog's module bridge: loaded from the program folder with its entries
// looked up at each call, silent without the module or an entry; loaded with the shell windows
// and freed by the shutdown step.
#include "app/oper_info_module.h"

#include "app/actions_palette.h"
#include "app/startup_hooks.h"
#include "platform/modules.h"
#include "services/folders.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OperInfoModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    std::string tmpl = (fs::temp_directory_path() / "kv-operinfo-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    empty_ = tmpl + "/";
  }
  void TearDown() override {
    FreeOperInfoDlg(&holder_);
    FreeOperInfoDlg(&GetOperInfoDlgHolder());
    SetProgramFolder(nullptr);
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    fs::remove_all(empty_);
  }
  static std::string Calls(const OperInfoDlgHolder& h) {
    auto f = ModuleEntry<const char* (*)()>(h.module, "TestOperInfoCalls");
    return f ? f() : "";
  }
  static std::string Canonical(const std::string& folder) { return fs::canonical(folder).string(); }
  std::string cwd_, empty_;
  OperInfoDlgHolder holder_;
};

TEST_F(OperInfoModuleTest, TheBridgeCallsWhatTheModuleHasAndNothingElse) {
  struct Case {
    const char* kind;  // the folder under the test modules, or "" for a folder without one
    bool loads;
    bool upAfterShow;
    const char* calls;  // after the load, a show of operation 7 and a hide ("" without module)
  };
  const Case cases[] = {
      {"full", true, true, "show 7;hide;"},
      {"partial", true, false, "show 7;hide;"},  // no "IsOperInfoDlgUp": never up
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    const std::string folder = *c.kind ? std::string(KV_TEST_OPERINFO_DIR) + c.kind + "/" : empty_;
    SetProgramFolder(folder.c_str());
    LoadOperInfoDlg(&holder_);
    EXPECT_EQ(holder_.module != nullptr, c.loads) << c.kind;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), cwd_) << "the folder it loaded in is not left current";
    const std::string init = c.loads ? "init in;" + Canonical(folder) + ";" : "";
    EXPECT_EQ(Calls(holder_), init) << c.kind;
    EXPECT_FALSE(IsOperInfoDlgUp(&holder_));
    ShowOperInfoDlg(&holder_, 7);
    EXPECT_EQ(IsOperInfoDlgUp(&holder_), c.upAfterShow) << c.kind;
    HideOperInfoDlg(&holder_);
    EXPECT_FALSE(IsOperInfoDlgUp(&holder_));
    EXPECT_EQ(Calls(holder_), init + (c.loads ? c.calls : "")) << c.kind;
    FreeOperInfoDlg(&holder_);
    EXPECT_EQ(holder_.module, nullptr);
  }
  // An empty holder and none at all: nothing.
  OperInfoDlgHolder none;
  ShowOperInfoDlg(&none, 1);
  HideOperInfoDlg(nullptr);
  EXPECT_FALSE(IsOperInfoDlgUp(nullptr));
  LoadOperInfoDlg(nullptr);
}

TEST_F(OperInfoModuleTest, TheProgramsHolderGoesAtTheShutdownStep) {
  SetProgramFolder((std::string(KV_TEST_OPERINFO_DIR) + "full/").c_str());
  LoadOperInfoDlg(&GetOperInfoDlgHolder());
  ASSERT_NE(GetOperInfoDlgHolder().module, nullptr);
  // A second load keeps one module: the holder is cleared (the module freed) first, so the
  // module starts afresh and has been initialised once.
  LoadOperInfoDlg(&GetOperInfoDlgHolder());
  const std::string folder = Canonical(std::string(KV_TEST_OPERINFO_DIR) + "full/");
  EXPECT_EQ(Calls(GetOperInfoDlgHolder()), "init in;" + folder + ";");
  const ActionsPaletteHooks saved = GetActionsPaletteHooks();
  WireOperInfoModule();
  // The actions palette's CAM palette off hides the dialog.
  ShowOperInfoDlg(&GetOperInfoDlgHolder(), 3);
  ASSERT_NE(GetActionsPaletteHooks().hideOpDataDialog, nullptr);
  GetActionsPaletteHooks().hideOpDataDialog();
  EXPECT_EQ(Calls(GetOperInfoDlgHolder()), "init in;" + folder + ";show 3;hide;");
  SetActionsPaletteHooks(saved);
  EXPECT_TRUE(RunAppStep("ReleaseDialogModuleHolders", false));
  EXPECT_EQ(GetOperInfoDlgHolder().module, nullptr);
  RegisterAppStep("ReleaseDialogModuleHolders", nullptr);
}

}  // namespace
