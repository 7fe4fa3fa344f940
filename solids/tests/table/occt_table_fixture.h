#pragma once
// The OpenCASCADE modeller module in place of the test kit for a test of the solid table: the
// module loaded unless it is the modeller already running, a new database opened with its errors
// silent and the solid table installed with no hooks. The test opens its part afterwards.
#include <gtest/gtest.h>

#include <string>

#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/table/solid_table.h"

namespace solidtest {

// module: the path of the module's library. The caller returns on a fatal failure
// (HasFatalFailure).
inline void StartOcctSolidTable(const char* module) {
  bi::Kernel* k = bi::CurrentKernel();
  if (!k || std::string(k->name()) != "OpenCASCADE") {
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module), 0);
  }
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  BiErrorSilent(1);
  InstallSolidTable();
  SetSolidTableHooks(SolidTableHooks{});
}

}  // namespace solidtest
