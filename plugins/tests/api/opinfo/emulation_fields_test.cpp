// The post emulations read an operation's tool, CS, kind and clearances below the plug-in
// layer: for every code they use they answer what the exported field functions answer.
#include <gtest/gtest.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"
#include "post/flow/emulation/plugin_post_services.h"

namespace opinfotest {
namespace {

class EmulationFieldsTest : public OpInfoTest {};

TEST_F(EmulationFieldsTest, TheEmulationsReadTheirFieldsAsThePlugInFunctionsDo) {
  for (int16_t op = 1; op <= OpCount(); ++op) {
    Put(op, 49, 0.1 * op);
    Put(op, 57, 0.2 * op);
  }
  for (int16_t op = 0; op <= OpCount() + 1; ++op) {
    for (const int32_t code : {1, 6, 10}) {
      SCOPED_TRACE(testing::Message() << "op " << op << " integer code " << code);
      int32_t mine = -5, theirs = -5;
      EXPECT_EQ(EmulationOpInfoI(op, code, &mine), qv_GetOpInfoI(op, code, &theirs));
      EXPECT_EQ(mine, theirs);
    }
    for (const int32_t code : {12, 13}) {
      SCOPED_TRACE(testing::Message() << "op " << op << " real code " << code);
      double mine = -5, theirs = -5;
      EXPECT_EQ(EmulationOpInfoD(op, code, &mine), qv_GetOpInfoD(op, code, &theirs));
      EXPECT_EQ(mine, theirs);
    }
  }
}

}  // namespace
}  // namespace opinfotest
