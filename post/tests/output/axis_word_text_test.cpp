// The text of an axis word on a machine that has moved: its label, then in absolute mode the
// value and in incremental mode its distance from where the machine stands, in the label's
// format, with the direction's forced minus sign.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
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

// The run's own hooks for a test's span: the step states' entering and the axis words' output,
// the hooks before them and a clean word state given back at its end.
struct RunWordHooks {
  const PostFlowHooks saved = GetPostFlowHooks();
  RunWordHooks() {
    InstallStepStateHooks();
    InstallAxisWordHooks();
  }
  ~RunWordHooks() {
    SetPostFlowHooks(saved);
    ResetAxisWordState();
  }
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

// A slot's word, its motion test passed over, is written and remembered as the same value taken
// through the general word path: the text in the format of the motion and absolute mode of the
// moment, and the internal value the flush then places.
TEST_F(AxisWordText, ASlotWordIsTheGeneralWordOfItsValue) {
  x_->labels.rapid = "XR";
  x_->labels.rapidInc = "XRI";
  // Trailing zeros kept: a word in another mode's format reads differently.
  x_->labels.rapidFormat = PE::CompileFormat("###0.000");
  x_->labels.rapidIncFormat = PE::CompileFormat("###0");
  // Output and internal forms differ.
  x_->offset = 0.25;
  x_->scale = 2.0;
  const struct {
    int32_t motion;
    bool absolute;
    double at;  // where the X slide stands
  } cases[] = {
      {0, true, 1.23456}, {1, true, 1.5}, {0, false, 2.71828}, {1, false, -0.5}, {1, true, 3.14159},
      {0, true, -2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.motion) + (c.absolute ? " absolute " : " incremental ") + std::to_string(c.at));
    CodeState().MotionMode = c.motion;
    CodeState().AbsoluteMode = c.absolute;
    GetStepState(28).axisValues = {{"X", c.at}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    // The general path first, from the same starting value.
    RecordPendingOutput(AxisVal(1.0, x_), false);
    FlushPendingOutputs();
    OutputAxisWord(OutputValueAt(x_, 28), 1, true);
    const std::string general = TakeLine();
    FlushPendingOutputs();
    const double generalValue = CurrentAxisValue(x_).value;
    RecordPendingOutput(AxisVal(1.0, x_), false);
    FlushPendingOutputs();
    OutputAxis(x_, 28, 1);
    EXPECT_EQ(TakeLine(), general);
    EXPECT_TRUE(OutputPending(x_));
    FlushPendingOutputs();
    EXPECT_EQ(CurrentAxisValue(x_).value, generalValue);
    EXPECT_FALSE(general.empty());
  }
}

// A word that tests its motion first writes exactly when the motion test asked of its state
// answers that it moves, and then the general word of the state's value: forced words (listed
// or not), tracked ones and words standing still or moving, with the state's tool mounted once
// for the test and the value.
TEST_F(AxisWordText, AWordTestedForMotionIsWrittenAsItsStatesTestAnswers) {
  CodeState().AbsoluteMode = true;
  const struct {
    const char* what;
    double at;                           // where the state puts the X slide (-2: at X 1)
    std::vector<std::string> forced;     // the forced words, when forcing is on
    bool forcing, tracked;
    const char* text;  // the word written
  } cases[] = {
      {"standing still", -2.0, {}, false, false, ""},
      {"moving", 2.5, {}, false, false, "X-3.5"},
      {"moving less than the format shows", -2.0001, {}, false, false, ""},
      {"standing still, forced", -2.0, {"X"}, true, false, "X1.0"},
      {"moving, forcing another word", 2.5, {"Y"}, true, false, ""},
      {"standing still, forcing none", -2.0, {}, true, false, ""},
      {"standing still, tracked", -2.0, {}, false, true, "X1.0"},
      {"moving back", -0.75, {}, false, false, "X-0.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GetStepState(28).axisValues = {{"X", c.at}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    // The machine written at X 1, forced and tracked words as the case has them.
    auto start = [&] {
      ResetAxisWordState();
      RecordPendingOutput(AxisVal(1.0, x_), false);
      FlushPendingOutputs();
      if (c.tracked) TrackOutput("X");
      ForcedAxes().names = c.forced;
      ForcedAxes().on = c.forcing;
    };
    start();
    std::string general;
    if (OutputMoves(x_, 28, true)) {
      OutputAxisWord(OutputValueAt(x_, 28), 1, true);
      general = TakeLine();
    }
    start();
    OutputAxis(x_, 28, 0);
    EXPECT_EQ(TakeLine(), general);
    EXPECT_EQ(general, c.text);
    EXPECT_EQ(OutputPending(x_), !general.empty());
  }
  ResetAxisWordState();
}

// An interpolation-set word through the run's own hooks (the step states' entering, the axis
// words' OutputLinearAxis, which OutputInterpAxis writes inline) is the word the same hook writes
// when called, and the word OutputLinearAxis writes: moving or standing still, forced or not, the
// state entered already or entered anew, and slots that are not linear.
TEST_F(AxisWordText, AnInterpolationWordIsTheLinearSlotsWordHoweverItIsReached) {
  CodeState().AbsoluteMode = true;
  const RunWordHooks runHooks;
  const PostFlowHooks own = GetPostFlowHooks();
  PostFlowHooks called = own;  // the same writing, reached through a hook call
  called.OutputInterpAxis = [](int32_t slot, int32_t state, int32_t force) { OutputLinearAxis(slot, state, force); };
  const struct {
    int32_t slot;
    double at;  // where the state puts the X slide (-2: at X 1)
    int32_t force;
    bool entered;  // state 28 entered before the word
    const char* text;
  } cases[] = {
      {0, 2.5, 0, true, "X-3.5"},   {0, -2.0, 0, true, ""},     {0, -2.0, 1, true, "X1.0"},
      {0, -0.75, 0, false, "X-0.25"}, {0, -2.0, 1, false, "X1.0"}, {0, -2.0, 0, false, ""},
      {3, 2.5, 1, true, ""},        {-1, 2.5, 1, true, ""},    {6, 2.5, 1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.at << " force " << c.force << " entered "
                                    << c.entered);
    GetStepState(28).axisValues = {{"X", c.at}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    auto start = [&](const PostFlowHooks& hooks) {
      SetPostFlowHooks(hooks);
      ResetAxisWordState();
      RecordPendingOutput(AxisVal(1.0, x_), false);
      FlushPendingOutputs();
      if (c.entered) EnterStepStateNow(28);
      else ForgetEnteredStepState();
    };
    std::vector<std::string> words;
    std::vector<bool> pending;
    start(own);
    OutputInterpAxis(c.slot, 28, c.force);
    words.push_back(TakeLine());
    pending.push_back(OutputPending(x_));
    start(called);
    OutputInterpAxis(c.slot, 28, c.force);
    words.push_back(TakeLine());
    pending.push_back(OutputPending(x_));
    start(own);
    OutputLinearAxis(c.slot, 28, c.force);
    words.push_back(TakeLine());
    pending.push_back(OutputPending(x_));
    EXPECT_EQ(words, std::vector<std::string>(3, c.text));
    EXPECT_EQ(pending, std::vector<bool>(3, *c.text != '\0'));
    EXPECT_EQ(EnteredStepState(), 28);
  }
}

// Entering counted per word: through any entering hook other than the step states' own, the
// word enters its state once to test the slot and, for a linear slot, twice more inside
// OutputLinearAxis, as that hook may change the set at every entering.
int32_t g_enterings = 0;
TEST_F(AxisWordText, AnInterpolationWordThroughAnotherEnteringEntersAsOutputLinearAxisDoes) {
  CodeState().AbsoluteMode = true;
  const RunWordHooks runHooks;
  PostFlowHooks counting = GetPostFlowHooks();
  counting.EnterStepState = [](int32_t state) {
    ++g_enterings;
    EnterStepStateNow(state);
  };
  SetPostFlowHooks(counting);
  const struct {
    int32_t slot;
    int32_t enterings;
    const char* text;
  } cases[] = {{0, 3, "X-3.5"}, {3, 1, ""}, {-1, 1, ""}};
  GetStepState(28).axisValues = {{"X", 2.5}, {"A", 0}, {"Z", 0}, {"Y", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    ResetAxisWordState();
    RecordPendingOutput(AxisVal(1.0, x_), false);
    FlushPendingOutputs();
    g_enterings = 0;
    OutputInterpAxis(c.slot, 28, 0);
    EXPECT_EQ(g_enterings, c.enterings);
    EXPECT_EQ(TakeLine(), c.text);
  }
}

// Any other word hook beside the step states' entering is called for the linear slots, with the
// word's slot, state and force, and writes nothing of its own.
std::vector<std::vector<int32_t>> g_hookWords;
TEST_F(AxisWordText, AnotherInterpolationWordHookIsCalledForTheLinearSlots) {
  CodeState().AbsoluteMode = true;
  const RunWordHooks runHooks;
  PostFlowHooks recording = GetPostFlowHooks();
  recording.OutputInterpAxis = [](int32_t slot, int32_t state, int32_t force) {
    g_hookWords.push_back({slot, state, force});
  };
  SetPostFlowHooks(recording);
  GetStepState(28).axisValues = {{"X", 2.5}, {"A", 0}, {"Z", 0}, {"Y", 0}};
  const struct {
    int32_t slot, force;
    bool called;
  } cases[] = {{0, 0, true}, {2, 1, true}, {3, 1, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    g_hookWords.clear();
    OutputInterpAxis(c.slot, 28, c.force);
    std::vector<std::vector<int32_t>> expected;
    if (c.called) expected.push_back({c.slot, 28, c.force});
    EXPECT_EQ(g_hookWords, expected);
    EXPECT_EQ(TakeLine(), "");
  }
}

}  // namespace
