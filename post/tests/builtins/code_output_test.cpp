/*
 * Loads short programs of numbered post commands, runs them and compares the finished lines with
 * the expected words, most of them built with the same number formatter. The fixtures put the
 * shared state (code state, run values, operation records, flow hooks) into a known condition, and
 * the hooks answer from script globals that a test can change while it runs. A table test calls
 * Fresh first for each case, then sets the case's values, then runs, because Fresh resets whatever
 * was set before it. Expected words that stand in one string were written on one line, and
 * separate strings are separate lines.
 */
#include <memory>
#include <string>
#include <vector>

#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/run/modal_feed.h"
#include "post/run/post_op_records.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
using Korvanex::PostEngine::Command;
using Korvanex::PostEngine::FormatIntByName;

namespace {

// Codes are modal unless the caller says otherwise, so a second request for the same code in a row
// writes no word. Tests that expect the repeat must pass false or clear modality afterwards.
Command Code(const std::string& letter, int32_t number, bool modal = true) {
  Command c;
  c.letter = letter;
  c.number = number;
  c.modality = modal;
  return c;
}
// A code written the way the line writer writes it: the letter and the number in its format.
std::string Word(const std::string& letter, int32_t number) { return letter + FormatIntByName(number, letter).str(); }

// The scripted flow services: the side compensation wants, the stepper states entered.
struct Script {
  // 0 wants no compensation, 1 selects the CRCLeft code and 2 the CRCRight code.
  int32_t crcSide = 0;
  std::vector<int32_t> entered;
};
// Global because the hooks installed in SetUp capture nothing. They read it when called, so a test
// may set crcSide after SetUp and still have it count.
Script g_script;

class CodeOutput : public BuiltinProgram {
 protected:
  // The base runs first, since the formats below are written through def_. The code state and flow
  // state are reset before the hooks go in, and the default Script makes sure no side or entered
  // state is carried over from another test.
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    PostOpRecords().clear();
    g_script = Script{};
    PostFlowHooks hooks;
    hooks.CrcSideWanted = [] { return g_script.crcSide; };
    hooks.EnterStepState = [](int32_t s) { g_script.entered.push_back(s); };
    // Every operation answers 27, a number the feed and rapid test then looks for among the
    // entered states.
    hooks.GetOpStepCode = [](const PostOpInstance&) { return 27; };
    SetPostFlowHooks(hooks);
    auto& f = def_->formInfo;
    f.absFormat = Code("G", 90);
    f.incFormat = Code("G", 91);
    f.linearCommands.Rapid = Code("G", 0);
    f.linearCommands.Feed = Code("G", 1);
    f.arcFormat.cwArc = Code("G", 2);
    f.arcFormat.ccwArc = Code("G", 3);
    f.programLabel = "O";
    def_->crc.CRCLeft = Code("G", 41);
    def_->crc.CRCRight = Code("G", 42);
    def_->crc.CRCOff = Code("G", 40);
  }
  // Hooks and operation records outlive the fixture object, so they are emptied here before the
  // base is taken down.
  void TearDown() override {
    SetPostFlowHooks(PostFlowHooks{});
    PostOpRecords().clear();
    ResetPostFlowState();
    BuiltinProgram::TearDown();
  }
  // Gives a table case the same start as a test of its own. Without it the last written modal code
  // or side of one case would suppress words in the next. It also discards changes to def_ and the
  // hooks, so set these after the call.
  void Fresh() {
    TearDown();
    SetUp();
  }
  // Runs the commands, each group of them ended as one line.
  std::vector<std::string> RunLine(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    // Command 15 ends the line and so moves the words into Lines(). A program that wrote no word
    // leaves no line at all, which is why such cases compare with an empty L.
    records.push_back(Cmd(15));
    Load(std::move(records), std::move(literals));
    Run();
    return Lines();
  }
  // Gives operation instance (op, 1) a post record with this tool and speed, and makes the
  // pair (current, previous) the working operations.
  static void Op(int16_t op, int16_t tool, int32_t rpm = 0, int32_t tlOffset = 0) {
    // The record is stored under instance 1, the instance Working also uses, and a second call for
    // the same op replaces the first record. Tests that need other fields, such as rpm2, change
    // the stored record afterwards.
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = tool;
    rec->postOp->rpm = rpm;
    rec->postOp->tlOffset = tlOffset;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  }
  // A previous operation of 0 has no record in these tests and stands for "none before".
  static void Working(int16_t current, int16_t previous) {
    PostOpPair pair;
    pair.first = {current, 1};
    pair.second = {previous, 1};
    // Both the loop's pair and the asked-for pair are set, so a command gets the same operations
    // whichever of the two it reads.
    BuiltinState().iGlobalOp = pair;
    BuiltinState().iWhichOp = pair;
  }
  using L = std::vector<std::string>;
};

