// The checked math functions: which inputs reach the handler, with what record, and what the
// result is with and without a handler.
#include "services/math_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<MathException> gSeen;
int32_t Record(MathException* e) {
  gSeen.push_back(*e);
  e->retval = 42.0;
  return 1;
}
int32_t Decline(MathException* e) {
  gSeen.push_back(*e);
  e->retval = 42.0;
  return 0;
}

class MathErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    SetMathErrorHandler(Record);
  }
  void TearDown() override {
    SetMathErrorHandler(nullptr);
    ClearMathErrorCallbacks();
  }
};

TEST_F(MathErrors, ErrorsReachTheHandlerWithTheirRecord) {
  struct Case {
    double (*call)();
    const char* name;
    int32_t type;
    double arg1;
  };
  const Case cases[] = {
      {[] { return kv_acos(1.5); }, "acos", kMathDomain, 1.5},
      {[] { return kv_asin(-2.0); }, "asin", kMathDomain, -2.0},
      {[] { return kv_exp(1000.0); }, "exp", kMathOverflow, 1000.0},
      {[] { return kv_exp(-1000.0); }, "exp", kMathUnderflow, -1000.0},
      {[] { return kv_log(-1.0); }, "log", kMathDomain, -1.0},
      {[] { return kv_log(0.0); }, "log", kMathSingular, 0.0},
      {[] { return kv_sqrt(-4.0); }, "sqrt", kMathDomain, -4.0},
      {[] { return kv_pow(-8.0, 1.0 / 3.0); }, "pow", kMathDomain, -8.0},
      {[] { return kv_pow(0.0, -1.0); }, "pow", kMathSingular, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSeen.clear();
    EXPECT_EQ(c.call(), 42.0);  // the handler's result stands
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(std::string(gSeen[0].name), c.name);
    EXPECT_EQ(gSeen[0].type, c.type);
    EXPECT_EQ(gSeen[0].arg1, c.arg1);
  }
}

TEST_F(MathErrors, ValuesInsideTheDomainNeverReachTheHandler) {
  EXPECT_DOUBLE_EQ(kv_acos(-1.0), std::acos(-1.0));
  EXPECT_DOUBLE_EQ(kv_asin(1.0), std::asin(1.0));
  EXPECT_DOUBLE_EQ(kv_exp(0.0), 1.0);
  EXPECT_EQ(kv_exp(-INFINITY), 0.0);  // an exact limit, not an underflow
  EXPECT_DOUBLE_EQ(kv_pow(-8.0, 3.0), -512.0);
  EXPECT_EQ(kv_pow(0.0, 2.0), 0.0);
  EXPECT_DOUBLE_EQ(kv_sqrt(0.0), 0.0);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(MathErrors, WithoutAHandlerOrWhenItDeclinesTheLibraryResultStands) {
  SetMathErrorHandler(Decline);
  EXPECT_TRUE(std::isnan(kv_acos(2.0)));
  EXPECT_EQ(kv_log(0.0), -HUGE_VAL);
  SetMathErrorHandler(nullptr);
  EXPECT_TRUE(std::isnan(kv_sqrt(-1.0)));
  EXPECT_TRUE(std::isinf(kv_exp(1000.0)));
}

int gOrder = 0;
int32_t First(const char*, int32_t, void*, MathException*) { return ++gOrder == 1 ? 1 : -1; }
int32_t Stops(const char*, int32_t, void*, MathException*) {
  ++gOrder;
  return 0;
}
int32_t NeverReached(const char*, int32_t, void*, MathException*) {
  ADD_FAILURE() << "called after a callback took the error";
  return 1;
}

TEST_F(MathErrors, CallbacksRunInOrderUntilOneTakesTheError) {
  MathException e{kMathDomain, "acos", 2.0, 0.0, 0.0};
  EXPECT_TRUE(CallMathErrorCallbacks(&e));  // none registered
  gOrder = 0;
  EXPECT_EQ(AddMathErrorCallback(First), 0);
  EXPECT_EQ(AddMathErrorCallback(First), -1);  // refused: it stays once
  EXPECT_EQ(AddMathErrorCallback(Stops), 0);
  EXPECT_EQ(AddMathErrorCallback(NeverReached), 0);
  EXPECT_EQ(AddMathErrorCallback(nullptr), -1);
  EXPECT_FALSE(CallMathErrorCallbacks(&e));
  EXPECT_EQ(gOrder, 2);
  EXPECT_EQ(RemoveMathErrorCallback(Stops), 0);
  EXPECT_EQ(RemoveMathErrorCallback(Stops), -1);  // no longer held
  EXPECT_EQ(RemoveMathErrorCallback(NeverReached), 0);
  EXPECT_TRUE(CallMathErrorCallbacks(&e));
}

}  // namespace
