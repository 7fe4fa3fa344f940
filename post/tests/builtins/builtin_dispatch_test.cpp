#include <cmath>
#include <climits>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "post/builtins/builtin_table.h"
#include "post/builtins/logical_tests.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
using Korvanex::PostEngine::kRecBooleanConstant;

namespace {

using Dispatch = BuiltinProgram;

TEST_F(Dispatch, CommandsOutsideTheTablesDoNothing) {
  // 16 would write the end-of-record text: it shows that the program ran past the others.
  def_->formInfo.EndOfRec = "*";
  for (int32_t id : {0, -1, 400, 954, 1000, 1001, 120, 953}) {
    PostFiles().lineBuffer.clear();
    Load({Cmd(id), Cmd(16)});
    EXPECT_EQ(RunError(), "") << id;
    EXPECT_EQ(PostFiles().lineBuffer, "*") << id;
  }
}

TEST_F(Dispatch, RetiredCommandsRaiseTheDeprecationErrorWithTheirName) {
  struct Case {
    int32_t id;
    const char* name;
  };
  const Case cases[] = {{4, "CalcCSP"}, {102, "C_OpenMP"}, {375, "C_ArcKLC"}, {510, "C_ArcKL"}};
  for (const Case& c : cases) {
    Load({Cmd(c.id)});
    EXPECT_EQ(RunError(),
              std::string("Your post uses a deprecated command, please contact the post department for an "
                          "upgrade; ") +
                  c.name)
        << c.id;
  }
}

TEST_F(Dispatch, ABuiltinTakingALiteralRefusesAnyOtherRecordAndAnUnlistedLiteral) {
  // Number 179 reads the literal after it.
  Load({Num(179), Num(39)}, {"1.5"});
  EXPECT_EQ(RunError(), "Required literal not found");
  Load({Num(179), Lit(2)}, {"1.5"});
  EXPECT_EQ(RunError(), "Required literal not found");
  Load({Num(179)}, {"1.5"});
  EXPECT_EQ(RunError(), "Required literal not found");
}

TEST_F(Dispatch, AnUnimplementedNumberInsideAnExpressionPushesNothing) {
  Load({Num(112), Const(2.5)});
  OpenMathStack(NullOutputDestination{});
  PushPassthroughItem();
  PostMathStack* s = GetCurMathStack(GetCurFrame());
  ASSERT_NE(s, nullptr);
  ProcessFile();  // 112: the pass-through item still waits for its operand
  ASSERT_EQ(s->items.size(), 1u);
  EXPECT_TRUE(s->items.front().operands.empty());
  bool delivered = false;
  GetCurFrame()->mathStacks->back()->destination = [&](PostMathStack& st) {
    delivered = true;
    EXPECT_EQ(st.PopResult().value, 2.5);
  };
  ProcessFile();
  EXPECT_TRUE(delivered);
}

TEST_F(Dispatch, AnUnimplementedBooleanFailsItsTest) {
  // Legacy logic: whichever sense the test expects, the value applied is the other one.
  for (bool sense : {true, false}) {
    bLogicSense = sense;
    EXPECT_EQ(FailingBooleanValue(), !sense);
  }
  // Prefix logic: false goes to the open test; without one the boolean is an error.
  def_->CompiledOptions.prefixLogicalOperators = true;
  bLogicSense = false;
  EXPECT_FALSE(FailingBooleanValue());
  Load({Bool(144)});
  EXPECT_EQ(RunError(), "Boolean called outside of logical test");

  Load({Bool(144), Bool(145)});
  bool result = true;
  OpenLogicStack([&](PostLogicStack& st) { result = st.PopResult(); });
  GetCurLogicStack(GetCurFrame())->PushItem(kLogicOr);
  Run();
  EXPECT_FALSE(result);
  EXPECT_EQ(GetCurLogicStack(GetCurFrame()), nullptr);
}

TEST_F(Dispatch, BooleanConstantsApplyTrueForAnythingButZero) {
  def_->CompiledOptions.prefixLogicalOperators = true;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    bool want;
  };
  for (const Case& c : {Case{0.0, false}, Case{-0.0, false}, Case{nan, true}, Case{0.25, true}}) {
    Load({Rec(kRecBooleanConstant, 0, c.value)});
    bool result = !c.want;
    OpenLogicStack([&](PostLogicStack& st) { result = st.PopResult(); });
    GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
    Run();
    EXPECT_EQ(result, c.want) << c.value;
  }
}

