// The flow loop over a replayed two-flow mill-turn part: the post program runs once per flow that
// has operations, in a file of its own per flow when the definition asks for one, with the
// program number each flow is given; and the loop over all operations of a flow. The NC files
// are compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/os.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/output/axis_val.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/posting_replay_fixture.h"

using namespace replaytest;
using namespace Korvanex::PostEngine;

namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ProgCommand Cmd(int32_t id) { return {id, 100 + id, kRecCommand, 0, 0.0}; }
ProgCommand Lit(int32_t n) { return {n, 200 + n, kRecLiteral, 0, 0.0}; }
ProgCommand Num(int32_t id) { return {id, 300 + id, kRecNumber, 0, 0.0}; }

class FlowLoopReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);  // flow 1
    MillTool(2, 2, 1);  // flow 2
    posttest::StartPostingTest();
    SetInterOpCalcFactory([](ProgItr*, int32_t, bool) -> std::unique_ptr<InterOpCalc> {
      return std::make_unique<posttest::LevelLink>(2);
    });
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(dir_ + "mt.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
    settings_->StartingProgramNumber = 1000;
  }
  void TearDown() override {
    posttest::EndPostingTest();
    ReplayTest::TearDown();
  }
  static void Op(int16_t op, int16_t tool) {
    OpWithPath(op, Contour(1, 0), tool, {Move(kFeatLine, {0, 0, -0.1}, {1, 0, -0.1})});
  }
  // "%"; per flow "O" and the program number, then per operation "(OP" and its number; "M30".
  // With `breakAfterFirst` the body asks the loop to end after its first pass.
  static std::shared_ptr<PostProcessor> Post(bool newFiles, int32_t increment, bool breakAfterFirst = false) {
    auto def = std::make_shared<PostProcessor>();
    def->literals = {"%", "O", "(OP", ")", "M30"};
    std::vector<ProgCommand> program = {Lit(1), Cmd(15),  Cmd(566), Lit(2),  Cmd(207), Cmd(15), Cmd(143),
                                        Lit(3), Num(1),   Lit(4),   Cmd(15), Cmd(144)};
    if (breakAfterFirst) program.push_back(Cmd(565));
    for (ProgCommand c : {Cmd(567), Lit(5), Cmd(15)}) program.push_back(c);
    def->code[0] = ProgSub{0, "", 0, {}, std::move(program)};
    def->formInfo.uOps = true;
    def->formInfo.millOps = true;
    def->formInfo.aiLineTerm = {10};
    def->defaultNumberFormat = CompileFormat("########0");
    def->formInfo.outputFileInfo.newFileForInputFlow = newFiles;
    def->formInfo.outputFileInfo.programNumberIncrement = increment;
    return def;
  }
  void Run(const std::shared_ptr<PostProcessor>& def) {
    SetPostDefinitionForRun(def);
    ASSERT_TRUE(InitPost(settings_, false));
    EXPECT_FALSE(PostProcess(false));
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << (OSKMessageBoxLog().empty() ? "" : OSKMessageBoxLog().front().text);
    PostCleanup();
  }
  std::vector<std::string> NcFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().extension() == ".NC") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<PostingSettings> settings_;
};

}  // namespace

TEST_F(FlowLoopReplay, EachFlowWritesIntoAFileOfItsOwnWithItsProgramNumber) {
  // Flow 1: operations 1 and 3; flow 2: 2 and 4. Flow 2 goes into the main name with "-Flow2"
  // before the extension, numbered from the start number by the increment; the main file has
  // what comes before and after the loop.
  Op(1, 1);
  Op(2, 2);
  Op(3, 1);
  Op(4, 2);
  Run(Post(true, 10));
  EXPECT_EQ(Content(dir_ + "PART.NC"), "%\nO1000\n(OP1)\n(OP3)\nM30\n");
  EXPECT_EQ(Content(dir_ + "PART-Flow2.NC"), "O1010\n(OP2)\n(OP4)\n");
  EXPECT_EQ(NcFiles(), (std::vector<std::string>{"PART-Flow2.NC", "PART.NC"}));
}

