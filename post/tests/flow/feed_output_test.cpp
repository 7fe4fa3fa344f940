// Feed values of stepper states in the six output forms, the modal feed word and its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/engine/format_output.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/run/modal_feed.h"
#include "post/run/post_mode_queries.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/post_error_of.h"

using namespace builtin_test;

namespace {

// Checks how a step state's feed becomes an output number and then a written word. Tests fill
// numbered step states through State, ask ComputeOutputFeed for a value in a requested type, and
// pass values to OutputFeedWord or ReportedFeed, which share the remembered modal feed. Later
// tests check which state stands before another and which one a feed command reads. Step states,
// feed output and run settings are global, so SetUp and TearDown both clear the first two, and
// each test sets the loop and operation flags it depends on.
class FeedOutput : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ClearStepStates();
    ResetFeedOutput();
    def_->formInfo.feedrateOptions.FLab = "F";
    // One decimal place decides when two feeds count as the same word: 10.0 and 10.02 both print
    // as F10.0.
    def_->formats["F"].inch = Korvanex::PostEngine::CompileFormat("####0.0");
    def_->formats["F"].metric = def_->formats["F"].inch;
    PostRun().unitFactor = 1.0;
  }
  void TearDown() override {
    ClearStepStates();
    ResetFeedOutput();
    BuiltinProgram::TearDown();
  }
  // A state without an operation: feed, per revolution or not, spindle speed, time.
  static void State(int32_t n, double feed, bool perRev, double rpm, double time) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", 0});
    r.feedRate = feed;
    r.feedPerRev = perRev ? 1 : 0;
    r.toolSpindleSpeed = rpm;
    r.partSpindleSpeed = -1;
    r.time = time;
    SetStepState(n, r);
  }
};

TEST_F(FeedOutput, PerMinuteAndPerRevolutionConvertThroughTheSpindleSpeed) {
  struct Case {
    bool perRev;
    double feed, rpm, unitFactor;
    int32_t type;
    double expected;
  };
  // Type 3 is per minute and type 2 per revolution. 0.2 per revolution at 1000 rpm gives 0.2 *
  // 1000 = 200 per minute, and a unit factor of 25.4 scales that to 5080. In the other direction
  // 200 / 1000 = 0.2. A state already in the requested form passes through unchanged.
  const Case cases[] = {
      {true, 0.2, 1000, 1.0, 3, 200.0},    {true, 0.2, 1000, 25.4, 3, 5080.0},
      {false, 200, 1000, 1.0, 2, 0.2},     {false, 200, 1000, 1.0, 3, 200.0},
      {true, 0.2, 1000, 1.0, 2, 0.2},
  };
  for (const Case& c : cases) {
    PostRun().unitFactor = c.unitFactor;
    State(17, c.feed, c.perRev, c.rpm, 1.0);
    EXPECT_NEAR(ComputeOutputFeed(17, c.type), c.expected, 1e-9) << c.type << " " << c.perRev;
  }
}

TEST_F(FeedOutput, InverseTimeIsLimitedByItsMaximum) {
  struct Case {
    double minutes, expected;
  };
  // The move's time is state 17's time less state 16's, and the feed is its reciprocal: 1 / 0.5 =
  // 2. A move of 0.00001 would give 100000 and is held at 10000; a zero time yields the same limit
  // instead of a division by zero.
  for (const Case& c : {Case{0.5, 2.0}, Case{0.00001, 10000.0}, Case{0.0, 10000.0}}) {
    State(16, 10, false, 1000, 3.0);
    State(17, 10, false, 1000, 3.0 + c.minutes);
    EXPECT_NEAR(ComputeOutputFeed(17, 1), c.expected, 1e-9) << c.minutes;
  }
}

TEST_F(FeedOutput, TheOverrideTypeWinsAndAnUnknownTypeIsAPostError) {
  State(17, 200, false, 1000, 1.0);
  // Type 3 is requested below, yet the result is 200 / 1000 = 0.2, the forced per-revolution form.
  PostRun().forcedFeedRateType = FeedTypeOfKeyword("UNITSPERREV");
  EXPECT_NEAR(ComputeOutputFeed(17, 3), 0.2, 1e-12);
  // Zero means no override. Left in place, the forced type would replace the invalid types tried
  // below and no error would be raised.
  PostRun().forcedFeedRateType = 0;
  EXPECT_EQ(FeedTypeOfKeyword("ANGLEFEED"), 4);
  // An unknown keyword maps to 0, which ComputeOutputFeed then rejects as a type.
  EXPECT_EQ(FeedTypeOfKeyword("FAST"), 0);
  for (int32_t type : {0, 7})
    EXPECT_EQ(PostErrorOf([&] { ComputeOutputFeed(17, type); }), "The output feed rate type is invalid");
}

