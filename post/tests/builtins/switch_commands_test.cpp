// The commands that set posting switches and texts, change global variables, call plug-in post
// commands, ask for a repost, time stretches and raise the post's own errors, run through the
// record loop of hand-built programs.
#include "post/builtins/switch_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/part_io.h"
#include "document/part_options.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/logical_tests.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_definition_services.h"
#include "post/flow/post_flow_state.h"
#include "post/run/named_functions.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"

namespace {

using namespace builtin_test;

// The switches, texts, variables, flags and counters these commands change live outside the
// fixture. They are cleared both before and after a test, so neither an earlier suite nor a later
// one affects the results.
class SwitchCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ClearPostVariables();
    ResetSwitchCommandState();
    ResetCodeOutputState();
    ClearPostingFlags();
    PerformanceCounters().clear();
    // One test flips this option, so its value is kept here and put back in TearDown.
    cp1_ = GetHaasLocalCP1();
  }
  void TearDown() override {
    SetHaasLocalCP1Ex(cp1_);
    ClearNamedPostFunctions();
    ClearPostVariables();
    ResetSwitchCommandState();
    ResetCodeOutputState();
    ClearPostingFlags();
    PerformanceCounters().clear();
    PostOpRecords().clear();
    ResetBuiltinState();
    BuiltinProgram::TearDown();
  }
  // Runs one command with its literal (none when empty); the post error, empty without one.
  std::string Command(int32_t id, const char* literal = nullptr) {
    // A null pointer leaves the literal record out, while "" loads an empty literal. The tests
    // need both: 605 without a literal is an error, but 756 accepts an empty one.
    if (literal)
      Load({Cmd(id), Lit(1)}, {literal});
    else
      Load({Cmd(id)});
    return RunError();
  }
  bool cp1_ = false;
};

TEST_F(SwitchCommands, TheSequencePrefixComesFromTheLiteralOrThePost) {
  EXPECT_EQ(Command(605, "N"), "");
  EXPECT_EQ(LineEnd().sequencePrefix, "N");
  def_->formInfo.sequenceLabel = "Q";
  // Command 606 takes no literal and reads the label of the post definition instead.
  EXPECT_EQ(Command(606), "");
  EXPECT_EQ(LineEnd().sequencePrefix, "Q");
  // The run that fails must not touch the stored prefix, so it is still the "Q" from 606.
  EXPECT_EQ(Command(605), "Required literal not found");
  EXPECT_EQ(LineEnd().sequencePrefix, "Q");
}

TEST_F(SwitchCommands, TheRotaryRangeLimitIsAtLeastHalfATurn) {
  struct Case {
    const char* literal;
    double limit;
  };
  // The limit is the larger of the literal and 180: "90" and "-5" are raised to 180, "270" stays
  // 270, and "720.5" shows that a full turn is no upper bound.
  for (const Case& c : {Case{"90", 180}, Case{"270", 270}, Case{"180", 180}, Case{"-5", 180}, Case{"720.5", 720.5}}) {
    EXPECT_EQ(Command(685, c.literal), "") << c.literal;
    EXPECT_EQ(PostRun().angleLimit, c.limit) << c.literal;
  }
  EXPECT_EQ(Command(685, "ninety"), "String not convertible to floating point value: 'ninety'");
  // Text that is no number leaves the limit alone, so the 720.5 of the last case above is still
  // there.
  EXPECT_EQ(PostRun().angleLimit, 720.5);
}

TEST_F(SwitchCommands, SwitchesAndTextsAreStoredForTheirReaders) {
  struct Flag {
    int32_t on, off;
    int32_t boolean;  // the boolean that reports the switch
  };
  for (const Flag& f : {Flag{618, 619, 347}, Flag{745, 746, 427}}) {
    const BuiltinBooleanFn reported = BooleanBuiltin(f.boolean);
    // The switch is read through the boolean a post program would ask. An empty table row has to
    // stop the test here, before it is called.
    ASSERT_NE(reported, nullptr) << f.boolean;
    Command(f.on);
    EXPECT_TRUE(reported()) << f.on;
    Command(f.off);
    EXPECT_FALSE(reported()) << f.off;
  }
  Command(735);
  EXPECT_TRUE(PostRun().controlFilter);
  Command(736);
  EXPECT_FALSE(PostRun().controlFilter);
  // Set by hand so that command 710 has something to clear.
  LineEnd().keepLetterCase = true;
  Command(710);
  EXPECT_FALSE(LineEnd().keepLetterCase);
  Command(776, "[");
  Command(777, "]");
  EXPECT_EQ(PostRun().commentOpen, "[");
  EXPECT_EQ(PostRun().commentClose, "]");
  // Each of the three commands fills its own place, 0 to 2, in all the label sets at once.
  for (int32_t id : {759, 760, 761}) Command(id, ("C" + std::to_string(id)).c_str());
  for (const auto& set : PostRun().arcCentreLabels)
    EXPECT_EQ(set, (std::array<std::string, 3>{"C759", "C760", "C761"}));
  // Starting from absolute mode makes both effects of 952 visible: it sets the invert switch and
  // also turns the current mode to incremental.
  CodeState().AbsoluteMode = true;
  Command(952);
  EXPECT_TRUE(CodeState().InvertAbsInc);
  EXPECT_FALSE(CodeState().AbsoluteMode);
}

