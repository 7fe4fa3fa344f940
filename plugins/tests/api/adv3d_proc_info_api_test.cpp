// A plug-in reads and changes the process parameters of our advanced 3-D engine: the engine
// module of the program folder is loaded as the program loads it and registers its named
// callbacks with the registry this test program exports.
#include "plugins/api/adv3d_proc_info_api.h"

#include "document/process_groups.h"
#include "document/processes.h"
#include "services/plugin_registries.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include "platform/tests/support/test_skip.h"

namespace {

class Adv3DProcInfoApi : public ::testing::Test {
 protected:
  void SetUp() override {
    InitProcessList();
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 3);
    NewProcessSlot(2);
    SetProcessStatus(2, 1);
  }
  void TearDown() override {
    UnloadAdv3DModule();
    ForgetAdv3DRegistration();
    EmptyAdv3DRegistry();
    qv_RemoveNamedCallback(kAdv3DGetInfoCallbackName);
    qv_RemoveNamedCallback(kAdv3DSetInfoCallbackName);
    DisposeProcessList();
    DisposeProcessGroups();  // the next list starts a group of its own
  }
  static void LoadEngine() {
#ifdef KV_PROGRAM_FOLDER
    LoadAdv3DModuleIn(KV_PROGRAM_FOLDER);
    ASSERT_TRUE(IsAdv3DModuleLoaded());
    NamedCallbackProc proc = nullptr;
    ASSERT_EQ(qv_GetNamedCallback(kAdv3DSetInfoCallbackName, &proc), 0) << "the engine registered its callbacks";
#else
    KV_SKIP_MISSING("the engine module is not built");
#endif
  }
};

TEST_F(Adv3DProcInfoApi, WithTheEngineLoadedAValueSetIsTheValueGot) {
  EXPECT_EQ(qv_GetAdv3DApiVersion(), 101);
  double d = 0;
  const double stepover = 1.25;
  // Before the engine is there: the process with a tool gets -2, the one without -1.
  EXPECT_EQ(qv_SetAdv3DProcInfoD(1, 1, &stepover), -2);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(2, 1, &d), -1);
  LoadEngine();
  if (IsSkipped() || HasFatalFailure()) return;
  EXPECT_EQ(qv_SetAdv3DProcInfoD(1, 1, &stepover), 0);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(1, 1, &d), 0);
  EXPECT_EQ(d, 1.25);
  // The same value in the other two forms, and a set in each form read back in another.
  int32_t i = 0;
  char text[64] = {};
  EXPECT_EQ(qv_GetAdv3DProcInfoI(1, 1, &i), 0);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(qv_GetAdv3DProcInfoS(1, 1, text), 0);
  EXPECT_STREQ(text, "1.25");
  EXPECT_EQ(qv_SetAdv3DProcInfoI(1, 2, 45), 0);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(1, 2, &d), 0);
  EXPECT_EQ(d, 45);
  EXPECT_EQ(qv_SetAdv3DProcInfoS(1, 2, "22.5"), 0);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(1, 2, &d), 0);
  EXPECT_EQ(d, 22.5);
  // The engine's own refusals come back as they are, the old value kept.
  const double negative = -3;
  EXPECT_EQ(qv_SetAdv3DProcInfoD(1, 1, &negative), -1);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(1, 1, &d), 0);
  EXPECT_EQ(d, 1.25);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(1, 77, &d), -1);
  // A process without a tool still never reaches the engine, and 16 bits do not wrap onto 1.
  EXPECT_EQ(qv_SetAdv3DProcInfoD(2, 1, &stepover), -1);
  EXPECT_EQ(qv_GetAdv3DProcInfoD(65537, 1, &d), -1);
}

}  // namespace
