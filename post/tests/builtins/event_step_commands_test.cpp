// The commands a stepping-style post walks with, run through the record loop: the repeat
// information of the following expression (865), the literal the named jump needs (849) and
// the repeat-end jump without an open repeat (864).
#include <gtest/gtest.h>

#include "post/flow/repeat_data.h"
#include "post/run/event_jumps.h"
#include "post/run/post_mode_queries.h"
#include "post/tests/builtins/builtin_program.h"

namespace {

using namespace builtin_test;

class EventStepCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ClearRepeats();
    ResetEventJumpState();
  }
  void TearDown() override {
    ClearRepeats();
    ReleaseStepLoops();
    BuiltinProgram::TearDown();
  }
};

// The literal names the value (upper-cased); the expression after it gives the value, stored in
// the innermost open repeat's data and read back by number 474.
TEST_F(EventStepCommands, RepeatInformationStoresTheExpressionUnderTheLiteral) {
  EnterRepeat("Korvanex.Repeat.Depth");
  Load({Cmd(865), Lit(1), Const(2.5)}, {"depth"});
  Run();
  EXPECT_DOUBLE_EQ(GetRepeatValue("DEPTH"), 2.5);
  EXPECT_DOUBLE_EQ(NumberValue(474, {"Depth"}), 2.5);
  EXPECT_DOUBLE_EQ(NumberValue(474, {"width"}), 0.0);
}

TEST_F(EventStepCommands, MissingLiteralsStopThePost) {
  EnterRepeat("Korvanex.Repeat.Depth");
  for (int32_t id : {849, 865}) {
    SCOPED_TRACE(id);
    Load({Cmd(id)});
    EXPECT_EQ(RunError(), "Required literal not found");
  }
}

// Without an open repeat the jump to its end neither steps nor forces the stepping style.
TEST_F(EventStepCommands, TheRepeatEndJumpWithoutAnOpenRepeatDoesNothing) {
  TakeStepFlag();
  Load({Cmd(864)});
  EXPECT_EQ(RunError(), "");
  EXPECT_FALSE(TakeStepFlag());
  EXPECT_FALSE(ForcedStepLoops());
}

}  // namespace
