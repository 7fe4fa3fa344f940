#pragma once
// The fixture of the link tests on a machine built in code: milling tool 1 on turret group 1,
// the machine definition current with the rotation-state services, a metric part, and two milling
// operations on flow 1 (the current one retracts to 0.5, the next approaches from 2).
#include "document/part_options.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/interop/interop_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/tg_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace linktest {

class MachineLinkTest : public interoptest::LinkTest {
 protected:
  void SetUpMachine(const CMachDef& def) {
    LinkTest::SetUp();
    savedSteps_ = GetStepperServices();
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    InstallToolTableServices();
    InstallMachineTableServices();
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(1)->SetTG(1);
    QVTools::GetTool(1)->SetTGPos(1);
    SetToolStatus(1, 2);
    def_ = def;
    SetCurrentMachineDef(def_);
    InstallMachRotServices();
    SetPartUnits(false);
  }
  void MakeTwoOps() {
    MakeOpWithPath(1, ZeroInfo(0, 1));
    MakeOpWithPath(2, ZeroInfo(0, 1));
    interoptest::Flow().cur = OpInstID{1, 1};
    interoptest::Flow().next = OpInstID{2, 1};
  }
  void TearDown() override {
    SetCurrentMachineDef(CMachDef{});
    DropCachedMachTree();
    ResetToolTable();
    QVTools::ClearPartTools();
    SetStepperServices(savedSteps_);
    SetPartUnits(true);
    LinkTest::TearDown();
  }

  CMachDef def_;
  StepperServices savedSteps_;
};

}  // namespace linktest
