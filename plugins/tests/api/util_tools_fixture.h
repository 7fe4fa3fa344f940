#pragma once
// The operations fixture with an empty utility-tool table and a utility markers dialog the test
// opens and closes by a flag (closed at the start of each test).
#include <gtest/gtest.h>

#include "document/tests/ops_fixture.h"
#include "plugins/api/api_op_functions.h"
#include "tools/utility/utool.h"

namespace utiltest {

inline bool gMarkerDialogOpen = false;

class UtilToolsTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitUToolTable();
    gMarkerDialogOpen = false;
    SetUtilMarkerDialogOpenQuery([] { return gMarkerDialogOpen; });
  }
  void TearDown() override {
    SetUtilMarkerDialogOpenQuery(nullptr);
    DeleteAllUTools();
    OpsTest::TearDown();
  }
};

}  // namespace utiltest
