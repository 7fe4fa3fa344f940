#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/output/axis_output_info.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/builtins/axis_value_commands.h"
#include "post/tests/builtins/builtin_program.h"


using namespace builtin_test;

namespace {

// A scripted axis output: per stepper state the slots that are linear there and their values;
// entering a state fills the interpolation set; a written word is the slot's letter and the
// value, left out in modal form when it equals the last written value.
struct AxisScript {
  std::map<int32_t, std::map<int32_t, double>> states;  // state -> slot -> value
  std::map<int32_t, double> lastWritten;
  std::vector<int32_t> entered;
  std::vector<std::tuple<int32_t, int32_t, int32_t>> writes;  // slot, state, force
  bool tracking = true;
};
AxisScript g_axes;

void EnterState(int32_t state) {
  g_axes.entered.push_back(state);
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (const auto& [slot, value] : g_axes.states[state]) set.SetSlot(slot, std::make_shared<CPostAxisOutputInfo>());
}
double ValueAt(int32_t slot, int32_t state) { return g_axes.states[state][slot]; }
void WriteWord(int32_t slot, double value, int32_t force) {
  auto last = g_axes.lastWritten.find(slot);
  if (force == 0 && last != g_axes.lastWritten.end() && last->second == value) return;
  g_axes.lastWritten[slot] = value;
  static const char* const kLetters[] = {"X", "Y", "Z"};
  Add(kLetters[slot], false);
  Add(Korvanex::PostEngine::FormatScaledByName(value, kLetters[slot]).c_str(), false);
}

class AxisOutput : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    g_axes = AxisScript{};
    PostFlowHooks hooks;
    hooks.EnterStepState = &EnterState;
    hooks.AxisValueAt = &ValueAt;
    hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? 17 : 16; };
    hooks.AxisTracking = [] { return g_axes.tracking; };
    hooks.OutputInterpAxis = [](int32_t slot, int32_t state, int32_t force) {
      g_axes.writes.emplace_back(slot, state, force);
      WriteWord(slot, ValueAt(slot, state), force);
    };
    hooks.OutputAxisVal = [](int32_t slot, int32_t state, double value, int32_t force, int32_t) {
      g_axes.writes.emplace_back(slot, state, force);
      WriteWord(slot, value, force);
    };
    hooks.SetLastWrittenAxisValue = [](int32_t slot, double value) { g_axes.lastWritten[slot] = value; };
    SetPostFlowHooks(hooks);
  }
  void TearDown() override {
    SetPostFlowHooks(PostFlowHooks{});
    PostInterpolationSet().Reset();
    ResetPostFlowState();
    BuiltinProgram::TearDown();
  }
  void Fresh() {
    TearDown();
    SetUp();
  }
  static std::string W(const char* letter, double v) {
    return letter + Korvanex::PostEngine::FormatScaledByName(v, letter).str();
  }
  std::vector<std::string> RunLine(std::vector<ProgCommand> records) {
    records.push_back(Cmd(15));
    Load(std::move(records));
    Run();
    return Lines();
  }
  using L = std::vector<std::string>;
};

TEST_F(AxisOutput, ModalWordsAreWrittenOnceForTheSamePositionForcedOnesEveryTime) {
  g_axes.states[17] = {{0, 1.5}, {1, 2.0}, {2, -1.0}};
  struct Case {
    std::vector<ProgCommand> cmds;
    L lines;
  };
  const Case cases[] = {
      {{Cmd(362), Cmd(362)}, {W("X", 1.5)}},
      {{Cmd(361), Cmd(361)}, {W("X", 1.5) + W("X", 1.5)}},
      {{Cmd(370), Cmd(370)}, {W("X", 1.5) + W("Y", 2.0) + W("Z", -1.0)}},
      {{Cmd(368), Cmd(369)}, {W("X", 1.5) + W("Y", 2.0) + W("X", 1.5) + W("Y", 2.0) + W("Z", -1.0)}},
  };
  for (const Case& c : cases) {
    Fresh();
    g_axes.states[17] = {{0, 1.5}, {1, 2.0}, {2, -1.0}};
    EXPECT_EQ(RunLine(c.cmds), c.lines) << c.cmds.front().command << " " << c.cmds.back().command;
  }
}