TEST_F(SwitchCommands, AxisLabelTextsIgnoreAnEmptyLiteral) {
  Command(756, "");
  EXPECT_TRUE(AxisLabelTexts().empty());
  Command(756, "XA");
  Command(758, "ZA");
  Command(758, "");
  // The key is the command id less 756, so 756 gives 0 and 758 gives 2. The empty literal neither
  // added an entry nor erased "ZA".
  EXPECT_EQ(AxisLabelTexts(), (std::map<int32_t, std::string>{{0, "XA"}, {2, "ZA"}}));
}

TEST_F(SwitchCommands, ThePathWalkSwitchesGiveWayToALongHandModeOfTheSettings) {
  PostRun().longhandZLevel = PostRun().longhandPattern = false;
  Command(792);
  Command(794);
  EXPECT_TRUE(PostRun().longhandZLevel);
  EXPECT_TRUE(PostRun().longhandPattern);
  // Clearing the Z level switch must leave the pattern switch as it was.
  Command(793);
  EXPECT_FALSE(PostRun().longhandZLevel);
  EXPECT_TRUE(PostRun().longhandPattern);
  PostSettings = std::make_shared<PostingSettings>();
  // With a long-hand mode in the settings, 795 and 792 must change nothing: the pattern switch
  // stays true and the Z level switch stays false, as they stood before.
  PostSettings->LonghandMode = 2;
  Command(795);
  Command(792);
  EXPECT_TRUE(PostRun().longhandPattern);
  EXPECT_FALSE(PostRun().longhandZLevel);
  // PostSettings outlives the test, and a mode left in it would keep these commands from working
  // in later ones.
  PostSettings.reset();
}

TEST_F(SwitchCommands, GlobalVariablesStepByOneAndAMissingOneStartsAtZero) {
  Command(705, "count");
  EXPECT_EQ(GetGlobalVariable("COUNT"), 1.0);
  // Names ignore case, so "Count" steps the variable that "count" created, from 1 to 2. The total
  // of two variables at the end confirms that no separate one was made.
  Command(705, "Count");
  EXPECT_EQ(GetGlobalVariable("COUNT"), 2.0);
  Command(706, "other");
  EXPECT_EQ(GetGlobalVariable("OTHER"), -1.0);
  EXPECT_EQ(CountPostNumbers(), 2);
}

// The callback is a plain function without an object, so its count is kept in a static that the
// test can reset and read.
int32_t& PluginCalls() {
  static int32_t n = 0;
  return n;
}
int32_t PluginCommand(const char*) {
  ++PluginCalls();
  // Inside its command a plug-in may write a line.
  EXPECT_EQ(OutputPluginPostLine("(FROM PLUGIN)", false), 0);
  return 0;
}

TEST_F(SwitchCommands, APluginCommandRunsWithTheOutputSwitchSetAndAnUnknownOneDoesNothing) {
  PluginCalls() = 0;
  ASSERT_TRUE(AddPostCommandFunction("PROBE", &PluginCommand));
  EXPECT_EQ(Command(707, "probe"), "");
  EXPECT_EQ(PluginCalls(), 1);
  // The switch is on only while the plug-in command runs. Afterwards a plug-in line is refused
  // with -1, which is why Lines() ends up with just the one written from inside.
  EXPECT_FALSE(InCustomOpPostHandler());
  EXPECT_EQ(OutputPluginPostLine("(OUTSIDE)", false), -1);
  EXPECT_EQ(Command(707, "nobody"), "");
  EXPECT_EQ(PluginCalls(), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"(FROM PLUGIN)"}));
}

TEST_F(SwitchCommands, TheLocalCp1RequestsAskForARepostOnlyWhenThePartDiffers) {
  // The option is the open part's.
  rPart.open = 1;
  SetHaasLocalCP1Ex(false);
  // The part already has the option off, so 690 runs through, while 689 asks for the opposite and
  // throws. With the option on, the two change roles.
  EXPECT_EQ(Command(690), "");
  Load({Cmd(689)});
  EXPECT_THROW(Run(), RepostException);
  // The exception leaves the record loop half way, so the call stack is cleared by hand before the
  // next program runs.
  ClearCallStack();
  SetHaasLocalCP1Ex(true);
  ASSERT_TRUE(GetHaasLocalCP1());
  EXPECT_EQ(Command(689), "");
  Load({Cmd(690)});
  EXPECT_THROW(Run(), RepostException);
  ClearCallStack();
  // The option is put back while the part is still open, because it belongs to the open part.
  SetHaasLocalCP1Ex(false);
  rPart.open = 0;
}

