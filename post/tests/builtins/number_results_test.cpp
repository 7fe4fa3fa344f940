/*
 * Checks how a number reaches its destination: as formatted text in the line buffer when no
 * expression is open, or as an unrounded operand when one is. The tests push values directly or
 * run small hand-built programs, then compare the buffer, the value an opened expression handed
 * back, or the error text. The buffer keeps growing until it is cleared, so a test that checks
 * several values empties it in between.
 */
#include <string>
#include <vector>

#include "post/run/run_settings.h"
#include "post/engine/format_output.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
using Korvanex::PostEngine::CompileFormat;

namespace {

class NumberResults : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    // Two decimals are always printed and a third only when needed, so 2.0 becomes "2.00" and 2.5
    // becomes "2.50".
    def_->defaultNumberFormat = CompileFormat("#0.00#");
  }
  // Opens an expression whose result lands in `result`.
  void OpenExpression() {
    OpenMathStack([this](PostMathStack& s) { result = s.PopResult().value; });
    PushPassthroughItem();
  }
  double result = -1.0;
};

TEST_F(NumberResults, WithoutAnAssignedFormatIntegersUseTheIntegerFormatAndRealsTheDefault) {
  // Names a builtin that has no format assigned, so the pushes below take the fallback formats.
  CurrentNumberCall() = NumberCall{50, 0};
  PushIntegerResult(-42);
  EXPECT_EQ(PostFiles().lineBuffer, "-42");
  PostFiles().lineBuffer.clear();
  PushNumericConstant(2.0);
  EXPECT_EQ(PostFiles().lineBuffer, "2.00");
  PostFiles().lineBuffer.clear();
  // 4000000000 is above INT32_MAX (2147483647), so a detour through a signed 32-bit value would
  // print something else.
  PushUnsignedResult(4000000000u);
  EXPECT_EQ(PostFiles().lineBuffer, "4000000000");
}

TEST_F(NumberResults, AnAssignedFormatWinsForTheBuiltinOrFunctionItNames) {
  BuiltinNumberFormats()[39] = {"#0.0", ""};
  FunctionNumberFormats()[7] = {"000", "#0.0000"};
  Load({Num(39), Num(179), Lit(1)}, {"2.5"});
  Run();
  // 39 (pi) has a format of its own; 179 falls back to the default.
  EXPECT_EQ(PostFiles().lineBuffer, "3.12.50");
  PostFiles().lineBuffer.clear();
  PushFunctionResult(7, 12.0);
  EXPECT_EQ(PostFiles().lineBuffer, "012");
  // A metric variant counts only when the post allows mixed units and the output is metric.
  EXPECT_EQ(GetFunctionNumberFormat(7)->text, "000");
  EXPECT_EQ(GetBuiltinIntegerFormat(8)->text, "########0");
  // Metric output alone still gives "000"; only together with allowInchMetricCombo below does the
  // second text, "#0.0000", apply.
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->OutputInMetric = true;
  EXPECT_EQ(GetFunctionNumberFormat(7)->text, "000");
  def_->formInfo.allowInchMetricCombo = true;
  EXPECT_EQ(GetFunctionNumberFormat(7)->text, "#0.0000");
  PostSettings.reset();
}

TEST_F(NumberResults, InsideAnExpressionTheValueIsPushedUnrounded) {
  Load({Num(39)});
  // The open expression takes the value of 39 in place of the line buffer, which therefore stays
  // empty.
  OpenExpression();
  Run();
  EXPECT_DOUBLE_EQ(result, 3.141592653589793);
  EXPECT_TRUE(PostFiles().lineBuffer.empty());
}

TEST_F(NumberResults, ALiteralThatIsNoNumberIsRefusedByName) {
  for (const char* text : {"1.5x", "", "2 2", "abc"}) {
    Load({Num(180), Lit(1)}, {text});
    EXPECT_EQ(RunError(), std::string("String not convertible to floating point value: '") + text + "'") << text;
  }
}

TEST_F(NumberResults, StringToIntTakesSignAndDigitsWithinRange) {
  // Both ends of the range matter: INT32_MIN itself converts, while 2147483648, one above
  // INT32_MAX, is refused below.
  EXPECT_EQ(StringToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(StringToInt("+17"), 17);
  for (const char* bad : {"", "-", "2147483648", "1 2", "1.0", "12a"}) {
    try {
      StringToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, std::string("String not convertible to int: '") + bad + "'");
    }
  }
}

TEST_F(NumberResults, AnExpressionOpenedForOutputPrintsInItsCallersFormat) {
  BuiltinNumberFormats()[300] = {"#0.0", ""};
  Load({});
  OpenMathStack(NumberOutputDestination{});
  // No record opened this expression, so its caller is set by hand; builtin 300's "#0.0" then
  // turns 1.26 into "1.3".
  GetCurMathStack(GetCurFrame())->callingCommand = CallingCommand{300, false};
  PushPassthroughItem();
  PushMathOperand(MathVal{1.26, nullptr});
  ReduceStacks();
  EXPECT_EQ(PostFiles().lineBuffer, "1.3");
}

TEST_F(NumberResults, IdsOutsideTheTableDeliverNothing) {
  // Such an id still becomes the current number call, although it prints nothing.
  for (int32_t id : {0, -5, INT32_MIN, 507, 112, 504}) {
    PostFiles().lineBuffer.clear();
    DispatchPostNumber(id);
    EXPECT_TRUE(PostFiles().lineBuffer.empty()) << id;
    EXPECT_EQ(CurrentNumberCall().number, id);
  }
}

}  // namespace
