// The current plane and its change, the arc direction flags, the rapid-type move test and the
// spindle C-axis mode.
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;

namespace {

// Step states, plane state and code state are shared by the whole program, so both ends of a test
// clear them. The base fixture is set up first and torn down last.
class PlaneStateTest : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPlaneState();
    ClearStepStates();
    PostOpActive = false;
  }
  void TearDown() override {
    ClearStepStates();
    ResetPlaneState();
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
  // Fills step slot n with a record whose feature is f and whose only axis value is X at 0. The
  // queries take the slot number, not the feature.
  static void StateWith(int32_t n, const CFeature& f) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", 0});
    r.feat.feature = f;
    SetStepState(n, r);
  }
  static CFeature Typed(int32_t type) {
    CFeature f;
    f.set_type(type);
    return f;
  }
};

// Setting plane 1 over plane 1 leaves slots 28 and 32 filled; moving to plane 2 empties both.
TEST_F(PlaneStateTest, SettingTheCurrentPlaneAgainKeepsTheStates) {
  CodeState().CurrentPlane = 1;
  StateWith(28, Typed(kFeatLine));
  StateWith(32, Typed(kFeatLine));
  SetPlane(1);
  EXPECT_TRUE(IsStepStateFilled(28));
  EXPECT_TRUE(IsStepStateFilled(32));
  // Another plane drops the states that depend on it.
  SetPlane(2);
  EXPECT_EQ(CodeState().CurrentPlane, 2);
  EXPECT_FALSE(IsStepStateFilled(28));
  EXPECT_FALSE(IsStepStateFilled(32));
}

// Among the markers, the operation's start and end count as rapid but the first synch position
// doesn't, so the marker's text decides and not merely its being a marker.
TEST_F(PlaneStateTest, RapidTypeFeatures) {
  CFeature marker;
  struct Case {
    CFeature f;
    bool rapid;
  };
  const Case cases[] = {
      {Typed(kFeatRapid), true},
      {Typed(19), true},
      {Typed(33), true},
      {Typed(kFeatAxisMove), true},
      {Typed(kFeatLine), false},
      {Typed(kFeatCircle), false},
      {MakeMarkerFeature("MRK.PI.InterOp Op End", marker), true},
      {MakeMarkerFeature("MRK.PI.InterOp Op Start", marker), true},
      {MakeMarkerFeature("MRK.PI.InterOp First Synch Pos", marker), false},
      {Typed(kFeatCTool), false},
  };
  for (const Case& c : cases) {
    StateWith(17, c.f);
    EXPECT_EQ(IsRapidFeature(17), c.rapid) << c.f.type;
  }
  def_->formInfo.allowCustomFeats = true;
  StateWith(17, Typed(kFeatCTool));
  EXPECT_TRUE(IsRapidFeature(17));
  // Stepper-style repeats bring control elements to the post as well.
  def_->formInfo.allowCustomFeats = false;
  // The other flag is switched off first, so this one has to make the same feature in slot 17
  // rapid by itself.
  def_->formInfo.useStepperStyleRepeats = true;
  EXPECT_TRUE(IsRapidFeature(17));
}

TEST_F(PlaneStateTest, LegacyArcReversalByPlane) {
  // Planes count from 1 and the flags from 0, so plane 2 reads the middle flag.
  PlaneState().legacyArcReversal = {false, true, false};  // only XZ
  EXPECT_FALSE(LegacyArcReversal(1));
  EXPECT_TRUE(LegacyArcReversal(2));
  EXPECT_FALSE(LegacyArcReversal(3));
  PostRun().lathePart = true;
  // On a lathe part with this setting the XZ flag answers for the other planes too: plane 3 now
  // gives true although its own flag is still false.
  def_->formInfo.onlyUseXZArcReversalForLathe = true;
  EXPECT_TRUE(LegacyArcReversal(3));
  PostRun().lathePart = false;
}

TEST_F(PlaneStateTest, TheCAxisModeNamesThePolarAngleLabel) {
  def_->formInfo.polarFormat.angleLab = "C";
  // Having a label in the polar format isn't enough: the query stays empty until the C-axis mode
  // is on.
  EXPECT_EQ(CAxisLabel(), "");
  EXPECT_FALSE(CAxisLabelNegates());
  // Command 474 turns the mode on and sets stateBefore; 473 clears stateBefore. The label is
  // checked as empty only after the explicit clear of the mode.
  Load({Cmd(474)});
  Run();
  EXPECT_TRUE(PlaneState().spindleCAxisMode);
  EXPECT_TRUE(PostOutput().stateBefore);
  EXPECT_EQ(CAxisLabel(), "C");
  Load({Cmd(473)});
  Run();
  EXPECT_FALSE(PostOutput().stateBefore);
  ClearSpindleCAxisMode();
  EXPECT_EQ(CAxisLabel(), "");
}

}  // namespace
