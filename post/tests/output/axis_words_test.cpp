// Axis words: labels and formats by motion and absolute mode, when a word is written, the
// suppressed Z word, forced and tracked axes, and the rotary direction rule.
#include <gtest/gtest.h>

#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/flow/post_flow_services.h"
#include "post/tests/builtins/builtin_program.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/tests/post_error_of.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

std::shared_ptr<CPostAxisOutputInfo> Linear(const std::string& name, int32_t component) {
  auto o = std::make_shared<CPostAxisOutputInfo>();
  o->name = name;
  o->component = component;
  o->labels = {name, name + "f", name + "r", name + "ri"};
  o->labels.feed = name;
  o->labels.feedInc = name + "I";
  o->labels.rapid = name;
  o->labels.rapidInc = name + "RI";
  const auto f = PE::CompileFormat("###0.0##");
  o->labels.feedFormat = o->labels.rapidFormat = f;
  o->labels.feedIncFormat = PE::CompileFormat("###0.0");
  o->labels.rapidIncFormat = PE::CompileFormat("###0");
  return o;
}

class AxisWords : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetAxisWordState();
  }
  void TearDown() override {
    ResetAxisWordState();
    ResetCodeOutputState();
    BuiltinProgram::TearDown();
  }
};

TEST_F(AxisWords, LabelAndFormatFollowMotionAndAbsoluteMode) {
  const auto x = Linear("X", 0);
  struct Case {
    int32_t motion;
    bool absolute;
    const char* label;
    const char* word;  // 1.2345 in that label's format
  };
  const Case cases[] = {
      {1, true, "X", "1.235"}, {0, true, "X", "1.235"}, {1, false, "XRI", "1"}, {0, false, "XI", "1.2"}};
  for (const Case& c : cases) {
    CodeState().MotionMode = c.motion;
    CodeState().AbsoluteMode = c.absolute;
    EXPECT_EQ(AxisOutputLabel(*x), c.label);
    EXPECT_EQ(PE::FormatRounded(1.2345, AxisOutputFormat(*x)).str(), c.word) << c.label;
  }
}

TEST_F(AxisWords, AWordIsWrittenWhenItDiffersFromTheCurrentValueOrIsForced) {
  const auto x = Linear("X", 0);
  CodeState().MotionMode = 0;
  // Outside a run the machine stands at 0: a value that rounds to 0 is not written.
  OutputAxisWord(AxisVal(0.0001, x), 0, false);
  EXPECT_EQ(TakeLine(), "");
  OutputAxisWord(AxisVal(0.0001, x), 1, false);
  EXPECT_EQ(TakeLine(), "X0.0");
  OutputAxisWord(AxisVal(2.5, x), 0, false);
  EXPECT_EQ(TakeLine(), "X2.5");
}

TEST_F(AxisWords, TrackedAndForcedAxesCountAsChanged) {
  const auto x = Linear("X", 0), y = Linear("Y", 1);
  EXPECT_FALSE(ValueDiffersFromCurrent(AxisVal(0, x)));
  TrackOutput("X");
  EXPECT_TRUE(ValueDiffersFromCurrent(AxisVal(0, x)));
  EXPECT_TRUE(IsOutputTracked("X"));
  EXPECT_DOUBLE_EQ(CurrentAxisValue(x).value, 0.0);
  ResetAxisWordState();
  // Forced mode: only the listed names count, moving or not.
  ForcedAxes().Add("Y");
  EXPECT_TRUE(ValueDiffersFromCurrent(AxisVal(0, y)));
  EXPECT_FALSE(ValueDiffersFromCurrent(AxisVal(7, x)));
  ForcedAxes().Clear();
  EXPECT_TRUE(ValueDiffersFromCurrent(AxisVal(7, x)));
}

TEST_F(AxisWords, SuppressedZWordsAreNeitherWrittenNorRemembered) {
  const auto x = Linear("X", 0), z = Linear("Z", 2);
  SuppressZ() = true;
  OutputAxisWord(AxisVal(1.5, z), 1, true);  // would raise "Bad axis info" if remembered
  EXPECT_EQ(TakeLine(), "");
  OutputAxisWord(AxisVal(1.5, x), 1, false);
  EXPECT_EQ(TakeLine(), "X1.5");
  EXPECT_TRUE(IsSuppressedZ(z));
  EXPECT_FALSE(IsSuppressedZ(x));
}

// A word remembered is taken off the forced list, whether or not the tracking queues it; the
// list stays forced for the rest.
TEST_F(AxisWords, ARememberedWordLeavesTheForcedList) {
  const auto x = Linear("X", 0), y = Linear("Y", 1);
  OutputTrackingOn() = false;  // nothing queued: the outputs need no axis node
  ForcedAxes().Add("X");
  ForcedAxes().Add("Y");
  OutputAxisWord(AxisVal(1.5, x), 1, true);
  EXPECT_EQ(TakeLine(), "X1.5");
  EXPECT_EQ(ForcedAxes().names, std::vector<std::string>{"Y"});
  EXPECT_TRUE(ForcedAxes().on);
  RememberAxisOutput(AxisVal(2.0, x));  // off the list already
  EXPECT_EQ(ForcedAxes().names, std::vector<std::string>{"Y"});
  RememberAxisOutput(AxisVal(2.0, y));
  EXPECT_TRUE(ForcedAxes().names.empty());
  EXPECT_TRUE(ForcedAxes().on);
}

