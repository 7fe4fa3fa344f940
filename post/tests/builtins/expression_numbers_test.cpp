// The number built-ins that open expressions, store variables and read them, run through the
// record loop of hand-built programs.
#include "post/builtins/expression_numbers.h"

#include <gtest/gtest.h>

#include "post/engine/context_operators.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/output/axis_val.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_step_states.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_run_objects.h"
#include "post/tests/builtins/builtin_program.h"

namespace {

using namespace builtin_test;
using Korvanex::PostEngine::CompileFormat;

// Runs small hand-built programs through the record loop and checks what the number built-ins
// deliver or write. Value places a program inside an enclosing expression and returns the number
// that reaches it, while Written lets a program run on its own and returns its lines or its error.
// Each call loads a new program, but global variables and number maps last until the test ends, so
// a later call can read what an earlier one stored. SetUp and TearDown clear that shared state
// between tests.
class ExpressionNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ClearPostVariables();
    ClearPresetShifts();
    // No posting iterator, stepper state or axis model left by another test: no axis set is
    // looked for.
    ReleasePostIterators();
    ResetPostFlowState();
    ClearStepStates();
    ResetPostAxisOutputState();
    // The state outside an operation, filled (it has axis values) and without an axis set.
    AxisStateRecord outside;
    outside.axisValues.push_back({"X", 0.0});
    // Has to come after ClearStepStates, which would drop state 15 again.
    SetStepState(15, outside);
    // Explains the texts expected below: at least one decimal and at most three, so 2 is written
    // "2.0" and 1.25 stays "1.25".
    def_->defaultNumberFormat = CompileFormat("##0.0##");
  }
  void TearDown() override {
    ClearPostVariables();
    ClearPresetShifts();
    ClearStepStates();
    ResetPostAxisOutputState();
    BuiltinProgram::TearDown();
  }
  // The value the records deliver into an enclosing expression.
  double Value(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    // Taken before the records are moved into Load, since a moved-from vector no longer has a
    // dependable size.
    const size_t n = records.size();
    Load(std::move(records), std::move(literals));
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    // One step per record is the upper limit, so a program that never sets bPostDone still ends.
    for (size_t i = 0; i < n && !bPostDone; ++i) ProcessFile();
    const auto& vars = GetCurFrame()->localVariables;
    // Looked up with find because operator[] would create a 0.0, which some tests expect as a real
    // result; -999 shows that nothing was delivered.
    const auto it = vars.find("V");
    const double v = it == vars.end() ? -999.0 : it->second;
    ClearCallStack();
    return v;
  }
  // The lines the records write, or the post error they raise as "error: ...".
  std::vector<std::string> Written(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    // Leftover text and files of an earlier call are dropped first, so one test can call this
    // repeatedly.
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    Load(std::move(records), std::move(literals));
    const std::string error = RunError();
    // An error replaces the whole result; lines written before it are not returned.
    if (!error.empty()) return {"error: " + error};
    std::vector<std::string> out = Lines();
    // Text that no end of line closed is marked, so a comparison with finished lines fails instead
    // of missing it.
    if (!PostFiles().lineBuffer.empty()) out.push_back("open: " + TakeLine());
    return out;
  }
};

TEST_F(ExpressionNumbers, ArithmeticAndTrigonometryTakeTheNumbersThatFollow) {
  struct Case {
    int32_t id;
    std::vector<double> operands;
    double result;
  };
  // Angles are in degrees. The remainder keeps the dividend's sign (-7 and 3 give -1), 185 cuts
  // toward zero (-2.7 gives -2), and 479 takes y before x, so 1 and -1 give 135.
  const Case cases[] = {
      {174, {5, 3}, 8},     {175, {5, 3}, 2},  {176, {5, 3}, 15}, {177, {6, 4}, 1.5}, {294, {7, 3}, 1},
      {294, {-7, 3}, -1},   {184, {-2}, 2},    {185, {-2.7}, -2}, {186, {9}, 3},      {178, {45}, 1},
      {181, {1}, 45},       {479, {1, -1}, 135}, {182, {30}, 0.5}, {478, {0.5}, 30},  {183, {60}, 0.5},
      {187, {0.5}, 60},
  };
  for (const Case& c : cases) {
    std::vector<ProgCommand> records = {Num(c.id)};
    for (double v : c.operands) records.push_back(Const(v));
    // Compared with a tolerance because results such as the sine of 30 degrees are not exact in
    // floating point.
    EXPECT_NEAR(Value(records), c.result, 1e-12) << c.id;
  }
  // Nested: (2 + 3) * 4.
  EXPECT_EQ(Value({Num(176), Num(174), Const(2), Const(3), Const(4)}), 20.0);
}