TEST_F(Dispatch, RowsOutsideTheirKindsRangeAreRefused) {
  EXPECT_THROW(SetCommandBuiltin(400, nullptr), std::logic_error);
  EXPECT_THROW(SetCommandBuiltin(954, nullptr), std::logic_error);
  EXPECT_THROW(SetBooleanBuiltin(568, nullptr), std::logic_error);
  EXPECT_THROW(SetNumberBuiltin(0, nullptr), std::logic_error);
  EXPECT_THROW(SetStringBuiltin(43, nullptr), std::logic_error);
  EXPECT_EQ(CommandBuiltin(954), nullptr);
  EXPECT_NE(CommandBuiltin(15), nullptr);
}

// The rows the record loop reads inline are the tables' rows, at every number in and around the
// ranges, and a row changed after the tables were filled is read changed.
TEST_F(Dispatch, InlineRowReadsAnswerAsTheTableLookups) {
  EXPECT_NE(CommandBuiltin(15), nullptr);  // filled
  for (int32_t id = -2; id <= kLastCommandBuiltin + 2; ++id) EXPECT_EQ(CommandRow(id), CommandBuiltin(id)) << id;
  for (int32_t id = -2; id <= kLastBooleanBuiltin + 2; ++id) EXPECT_EQ(BooleanRow(id), BooleanBuiltin(id)) << id;
  for (int32_t id : {INT32_MIN, INT32_MAX, 65536 + 15, 65536 + 10}) {
    EXPECT_EQ(CommandRow(id), nullptr) << id;
    EXPECT_EQ(BooleanRow(id), nullptr) << id;
  }
  const BuiltinCommandFn command = CommandBuiltin(kLastCommandBuiltin);
  const BuiltinBooleanFn boolean = BooleanBuiltin(1);
  SetCommandBuiltin(kLastCommandBuiltin, [] {});
  SetBooleanBuiltin(1, [] { return true; });
  EXPECT_EQ(CommandRow(kLastCommandBuiltin), CommandBuiltin(kLastCommandBuiltin));
  EXPECT_NE(CommandRow(kLastCommandBuiltin), command);
  EXPECT_EQ(BooleanRow(1), BooleanBuiltin(1));
  EXPECT_NE(BooleanRow(1), boolean);
  SetCommandBuiltin(kLastCommandBuiltin, command);
  SetBooleanBuiltin(1, boolean);
}

// A boolean record runs its row at every number of the boolean range but the comparisons and
// the flag booleans, which are served apart; outside the range nothing runs. The record loop and
// the dispatcher agree at each number.
TEST_F(Dispatch, EveryBooleanNumberRunsItsRowButTheSpecialOnes) {
  static int32_t ran = 0;
  const std::set<int32_t> special = {94, 95, 176, 177, 178, 179, 180, 181, 196};
  std::vector<int32_t> ids;
  for (int32_t id = -1; id <= kLastBooleanBuiltin + 1; ++id) ids.push_back(id);
  for (int32_t id : {65535, 65536 + 10, -65536 + 10}) ids.push_back(id);
  for (int32_t id : ids) {
    const bool settable = id >= 1 && id <= kLastBooleanBuiltin;
    const BuiltinBooleanFn saved = settable ? BooleanBuiltin(id) : nullptr;
    if (settable) SetBooleanBuiltin(id, [] {
        ++ran;
        return false;
      });
    const int32_t want = settable && special.count(id) == 0 ? 1 : 0;
    ran = 0;
    Load({Bool(id)});
    ProcessFile();
    EXPECT_EQ(ran, want) << id;
    ClearCallStack();
    // The dispatcher takes 16 bits: the numbers that keep theirs.
    if (static_cast<int16_t>(id) == id) {
      ran = 0;
      Load({Bool(id)});
      GetCurFrame()->recordIndex = 0;
      DispatchPostBoolean(static_cast<uint16_t>(id));
      EXPECT_EQ(ran, want) << id;
      ClearCallStack();
    }
    EXPECT_EQ(IsSpecialBoolean(id), special.count(id) != 0) << id;
    if (settable) SetBooleanBuiltin(id, saved);
  }
}