TEST_F(AxisWords, RememberingAValueNeedsItsAxisNode) {
  const auto x = Linear("X", 0);
  try {
    OutputAxisWord(AxisVal(1.5, x), 1, true);
    FAIL() << "no post error";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Bad axis info");
  }
}

TEST_F(AxisWords, TheNegateTableHoldsThreeFlags) {
  SetAxisNegateFlag(1, true);
  SetAxisNegateFlag(3, true);  // outside the table: nothing changes
  EXPECT_DOUBLE_EQ(AxisNegateSign(0), 1.0);
  EXPECT_DOUBLE_EQ(AxisNegateSign(1), -1.0);
  EXPECT_DOUBLE_EQ(AxisNegateSign(2), 1.0);
  EXPECT_DOUBLE_EQ(AxisNegateSign(3), 1.0);
}

TEST_F(AxisWords, RotaryTargetsNormaliseAndTakeTheirDirection) {
  auto a = std::make_shared<CPostAxisOutputInfo>();
  a->name = "A";
  a->linear = false;
  struct Case {
    double target, current;
    bool reverse;
    double value;
    bool negative;
  };
  const Case cases[] = {
      {-90, 0, false, -90, false},  // normalises to 270, then 360 - 270 the short way down
      {90, 0, false, 270, false},   // up: d = +1 × (360 - 90)
      {90, 0, true, -270, false},
      {360, 10, false, 0, false},   // 360 takes the zero branch: the target lies above
      {0, 10, false, 0, true},      // a zero target below the current value runs negative
      {0, 10, true, 0, false},
      {0, -10, false, 0, false},
      {0, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    const AxisVal r = RotaryDirection(AxisVal(c.target, a), AxisVal(c.current, a), c.reverse, false);
    EXPECT_NEAR(r.value, c.value, 1e-9) << c.target << " from " << c.current;
    EXPECT_EQ(r.provenance.negativeDirection, c.negative) << c.target << " from " << c.current;
  }
  EXPECT_TRUE(RotaryDirectionComputed());
}

// What each entering of the state leaves in one slot of the set: an output, or nothing.
struct SlotScript {
  int32_t slot = 0;
  std::vector<bool> filled;  // by entering, the last one for any later entering
  std::vector<int32_t> entered;
};
SlotScript g_slotScript;

// A word enters its state to test the slot and again to take the slot's output, and writes the
// output the second entering leaves: an entering hook other than the step states' own may change
// the set each time.
TEST_F(AxisWords, ALinearWordTakesTheSlotOfItsSecondEntering) {
  PostFlowHooks saved = GetPostFlowHooks();
  PostFlowHooks hooks = saved;
  hooks.EnterStepState = [](int32_t state) {
    SlotScript& s = g_slotScript;
    const size_t n = s.entered.size();
    s.entered.push_back(state);
    const bool filled = s.filled[std::min(n, s.filled.size() - 1)];
    PostInterpolationSet().SetSlot(s.slot, filled ? Linear("Z", 2) : nullptr);
  };
  SetPostFlowHooks(hooks);
  SuppressZ() = true;  // a Z word that gets its output returns before it measures anything
  const char* const kHV = "Linear H/V axis not found, post may not have a virtual axis for interpolation mode.";
  const struct {
    int32_t axis, slot;
    std::vector<bool> filled;
    size_t enterings;
    std::string error;
  } cases[] = {
      {2, 2, {false, true}, 1, ""},  // no slot at the test: the output is not asked
      {2, 2, {true, false}, 2, "Linear Depth Axis does not exist"},
      {2, 2, {true, true}, 2, ""},
      {0, 0, {false, true}, 1, ""},
      {0, 0, {true, false}, 2, kHV},
      {3, 3, {true}, 1, ""},  // slot 3 is the first rotary one: never a linear slot
      {-1, 0, {true}, 1, ""},
  };
  for (const auto& c : cases) {
    PostInterpolationSet().Reset();
    g_slotScript = SlotScript{c.slot, c.filled, {}};
    EXPECT_EQ(PostErrorOf([&] { OutputLinearAxis(c.axis, 27, 1); }), c.error) << c.axis << " " << c.filled[0];
    EXPECT_EQ(g_slotScript.entered, std::vector<int32_t>(c.enterings, 27)) << c.axis << " " << c.filled[0];
    EXPECT_EQ(TakeLine(), "");
  }
  SetPostFlowHooks(saved);
  PostInterpolationSet().Reset();
}

}  // namespace

namespace {

// The sign of a wrapped linear component about a rotary axis, for a work piece whose axes point
// the positive way (no machine: the first work piece's axis is taken as positive).
TEST(WrapSigns, ByComponentAndRotaryAxis) {
  const AxisStateRecord rec;
  const struct {
    int32_t component, rotary;
    double sign;
  } cases[] = {{1, 2, -1}, {0, 2, 1}, {0, 1, -1}, {1, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(WrapSign(c.component, c.rotary, rec), c.sign) << c.component << " " << c.rotary;
  // A component above 1, or the rotary axis's own, cannot be wrapped.
  for (const auto& bad : {std::pair<int32_t, int32_t>{2, 0}, {1, 1}, {0, 0}})
    EXPECT_EQ(PostErrorOf([&] { WrapSign(bad.first, bad.second, rec); }), "Invalid wrap axis")
        << bad.first << " " << bad.second;
}

}  // namespace
