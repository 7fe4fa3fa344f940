// The axis-shift, rotary and axis-word built-ins over the shipped two-turret mill-turn: the main
// spindle is the C axis about Z and carries work piece 1; the upper turret (flow 1, X1/Z1) stands
// as the definition places it, the lower one (flow 2, X2/Z2) is turned half a turn about Z and
// its X slide runs along -X. The same tool chain is mounted at position 1 of either turret: a
// tool leaning to (0.6, 0, 0.8) with its touch-off 4 below its mount. Every expected value is
// worked out by hand from those placements, not by the tree.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "geometry/machine_def_seam.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/plane_state.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/builtins/axis_walk_reset.h"
#include "post/tests/builtins/delivered_number.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr const char* kPart = "PostEngine.ROTATED.PART";

// The angle of C at each stepper state the numbers read.
const std::map<int32_t, double> kAngles = {
    {2, 10.0}, {3, 15.0}, {11, 45.0}, {14, 60.0}, {15, 90.0}, {16, -20.0}, {17, 30.0}, {27, 90.0}, {28, 75.0},
};

// The tool chain of tool `tool` at position 1 of turret group `tg`.
void MountTool(const NodePtr& root, int32_t tg, int32_t tool) {
  NodePtr group = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, tg, 0}, root);
  ASSERT_TRUE(group) << tg;
  NodePtr pos = FindToolPosNode(group, 1);
  ASSERT_TRUE(pos) << tg;
  NodePtr holder = output_test::Datum("MARSK HOLDER ATTACH " + std::to_string(tool),
                                      NodeID{NodeID::HolderAttach, tool, 0}, trMatrix{});
  MachTree::AddChild(pos, holder);
  trMatrix lean;
  const TPt3d origin{0, 0, 0};
  MatrixFromAxes(lean, TPt3d{0.6, 0.0, 0.8}, nullptr, &origin);
  NodePtr t = output_test::Datum("MARSK T" + std::to_string(tool), NodeID{NodeID::Tool, tool, 0}, lean);
  MachTree::AddChild(holder, t);
  MachTree::AddChild(t, output_test::Datum("MARSK TOUCHOFF " + std::to_string(tool),
                                           NodeID{NodeID::TouchOff, tool, 0}, output_test::Shift(0, 0, -4)));
}

NodeID AxisID(const NodePtr& root, const char* name) {
  NodePtr n = MachTree::FindNodeByName(name, root);
  EXPECT_TRUE(n) << name;
  return n ? n->id() : MachTree::kNoneID;
}

class MillTurnNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    savedMachine_ = the_machine_def;
    ResetCodeOutputState();
    ResetPostFlowState();
    ResetOutputModeCommandState();
    savedHooks_ = GetMachineDefHooks();
    InstallMachineTableServices();  // the work pieces of the machine answer
    ASSERT_NO_FATAL_FAILURE(UseShippedMachine("millturn_2flow.mtk"));
    BuildWPTableNow();
    def_->outputModes.push_back(output_test::Mode("OnPart", "Upper XZC", 1,
                                                  {Named(output_test::AxisDef("X1", 0, true, kPart), "X"),
                                                   Named(output_test::AxisDef("Z1", 2, true, kPart), "Z"),
                                                   Named(output_test::AxisDef("C", 2, false), "C")}));
    def_->outputModes.push_back(output_test::Mode("OnPart", "Lower XZ", 2,
                                                  {Named(output_test::AxisDef("X2", 0, true, kPart), "X"),
                                                   Named(output_test::AxisDef("Z2", 2, true, kPart), "Z")}));
    def_->formats["C"] = {PE::CompileFormat("###0.0##"), nullptr};
    def_->formats["X"] = {PE::CompileFormat("###0.0##"), nullptr};
    def_->formInfo.useStepLoops = true;  // the move's start and end are states 16 and 17
    ResetPostAxisOutputState();
    machine_ = MakeMachTree(the_machine_def, true, false, false);
    ASSERT_TRUE(machine_);
    ASSERT_NO_FATAL_FAILURE(MountTool(machine_, 1, 5));
    ASSERT_NO_FATAL_FAILURE(MountTool(machine_, 2, 6));
    PostKinematicTree().SetRoot(machine_);
    ClearStepStates();
  }
  void TearDown() override {
    posttest::ResetAxisWalkState();
    SetCurrentMachineDef(savedMachine_);
    BuildWPTableNow();
    SetMachineDefHooks(savedHooks_);
    BuiltinProgram::TearDown();
  }
  static PE::AxisOutputInfo Named(PE::AxisOutputInfo a, const std::string& label) {
    a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = label;
    return a;
  }
  // Enters the operation on turret group `tg` (flow tg) with C at the angles above and the
  // slides at x, z; every state the numbers read holds its own C.
  void Enter(int32_t tg, double x = 30.0, double z = 5.0) {
    const bool upper = tg == 1;
    CFlowAxisSet set(FlowAxisSetID{MTKString(upper ? "Upper XZC" : "Lower XZ"), tg});
    for (const char* a : upper ? std::vector<const char*>{"X1", "Z1", "C"} : std::vector<const char*>{"X2", "Z2"})
      set.add_axis(MTKString(a));
    InterpSetInfo ids;
    ids.ids[0] = NodeID{NodeID::Tool, upper ? 5 : 6, 0};
    ids.ids[1] = NodeID{NodeID::Part, 1, 0};
    ids.ids[2] = AxisID(machine_, upper ? "X1" : "X2");
    ids.ids[3] = AxisID(machine_, upper ? "Z1" : "Z2");
    if (upper) ids.ids[4] = AxisID(machine_, "C");  // the axis ids run on without a gap
    AxisStateRecord r = output_test::MillState(set.id().name.str());
    r.turretGroup = tg;
    r.station = upper ? 5 : 6;
    r.interp = ids;
    x_ = x;
    z_ = z;
    r.axisValues = Pose(kAngles.at(28));
    ASSERT_NO_FATAL_FAILURE(output_test::EnterHandBuiltState28(r, set, ids, machine_));
    for (const auto& [state, angle] : kAngles) {
      r.axisValues = Pose(angle);
      SetStepState(state, r);
    }
    BuiltinState().iWhichOp = BuiltinState().iGlobalOp;
    InstallAxisWordHooks();
    RestartTracking();
  }
  MachTree::NamedAxisVals Pose(double c) const {
    return {{"X1", x_}, {"Z1", z_}, {"X2", x_}, {"Z2", z_}, {"C", c}};
  }
  double Value(int32_t id) {
    Load({Num(id)});
    return posttest::DeliverLoadedNumber(id);
  }
  std::string Line(std::vector<ProgCommand> records) {
    Load(std::move(records));
    const std::string error = RunError();
    return error.empty() ? TakeLine() : "error: " + error;
  }
  void SetC(int32_t state, double c) {
    AxisStateRecord r = GetStepState(state);
    r.axisValues = Pose(c);
    SetStepState(state, r);
  }

  CMachDef savedMachine_;
  MachineDefHooks savedHooks_;
  NodePtr machine_;
  double x_ = 30.0, z_ = 5.0;
};

// Inches per metre: the shipped definition is in metres, the part in inches.
constexpr double kIn = 1000.0 / 25.4;
// The tip lies 4 from the mount along the leaning tool axis: 2.4 across, 3.2 down the turret's Z.
// The upper turret stands 0.25 m out along +X and 0.35 m along Z; with X1 at 30 the tip is
// 30 + 0.25 m - 2.4 from the spindle axis. The lower turret stands at -0.25 m, turned half a
// turn about Z, and X2 runs along -X: the tip lies as far out on the other side.
constexpr double kTipRadius = 30.0 + 0.25 * kIn - 2.4;
constexpr double kTipZ = 5.0 + 0.35 * kIn - 3.2;