// A row taken away runs what a number without a row runs, through the record loop as through the
// dispatchers: a command nothing, a boolean the failing answer of the moment (both senses of the
// legacy test, and prefix logic); a row set again runs again, and taken away again stops.
namespace taken {
int32_t ran = 0;
void Command() { ++ran; }
bool Boolean() {
  ++ran;
  return !FailingBooleanValue();  // the answer a missing row does not give
}
}  // namespace taken

TEST_F(Dispatch, ARowTakenAwayRunsWhatNoRowRunsAndARowSetAgainRuns) {
  const std::set<int32_t> special = {94, 95, 176, 177, 178, 179, 180, 181, 196};
  void (*const blocks[])(uint16_t) = {DispatchPostCommands1, DispatchPostCommands2, DispatchPostCommands3,
                                      DispatchPostCommands4, DispatchPostCommands5, DispatchPostCommands6,
                                      DispatchPostCommands7, DispatchPostCommands8, DispatchPostCommands9,
                                      DispatchPostCommands10};
  for (const int32_t id : {1, 15, 388, 399, 401, 500, 881, 952, kLastCommandBuiltin}) {
    const BuiltinCommandFn saved = CommandBuiltin(id);
    // none, a row, none again
    for (const BuiltinCommandFn fn : {static_cast<BuiltinCommandFn>(nullptr), &taken::Command,
                                      static_cast<BuiltinCommandFn>(nullptr)}) {
      SetCommandBuiltin(id, fn);
      EXPECT_EQ(CommandBuiltin(id), fn) << id;
      taken::ran = 0;
      Load({Cmd(id)});
      ProcessFile();
      EXPECT_EQ(taken::ran, fn ? 1 : 0) << id;
      EXPECT_EQ(GetCurFrame()->recordIndex, 0) << id;
      EXPECT_TRUE(CalledIds().commands.ids().count(id)) << id;
      ClearCallStack();
      taken::ran = 0;
      Load({Cmd(id)});
      GetCurFrame()->recordIndex = 0;
      blocks[(id - 1) / 100](static_cast<uint16_t>(id));
      EXPECT_EQ(taken::ran, fn ? 1 : 0) << id;
      ClearCallStack();
    }
    SetCommandBuiltin(id, saved);
  }
  for (const int32_t id : {1, 10, 11, 174, 280, 425, 566, kLastBooleanBuiltin}) {
    ASSERT_EQ(special.count(id), 0u) << id;
    const BuiltinBooleanFn saved = BooleanBuiltin(id);
    for (const BuiltinBooleanFn fn : {static_cast<BuiltinBooleanFn>(nullptr), &taken::Boolean,
                                      static_cast<BuiltinBooleanFn>(nullptr)}) {
      SetBooleanBuiltin(id, fn);
      EXPECT_EQ(BooleanBuiltin(id), fn) << id;
      // Legacy logic: if <boolean> else; a failed test skips to the else.
      def_->CompiledOptions.prefixLogicalOperators = false;
      for (const bool sense : {true, false}) {
        int32_t index[2] = {-5, -5};
        for (int pass = 0; pass < 2; ++pass) {
          taken::ran = 0;
          Load({Bool(id), Cmd(392), Cmd(348)});
          bLogicSense = sense;
          if (pass == 0) {
            ProcessFile();
          } else {
            GetCurFrame()->recordIndex = 0;
            RunPostBoolean(id);
          }
          index[pass] = GetCurFrame()->recordIndex;
          EXPECT_EQ(taken::ran, fn ? 1 : 0) << id << " pass " << pass;
          ClearCallStack();
        }
        EXPECT_EQ(index[0], index[1]) << id << " sense " << sense;
        EXPECT_EQ(index[0], fn ? 0 : 1) << id << " sense " << sense;
      }
      // Prefix logic: the answer goes to the open test.
      def_->CompiledOptions.prefixLogicalOperators = true;
      bLogicSense = false;
      Load({Bool(id)});
      bool result = !fn;
      OpenLogicStack([&](PostLogicStack& st) { result = st.PopResult(); });
      GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
      Run();
      EXPECT_EQ(result, fn != nullptr) << id;
      ClearCallStack();
      def_->CompiledOptions.prefixLogicalOperators = false;
    }
    SetBooleanBuiltin(id, saved);
  }
}

}  // namespace
