// The pass-shift, repeat-offset and named-axis numbers over a scripted axis output: per stepper
// state the linear slots there and their values.
#include "post/builtins/shift_numbers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "post/builtins/code_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/run/posting_settings.h"
#include "post/run/run_settings.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;

namespace {

std::map<int32_t, std::map<int32_t, double>>& States() {
  static std::map<int32_t, std::map<int32_t, double>> s;
  return s;
}
// One output per slot, the same in every state, as the axis output model keeps them.
std::shared_ptr<CPostAxisOutputInfo> SlotOutput(int32_t slot) {
  static std::map<int32_t, std::shared_ptr<CPostAxisOutputInfo>> outputs;
  auto& o = outputs[slot];
  if (!o) o = std::make_shared<CPostAxisOutputInfo>();
  return o;
}
void EnterState(int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  set.Reset();
  for (const auto& [slot, value] : States()[state]) set.SetSlot(slot, SlotOutput(slot));
}
double ValueAt(int32_t slot, int32_t state) { return States()[state][slot]; }

class ShiftNumbers : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    States().clear();
    // One pass from state 6 to 7 moves X by 0.25 and Z by -0.1; the operation stands at
    // state 27 with X 4 and Z 1.
    States()[6] = {{0, 1.0}, {1, 2.0}, {2, 0.5}};
    States()[7] = {{0, 1.25}, {1, 2.0}, {2, 0.4}};
    States()[27] = {{0, 4.0}, {1, 3.0}, {2, 1.0}};
    // The two pass states are filled, so that their values can be told apart by the states.
    AxisStateRecord pass;
    pass.axisValues = {{"X", 1.0}};
    SetStepState(6, pass);
    pass.stepNumber = 2;
    SetStepState(7, pass);
    PostFlowHooks hooks;
    hooks.EnterStepState = &EnterState;
    hooks.AxisValueAt = &ValueAt;
    hooks.GetOpStepCode = [](const PostOpInstance&) { return 27; };
    SetPostFlowHooks(hooks);
    PostSettings = std::make_shared<PostingSettings>();
    PostSettings->MillMultiPartCount = 3;
    PostSettings->MillMultiPartOptions.RepeatOffset[0] = 5.0;
    PostSettings->MillMultiPartOptions.RepeatOffset[2] = -2.0;
  }
  void TearDown() override {
    SetPostFlowHooks(PostFlowHooks{});
    ResetAllStepStates();
    PostInterpolationSet().Reset();
    PostOutputMode().Reset();
    ResetPostFlowState();
    PostSettings.reset();
    BuiltinProgram::TearDown();
  }
  // The value of a number that reads one literal after another.
  double NumberWithLiterals(int32_t id, std::vector<std::string> literals) {
    std::vector<ProgCommand> records = {Num(id)};
    for (size_t i = 1; i <= literals.size(); ++i) records.push_back(Lit(int32_t(i)));
    Load(records, std::move(literals));
    OpenMathStack(VariableSetDestination{"V", true, false});
    PushPassthroughItem();
    ProcessFile();
    const double v = GetCurFrame()->localVariables["V"];
    ClearCallStack();
    return v;
  }
};

TEST_F(ShiftNumbers, PassShiftsAndPositionsPerCut) {
  // The operation (none here) has one cut.
  struct Case {
    int32_t id;
    std::string n;
    double value;
  };
  const Case cases[] = {
      {20, "", 0.25},    {22, "", -0.1},     {21, "", 0.0},
      {48, "", 1.0},     {50, "", 0.5},       // the position at state 7 less one pass
      {54, "1", 0.0},    {54, "3", 0.5},     {56, "0", 0.1},
      {141, "1", 1.25},  {141, "0", 1.5},    {143, "3", 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const double v = c.n.empty() ? NumberValue(c.id) : NumberValue(c.id, {c.n});
    EXPECT_NEAR(v, c.value, 1e-12);
  }
}

TEST_F(ShiftNumbers, RepeatOffsetsOfMultiPartOutput) {
  struct Case {
    int32_t id;
    std::string n;
    double value;
  };
  const Case cases[] = {
      {58, "", 5.0},   {60, "", -2.0},  {59, "", 0.0},
      {45, "", -1.0},  {47, "", 3.0},    // the operation's position without the repeat offset
      {51, "3", 0.0},  {51, "2", -5.0}, {53, "1", 4.0},
      {144, "3", 4.0}, {144, "1", 14.0}, {146, "2", -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const double v = c.n.empty() ? NumberValue(c.id) : NumberValue(c.id, {c.n});
    EXPECT_NEAR(v, c.value, 1e-12);
  }
}

TEST_F(ShiftNumbers, ANamedAxisDirectionReadsZForAnyOtherComponent) {
  auto node = std::make_shared<MachTree::RotaryAxisNode>("B", "B", MachTree::NodeID{MachTree::NodeID::Custom, 7, 0});
  node->direction = TPt3d{0.6, 0.0, 0.8};
  auto out = std::make_shared<CPostAxisOutputInfo>();
  out->name = "B";
  out->axisNode = node;
  out->linear = false;
  PostOutputMode().outputs.push_back(out);
  PostOutputMode().dirty = false;
  struct Case {
    const char* component;
    double value;
  };
  for (const Case& c : {Case{"X", 0.6}, Case{"x", 0.6}, Case{"Y", 0.0}, Case{"z", 0.8}, Case{"Q", 0.8}, Case{"", 0.8}}) {
    SCOPED_TRACE(c.component);
    EXPECT_NEAR(NumberWithLiterals(480, {"B", c.component}), c.value, 1e-12);
  }
  // A name without an axis reads no axis.
  EXPECT_EQ(NumberWithLiterals(480, {"W", "X"}), 0.0);
}

}  // namespace