TEST_F(SwitchCommands, TheFormatPairTakesTheNextThreeRecords) {
  // Command 722 consumes the three records itself: the number whose format is set, its text and
  // its metric text. Num(175) is a target here and not a value to write.
  Load({Cmd(722), Num(175), Lit(1), Lit(2)}, {"##0.0", "##0.000"});
  EXPECT_EQ(RunError(), "");
  ASSERT_EQ(BuiltinNumberFormats().count(175), 1u);
  EXPECT_EQ(BuiltinNumberFormats()[175].text, "##0.0");
  EXPECT_EQ(BuiltinNumberFormats()[175].metricText, "##0.000");
  // A formatted function names the second map; any record that is no literal gives its number.
  Load({Cmd(722), Rec(Korvanex::PostEngine::kRecFormatedFunction, 3), Num(12), Lit(1)}, {"F"});
  EXPECT_EQ(RunError(), "");
  ASSERT_EQ(FunctionNumberFormats().count(3), 1u);
  EXPECT_EQ(FunctionNumberFormats()[3].text, "12");
  EXPECT_EQ(FunctionNumberFormats()[3].metricText, "F");
  // Overwritten by the next pair; three records missing store nothing.
  Load({Cmd(722), Num(175), Lit(1), Lit(1)}, {"#0"});
  EXPECT_EQ(RunError(), "");
  EXPECT_EQ(BuiltinNumberFormats()[175].metricText, "#0");
  Load({Cmd(722), Num(176), Lit(1)}, {"#0"});
  EXPECT_EQ(RunError(), "Required literal not found");
  // count() looks without inserting, whereas [176] would create the very entry that must not
  // exist.
  EXPECT_EQ(BuiltinNumberFormats().count(176), 0u);
}

TEST_F(SwitchCommands, TheOffsetNumberIsWrittenOnlyWhenItChanges) {
  def_->formInfo.offsetLabel = "H";
  auto op = std::make_shared<trPostOperation>();
  op->tlOffset = 4;
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = op;
  PostOpRecords()[OpInstID{1, 1}] = rec;
  // Both the global and the working operation point at the record made above, so command 798 finds
  // offset 4.
  BuiltinState().iGlobalOp.first = BuiltinState().iWhichOp.first = PostOpInstance{1, 1};
  // The first 798 writes H4 and remembers 4. The second on that line and the third after the line
  // end find 4 unchanged, so the second line stays empty and only one is output.
  Load({Cmd(798), Cmd(798), Cmd(15), Cmd(798), Cmd(15)});
  EXPECT_EQ(RunError(), "");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), 'H'), 1) << lines[0];
  // This checks only how the line begins, so whatever the number format puts after the 4 is
  // allowed.
  EXPECT_EQ(lines[0].rfind("H4", 0), 0u) << lines[0];
  EXPECT_EQ(CodeState().LastToolOffset, 4);
}

TEST_F(SwitchCommands, TimersStartStopAndIgnoreANameNeverStarted) {
  EXPECT_EQ(Command(950, "never"), "");
  EXPECT_TRUE(PerformanceCounters().empty());
  Command(949, "loop");
  ASSERT_EQ(PerformanceCounters().count("loop"), 1u);
  // An end of -1 marks a timer that is still running.
  EXPECT_EQ(PerformanceCounters()["loop"].end, -1.0);
  const double start = PerformanceCounters()["loop"].start;
  Command(950, "loop");
  EXPECT_GE(PerformanceCounters()["loop"].end, start);
  Command(949, "loop");
  EXPECT_EQ(PerformanceCounters()["loop"].end, -1.0);
  // Starting again reuses the entry and makes it run anew. The comparison allows equal times,
  // since the clock may not have moved between the two starts.
  EXPECT_GE(PerformanceCounters()["loop"].start, start);
}

TEST_F(SwitchCommands, ThePostsOwnErrorCarriesExactlyItsLiteral) {
  EXPECT_EQ(Command(951, "Tool 7 is too long for this machine!"), "Tool 7 is too long for this machine!");
  Load({Cmd(951), Lit(1)}, {""});
  // RunError gives an empty text both for a run without an error and for an error with an empty
  // message, so the exception itself is checked here.
  EXPECT_THROW(Run(), CPostException);  // an empty message still ends the run
  ClearCallStack();
  // The error ends the run at once, so the 605 behind it is never reached and the prefix stays
  // empty.
  Load({Cmd(951), Lit(1), Cmd(605), Lit(2)}, {"stop", "N"});
  EXPECT_EQ(RunError(), "stop");
  EXPECT_EQ(LineEnd().sequencePrefix, "");
}

TEST_F(SwitchCommands, IdsThatDoNothingTakeTheDefaultCaseAndConsumeNoLiteral) {
  for (int32_t id : {602, 603, 604, 663, 664, 688, 691, 716, 717, 763, 785, 901, 907, 935, 953}) {
    // Had the command taken the literal, "KEPT" would be missing from the line that command 15
    // ends.
    Load({Cmd(id), Lit(1), Cmd(15)}, {"KEPT"});
    EXPECT_EQ(RunError(), "") << id;
    EXPECT_EQ(Lines().back(), "KEPT") << id;
  }
}

}  // namespace
