// The process error codes against the current machine, its tools and the registered custom
// types and drill cycles.
#include "machine/progitr/process_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/op_table_utils.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "services/custom_op_registries.h"

using namespace wp_test;

namespace {

class ProcessErrors : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    CMachDef d;  // a mill without live tooling: one table, turret group 1
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(WP(1, ""));
    d.add_component(TG(1, "Z", 4));
    Use(d);
    MakeMillTool(3, 1, 1);
    InitProcessList();
  }
  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    ClearCustomDrillCycles();
    DisposeProcessList();
    DisposeProcessGroups();
    MachineToolsTest::TearDown();
  }
  // A complete process with the tool; a custom name registered while it is stored when
  // registeredThen.
  static void Process(int16_t n, int32_t machine, int32_t kind, int16_t tool,
                      const char* customName = "", bool registeredThen = false,
                      int32_t drillCycle = 0) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    info.setCustomName(customName);
    if (machine == 0 && kind == 0) info.set(OpInfoDrill::kCycle, drillCycle);
    if (registeredThen) CustomOpEventCallbacks::Register(customName, 11, [](int32_t, int64_t) { return 0; });
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
    if (registeredThen) CustomOpEventCallbacks::Erase(customName);
  }
};

TEST_F(ProcessErrors, CodesByCauseAndValidity) {
  struct Case {
    int16_t n;
    int32_t code;
    bool valid;
  };
  Process(1, 0, 1, 3);                    // a mill contour with a good tool
  Process(2, 0, 1, 8);                    // its tool was deleted
  Process(3, 1, 0, 3);                    // a lathe process in a mill part
  Process(4, 0, 2, 3, "Gone", true);      // a plug-in type stored with callbacks, gone now
  Process(5, 1, 4, 0, "Gone");            // a lathe utility process of a missing type
  Process(6, 0, 0, 3, "", false, 14);     // a custom drill cycle nobody provides
  Process(7, 0, 0, 3, "", false, 3);      // a standard cycle
  const Case cases[] = {
      {1, kProcErrNone, true},         {2, kProcErrTool, false},
      {3, kProcErrMachineType, false}, {4, kProcErrTypeGone, true},
      {5, kProcErrUtilityType, false}, {6, kProcErrDrillCycle, false},
      {7, kProcErrNone, true},         {9, kProcErrMissing, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetProcessError(c.n), c.code) << c.n;
    EXPECT_EQ(IsProcessValid(c.n), c.valid) << c.n;
  }
  RegisterCustomDrillCycle(14, "");
  EXPECT_EQ(GetProcessError(6), kProcErrNone);
}

TEST_F(ProcessErrors, TheListGetsOneRecordPerCodeAndProcess) {
  Process(2, 1, 0, 8);  // a deleted tool and a lathe process in a mill part
  CErrList list;
  CollectProcessErrors(2, list);
  CollectProcessErrors(2, list);  // the same problems are not listed twice
  ASSERT_EQ(list.count(), 2);
  const auto* first = dynamic_cast<const CMTKErr_Proc*>(&list[0]);
  const auto* second = dynamic_cast<const CMTKErr_Proc*>(&list[1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->code, kProcErrTool);
  EXPECT_EQ(second->code, kProcErrMachineType);
  CErrList missing;
  CollectProcessErrors(40, missing);
  ASSERT_EQ(missing.count(), 1);
  EXPECT_EQ(dynamic_cast<const CMTKErr_Proc&>(missing[0]).code, kProcErrMissing);
  CErrList all;
  CollectAllProcessErrors(all);
  EXPECT_EQ(all.count(), 2);
}

bool gSolidSelection = false;

TEST_F(ProcessErrors, ThePreCreationCheckByKind) {
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getMTlCornerRad = [](int32_t) { return 0.5; };
  SetOpServiceHooks(ops);
  ProcGeoSourceHooks sources;
  sources.hasSolidSelection = [] { return gSolidSelection; };
  SetProcGeoSourceHooks(sources);

  Process(1, 0, 2, 3);  // a pocket whose allowance is below the corner radius
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.set(OpInfoField<double>{3444}, -0.6);
  SetProcessOpInfo(1, info);
  gSolidSelection = false;
  EXPECT_EQ(CheckProcessBeforeCreation(1), 0);
  gSolidSelection = true;
  EXPECT_EQ(CheckProcessBeforeCreation(1), -6001);
  gSolidSelection = false;

  Process(2, 0, 1, 3);  // a contour whose bottom lies above its top
  GetProcessOpInfo(&info, 2);
  info.set(OpInfoMill::kBottomZ, 1.0);
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoCut::kDepthBlockMode, 1);
  SetProcessOpInfo(2, info);
  EXPECT_EQ(CheckProcessBeforeCreation(2), 0);
  info.set(OpInfoCut::kDepthBlockMode, 0);
  SetProcessOpInfo(2, info);
  EXPECT_EQ(CheckProcessBeforeCreation(2), -6004);

  Process(3, 0, 1, 8);  // no usable tool
  EXPECT_EQ(CheckProcessBeforeCreation(3), -6006);
  Process(4, 0, 1, 8, "Mine");  // a custom type decides for itself
  EXPECT_EQ(CheckProcessBeforeCreation(4), 0);
  Process(5, 0, 0, 3);  // drilling is not checked, even with its Z values crossed
  GetProcessOpInfo(&info, 5);
  info.set(OpInfoMill::kBottomZ, 1.0);
  SetProcessOpInfo(5, info);
  EXPECT_EQ(CheckProcessBeforeCreation(5), 0);
  SetProcGeoSourceHooks({});
}

TEST_F(ProcessErrors, TheCreationSplitLeavesOutAProcessThatFailsItsCheck) {
  Process(1, 0, 1, 3);  // a contour whose bottom lies above its top
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.set(OpInfoMill::kBottomZ, 1.0);
  info.set(OpInfoMill::kTopZ, 0.0);
  SetProcessOpInfo(1, info);
  Process(2, 0, 1, 3);  // a sound contour
  InstallProcessCreationCheck();
  std::vector<int16_t> first, second;
  SplitProcessesForCreation(first, second, false);
  SetProcessCreationCheckHooks({});
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<int16_t>{2}));
}

}  // namespace
