#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "platform/os.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/move_numbers.h"
#include "post/run/post_op_records.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/setting_booleans.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/repeat_data.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"
#include "post/output/post_interp_set.h"
#include "post/run/named_functions.h"
#include "post/tests/builtins/builtin_program.h"
#include "services/run_mode.h"

using namespace builtin_test;
using Korvanex::PostEngine::FormatScaledByName;

namespace {

// The scripted current move and the axis values of the arc-centre state (21) and of the move's
// start state (16).
struct MoveScript {
  bool exists = true;
  PostMoveInfo move;
  std::map<int32_t, std::map<int32_t, double>> axes;  // state -> slot -> value
};
MoveScript g_move;

class MoveNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ClearTextOpKeywords();
    g_move = MoveScript{};
    PostFlowHooks hooks;
    hooks.CurrentMove = [](PostMoveInfo& m) {
      m = g_move.move;
      return g_move.exists;
    };
    hooks.AxisValueAt = [](int32_t slot, int32_t state) { return g_move.axes[state][slot]; };
    hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? 17 : 16; };
    SetPostFlowHooks(hooks);
    PostRun().unitFactor = 1.0;
    def_->formInfo.arcFormat.rFormatLab = "R";
    PostRun().arcCentreLabels[0] = {"I", "J", "K"};
  }
  void TearDown() override {
    SetPostFlowHooks(PostFlowHooks{});
    ClearNamedPostFunctions();
    ClearTextOpKeywords();
    BuiltinProgram::TearDown();
  }
  void Fresh() {
    TearDown();
    SetUp();
  }
  double Value(int32_t id, std::vector<std::string> literals = {}) { return NumberValue(id, std::move(literals)); }
  static std::string W(const char* label, double v) { return label + FormatScaledByName(v, label).str(); }
};

TEST_F(MoveNumbers, ArcRadiusIsNegativeOnlyBeyond180DegreesWhenTheDefinitionAsks) {
  struct Case {
    double sweep;
    bool negFor180;
    double radius;
  };
  const Case cases[] = {{270, true, -2.5}, {180, true, 2.5}, {180.0001, true, -2.5}, {270, false, 2.5}, {90, true, 2.5}};
  for (const Case& c : cases) {
    g_move.move.isArc = true;
    g_move.move.radius = 2.5;
    g_move.move.sweepDeg = c.sweep;
    def_->formInfo.arcFormat.negFor180 = c.negFor180;
    EXPECT_DOUBLE_EQ(Value(88), c.radius) << c.sweep << " " << c.negFor180;
  }
}

TEST_F(MoveNumbers, HelixAndDirectionOfTheMove) {
  g_move.move.start[2] = 1.0;
  g_move.move.end[2] = 3.0;
  g_move.move.sweepDeg = 360.0;
  g_move.move.startAngleDeg = 45.0;
  g_move.move.endAngleDeg = 135.0;
  EXPECT_DOUBLE_EQ(Value(158), 2.0);
  EXPECT_DOUBLE_EQ(Value(126), 2.0 / (2.0 * 3.14159265358979323846));
  EXPECT_DOUBLE_EQ(Value(172), 2.0);
  EXPECT_DOUBLE_EQ(Value(156), 45.0);
  EXPECT_DOUBLE_EQ(Value(157), 135.0);
  // A move of no length has no end direction; one without a sweep rises by no angle.
  g_move.move.end[2] = 1.0;
  g_move.move.sweepDeg = 0.0;
  EXPECT_DOUBLE_EQ(Value(157), 0.0);
  EXPECT_DOUBLE_EQ(Value(156), 45.0);
  EXPECT_DOUBLE_EQ(Value(158), 0.0);
}

TEST_F(MoveNumbers, ModalIncrementalArcCentresLeaveOutZeroWords) {
  // Centre (5, 2) from a start at (3, 2): I 2 and J 0 incremental.
  g_move.axes[21] = {{0, 5.0}, {1, 2.0}};
  g_move.axes[16] = {{0, 3.0}, {1, 2.0}};
  CodeState().LastArcCentre[1] = 7.0;  // a different J was written before
  Load({Cmd(418), Cmd(15), Cmd(373), Cmd(15)});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{W("I", 2.0), W("I", 2.0) + W("J", 0.0)}));
  // Absolute centres: the modal pair leaves out only what was written last.
  Fresh();
  def_->formInfo.arcFormat.absArcCenter = true;
  g_move.axes[21] = {{0, 5.0}, {1, 0.0}};
  Load({Cmd(418), Cmd(15), Cmd(418), Cmd(16), Cmd(15)});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{W("I", 5.0) + W("J", 0.0)}));
}

