#pragma once
// The shipped mill-turn with the machine-rotation services installed and mill tool 5 in the
// part: the set-up the rotary-axis solver's tests and the feature evaluation's tests share.
#include "machine/interop/interop_services.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"

namespace wp_test {

class MillTurnRotTest : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    savedInterOp_ = GetInterOpServices();
    InstallMachRotServices();
    UseShippedMachine("millturn_2flow.mtk");
    MakeMillTool(5, 1, 1);
  }
  void TearDown() override {
    SetInterOpServices(savedInterOp_);
    DropCachedMachTree();
    MachineToolsTest::TearDown();
  }

 private:
  InterOpServices savedInterOp_;
};

}  // namespace wp_test