TEST_F(ExpressionNumbers, AnOperatorOutsideAnExpressionWritesItsResultInTheNumbersFormat) {
  EXPECT_EQ(Written({Num(175), Const(5), Const(3), Cmd(15)}), (std::vector<std::string>{"2.0"}));
  // A format assigned to the number itself wins over the definition's default, so the same 5 - 3
  // now comes out without decimals.
  BuiltinNumberFormats()[175] = AssignedNumberFormat{"##0", ""};
  EXPECT_EQ(Written({Num(175), Const(5), Const(3), Cmd(15)}), (std::vector<std::string>{"2"}));
}

TEST_F(ExpressionNumbers, TrackingWritesTheTrackedValueAndItsQuietFormWritesNothing) {
  // Without an interpolation set the tracked value is the number itself.
  for (int32_t id : {197, 198, 199, 419, 421, 270})
    EXPECT_EQ(Written({Num(id), Const(1.25), Cmd(15)}), (std::vector<std::string>{"1.25"})) << id;
  // The expected list is empty, not one blank line: command 15 adds no line when nothing is
  // pending.
  for (int32_t id : {200, 201, 202, 420, 422, 271})
    EXPECT_EQ(Written({Num(id), Const(1.25), Cmd(15)}), (std::vector<std::string>{})) << id;
  // Inside an expression the quiet form delivers its value like the other.
  EXPECT_EQ(Value({Num(174), Num(200), Const(1.25), Const(1)}), 2.25);
}

TEST_F(ExpressionNumbers, AGlobalAssignmentInsideAnExpressionAlsoSuppliesItsValue) {
  // The assignment consumes its literal and the 4, then hands the 4 on as the first operand: 4 + 1
  // = 5.
  EXPECT_EQ(Value({Num(174), Num(359), Lit(1), Const(4), Const(1)}, {"count"}), 5.0);
  EXPECT_EQ(GetGlobalVariable("COUNT"), 4.0);
  // Outside one it only stores.
  EXPECT_EQ(Written({Num(359), Lit(1), Const(7), Cmd(15)}, {"count"}), (std::vector<std::string>{}));
  EXPECT_EQ(GetGlobalVariable("count"), 7.0);
  EXPECT_EQ(Value({Num(358), Lit(1)}, {"Count"}), 7.0);
  EXPECT_EQ(Value({Num(358), Lit(1)}, {"never"}), 0.0);
  // "count", "COUNT" and "Count" share one entry, and reading "never" added none.
  EXPECT_EQ(CountPostNumbers(), 1);
}

TEST_F(ExpressionNumbers, LocalAssignmentsAndReadsUseTheRunningFramesTables) {
  // Store and read share one program because the table belongs to the running frame. The single
  // 2.5 also shows that the assignment writes nothing.
  EXPECT_EQ(Written({Num(469), Lit(1), Const(2.5), Num(470), Lit(2), Cmd(15)}, {"depth", "Depth"}),
            (std::vector<std::string>{"2.5"}));
  EXPECT_EQ(Written({Num(470), Lit(1), Cmd(15)}, {"never"}), (std::vector<std::string>{"0.0"}));
  EXPECT_EQ(CountPostNumbers(), 0);  // nothing global
}

TEST_F(ExpressionNumbers, NamedArgumentsOfTheRunningFrameAreRead) {
  // Value cannot be used here: the argument must be put into the frame after Load creates it and
  // before the first step.
  Load({Num(471), Lit(1)}, {"feedRate"});
  GetCurFrame()->arguments["FEEDRATE"].value = 12.5;
  OpenMathStack(VariableSetDestination{"V", true, false});
  PushPassthroughItem();
  ProcessFile();
  EXPECT_EQ(GetCurFrame()->localVariables.at("V"), 12.5);
  ClearCallStack();
  EXPECT_EQ(Value({Num(471), Lit(1)}, {"missing"}), 0.0);
}

TEST_F(ExpressionNumbers, NumberedVariablesAndMapsKeepValuesWithoutWritingThem) {
  // The variable number is cut to a whole one, so 2.9 stores 5 under 2, which is also the global
  // named "2". The map takes its name, then key 1, then 1200.
  EXPECT_EQ(Written({Num(204), Const(2.9), Const(5), Num(441), Lit(1), Const(1), Const(1200), Cmd(15)}, {"speeds"}),
            (std::vector<std::string>{}));
  EXPECT_EQ(Value({Num(205), Const(2)}), 5.0);
  EXPECT_EQ(GetGlobalVariable("2"), 5.0);
  ASSERT_NE(FindNumberMap("SPEEDS"), nullptr);
  EXPECT_EQ(Value({Num(442), Lit(1), Const(1)}, {"Speeds"}), 1200.0);
  EXPECT_EQ(Value({Num(442), Lit(1), Const(1)}, {"other"}), 0.0);
  // Reading from an unknown map answers 0 without creating the map.
  EXPECT_EQ(FindNumberMap("OTHER"), nullptr);
}