// Runs where every flow writes into the main file: without flow files, with one flow that has
// operations, and with a break.
struct MainFileCase {
  const char* what;
  std::vector<std::pair<int16_t, int16_t>> ops;  // operation, tool
  bool newFiles;
  int32_t increment;
  bool breakAfterFirst;
  const char* main;
};
class FlowLoopMainFile : public FlowLoopReplay, public ::testing::WithParamInterface<MainFileCase> {};

TEST_P(FlowLoopMainFile, TheFlowsThatRunWriteIntoTheMainFile) {
  const MainFileCase& c = GetParam();
  for (const auto& [op, tool] : c.ops) Op(op, tool);
  Run(Post(c.newFiles, c.increment, c.breakAfterFirst));
  EXPECT_EQ(Content(dir_ + "PART.NC"), c.main);
  EXPECT_EQ(NcFiles(), std::vector<std::string>{"PART.NC"});
  EXPECT_EQ(PostCurrentFlow(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowLoopMainFile,
    ::testing::Values(
        // Without an increment each flow takes the next number.
        MainFileCase{"TwoFlows", {{1, 1}, {2, 2}, {3, 1}}, false, 0, false, "%\nO1000\n(OP1)\n(OP3)\nO1001\n(OP2)\nM30\n"},
        // A flow without operations is passed over; the first flow that has some writes into the
        // main file under the start number, and no flow file is opened.
        MainFileCase{"OnlyFlow2", {{1, 2}, {2, 2}}, true, 10, false, "%\nO1000\n(OP1)\n(OP2)\nM30\n"},
        MainFileCase{"OnlyFlow1", {{1, 1}}, true, 10, false, "%\nO1000\n(OP1)\nM30\n"},
        // A break in the body ends the loop after the flow it was set in.
        MainFileCase{"Break", {{1, 1}, {2, 2}}, true, 10, true, "%\nO1000\n(OP1)\nM30\n"}),
    [](const ::testing::TestParamInfo<MainFileCase>& info) { return std::string(info.param.what); });

// The posting form's bar through a run: cleared at the start, 1 once the flows are replayed, a
// step per operation the operation loop reaches in any flow (the operations met plus 1 of the
// run's operations plus 1), full when the run is released. The loop over all operations turns
// no progress on. What the run writes is the same with the form up.
namespace {
std::vector<int32_t> g_bar;
}  // namespace
struct ProgressCase {
  const char* what;
  std::vector<std::pair<int16_t, int16_t>> ops;  // operation, tool
  bool breakAfterFirst, operationLoop;
  std::vector<int32_t> bar;
  const char* main;
};
class FlowLoopProgress : public FlowLoopReplay, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(FlowLoopProgress, TheFormsBarStepsAtEveryOperationOfEveryFlowAndFillsAtTheEnd) {
  const ProgressCase& c = GetParam();
  for (const auto& [op, tool] : c.ops) Op(op, tool);
  auto def = Post(false, 0, c.breakAfterFirst);
  if (c.operationLoop)
    def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(754), Lit(3), Num(1), Lit(4), Cmd(15), Cmd(755), Lit(5), Cmd(15)}};
  g_bar.clear();
  PostDialogForm form;
  form.isUp = [] { return true; };
  form.progress = [](int32_t percent) { g_bar.push_back(percent); };
  SetPostDialogForm(form);
  Run(def);
  SetPostDialogForm(PostDialogForm{});
  EXPECT_EQ(g_bar, c.bar);
  EXPECT_EQ(Content(dir_ + "PART.NC"), c.main);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowLoopProgress,
    ::testing::Values(
        ProgressCase{"TwoFlows", {{1, 1}, {2, 2}, {3, 1}, {4, 2}}, false, false, {-1, 1, 40, 60, 80, 100, 100},
                     "%\nO1000\n(OP1)\n(OP3)\nO1001\n(OP2)\n(OP4)\nM30\n"},
        ProgressCase{"OneFlow", {{1, 1}, {2, 1}, {3, 1}}, false, false, {-1, 1, 50, 75, 100, 100},
                     "%\nO1000\n(OP1)\n(OP2)\n(OP3)\nM30\n"},
        // A break after the first flow: flow 2's operation is never reached.
        ProgressCase{"Break", {{1, 1}, {2, 2}}, true, false, {-1, 1, 66, 100}, "%\nO1000\n(OP1)\nM30\n"},
        ProgressCase{"OperationLoop", {{1, 1}, {3, 1}}, false, true, {-1, 1, 100}, "%\n(OP1)\n(OP3)\nM30\n"}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.what); });

