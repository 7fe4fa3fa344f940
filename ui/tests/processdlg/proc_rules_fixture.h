#pragma once
// A part with tools and one current mill process, for the rules the process tabs share: the tool
// store with the program's tool kinds, an inch part, the process list with process 1 current.
#include <gtest/gtest.h>

#include <cstring>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace procdlgtest {

class ProcRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    QVTools::RegisterToolKinds();
    InstallToolTableServices();
    tooltest::SetPart(true, true);
    // A list of our own, whatever an earlier test left of the process groups.
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
  }
  void TearDown() override {
    SetCurrentProcess(0);
    DisposeProcessList();
    SetMachineDefHooks(MachineDefHooks{});
    tooltest::EndToolEnv();
  }
  // A zeroed mill record of a kind.
  static trOpInfo Mill(int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(kind);
    return info;
  }
  static void MakeCurrent(int16_t n, const trOpInfo& info, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
    SetCurrentProcess(n);
  }
  // Tool n of a mill kind, radius and (for pointed kinds) tip angle.
  static QVTools::QV_MillTool* MakeTool(int16_t n, int32_t kind, double rad) {
    EXPECT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(kind), "", nullptr), 0);
    QVTools::QV_MillTool* t = QVTools::GetMillTool(n);
    if (t) t->SetRad(rad);
    return t;
  }
};

}  // namespace procdlgtest
