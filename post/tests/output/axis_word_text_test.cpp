// The text of an axis word on a machine that has moved: its label, then in absolute mode the
// value and in incremental mode its distance from where the machine stands, in the label's
// format, with the direction's forced minus sign.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_output.h"
#include "post/run/post_op_records.h"
#include "post/tests/output/output_fixture.h"

using namespace output_test;

namespace {

class AxisWordText : public AxisModel {
 protected:
  void SetUp() override {
    AxisModel::SetUp();
    // The words measure the tool tip in the part, which the X slide moves.
    const char* part = "PostEngine.ROTATED.PART";
    def_->outputModes = {Mode("OnPart", "Mill", 1,
                              {AxisDef("X", 0, true, part), AxisDef("Y", 1, true, part), AxisDef("Z", 2, true, part),
                               AxisDef("A", 0, false)})};
    ResetCodeOutputState();
    ClearStepStates();
    AxisStateRecord state = MillState();
    state.axisValues = {{"X", 0}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    ASSERT_NO_FATAL_FAILURE(EnterHandBuiltState28(state, MillAxisSet(), MillSetIDs(), machine_));
    x_ = PostInterpolationSet().GetByName("X");
    ASSERT_TRUE(x_);
    x_->labels.feed = "X";
    x_->labels.feedInc = "XI";
    x_->labels.feedFormat = PE::CompileFormat("###0.0##");
    x_->labels.feedIncFormat = PE::CompileFormat("###0.0###");
    CodeState().MotionMode = 0;
  }
  void TearDown() override {
    PostFiles().lineBuffer.clear();
    BuiltinState().iGlobalOp = PostOpPair{};
    PostOpActive = false;
    PostOpRecords().clear();
    ClearStepStates();
    ResetCodeOutputState();
    AxisModel::TearDown();
  }
  static std::string TakeLine() {
    const std::string s = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    return s;
  }

  CPostInterpolationSet::OutputPtr x_;
};

// Each word is forced out and checked against its text made from the label, the move from the
// current value and the format as they are asked one by one, and against the text it must be.
TEST_F(AxisWordText, AWordIsItsValueOrItsMoveInItsFormat) {
  RecordPendingOutput(AxisVal(1.0, x_), false);
  FlushPendingOutputs();
  ASSERT_NEAR(CurrentAxisValue(x_).value, 1.0, 1e-9);
  const struct {
    bool absolute;
    double value;
    bool negativeDirection;
    bool noRounding;
    const char* text;
  } cases[] = {
      {true, 2.5, false, false, "X2.5"},
      {true, 2.12345, false, false, "X2.123"},
      {true, -0.25, false, false, "X-0.25"},
      {true, 0.5, true, false, "X-0.5"},
      {true, 2.12345, false, true, "X2.123"},
      {false, 2.5, false, false, "XI1.5"},
      {false, 1.0, false, false, "XI0.0"},
      {false, -3.25, false, false, "XI-4.25"},
      {false, 2.12345678, false, false, "XI1.1235"},
      {false, 1.5, true, false, "XI-0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.absolute ? " absolute" : " incremental"));
    CodeState().AbsoluteMode = c.absolute;
    AxisVal v(c.value, x_);
    v.provenance.negativeDirection = c.negativeDirection;
    v.provenance.noRounding = c.noRounding;
    OutputAxisWord(v, 1, false);
    const std::string written = TakeLine();
    AxisVal w = v;
    w.ToOutput(AxisOutputFormat(*x_));
    AxisVal r = RelativeValue(w);
    const std::string asked = AxisOutputLabel(*x_) + FormatAxisValue(AxisOutputFormat(*x_), r).str();
    EXPECT_EQ(written, asked);
    EXPECT_EQ(written, c.text);
  }
}

}  // namespace
