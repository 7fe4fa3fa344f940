// The rotary-axis numbers and the work piece's rotary words over the small machine of the axis
// model tests: a rotary table A about X carries work piece 1; the tool leans to (0.6, 0, 0.8).
// Every stepper state the numbers read holds its own angle of A, so a number that reads the
// wrong state shows it; the tool axis is checked against the rotation of the part by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/interp_axis_words.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/builtins/spline_commands.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/run/post_debug_readers.h"
#include "post/run/posting_settings.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/builtins/axis_walk_reset.h"
#include "post/tests/builtins/delivered_number.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr const char* kPart = "PostEngine.ROTATED.PART";
const TPt3d kTilt{0.6, 0.0, 0.8};

// The angle of A at each stepper state the numbers read.
const std::map<int32_t, double> kAngles = {
    {2, 12.0},  {3, 15.0}, {11, 45.0}, {14, 60.0}, {15, 33.0},
    {16, -20.0}, {17, 30.0}, {27, 12.0}, {28, 75.0}, {4, 5.0},
};

class RotaryNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    ResetOutputModeCommandState();
    def_->outputModes.push_back(output_test::Mode("OnPart", "Mill", 1,
                                                  {output_test::AxisDef("X", 0, true, kPart),
                                                   output_test::AxisDef("Y", 1, true, kPart),
                                                   output_test::AxisDef("Z", 2, true, kPart),
                                                   output_test::AxisDef("A", 0, false)}));
    def_->formats["A"] = {PE::CompileFormat("###0.0##"), nullptr};
    def_->formats["X"] = {PE::CompileFormat("###0.0##"), nullptr};
    def_->formInfo.useStepLoops = true;  // the move's start and end are states 16 and 17
    ResetPostAxisOutputState();
    machine_ = output_test::MakeMachine(0, kTilt);
    PostKinematicTree().SetRoot(machine_);
    ClearStepStates();
    AxisStateRecord r = output_test::MillState();
    r.axisValues = Pose(kAngles.at(28));
    ASSERT_NO_FATAL_FAILURE(
        output_test::EnterHandBuiltState28(r, output_test::MillAxisSet(), output_test::MillSetIDs(), machine_));
    for (const auto& [state, angle] : kAngles) {
      r.axisValues = Pose(angle);
      SetStepState(state, r);
    }
    BuiltinState().iWhichOp = BuiltinState().iGlobalOp;
    InstallAxisWordHooks();
    RestartTracking();
  }
  void TearDown() override {
    posttest::ResetAxisWalkState();
    BuiltinProgram::TearDown();
  }
  static MachTree::NamedAxisVals Pose(double a) { return {{"X", 1}, {"A", a}, {"Z", 0}, {"Y", 0}}; }
  // The number delivered into an expression, with the previous-operation context set for it.
  double Value(int32_t id, bool previousContext = false) {
    Load({Num(id)});
    SetPrevStepModifier(previousContext);
    return posttest::DeliverLoadedNumber(id);
  }
  std::string Error(int32_t id, bool previousContext = false) {
    Load({Num(id)});
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    SetPrevStepModifier(previousContext);
    std::string message;
    try {
      ProcessFile();
    } catch (const CPostException& e) {
      message = e.message;
    }
    ClearCallStack();
    return message;
  }
  // What a program of commands and numbers writes into the line (or its post error).
  std::string Line(std::vector<ProgCommand> records) {
    Load(std::move(records));
    const std::string error = RunError();
    return error.empty() ? TakeLine() : "error: " + error;
  }
  static void AddressOtherOp() { BuiltinState().iWhichOp.first = PostOpInstance{2, 1}; }

  MachTree::NodePtr machine_;
};

TEST_F(RotaryNumbers, MoveEndAndStartReadTheirOwnStatesAndEmptySlotsGiveZero) {
  struct Case {
    int32_t id;
    double value;
  };
  // 407-409 the move's end (A 30), 410-412 its start (A -20); B and C hold no axis.
  for (const Case& c : {Case{407, 30}, Case{408, 0}, Case{409, 0}, Case{410, -20}, Case{411, 0}, Case{412, 0}}) {
    SCOPED_TRACE(c.id);
    EXPECT_NEAR(Value(c.id), c.value, 1e-9);
  }
}

