// Feed, spindle-speed and dwell numbers over hand-made stepper states and post records: the feed
// in each output type written as the NC text shows it, the per-revolution forms and their zero
// divisors, the forced type of number 18, the spindle speed that number 15 makes the posting
// speed, and the dwell in seconds and in revolutions.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/code_output.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "post/builtins/spindle_crc_commands.h"
#include "post/engine/format_output.h"
#include "post/engine/post_format.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_step_states.h"
#include "post/run/modal_feed.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "services/log.h"

namespace {

using namespace op_program_test;

std::vector<std::string> g_log;
void Capture(bool, const std::string& line) { g_log.push_back(line); }

class FeedNumbers : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ResetFeedOutput();
    def_->formInfo.feedrateOptions.FLab = "F";
    def_->formats["F"].inch = Korvanex::PostEngine::CompileFormat("####0.000");
    def_->formats["F"].metric = def_->formats["F"].inch;
    PostRun().unitFactor = 1.0;
    PostRun().maxSpindleSpeed = 0;
    SetOutputFeedRateType(3);
    Milled(1, 40.0);
    PostOpActive = false;  // the feeds below are those of the start state, 15
    Posting(1, 0, 1);
    g_log.clear();
    KvSetLogSink(&Capture);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    PostRun().unitFactor = 1.0;
    PostRun().maxSpindleSpeed = 0;
    ResetFeedOutput();
    ResetSpindleCrcState();
    ClearStepStates();
    OpProgram::TearDown();
  }
  // A state with a feed per minute, a spindle speed and a time (minutes).
  static void State(int32_t n, double feed, double rpm, double time) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", 0});
    r.feedRate = feed;
    r.feedPerRev = 0;
    r.toolSpindleSpeed = rpm;
    r.partSpindleSpeed = -1;
    r.partSurfaceSpeed = rpm;
    r.time = time;
    SetStepState(n, r);
  }
  // A dwell move at the current move's end (17): seconds or revolutions.
  static void Dwell(double amount, bool revolutions, double rpm) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", 0});
    r.feat.feature.set_type(kFeatDwell);
    r.feat.feature.u.std_feat.feat_type.adwell.mode = revolutions ? 1 : 0;
    r.feat.feature.u.std_feat.feat_type.adwell.amount = amount;
    r.partSurfaceSpeed = rpm;
    r.partSpindleSpeed = rpm;
    SetStepState(17, r);
  }
  // A contour with tool 3 and a feed (part units per minute), with its post record.
  static void Milled(int16_t op, double feed) {
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCut::kFeed, feed);
    MakeOp(op, info, 3);
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 3;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  }
  trPostOperation& Record() { return *PostOpRecords()[OpInstID{1, 1}]->postOp; }
  static void Assign(int32_t id) { BuiltinNumberFormats()[id] = AssignedNumberFormat{"F", ""}; }
};

// One line with the feed in types 1 to 4 and the last feed: 200 per minute at 1000 rpm over half
// a minute.
TEST_F(FeedNumbers, TheFeedInEachOutputTypeAsTheNCLineShowsIt) {
  State(28, 0, 1000, 1.0);
  State(15, 200, 1000, 1.5);
  for (int32_t id : {269, 28, 475, 268, 288}) Assign(id);
  const auto lines = RunProgram({Lit(1), Num(269), Lit(2), Num(28), Lit(3), Num(475), Lit(4), Num(268), Cmd(kEOL)},
                                {" F1=", " F2=", " F3=", " F4="});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " F1=2.000 F2=0.200 F3=200.000 F4=200.000");
  // Each finished feed is recorded as the last one of its type: 268 records type 3.
  EXPECT_EQ(PostModalFeed().kind, 3);
  EXPECT_DOUBLE_EQ(NumberValue(288), 200.0);
  // The feed limit clamps them (225 neither rounds nor records).
  FeedSettings().maxFeed = 150;
  EXPECT_DOUBLE_EQ(NumberValue(225), 150.0);
  EXPECT_DOUBLE_EQ(NumberValue(475), 150.0);
}

TEST_F(FeedNumbers, NumberEighteenForcesPerMinuteForAMillOperationAndGivesTheOverrideBack) {
  State(15, 200, 1000, 1.5);
  for (int32_t before : {0, 1, 4}) {
    PostRun().forcedFeedRateType = before;
    EXPECT_DOUBLE_EQ(NumberValue(18), 200.0) << before;
    EXPECT_EQ(PostRun().forcedFeedRateType, before);
  }
  // Set by command 897 in the program itself.
  const auto lines = RunProgram({Cmd(897), Lit(1), Num(18), Cmd(kEOL)}, {"INVERSETIME"});
  EXPECT_EQ(PostRun().forcedFeedRateType, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "200.");
}