TEST_F(MoveNumbers, ArcRadiusWordsAndTheCentresTheyForget) {
  g_move.move.radius = 1.5;
  g_move.move.sweepDeg = 90;
  Load({Cmd(419), Cmd(419), Cmd(15), Cmd(374), Cmd(15)});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{W("R", 1.5), W("R", 1.5)}));
  EXPECT_EQ(CodeState().LastArcCentre[0], 999999.0);
}

TEST_F(MoveNumbers, CallbacksByNameAndPlaceholders) {
  AddPostNumberCallBack("twice", [](const char* text) { return 2.0 * std::string(text).size(); });
  EXPECT_DOUBLE_EQ(Value(360, {"Twice"}), 10.0);
  EXPECT_DOUBLE_EQ(Value(360, {"unknown"}), 0.0);
  EXPECT_TRUE(Lines().empty());
  for (int32_t id : {300, 347, 348}) {
    Load({Num(id), Lit(1)}, {"FIELD"});
    EXPECT_EQ(RunError(), "FeatFieldData not implemented") << id;
  }
  Load({Num(95)});
  EXPECT_EQ(RunError(), "Your post uses a deprecated command, please contact the post department for an upgrade; N_JStartQ");
}

TEST_F(MoveNumbers, SpringPassIsTheSmallerOfItsValueAndTheTolerance) {
  CodeState().ToleranceValue187 = 0.5;
  EXPECT_DOUBLE_EQ(Value(119), 0.0);
  TextOps().springPass = true;
  TextOps().springPassValue = 0.2;
  EXPECT_DOUBLE_EQ(Value(119), 0.2);
  TextOps().springPassValue = 0.9;
  EXPECT_DOUBLE_EQ(Value(119), 0.5);
  // Pallet-in and new offset values are read without their flags.
  TextOps().palletInValue = 3.7;
  EXPECT_DOUBLE_EQ(Value(136), 3.0);
}

TEST_F(MoveNumbers, OutputSizeOfTheCurrentFile) {
  PostFiles().GetCurrent()->Write(std::string(1200, 'A'));
  EXPECT_DOUBLE_EQ(Value(37), 10.0);
  EXPECT_NEAR(Value(38), 1200.0 / 393.7, 1e-12);
  SetScriptRunning(true);
  EXPECT_DOUBLE_EQ(Value(37), 0.0);
  SetScriptRunning(false);
}

