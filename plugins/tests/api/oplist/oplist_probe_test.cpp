// The test plug-in reaches the operation lists, custom data, relations and syncs through the
// exported functions alone; what it is answered equals the golden file written from the numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "plugins/tests/api/probe_module.h"
#include "plugins/api/app_queries.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"

namespace {

class OplistProbe : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    SetApiOnlyCompleteOps(true);
    for (int16_t op : {1, 2, 3}) MakeOp(op, BlankInfo(0, 1), op);
    MakeOp(4, BlankInfo(0, 1), 1, -1, 0, 1);  // incomplete
  }
  void TearDown() override {
    CustomDataDescriptors::Clear("KV_PROBE");
    ClearEventCallbacks();
    SetApiOnlyCompleteOps(true);
    rPart.open = 0;
    OpsTest::TearDown();
  }
};

TEST_F(OplistProbe, ScenariosAreAnsweredThroughTheExportsAlone) {
  const std::string answers = dir_ + "answers.txt";
  probetest::ProbeModule probe("oplist_probe.so", answers);
  ASSERT_TRUE(probe.ok());
  EXPECT_EQ(probe.title(), "Operation lists probe");
  for (const int32_t code : {1, 2, 5, 6}) EXPECT_EQ(probe.Dispatch(code), 0) << code;
  EXPECT_EQ(probe.Dispatch(9), -1);

  // The callbacks it registered through the C interface sit in the program's event lists.
  CallEventCallbacks(0, 2, 0);
  CallEventCallbacks(1, 2, 0);
  ClearEventCallbacks();
  probe.Free();
  EXPECT_EQ(probetest::ReadAll(answers), probetest::ReadAll(KV_OPLIST_GOLDEN) + "event0=2\nevent1=2\n");
}

}  // namespace
