// Spindle speeds and context defaults of the built-ins' operation queries.
#include <gtest/gtest.h>

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/tests/post_error_of.h"

namespace {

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
    PostLoopKind = 0;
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
  for (const Case& c : {Case{4000.7, 3000}, Case{20, 50}, Case{1234.5, 1234.5}, Case{3000, 3000}})
    EXPECT_DOUBLE_EQ(ClampRPM(c.in), c.out) << c.in;
  PostRun().maxSpindleSpeed = 0;  // no maximum
  EXPECT_DOUBLE_EQ(ClampRPM(90000), 90000);
}

TEST_F(PostOpQueries, AStoppedSpindleReportsSpeedZero) {
  Record(1, 1200, 1500, 2);
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 0);
  Record(1, 1200, 1500, 0);
  EXPECT_EQ(GetOpSpindleSpeed(OpInstID{1, 1}), 1500);  // outside the feature loop: as programmed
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
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 1);
  Record(1, 100, 100, 2);
  EXPECT_EQ(OpSpindleDirCode(OpInstID{1, 1}), 2);  // stopped stays stopped
}

TEST_F(PostOpQueries, ContextDefaultsOutsideTheLoop) {
  EXPECT_EQ(GetPostOpTG(), 1);
  EXPECT_EQ(GetPostOpWP(OpInstID{1, 1}), 1);
  EXPECT_EQ(PostErrorOf([] { GetCurOpTool(); }), "Invalid use of a tool command before the operation loop.");
  Record(1, 100, 100, 0).workpiece = 3;
  PostOpActive = true;
  CurWhichOp() = PostOpInstance{1, 1};
  EXPECT_EQ(GetPostOpTG(), 1);  // turret group 0 counts as 1
  EXPECT_EQ(GetPostOpWP(OpInstID{1, 1}), 3);
}

}  // namespace