// What the flow loop leaves behind at each pass and after its end: the last-flow flag is set once
// the loop reaches the machine's last flow (and stays so); each flow's end forgets the lathe
// spindle's words, so a flow or the program's end writes them afresh, while the mill spindle's
// stay; and a further flow asks for its distance-mode code again (the body writes it, which
// answers the request).
namespace {
struct FlowPass {
  bool lastFlow;
  double latheSpeed, millSpeed;
  bool distanceModeAsked;
  bool operator==(const FlowPass&) const = default;
};
std::vector<FlowPass> g_flowPasses;
void SeeFlowPass() {
  g_flowPasses.push_back({CodeState().LastFlow, SpindleState().lastLatheSpeed, SpindleState().lastMillSpeed,
                          CodeState().AbsIncRequest});
}
void WriteSpindles() {
  SpindleState().lastLatheSpeed = 500;
  SpindleState().lastMillSpeed = 700;
  CodeState().AbsIncRequest = false;
}

void PrintTo(const FlowPass& p, std::ostream* os) {
  *os << "{" << p.lastFlow << ", " << p.latheSpeed << ", " << p.millSpeed << ", " << p.distanceModeAsked << "}";
}
struct FlowPassCase {
  const char* what;
  std::vector<std::pair<int16_t, int16_t>> ops;  // operation, tool
  std::vector<FlowPass> passes;                 // at each flow's start, then after the loop
};
void PrintTo(const FlowPassCase& c, std::ostream* os) { *os << c.what; }
}  // namespace
class FlowLoopPasses : public FlowLoopReplay, public ::testing::WithParamInterface<FlowPassCase> {};

TEST_P(FlowLoopPasses, TheFlowsEndForgetsTheLatheSpindleWordsAsksForTheDistanceModeAndMarksTheLastFlow) {
  constexpr int32_t kSee = 120, kWrite = 129;  // command numbers without a row of their own
  struct Scripted {
    Scripted() {
      SetCommandBuiltin(kSee, &SeeFlowPass);
      SetCommandBuiltin(kWrite, &WriteSpindles);
    }
    ~Scripted() {
      SetCommandBuiltin(kSee, nullptr);
      SetCommandBuiltin(kWrite, nullptr);
    }
  } scripted;
  const FlowPassCase& c = GetParam();
  g_flowPasses.clear();
  for (const auto& [op, tool] : c.ops) Op(op, tool);
  auto def = Post(false, 0);
  def->code[0] = ProgSub{0, "", 0, {}, {Cmd(566), Cmd(kSee), Cmd(kWrite), Cmd(567), Cmd(kSee)}};
  Run(def);
  EXPECT_EQ(g_flowPasses, c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowLoopPasses,
    // A run starts with the distance mode asked for, so that its first distance-mode command writes
    // its code.
    ::testing::Values(FlowPassCase{"BothFlows", {{1, 1}, {2, 2}}, {{false, -1, -1, true}, {true, -1, -1, true}, {true, -1, 700, false}}},
                      // The second flow has no operations: the loop never stands at the last flow.
                      FlowPassCase{"OnlyFlow1", {{1, 1}}, {{false, -1, -1, true}, {false, -1, 700, false}}}),
    [](const ::testing::TestParamInfo<FlowPassCase>& info) { return std::string(info.param.what); });

// The loop over all operations visits the flow's operations from the loop's restore point (none:
// the flow's first) and, once past the last, leaves the walk at the first operation again.
TEST_F(FlowLoopReplay, TheOperationLoopVisitsTheFlowsOperationsAndComesBackToTheFirst) {
  Op(1, 1);
  Op(2, 2);  // flow 2: not visited
  Op(3, 1);
  Op(5, 1);
  auto def = Post(false, 0);
  def->literals = {"%", "(OP", ")", "(AT", "M30"};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(754), Lit(2), Num(1), Lit(3), Cmd(15), Cmd(755), Lit(4),
                                        Num(1), Lit(3), Cmd(15), Lit(5), Cmd(15)}};
  Run(def);
  EXPECT_EQ(Content(dir_ + "PART.NC"), "%\n(OP1)\n(OP3)\n(OP5)\n(AT1)\nM30\n");
}

