// The commands of the 801-900 group that give an expression a destination, work on the running
// frame's tables and the named maps, and set the posting switches other built-ins read, run as
// hand-built programs through the record loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/interp_axis_words.h"
#include "post/builtins/line_end.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/number_results.h"
#include "post/builtins/setting_commands.h"
#include "post/builtins/posting_switch_commands.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/repeat_state.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/output/axis_val.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/output/post_kinematic_tree.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/output/output_fixture.h"

using namespace builtin_test;

namespace {

constexpr int32_t kDeadIds[] = {805, 806, 810, 811, 812, 819, 820, 821, 822};

class LaterCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    // No posting run: entering a stepper state does nothing.
    SetPostFlowHooks(PostFlowHooks{});
    ResetCodeOutputState();
    ResetPostSwitchState();
    ResetPostOutputSettings();
    ResetFeedOutput();
    ClearPostVariables();
  }
  void TearDown() override {
    ResetCodeOutputState();
    ResetPostSwitchState();
    ResetPostOutputSettings();
    ResetFeedOutput();
    ClearPostVariables();
    PostOutputMode().Reset();
    ResetAxisWordState();
    BuiltinProgram::TearDown();
  }
  // Runs the records, then the line end; the frame is kept for a look at its tables.
  std::vector<std::string> RunLine(std::vector<ProgCommand> records, std::vector<std::string> literals = {}) {
    records.push_back(Cmd(15));
    const size_t n = records.size();
    Load(std::move(records), std::move(literals));
    for (size_t i = 0; i < n && !bPostDone; ++i) ProcessFile();
    return Lines();
  }
  PostProgFunction& Frame() { return *GetCurFrame(); }
  // An empty NC file for the next case.
  void FreshFile() {
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
  }
};

// Every id of the range but nine has a row; a dead id does nothing and leaves the literal after
// it to be written as the program's own text.
TEST_F(LaterCommands, TheDispatcherServesTheLiveIdsAndTheDeadOnesConsumeNoLiteral) {
  for (int32_t id = 801; id <= 900; ++id) {
    const bool dead = std::find(std::begin(kDeadIds), std::end(kDeadIds), id) != std::end(kDeadIds);
    EXPECT_EQ(CommandBuiltin(id) == nullptr, dead) << id;
  }
  for (int32_t id : kDeadIds) {
    FreshFile();
    EXPECT_EQ(RunLine({Cmd(id), Lit(1)}, {"A"}), std::vector<std::string>{"A"}) << id;
  }
}

// Local flags and counters are upper-cased; local variables and named maps are taken as written.
TEST_F(LaterCommands, LocalTablesAndNamedMaps) {
  RunLine({Cmd(834), Lit(1), Cmd(835), Lit(2), Cmd(834), Lit(3)}, {"done", "DONE", "seen"});
  EXPECT_EQ(Frame().localFlags, (std::map<std::string, bool>{{"DONE", false}, {"SEEN", true}}));

  RunLine({Cmd(895), Lit(1), Cmd(896), Lit(2), Cmd(895), Lit(1), Cmd(895), Lit(3)}, {"n", "N", "k"});
  EXPECT_EQ(Frame().localVariables, (std::map<std::string, double>{{"K", 1.0}, {"N", 3.0}}));

  RunLine({Cmd(841), Lit(1), Const(2.5), Cmd(841), Lit(2), Const(-1)}, {"v", "V"});
  EXPECT_EQ(Frame().localVariables, (std::map<std::string, double>{{"V", -1.0}, {"v", 2.5}}));

  PostVariables().NumberMaps["m"] = {{1.0, 2.0}};
  PostVariables().NumberMaps["M"] = {{3.0, 4.0}};
  RunLine({Cmd(813), Lit(1), Cmd(813), Lit(2)}, {"m", "fresh"});
  EXPECT_TRUE(PostVariables().NumberMaps.at("m").empty());
  EXPECT_EQ(PostVariables().NumberMaps.at("M").size(), 1u);
  EXPECT_TRUE(PostVariables().NumberMaps.at("fresh").empty());

  RunLine({Cmd(840), Lit(1), Const(7)}, {"Count"});
  EXPECT_EQ(GetGlobalVariable("COUNT"), 7.0);
}

