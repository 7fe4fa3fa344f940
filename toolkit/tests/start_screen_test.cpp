// The start-screen module record with stand-in modules: all six entries, all but "EndSplash",
// and no module at all.
#include "toolkit/uistate/start_screen.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class StartScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-startscreen-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    SetStartScreenModuleFolder(dir_);
  }
  void TearDown() override {
    UnloadStartScreenModule(rec_);
    SetStartScreenModuleFolder("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A fresh file each time (never written over a module that may still be mapped).
  void Install(const char* module) {
    const fs::path to = fs::path(dir_) / kStartScreenModuleName;
    fs::remove(to);
    fs::copy_file(module, to);
  }
  std::string dir_;
  StartScreenModule rec_;
};

TEST_F(StartScreenTest, AModuleWithAllSixEntriesIsUsedAndDraws) {
  Install(KV_FAKE_START_SCREEN);
  ASSERT_TRUE(IsStartScreenModuleReady(rec_));
  EXPECT_TRUE(rec_.loadTried);
  EXPECT_NE(rec_.startSplashScreen, nullptr);
  EXPECT_NE(rec_.writeSplashStatus, nullptr);
  EXPECT_NE(rec_.getSplashWindowHandle, nullptr);
  EXPECT_NE(rec_.endSplash, nullptr);
  EXPECT_NE(rec_.drawAboutBG, nullptr);
  int marker = 0;
  rec_.drawNoPartBG(&marker);
  auto draws = ModuleEntry<int (*)()>(rec_.module, "FakeStartScreenDraws");
  auto last = ModuleEntry<void* (*)()>(rec_.module, "FakeStartScreenLastWindow");
  ASSERT_NE(draws, nullptr);
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(last(), &marker);
}

TEST_F(StartScreenTest, AModuleLackingOnlyEndSplashIsNotUsedAndIsTriedAgain) {
  Install(KV_FAKE_START_SCREEN_NO_END);
  EXPECT_FALSE(IsStartScreenModuleReady(rec_));
  // Freed and cleared, the load-tried flag with the rest.
  EXPECT_EQ(rec_.module, nullptr);
  EXPECT_EQ(rec_.drawNoPartBG, nullptr);
  EXPECT_FALSE(rec_.loadTried);
  // The next test loads again, and finds the whole module that now lies there.
  Install(KV_FAKE_START_SCREEN);
  EXPECT_TRUE(IsStartScreenModuleReady(rec_));
}

TEST_F(StartScreenTest, NoModuleIsTriedOnce) {
  EXPECT_FALSE(IsStartScreenModuleReady(rec_));
  EXPECT_TRUE(rec_.loadTried);
  EXPECT_EQ(rec_.module, nullptr);
  Install(KV_FAKE_START_SCREEN);
  EXPECT_FALSE(IsStartScreenModuleReady(rec_));
  // An explicit load looks again.
  EXPECT_TRUE(LoadStartScreenModule(rec_));
}

}  // namespace