// The recorded positions: 141 and 145 take the restart state (9) as written; 142 and 146 take
// it advanced by the current move (16 to 17) along the slot, or, with the state axis values of
// command 195, the restart state itself. Without tracking none records anything.
TEST_F(AxisOutput, RecordedStepPositionsAdvanceTheRestartStateByTheMove) {
  struct Case {
    int32_t cmd;
    bool tracking, stateValues;
    std::map<int32_t, double> recorded;
  };
  const Case cases[] = {
      {141, true, false, {{0, 1.0}, {1, 2.0}}},
      {145, true, false, {{2, 3.0}}},
      {142, true, false, {{0, 1.0 + 4.0}, {1, 2.0 - 1.0}}},
      {146, true, false, {{2, 3.0 - 5.0}}},
      {142, true, true, {{0, 1.0}, {1, 2.0}}},
      {146, true, true, {{2, 3.0}}},
      {142, false, false, {}},
      {146, false, false, {}},
  };
  for (const Case& c : cases) {
    Fresh();
    g_axes.states[9] = {{0, 1.0}, {1, 2.0}, {2, 3.0}};
    g_axes.states[16] = {{0, 10.0}, {1, 20.0}, {2, 30.0}};
    g_axes.states[17] = {{0, 14.0}, {1, 19.0}, {2, 25.0}};
    g_axes.tracking = c.tracking;
    StateAxisValues() = c.stateValues;
    EXPECT_EQ(RunLine({Cmd(c.cmd)}), L{}) << c.cmd;
    EXPECT_EQ(g_axes.lastWritten, c.recorded) << c.cmd << " tracking " << c.tracking << " state values " << c.stateValues;
  }
  StateAxisValues() = false;
}

TEST_F(AxisOutput, WordsComeFromTheStateEachCommandNamesAndSkipAxesThatAreNotLinearThere) {
  struct Case {
    int32_t id;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> writes;
  };
  const Case cases[] = {
      {361, {{0, 17, 1}}},           {366, {{2, 17, 0}}},          {425, {{0, 16, 0}}},
      {465, {{2, 16, 1}}},           {376, {{0, 16, 0}, {2, 16, 0}}}, {383, {{0, 16, 0}}},
      {412, {{0, 28, 0}}},           {415, {{2, 28, 1}}},
      // The working operation's depth axis (Z unless the operation says otherwise), modal.
      {451, {{2, 28, 0}}},
  };
  for (const Case& c : cases) {
    Fresh();
    // Y is linear in no state.
    for (int32_t state : {16, 17, 28}) g_axes.states[state] = {{0, 1.0}, {2, 3.0}};
    Load({Cmd(c.id)});
    Run();
    EXPECT_EQ(g_axes.writes, c.writes) << c.id;
  }
  // A postable lathe operation's depth runs along Y, which is not linear here: nothing written.
  Fresh();
  g_axes.states[28] = {{0, 1.0}, {2, 3.0}};
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.OpPostKind = [](const PostOpInstance&) { return 1; };
  SetPostFlowHooks(hooks);
  Load({Cmd(451)});
  Run();
  EXPECT_TRUE(g_axes.writes.empty());
}

