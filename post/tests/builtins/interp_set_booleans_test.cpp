// Booleans that ask the interpolation set, over the axis model's small machine (see the
// fixture): whether an axis reads 0 at the current step, and which axes the set holds for the
// flow's entry at the start state.
#include <gtest/gtest.h>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_mode.h"
#include "post/tests/output/output_fixture.h"

namespace {

using namespace output_test;

class InterpSetBooleans : public AxisModel {
 protected:
  void SetUp() override {
    AxisModel::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    ClearStepStates();
    // The linear words are the tool tip in the part's frame.
    def_->outputModes.front().axes = {AxisDef("X", 0, true, "MARSK PART 1"), AxisDef("Y", 1, true, "MARSK PART 1"),
                                      AxisDef("Z", 2, true, "MARSK PART 1"), AxisDef("A", 0, false)};
    AxisStateRecord r = MillState();
    r.axisValues = {{"X", 10}, {"Y", 2}, {"Z", 30}, {"A", 90}};
    SetStepState(17, r);
    SetStepState(15, r);
    // The machine definition holds no axis sets: the first entry takes the state's operation
    // context and stops at the axis model, which is then built by hand.
    try {
      EnterStepStateNow(17);
    } catch (const CPostException&) {
    }
    PostOutputMode().Build(MillAxisSet(), MillState());
    PostInterpolationSet().Set(MakeInterpSet(MillSetIDs(), machine_), MillState());
    EnterStepStateNow(17);
    PostOpActive = true;
    PostLoopKind = 6;  // a feature loop: the current step is state 17
  }
  void TearDown() override {
    ResetBuiltinState();
    ClearStepStates();
    ResetPostFlowState();
    ResetCodeOutputState();
    AxisModel::TearDown();
  }
  static bool AtStep(double x, double y, double z, double a) {
    AxisStateRecord r = MillState();
    r.axisValues = {{"X", x}, {"Y", y}, {"Z", z}, {"A", a}};
    SetStepState(17, r);
    const BuiltinBooleanFn fn = BooleanBuiltin(514);
    EXPECT_NE(fn, nullptr);
    return fn && fn();
  }
};

// The linear words (the tip in the part frame, X being -(X slide + 1)) and the table's angle.
TEST_F(InterpSetBooleans, SomeAxisOfTheSetReadsZero) {
  struct Case {
    double x, y, z, a;
    bool zero;
  };
  const Case cases[] = {
      {10, 2, 30, 30, false},   {10, 2, 30, 90, false},    // no word reads 0
      {10, 2, 30, 0, true},                                 // the table's angle
      {-1, 2, 30, 30, true},                                // X
      {-1 + 4e-5, 2, 30, 30, true}, {-1 + 1e-4, 2, 30, 30, false},  // within 5e-5 only
  };
  for (const Case& c : cases) EXPECT_EQ(AtStep(c.x, c.y, c.z, c.a), c.zero) << c.x << " " << c.y << " " << c.a;
}

// The flow's entry is the loop's operation; without one neither axis test holds.
TEST_F(InterpSetBooleans, AxesOfTheSetAtTheStartStateForTheFlowEntry) {
  const auto ask = [](int32_t id) { return BooleanBuiltin(id)(); };
  EnterStepStateNow(15);
  BuiltinState().iGlobalOp.first = PostOpInstance{1, 1};
  EXPECT_TRUE(ask(377));
  EXPECT_TRUE(ask(378));
  PostInterpolationSet().SetSlot(2, nullptr);  // no depth axis
  EXPECT_TRUE(ask(377));
  EXPECT_FALSE(ask(378));
  BuiltinState().iGlobalOp.first = PostOpInstance{0, 1};
  EXPECT_FALSE(ask(377));
}

}  // namespace
