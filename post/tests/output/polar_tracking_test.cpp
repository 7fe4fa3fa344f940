// Polar output: written X and Y values turn the work piece's spindle so that the point lies on
// the polar frame's X axis, the solved angle is checked against a C value written with X alone,
// and each flush that turns the spindle records the rotation direction.
#include <gtest/gtest.h>

#include <memory>

#include "geometry/machine_def_seam.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/run/post_op_records.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

// A turning table C (about Z) on the X slide carries work piece 1 and its part; the tool hangs
// from the Z and Y slides as on the fixture's mill.
NodePtr PolarMachine() {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  auto x = Linear("X", 0, 0, {1, 0, 0});
  auto y = Linear("Y", 1, 1, {0, 1, 0});
  auto z = Linear("Z", 2, 2, {0, 0, 1});
  auto c = Rotary("C", 3, 2, {0, 0, 1});
  MachTree::AddChild(root, x);
  MachTree::AddChild(x, c);
  NodePtr wp1 = Datum("WP1", NodeID{NodeID::WorkPiece, 1, 0}, trMatrix{});
  MachTree::AddChild(c, wp1);
  MachTree::AddChild(wp1, Datum("MARSK PART 1", NodeID{NodeID::Part, 1, 0}, trMatrix{}));
  MachTree::AddChild(root, z);
  MachTree::AddChild(z, y);
  NodePtr tg = Datum("TG1", NodeID{NodeID::TurretGroup, 1, 0}, trMatrix{});
  MachTree::AddChild(y, tg);
  NodePtr pos = Datum("MARSK TOOLPOS (1, 1)", NodeID{NodeID::ToolPos, 1, 1}, trMatrix{});
  MachTree::AddChild(tg, pos);
  NodePtr holder = Datum("MARSK HOLDER ATTACH 5", NodeID{NodeID::HolderAttach, 5, 0}, trMatrix{});
  MachTree::AddChild(pos, holder);
  NodePtr tool = Datum("MARSK T5", NodeID{NodeID::Tool, 5, 0}, trMatrix{});
  MachTree::AddChild(holder, tool);
  MachTree::AddChild(tool, Datum("MARSK TOUCHOFF 5", NodeID{NodeID::TouchOff, 5, 0}, trMatrix{}));
  return root;
}

CFlowAxisSet PolarAxisSet() {
  CFlowAxisSet s(FlowAxisSetID{MTKString("Mill"), 1});
  for (const char* a : {"X", "Y", "Z", "C"}) s.add_axis(MTKString(a));
  return s;
}

InterpSetInfo PolarSetIDs() {
  InterpSetInfo ids;
  ids.ids[0] = NodeID{NodeID::Tool, 5, 0};
  ids.ids[1] = NodeID{NodeID::Part, 1, 0};
  for (int32_t i = 0; i < 3; ++i) ids.ids[2 + i] = NodeID{NodeID::Axis, i, 0};
  ids.ids[5] = NodeID{NodeID::Axis, 3, 0};
  return ids;
}

class PolarTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    def_ = std::make_shared<PE::PostProcessor>();
    def_->formInfo.oldStyleMillOpXZPlane = true;
    // X, Y and Z are read on the machine; the virtual linear axis in the polar start frame
    // makes the mode a polar one.
    def_->outputModes.push_back(Mode("OnPart", "Mill", 1,
                                     {AxisDef("X", 0), AxisDef("Y", 1), AxisDef("Z", 2), AxisDef("C", 2, false),
                                      AxisDef(kVirtualLinearAxis, 0, true, "PostEngine.OPSTART.OP.POLAR")}));
    PE::PostFormPtr() = def_;
    ResetPostAxisOutputState();
    machine_ = PolarMachine();
    PostKinematicTree().SetRoot(machine_);
    ClearStepStates();
    state_.op = OpInstID{1, 1};
    state_.turretGroup = 1;
    state_.station = 5;
    state_.partSpindle = 1;
    state_.interp = PolarSetIDs();
    state_.axisSetName = "Mill";
    state_.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"C", 0}};
    ASSERT_NO_FATAL_FAILURE(EnterHandBuiltState28(state_, PolarAxisSet(), PolarSetIDs(), machine_));
    MachineDefHooks h;
    h.wpFirstLinAxis = [](int32_t) { return 2; };  // the work piece turns about C
    SetMachineDefHooks(h);
    saved_ = GetStepperServices();
    StepperServices s = saved_;
    s.GetPolarFrame = [](int16_t, InterpNodes&, trMatrix& out) { GetIdentityMatrix(out); };
    SetStepperServices(s);
  }
  void TearDown() override {
    SetStepperServices(saved_);
    SetMachineDefHooks(MachineDefHooks{});
    BuiltinState().iGlobalOp = PostOpPair{};
    PostOpActive = false;
    PostLoopKind = 0;
    PostOpRecords().clear();
    ClearStepStates();
    PostKinematicTree().SetRoot(nullptr);
    ResetPostAxisOutputState();
    PE::PostFormPtr().reset();
  }
  std::shared_ptr<CPostAxisOutputInfo> Out(const std::string& name) {
    return PostInterpolationSet().GetByName(name);
  }
  void Write(const std::string& name, double v) { RecordPendingOutput(AxisVal(v, Out(name)), false); }
  double C() const { return MachTree::AsAxis(MachTree::FindNodeByName("C", machine_))->state(); }

  std::shared_ptr<PE::PostProcessor> def_;
  NodePtr machine_;
  AxisStateRecord state_;
  StepperServices saved_;
};

