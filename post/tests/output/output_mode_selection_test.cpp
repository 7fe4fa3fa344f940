// Output modes asked for by name against legacy output modes.
#include <gtest/gtest.h>

#include "post/builtins/code_output.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/post_error_of.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

// Modality defaults to true, so a command differs in it from the others only where a caller passes
// false.
PE::Command Code(const char* letter, int32_t number, bool modality = true) {
  PE::Command c;
  c.letter = letter;
  c.number = number;
  c.modality = modality;
  return c;
}

// The output mode, the code state and the output settings are reached through free functions and
// outlive a test, so they are reset both before and after each one. The commands in force are G0
// for rapid and G1 for feed, and the two named modes are measured against them.
class OutputModeSelection : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostOutputSettings();
    PostOutputMode().Reset();
    PostOutputMode().movementCommands.Rapid = Code("G", 0);
    PostOutputMode().movementCommands.Feed = Code("G", 1);
    // SAME repeats the letters and numbers in force, while OTHER uses G10 and G11, so only SAME
    // writes its motion like the present mode.
    PE::ModeCommandData same, other;
    same.modeName = "SAME";
    same.commands.Rapid = Code("G", 0, false);  // another modality only
    same.commands.Feed = Code("G", 1);
    other.modeName = "OTHER";
    other.commands.Rapid = Code("G", 10);
    other.commands.Feed = Code("G", 11);
    def_->modeMovementCommands = {same, other};
  }
  void TearDown() override {
    ResetPostOutputSettings();
    PostOutputMode().Reset();
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
};

TEST_F(OutputModeSelection, TheSameNameTwiceMarksTheModeDirtyOnce) {
  PostOutputMode().dirty = false;
  SetOutputMode("");  // already empty: nothing
  EXPECT_FALSE(PostOutputMode().dirty);
  SetOutputMode("Turning");
  EXPECT_TRUE(PostOutputMode().dirty);
  EXPECT_EQ(GetRequestedOutputMode(), "Turning");
  // Cleared by hand, so that a flag left by the first request can't pass for one raised by the
  // repeat.
  PostOutputMode().dirty = false;
  SetOutputMode("Turning");
  EXPECT_FALSE(PostOutputMode().dirty);
}

TEST_F(OutputModeSelection, AMotionCommandWrittenAlikeIsWrittenAgain) {
  // An after value of -1 means that no motion code counts as in force any more. SAME gives it from
  // motion 1 as well as from motion 0, so the outcome doesn't hang on which motion was active.
  struct Case {
    const char* mode;
    int32_t motion, after;
  };
  const Case cases[] = {
      {"SAME", 1, -1},   // the same rapid (modality aside): the next motion writes its code
      {"OTHER", 1, 1},   // a different rapid stays in force
      {"SAME", 0, -1},
      {"NONE", 1, 1},    // no movement commands for the mode: left alone
  };
  for (const Case& c : cases) {
    // A repeated name is ignored, so each row starts with no requested name and the rows can stand
    // in any order.
    ResetRequestedOutputMode();
    CodeState().MotionMode = c.motion;
    SetOutputMode(c.mode);
    EXPECT_EQ(CodeState().MotionMode, c.after) << c.mode << " " << c.motion;
  }
}

TEST_F(OutputModeSelection, LegacyAndNamedModesExcludeEachOther) {
  EXPECT_EQ(PostErrorOf([] { ClearOutputModeForLegacy(); }), "Supposedly 'better' post called legacy mode command!");
  EXPECT_EQ(PostErrorOf([] { SetLegacyOutputMode(2); }), "Post that supposedly doesn't use legacy modes used one");
  def_->formInfo.useLegacyModeCommands = true;
  EXPECT_EQ(PostErrorOf([] { SetOutputMode("OnPart"); }), "Post that supposedly uses legacy modes called SetOutputMode");
  // The empty name is accepted even from a legacy post; only a real name raises the error.
  EXPECT_EQ(PostErrorOf([] { SetOutputMode(""); }), "");
  ClearOutputModeForLegacy();
  EXPECT_EQ(GetRequestedOutputMode(), "");
  PostOutputMode().dirty = false;
  // Set directly, so that the call with 0 below meets an equal value and leaves the dirty flag
  // alone, while 3 differs and raises it.
  PostRun().legacyOutputMode = 0;
  SetLegacyOutputMode(0);  // unchanged: nothing
  EXPECT_FALSE(PostOutputMode().dirty);
  SetLegacyOutputMode(3);
  EXPECT_TRUE(PostOutputMode().dirty);
  EXPECT_EQ(PostRun().legacyOutputMode, 3);
  // With step loops the legacy commands do not count.
  def_->formInfo.useStepLoops = true;
  EXPECT_FALSE(PostUsesLegacyModeCommands());
}

TEST_F(OutputModeSelection, LegacyModesApplyOnlyToLegacyPosts) {
  for (int32_t mode : {0, 3, 6}) {
    PostRun().legacyOutputMode = mode;
    EXPECT_FALSE(LegacyModesApply(1)) << mode;
  }
  def_->formInfo.useLegacyModeCommands = true;
  PostRun().legacyOutputMode = 2;
  EXPECT_TRUE(LegacyModesApply(0));
  // Mode 6 is refused for both arguments until csOffset is set, and then holds for argument 1
  // only. Mode 2 above needed no such setting.
  PostRun().legacyOutputMode = 6;
  PostOutput().rotatedOpDetection = false;
  EXPECT_FALSE(LegacyModesApply(0));
  EXPECT_FALSE(LegacyModesApply(1));
  PostOutput().csOffset = true;
  EXPECT_TRUE(LegacyModesApply(1));
  EXPECT_FALSE(LegacyModesApply(0));
}

}  // namespace
