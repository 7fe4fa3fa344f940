// Spindle speeds and context defaults of the built-ins' operation queries.
#include <gtest/gtest.h>

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "machine/progitr/post_itr_data.h"
#include "post/tests/post_error_of.h"

namespace {

// The queries read global state: operation records, run values, loop flags and spindle switches.
// Cleaning before and after each test means that one sets only the values its case depends on,
// starting from no records, an inactive loop of kind 0 and an unfinished operation.
class PostOpQueries : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    PostOpRecords().clear();
    ResetCodeOutputState();
    ResetBuiltinState();
    PostRun() = PostRunValues{};
    SpindleDirectionReversal() = SpindleReversal{};
    PostOpActive = false;
    PostOpDone = false;
    PostLoopKind = 0;
    ResetPostOpQueries();
    ClearPostItrData();
  }
  // A mill operation record: running and programmed rpm and direction.
  static trPostOperation& Record(int16_t op, int32_t rpm, int32_t programmed, int32_t dir) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->rpm = rpm;
    rec->postOp->rpm2 = programmed;
    rec->postOp->spindleDir = dir;
    rec->postOp->turretGroup = 0;
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec->postOp;
  }
};

TEST_F(PostOpQueries, RpmIsClampedToThePostsLimits) {
  PostRun().maxSpindleSpeed = 3000;
  CodeState().MinSpindleSpeed = 50;
  struct Case {
    double in, out;
  };
  // Only values outside 50 to 3000 change: 4000.7 becomes 3000 and 20 becomes 50, while 1234.5
  // keeps its fraction.
  for (const Case& c : {Case{4000.7, 3000}, Case{20, 50}, Case{1234.5, 1234.5}, Case{3000, 3000}})
    EXPECT_DOUBLE_EQ(ClampRPM(c.in), c.out) << c.in;
  PostRun().maxSpindleSpeed = 0;  // no maximum
  EXPECT_DOUBLE_EQ(ClampRPM(90000), 90000);
}

TEST_F(PostOpQueries, AStoppedSpindleReportsSpeedZero) {
  Record(1, 1200, 1500, 2);
  // Direction 2 means stopped and wins over both speeds, the running 1200 and the programmed 1500.
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 0);
  Record(1, 1200, 1500, 0);
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 1500);  // outside the feature loop: as programmed
  // Kind 6 is the feature loop, where the running 1200 replaces the programmed 1500. The post's
  // maximum applies to the result, so a limit of 1000 below gives 1000.
  PostLoopKind = 6;
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 1200);
  PostRun().maxSpindleSpeed = 1000;
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 1000);
}

TEST_F(PostOpQueries, TheReversalSwitchSwapsTheDirectionOfItsKind) {
  Record(1, 100, 100, 0);
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 0);
  SpindleDirectionReversal().lathe = true;  // a mill operation: not its switch
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 0);
  SpindleDirectionReversal().mill = true;
  // The switch swaps 0 for 1 when the code is read.
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 1);
  Record(1, 100, 100, 2);
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 2);  // stopped stays stopped
}

TEST_F(PostOpQueries, ContextDefaultsOutsideTheLoop) {
  // With no record and no active loop, turret group and workpiece fall back to 1, but asking for
  // the tool is an error.
  EXPECT_EQ(GetPostOpTG(), 1);
  EXPECT_EQ(GetPostOpWP(OpInstID{1, 1}), 1);
  EXPECT_EQ(PostErrorOf([] { GetCurOpTool(); }), "Invalid use of a tool command before the operation loop.");
  Record(1, 100, 100, 0).workpiece = 3;
  PostOpActive = true;
  CurWhichOp() = PostOpInstance{1, 1};
  EXPECT_EQ(GetPostOpTG(), 1);  // turret group 0 counts as 1
  EXPECT_EQ(GetPostOpWP(OpInstID{1, 1}), 3);
}