TEST_F(FeedNumbers, FeedsPerSpindleTurnWithoutASpindleSpeedGiveZeroOrTheFeedWordsError) {
  State(15, 200, 1000, 1.5);
  SetStepState(2, GetStepState(15));
  CodeState().PostingSpindleSpeed = 500;
  EXPECT_DOUBLE_EQ(NumberValue(97), 0.4);
  EXPECT_DOUBLE_EQ(NumberValue(98), 0.4);
  CodeState().PostingSpindleSpeed = 0;
  const std::string error = "error: Feed rate per revolution with spindle speed 0 in operation 1";
  for (int32_t id : {97, 98}) {
    EXPECT_EQ(NumberValue(id), 0.0) << id;  // inside an expression the 0 goes on
    EXPECT_EQ(RunProgram({Num(id), Cmd(kEOL)}), (std::vector<std::string>{error})) << id;
  }
  // The inverse of the operation's feed in output units; a feed of 0 is the same case.
  EXPECT_DOUBLE_EQ(NumberValue(81), 1.0 / 40.0);
  PostRun().unitFactor = 25.4;
  EXPECT_DOUBLE_EQ(NumberValue(81), 1.0 / (40.0 * 25.4));
  Milled(2, 0.0);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(81), 0.0);
  EXPECT_EQ(RunProgram({Num(81), Cmd(kEOL)}), (std::vector<std::string>{"error: Feed rate per revolution with spindle speed 0 in operation 2"}));
}

TEST_F(FeedNumbers, SpindleSpeedBecomesThePostingSpeedOnlyWhenWritten) {
  Record().rpm2 = 1200;
  Record().spindleDir = 0;
  EXPECT_EQ(NumberValue(15), 1200);
  EXPECT_EQ(CodeState().PostingSpindleSpeed, 0);  // inside an expression: unchanged
  // An integer delivered as a real, in the default number format.
  EXPECT_EQ(RunProgram({Num(15), Cmd(kEOL)}), (std::vector<std::string>{"1200."}));
  EXPECT_EQ(CodeState().PostingSpindleSpeed, 1200);
  EXPECT_EQ(NumberValue(289), 1200);
  // Limited to the post's maximum.
  PostRun().maxSpindleSpeed = 1000;
  EXPECT_EQ(NumberValue(15), 1000);
  // A stopped spindle: -1, and the posting speed stays.
  Record().spindleDir = 2;
  EXPECT_EQ(RunProgram({Num(15), Cmd(kEOL)}), (std::vector<std::string>{"-1."}));
  EXPECT_EQ(CodeState().PostingSpindleSpeed, 1200);
  // A mill operation has no turning station: number 16 is 0.
  EXPECT_EQ(NumberValue(16), 0);
}

TEST_F(FeedNumbers, DwellInSecondsAndInRevolutions) {
  struct Case {
    double amount;
    bool revolutions;
    double rpm, seconds, turns;
  };
  const Case cases[] = {{2, true, 600, 0.2, 2}, {1.5, false, 600, 1.5, 15}};
  for (const Case& c : cases) {
    Dwell(c.amount, c.revolutions, c.rpm);
    EXPECT_NEAR(NumberValue(9), c.seconds, 1e-12) << c.amount;
    EXPECT_NEAR(NumberValue(307), c.turns, 1e-12) << c.amount;
  }
  // The spindle off: seconds cannot be had from turns; turns of a dwell in seconds are 0, noted
  // once for the operation.
  Dwell(2, true, 0);
  EXPECT_EQ(RunProgram({Num(9), Cmd(kEOL)}), (std::vector<std::string>{"error: Can't calculate dwell time: spindle is off"}));
  Dwell(1.5, false, 0);
  EXPECT_EQ(NumberValue(307), 0.0);
  EXPECT_EQ(NumberValue(307), 0.0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("operation 1"), std::string::npos);
}

TEST_F(FeedNumbers, TheRapidRateIsRecordedAsTheLastFeed) {
  def_->formInfo.feedrateOptions.rapidRate = 2000;
  State(15, 200, 1000, 1.5);
  PostRun().unitFactor = 25.4;
  EXPECT_DOUBLE_EQ(NumberValue(135), 5080.0);
  EXPECT_DOUBLE_EQ(PostModalFeed().value, 5080.0);
  EXPECT_EQ(PostModalFeed().kind, 3);
}

// The literal numbers of 99 and 386: a text that is not a number is the literal's post error;
// 99 without a tap gives 0 for any factor.
TEST_F(FeedNumbers, LiteralsThatAreNotNumbers) {
  State(15, 200, 1000, 1.5);
  State(28, 0, 1000, 1.0);
  for (int32_t id : {99, 386})
    EXPECT_EQ(RunProgram({Num(id), Lit(1), Cmd(kEOL)}, {"ABC"}),
              (std::vector<std::string>{"error: String not convertible to floating point value: 'ABC'"}))
        << id;
  EXPECT_EQ(RunProgram({Num(99), Lit(1), Cmd(kEOL)}, {"2.5"}), (std::vector<std::string>{"."}));  // 0 in the default format
}

}  // namespace
