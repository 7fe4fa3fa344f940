/*
 * Runs hand-built post programs that open subprogram files and merge them into the main output,
 * then compares the files left on disk byte for byte. A key command and command 89 open a file,
 * Line writes into whichever file is current, Pop returns to the one before, and command 726 does
 * the merge. The remaining tests use the same fixture for marker bytes, switches, axis labels and
 * the commands that pass their work on to other built-ins. Those built-ins are replaced by rows in
 * tables that outlive a test, so they are put back afterwards.
 */
#include "post/builtins/subprogram_merge.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/engine/post_variables.h"
#include "post/interp/eval_stacks.h"
#include "post/output/output_mode.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they were written, so a "\n" in an expected text matches
// exactly one byte. A file that cannot be opened reads as an empty string.
std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SubprogramMerge : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    savedRun_ = PostRun();  // the run values the next test expects
    // The expected contents below join lines with a single "\n", so the block end is fixed before
    // a test writes its first line.
    PostRun().endOfBlock = "\n";
    ClearPostNumbers();
  }
  void TearDown() override {
    ClearPostNumbers();
    PostRun() = savedRun_;
    BuiltinProgram::TearDown();
  }
  // Add fills the pending line and C_EOL ends it, so the text reaches the file that is current at
  // the time of the call.
  static void Line(const std::string& text) {
    Add(text, true);
    C_EOL(true);
  }
  // A subprogram file opened by command 89 with its one line, after command 782 with `number`.
  void Sub(const std::string& number, const std::string& text) {
    // The number has to be set before command 89 opens the file. A failed ASSERT in this helper
    // leaves only Sub, not the test that called it.
    Load({Cmd(782), Lit(1), Cmd(89)}, {number});
    ASSERT_EQ(RunError(), "");
    Line(text);
    PostFiles().Pop();
  }
  PostRunValues savedRun_;
};

TEST_F(SubprogramMerge, WithoutSubprogramFilesNothingHappens) {
  Line("MAIN");
  Load({Cmd(726)});
  ASSERT_EQ(RunError(), "");
  // With nothing to merge the main file stays open, whereas a real merge closes it, as the next
  // test expects.
  EXPECT_TRUE(PostFiles().current->isOpen);
  EXPECT_EQ(PostFiles().current->name, "T.NC");
}

TEST_F(SubprogramMerge, FilesOfEqualKeysComeOutInTheOrderTheyWereOpened) {
  Line("MAIN");
  // All three files share key "1", so only the order of opening can separate them; a sort that
  // moved equal keys would fail here.
  for (const char* text : {"S1", "S2", "S3"}) Sub("1", text);
  Load({Cmd(726)});
  ASSERT_EQ(RunError(), "");
  EXPECT_FALSE(PostFiles().current->isOpen);
  EXPECT_EQ(Content(dir_ / "T.NC"), "MAIN\nS1\nS2\nS3\n");
  EXPECT_TRUE(PostFiles().subprogramFiles.empty());
  EXPECT_TRUE(PostFiles().tempSubs.empty());
  // A later end-of-run merge of temporary files appends nothing again.
  PostFiles().MergeSubs();
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "T.NC"), "MAIN\nS1\nS2\nS3\n");
}