// The logical destinations in a post of prefix logical tests: the test's value goes to a global
// or local flag, or becomes the running function's return value.
TEST_F(LaterCommands, LogicalTestsSetFlagsAndReturnValues) {
  def_->CompiledOptions.prefixLogicalOperators = true;
  const auto T = [] { return Rec(Korvanex::PostEngine::kRecBooleanConstant, 0, 1.0); };
  const auto F = [] { return Rec(Korvanex::PostEngine::kRecBooleanConstant, 0, 0.0); };
  RunLine({Cmd(838), Lit(1), T(), Cmd(838), Lit(2), F(), Cmd(837), Lit(3), T()}, {"on", "off", "global"});
  EXPECT_EQ(Frame().localFlags, (std::map<std::string, bool>{{"OFF", false}, {"ON", true}}));
  EXPECT_TRUE(GetPostFlag("GLOBAL"));
  RunLine({Cmd(836), T()});
  EXPECT_EQ(Frame().returnValue, 1.0);
  RunLine({Cmd(839), Const(4.25)});
  EXPECT_EQ(Frame().returnValue, 4.25);
}

// The output flow takes a value's integer part, and a zero part changes nothing; a number goes
// out in the named or given format.
TEST_F(LaterCommands, OutputFlowAndFormattedValues) {
  RunLine({Cmd(892), Const(0.4)});
  EXPECT_FALSE(BuiltinState().outputFlowSet);
  RunLine({Cmd(892), Const(3.7)});
  EXPECT_TRUE(BuiltinState().outputFlowSet);
  EXPECT_EQ(BuiltinState().outputFlow, 3);
  EXPECT_EQ(RunLine({Cmd(844), Lit(1), Const(1.5)}, {"##0.00"}), std::vector<std::string>{"1.50"});
}

// 842 writes its axis every time (outside a run, where nothing is remembered as written); a name
// of no axis writes nothing.
TEST_F(LaterCommands, AxisValuesAreWrittenWithTheNamedAxisLabel) {
  TakePostKinematicTree(nullptr);
  ResetAxisWordState();
  auto x = std::make_shared<CPostAxisOutputInfo>();
  x->name = "X";
  x->axisNode = output_test::Linear("X", 0, 0, {1, 0, 0});
  x->labels.feed = x->labels.rapid = x->labels.feedInc = x->labels.rapidInc = "X";
  x->labels.feedFormat = x->labels.rapidFormat = Korvanex::PostEngine::CompileFormat("###0.0##");
  struct Case {
    int32_t id;
    const char* name;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{842, "X", {"X1.5X1.5"}}, {842, "Q", {}}};
  for (const Case& c : cases) {
    FreshFile();
    ResetAxisWordState();
    PostOutputMode().outputs = {x};
    EXPECT_EQ(RunLine({Cmd(c.id), Lit(1), Const(1.5), Cmd(c.id), Lit(1), Const(1.5)}, {c.name}), c.lines)
        << c.id << " " << c.name;
  }
}

// The distance-mode codes: a run starts with the mode asked for; 831 and 832 write their code
// when the mode changes or is asked for, 830 the active mode's code when asked for.
TEST_F(LaterCommands, DistanceModeCodesAreWrittenOnChangeOrRequest) {
  def_->formats["G"].inch = def_->formats["G"].metric = Korvanex::PostEngine::CompileFormat("#0");
  def_->formInfo.absFormat = {"G", 90};
  def_->formInfo.incFormat = {"G", 91};
  struct Case {
    std::vector<int32_t> ids;
    std::string line;
  };
  const Case cases[] = {
      {{831, 831}, "G90"},           {{831, 833, 831}, "G90G90"}, {{832, 832}, "G91"},
      {{832, 831, 832}, "G91G90G91"}, {{831, 830}, "G90"},         {{832, 833, 830}, "G91G91"},
      {{830}, "G90"},
  };
  for (const Case& c : cases) {
    ResetCodeOutputState();
    FreshFile();
    std::vector<ProgCommand> records;
    for (int32_t id : c.ids) records.push_back(Cmd(id));
    EXPECT_EQ(RunLine(records), std::vector<std::string>{c.line}) << c.line;
  }
}

