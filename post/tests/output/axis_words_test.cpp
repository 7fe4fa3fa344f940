// Axis words: labels and formats by motion and absolute mode, when a word is written, the
// suppressed Z word, forced and tracked axes, and the rotary direction rule.
#include <gtest/gtest.h>

#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/tests/builtins/builtin_program.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/tests/post_error_of.h"

#include <utility>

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