TEST_F(CodeOutput, AbsoluteAndIncrementalCodesFollowTheInversionSwitch) {
  struct Case {
    int32_t id;
    bool invert;
    int32_t code;
    bool absolute;
  };
  // Command 1 obeys the switch: G90 without inversion, G91 with it. Command 2 still gives G90 with
  // the switch on, and 22 gives G91 with it off.
  const Case cases[] = {{1, false, 90, true}, {1, true, 91, false}, {2, true, 90, true}, {22, false, 91, false}};
  for (const Case& c : cases) {
    Fresh();
    CodeState().InvertAbsInc = c.invert;
    // Raised beforehand so that the check below shows the command clearing it, not merely finding
    // it clear.
    CodeState().AbsIncRequest = true;
    EXPECT_EQ(RunLine({Cmd(c.id)}), L{Word("G", c.code)}) << c.id << c.invert;
    EXPECT_EQ(CodeState().AbsoluteMode, c.absolute) << c.id << c.invert;
    EXPECT_FALSE(CodeState().AbsIncRequest);
  }
  // The mode setters write nothing.
  Fresh();
  CodeState().InvertAbsInc = true;
  EXPECT_EQ(RunLine({Cmd(109)}), L{});
  EXPECT_FALSE(CodeState().AbsoluteMode);
}

TEST_F(CodeOutput, ModalMotionCodesAreWrittenOnlyWhenTheyChange) {
  struct Case {
    std::vector<ProgCommand> cmds;
    bool modal;
    L lines;
  };
  // Commands 36 and 128 both ask for G0, and 18 and 314 both ask for G1. With modality on, a pair
  // asking for the same code gives one word, with it off two, while a change from G1 to G0 gives
  // both words either way. In the arc rows the first two commands share a code, so three commands
  // give two words.
  const Case cases[] = {
      {{Cmd(36), Cmd(128)}, true, {Word("G", 0)}},
      {{Cmd(36), Cmd(128)}, false, {Word("G", 0) + Word("G", 0)}},
      {{Cmd(18), Cmd(128)}, true, {Word("G", 1) + Word("G", 0)}},
      {{Cmd(18), Cmd(314)}, true, {Word("G", 1)}},
      {{Cmd(18), Cmd(314)}, false, {Word("G", 1) + Word("G", 1)}},
      {{Cmd(36), Cmd(314)}, true, {Word("G", 0) + Word("G", 1)}},
      {{Cmd(12), Cmd(385), Cmd(386)}, true, {Word("G", 2) + Word("G", 3)}},
      {{Cmd(9), Cmd(386), Cmd(385)}, true, {Word("G", 3) + Word("G", 2)}},
  };
  for (const Case& c : cases) {
    Fresh();
    // The case's flag reaches only the two linear codes; the arc codes keep the modal setting from
    // SetUp.
    def_->formInfo.linearCommands.Rapid.modality = c.modal;
    def_->formInfo.linearCommands.Feed.modality = c.modal;
    EXPECT_EQ(RunLine(c.cmds), c.lines) << c.cmds.front().command << " " << c.cmds.back().command << " " << c.modal;
  }
}

