#pragma once
// Tests that run on a shipped machine definition load it as the current machine through this.
#include <gtest/gtest.h>

#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"

// Makes the shipped definition `file` (a name under machines/) the current machine; a definition
// that does not load fails the test with the reader's reason.
inline void UseShippedMachine(const char* file) {
  CMachDef d;
  ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/" + file).c_str())) << d.last_error();
  SetCurrentMachineDef(d);
}
