#include "post/builtins/load_feature.h"

#include <cmath>
#include <map>
#include <string>

#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_mode.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/output/output_fixture.h"

using namespace builtin_test;

namespace {

// Runs position loads over the axis model's small machine, its part turned a quarter turn about
// Z: a point of the operation frame lands in the machine frame turned, x along machine Y and y
// along machine -X.
class LoadFeature : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    def_->outputModes.push_back(output_test::Mode("OnPart", "Mill", 1, output_test::MillAxes()));
    ResetPostAxisOutputState();
    ClearStepStates();
    ResetPostFlowState();
    SetPostFlowHooks(PostFlowHooks{});  // the axis model is set up by hand: no state is entered
    machine_ = output_test::MakeMachine();
    PostKinematicTree().SetRoot(machine_);
    trMatrix turned = output_test::Shift(1, 0, 3);
    turned.m[0][0] = 0, turned.m[0][1] = -1, turned.m[1][0] = 1, turned.m[1][1] = 0;
    std::static_pointer_cast<MachTree::DatumNode>(MachTree::FindNodeByName("MARSK PART 1", machine_))
        ->set_datum(turned);
    for (int32_t s : {15, 17}) {
      AxisStateRecord r = output_test::MillState();
      r.axisValues = {{"X", 10.0 + s}, {"Y", 2}, {"Z", 30}, {"A", double(s)}};
      SetStepState(s, r);
    }
    PostOutputMode().Build(output_test::MillAxisSet(), output_test::MillState());
  }
  void TearDown() override {
    ClearStepStates();
    ResetPostFlowState();
    InPointLoop = false;
    SetPostFlowHooks(PostFlowHooks{});
    PostInterpolationSet().Reset();
    PostKinematicTree().SetRoot(nullptr);
    ResetPostAxisOutputState();
    BuiltinProgram::TearDown();
  }
  static std::map<std::string, double> Values(int32_t state) {
    std::map<std::string, double> out;
    for (const auto& v : GetStepState(state).axisValues) out[v.name] = v.value;
    return out;
  }
  MachTree::NodePtr machine_;
};

TEST_F(LoadFeature, ThePointIsTurnedIntoTheMachineAndLoadedIntoThePointState) {
  struct Case {
    const char* name;
    int32_t loopKind;
    ProgCommand opener;
    double sourceA;  // the rotary value state 20 keeps from its source state
  };
  const Case cases[] = {
      {"path loop, command", 6, Cmd(401), 17},
      {"hole loop, number", 7, Num(208), 17},
      {"outside the feature loops: the operation's state", 0, Cmd(401), 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStepState(20);
    InPointLoop = false;
    PostLoopKind = c.loopKind;
    Load({c.opener, Const(1), Const(2), Const(3), Cmd(15)});
    ASSERT_EQ(RunError(), "");
    EXPECT_TRUE(Lines().empty());  // the expression has no value to write
    EXPECT_TRUE(InPointLoop);
    const auto v = Values(20);
    EXPECT_NEAR(v.at("X"), -2, 1e-9);
    EXPECT_NEAR(v.at("Y"), 1, 1e-9);
    EXPECT_NEAR(v.at("Z"), 3, 1e-9);
    EXPECT_DOUBLE_EQ(v.at("A"), c.sourceA);
    EXPECT_EQ(GetStepState(20).op.op, 1);
  }
}

TEST_F(LoadFeature, StepLoopsOnThePreviousOperationKeepTheirPoint) {
  for (int32_t kind : {1, 3}) {
    SCOPED_TRACE(kind);
    PostLoopKind = kind;
    Load({Cmd(401), Const(1), Const(2), Const(3), Cmd(15)});
    Run();
    EXPECT_FALSE(IsStepStateFilled(20));
    EXPECT_FALSE(InPointLoop);
  }
}

}  // namespace

namespace {

TEST_F(LoadFeature, CommandNineFortySixLoadsTwoCoordinates) {
  PostLoopKind = 6;
  Load({Cmd(946), Const(1), Const(2), Cmd(15)});
  ASSERT_EQ(RunError(), "");
  EXPECT_TRUE(Lines().empty());
  const auto v = Values(20);
  EXPECT_NEAR(v.at("X"), -2, 1e-9);
  EXPECT_NEAR(v.at("Y"), 1, 1e-9);
  EXPECT_NEAR(v.at("Z"), 0, 1e-9);
}

}  // namespace