// The state is entered once per command, so two commands leave 27 twice, and MotionMode reads 1
// after the rapid command has run last.
TEST_F(CodeOutput, FeedAndRapidCodesEnterTheOperationsStepperStateFirst) {
  EXPECT_EQ(RunLine({Cmd(18), Cmd(36)}), L{Word("G", 1) + Word("G", 0)});
  EXPECT_EQ(g_script.entered, (std::vector<int32_t>{27, 27}));
  EXPECT_EQ(CodeState().MotionMode, 1);
}

TEST_F(CodeOutput, CompensationWritesTheWantedSideOrNothing) {
  struct Case {
    int32_t id;
    int32_t wanted;
    int32_t sideBefore;
    L lines;
    int32_t sideAfter;
  };
  // Command 66 turns compensation on, writing G41 for side 1 and G42 for side 2. Command 185
  // writes G40 only if a side was active: from side 0 it stays silent, from side 1 it writes the
  // word and sets the side to 0.
  const Case cases[] = {
      {66, 0, 1, {}, 1},  // no side wanted: nothing written, the side stays
      {66, 1, 0, {Word("G", 41)}, 1},
      {66, 2, 0, {Word("G", 42)}, 2},
      {174, 0, 2, {Word("G", 40)}, 0},
      {185, 0, 0, {}, 0},
      {185, 0, 1, {Word("G", 40)}, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    g_script.crcSide = c.wanted;
    CodeState().CrcSide = c.sideBefore;
    EXPECT_EQ(RunLine({Cmd(c.id)}), c.lines) << c.id << " " << c.wanted;
    EXPECT_EQ(CodeState().CrcSide, c.sideAfter) << c.id << " " << c.wanted;
  }
}

TEST_F(CodeOutput, TurretIndexingTakesTheShorterWayRound) {
  struct Case {
    int16_t from, to;
    L lines;
  };
  // With 8 positions, 2 to 7 is five steps up or three down, so M21 comes three times; 2 to 5 is
  // three steps up, so M22 comes three times. From 7 to 2 the way up passes the last position and
  // is again three steps. M20 and M23 frame the steps and are written even when the tool stays at
  // 4.
  const Case cases[] = {
      {2, 7, {"M20", "M21", "M21", "M21", "M23"}},
      {2, 5, {"M20", "M22", "M22", "M22", "M23"}},
      {7, 2, {"M20", "M22", "M22", "M22", "M23"}},
      {5, 2, {"M20", "M21", "M21", "M21", "M23"}},
      {4, 4, {"M20", "M23"}},
  };
  for (const Case& c : cases) {
    Fresh();
    def_->formInfo.toolPositions = 8;
    Op(1, c.from);
    Op(2, c.to);
    // Operation 1 is the previous one and operation 2 the current one, so the turret moves from
    // the first tool to the second.
    Working(2, 1);
    // Run without command 15: this command ends its lines itself, one per code.
    Load({Cmd(159)});
    Run();
    EXPECT_EQ(Lines(), c.lines) << c.from << " to " << c.to;
  }
}

TEST_F(CodeOutput, SpindleRangeStepsCountWholeStepsOf200) {
  struct Case {
    int32_t before, now;
    L lines;
  };
  // From 1000 to 1500 is 500, which holds two whole steps of 200, so M24 comes twice; the way down
  // gives M25 twice. A change of 100 holds no whole step and writes nothing.
  const Case cases[] = {
      {1000, 1500, {"M24", "M24"}}, {1500, 1000, {"M25", "M25"}}, {1000, 1100, {}}, {1000, 1000, {}}};
  for (const Case& c : cases) {
    Fresh();
    Op(1, 1, c.before);
    Op(2, 1, c.now);
    Working(2, 1);
    Load({Cmd(160)});
    Run();
    EXPECT_EQ(Lines(), c.lines) << c.before << " to " << c.now;
  }
}

TEST_F(CodeOutput, ClampedSpeedWordStaysWithinTheSpindleLimits) {
  struct Case {
    int32_t rpm;
    int32_t written;
  };
  // The limits are 100 and 3000: 5000 is cut to 3000, 50 is raised to 100, and 2000 lies between
  // them and passes unchanged.
  const Case cases[] = {{5000, 3000}, {2000, 2000}, {50, 100}};
  for (const Case& c : cases) {
    Fresh();
    // The upper limit is a run value and the lower one belongs to the code state, so both places
    // must be set after Fresh.
    PostRun().maxSpindleSpeed = 3000;
    CodeState().MinSpindleSpeed = 100;
    Op(1, 1, c.rpm);
    Working(1, 0);
    EXPECT_EQ(RunLine({Cmd(324)}), L{Word("F", c.written)}) << c.rpm;
  }
}

// Command 87 writes the current number, first 7. The later commands draw on the next number,
// giving 100 and 101, and 101 is the one remembered. Command 127 sets the number from a literal,
// and a text that is not wholly a number, such as 25x, raises an error instead of being read as
// 25.
TEST_F(CodeOutput, ProgramNumbers) {
  NextProgramNumber() = 100;
  ProgramNumber() = 7;
  EXPECT_EQ(RunLine({Cmd(87), Cmd(34), Cmd(83), Cmd(87), Cmd(200)}),
            L{Word("O", 7) + Word("O", 100) + Word("O", 101)});
  EXPECT_EQ(CodeState().RememberedProgramNumber, 101);
  Fresh();
  EXPECT_EQ(RunLine({Cmd(127), Lit(1), Cmd(87)}, {"2500"}), L{Word("O", 2500)});
  Fresh();
  Load({Cmd(127), Lit(1)}, {"25x"});
  EXPECT_NE(RunError(), "");
}

// The single range starts at 54, so the first word is G54. With RepeatIndex 3 the last word is
// G56, which is 54 + 3 - 1.
TEST_F(CodeOutput, WorkFixtureCodesCountFromTheFirstRange) {
  Korvanex::PostEngine::WFORange range;
  range.code = Code("G", 0);
  range.startNumber = 54;
  def_->formInfo.wfos.wfoRanges = {range};
  CodeState().RepeatIndex = 3;
  EXPECT_EQ(RunLine({Cmd(47), Cmd(72), Cmd(114), Cmd(152)}), L{Word("G", 54) + Word("G", 53) + Word("G", 56)});
  EXPECT_EQ(CodeState().WfoStartValue, 54);
  // A post without ranges writes nothing.
  Fresh();
  EXPECT_EQ(RunLine({Cmd(47)}), L{});
}

// The T word and the change code come from the first tool change entry, while the offset words
// come from formInfo. The tool and offset written are remembered in the code state. After Fresh
// the list of tool changes is empty, and command 46 raises the error even though the operation has
// a tool.
TEST_F(CodeOutput, ToolWordsNeedAToolGroup) {
  Op(1, 4, 0, 12);
  Working(1, 0);
  Korvanex::PostEngine::ToolChange tc;
  tc.toolLabel = "T";
  tc.toolChange = Code("M", 6);
  def_->toolChanges = {tc};
  def_->formInfo.offsetLabel = "H";
  def_->formInfo.offsetEnable = Code("G", 43);
  EXPECT_EQ(RunLine({Cmd(25), Cmd(46), Cmd(24)}), L{Word("T", 4) + Word("M", 6) + Word("G", 43) + Word("H", 12)});
  EXPECT_EQ(CodeState().LastToolNumber, 4);
  EXPECT_EQ(CodeState().LastToolOffset, 12);
  Fresh();
  Op(1, 4);
  Working(1, 0);
  Load({Cmd(46)});
  EXPECT_EQ(RunError(), "Post attempted to access tool group data that did not exist");
  // No tool: nothing written.
  Fresh();
  Working(3, 0);
  EXPECT_EQ(RunLine({Cmd(25)}), L{});
}

TEST_F(CodeOutput, FlowToolNumbersNeedACurrentListEntry) {
  Korvanex::PostEngine::ToolChange tc;
  tc.toolLabel = "T";
  def_->toolChanges = {tc};
  // Starts from the installed hooks, because SetPostFlowHooks replaces the whole set and a blank
  // one would drop the others.
  PostFlowHooks hooks = GetPostFlowHooks();
  // The count decides: with 0 entries nothing is written although ToolListTool would still answer
  // 9.
  hooks.ToolListCount = [] { return 0; };
  hooks.ToolListTool = [] { return 9; };
  SetPostFlowHooks(hooks);
  EXPECT_EQ(RunLine({Cmd(70), Cmd(69)}), L{});
  Fresh();
  def_->toolChanges = {tc};
  hooks = GetPostFlowHooks();
  hooks.ToolListCount = [] { return 2; };
  hooks.ToolListTool = [] { return 9; };
  SetPostFlowHooks(hooks);
  EXPECT_EQ(RunLine({Cmd(70), Cmd(69)}), L{Word("T", 9) + Word("T", 9)});
  // Inside the operation loop command 69 names the next operation's tool: none here, where the
  // flow holds no operation.
  Fresh();
  def_->toolChanges = {tc};
  SetPostFlowHooks(hooks);
  PostOpActive = true;
  EXPECT_EQ(RunLine({Cmd(69), Cmd(70)}), L{Word("T", 9)});
}

// The scripted feed and current move of the feed tests.
struct FeedScript {
  // What ComputeFeed answers, whatever state and type it is asked for, until a test installs its
  // own formula.
  double feed = 12.5;
  int32_t featureType = 1;
  bool option26 = false;
  std::vector<int32_t> entered;
};
FeedScript g_feed;

// Adds scripted feeds to the code fixture. SetUp must follow the base's, since it replaces the
// base's hooks entirely; the compensation side and the operation step code are therefore not
// scripted here.
class FeedWords : public CodeOutput {
 protected:
  void SetUp() override {
    CodeOutput::SetUp();
    g_feed = FeedScript{};
    PostFlowHooks hooks;
    hooks.GetFeedStepCode = [](int32_t) { return 17; };
    hooks.EnterStepState = [](int32_t s) { g_feed.entered.push_back(s); };
    hooks.ComputeFeed = [](int32_t, int32_t) { return g_feed.feed; };
    hooks.CurrentMoveFeatureType = [](const char**) { return g_feed.featureType; };
    hooks.PostOptionSet = [](int32_t option) { return option == 26 && g_feed.option26; };
    SetPostFlowHooks(hooks);
    def_->formInfo.feedrateOptions.FLab = "F";
    SetOutputFeedRateType(3);
    // A factor of 1 keeps unit conversion out of the expected numbers.
    PostRun().unitFactor = 1.0;
    // The last written feed is shared between tests. Left uncleared, a 12.5 from an earlier test
    // could suppress the first word of this one.
    ModalFeedClear(PostModalFeed());
  }
  void TearDown() override {
    // 0 is outside the range the feed commands accept, so a later test has to choose a type of its
    // own.
    SetOutputFeedRateType(0);
    ModalFeedClear(PostModalFeed());
    CodeOutput::TearDown();
  }
  void Fresh() {
    TearDown();
    SetUp();
  }
  static std::string F(double v) { return "F" + Korvanex::PostEngine::FormatRoundedByName(v, "F").str(); }
  // The lines of a command run once, and again after the output feed type changed to 2.
  L AcrossATypeChange(int32_t id) {
    // The scripted feed is 12.5 in both runs, so a second word can only come from the change of
    // type. Lines() then holds the line of each run, in order.
    Fresh();
    RunLine({Cmd(id)});
    PostFiles().lineBuffer.clear();
    SetOutputFeedRateType(2);
    Load({Cmd(id), Cmd(15)});
    Run();
    return Lines();
  }
};

TEST_F(FeedWords, ModalFeedWordsAreLeftOutWhenTheFeedIsTheSame) {
  // Command 384 is modal and its second word is dropped; 416 writes the same value again. The
  // state is entered all three times, also where no word follows.
  EXPECT_EQ(RunLine({Cmd(384), Cmd(384), Cmd(416)}), L{F(12.5) + F(12.5)});
  EXPECT_EQ(g_feed.entered, (std::vector<int32_t>{17, 17, 17}));
  // A new feed type forgets the last value.
  EXPECT_EQ(AcrossATypeChange(384), (L{F(12.5), F(12.5)}));
}

TEST_F(FeedWords, FeedsOfAFixedTypeAskTheirTypeAndState) {
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.GetFeedStepCode = [](int32_t which) { return which == 0 ? 17 : 30; };
  // Packs both arguments into the value so that the word shows what was asked: 17 * 10 + 2 = 172,
  // 30 * 10 + 4 = 304 and 30 * 10 + 6 = 306. The repeated 487 gives 306 again and is left out.
  hooks.ComputeFeed = [](int32_t state, int32_t type) { return state * 10.0 + type; };
  SetPostFlowHooks(hooks);
  // 336: type 2 at this move; 481 and 487: types 4 and 6 at the next position, both kept as
  // kind 3, so the second is left out only when its value is the same.
  EXPECT_EQ(RunLine({Cmd(336), Cmd(481), Cmd(487), Cmd(487)}), L{F(172.0) + F(304.0) + F(306.0)});
}

TEST_F(FeedWords, AnOutputFeedTypeOutsideOneToSixIsAPostError) {
  for (int32_t type : {0, 7, -1}) {
    Fresh();
    SetOutputFeedRateType(type);
    Load({Cmd(384)});
    EXPECT_EQ(RunError(), "The output feed rate type is invalid") << type;
  }
  // The run's forced type takes precedence.
  Fresh();
  SetOutputFeedRateType(0);
  PostRun().forcedFeedRateType = 2;
  EXPECT_EQ(RunLine({Cmd(416)}), L{F(12.5)});
  // The fixture does not reset the forced type, so the test puts it back.
  PostRun().forcedFeedRateType = 0;
}

TEST_F(FeedWords, CutFeedsAreWrittenForCuttingMovesOnly) {
  struct Case {
    int32_t featureType;
    bool stepper, option26;
    bool written;
  };
  // Types 1 and 4 get a feed and 3, 19 and 39 do not. Option 26 lets type 3 through, but only
  // while step loops are off, and it does not help type 33 with step loops on.
  const Case cases[] = {
      {1, false, false, true},  {3, false, false, false}, {19, false, false, false}, {33, true, true, false},
      {39, false, false, false}, {3, false, true, true},  {3, true, true, false},    {4, false, false, true},
  };
  for (const Case& c : cases) {
    Fresh();
    g_feed.featureType = c.featureType;
    g_feed.option26 = c.option26;
    def_->formInfo.useStepLoops = c.stepper;
    EXPECT_EQ(RunLine({Cmd(332)}), c.written ? L{F(12.5)} : L{})
        << c.featureType << " stepper " << c.stepper << " option " << c.option26;
  }
}

// Q: the feed at state 2 in the per-minute kind (the run's forced type only for the computation)
// over the working operation's second speed, or its first inside a feature loop.
TEST_F(FeedWords, QIsTheFeedAtStateTwoPerUnitOfTheOperationsSpeed) {
  struct Case {
    int32_t loopKind;
    int32_t rpm, rpm2;
    std::string result;
  };
  const auto Q = [](double v) { return "Q" + Korvanex::PostEngine::FormatRoundedByName(v, "Q").str(); };
  // The scripted feed is 2 * 10 + 3 = 23. Loop kind 0 divides by the second speed, 23 / 50 = 0.46,
  // and kind 6 by the first, 23 / 100 = 0.23. A second speed of 0 ends in the post error.
  const Case cases[] = {
      {0, 100, 50, Q(23.0 / 50)},
      {6, 100, 50, Q(23.0 / 100)},
      {0, 100, 0, "Divide by zero!"},
  };
  for (const Case& c : cases) {
    Fresh();
    PostFlowHooks hooks = GetPostFlowHooks();
    hooks.ComputeFeed = [](int32_t state, int32_t type) {
      // Adds 1000 unless the forced type equals the requested one. The run starts with 1 forced,
      // so getting 23 proves that the command forces its own type during the computation.
      return state * 10.0 + type + (PostRun().forcedFeedRateType == type ? 0.0 : 1000.0);
    };
    SetPostFlowHooks(hooks);
    Op(1, 3, c.rpm);
    PostOpRecords()[OpInstID{1, 1}]->postOp->rpm2 = c.rpm2;
    Working(1, 0);
    PostLoopKind = c.loopKind;
    PostRun().forcedFeedRateType = 1;
    if (c.result[0] == 'Q') {
      EXPECT_EQ(RunLine({Cmd(325)}), L{c.result}) << c.loopKind << " " << c.rpm2;
    } else {
      Load({Cmd(325)});
      EXPECT_EQ(RunError(), c.result);
    }
    EXPECT_EQ(g_feed.entered, std::vector<int32_t>{2});
    // The previous forced type is back afterwards, also when the division failed.
    EXPECT_EQ(PostRun().forcedFeedRateType, 1);
    PostRun().forcedFeedRateType = 0;
    PostLoopKind = 0;
  }
}

// The feed words of the 101-200 group: 170 and 118 at state 2 every time, 171 at state 2 only
// when the feed changed; 119, 172 and 399 at the feed state every time, as 416.
TEST_F(FeedWords, FeedsAtStateTwoAndAtTheFeedStateAreForcedOrModalByTheirForm) {
  struct Case {
    int32_t id;
    std::vector<int32_t> entered;
    L lines;
  };
  // The values are 2 * 10 + 3 = 23 and 17 * 10 + 3 = 173. Command 171 writes its word once but
  // still enters state 2 both times.
  const Case cases[] = {
      {170, {2, 2}, {F(23.0) + F(23.0)}}, {118, {2, 2}, {F(23.0) + F(23.0)}}, {171, {2, 2}, {F(23.0)}},
      {119, {17, 17}, {F(173.0) + F(173.0)}}, {172, {17, 17}, {F(173.0) + F(173.0)}},
      {399, {17, 17}, {F(173.0) + F(173.0)}},
  };
  for (const Case& c : cases) {
    Fresh();
    PostFlowHooks hooks = GetPostFlowHooks();
    hooks.ComputeFeed = [](int32_t state, int32_t type) { return state * 10.0 + type; };
    SetPostFlowHooks(hooks);
    EXPECT_EQ(RunLine({Cmd(c.id), Cmd(c.id)}), c.lines) << c.id;
    EXPECT_EQ(g_feed.entered, c.entered) << c.id;
  }
  // Form 1 forgets the feed it compares with when the feed type changes.
  EXPECT_EQ(AcrossATypeChange(171), (L{F(12.5), F(12.5)}));
  // An invalid feed type is refused before the state is entered.
  Fresh();
  SetOutputFeedRateType(9);
  Load({Cmd(170)});
  EXPECT_EQ(RunError(), "The output feed rate type is invalid");
  EXPECT_TRUE(g_feed.entered.empty());
}

}  // namespace

namespace {

// The working operation's number of cuts (1 for an operation the part lacks): in the repeat
// label's format, after the label in decimal, and less one after " E".
TEST_F(CodeOutput, RepeatCountsAreTheWorkingOperationsNumberOfCuts) {
  def_->formInfo.sub.repeatLab = "L";
  // No operation is set up here, so the count is 1. Command 92 writes the bare number, 165 puts
  // the label before it, and 163 gives 1 - 1 = 0.
  EXPECT_EQ(RunLine({Cmd(92)}), L{Korvanex::PostEngine::FormatIntByName(1, "L").str()});
  Fresh();
  def_->formInfo.sub.repeatLab = "L";
  EXPECT_EQ(RunLine({Cmd(165)}), L{"L1"});
  Fresh();
  EXPECT_EQ(RunLine({Cmd(163)}), L{" E" + Korvanex::PostEngine::FormatIntByName(0, "G").str()});
}

}  // namespace
