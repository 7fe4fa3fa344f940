/*
 * Exercises the three five-axis info queries against a fake callback registered under
 * k5AxisInfoCallbackName. The callback records its arguments in gCall and writes fixed answers, so
 * a test sees both what was forwarded and what came back. SetUp clears the record and any
 * registration, then installs fixed status functions. A test that needs the callback calls
 * Register itself, and TearDown undoes both because they are held outside the fixture.
 */
#include "pathdata/steppers/five_axis_info.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pathdata/steppers/mach_tree.h"
#include "services/plugin_registries.h"

namespace {

struct Call {
  int count = 0;
  int32_t scope = 0, index = 0, field = 0;
};
Call gCall;

int32_t Module(int32_t scope, int32_t index, int32_t field, int32_t* i, double* d, char* s) {
  ++gCall.count;
  gCall.scope = scope;
  gCall.index = index;
  gCall.field = field;
  *i = 41;
  *d = 2.5;
  std::strcpy(s, "five");
  return 7;
}

class FiveAxisInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    gCall = Call{};
    qv_RemoveNamedCallback(k5AxisInfoCallbackName);
    StepperServices s;
    // The tests count only status 2 as in use: operation 4 (status 1) and process 5 (status 3) are
    // both refused.
    s.GetOpStatus = [](int16_t op) { return op == 3 ? 2 : op == 4 ? 1 : 0; };
    s.GetProcessStatus = [](int16_t n) { return n == 6 ? 2 : 3; };
    SetStepperServices(s);
  }
  void TearDown() override {
    qv_RemoveNamedCallback(k5AxisInfoCallbackName);
    SetStepperServices(StepperServices{});
  }
  static void Register() {
    // The cast hides the signature from the compiler, so Module's parameters must be kept in step
    // by hand.
    ASSERT_EQ(qv_AddNamedCallback(k5AxisInfoCallbackName, reinterpret_cast<NamedCallbackProc>(&Module)), 0);
  }

  // Start values differ from what Module writes (41, 2.5, "five"), so any write shows.
  int32_t i = -5;
  double d = -5;
  char s[1024] = "untouched";
};

TEST_F(FiveAxisInfo, QueriesReachTheModuleWithTheirScope) {
  Register();
  const struct {
    int which;  // 0 operation, 1 process, 2 global
    int32_t number;
    // A global query takes no number: 99 is never passed, and index 0 is expected.
    int32_t scope, index;
  } cases[] = {{0, 3, 3, 3}, {1, 6, 2, 6}, {2, 99, 1, 0}};
  for (const auto& c : cases) {
    gCall = Call{};
    i = -5;
    int32_t r = 0;
    if (c.which == 0) r = Get5AxisOpInfo(int16_t(c.number), 12, &i, &d, s);
    if (c.which == 1) r = Get5AxisProcInfo(int16_t(c.number), 12, &i, &d, s);
    if (c.which == 2) r = Get5AxisGlobalInfo(12, &i, &d, s);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(gCall.count, 1);
    EXPECT_EQ(gCall.scope, c.scope);
    EXPECT_EQ(gCall.index, c.index);
    EXPECT_EQ(gCall.field, 12);
    EXPECT_EQ(i, 41);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(s, "five");
  }
}

TEST_F(FiveAxisInfo, NumbersNotInUseAreRefusedBeforeTheModuleIsAsked) {
  Register();
  for (int16_t op : {int16_t(4), int16_t(0), int16_t(-1), int16_t(200)}) {
    EXPECT_EQ(Get5AxisOpInfo(op, 1, &i, &d, s), -1) << op;
  }
  EXPECT_EQ(Get5AxisProcInfo(5, 1, &i, &d, s), -1);
  EXPECT_EQ(gCall.count, 0);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(d, -5);
  EXPECT_STREQ(s, "untouched");
}

TEST_F(FiveAxisInfo, WithoutTheModuleTheAnswerIsMinusTwo) {
  // Operation 3 and process 6 pass the status check, leaving the absent callback as the cause of
  // -2.
  EXPECT_EQ(Get5AxisOpInfo(3, 1, &i, &d, s), -2);
  EXPECT_EQ(Get5AxisProcInfo(6, 1, &i, &d, s), -2);
  EXPECT_EQ(Get5AxisGlobalInfo(1, &i, &d, s), -2);
  // The status check still comes first.
  EXPECT_EQ(Get5AxisOpInfo(4, 1, &i, &d, s), -1);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(d, -5);
  EXPECT_STREQ(s, "untouched");
}

}  // namespace
