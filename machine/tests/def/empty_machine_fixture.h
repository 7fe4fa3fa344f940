#pragma once
// A test that starts and ends with an empty current machine and no machine-table or machine
// definition hooks, whatever a test before it left.
#include <gtest/gtest.h>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"

namespace mach_test {

class EmptyMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearMachine(); }
  void TearDown() override { ClearMachine(); }
  static void ClearMachine() {
    GetMachDefTableHooks() = MachDefTableHooks{};
    SetMachineDefHooks(MachineDefHooks{});
    SetCurrentMachineDef(CMachDef{});
  }
};

}  // namespace mach_test