TEST_F(RotaryNumbers, TheOperationEndAngleFollowsTheOperationContext) {
  def_->formInfo.useStepLoops = false;  // the operation's states are no states of a stepper post
  EXPECT_NEAR(Value(344), 15.0, 1e-9);       // the operation's end, state 3
  EXPECT_NEAR(Value(344, true), 45.0, 1e-9);  // the previous operation's end, state 11
  AddressOtherOp();
  EXPECT_EQ(Error(344), "OpEndAngle called with invalid operation context");
}

TEST_F(RotaryNumbers, TheRotaryStartPositionOfThePreviousOperationNeedsAnUpgradedPost) {
  def_->formInfo.useStepLoops = false;
  EXPECT_NEAR(Value(338), 75.0, 1e-9);  // the operation's start, state 28
  EXPECT_EQ(Error(338, true),
            "StartPos for a rotary axis was called with the context of the previous operation. This location is "
            "not available, use OpEndAngle instead.");
  def_->wasPSTUPgrade = true;
  EXPECT_NEAR(Value(338, true), 60.0, 1e-9);  // the previous operation's end, state 14
  // Another operation on the same work piece without a recorded start cannot be looked ahead at.
  auto other = std::make_shared<trPostOpRecord>();
  other->postOp = std::make_shared<trPostOperation>();
  other->postOp->workpiece = 1;
  PostOpRecords()[OpInstID{2, 1}] = other;
  AddressOtherOp();
  EXPECT_EQ(Error(338), "Unable to get requested op rotation information");
}

TEST_F(RotaryNumbers, RotaryCSOffsetsNeedTheLoopAndRotaryCSData) {
  PostOpActive = false;
  EXPECT_EQ(Value(241), 0.0);
  PostOpActive = true;
  EXPECT_NEAR(Value(241), 33.0, 1e-9);  // the operation's stepper state (15 here)
  EXPECT_EQ(Value(242), 0.0);           // no B axis
  EXPECT_NEAR(Value(314), 33.0, 1e-9);
  def_->formInfo.useStepLoops = false;  // state 14 is no state of a stepper post
  EXPECT_NEAR(Value(241, true), 60.0, 1e-9);  // the previous operation's end: state 14
  def_->formInfo.useStepLoops = true;
  OutputModeCommands().NoRotaryCS = true;
  EXPECT_EQ(Value(241), 0.0);
  EXPECT_NEAR(Value(314), 33.0, 1e-9);  // the CS value does not ask for rotary CS data
  OutputModeCommands().NoRotaryCS = false;
  AddressOtherOp();
  EXPECT_EQ(Error(241), "Unable to locate cached op state in RotaryCSOffset");
  AddressOtherOp();
  EXPECT_EQ(Error(314), "Unable to locate cached op state in RotaryCSOffset");
}

TEST_F(RotaryNumbers, TheToolAxisIsTheLeaningToolSeenFromTheTurnedPart) {
  // The table turns the part by a about +X; the tool stays. Seen from the part the tool's
  // direction (0.6, 0, 0.8) is turned back by a: (0.6, 0.8 sin a, 0.8 cos a).
  struct Case {
    int32_t id;
    double value;
  };
  const double s = std::sin(-20 * kDeg), c = std::cos(-20 * kDeg);  // start, state 16
  const double s2 = std::sin(30 * kDeg), c2 = std::cos(30 * kDeg);   // end, state 17
  for (const Case& k : {Case{443, 0.6}, Case{444, 0.8 * s}, Case{445, 0.8 * c}, Case{446, 0.6}, Case{447, 0.8 * s2},
                        Case{448, 0.8 * c2}}) {
    SCOPED_TRACE(k.id);
    EXPECT_NEAR(Value(k.id), k.value, 1e-9);
  }
}

