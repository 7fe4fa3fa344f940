// The holder solid files of the system-files folder removed at exit, unless another instance
// still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/part/holder_solids.h"
#include "tools/tests/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

class HolderSolidFiles : public tooltest::ToolTest {
 protected:
  void TearDown() override {
    SetHolderSolidHooks(HolderSolidHooks{});
    for (const std::string& p : made_) fs::remove(p);
    tooltest::ToolTest::TearDown();
  }
  void Make(const std::string& path) {
    std::ofstream(path) << "body";
    ASSERT_TRUE(fs::exists(path)) << path;
    made_.push_back(path);
  }
  std::vector<std::string> made_;
};

bool gOther = false;

TEST_F(HolderSolidFiles, TheLastInstanceRemovesEveryToolsFileAndNothingElse) {
  EXPECT_EQ(HolderSolidFileName(12), "_solid_TH_temp_12.x_t");
  const fs::path folder = fs::path(HolderSolidPath(12)).parent_path();
  EXPECT_EQ(fs::path(HolderSolidPath(12)).filename(), "_solid_TH_temp_12.x_t");
  for (int32_t n : {0, 12, 999}) Make(HolderSolidPath(n));
  Make(HolderSolidPath(12) + "_fbi");
  const std::string others[] = {(folder / "_solid_TH_temp_1000.x_t").string(),
                                (folder / "_solid_TH_temp_12.x_b").string(),
                                (folder / "_tools_clip.tol").string()};
  for (const std::string& p : others) Make(p);

  HolderSolidHooks hooks;
  hooks.otherInstanceRunning = [] { return gOther; };
  SetHolderSolidHooks(hooks);
  gOther = true;
  EXPECT_EQ(DeleteTempSolidFiles(), 0);
  for (int32_t n : {0, 12, 999}) EXPECT_TRUE(fs::exists(HolderSolidPath(n))) << n;

  gOther = false;
  EXPECT_EQ(DeleteTempSolidFiles(), 3);
  for (int32_t n : {0, 12, 999}) EXPECT_FALSE(fs::exists(HolderSolidPath(n))) << n;
  EXPECT_FALSE(fs::exists(HolderSolidPath(12) + "_fbi"));
  for (const std::string& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}

}  // namespace