// Each step of the operation loop to a further operation empties the work-offset shifts on an
// old-style XZ-plane mill post, which measures every operation's offsets afresh; other posts keep
// them. The loop's end, back at the first operation, leaves them alone.
namespace {
std::vector<size_t> g_shiftsSeen;
void SeeShifts() { g_shiftsSeen.push_back(AxisWFOShifts().size()); }
void PutShift() { AxisWFOShifts()["X"] = 1.5; }
}  // namespace

TEST_F(FlowLoopReplay, TheOperationLoopEmptiesTheWorkOffsetShiftsOnAnOldStyleXZPlanePost) {
  constexpr int32_t kSee = 120, kPut = 129;  // command numbers without a row of their own
  struct Scripted {
    Scripted() {
      SetCommandBuiltin(kSee, &SeeShifts);
      SetCommandBuiltin(kPut, &PutShift);
    }
    ~Scripted() {
      SetCommandBuiltin(kSee, nullptr);
      SetCommandBuiltin(kPut, nullptr);
    }
  } scripted;
  Op(1, 1);
  Op(3, 1);
  Op(5, 1);
  struct Case {
    bool oldStyle;
    std::vector<size_t> seen;  // at each pass's start, then after the loop
  };
  for (const Case& c : {Case{true, {0, 0, 0, 1}}, Case{false, {0, 1, 1, 1}}}) {
    SCOPED_TRACE(c.oldStyle);
    g_shiftsSeen.clear();
    auto def = Post(false, 0);
    def->formInfo.oldStyleMillOpXZPlane = c.oldStyle;
    def->code[0] = ProgSub{0, "", 0, {}, {Cmd(754), Cmd(kSee), Cmd(kPut), Cmd(755), Cmd(kSee)}};
    Run(def);
    EXPECT_EQ(g_shiftsSeen, c.seen);
  }
}

// The pretool search from each operation of flow 1 (tools 1, 1, 3, 4): 461 with 2 writes the
// next other tool above 2, 462 with 4 the next other tool below 4; the operation after one with
// the same tool is passed over, and nothing is written when no operation follows with one.
TEST_F(FlowLoopReplay, ThePretoolSearchWritesTheNextOtherToolAboveOrBelowALimit) {
  MillTool(3, 1, 2);
  MillTool(4, 1, 3);
  Op(1, 1);
  Op(3, 1);
  Op(5, 3);
  Op(7, 4);
  Op(2, 2);  // flow 2: not searched
  auto def = Post(false, 0);
  def->literals = {"%", "(OP", ")", "2", "4", "M30"};
  Korvanex::PostEngine::ToolChange tc;
  tc.toolLabel = "T";
  def->toolChanges = {tc};
  def->formats["T"] = {CompileFormat("########0"), nullptr};
  def->code[0] = ProgSub{0, "", 0, {}, {Lit(1), Cmd(15), Cmd(143), Lit(2), Num(1), Lit(3), Cmd(461), Lit(4), Cmd(462),
                                        Lit(5), Cmd(15), Cmd(144), Lit(6), Cmd(15)}};
  Run(def);
  EXPECT_EQ(Content(dir_ + "PART.NC"), "%\n(OP1)T3T3\n(OP3)T3T3\n(OP5)T4\n(OP7)\nM30\n");
}

