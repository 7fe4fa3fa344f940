/*
 * Runs the registered load and unload steps of the surfacing module by name, with the program
 * folder pointed first at a place that holds the module and then at one that does not. The step
 * table, the program folder and the loaded flag outlive a test, so each test sets what it needs
 * and puts it back at its end.
 */
#include "app/toolpath_core_wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup_hooks.h"
#include "document/op_info_setters.h"
#include "services/folders.h"
#include "toolpaths/solidops/solid_process_ops.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

TEST(ToolpathCoreWiring, StartUpLoadsTheModuleAndShutdownFreesIt) {
  ClearAppSteps();
  WireToolpathCore();
  ASSERT_TRUE(IsAppStepRegistered("LoadToolpathCore"));
  ASSERT_TRUE(IsAppStepRegistered("UnloadToolpathCore"));
  SetProgramFolder(KV_TOOLPATH_CORE_DIR);
  EXPECT_TRUE(RunAppStep("LoadToolpathCore", false));
  EXPECT_TRUE(IsToolpathCoreLoaded());
  EXPECT_NE(ToolpathCoreTable().VS_get_cuts, nullptr);
  EXPECT_TRUE(RunAppStep("UnloadToolpathCore", false));
  EXPECT_EQ(ToolpathCoreTable().VS_get_cuts, nullptr);
  SetToolpathCoreLoaded(false);
  SetProgramFolder(nullptr);
  ClearAppSteps();
}

TEST(ToolpathCoreWiring, WithoutTheModuleStartUpGoesOnAndNothingIsLoaded) {
  ClearAppSteps();
  WireToolpathCore();
  SetProgramFolder(KV_TOOLPATH_CORE_MISSING_DIR);
  EXPECT_TRUE(RunAppStep("LoadToolpathCore", false));  // start-up goes on
  EXPECT_FALSE(IsToolpathCoreLoaded());
  // Two entries go in, so the empty list afterwards shows that the call itself dropped them.
  std::vector<int16_t> ops{1, 2};
  CreateSolidProcessOps(ops);
  EXPECT_TRUE(ops.empty()) << "no surfacing operation is made";
  EXPECT_TRUE(RunAppStep("UnloadToolpathCore", false));  // nothing to free
  EXPECT_FALSE(IsToolpathCoreLoaded());
  SetProgramFolder(nullptr);
  SetInfoSetterHooks(InfoSetterHooks{});
  ClearAppSteps();
}