TEST_F(RotaryNumbers, TheWorkPieceRotaryValueAndItsPositionInWorkPieceRotaryMode) {
  // A turns work piece 1; the rotary output reads the move's start or end as chosen.
  PostOutput().stateBefore = true;
  EXPECT_NEAR(Value(423), -20.0, 1e-9);
  PostOutput().stateBefore = false;
  EXPECT_NEAR(Value(423), 30.0, 1e-9);
  EXPECT_EQ(Value(214), 0.0);           // outside the mode: the C axis at the move's end, none here
  EXPECT_EQ(Value(287), 0.0);           // likewise the tracked C
  PlaneState().spindleCAxisMode = true;
  EXPECT_NEAR(Value(214), 30.0, 1e-9);
}

TEST_F(RotaryNumbers, AWrittenRotaryPositionBecomesTheTrackedOne) {
  // Outside an expression 407 is written and counts as A's written position, which 285 (and 287
  // for the work piece's axis in work-piece rotary mode) then reads back.
  EXPECT_EQ(Line({Num(407)}), "30.");  // the post's default number format
  EXPECT_NEAR(Value(285), 30.0, 1e-9);
  PlaneState().spindleCAxisMode = true;
  EXPECT_NEAR(Value(287), 30.0, 1e-9);
}

TEST_F(RotaryNumbers, TheDebuggerReadsTheMoveStartAndTheWrittenRotaryPosition) {
  // State 16 (the move's start) has A at -20 and X at 1. X is the tool tip's x in the part:
  // the tip leans 4 along (0.6, 0, 0.8), so stands at x -2.4, and the part's origin at the X
  // travel 1 plus its own offset 1; A turns about x and leaves it: -2.4 - 2 = -4.4. A turns
  // work piece 1, so -1 reads A. Every other state holds another angle of A.
  struct Case {
    double (*reader)(int32_t);
    int32_t index;
    double value;
  };
  const Case cases[] = {
      {&DebugLinearAxisValue, 0, -4.4},   {&DebugRotaryAxisValue, 0, -20.0}, {&DebugRotaryAxisValue, -1, -20.0},
      {&DebugRotaryAxisValue, 1, 0.0},   {&DebugRotaryAxisValue, 3, 0.0},   {&DebugLinearAxisValue, 3, 0.0},
      {&DebugLinearAxisValue, -1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(c.reader(c.index), c.value, 1e-9);
  }
  // The reading follows what was written: A at the move's end (30), while state 16 stays -20.
  EXPECT_EQ(Line({Num(407)}), "30.");
  EXPECT_NEAR(DebugRotaryAxisReading(0), 30.0, 1e-9);
  EXPECT_NEAR(DebugRotaryAxisReading(-1), 30.0, 1e-9);
  EXPECT_EQ(DebugRotaryAxisReading(2), 0.0);
  EXPECT_NEAR(DebugRotaryAxisValue(0), -20.0, 1e-9);
}

TEST_F(RotaryNumbers, TheUnsignedRotaryMoveIsTheSignedOneWithoutItsSign) {
  // Incremental output computes no move: both give the target, which counts as written.
  PostOutput().stateBefore = false;
  CodeState().AbsoluteMode = false;
  EXPECT_NEAR(Value(276), 30.0, 1e-9);
  EXPECT_NEAR(Value(285), 30.0, 1e-9);
  CodeState().AbsoluteMode = true;
  for (double target : {30.0, -30.0, 200.0, -200.0}) {
    SCOPED_TRACE(target);
    AxisStateRecord r = GetStepState(17);
    r.axisValues = Pose(target);
    SetStepState(17, r);
    RestartTracking();
    const double signedMove = Value(276);
    RestartTracking();
    const double unsignedMove = Value(281);
    EXPECT_GE(unsignedMove, 0.0);
    EXPECT_NEAR(unsignedMove, std::fabs(signedMove), 1e-9);
  }
}

}  // namespace

