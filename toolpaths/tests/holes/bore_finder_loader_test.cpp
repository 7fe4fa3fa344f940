// The hole recognition module's loader over two stand-in modules copied into a private program
// folder as "BoreFinder.so": one with every entry, one lacking "qvhf_CheckPart", and none.
#include "toolpaths/holes/hole_module.h"
#include "toolpaths/holes/hole_queries.h"

#include <gtest/gtest.h>

#include "document/op_services.h"
#include "platform/modules.h"
#include "services/folders.h"

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class BoreFinderLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kv_bore_finder_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetProgramFolder((folder_.string() + "/").c_str());
    ResetBoreFinderForTests();
  }
  void TearDown() override {
    SetBoreFinderPartOpenQuery(nullptr);
    SetOpServiceHooks(OpServiceHooks{});
    ResetBoreFinderForTests();
    SetProgramFolder(nullptr);
    fs::remove_all(folder_);
  }
  void Install(const char* built) {
    fs::copy_file(built, folder_ / "BoreFinder.so", fs::copy_options::overwrite_existing);
  }
  fs::path folder_;
};

TEST_F(BoreFinderLoader, AModuleWithEveryEntryIsLoadedOnceAndInitialisedWithZero) {
  Install(KV_TEST_BORE_FINDER);
  EXPECT_EQ(CallBoreFinderDispatch(), -2) << "nothing is loaded before the first use";
  ASSERT_TRUE(LoadBoreFinder());
  ASSERT_TRUE(LoadBoreFinder());
  EXPECT_EQ(CallBoreFinderDispatch(), 40) << "dispatch (0) of the stand-in answers 40 + request";
  // The stand-in keeps what init_plugin saw; the same module is reached by its full path.
  ModuleRef same = LoadModule((folder_ / "BoreFinder.so").string());
  ASSERT_NE(same, nullptr);
  using Query = int32_t (*)();
  EXPECT_EQ(ModuleEntry<Query>(same, "fake_seen_init")(), 0);
  EXPECT_EQ(ModuleEntry<Query>(same, "fake_init_calls")(), 1);
  FreeModule(same);
  // Freed: not loaded again in this run.
  FreeBoreFinder();
  EXPECT_EQ(CallBoreFinderDispatch(), -2);
  EXPECT_FALSE(LoadBoreFinder());
}

std::vector<bool> gInDialog;
bool gPartIsOpen = false;

// Loaded answers also whether a part is open; the dispatch runs inside the in-dialog flag.
TEST_F(BoreFinderLoader, TheModuleCountsWithAPartOpenAndItsDispatchRunsInTheDialogFlag) {
  Install(KV_TEST_BORE_FINDER);
  SetBoreFinderPartOpenQuery([] { return gPartIsOpen; });
  OpServiceHooks hooks;
  hooks.setInWinDialog = [](bool on) { gInDialog.push_back(on); };
  SetOpServiceHooks(hooks);
  gInDialog.clear();
  gPartIsOpen = false;
  EXPECT_FALSE(LoadBoreFinder());
  gPartIsOpen = true;
  EXPECT_TRUE(LoadBoreFinder());
  EXPECT_EQ(CallBoreFinderDispatch(), 40);
  EXPECT_EQ(gInDialog, (std::vector<bool>{true, false}));
  FreeBoreFinder();
  EXPECT_EQ(CallBoreFinderDispatch(), -2);
  EXPECT_EQ(gInDialog.size(), 2u);  // nothing to call: the flag is left alone
}

TEST_F(BoreFinderLoader, AModuleLackingOneEntryIsFreedAndNeverTriedAgain) {
  Install(KV_TEST_BORE_FINDER_LACKING);
  EXPECT_FALSE(LoadBoreFinder());
  EXPECT_EQ(CallBoreFinderDispatch(), -2);
  // A whole module put in its place later is not looked at in this run.
  Install(KV_TEST_BORE_FINDER);
  EXPECT_FALSE(LoadBoreFinder());
}

TEST_F(BoreFinderLoader, WithoutAModuleNothingIsLoaded) {
  EXPECT_FALSE(LoadBoreFinder());
  EXPECT_EQ(CallBoreFinderDispatch(), -2);
  // The levels of hole features are the program's own and do not wait for the module: unfilled
  // they refuse, filled they answer.
  double z = 7;
  EXPECT_EQ(HoleQueryTopZ(1, &z), -1);
  EXPECT_EQ(z, 7);
  EXPECT_EQ(HoleQueryWPCS(1), 1);
  HoleFeatureQueries queries;
  queries.topZ = [](int32_t, double* out) {
    *out = 2.5;
    return int32_t(0);
  };
  SetHoleFeatureQueries(queries);
  EXPECT_FALSE(LoadBoreFinder());
  EXPECT_EQ(HoleQueryTopZ(1, &z), 0);
  EXPECT_EQ(z, 2.5);
  SetHoleFeatureQueries(HoleFeatureQueries{});
}

}  // namespace