TEST_F(PolarTracking, TheSpindleTurnsThePointOntoThePolarAxis) {
  ASSERT_TRUE(PostOutputMode().AnyPolar());
  // Each row is written on the machine as the row before left it; the written point is taken
  // in the part as it stands, and the angle stays within half a turn of the spindle's angle at
  // the step (0 outside the feature loops).
  struct Case {
    double x, y, c;
  };
  for (const Case& k : {Case{10, 0, 0}, Case{0, 10, -90}, Case{10, 0, -90}, Case{0, -10, 0}}) {
    Write("X", k.x);
    Write("Y", k.y);
    FlushPendingOutputs();
    EXPECT_NEAR(C(), k.c, 1e-9) << k.x << ", " << k.y;
  }
}

TEST_F(PolarTracking, InTheFeatureLoopTheStepsSpindleAngleAndFlipFlagGuideTheSolve) {
  // The step the feature loop stands on has the spindle at 170; its element may be flagged as
  // lying across the axis, which adds half a turn.
  struct Case {
    uint8_t flip;
    double c;
  };
  PostLoopKind = 6;
  for (const Case& k : {Case{0, 180}, Case{1, 0}}) {
    AxisStateRecord step = state_;
    step.axisValues = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"C", 170}};
    step.feat.flags[2] = k.flip;
    for (int32_t s : {16, 17}) SetStepState(s, step);
    CurrentMachineAxisValues() = state_.axisValues;  // the machine stands at C 0
    Write("X", -10);
    Write("Y", 0);
    FlushPendingOutputs();
    EXPECT_NEAR(C(), k.c, 1e-9) << int(k.flip);
  }
}

TEST_F(PolarTracking, TheSolvedAngleMayLieFifteenDegreesFromTheWrittenOne) {
  RotaryDirectionComputed() = true;
  struct Case {
    double written;
    bool raises;
  };
  // X alone at 10 on the unturned part: the solved angle is 0.
  for (const Case& k : {Case{0, false}, Case{15, false}, Case{-15, false}, Case{15.0001, true}, Case{-40, true}}) {
    MachTree::AsAxis(MachTree::FindNodeByName("C", machine_))->set_state(0);
    CurrentMachineAxisValues().clear();
    Write("X", 10);
    Write("C", k.written);
    const std::string error = PostErrorOf([] { FlushPendingOutputs(); });
    EXPECT_EQ(error, k.raises ? "Discrepancy in calculated polar angle" : "") << k.written;
  }
  // A Y value written with it: no check.
  Write("X", 10);
  Write("Y", 0);
  Write("C", 90);
  EXPECT_EQ(PostErrorOf([] { FlushPendingOutputs(); }), "");
}

TEST_F(PolarTracking, TheRotationDirectionFollowsTheSpindle) {
  EXPECT_EQ(CurrentRotationDirection(), 2);
  FlushPendingOutputs();  // nothing pending: nothing changes
  EXPECT_EQ(CurrentRotationDirection(), 2);
  Write("X", 0);
  Write("Y", 10);  // C 0 to -90
  FlushPendingOutputs();
  EXPECT_EQ(CurrentRotationDirection(), 0);
  EXPECT_EQ(PreviousRotationDirection(), 2);
  Write("X", 0);
  Write("Y", -10);  // on the turned part the point lies on +X: C -90 to 0
  FlushPendingOutputs();
  EXPECT_NEAR(C(), 0, 1e-9);
  EXPECT_EQ(CurrentRotationDirection(), 1);
  EXPECT_EQ(PreviousRotationDirection(), 0);
  Write("X", 10);
  Write("Y", 0);  // no turn: the direction stays, the previous one catches up
  FlushPendingOutputs();
  EXPECT_EQ(CurrentRotationDirection(), 1);
  EXPECT_EQ(PreviousRotationDirection(), 1);
}

}  // namespace
