// The arc-centre, rotary label and rotary offset commands over a scripted axis output: per
// stepper state the linear and rotary slots there and their values.
#include "post/builtins/axis_word_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>

#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/arc_words.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_mode.h"
#include "post/output/post_interp_set.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
using namespace Korvanex::PostEngine;

namespace {

// A state or slot absent from these maps reads as empty or 0.0, because the lookups use
// operator[].
struct Scripted {
  std::map<int32_t, std::map<int32_t, double>> linear;  // state -> slot -> value
  std::map<int32_t, std::set<int32_t>> rotary;          // state -> rotary slots
};
Scripted& Axes() {
  static Scripted s;
  return s;
}
// One object per slot lives for the whole test process, so a test can set labels or a name on it
// before any state is entered, and what it sets is still there in later tests.
std::shared_ptr<CPostAxisOutputInfo> Output(int32_t slot) {
  static std::map<int32_t, std::shared_ptr<CPostAxisOutputInfo>> outputs;
  auto& o = outputs[slot];
  if (!o) o = std::make_shared<CPostAxisOutputInfo>();
  return o;
}
void EnterState(int32_t state) {
  CPostInterpolationSet& set = PostInterpolationSet();
  // Without this reset, the slots of the state entered before would still count as present in the
  // new one.
  set.Reset();
  for (const auto& [slot, value] : Axes().linear[state]) set.SetSlot(slot, Output(slot));
  // Rotary axes sit after the three linear slots: rotary 1 becomes slot 3 + 1 = 4, which is why
  // the tests below edit Output(4).
  for (int32_t r : Axes().rotary[state]) set.SetSlot(3 + r, Output(3 + r));
}

class AxisWordCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    Axes() = Scripted{};
    // The centre state 21 and the move's start state 16 on X.
    Axes().linear[21] = {{0, 2.0}};
    // Equal to the centre on purpose: the incremental centre is then 2.0 - 2.0 = 0, while the
    // absolute one stays 2.0.
    Axes().linear[16] = {{0, 2.0}};
    PostFlowHooks hooks;
    hooks.EnterStepState = &EnterState;
    hooks.AxisValueAt = [](int32_t slot, int32_t state) { return Axes().linear[state][slot]; };
    hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? 17 : 16; };
    // Every operation answers 27, so rotary axes scripted under state 27 are the ones the
    // operation has.
    hooks.GetOpStepCode = [](const PostOpInstance&) { return 27; };
    SetPostFlowHooks(hooks);
    def_->formats["I"] = {CompileFormat("###0.0###"), nullptr};
    PostRun().arcCentreLabels[0] = {"I", "J", "K"};
    ResetArcMemory(kArcWordForgotten);
  }
  void TearDown() override {
    SetPostFlowHooks(PostFlowHooks{});
    PostInterpolationSet().Reset();
    PostOutputMode().Reset();
    ResetPostFlowState();
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
  // Hides the base Run(limit); RunError still calls the base one. The line is taken and emptied
  // after a run without error, so the next call starts from an empty line.
  std::string Run(const std::vector<int32_t>& ids) {
    std::vector<ProgCommand> records;
    for (int32_t id : ids) records.push_back(Cmd(id));
    Load(records);
    const std::string error = RunError();
    return error.empty() ? TakeLine() : "error: " + error;
  }
};

TEST_F(AxisWordCommands, AModalIncrementalCentreOfZeroSaysNothingTheForcedOneWritesIt) {
  CodeState().AbsoluteMode = false;
  EXPECT_EQ(Run({518}), "");
  EXPECT_EQ(Run({515}), "I0.0");
}

TEST_F(AxisWordCommands, AModalAbsoluteCentreIsWrittenOnceForTheSameValue) {
  def_->formInfo.arcFormat.absArcCenter = true;
  CodeState().AbsoluteMode = true;
  // Both commands run in one program, so a second write would lengthen the line beyond a single
  // I2.0.
  EXPECT_EQ(Run({518, 518}), "I2.0");
  EXPECT_EQ(Run({515}), "I2.0");  // the forced word every time
  EXPECT_EQ(CodeState().LastArcRadius, kArcWordForgotten);
}

TEST_F(AxisWordCommands, TheToolGroupAngleLabelNeedsARotaryAxis) {
  EXPECT_EQ(Run({577}), "error: Invalid Axis for TGAngle");
  Axes().rotary[27] = {1};
  Output(4)->labels.feed = "B";
  Output(4)->labels.rapid = "B";
  CodeState().MotionMode = 0;
  EXPECT_EQ(Run({578}), "B");
}

TEST_F(AxisWordCommands, RotaryOffsetsGoToEveryModeOfTheAxisAndAMissingAxisDoesNothing) {
  FlowAxisSetOutputInfo a, b;
  AxisOutputInfo rotaryB;
  rotaryB.name = "B";
  a.axes = {rotaryB};
  b.axes = {rotaryB};
  def_->outputModes = {a, b};
  // The name is what the test gives this output in common with the axis entries of both modes.
  Output(4)->name = "B";
  PostOutputMode().dirty = false;
  EXPECT_EQ(Run({590}), "");  // no rotary axis at the operation's state
  EXPECT_FALSE(PostOutputMode().dirty);
  Axes().rotary[27] = {1};
  // Literals count from 1, so Lit(1) is the "12.5" passed here.
  Load({Cmd(588), Lit(1)}, {"12.5"});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(def_->outputModes[0].axes[0].offset, 12.5);
  EXPECT_EQ(def_->outputModes[1].axes[0].offset, 12.5);
  EXPECT_TRUE(PostOutputMode().dirty);
  // Cleared by hand so that the repeat of the same 12.5 shows whether an equal offset marks the
  // mode again.
  PostOutputMode().dirty = false;
  Load({Cmd(588), Lit(1)}, {"12.5"});
  ASSERT_EQ(RunError(), "");
  EXPECT_FALSE(PostOutputMode().dirty);  // unchanged: no new start
  EXPECT_EQ(Run({591}), "");
  EXPECT_EQ(def_->outputModes[1].axes[0].offset, 0.0);
}

}  // namespace