TEST_F(MillTurnNumbers, TheToolOffsetsOfEitherTurretLeanToItsOwnSide) {
  // In the straight part frame C does not count (every state here has C away from 0). Group
  // minus tip is 4 times the tool axis: (2.4, 0, 3.2) on the upper turret, (-2.4, 0, 3.2) on the
  // lower one. On a lathe part writing diameters the tip offsets 25/26 and 384/385 are exempt
  // from doubling, while the group-to-tip distance along X is doubled as any X distance is.
  struct Case {
    int32_t tg;
    bool lathe;
    int32_t id;
    double value;
  };
  const Case cases[] = {
      {1, false, 432, 2.4},  {1, false, 433, 0.0}, {1, false, 434, 3.2}, {1, false, 25, -2.4}, {1, false, 26, -3.2},
      {1, false, 384, -2.4}, {1, false, 385, -3.2},
      {2, false, 432, -2.4}, {2, false, 434, 3.2}, {2, false, 25, 2.4},  {2, false, 26, -3.2}, {2, false, 384, 2.4},
      {1, true, 432, 4.8},   {1, true, 434, 3.2},  {1, true, 25, -2.4},  {1, true, 384, -2.4}, {1, true, 26, -3.2},
      {2, true, 432, -4.8},  {2, true, 434, 3.2},  {2, true, 25, 2.4},   {2, true, 385, -3.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turret " << c.tg << (c.lathe ? " lathe " : " mill ") << c.id);
    PostRun().lathePart = c.lathe;
    PostRun().modeCommandsFlag = false;
    ASSERT_NO_FATAL_FAILURE(Enter(c.tg));
    EXPECT_NEAR(Value(c.id), c.value, 1e-9);
  }
}

TEST_F(MillTurnNumbers, TheTipSeenFromTheTurningPartAndItsDiameter) {
  // 45 and 47: the tip in the part turned by C at the operation's state. Seen from the part the
  // tip at radius r along machine X stands at r cos c along the part's X, whatever Z; a lathe
  // part writing diameters doubles X. The lower turret's tip lies at -r.
  struct Case {
    int32_t tg;
    bool lathe;
    double c;
  };
  for (const Case& k : {Case{1, false, 0}, Case{1, false, 30}, Case{1, false, 90}, Case{1, false, 180},
                        Case{1, true, 0}, Case{1, true, -60}, Case{2, false, 0}, Case{2, true, 30}}) {
    SCOPED_TRACE(testing::Message() << "turret " << k.tg << (k.lathe ? " lathe " : " mill ") << k.c);
    PostRun().lathePart = k.lathe;
    PostRun().modeCommandsFlag = false;
    ASSERT_NO_FATAL_FAILURE(Enter(k.tg));
    for (int32_t s : {15, 27}) SetC(s, k.c);
    const double x = (k.tg == 1 ? 1.0 : -1.0) * kTipRadius * std::cos(k.c * kDeg) * (k.lathe ? 2.0 : 1.0);
    EXPECT_NEAR(Value(45), x, 1e-9);
    EXPECT_NEAR(Value(47), kTipZ, 1e-9);
  }
}

TEST_F(MillTurnNumbers, TheSpindleIsTheThirdRotarySlot) {
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  struct Case {
    int32_t id;
    double value;
  };
  // 407-409 the move's end (C 30), 410-412 its start (C -20): only slot 2 holds an axis.
  for (const Case& c : {Case{407, 0}, Case{408, 0}, Case{409, 30}, Case{410, 0}, Case{411, 0}, Case{412, -20}}) {
    SCOPED_TRACE(c.id);
    EXPECT_NEAR(Value(c.id), c.value, 1e-9);
  }
  EXPECT_EQ(Line({Cmd(577)}), "error: Invalid Axis for TGAngle");
  EXPECT_EQ(Line({Cmd(578)}), "error: Invalid Axis for TGAngle");
  EXPECT_EQ(Line({Cmd(579)}), "C");
  EXPECT_EQ(Line({Cmd(580)}), "");
  EXPECT_EQ(Line({Cmd(581)}), "");
  EXPECT_EQ(Line({Cmd(582)}), "C90.0");  // the operation's own state
  // The lower turret's set has no rotary axis at all.
  ASSERT_NO_FATAL_FAILURE(Enter(2));
  EXPECT_EQ(Line({Cmd(579)}), "error: Invalid Axis for TGAngle");
  EXPECT_EQ(Line({Cmd(582)}), "");
}

TEST_F(MillTurnNumbers, TheSpindleTurnsTheWorkPieceAsItsRotary) {
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  // The work piece's rotary is C: at the move's start or end as chosen.
  PostOutput().stateBefore = true;
  EXPECT_NEAR(Value(423), -20.0, 1e-9);
  PostOutput().stateBefore = false;
  EXPECT_NEAR(Value(423), 30.0, 1e-9);
  PlaneState().spindleCAxisMode = true;
  EXPECT_NEAR(Value(214), 30.0, 1e-9);
  // 267 brings the angle of the move's end into [0, 360).
  struct Case {
    double c, value;
  };
  for (const Case& k : {Case{30, 30}, Case{725, 5}, Case{-30, 330}, Case{360, 0}}) {
    SCOPED_TRACE(k.c);
    SetC(17, k.c);
    EXPECT_NEAR(Value(267), k.value, 1e-9);
  }
  // The spindle last stood at -20 (written from the move's start) and goes to -30: down by 10,
  // so the signed move keeps the sign and the unsigned one drops it.
  SetC(17, -30);
  CodeState().AbsoluteMode = true;
  def_->formInfo.polarFormat.angleLab = "C";
  RestartTracking();
  ASSERT_EQ(Line({Num(412)}), "-20.");
  EXPECT_EQ(Line({Cmd(535)}), "C-30.0");
  EXPECT_EQ(Line({Cmd(536)}), "");  // at the target the modal form says nothing
  ASSERT_EQ(Line({Num(412)}), "-20.");
  EXPECT_EQ(Line({Cmd(546)}), "C30.0");
  EXPECT_EQ(Line({Cmd(547)}), "");
}

// Switching the lathe spindle on (884) puts the work piece's spindle axis, C, at zero at the
// current step: the zero is queued, and after the flush C's tracked position is 0, whatever it
// was, so C's next word measures from there.
TEST_F(MillTurnNumbers, TheLatheSpindleOnPutsTheSpindleAxisAtZero) {
  ASSERT_NO_FATAL_FAILURE(Enter(1));
  PE::SpindleControl spindle;
  spindle.label = " S";
  spindle.forward.letter = spindle.reverse.letter = spindle.off.letter = " M";
  spindle.forward.number = 13;
  spindle.reverse.number = 14;
  spindle.off.number = 15;
  def_->latheSpindles = {spindle};
  def_->formats["M"] = {PE::CompileFormat("########0"), nullptr};
  const PostAxisOutput c = PostInterpolationSet().GetRotary(2);
  ASSERT_TRUE(c);
  RememberAxisOutput(AxisVal(45.0, c));
  ASSERT_NEAR(CurrentAxisValue(c).value, 45.0, 1e-9);
  AxisStateRecord at = GetStepState(17);
  at.partSpindleDir = 0;
  SetStepState(17, at);
  EXPECT_EQ(Line({Cmd(882), Cmd(884)}), " M13");
  EXPECT_TRUE(OutputPending(c));
  FlushPendingOutputs();
  EXPECT_NEAR(CurrentAxisValue(c).value, 0.0, 1e-9);
}

}  // namespace