namespace {

// The work piece's rotary words and the commands that move rotary positions into the tracked
// values and offsets, over the same machine.
class WorkPieceRotaryWords : public RotaryNumbers {
 protected:
  void SetUp() override {
    RotaryNumbers::SetUp();
    PostOutput().stateBefore = false;  // the work piece's target is A at the move's end: 30
    def_->formInfo.polarFormat.angleLab = "A";
  }
  std::string Commands(std::vector<int32_t> ids) {
    std::vector<ProgCommand> records;
    for (int32_t id : ids) records.push_back(Cmd(id));
    return Line(records);
  }
};

TEST_F(WorkPieceRotaryWords, TheModalMoveSaysNothingOnceTheWorkPieceStandsAtItsTarget) {
  CodeState().AbsoluteMode = true;
  PlaneState().spindleCAxisMode = true;  // the angle label of the polar format
  const std::string first = Commands({535});
  ASSERT_EQ(first.rfind("A", 0), 0u) << first;
  // The target now counts as written: the modal forms say nothing, the forced ones write again.
  EXPECT_NEAR(Value(285), 30.0, 1e-9);
  EXPECT_EQ(Commands({536}), "");
  EXPECT_EQ(Commands({547}), "");
  const std::string again = Commands({535});
  EXPECT_EQ(again.rfind("A", 0), 0u) << again;
  // Without the work-piece rotary mode the label is the third rotary axis's, which this machine
  // lacks: the move alone.
  PlaneState().spindleCAxisMode = false;
  EXPECT_EQ(Commands({535}), again.substr(1));
}

TEST_F(WorkPieceRotaryWords, GoldenSignedAndUnsignedMovesOfTheTable) {
  // The table last stood at -20 (written from the move's start); the work piece's target is -30.
  CodeState().AbsoluteMode = true;
  PlaneState().spindleCAxisMode = true;
  AxisStateRecord r = GetStepState(17);
  r.axisValues = Pose(-30.0);
  SetStepState(17, r);
  ASSERT_EQ(Line({Num(410)}), "-20.");
  EXPECT_EQ(Commands({535}), "A-30.0");  // the move's own direction: down from -20
  ASSERT_EQ(Line({Num(410)}), "-20.");
  EXPECT_EQ(Commands({546}), "A30.0");  // unsigned: the angle without its sign
  // At the target the modal forms say nothing.
  EXPECT_EQ(Commands({536}), "");
  EXPECT_EQ(Commands({547}), "");
  // A target with more digits than the format writes is at the target once written.
  r.axisValues = Pose(-100.0 / 3.0);
  SetStepState(17, r);
  EXPECT_EQ(Commands({535}), "A-33.333");
  EXPECT_EQ(Commands({536}), "");
}

TEST_F(WorkPieceRotaryWords, TheUnsignedMoveCarriesNoSign) {
  CodeState().AbsoluteMode = true;
  PlaneState().spindleCAxisMode = true;
  for (double target : {30.0, -30.0, -200.0}) {
    SCOPED_TRACE(target);
    AxisStateRecord r = GetStepState(17);
    r.axisValues = Pose(target);
    SetStepState(17, r);
    RestartTracking();
    const std::string word = Commands({546});
    ASSERT_EQ(word.rfind("A", 0), 0u) << word;
    EXPECT_EQ(word.find('-'), std::string::npos) << word;
  }
}

TEST_F(WorkPieceRotaryWords, IncrementalUnsignedWordsNeedThePostingOption) {
  CodeState().AbsoluteMode = false;
  EXPECT_EQ(Commands({546}), "error: Incremental Okuma angles not supported");
  EXPECT_EQ(Commands({547}), "error: Incremental Okuma angles not supported");
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->AllowIncrementalUnsignedRotary = true;
  const std::string word = Commands({546});
  EXPECT_EQ(word.rfind("A", 0), 0u) << word;
  // The signed forms never ask for it.
  PostSettings.reset();
  EXPECT_EQ(Commands({535}).rfind("A", 0), 0u);
}

TEST_F(WorkPieceRotaryWords, TheRotaryAngleJoinsItsAxisOffset) {
  // 267 reads A at the operation's context state (the step of a stepper post, A 30); added to
  // A's offset, the same angle then reads 60, and -30 would read 330.
  EXPECT_NEAR(Value(267), 30.0, 1e-9);
  EXPECT_EQ(Commands({521}), "");
  EXPECT_NEAR(AxisPresetShifts()["A"], 30.0, 1e-9);
  EXPECT_NEAR(Value(267), 60.0, 1e-9);
  ClearPresetShifts();
  AxisStateRecord r = GetStepState(17);
  r.axisValues = Pose(-30.0);
  SetStepState(17, r);
  EXPECT_NEAR(Value(267), 330.0, 1e-9);
  r.axisValues = Pose(725.0);
  SetStepState(17, r);
  EXPECT_NEAR(Value(267), 5.0, 1e-9);
}

// 657 writes A of the move being written (75 at state 28) always; 660 only while A's last written
// value differs from it by more than 1e-12.
TEST_F(WorkPieceRotaryWords, TheRotarySlotOfTheMoveIsWrittenAlwaysOrOnlyWhenChanged) {
  CodeState().AbsoluteMode = true;
  RestartTracking();
  const std::string first = Commands({660});
  EXPECT_EQ(first, "A75.0");
  EXPECT_EQ(Commands({660}), "");
  EXPECT_EQ(Commands({657}), "A75.0");
  EXPECT_EQ(Commands({660}), "");
  // Slots 1 and 2 hold no rotary axis here.
  EXPECT_EQ(Commands({658, 659, 661, 662}), "");
}

// 656 and 692 take the global operation's end angle of its work piece's axis (A 15 at state 3)
// as written, without writing; only the global operation has an end angle to take.
TEST_F(WorkPieceRotaryWords, TheOperationEndAngleCountsAsWrittenWithoutAWord) {
  def_->formInfo.useStepLoops = false;  // state 3 is no state of a stepper post
  for (int32_t id : {656, 692}) {
    SCOPED_TRACE(id);
    RestartTracking();
    ASSERT_GT(std::fabs(Value(285) - 15.0), 1e-6);
    EXPECT_EQ(Commands({id}), "");
    EXPECT_NEAR(Value(285), 15.0, 1e-9);
  }
  AddressOtherOp();
  EXPECT_EQ(Commands({656}), "error: OpEndAngle called with invalid operation context");
}

// 686 adds number 341's angle (A at state 15 brought into the limits) to A's offset; 687 also
// writes it as A's word. The angle read afterwards carries the offset.
TEST_F(WorkPieceRotaryWords, TheAngleInRangeJoinsItsAxisOffsetAndIsWrittenOnAsked) {
  struct Case {
    double angle, limit;
    int32_t id;
    std::string line;
    double offset;
  };
  const Case cases[] = {
      {33, 180, 686, "", 33}, {33, 180, 687, "A33.0", 33}, {270, 180, 687, "A-90.0", -90}, {-400, 359.99951171875, 686, "", -40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.angle);
    ClearPresetShifts();
    AxisStateRecord r = GetStepState(15);
    r.axisValues = Pose(c.angle);
    SetStepState(15, r);
    PostRun().angleLimit = c.limit;
    EXPECT_EQ(Commands({c.id}), c.line);
    EXPECT_NEAR(AxisPresetShifts()["A"], c.offset, 1e-9);
  }
  ClearPresetShifts();
}

// The rotary slot's sign (673/674 for slot 0, 665/666 for the work piece's slot while the rotary
// output has chosen its state, else slot 2) turns A's values; setting a sign to the value it has
// leaves what is pending alone, a change applies it first.
TEST_F(WorkPieceRotaryWords, TheRotarySignSwitchesTurnTheWrittenAngle) {
  ResetAxisSignSwitches();
  EXPECT_NEAR(Value(407), 30.0, 1e-9);
  EXPECT_EQ(Commands({673}), "");
  EXPECT_NEAR(Value(407), -30.0, 1e-9);
  const auto a = PostInterpolationSet().GetRotary(0);
  ASSERT_TRUE(a);
  RecordPendingOutput(AxisVal(10.0 * kDeg, a), false);
  ASSERT_TRUE(OutputPending(a));
  EXPECT_EQ(Commands({673}), "");
  EXPECT_TRUE(OutputPending(a));  // no change: nothing applied
  EXPECT_EQ(Commands({674}), "");
  EXPECT_FALSE(OutputPending(a));
  EXPECT_NEAR(Value(407), 30.0, 1e-9);
  struct Case {
    bool chosen;
    int32_t slot;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 2}}) {
    ResetAxisSignSwitches();
    PlaneState().spindleCAxisMode = c.chosen;
    EXPECT_EQ(Commands({665}), "");
    EXPECT_EQ(AxisMirror().rotaryReverse, (std::array<bool, 3>{c.slot == 0, false, c.slot == 2})) << c.chosen;
    EXPECT_EQ(Commands({666}), "");
    EXPECT_EQ(AxisMirror().rotaryReverse, (std::array<bool, 3>{})) << c.chosen;
  }
  PlaneState().spindleCAxisMode = false;
  ResetAxisSignSwitches();
}