TEST_F(SubprogramMerge, FileNumbersChooseTheTargetAndComeFirst) {
  SetGlobalVariable("FN", 3);
  Line("MAIN");
  Sub("2", "A2");
  Sub("1", "B1");
  Sub("0", "C1");  // "0" names no variable: the file number stays 1
  Sub("FN", "D3");
  Sub("2", "E2");
  // The files were opened as 2, 1, 0, FN, 2. Number 1 is the main file, so B1 and C1 follow MAIN;
  // number 2 collects A2 and E2 in opening order; FN holds 3, so D3 gets a file to itself.
  Load({Cmd(726)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(Content(dir_ / "T.NC"), "MAIN\nB1\nC1\n");
  EXPECT_EQ(Content(dir_ / "T-Flow2.NC"), "A2\nE2\n");
  EXPECT_EQ(Content(dir_ / "T-Flow3.NC"), "D3\n");
}

TEST_F(SubprogramMerge, OrderKeysSortWithinAFileNumber) {
  Line("MAIN");
  // The file with key 5 is opened before the one with key 2, so the merge has to swap them. No
  // file number is given, and both end up in the main file.
  Load({Cmd(725), Lit(1), Cmd(89)}, {"5"});
  ASSERT_EQ(RunError(), "");
  Line("LATE");
  PostFiles().Pop();
  Load({Cmd(725), Lit(1), Cmd(89)}, {"2"});
  ASSERT_EQ(RunError(), "");
  Line("EARLY");
  PostFiles().Pop();
  Load({Cmd(726)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(Content(dir_ / "T.NC"), "MAIN\nEARLY\nLATE\n");
}

TEST_F(SubprogramMerge, TheKeyCommandsNeedTheirLiteral) {
  for (int32_t id : {725, 782, 913}) {
    Load({Cmd(id)});
    EXPECT_EQ(RunError(), "Required literal not found") << id;
  }
}

TEST_F(SubprogramMerge, MarkerBytesAreWrittenRawWithoutASequenceNumber) {
  // A prefix is set, so the empty sequenceText checked below is due to the marker commands and not
  // to a missing prefix.
  PostRun().minimizeLineNumbers = false;
  LineEnd().sequencePrefix = "N";
  for (const auto& [id, byte] : {std::pair{903, '>'}, std::pair{904, '\xB3'}, std::pair{905, '<'}, std::pair{906, '\xB2'}}) {
    Load({Cmd(id)});
    ASSERT_EQ(RunError(), "");
    EXPECT_EQ(TakeLine(), std::string(1, byte)) << id;
    EXPECT_TRUE(LineEnd().sequenceText.empty()) << id;
  }
}

TEST_F(SubprogramMerge, SwitchCommandsSetTheirSwitches) {
  // The pair that switches on runs first, so the second program has to clear switches known to be
  // set.
  Load({Cmd(778), Cmd(708)});
  ASSERT_EQ(RunError(), "");
  EXPECT_TRUE(def_->formInfo.outputFileInfo.newFileForInputFlow);
  EXPECT_TRUE(LineEnd().suppressLines);
  Load({Cmd(779), Cmd(709)});
  ASSERT_EQ(RunError(), "");
  EXPECT_FALSE(def_->formInfo.outputFileInfo.newFileForInputFlow);
  EXPECT_FALSE(LineEnd().suppressLines);
}

TEST_F(SubprogramMerge, AxisLabelFollowsTheModeAndTheMotion) {
  auto axis = std::make_shared<CPostAxisOutputInfo>();
  axis->name = "U";
  axis->labels.feed = "UF";
  axis->labels.rapid = "UR";
  axis->labels.feedInc = "UI";
  PostOutputMode().outputs.push_back(axis);
  struct Case {
    bool absolute;
    int32_t motion;
    const char* want;
  };
  // In absolute mode motion 1 takes the rapid label, and 0 and 2 take the feed label. In
  // incremental mode the motion no longer matters and "UI" is expected for both.
  for (const Case& c : {Case{true, 1, "UR"}, Case{true, 0, "UF"}, Case{true, 2, "UF"}, Case{false, 1, "UI"},
                        Case{false, 0, "UI"}}) {
    CodeState().AbsoluteMode = c.absolute;
    CodeState().MotionMode = c.motion;
    // The literal is lower case while the axis is named "U", so the look-up must ignore case.
    Load({Cmd(913), Lit(1)}, {"u"});
    ASSERT_EQ(RunError(), "");
    EXPECT_EQ(TakeLine(), c.want) << c.absolute << " " << c.motion;
  }
  // An axis the output does not know writes nothing.
  Load({Cmd(913), Lit(1)}, {"NOSUCH"});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(TakeLine(), "");
  PostOutputMode().outputs.clear();
  ResetCodeOutputState();
}

// Stand-ins for the built-ins command 902 and command 926 stand for, through the tables.
std::vector<int32_t> g_ran;
// Plain functions carry no state of their own, so each case sets the answers here before its run.
bool g_rapidLike, g_arc3d, g_inPlane, g_cw;
bool B10() { return g_rapidLike; }
bool B8() { return g_arc3d; }
bool B11() { return g_inPlane; }
bool B12() { return g_cw; }
// Each id gets its own instance: Ran<128> logs 128, so g_ran shows which built-in ran.
template <int32_t Id>
void Ran() {
  g_ran.push_back(Id);
}
// Besides logging its run it leaves 12.5 on the operand stack, which gives command 926 a value to
// drop.
void Feed475() {
  g_ran.push_back(475);
  PushMathOperand(MathVal{12.5, nullptr});
}

// Puts rows in for a test and the old ones back after it.
class Rows {
 public:
  void Command(int32_t id, BuiltinCommandFn fn) {
    commands_.emplace_back(id, CommandBuiltin(id));
    SetCommandBuiltin(id, fn);
  }
  void Boolean(int32_t id, BuiltinBooleanFn fn) {
    booleans_.emplace_back(id, BooleanBuiltin(id));
    SetBooleanBuiltin(id, fn);
  }
  void Number(int32_t id, BuiltinNumberFn fn) {
    numbers_.emplace_back(id, NumberBuiltin(id));
    SetNumberBuiltin(id, fn);
  }
  // Newest first, so that a row replaced twice gets its first one back.
  ~Rows() {
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) SetCommandBuiltin(it->first, it->second);
    for (auto it = booleans_.rbegin(); it != booleans_.rend(); ++it) SetBooleanBuiltin(it->first, it->second);
    for (auto it = numbers_.rbegin(); it != numbers_.rend(); ++it) SetNumberBuiltin(it->first, it->second);
  }

 private:
  std::vector<std::pair<int32_t, BuiltinCommandFn>> commands_;
  std::vector<std::pair<int32_t, BuiltinBooleanFn>> booleans_;
  std::vector<std::pair<int32_t, BuiltinNumberFn>> numbers_;
};

TEST_F(SubprogramMerge, TheMotionCodeFollowsTheKindOfMove) {
  Rows rows;
  rows.Boolean(10, &B10);
  rows.Boolean(8, &B8);
  rows.Boolean(11, &B11);
  rows.Boolean(12, &B12);
  rows.Command(128, &Ran<128>);
  rows.Command(314, &Ran<314>);
  rows.Command(385, &Ran<385>);
  rows.Command(386, &Ran<386>);
  struct Case {
    bool rapidLike, arc3d, inPlane, cw;
    std::vector<int32_t> want;
  };
  // The order of the questions shows in the rows: the first has all answers true, yet only 128
  // runs. Once 10 and 8 say false, 11 has to be true for anything to run, and 12 then chooses 385
  // or 386. The last row runs nothing although 12 is true.
  const Case cases[] = {
      {true, true, true, true, {128}},  {false, true, true, true, {314}}, {false, false, true, true, {385}},
      {false, false, true, false, {386}}, {false, false, false, true, {}},
  };
  for (const Case& c : cases) {
    g_ran.clear();
    g_rapidLike = c.rapidLike, g_arc3d = c.arc3d, g_inPlane = c.inPlane, g_cw = c.cw;
    Load({Cmd(902)});
    ASSERT_EQ(RunError(), "");
    EXPECT_EQ(g_ran, c.want);
  }
}

TEST_F(SubprogramMerge, UpdateFeedRunsNumberFourSeventyFiveAndDropsItsValue) {
  Rows rows;
  rows.Number(475, &Feed475);
  g_ran.clear();
  // Command 15 ends the line, so text left over from 926 would show up in Lines().
  Load({Cmd(926), Cmd(15)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(g_ran, std::vector<int32_t>{475});
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(IsNumberExprOpen());
}

TEST_F(SubprogramMerge, UpdateFeedWithoutItsNumberDoesNothing) {
  Rows rows;
  // An empty row leaves 926 without a function to call, and the program must still end without a
  // post error.
  rows.Number(475, nullptr);
  Load({Cmd(926), Num(1), Cmd(15)});
  ASSERT_EQ(RunError(), "");
  EXPECT_FALSE(IsNumberExprOpen());
}

}  // namespace