TEST_F(PostOpQueries, RepeatsArePostedAsRepeatsUnlessWrittenLongHand) {
  Record(1, 100, 100, 0).rotaryRepeats = 2;
  EXPECT_TRUE(HasRotaryRepeatsToPost(OpInstID{1, 1}));
  PostRun().longhandRotary = true;
  EXPECT_FALSE(HasRotaryRepeatsToPost(OpInstID{1, 1}));
  Record(1, 100, 100, 0).rotaryRepeats = 0;
  // Switched back so that the zero repeat count alone decides the next answer.
  PostRun().longhandRotary = false;
  EXPECT_FALSE(HasRotaryRepeatsToPost(OpInstID{1, 1}));
  // A missing operation has one depth cut and no origin repeats.
  EXPECT_FALSE(HasDepthRepeatsToPost(OpInstID{1, 1}));
  EXPECT_FALSE(HasOriginRepeatsToPost(OpInstID{1, 1}));
}

TEST_F(PostOpQueries, TheToolLengthOffsetOutsideTheFeatureLoopIsTheRecords) {
  Record(1, 100, 100, 0).tlOffset = 7;
  // The loop kind is still 0 here, so the offset comes from the working operation's record.
  CurWhichOp() = PostOpInstance{1, 1};
  EXPECT_EQ(GetCurTLOffset(), 7);
}

TEST_F(PostOpQueries, TheZValueIsTheRecordedOneUntilSwitchedToThePartZero) {
  Record(1, 100, 100, 0).infoZ = 2.5;
  const OpInstID op{1, 1};
  EXPECT_DOUBLE_EQ(GetPostOpZValue(op), 2.5);
  // The part-zero Z of an operation the part does not hold is 0; the shift counts only when on.
  PostOpZValueSource().recorded = false;
  // Set while the switch is still off: the first result stays 0.0, and turning the switch on makes
  // it 0 + 0.75.
  PostOpZValueSource().shift = 0.75;
  EXPECT_DOUBLE_EQ(GetPostOpZValue(op), 0.0);
  PostOpZValueSource().shiftOn = true;
  EXPECT_DOUBLE_EQ(GetPostOpZValue(op), 0.75);
  ResetPostOpQueries();  // each run starts from the recorded value
  EXPECT_DOUBLE_EQ(GetPostOpZValue(op), 2.5);
}

TEST_F(PostOpQueries, APairCountsAsRecordedWithoutAPartnerOrOnceTheToolpathIsPassed) {
  const OpInstID a{2, 1}, b{1, 1};
  EXPECT_FALSE(IsOpPairRecorded(a, b));  // the iterator recorded nothing
  EXPECT_TRUE(IsOpPairRecorded(a, OpInstID{0, 1}));
  // Once the working operation is done, the same pair that was refused above counts as recorded,
  // with nothing added to the iterator's data.
  PostOpDone = true;
  EXPECT_TRUE(IsOpPairRecorded(a, b));
}

TEST_F(PostOpQueries, NoToolNoSubPositionAndNoShift) {
  Record(1, 100, 100, 0).tool = 0;
  CurWhichOp() = PostOpInstance{1, 1};
  EXPECT_EQ(GetCurToolSubPos(), 0.0);
  // Even a stored sub position of 3 inside the feature loop gives 0, because the operation has
  // tool 0.
  PostSubPosition() = 3;
  PostLoopKind = 6;
  EXPECT_EQ(GetCurToolSubPos(), 0.0);
  // The loop kind alone does not allow a tool command: it is refused until the operation loop is
  // marked active, after which tool 0 yields a zero shift.
  EXPECT_EQ(PostErrorOf([] { GetCurToolTCShift(); }), "Invalid use of a tool command before the operation loop.");
  PostOpActive = true;
  const std::array<double, 3> none = GetCurToolTCShift();
  EXPECT_EQ(none, (std::array<double, 3>{0, 0, 0}));
}

}  // namespace