TEST_F(WorkPieceRotaryWords, StateFourBecomesTheWrittenPositionOfThePlaneAxes) {
  // A mill operation's plane axes are X and Y. State 4 stands X 6 further along.
  def_->formInfo.useStepLoops = false;  // state 4 is no state of a stepper post
  AxisStateRecord r = GetStepState(4);
  r.axisValues = {{"X", 7}, {"A", 5.0}, {"Z", 0}, {"Y", 0}};
  SetStepState(4, r);
  const double at4 = MakeAxisVal(0, 4).value;
  ASSERT_GT(std::fabs(LinearCurrentValue(0, 4).value - at4), 1e-6);
  EXPECT_EQ(Commands({511}), "");
  EXPECT_NEAR(LinearCurrentValue(0, 4).value, at4, 1e-9);
  // Without axis tracking nothing is taken over.
  RestartTracking();
  OutputTrackingOn() = false;
  const double before = LinearCurrentValue(0, 4).value;
  EXPECT_EQ(Commands({511}), "");
  EXPECT_NEAR(LinearCurrentValue(0, 4).value, before, 1e-9);
}

}  // namespace

namespace {

TEST_F(RotaryNumbers, TheWorkPieceAngleInRangeTurnsByWholeTurnsIntoTheLimits) {
  // 341 reads A at the posted operation's stepper state (15 here).
  struct Case {
    double angle, limit, value;
  };
  for (const Case& c : {Case{270, 180, -90}, Case{-270, 180, 90}, Case{360, 359.99951171875, 0},
                        Case{359.5, 359.99951171875, 359.5}, Case{-400, 359.99951171875, -40}}) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.limit);
    AxisStateRecord r = GetStepState(15);
    r.axisValues = Pose(c.angle);
    SetStepState(15, r);
    PostRun().angleLimit = c.limit;
    EXPECT_NEAR(Value(341), c.value, 1e-9);
  }
}

}  // namespace