TEST_F(ExpressionNumbers, FormatsTablesAndUnitsTakeTheirLiteralsFirst) {
  EXPECT_NEAR(Value({Num(472), Lit(1), Const(1.26)}, {"##0.0"}), 1.3, 1e-12);
  Korvanex::PostEngine::Table t;
  // Positions leave out the first row, so 100, 200 and 300 are 1, 2 and 3. For 151, 394 gives
  // position 2 and 393 that row's 42; 397 at exactly 200 gives 3.
  t.table = {{3, ""}, {100, "41"}, {200, "42"}, {300, "43"}};
  def_->tables[5000] = t;
  EXPECT_EQ(Value({Num(394), Lit(1), Const(151)}, {"5000"}), 2.0);
  EXPECT_EQ(Value({Num(393), Lit(1), Const(151)}, {"5000"}), 42.0);
  EXPECT_EQ(Value({Num(397), Lit(1), Const(200)}, {"5000"}), 3.0);
  EXPECT_EQ(Value({Num(396), Lit(1), Const(99)}, {"5000"}), 41.0);
  def_->formInfo.allowInchMetricCombo = false;
  EXPECT_EQ(Written({Num(498), Const(1), Cmd(15)}),
            (std::vector<std::string>{"error: Scale function can not work if the post does not define output units"}));
  EXPECT_EQ(Written({Num(497), Const(1), Cmd(15)}),
            (std::vector<std::string>{"error: Scale function can not work if the post does not define output units"}));
}

TEST_F(ExpressionNumbers, NodeComponentsAreCheckedInAnyCase) {
  for (const char* c : {"x", "Y", "z"}) {
    Load({Num(492), Lit(1), Lit(2), Lit(3)}, {"A", "B", c});
    EXPECT_EQ(RunError(), "") << c;  // the operator waits for its three numbers
    // The operator is still waiting for operands, so its open expression is dropped before the
    // next program.
    ClearCallStack();
  }
  EXPECT_EQ(AxisComponentOf("y"), 1);
  EXPECT_EQ(Written({Num(492), Lit(1), Lit(2), Lit(3)}, {"A", "B", "W"}),
            (std::vector<std::string>{"error: W is not a valid axis component"}));
  // The whole literal must be one component; starting with a valid letter is not enough.
  EXPECT_EQ(Written({Num(449), Lit(1), Lit(2), Lit(3)}, {"A", "B", "xy"}),
            (std::vector<std::string>{"error: xy is not a valid axis component"}));
}

TEST_F(ExpressionNumbers, BadLiteralsAreClearErrorsAndLoseNoStoredValue) {
  SetGlobalVariable("KEEP", 3);
  SetNumberMapValue("M", 1, 2);
  EXPECT_EQ(Written({Num(472)}), (std::vector<std::string>{"error: Required literal not found"}));
  EXPECT_EQ(Written({Num(359), Const(1)}), (std::vector<std::string>{"error: Required literal not found"}));
  // A leading digit does not help: the entire literal has to convert.
  EXPECT_EQ(Written({Num(393), Lit(1), Const(1)}, {"7x"}),
            (std::vector<std::string>{"error: String not convertible to int: '7x'"}));
  EXPECT_EQ(Written({Num(441), Const(1)}), (std::vector<std::string>{"error: Required literal not found"}));
  EXPECT_EQ(GetGlobalVariable("KEEP"), 3.0);
  EXPECT_EQ(GetNumberMapValue("M", 1), 2.0);
  // Only KEEP counts; map entries are kept apart, and the failed assignment added nothing.
  EXPECT_EQ(CountPostNumbers(), 1);
}

TEST_F(ExpressionNumbers, AnAxisOffsetWithoutTheAxisTakesItsValueAndStoresNothing) {
  for (int32_t id : {398, 399, 400})
    EXPECT_EQ(Written({Num(id), Const(2), Cmd(15)}), (std::vector<std::string>{})) << id;
  // Checked after all three ids, so a shift stored by one of them would show here.
  EXPECT_TRUE(AxisPresetShifts().empty());
}

}  // namespace