// The block commands write every word at the one state the flow chooses for the move's end (or
// start), whichever it is: the plain step's, the point or mill-drill loop's, a step aside.
TEST_F(AxisOutput, BlockWordsAllTakeTheStateTheFlowChoosesForTheBlock) {
  struct Case {
    int32_t id;
    std::vector<int32_t> slots;
    bool atStart;
    int32_t force;
  };
  const Case cases[] = {
      {367, {0, 1}, false, 1},   {368, {0, 1}, false, 0}, {369, {0, 1, 2}, false, 1},
      {370, {0, 1, 2}, false, 0}, {376, {0, 1, 2}, true, 0}, {383, {0, 1}, true, 0},
  };
  struct Choice {
    int32_t end, start;
  };
  static Choice choice;
  for (const Choice ch : {Choice{17, 16}, Choice{20, 19}, Choice{24, 23}, Choice{18, 12}, Choice{16, 17}}) {
    for (const Case& c : cases) {
      Fresh();
      choice = ch;
      PostFlowHooks hooks = GetPostFlowHooks();
      hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? choice.end : choice.start; };
      SetPostFlowHooks(hooks);
      for (int32_t state : {12, 16, 17, 18, 19, 20, 23, 24})
        g_axes.states[state] = {{0, 1.0 + state}, {1, 2.0 + state}, {2, 3.0 + state}};
      Load({Cmd(c.id)});
      Run();
      const int32_t state = c.atStart ? ch.start : ch.end;
      std::vector<std::tuple<int32_t, int32_t, int32_t>> want;
      for (int32_t slot : c.slots) want.emplace_back(slot, state, c.force);
      EXPECT_EQ(g_axes.writes, want) << c.id << " at " << ch.end << "/" << ch.start;
    }
  }
}

TEST_F(AxisOutput, SlotTestsEnterTheirStateFirst) {
  g_axes.states[27] = {{1, 0.0}, {4, 0.0}};  // Y and B
  g_axes.states[28] = {{0, 0.0}};
  CPostInterpolationSet& set = PostInterpolationSet();
  EXPECT_TRUE(set.CheckLinear(1, 27));
  EXPECT_TRUE(set.CheckRotary(1, 27));
  EXPECT_FALSE(set.CheckLinear(0, 27));
  EXPECT_FALSE(set.CheckRotary(1, 28));
  EXPECT_TRUE(set.CheckLinear(0, 28));
  EXPECT_EQ(g_axes.entered, (std::vector<int32_t>{27, 27, 27, 28, 28}));
}

TEST_F(AxisOutput, NextAxisWordsTakeState10UntilTheLoopMovesOn) {
  g_axes.states[10] = {{0, 1.0}};
  g_axes.states[30] = {{0, 4.0}};
  PostOpPair pair;
  pair.first = {3, 1};
  pair.second = {2, 1};
  BuiltinState().iGlobalOp = pair;
  BuiltinState().iWhichOp = pair;
  EXPECT_EQ(RunLine({Cmd(349)}), L{W("X", 4.0)});
  // The working operation is the one the loop has just left.
  Fresh();
  g_axes.states[10] = {{0, 1.0}};
  g_axes.states[30] = {{0, 4.0}};
  PostOpPair moved;
  moved.first = {3, 1};
  moved.second = {2, 1};
  BuiltinState().iGlobalOp = moved;
  moved.first = {2, 1};
  BuiltinState().iWhichOp = moved;
  Load({Cmd(349)});
  // The copy after the record would restore the working operation: run the command alone.
  StartRootSegment();
  ProcessFile();
  EXPECT_EQ(PostFiles().lineBuffer, W("X", 1.0));
}

TEST_F(AxisOutput, ResettingTheLastXYNeedsAxisTracking) {
  g_axes.states[28] = {{0, 5.0}, {1, 6.0}};
  g_axes.states[4] = {{0, 1.0}, {1, 2.0}};
  g_axes.tracking = false;
  Load({Cmd(306)});
  Run();
  EXPECT_TRUE(g_axes.lastWritten.empty());
  Fresh();
  g_axes.states[28] = {{0, 5.0}, {1, 6.0}};
  g_axes.states[4] = {{0, 1.0}, {1, 2.0}};
  Load({Cmd(306)});
  Run();
  EXPECT_EQ(g_axes.lastWritten, (std::map<int32_t, double>{{0, 1.0}, {1, 2.0}}));
}

