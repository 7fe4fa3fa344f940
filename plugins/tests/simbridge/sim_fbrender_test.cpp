// A plug-in's frame-buffer render request reaches the machine-simulation module with its four
// values as given (the 64-bit ones whole), and answers -1 without calling anything while no
// module is there. Oracle: the stand-in module's own record of the call.
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/simbridge/sim_fixture.h"

namespace simtest {
namespace {

using FBRender = SimBridgeTest;

TEST_F(FBRender, WithoutAModuleItAnswersMinusOne) {
  EXPECT_EQ(qv_FBRender(1, 2, 3, 4), -1);
  EXPECT_TRUE(Record().empty());
}

TEST_F(FBRender, TheModuleGetsTheFourValuesAndItsAnswerComesBack) {
  Place("v26");
  ASSERT_TRUE(LoadSimSession());
  ClearRecord();
  EXPECT_EQ(qv_FBRender(-3, 5, -(int64_t(1) << 35), int64_t(1) << 40), 7);
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 82 -3 5 -34359738368 1099511627776"}));
}

}  // namespace
}  // namespace simtest
