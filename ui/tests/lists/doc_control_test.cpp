// The document-control module: loaded from the program folder with its entries looked up at each
// call, silent without them; and the current work piece's rules over it and the part stations
// dialog.
#include "ui/lists/doc_control.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/modules.h"
#include "services/folders.h"

namespace {

namespace fs = std::filesystem;

class DocControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    ResetCurrentWPForTests();
    SetCurrentWPHooks(CurrentWPHooks{});
  }
  void TearDown() override {
    FreeRTPModuleStep();
    SetProgramFolder(nullptr);
    SetCurrentWPHooks(CurrentWPHooks{});
    ResetCurrentWPForTests();
    ASSERT_EQ(chdir(cwd_.c_str()), 0);
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }
  void UseFolder(const std::string& folder) { SetProgramFolder(folder.c_str()); }
  static std::string Calls(CRTPModule* w) {
    auto f = ModuleEntry<const char* (*)()>(w->Module(), "TestRTPCalls");
    return f ? f() : "";
  }
  std::string Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "kv-rtp-XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    scratch_ = tmpl;
    return scratch_ + "/";
  }
  std::string cwd_, scratch_;
};

TEST_F(DocControlTest, TheModuleIsLoadedFromTheProgramFolderAndDriven) {
  const std::string folder = std::string(KV_TEST_RTP_DIR) + "full/";
  UseFolder(folder);
  ASSERT_TRUE(LoadRTPModuleStep());
  CRTPModule* w = GetRTPModule();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Module(), nullptr);
  EXPECT_EQ(Calls(w), "init;");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), cwd_);  // the folder it loaded in is not left current
  EXPECT_FALSE(DocControlUp());
  ShowRTP(w);
  EXPECT_TRUE(IsRTPUp(w));
  SuppressRTPCallbacks(w, 0x101);  // only the low 8 bits: 1
  EXPECT_EQ(qvi_SuppressRTPCallbacks(0), 0);
  HideRTP(w);
  EXPECT_FALSE(DocControlUp());
  EXPECT_EQ(Calls(w), "init;show;suppress 1;suppress 0;hide;");
}

TEST_F(DocControlTest, MissingEntriesAndMissingOrBadModulesAreSilent) {
  UseFolder(std::string(KV_TEST_RTP_DIR) + "partial/");
  ASSERT_TRUE(LoadRTPModuleStep());
  CRTPModule* w = GetRTPModule();
  ASSERT_NE(w->Module(), nullptr);
  ShowRTP(w);
  HideRTP(w);  // none: the panel stays up
  SuppressRTPCallbacks(w, 1);
  EXPECT_TRUE(DocControlUp());
  EXPECT_EQ(Calls(w), "init;show;");
  FreeRTPModuleStep();
  EXPECT_EQ(GetRTPModule(), nullptr);
  // No module in the folder, and a file of that name that is no module.
  const std::string empty = Scratch();
  for (bool junk : {false, true}) {
    SCOPED_TRACE(junk ? "not a module" : "no module");
    if (junk) std::ofstream(empty + kDocControlModuleName) << "not a shared object";
    UseFolder(empty);
    ASSERT_TRUE(LoadRTPModuleStep());
    ASSERT_NE(GetRTPModule(), nullptr);
    EXPECT_EQ(GetRTPModule()->Module(), nullptr);
    ShowRTP(GetRTPModule());
    EXPECT_FALSE(DocControlUp());
    EXPECT_EQ(qvi_SuppressRTPCallbacks(1), 0);
    FreeRTPModuleStep();
  }
  // Before start-up and after shutdown there is no wrapper at all.
  EXPECT_FALSE(DocControlUp());
  EXPECT_EQ(qvi_SuppressRTPCallbacks(1), 0);
}

bool gListVisible = false;
int32_t gCount = 3;
std::vector<int32_t> gSelected;
int gRefreshes = 0;

TEST_F(DocControlTest, TheCurrentWorkPieceIsHeldByTheStationListOrThePanel) {
  gListVisible = false;
  gCount = 3;
  gSelected.clear();
  gRefreshes = 0;
  CurrentWPHooks hooks;
  hooks.stationListVisible = [] { return gListVisible; };
  hooks.selectStation = [](int32_t wp) { gSelected.push_back(wp); };
  hooks.workpieceCount = [] { return gCount; };
  hooks.refreshGeoWindow = [] { ++gRefreshes; };
  SetCurrentWPHooks(hooks);
  int32_t wp = 0;
  EXPECT_EQ(qvi_GetCurrentWP(&wp), -1);
  gListVisible = true;
  EXPECT_EQ(qvi_SetCurrentWP(2), 0);
  EXPECT_EQ(qvi_GetCurrentWP(&wp), 2);
  EXPECT_EQ(wp, 2);
  EXPECT_EQ(gSelected, (std::vector<int32_t>{2}));
  EXPECT_EQ(gRefreshes, 1);
  qvi_SetCurrentWP(2);  // unchanged: nothing
  EXPECT_EQ(gRefreshes, 1);
  qvi_SetCurrentWP(-1);  // ignored while the list is visible
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), 2);
  gCount = 1;  // a part of one work piece has none current
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  gCount = 3;
  gListVisible = false;
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  qvi_SetCurrentWP(-1);
  gListVisible = true;
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  EXPECT_EQ(gRefreshes, 2);
  // While the panel is up, -1 is ignored even with the list closed.
  UseFolder(std::string(KV_TEST_RTP_DIR) + "full/");
  LoadRTPModuleStep();
  ShowRTP(GetRTPModule());
  gListVisible = false;
  qvi_SetCurrentWP(3);
  qvi_SetCurrentWP(-1);
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), 3);
}

}  // namespace