namespace {

TEST_F(RotaryNumbers, DuringASteppedMoveTheMoveStartIsTheSteppedPiecesStart) {
  // The NURBS walk and the point loops step through pieces of the move: states 19 and 20.
  AxisStateRecord r = GetStepState(17);
  r.axisValues = Pose(50.0);
  SetStepState(19, r);
  r.axisValues = Pose(55.0);
  SetStepState(20, r);
  InPointLoop = true;
  EXPECT_NEAR(Value(410), 50.0, 1e-9);
  EXPECT_NEAR(Value(407), 55.0, 1e-9);
  InPointLoop = false;
  EXPECT_NEAR(Value(410), -20.0, 1e-9);
}

}  // namespace

namespace {

TEST_F(RotaryNumbers, APolynomialSplineBlockLeavesItsEndAsTheWrittenPosition) {
  // One cubic span from (1, 0, 0) to (4, 2, -1) on the current move; after its block the tracked
  // X, Y and Z stand at the span's end.
  Geom::Spline s;
  s.set_degree(3);
  s.resize_ctrl(4);
  const Ctrl points[4] = {{1, 0, 0, 1}, {2, 1, 0, 1}, {3, 2, -0.5, 1}, {4, 2, -1, 1}};
  for (int i = 0; i < 4; ++i) s.ctrl(i) = points[i];
  s.resize_knots(2);
  s.knot(0) = Knot{0, 3};
  s.knot(1) = Knot{1, 3};
  s.calc_bbox();
  AxisStateRecord r = GetStepState(17);
  r.feat.feature.set_geom(s);
  SetStepState(17, r);
  for (const char* axis : {"Y", "Z"}) def_->formats[axis] = {PE::CompileFormat("###0.0##"), nullptr};
  const std::string block = Line({Cmd(541), Cmd(543), Cmd(542)});
  ASSERT_EQ(block.rfind("POLY PO[X]=(4.0", 0), 0u) << block;
  EXPECT_NEAR(LinearCurrentValue(0, 28).value, 4.0, 1e-9);
  EXPECT_NEAR(LinearCurrentValue(1, 28).value, 2.0, 1e-9);
  EXPECT_NEAR(LinearCurrentValue(2, 28).value, -1.0, 1e-9);
  // The written number is the axis's output: with an output offset of 0.5 on X the machine's X
  // stands 0.5 short of it.
  PostInterpolationSet().GetLinear(0)->offset = 0.5;
  ASSERT_EQ(Line({Cmd(541), Cmd(543), Cmd(542)}).rfind("POLY PO[X]=(4.0", 0), 0u);
  EXPECT_NEAR(LinearCurrentValue(0, 28).value, 3.5, 1e-9);
  PostInterpolationSet().GetLinear(0)->offset = 0.0;
}

}  // namespace