// Switches other built-ins read.
TEST_F(LaterCommands, SwitchesTakeTheirLiterals) {
  CodeState().CurrentPlane = 2;
  RunLine({Cmd(809), Cmd(823), Lit(1), Cmd(826), Lit(2), Cmd(824), Lit(3), Cmd(863), Lit(4)},
          {"12.5", "0.25", "skipped", "XYZ2"});
  EXPECT_EQ(CodeState().CurrentPlane, 0);
  EXPECT_EQ(ClampFeed(20.0), 12.5);
  EXPECT_EQ(ClampFeed(10.0), 10.0);
  EXPECT_EQ(PostSwitches().featureLengthValue, 0.25);
  EXPECT_EQ(PostSwitches().outputAxisSet, "XYZ2");
  EXPECT_TRUE(PostOutputMode().dirty);

  RunLine({Cmd(874), Lit(1)}, {"toolGroup"});
  EXPECT_EQ(PostToolChangeGrouping(), "TOOLGROUP");
  PostToolChangeGrouping().clear();

  RunLine({Cmd(814), Lit(1), Cmd(816), Lit(2), Cmd(814), Lit(3), Cmd(815), Lit(3)}, {"B", "C", "q"});
  EXPECT_EQ(PostOutput().rotaryOverrideActive, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(PostOutput().rotaryOverrideValue, (std::array<bool, 3>{false, false, true}));

  struct Origin {
    const char* keyword;
    int32_t mode;
    bool rebuilt;
  };
  for (const Origin& o : {Origin{"machineorigin", 1, true}, Origin{"MACHINEORIGIN", 1, false},
                          Origin{"dynamic", 2, true}, Origin{"ToolGroup", 3, true}, Origin{"other", 0, true}}) {
    PostOutputMode().dirty = false;
    RunLine({Cmd(845), Lit(1)}, {o.keyword});
    EXPECT_EQ(PostOutput().originMode, o.mode) << o.keyword;
    EXPECT_EQ(PostOutputMode().dirty, o.rebuilt) << o.keyword;
  }
}

// The arc direction code of the current move: its code, or none on a move that is not an arc;
// the modal form leaves out the code of the motion in force.
TEST_F(LaterCommands, ArcCodesFollowTheCurrentArcsDirection) {
  def_->formats["G"].inch = def_->formats["G"].metric = Korvanex::PostEngine::CompileFormat("#0");
  def_->formInfo.arcFormat.cwArc = {"G", 2};
  def_->formInfo.arcFormat.ccwArc = {"G", 3};
  PostFlowHooks hooks;
  hooks.GetCurStepStateID = [](int32_t) { return 17; };
  SetPostFlowHooks(hooks);
  auto stand = [](int32_t type, int32_t direction) {
    AxisStateRecord rec;
    rec.feat.feature.set_type(type);
    rec.feat.feature.u.std_feat.feat_type.acircle.direction = direction;
    SetStepState(17, rec);
  };
  // Outside a run no output mode or plane reverses arcs.
  ASSERT_FALSE(ArcReversed());
  struct Case {
    int32_t type, direction;
    std::vector<int32_t> ids;
    int32_t motionBefore;
    std::string line;
    int32_t motionAfter;
  };
  const Case cases[] = {
      {kFeatCircle, 1, {699, 699}, 0, "G3G3", 3}, {kFeatCircle, 1, {699, 700}, 0, "G3", 3},
      {kFeatCircle, 0, {700}, 2, "", 2},          {kFeatCircle, 0, {700}, 3, "G2", 2},
      {kFeatLine, 1, {699, 700}, 1, "", 1},
  };
  for (const Case& c : cases) {
    FreshFile();
    stand(c.type, c.direction);
    CodeState().MotionMode = c.motionBefore;
    std::vector<ProgCommand> records;
    for (int32_t id : c.ids) records.push_back(Cmd(id));
    const std::vector<std::string> lines = RunLine(records);
    EXPECT_EQ(lines.empty() ? std::string() : lines.front(), c.line) << c.type << " " << c.direction;
    EXPECT_EQ(CodeState().MotionMode, c.motionAfter) << c.type << " " << c.direction;
  }
  ClearStepStates();
}

// The sign switches: each pair sets and clears its byte; the work piece's command picks
// component 2 while the rotary output has not chosen the work piece's axis.
TEST_F(LaterCommands, SignSwitchesSetTheirBytes) {
  ResetAxisSignSwitches();
  ResetAxisWordState();
  RunLine({Cmd(673), Cmd(673), Cmd(676), Cmd(675), Cmd(665), Cmd(669), Cmd(671), Cmd(672), Cmd(677)});
  EXPECT_EQ(AxisMirror().rotaryReverse, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(AxisMirror().arcCentreNegated, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(AxisMirror().linearMirror, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(AxisNegateSign(1), -1.0);
  RunLine({Cmd(674), Cmd(666), Cmd(668), Cmd(670), Cmd(678)});
  EXPECT_EQ(AxisMirror().rotaryReverse, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(AxisMirror().arcCentreNegated, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(AxisMirror().linearMirror, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(AxisNegateSign(1), 1.0);
  ResetAxisSignSwitches();
  ResetAxisWordState();
}

// ---- Settings of the 301-500 group ----

// The skip commands pass over the next record whatever it is: a literal is not written, a
// command is not run (458 would write "A").
TEST_F(LaterCommands, SkipCommandsConsumeTheNextRecordWhateverItIs) {
  for (int32_t id : {254, 308, 316, 323, 338}) {
    FreshFile();
    EXPECT_EQ(RunLine({Cmd(id), Lit(1), Lit(2)}, {"A", "B"}), std::vector<std::string>{"B"}) << id;
    FreshFile();
    EXPECT_EQ(RunLine({Cmd(id), Cmd(458), Lit(1), Lit(2)}, {"65", "B"}), std::vector<std::string>{"65B"}) << id;
  }
}

// A raw character is the literal's byte, 0 written as 11; a literal that is no byte is refused
// and nothing is written.
TEST_F(LaterCommands, RawCharactersAndTheLinePrefix) {
  struct Case {
    const char* literal;
    std::string line;
    std::string error;
  };
  const Case cases[] = {
      {"65", "A", ""},  {"0", "\x0b", ""}, {"255", "\xff", ""},
      {"256", "", "Raw character out of range: 256"},
      {"-1", "", "Raw character out of range: -1"},
      {"x", "", "String not convertible to int: 'x'"},
  };
  for (const Case& c : cases) {
    PostFiles().lineBuffer.clear();
    Load({Cmd(458), Lit(1)}, {c.literal});
    EXPECT_EQ(RunError(), c.error) << c.literal;
    EXPECT_EQ(PostFiles().lineBuffer, c.line) << c.literal;
    ClearCallStack();
  }
  PostFiles().lineBuffer.clear();
  FreshFile();
  EXPECT_EQ(RunLine({Cmd(484), Lit(1), Lit(2), Cmd(15), Lit(2)}, {"N0123456789ABCDEFGHIJKL ", "X1"}),
            (std::vector<std::string>{"N0123456789ABCDEFGHIX1", "N0123456789ABCDEFGHIX1"}));
}

// 406 registers a built-in's format: a number built-in's in the first map, a formatted
// function's in the second; a number record gives its own number as the text. A format text
// that does not compile is refused when it is registered, by 406 and by 722 alike.
TEST_F(LaterCommands, BuiltinFormatsAreRegisteredAndCheckedWhenRegistered) {
  RunLine({Cmd(406), Num(57), Lit(1), Cmd(406), Num(58), Num(12),
           Cmd(406), Rec(Korvanex::PostEngine::kRecFormatedFunction, 3), Lit(2)},
          {"##0.00", "ZFMT"});
  EXPECT_EQ(BuiltinNumberFormats().at(57).text, "##0.00");
  EXPECT_EQ(BuiltinNumberFormats().at(58).text, "12");
  EXPECT_EQ(BuiltinNumberFormats().at(58).metricText, "");
  EXPECT_EQ(FunctionNumberFormats().at(3).text, "ZFMT");
  EXPECT_EQ(BuiltinNumberFormats().count(3), 0u);
  for (const std::vector<ProgCommand>& records :
       {std::vector<ProgCommand>{Cmd(406), Num(59), Lit(1)}, std::vector<ProgCommand>{Cmd(722), Num(59), Lit(2), Lit(1)}}) {
    Load(records, {"#0.#0", "##0.0"});
    EXPECT_EQ(RunError(), "Format \"#0.#0\" does not compile");
    EXPECT_EQ(BuiltinNumberFormats().count(59), 0u);
    ClearCallStack();
  }
}

TEST_F(LaterCommands, SettingsAndSwitchesOfTheMiddleGroup) {
  def_->formats["G"].inch = def_->formats["G"].metric = Korvanex::PostEngine::CompileFormat("#0");
  def_->formInfo.speedInfo.CSSCode = {"G", 96};
  def_->formInfo.speedInfo.FixedRPMCode = {"G", 97};
  ClearPostingFlags();
  ResetPlaneState();
  ResetAxisWordState();
  EXPECT_EQ(RunLine({Cmd(319), Cmd(434), Cmd(436), Cmd(439), Cmd(453), Cmd(489), Cmd(342), Lit(1), Cmd(353), Lit(2),
                     Cmd(329), Cmd(479)},
                    {"150", "coolant"}),
            std::vector<std::string>{"G96"});
  EXPECT_TRUE(SuppressZ());
  EXPECT_EQ(PlaneState().legacyArcReversal, (std::array<bool, 3>{true, false, false}));
  EXPECT_TRUE(PostFlags().command453Ran);
  EXPECT_EQ(PostFlags().mode489, 1);
  EXPECT_EQ(CodeState().MinSpindleSpeed, 150);
  EXPECT_TRUE(GetPostFlag("COOLANT"));
  EXPECT_TRUE(PostFlags().flag329);
  PostFiles().lineBuffer.clear();
  RunLine({Cmd(320), Cmd(435), Cmd(490), Cmd(354), Lit(1), Cmd(330)}, {"Coolant"});
  EXPECT_FALSE(SuppressZ());
  EXPECT_EQ(PlaneState().legacyArcReversal, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(PostFlags().mode489, 2);
  EXPECT_FALSE(GetPostFlag("COOLANT"));
  EXPECT_FALSE(PostFlags().flag329);
  ClearPostingFlags();
  ResetPlaneState();
  ResetAxisWordState();
}

// Boolean 96: the working operation's number of cuts (1 without an operation) below the limit
// of command 455.
TEST_F(LaterCommands, Boolean96ComparesTheCutCountWithCommand455sLimit) {
  ClearPostingFlags();
  for (const auto& [limit, below] : {std::pair{"2", true}, std::pair{"1", false}, std::pair{"-3", false}}) {
    RunLine({Cmd(455), Lit(1)}, {limit});
    EXPECT_EQ(BooleanBuiltin(96)(), below) << limit;
  }
  ClearPostingFlags();
}

// 410 writes number 171 as a 16-bit integer in the format named H: the number's whole part,
// wrapped as a 16-bit value wraps. Number 171 is a lathe cycle's cut count; a stand-in gives
// the values.
double g_number171 = 0;
void N_TestNumber171() { PushNumericConstant(g_number171); }
TEST_F(LaterCommands, Command410WritesNumber171AsA16BitIntegerInTheHFormat) {
  const BuiltinNumberFn saved = NumberBuiltin(171);
  SetNumberBuiltin(171, &N_TestNumber171);
  def_->formats["H"] = {Korvanex::PostEngine::CompileFormat("000"), nullptr};
  for (const auto& [value, text] :
       {std::pair{7.0, "007"}, std::pair{12.9, "012"}, std::pair{-4.5, "-004"}, std::pair{70000.0, "4464"}}) {
    g_number171 = value;
    FreshFile();
    EXPECT_EQ(RunLine({Cmd(410)}), std::vector<std::string>{text}) << value;
  }
  SetNumberBuiltin(171, saved);
}

// 454 in the XY plane recomputes the planar flag (no working operation: no move leaves the
// plane) and boolean 95 in a program answers it; in another plane the flag is off. 552 reaches
// boolean 95 the same way.
TEST_F(LaterCommands, ThePlanarFlagReachesBoolean95) {
  def_->literals = {"yes", "no"};
  const std::vector<ProgCommand> ask = {Cmd(388), Bool(95), Lit(1), Cmd(392), Lit(2), Cmd(348)};
  struct Case {
    int32_t plane, id;
    std::string line;
  };
  for (const Case& c : {Case{1, 454, "YES"}, Case{2, 454, "NO"}, Case{0, 454, "NO"}, Case{2, 552, "YES"}}) {
    ClearPostingFlags();
    CodeState().CurrentPlane = c.plane;
    FreshFile();
    std::vector<ProgCommand> records = {Cmd(c.id)};
    records.insert(records.end(), ask.begin(), ask.end());
    EXPECT_EQ(RunLine(records, {"yes", "no"}), std::vector<std::string>{c.line}) << c.plane << " " << c.id;
  }
  ClearPostingFlags();
}

// A move from (0, 0, 0) to (2.5, 0, 0): with the split length 1 three pieces at 0, 1/3 and 2/3
// of the move; a length equal to the move's, or none, one piece at its end. The loop stack is
// balanced either way.
TEST_F(LaterCommands, MovesAreCutIntoPiecesOfTheSplitLength) {
  static std::vector<double> xs;
  PostFlowHooks hooks;
  hooks.GetCurStepStateID = [](int32_t) { return 17; };
  hooks.SetProbeStepPoint = [](double x, double, double) { xs.push_back(x); };
  SetPostFlowHooks(hooks);
  AxisStateRecord rec;
  rec.feat.feature.set_type(kFeatLine);
  rec.feat.feature.set_start(TPt3d{0, 0, 0});
  rec.feat.feature.set_end(TPt3d{2.5, 0, 0});
  rec.axisValues = {{"X", 0.0}};  // a machine position: the state holds something
  struct Case {
    const char* length;
    std::vector<double> xs;
  };
  const Case cases[] = {{"1", {0.0, 2.5 / 3, 5.0 / 3}}, {"2.5", {2.5}}, {"0", {2.5}}, {"3", {2.5}}};
  for (const Case& c : cases) {
    SetStepState(16, rec);  // the move's start state, copied to each piece's start
    SetStepState(17, rec);
    xs.clear();
    Load({Cmd(260), Lit(1), Cmd(264), Cmd(267)}, {c.length});
    ASSERT_EQ(RunError(), "") << c.length;
    ASSERT_EQ(xs.size(), c.xs.size()) << c.length;
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-12) << c.length << " " << i;
    EXPECT_EQ(LoopStackDepth(), 0) << c.length;
    EXPECT_FALSE(MoveSplit().stepping);
  }
  ClearStepStates();
  MoveSplit() = MoveSplitState{};
}

// The pass switches of an operation walked by features (boolean 128, answered here by a test
// row): the second pass is refused inside a feature or repeat loop, the feature loop's refusal
// first; a second 266 does nothing; 265 goes back to the first pass and restarts the rotation
// count outside the second-pass loop. Without such an operation (and no lathe operation) both
// do nothing.
TEST_F(LaterCommands, PassSwitchesOfAnOperationWalkedByFeatures) {
  static bool byFeatures = true;
  struct Row {
    BuiltinBooleanFn saved = BooleanBuiltin(128);
    Row() { SetBooleanBuiltin(128, [] { return byFeatures; }); }
    ~Row() { SetBooleanBuiltin(128, saved); }
  } row;
  struct Case {
    bool byFeatures;
    int32_t loopKind;
    uint8_t pass2Loop, repeatLoop;
    std::vector<int32_t> ids;
    std::string error;
    int32_t passMode;
  };
  const Case cases[] = {
      {true, 0, 0, 0, {266}, "", 1},
      {true, 0, 0, 0, {266, 266}, "", 1},
      {true, 0, 0, 0, {266, 265}, "", 0},
      {true, 6, 0, 1, {266}, "Can't call SetPass2 from an EachFeat/NextFeat loop", 0},
      {true, 0, 1, 0, {266}, "Can't call SetPass2 from an EachFeat/NextFeat loop", 0},
      {true, 0, 0, 1, {266}, "Can't call SetPass2 from an EachRep/NextRep loop", 0},
      {false, 0, 0, 0, {266}, "", 0},
  };
  for (const Case& c : cases) {
    byFeatures = c.byFeatures;
    ResetCodeOutputState();
    PostLoopKind = c.loopKind;
    GetRepeatState() = RepeatStateRecord{};
    GetRepeatState().inPass2FeatLoop = c.pass2Loop;
    GetRepeatState().inRepeatLoop = c.repeatLoop;
    GetRepeatState().rotationIndex = 4;
    std::vector<ProgCommand> records;
    for (int32_t id : c.ids) records.push_back(Cmd(id));
    Load(records);
    EXPECT_EQ(RunError(), c.error) << c.ids.size() << " " << c.loopKind;
    ClearCallStack();
    EXPECT_EQ(CodeState().PassMode, c.passMode) << c.ids.size() << " " << c.loopKind;
    EXPECT_EQ(GetRepeatState().rotationIndex, c.ids.back() == 265 ? 0 : 4);
  }
  PostLoopKind = 0;
  GetRepeatState() = RepeatStateRecord{};
  EXPECT_FALSE(LathePass2());
}

TEST_F(LaterCommands, BadLiteralsGiveThePostErrors) {
  struct Case {
    std::vector<ProgCommand> records;
    std::vector<std::string> literals;
    std::string error;
  };
  const Case cases[] = {
      {{Cmd(823), Lit(1)}, {"fast"}, "String not convertible to floating point value: 'fast'"},
      {{Cmd(826), Lit(1)}, {"1,5"}, "String not convertible to floating point value: '1,5'"},
      {{Cmd(834), Cmd(15)}, {}, "Required literal not found"},
      {{Cmd(840), Const(1)}, {}, "Required literal not found"},
  };
  for (const Case& c : cases) {
    Load(c.records, c.literals);
    EXPECT_EQ(RunError(), c.error);
    ClearCallStack();
  }
}

}  // namespace