// The saved range loop over flow 1's operations 1, 3, 5, 7 and 9 (tools 1, 1, 3, 3, 4): 491
// saves the operation after the one the walk stands on, the walk moves on (here by plain
// advances), and 492 saves the operation after that one, goes back to the saved one and starts
// at the operation after it. The body runs there and again at each operation of the range where
// the tool changes; the end stands on the operation after the range, or, at the flow's end, on
// the last one. A start that finds no operation opens no loop, so its end leaves the flow
// loop's entry alone.
namespace {
void AdvanceWalk() { AdvanceCursorToNextOp(false); }
std::vector<int32_t> g_depthsAfterRange;
void SeeLoopDepth() { g_depthsAfterRange.push_back(LoopStackDepth()); }
struct RangeCase {
  const char* what;
  int32_t before491, before492;  // advances of the walk before each command
  const char* nc;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }
}  // namespace
class SavedRangeLoop : public FlowLoopReplay, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SavedRangeLoop, TheBodyRunsAtTheRangesFirstOperationAndAtEachChangeOfTool) {
  constexpr int32_t kAdvance = 120, kDepth = 129;  // command numbers without a row of their own
  struct Scripted {
    Scripted() {
      SetCommandBuiltin(kAdvance, &AdvanceWalk);
      SetCommandBuiltin(kDepth, &SeeLoopDepth);
    }
    ~Scripted() {
      SetCommandBuiltin(kAdvance, nullptr);
      SetCommandBuiltin(kDepth, nullptr);
    }
  } scripted;
  g_depthsAfterRange.clear();
  const RangeCase& c = GetParam();
  MillTool(3, 1, 2);
  MillTool(4, 1, 3);
  for (const auto& [op, tool] : std::vector<std::pair<int16_t, int16_t>>{{1, 1}, {3, 1}, {5, 3}, {7, 3}, {9, 4}})
    Op(op, tool);
  auto def = Post(false, 0);
  def->literals = {"%", "(OP", ")", "(AT", "M30"};
  std::vector<ProgCommand> program = {Lit(1), Cmd(15), Cmd(566)};
  for (int32_t i = 0; i < c.before491; ++i) program.push_back(Cmd(kAdvance));
  program.push_back(Cmd(491));
  for (int32_t i = 0; i < c.before492; ++i) program.push_back(Cmd(kAdvance));
  for (ProgCommand r : {Cmd(492), Lit(2), Num(1), Lit(3), Cmd(15), Cmd(493), Cmd(kDepth), Lit(4), Num(1), Lit(3),
                        Cmd(15), Cmd(567), Lit(5), Cmd(15)})
    program.push_back(r);
  def->code[0] = ProgSub{0, "", 0, {}, std::move(program)};
  Run(def);
  EXPECT_EQ(Content(dir_ + "PART.NC"), c.nc);
  EXPECT_EQ(g_depthsAfterRange, std::vector<int32_t>{1});  // the flow loop's entry alone
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedRangeLoop,
    ::testing::Values(
        // Saved 1, up to 7: from 3; tool 3 begins at 5; 7 keeps it; the walk ends on 9.
        RangeCase{"UpToOperation7", 0, 3, "%\n(OP3)\n(OP5)\n(AT9)\nM30\n"},
        // Up to 9, the flow's last: tool 4 begins there, and the walk stays on it.
        RangeCase{"ToTheFlowsEnd", 0, 4, "%\n(OP3)\n(OP5)\n(OP9)\n(AT9)\nM30\n"},
        // Saved 9: nothing follows it, so no loop opens and the body runs once where the walk is.
        RangeCase{"NothingAfterTheSavedOperation", 4, 0, "%\n(OP9)\n(AT9)\nM30\n"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.what); });

// Sequence numbers across flow files: with `resetSeqNumOnNewFile` each flow file numbers its
// lines from the starting sequence number again, without it the numbering runs on.
TEST_F(FlowLoopReplay, AFlowFileRestartsItsSequenceNumbersWhenTheDefinitionAsks) {
  Op(1, 1);
  Op(2, 2);
  Op(3, 1);
  Op(4, 2);
  settings_->StartingSequenceNumber = 10;
  settings_->SequenceIncrement = 10;
  struct Case {
    bool reset;
    const char* flow2;
  };
  const Case cases[] = {{true, "O1010\nN10(OP2)\nN20(OP4)\n"}, {false, "O1010\nN30(OP2)\nN40(OP4)\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset);
    auto def = Post(true, 10);
    def->formInfo.sequenceLabel = "N";
    def->formats["N"] = {CompileFormat("########0"), nullptr};
    def->formInfo.outputFileInfo.resetSeqNumOnNewFile = c.reset;
    def->code[0].commands.insert(def->code[0].commands.begin() + 7, Cmd(38));  // after 143: each operation's line
    def->code[0].commands.insert(def->code[0].commands.begin(), Cmd(606));    // the sequence label as the prefix
    Run(def);
    EXPECT_EQ(Content(dir_ + "PART.NC"), "%\nO1000\nN10(OP1)\nN20(OP3)\nM30\n");
    EXPECT_EQ(Content(dir_ + "PART-Flow2.NC"), c.flow2);
    std::filesystem::remove(dir_ + "PART.NC");
    std::filesystem::remove(dir_ + "PART-Flow2.NC");
  }
}