namespace {

TEST_F(RotaryNumbers, ANamedAxisReadsItsStepValueAndItsWrittenPosition) {
  // 450: A at the move's end (30); 490: A where it was last written, here the move's start.
  ASSERT_EQ(Line({Num(410)}), "-20.");
  EXPECT_NEAR(NumberValue(450, {"A"}), 30.0, 1e-9);
  EXPECT_NEAR(NumberValue(490, {"A"}), -20.0, 1e-9);
  // A linear axis by name: the tool tip's X in the turned part. The tip hangs 4 along the
  // leaning tool below the group: X -2.4. The part's origin sits 1 + 1 along X (the slide and the
  // part's datum); turning about X leaves X alone: -2.4 - 2.
  EXPECT_NEAR(NumberValue(450, {"X"}), -4.4, 1e-9);
  // A name without an axis reads 0.
  EXPECT_EQ(NumberValue(450, {"W"}), 0.0);
  EXPECT_EQ(NumberValue(490, {"W"}), 0.0);
}

}  // namespace

namespace {

TEST_F(RotaryNumbers, TheEulerAnglesOfTheWorkplaneTurnedByTheTable) {
  // Seen from the turned part the operation's frame is not turned at all; seen from the part
  // straight, the table's 30 degrees about X are the workplane's turn: Z, X, Z angles 0, 30, 0.
  def_->workplaneInfo.eulerAxisIndex1 = 2;
  def_->workplaneInfo.eulerAxisIndex2 = 0;
  def_->workplaneInfo.eulerAxisIndex3 = 2;
  for (int32_t id : {458, 459, 460}) EXPECT_NEAR(Value(id), 0.0, 1e-9) << id;
  def_->formInfo.eulerWorkplaneFromOpStart = true;
  EXPECT_NEAR(Value(458), 0.0, 1e-9);
  EXPECT_NEAR(Value(459), 30.0, 1e-9);
  EXPECT_NEAR(Value(460), 0.0, 1e-9);
}

}  // namespace
