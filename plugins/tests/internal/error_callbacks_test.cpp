// The modules' error-handling callbacks: one list, asked in order by the program's math-error
// path until one handles the exception.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/internal/qvi.h"
#include "services/math_errors.h"

namespace {

std::vector<std::string> gCalls;

int32_t Declines(const char* text, int32_t code, void* record, QviMathException* e) {
  gCalls.push_back(std::string("declines ") + (e && e->name ? e->name : "?") + (text || code || record ? " with extras" : ""));
  return 1;
}
int32_t Handles(const char*, int32_t, void*, QviMathException* e) {
  gCalls.push_back("handles");
  e->retval = 7.5;  // the result the program goes on with
  return 0;
}
int32_t AlsoHandles(const char*, int32_t, void*, QviMathException*) {
  gCalls.push_back("also handles");
  return 0;
}

class ErrorCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearMathErrorCallbacks();
    gCalls.clear();
    // The program's own handler stands in as far as it uses the list: without a taker the
    // proposed result stands, with one its result.
    SetMathErrorHandler([](MathException* e) -> int32_t { return CallMathErrorCallbacks(e) ? 0 : 1; });
  }
  void TearDown() override {
    SetMathErrorHandler(nullptr);
    ClearMathErrorCallbacks();
  }
};

TEST_F(ErrorCallbacks, RegistrationRefusesRepeatsOtherRowsAndNull) {
  struct Step {
    const char* what;
    int32_t (*call)(int32_t, QviErrorHandlingProc);
    int32_t row;
    QviErrorHandlingProc proc;
    int32_t status;
  };
  const Step steps[] = {
      {"clear from an empty list", qvi_ClearErrorHandlingCallBack, 0, Declines, -1},
      {"set", qvi_SetErrorHandlingCallBack, 0, Declines, 0},
      {"set again", qvi_SetErrorHandlingCallBack, 0, Declines, -1},
      {"set on row 1", qvi_SetErrorHandlingCallBack, 1, Handles, -1},
      {"set on row -1", qvi_SetErrorHandlingCallBack, -1, Handles, -1},
      {"set null", qvi_SetErrorHandlingCallBack, 0, nullptr, -1},
      {"clear one not registered", qvi_ClearErrorHandlingCallBack, 0, Handles, -1},
      {"clear on row 1", qvi_ClearErrorHandlingCallBack, 1, Declines, -1},
      {"set a second", qvi_SetErrorHandlingCallBack, 0, Handles, 0},
      {"clear the first", qvi_ClearErrorHandlingCallBack, 0, Declines, 0},
      {"clear it again", qvi_ClearErrorHandlingCallBack, 0, Declines, -1},
  };
  for (const Step& s : steps) EXPECT_EQ(s.call(s.row, s.proc), s.status) << s.what;
  // What is left is exactly the second: it alone is asked.
  EXPECT_EQ(kv_sqrt(-1.0), 7.5);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"handles"}));
}

TEST_F(ErrorCallbacks, TheFirstThatReturnsZeroHandlesTheException) {
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, Declines), 0);
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, Handles), 0);
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, AlsoHandles), 0);
  EXPECT_EQ(kv_log(-2.0), 7.5);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"declines log", "handles"}));
}

TEST_F(ErrorCallbacks, WhenNoneHandlesTheProgramIsToldSo) {
  ASSERT_EQ(qvi_SetErrorHandlingCallBack(0, Declines), 0);
  MathException e{kMathDomain, "acos", 1.5, 0.0, 0.0};
  EXPECT_TRUE(CallMathErrorCallbacks(&e)) << "unhandled, so the program alerts";
  EXPECT_TRUE(std::isnan(kv_acos(2.0)));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"declines acos", "declines acos"}));
}

}  // namespace
