// Do It on a surfacing process list through the scripted engine: the creation run offers each
// selected process to the plug-ins, makes the one operation the engine's process asks for, and
// announces the new operations only once all are made, so that the engine's batch starts at the
// last announcement.
#include "document/custom_fields.h"
#include "document/opcreate/creation_run.h"
#include "toolpaths/solidops/solid_process_ops.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_events.h"
#include "toolpaths/adv3d/adv3d_events.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <cstdlib>
#include <cstring>

using namespace adv3dtest;

namespace {

constexpr const char* kName = "Engine Surfacing";

std::vector<int32_t> gHeard;  // operation event 8 to the plug-ins and the empty type name
int32_t PlugInEvent8(int32_t process, int64_t) {
  gHeard.push_back(process);
  return 0;
}
int32_t EmptyTypeEvent8(int32_t process, int64_t) {
  gHeard.push_back(100 + process);
  return 0;
}

class Adv3DDoIt : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    EmptyAdv3DRegistry();
    UnloadAdv3DModule();
    CustomOpEventCallbacks::ClearAll();
    ClearToolCallBacks();
    ClearCallbackLists();
    ForgetAdv3DEvents();
    ClearEventCallbacks();
    gHeard.clear();
    engine_ = dlopen((std::string(KV_ADV3D_ENGINE_DIR) + kAdv3DModuleName).c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine_, nullptr) << dlerror();
    set_ = reinterpret_cast<Adv3DScriptSetProc>(dlsym(engine_, "Adv3DScript_Set"));
    reset_ = reinterpret_cast<Adv3DScriptResetProc>(dlsym(engine_, "Adv3DScript_Reset"));
    commandCount_ = reinterpret_cast<Adv3DScriptCountProc>(dlsym(engine_, "Adv3DScript_CommandCount"));
    command_ = reinterpret_cast<Adv3DScriptCommandProc>(dlsym(engine_, "Adv3DScript_Command"));
    ASSERT_TRUE(set_ && reset_ && commandCount_ && command_);
    reset_();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    a_ = NewCSFromMatrix(trMatrix{}, 1, "A");
    ASSERT_TRUE(SetCurCS(a_, false));
    SetCurOpCS(uint16_t(a_));
    InitProcessList();
    Adv3DRegistration r{};
    std::strcpy(r.name, kName);
    RegisterAdv3DProcess(r);
    reset_();
    ASSERT_TRUE(AddEventCallback(8, PlugInEvent8));
    ASSERT_EQ(qv_SetCustomOpEventCallBack("", 8, EmptyTypeEvent8), 0);
  }
  void TearDown() override {
    UnloadAdv3DModule();
    if (engine_) dlclose(engine_);
    ClearEventCallbacks();
    CustomOpEventCallbacks::ClearAll();
    ClearToolCallBacks();
    ClearCallbackLists();
    ForgetAdv3DEvents();
    EmptyAdv3DRegistry();
    StreamTest::TearDown();
  }
  std::vector<int32_t> Commands() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < commandCount_(); ++i) out.push_back(command_(i));
    return out;
  }
  // Process p made by the engine's palette entry, selected.
  static void EngineProcess(int16_t p) {
    NewProcessSlot(p);
    SetProcessStatus(p, 1);
    SetProcessTool(p, 3);
    ASSERT_EQ(Adv3DPaletteCallback(2, p, 0), 0);
    ASSERT_EQ(GetProcessStatus(p), 2);
  }
  struct Task {
    int16_t number;
    int32_t count;
  };
  std::vector<Task> Tasks() {
    std::vector<Task> out;
    for (int32_t i = 0; i < count_(); ++i) {
      int16_t number = 0, firstValue = 0;
      char name[512] = {}, text[512] = {};
      int32_t firstCount = 0, secondCount = 0, code = 0;
      uint8_t flag = 0;
      if (event_(i, &number, name, &firstCount, &firstValue, &secondCount, &flag, &code, text) ==
          kTaskAdd)
        out.push_back({number, firstCount});
    }
    return out;
  }

  int16_t a_ = 0;
  void* engine_ = nullptr;
  Adv3DScriptSetProc set_ = nullptr;
  Adv3DScriptResetProc reset_ = nullptr;
  Adv3DScriptCountProc commandCount_ = nullptr;
  Adv3DScriptCommandProc command_ = nullptr;
};

TEST_F(Adv3DDoIt, TwoEngineProcessesMakeOneOperationEachAndOneBatchAfterTheSecondAnnouncement) {
  ASSERT_NO_FATAL_FAILURE(EngineProcess(1));
  ASSERT_NO_FATAL_FAILURE(EngineProcess(2));
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  set_(kAdv3DWithFirstOp, nullptr, 0, 1);
  clear_();
  std::vector<int16_t> ops;
  CreateSolidProcessOps(ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(GetOpProcessItem(ops[0]), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(ops[1]), GetProcessItem(2));
  for (int16_t op : ops) {
    EXPECT_EQ(GetOpCustomName(op), kName);
    EXPECT_EQ(GetOpStatus(op), 1);  // computed by the task manager, which only records here
  }
  // Every plug-in and the empty type hear event 8 for each process, before its creation.
  EXPECT_EQ(gHeard, (std::vector<int32_t>{1, 101, 2, 102}));
  // Both creations are asked of the engine before the batch's first command.
  const std::vector<int32_t> cmds = Commands();
  ASSERT_GE(cmds.size(), 4u);
  EXPECT_EQ(cmds[0], kAdv3DCreateOps);
  EXPECT_EQ(cmds[1], kAdv3DCreateOps);
  EXPECT_EQ(cmds[2], kAdv3DOpProcess);
  EXPECT_EQ(cmds[3], kAdv3DOpProcess);
  int creates = 0;
  for (int32_t c : cmds) creates += c == kAdv3DCreateOps;
  EXPECT_EQ(creates, 2);
  const std::vector<Task> tasks = Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].number, ops[0]);
  EXPECT_EQ(tasks[0].count, 2);
}

TEST_F(Adv3DDoIt, AnEngineThatMakesItsOwnOperationsOrAnotherKindOfProcessMakesNone) {
  // Command 2 answered 0: the process's event 8 answers 2, and the run makes nothing for it.
  ASSERT_NO_FATAL_FAILURE(EngineProcess(1));
  set_(kAdv3DCreateOps, nullptr, 0, 0);
  std::vector<int16_t> ops{99};
  CreateSolidProcessOps(ops);
  EXPECT_TRUE(ops.empty());
  // A surfacing process of the program's own kind, and a custom type nobody registered.
  NewProcessSlot(2);
  SetProcessStatus(2, 2);
  SetProcessTool(2, 3);
  NewProcessSlot(3);
  SetProcessStatus(3, 2);
  SetProcessTool(3, 3);
  SetProcessCustomName(3, "Nobody's type");
  SetProcessStatus(1, 1);
  reset_();
  CreateSolidProcessOps(ops);
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(gHeard, (std::vector<int32_t>{1, 101, 2, 102, 3, 103}));
}

TEST_F(Adv3DDoIt, TheCreationRunHandsASurfacingListToTheRegisteredRoutine) {
  ClearOpCreators();
  InstallSolidProcessOpCreator();
  ASSERT_NO_FATAL_FAILURE(EngineProcess(1));
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  std::vector<int16_t> ops;
  RedoSurfaceOps(ops);
  EXPECT_EQ(ops.size(), 1u);
  ClearOpCreators();
  RedoSurfaceOps(ops);
  EXPECT_TRUE(ops.empty());
}

}  // namespace