TEST_F(AxisOutput, PositionNumbersReadTheirStateAndMarkOnlyValuesWithAnAxis) {
  struct Case {
    int32_t id;
    double value;
    bool marked;
  };
  g_axes.states[17] = {{0, 1.25}, {2, -1.0}};
  g_axes.states[28] = {{0, 2.5}, {2, -4.0}};
  g_axes.states[6] = {{2, -1.0}};
  g_axes.states[29] = {{2, 4.0}};
  g_axes.states[27] = {{2, 10.0}};
  const Case cases[] = {{70, 1.25, true}, {71, 0.0, false}, {337, -4.0, true}, {65, 2.5, true},
                        {66, 0.0, false}, {117, -3.0, false}, {30, -4.0, false},
                        // the radius at the start and twice it, neither an axis position
                        {29, 2.5, false}, {137, 5.0, false},
                        // the retract level (no drilling operation: the retract state), on the
                        // depth axis or a slot, and the start above it
                        {7, 4.0, true}, {170, 4.0, true}, {169, 0.0, false}, {104, 6.0, false},
                        // the feature's levels (0 without a drilling operation or part zero)
                        // on the depth axis at the move's end
                        {390, -1.0, false}, {391, -1.0, false}, {415, -1.0, false}, {435, 0.0, false},
                        // the machine position at the move's end, never an axis position
                        {282, 1.25, false}, {283, 0.0, false}, {284, -1.0, false},
                        // the arc centre along X (no plane code yet) at the centre state
                        {211, 3.5, false},
                        // the depth axis at the previous operation's end: the working operation
                        // is the previous global one (both none)
                        {6, 7.0, true}};
  g_axes.states[21] = {{0, 3.5}, {1, 9.0}};
  g_axes.states[11] = {{2, 7.0}};
  for (const Case& c : cases) {
    Load({Num(c.id)});
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    ProcessFile();
    EXPECT_DOUBLE_EQ(GetCurFrame()->localVariables["V"], c.value) << c.id;
    EXPECT_EQ(bNumberIsAxisPosition, c.marked) << c.id;
    ClearCallStack();
  }
  // The operation start shift needs a linear axis in both states.
  Load({Num(116)});
  EXPECT_EQ(RunError(), "Linear H/V axis not found, post may not have a virtual axis for interpolation mode.");
  g_axes.states[28] = {};
  Load({Num(117)});
  EXPECT_EQ(RunError(), "Linear Depth Axis does not exist");
}

}  // namespace

