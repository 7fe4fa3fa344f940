#include "app/itool_wiring.h"
#include "app/startup_hooks.h"
#include "plugins/api/itool/itool_api.h"
#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int32_t> gOptions;
int32_t RecordOption(int32_t option) {
  gOptions.push_back(option);
  return 0;
}
}  // namespace

TEST(IntermediateToolingWiring, StartUpLaunchesALoadedModuleAndGoesOnWithoutOne) {
  ClearAppSteps();
  ResetIntermediateToolingState();
  qv_RemoveNamedCallback("cbIntermediateToolingOption");
  gOptions.clear();
  WireIntermediateTooling();
  ASSERT_TRUE(IsAppStepRegistered("qvi_LaunchIntermediateTooling"));
  // No module: the launch answers -1 and start-up goes on.
  EXPECT_TRUE(RunAppStep("qvi_LaunchIntermediateTooling", false));
  ASSERT_EQ(qv_AddNamedCallback("cbIntermediateToolingOption", reinterpret_cast<NamedCallbackProc>(&RecordOption)), 0);
  // A module that has not set its API level is not launched either.
  EXPECT_TRUE(RunAppStep("qvi_LaunchIntermediateTooling", false));
  EXPECT_TRUE(gOptions.empty());
  qvi_SetIntermediateToolingApiVersion(1);
  EXPECT_TRUE(RunAppStep("qvi_LaunchIntermediateTooling", false));
  EXPECT_EQ(gOptions, std::vector<int32_t>{1});
  qv_RemoveNamedCallback("cbIntermediateToolingOption");
  ResetIntermediateToolingState();
  ClearAppSteps();
}