TEST_F(FeedOutput, TheModalFeedWordIsWrittenOnceUntilItsValueOrTypeChanges) {
  OutputFeedWord(10.0, true, 3);
  EXPECT_EQ(TakeLine(), "F10.0");
  OutputFeedWord(10.02, true, 3);  // rounds to the same word
  EXPECT_EQ(TakeLine(), "");
  OutputFeedWord(10.0, false, 3);  // not modal: always written
  EXPECT_EQ(TakeLine(), "F10.0");
  // The text equals the last word, but the type went from 3 to 2, so the number means something
  // else and has to be written again.
  OutputFeedWord(10.0, true, 2);  // another type
  EXPECT_EQ(TakeLine(), "F10.0");
  FeedSettings().maxFeed = 500;
  OutputFeedWord(800.0, true, 2);
  EXPECT_EQ(TakeLine(), "F500.0");
}

TEST_F(FeedOutput, AFeedPerRevolutionAtSpindleSpeedZeroIsRefusedInsteadOfWritten) {
  // 10 / 0 is not finite. ComputeOutputFeed returns it without an error; the refusal comes only
  // when the word is to be written, and the output line stays empty.
  State(17, 10, false, 0, 1.0);
  const double f = ComputeOutputFeed(17, 2);
  EXPECT_FALSE(std::isfinite(f));
  EXPECT_EQ(PostErrorOf([&] { OutputFeedWord(f, true, 2); }),
            "Feed rate per revolution with spindle speed 0 in operation 0");
  EXPECT_EQ(TakeLine(), "");
  // The value a number reports is the computed one.
  EXPECT_FALSE(std::isfinite(ReportedFeed(f, 2)));
}

TEST_F(FeedOutput, ReportedFeedsAreRoundedAndRemembered) {
  EXPECT_DOUBLE_EQ(ReportedFeed(12.34, 3), 12.3);
  EXPECT_DOUBLE_EQ(PostModalFeed().value, 12.3);
  FeedSettings().roundReported = false;
  EXPECT_DOUBLE_EQ(ReportedFeed(12.34, 3), 12.34);
}

TEST_F(FeedOutput, TheStateBeforeAMoveFollowsTheLoop) {
  struct Case {
    int32_t state, previous;
  };
  for (const Case& c : {Case{16, 12}, Case{18, 16}, Case{20, 19}, Case{17, 16}, Case{2, 31}, Case{28, 29},
                        Case{29, 8}, Case{5, 28}})
    EXPECT_EQ(PreviousStepState(c.state), c.previous) << c.state;
  // Inside a point loop the state before 17 is 19 instead of 16.
  InPointLoop = true;
  EXPECT_EQ(PreviousStepState(17), 19);
  InPointLoop = false;
}

// The state a feed command reads: 15 outside an operation, the move's state in step loops and
// inside a post loop (or after one), 11 when the record's operation is the previous one, 5 on
// the current operation otherwise, and a post error for a record of any other operation.
TEST_F(FeedOutput, TheFeedStateFollowsTheRecordsOperation) {
  enum Which { kCur, kPrev, kOther };
  struct Case {
    const char* what;
    bool active;
    Which which;
    int32_t loopKind;
    bool loopFinished;
    bool stepLoops;
    int32_t want;  // -1 the move's state, 0 a post error
  };
  // The rows also fix the order of the tests. Without an active operation 15 wins even over forced
  // step loops; step loops win over the operation comparison, so a foreign operation raises no
  // error there; and the previous operation gives 11 even with a loop kind set.
  const Case cases[] = {
      {"no operation", false, kOther, 0, false, true, 15},
      {"step loops, another operation", true, kOther, 0, false, true, -1},
      {"previous operation", true, kPrev, 6, false, false, 11},
      {"current operation, no loop", true, kCur, 0, false, false, 5},
      {"current operation, feature loop", true, kCur, 6, false, false, -1},
      {"current operation, after a loop", true, kCur, 0, true, false, -1},
      {"another operation", true, kOther, 0, false, false, 0},
  };
  const PostOpInstance cur{3, 1}, prev{2, 1}, other{4, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PostOpActive = c.active;
    PostLoopKind = c.loopKind;
    PostLoopFinished = c.loopFinished;
    if (c.stepLoops) ForceStepLoops(); else ReleaseStepLoops();
    BuiltinState().iGlobalOp.first = cur;
    BuiltinState().iGlobalOp.second = prev;
    BuiltinState().iWhichOp.first = c.which == kCur ? cur : (c.which == kPrev ? prev : other);
    if (c.want == 0) {
      EXPECT_EQ(PostErrorOf([] { FeedStepState(false); }), "It is illegal to use Next with a feed-rate command");
    } else {
      // The move's state is compared with what GetCurStepStateID returns under the same flags, so
      // this row checks agreement between the two functions, not a fixed number.
      EXPECT_EQ(FeedStepState(false), c.want == -1 ? GetCurStepStateID(false, true) : c.want);
    }
  }
  ReleaseStepLoops();
  PostOpActive = false;
  PostLoopKind = 0;
  PostLoopFinished = false;
  BuiltinState().iGlobalOp = {};
  BuiltinState().iWhichOp = {};
}

}  // namespace