namespace {

// The depth axis of the working operation: at state 27 once the loop has moved on from the
// previous global operation, at state 11 while it has not, and in a link the surface level (0
// without part zero) rather than any state's position. The arc centre along Y in the YZ plane.
TEST_F(AxisOutput, DepthAndArcCentrePositionsFollowTheLoopTheLinkAndThePlane) {
  struct Case {
    const char* name;
    PostOpInstance which;
    bool link;
    int32_t plane;
    int32_t id;
    double value;
  };
  g_axes.states[11] = {{2, 7.0}};
  g_axes.states[27] = {{2, 10.0}};
  g_axes.states[21] = {{0, 3.5}, {1, 9.0}};
  PrevGlobalOp() = {3, 1};
  const Case cases[] = {
      {"loop moved on", {5, 1}, false, 0, 6, 10.0},
      {"at the previous operation", {3, 1}, false, 0, 6, 7.0},
      {"in a link", {5, 1}, true, 0, 6, 0.0},
      {"YZ plane", {0, 1}, false, 3, 211, 9.0},
      {"XZ plane", {0, 1}, false, 2, 211, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurWhichOp() = c.which;
    CodeState().LinkFlag = c.link;
    CodeState().CurrentPlane = c.plane;
    EXPECT_DOUBLE_EQ(NumberValue(c.id), c.value);
  }
}

// The clearance value of the global operation's post record on its depth axis, at the
// operation's own stepper state: 0 without a record, nothing of an axis without a depth axis.
TEST_F(AxisOutput, TheClearanceNumberCarriesTheRecordsValueOnTheDepthAxis) {
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->postOp->drillStartZ = 0.35;
  PostOpRecords()[OpInstID{4, 1}] = rec;
  g_axes.states[15] = {{2, -8.0}};  // the operation's stepper state without a flow
  const auto value = [&](PostOpInstance global) {
    CurGlobalOp() = global;
    return NumberValue(439);
  };
  EXPECT_DOUBLE_EQ(value({4, 1}), 0.35);
  EXPECT_DOUBLE_EQ(value({6, 1}), 0.0);
  g_axes.states[15] = {};
  EXPECT_DOUBLE_EQ(value({4, 1}), 0.0);
  EXPECT_EQ(g_axes.entered.back(), 15);
  PostOpRecords().clear();
}

// Command 556 keeps its literal for number 292; 0 before it.
TEST_F(AxisOutput, Number292GivesTheValueCommand556Set) {
  def_->defaultNumberFormat = Korvanex::PostEngine::CompileFormat("#0.00");
  Load({Num(292), Cmd(15), Cmd(556), Lit(1), Num(292), Cmd(15)}, {"2.5"});
  Run();
  EXPECT_EQ(Lines(), (L{"0.00", "2.50"}));
}

// On a lathe part with diameter output, the start position along X is written doubled, the
// radius at the start as it is, and twice the radius once: the diameter conversion never applies
// to either.
TEST_F(AxisOutput, TheRadiusAtTheStartIsNeverDoubledByTheDiameterOutput) {
  PostRun().lathePart = true;
  PostRun().modeCommandsFlag = false;  // diameter output
  def_->defaultNumberFormat = Korvanex::PostEngine::CompileFormat("#0.0");
  g_axes.states[28] = {{0, 2.5}};
  EXPECT_EQ(RunLine({Num(159), Num(29), Num(137)}), L{"5.0" "2.5" "5.0"});
  PostRun() = PostRunValues{};
}

}  // namespace

namespace {

// Rotary words: 471 and 472 the third rotary slot, 770 to 775 the first two or all three, each at
// the current move's end, forced or only when changed; only slots the post's current operation
// has in its own state (15 outside the operation loop) are written.
TEST_F(AxisOutput, RotaryWordsAreWrittenForTheSlotsOfTheOperationsState) {
  using W3 = std::vector<std::tuple<int32_t, int32_t, int32_t>>;
  struct Case {
    int32_t id;
    bool inOperation;
    W3 writes;
  };
  const Case cases[] = {
      {471, true, {{2, 17, 1}}},     {472, true, {{2, 17, 0}}},
      {770, true, {{0, 17, 1}}},     {771, true, {}},  // no second rotary slot
      {772, true, {{0, 17, 0}}},     {773, true, {}},
      {774, true, {{0, 17, 1}, {2, 17, 1}}}, {775, true, {{0, 17, 0}, {2, 17, 0}}},
      // Outside the loop the slots of state 15 decide: only the first there.
      {471, false, {}},              {774, false, {{0, 17, 1}}},
  };
  for (const Case& c : cases) {
    Fresh();
    g_axes.states[27] = {{3, 0.0}, {5, 0.0}};  // A and C
    g_axes.states[15] = {{3, 0.0}};
    g_axes.states[17] = {{3, 10.0}, {5, 90.0}};
    PostFlowHooks hooks = GetPostFlowHooks();
    hooks.GetOpStepCode = [](const PostOpInstance&) { return 27; };
    hooks.OutputInterpRotary = [](int32_t slot, int32_t state, int32_t force) {
      g_axes.writes.emplace_back(slot, state, force);
    };
    SetPostFlowHooks(hooks);
    PostOpActive = c.inOperation;
    Load({Cmd(c.id)});
    Run();
    EXPECT_EQ(g_axes.writes, c.writes) << c.id << " " << c.inOperation;
  }
  // A slot the operation has but the move's end lacks is skipped.
  Fresh();
  g_axes.states[27] = {{5, 0.0}};
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.GetOpStepCode = [](const PostOpInstance&) { return 27; };
  hooks.OutputInterpRotary = [](int32_t slot, int32_t state, int32_t force) { g_axes.writes.emplace_back(slot, state, force); };
  SetPostFlowHooks(hooks);
  PostOpActive = true;
  Load({Cmd(471)});
  Run();
  EXPECT_TRUE(g_axes.writes.empty());
  PostOpActive = false;
}

// Numbers 424 and 425 on axes other than the depth axis: the move's start inside a loop, the
// operation's start outside, never recorded as an axis position.
TEST_F(AxisOutput, StartLevelNumbersOffTheDepthAxisAreTheMovesOrTheOperationsStart) {
  g_axes.states[16] = {{0, 1.0}, {1, 2.0}};
  g_axes.states[28] = {{0, 5.0}};
  struct Case {
    int32_t id;
    int32_t loopKind;
    double value;
  };
  const Case cases[] = {{424, 6, 1.0}, {425, 6, 2.0}, {424, 0, 5.0}, {425, 0, 0.0}};
  for (const Case& c : cases) {
    PostLoopKind = c.loopKind;
    Load({Num(c.id)});
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    ProcessFile();
    EXPECT_DOUBLE_EQ(GetCurFrame()->localVariables["V"], c.value) << c.id << " " << c.loopKind;
    EXPECT_FALSE(bNumberIsAxisPosition) << c.id;
    ClearCallStack();
  }
  PostLoopKind = 0;
}

}  // namespace

namespace {

// The tool-change positions: the machine axis at the operation's start, an empty value when the
// machine overrides tool positions (its park locations decide), and the working tool's shift on
// the axis while the state axis values hold for the record.
TEST_F(AxisOutput, ToolChangePositionsFollowTheMachinesToolPositionOverride) {
  struct Restore {
    ~Restore() {
      the_machine_def.tool_pos_override = 0;
      BuiltinState().reselectAxisSet = false;
    }
  } restore;
  g_axes.states[25] = {{0, 4.0}, {2, -1.5}};
  struct Case {
    const char* name;
    uint8_t override;
    bool stateValues;
    double x, z;
  };
  const Case cases[] = {
      {"the operation's start", 0, false, 4.0, -1.5},
      {"positions overridden", 1, false, 0.0, 0.0},
      {"state axis values, no tool", 0, true, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    the_machine_def.tool_pos_override = c.override;
    BuiltinState().reselectAxisSet = c.stateValues;
    EXPECT_DOUBLE_EQ(NumberValue(93), c.x);
    BuiltinState().reselectAxisSet = c.stateValues;
    EXPECT_DOUBLE_EQ(NumberValue(92), c.z);
  }
}

}  // namespace

namespace {

// Outputs of slots 0 and 2 bound to machine axes "X" and "Z" at every state.
void EnterStateOnNamedAxes(int32_t) {
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (const auto& [slot, name] : {std::pair<int32_t, const char*>{0, "X"}, {2, "Z"}}) {
    auto out = std::make_shared<CPostAxisOutputInfo>();
    out->axisNode = std::make_shared<MachTree::LinearAxisNode>(name, "", MachTree::NodeID{});
    set.SetSlot(slot, out);
  }
}

// The initial position is the home of the machine axis the slot drives, in the tree's units.
TEST_F(AxisOutput, InitialPositionsAreTheHomesOfTheMachineAxes) {
  struct Restore {
    ~Restore() { SetCurrentMachineDef(CMachDef{}); }
  } restore;
  CMachDef d;
  CAxisDef x("X", CAxisDef::kLinear, 0, {1, 0, 0});
  x.set_home(0.25);
  d.add_axis(x);
  SetCurrentMachineDef(d);  // no Z axis in this machine
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.EnterStepState = &EnterStateOnNamedAxes;
  SetPostFlowHooks(hooks);
  EXPECT_DOUBLE_EQ(NumberValue(61), 0.25 * MachTree::MachUnitFactor());
  EXPECT_DOUBLE_EQ(NumberValue(62), 0.0);  // empty: Z is none of the machine's axes
  // A slot without a linear axis at the operation's start gives an empty value.
  hooks.EnterStepState = &EnterState;
  SetPostFlowHooks(hooks);
  EXPECT_DOUBLE_EQ(NumberValue(61), 0.0);
  EXPECT_EQ(g_axes.entered.back(), 28);
}

}  // namespace
