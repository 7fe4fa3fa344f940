/*
 * Runs the engine's load and unload steps by their registered names, then closes a part and checks
 * which registries are emptied. The steps are shared by the whole process, so each test clears
 * them before and after.
 */
#include "app/adv3d_wiring.h"
#include "app/startup_hooks.h"
#include "app/task_manager_wiring.h"
#include "document/processes/task_manager.h"
#include "services/folders.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"

#include <gtest/gtest.h>

TEST(Adv3DWiring, StartUpAndShutdownStepsLoadAndUnloadTheEngine) {
  ClearAppSteps();
  WireAdv3DEngine();
  ASSERT_TRUE(IsAppStepRegistered("LoadAdvanced3DEngine"));
  ASSERT_TRUE(IsAppStepRegistered("UnloadAdvanced3DEngine"));
  // Set before the load step, which needs the folder to find the engine.
  SetProgramFolder(KV_ADV3D_ENGINE_DIR);
  EXPECT_TRUE(RunAppStep("LoadAdvanced3DEngine", false));
  EXPECT_TRUE(IsAdv3DModuleLoaded());
  EXPECT_TRUE(RunAppStep("UnloadAdvanced3DEngine", false));
  EXPECT_FALSE(IsAdv3DModuleLoaded());
  EXPECT_FALSE(HasAdv3DEntry());
  SetProgramFolder(nullptr);
  ClearAppSteps();
}

TEST(Adv3DWiring, ClosingThePartEmptiesTheEngineRegistry) {
  ClearAppSteps();
  WireTaskManager();
  // Both registries are filled at index 4, so the different outcomes after closing come from the
  // registries themselves.
  SetGeomMgr(4, std::make_shared<CAdv3DInputGeomMgr>());
  SetOutputBoundaryMgr(4, std::make_shared<CAdv3DOutputBoundaryMgr>(4));
  ProcessBookPartClosing(nullptr);
  EXPECT_EQ(GetInputGeomMgr(4), nullptr);
  // Output boundaries wait for their readers.
  EXPECT_NE(TakeOutputBoundaryMgr(4), nullptr);
  SetTaskManagerHooks(TaskManagerHooks{});
  ClearAppSteps();
}