TEST_F(MoveNumbers, AMissingSpeedTableAlertsAndGivesZero) {
  OSKClearMessageBoxLog();
  EXPECT_EQ(SpeedTableSize(4001), 0);
  EXPECT_EQ(SpeedTableValue(4001, 0), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  Korvanex::PostEngine::Table t;
  t.table = {{100, ""}, {200, ""}};
  def_->tables[5000] = t;
  EXPECT_EQ(GearRangeCount(), 2);
  EXPECT_EQ(GearRangeSpeed(1), 200);
  EXPECT_EQ(GearRangeSpeed(2), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
}

}  // namespace

namespace {

TEST_F(MoveNumbers, RepeatValuesNeedTheCurrentRepeatsData) {
  ClearRepeats();
  Load({Num(474), Lit(1)}, {"depth"});
  EXPECT_EQ(RunError(), "Data for repeat  not found");  // no repeat open: the empty name
  EnterRepeat("Korvanex.Repeat.Depth");
  EXPECT_DOUBLE_EQ(Value(474, {"depth"}), 0.0);
  SetRepeatValue("DEPTH", 2.5);
  EXPECT_DOUBLE_EQ(Value(474, {"depth"}), 2.5);
  EXPECT_DOUBLE_EQ(Value(474, {"width"}), 0.0);
  EXPECT_FALSE(HasRepeatValue("WIDTH"));  // reading a missing value adds nothing
  ClearRepeats();
}

}  // namespace

namespace {

struct Corner {
  double endDir[2];
  bool next;
  double nextDir[2];
};
Corner g_corner;

TEST_F(MoveNumbers, CornerVectorsBisectTheNormalsOfTwoMoves) {
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.CurrentMove = [](PostMoveInfo& m) {
    m.endDir[0] = g_corner.endDir[0];
    m.endDir[1] = g_corner.endDir[1];
    m.startDir[0] = 1.0;
    return true;
  };
  hooks.NextMove = [](PostMoveInfo& m) {
    m.startDir[0] = g_corner.nextDir[0];
    m.startDir[1] = g_corner.nextDir[1];
    return g_corner.next;
  };
  SetPostFlowHooks(hooks);
  PostRun().valueLimit = 9999.0;
  struct Case {
    Corner corner;
    double x, y;
  };
  const Case cases[] = {
      {{{1, 0}, true, {1, 0}}, 0.0, 1.0},    // straight on: the normal itself
      {{{1, 0}, true, {0, 1}}, -1.0, 1.0},   // a left turn of 90 degrees
      {{{1, 0}, false, {0, 0}}, 0.0, 1.0},   // no next move
      {{{0, 0}, true, {0, 0}}, 0.0, 0.0},    // no direction at all
  };
  for (const Case& c : cases) {
    g_corner = c.corner;
    EXPECT_NEAR(Value(151), c.x, 1e-12) << c.corner.nextDir[0] << " " << c.corner.nextDir[1];
    EXPECT_NEAR(Value(152), c.y, 1e-12) << c.corner.nextDir[0] << " " << c.corner.nextDir[1];
  }
  // The normals of the move itself: left of its directions.
  g_corner = {{0, 1}, false, {0, 0}};
  EXPECT_DOUBLE_EQ(Value(148), 1.0);
  EXPECT_DOUBLE_EQ(Value(149), -1.0);
  // Beyond the coordinate limit: an alert and 0.
  g_corner = {{1, 0}, true, {0, 1}};
  PostRun().unitFactor = 20000.0;
  OSKClearMessageBoxLog();
  EXPECT_DOUBLE_EQ(Value(151), 0.0);
  EXPECT_FALSE(OSKMessageBoxLog().empty());
  PostRun().unitFactor = 1.0;
}

}  // namespace

TEST_F(MoveNumbers, TheCoordinateSystemRangeOfThePostedInstances) {
  LowestCSNumber() = 3;
  HighestCSNumber() = 12;
  EXPECT_DOUBLE_EQ(Value(154), 3.0);
  EXPECT_DOUBLE_EQ(Value(243), 12.0);
  ResetWFORange();
  EXPECT_DOUBLE_EQ(Value(154), 32000.0);
  EXPECT_DOUBLE_EQ(Value(243), 0.0);
}

// The time a move of the current length takes from rest at the machine's acceleration, which is
// given per unit of the part.
TEST_F(MoveNumbers, MoveTimeFromItsStraightLengthAndThePartsUnits) {
  g_move.move.start[0] = 1;
  g_move.move.end[0] = 4;
  g_move.move.end[2] = 4;  // length 5
  const bool inches = PartUnitsInches();
  SetPartUnits(true);
  EXPECT_NEAR(Value(153), std::sqrt(5 / (3.7592e-6)), 1e-9);
  SetPartUnits(false);
  EXPECT_NEAR(Value(153), std::sqrt(5 / (0.148e-6)), 1e-9);
  PostRun().unitFactor = 25.4;
  EXPECT_NEAR(Value(153), std::sqrt(5 / (0.148e-6)) * 25.4, 1e-6);
  SetPartUnits(inches);
}

namespace {

// The interpolation set of the scripted states: one output per linear slot, shared by every
// state, present in a state that has a value for it.
std::shared_ptr<CPostAxisOutputInfo> g_outputs[3];
void EnterScriptedState(int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (const auto& [slot, value] : g_move.axes[state]) set.SetSlot(slot, g_outputs[slot]);
}

class ArcCentreAxes : public MoveNumbers {
 protected:
  void SetUp() override {
    MoveNumbers::SetUp();
    for (int32_t slot = 0; slot < 3; ++slot) {
      g_outputs[slot] = std::make_shared<CPostAxisOutputInfo>();
      g_outputs[slot]->component = slot;
      g_outputs[slot]->labels.feedFormat = Korvanex::PostEngine::CompileFormat("###0.0###");
    }
    PostFlowHooks hooks = GetPostFlowHooks();
    hooks.EnterStepState = &EnterScriptedState;
    SetPostFlowHooks(hooks);
    PostRun().modeCommandsFlag = true;  // the radius switch on, as for a mill part
    ResetAxisMirrorFlags();
    // Centre (3, 4, -1) of a move that starts at (1, 1.5, 0).
    g_move.axes[21] = {{0, 3.0}, {1, 4.0}, {2, -1.0}};
    g_move.axes[16] = {{0, 1.0}, {1, 1.5}, {2, 0.0}};
  }
  void TearDown() override {
    PostRun().modeCommandsFlag = true;
    ResetAxisMirrorFlags();
    PostInterpolationSet().Reset();
    for (auto& o : g_outputs) o.reset();
    MoveNumbers::TearDown();
  }
  void Fresh() {
    TearDown();
    SetUp();
  }
  void RunCommands(std::vector<ProgCommand> commands) {
    Load(std::move(commands));
    Run();
  }
};

// Numbers 264 to 266: the centre along X, Y and Z, absolute or measured from the move's start,
// X doubled as a diameter while the radius switch is off, without sign under the arc-centre
// switch (else with the sign switch of its slot, 667 to 672), and 0 for a slot the centre state
// has no linear axis in.
TEST_F(ArcCentreAxes, CentresBySlotFollowTheCentreModeAndTheSwitches) {
  struct Case {
    bool absolute;
    std::vector<ProgCommand> commands;
    double x, y, z;
  };
  const Case cases[] = {
      {true, {}, 3.0, 4.0, -1.0},
      {false, {}, 2.0, 2.5, -1.0},
      {true, {Cmd(282)}, 6.0, 4.0, -1.0},
      {true, {Cmd(282), Cmd(312)}, 3.0, 4.0, -1.0},
      {false, {Cmd(282)}, 2.0, 2.5, -1.0},
      {false, {Cmd(302)}, 2.0, 2.5, 1.0},
      {true, {Cmd(667)}, -3.0, 4.0, -1.0},
      {false, {Cmd(669), Cmd(671)}, 2.0, -2.5, 1.0},
      {true, {Cmd(667), Cmd(669), Cmd(671), Cmd(668), Cmd(670), Cmd(672)}, 3.0, 4.0, -1.0},
      {false, {Cmd(667), Cmd(671), Cmd(302)}, 2.0, 2.5, 1.0},
  };
  for (const Case& c : cases) {
    Fresh();
    def_->formInfo.arcFormat.absArcCenter = c.absolute;
    if (!c.commands.empty()) RunCommands(c.commands);
    const std::string where = std::string(c.absolute ? "absolute" : "incremental") + " " +
                              (c.commands.empty() ? "" : std::to_string(c.commands.back().command));
    EXPECT_DOUBLE_EQ(Value(264), c.x) << where;
    EXPECT_DOUBLE_EQ(Value(265), c.y) << where;
    EXPECT_DOUBLE_EQ(Value(266), c.z) << where;
  }
  // The output's offset moves an absolute centre; from the move's start it cancels out.
  for (const bool absolute : {true, false}) {
    Fresh();
    g_outputs[0]->offset = 0.5;
    def_->formInfo.arcFormat.absArcCenter = absolute;
    EXPECT_DOUBLE_EQ(Value(264), absolute ? 3.5 : 2.0) << absolute;
  }
  // A centre state without a Z axis gives 0 for Z.
  Fresh();
  g_move.axes[21].erase(2);
  EXPECT_DOUBLE_EQ(Value(266), 0.0);
  // The incremental start is the written one: rounded to the axis's format first.
  Fresh();
  g_outputs[0]->labels.feedFormat = Korvanex::PostEngine::CompileFormat("###0.0");
  g_move.axes[16][0] = 1.04;
  EXPECT_NEAR(Value(264), 2.0, 1e-12);
}

// The centres along the first and second arc axes (X and Y in the XY plane) take the sign
// switches of their index, absolute or measured from the move's start.
TEST_F(ArcCentreAxes, TheArcAxisCentresTakeTheSignOfTheirIndex) {
  struct Case {
    bool absolute;
    std::vector<ProgCommand> commands;
    double first, second;
  };
  const Case cases[] = {
      {true, {}, 3.0, 4.0},           {true, {Cmd(667)}, -3.0, 4.0},  {true, {Cmd(669)}, 3.0, -4.0},
      {false, {}, 2.0, 2.5},          {false, {Cmd(667), Cmd(669)}, -2.0, -2.5},
      {false, {Cmd(671)}, 2.0, 2.5},  // the third index belongs to no arc axis of the plane
  };
  for (const Case& c : cases) {
    Fresh();
    def_->formInfo.arcFormat.absArcCenter = c.absolute;
    if (!c.commands.empty()) RunCommands(c.commands);
    const std::string where = std::string(c.absolute ? "absolute" : "incremental") + " " +
                              (c.commands.empty() ? "" : std::to_string(c.commands.back().command));
    EXPECT_DOUBLE_EQ(Value(86), c.first) << where;
    EXPECT_DOUBLE_EQ(Value(87), c.second) << where;
  }
}

// Number 212: the second mill arc axis (Y in the XY plane, else Z) at the centre state.
TEST_F(ArcCentreAxes, SecondCentrePositionFollowsThePlane) {
  struct Case {
    int32_t plane;
    double value;
  };
  for (const Case& c : {Case{0, 4.0}, Case{1, 4.0}, Case{2, -1.0}, Case{3, -1.0}}) {
    CodeState().CurrentPlane = c.plane;
    EXPECT_DOUBLE_EQ(Value(212), c.value) << c.plane;
  }
  CodeState().CurrentPlane = 3;
  EXPECT_DOUBLE_EQ(Value(211), 4.0);
}

}  // namespace
