// The surfacing engine module the build ships beside the program: with "ToolpathCore.so" in the
// program folder a start-up leaves the surfacing features' flag set and the module answering;
// without it the start-up still completes, with the flag clear.
#include "app_test_support.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

#include <string>

namespace apptest {
namespace {

// What the surfacing features see once start-up has passed the module's step (at the plug-ins').
struct CoreSeen {
  bool seen = false;
  bool loaded = false;
  std::string version;
};
CoreSeen gCore;
void SeeCore(const std::string& name, bool registered) {
  RecordStep(name, registered);
  if (name != "LoadPlugins") return;
  gCore.seen = true;
  gCore.loaded = IsToolpathCoreLoaded();
  gCore.version = ToolpathCoreVersion();
}

class ToolpathCoreStartupTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    MakeInstallation();
    SetAppStepObserver(SeeCore);
    gCore = CoreSeen{};
  }
  void TearDown() override {
    SetToolpathCoreLoaded(false);
    AppTest::TearDown();
  }
};

TEST_F(ToolpathCoreStartupTest, TheShippedModuleIsLoadedAtStartUp) {
  // The build puts the module beside the binary.
  const std::string shipped = std::string(KV_PROGRAM_DIR) + "/ToolpathCore.so";
  ASSERT_TRUE(fs::exists(shipped));
  ASSERT_TRUE(fs::exists(fs::path(KV_PROGRAM_BINARY).parent_path() / "ToolpathCore.so"));
  fs::copy_file(shipped, program_ + "ToolpathCore.so");
  EXPECT_EQ(RunProcess({}), kExitOk);
  ASSERT_TRUE(gCore.seen);
  EXPECT_TRUE(gCore.loaded);
  EXPECT_FALSE(gCore.version.empty());
  // Shutdown freed the library and cleared its table.
  EXPECT_EQ(ToolpathCoreTable().VS_get_cuts, nullptr);
}

TEST_F(ToolpathCoreStartupTest, WithoutTheModuleStartUpCompletesWithTheFlagClear) {
  ASSERT_FALSE(fs::exists(program_ + "ToolpathCore.so"));
  EXPECT_EQ(RunProcess({}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kReady);
  ASSERT_TRUE(gCore.seen);
  EXPECT_FALSE(gCore.loaded);
  EXPECT_TRUE(gCore.version.empty());
}

}  // namespace
}  // namespace apptest
