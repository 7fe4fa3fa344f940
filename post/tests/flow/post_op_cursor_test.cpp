#include "post/flow/post_op_cursor.h"

#include <gtest/gtest.h>

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_services.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

class PostOpCursorTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    ResetBuiltinState();
    for (int16_t op : {1, 2, 3}) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->postOp->tool = op == 3 ? 2 : 1;
      rec->postOp->rpm2 = 1000 * op;
      rec->postOp->spindleDir2 = 1;
      PostOpRecords()[OpInstID{op, 1}] = rec;
    }
    saved_ = GetPostFlowHooks();
    InstallPostOpCursorHooks();
  }
  void TearDown() override {
    SetPostFlowHooks(saved_);
    ClearNamedPostFunctions();
    PostOpRecords().clear();
    ResetBuiltinState();
    PostPrevOpMemory() = PrevOpMemory{};
    PostFlowReplayTest::TearDown();
  }
  static OpInstID Cur() { return {BuiltinState().iGlobalOp.first.op, BuiltinState().iGlobalOp.first.inst}; }
  static OpInstID Prev() { return {BuiltinState().iGlobalOp.second.op, BuiltinState().iGlobalOp.second.inst}; }
  PostFlowHooks saved_;
};

TEST_F(PostOpCursorTest, TheLoopWalksTheFlowInOrderAndStopsAtTheLastOperation) {
  RestartOpLoop();
  EXPECT_EQ(Cur().op, 1);
  // The operation start put the programmed spindle into the running values.
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).rpm), 1000);
  EXPECT_EQ(int32_t(GetPostOpRecord(OpInstID{1, 1}).spindleDir), 1);
  for (int16_t want : {2, 3}) {
    ASSERT_TRUE(AdvanceToNextOp(true)) << want;
    EXPECT_EQ(Cur().op, want);
    EXPECT_EQ(Prev().op, want - 1);
    EXPECT_EQ(BuiltinState().iWhichOp.first.op, want);
  }
  EXPECT_EQ(PostPrevOpMemory().tool, 1);  // what leaving operation 2 remembered
  EXPECT_FALSE(AdvanceToNextOp(true));
  EXPECT_EQ(Cur().op, 3);
  EXPECT_EQ(Prev().op, 3);
  EXPECT_EQ(PostPrevOpMemory().tool, 1);  // nothing is remembered when nothing follows
}

TEST_F(PostOpCursorTest, AGetNextOpCallbackChoosesTheNextOperation) {
  ASSERT_TRUE(AddPostNumberCallBack("GetNextOp", [](const char*) { return 7.9; }));
  // The part has no operation 7: the cursor takes it, and the move of the iterator to its start
  // finds no approach for it.
  EXPECT_THROW(AdvanceToNextOp(true), CPostException);
  EXPECT_EQ(Cur().op, 7);
  EXPECT_EQ(Cur().inst, 1);
  ClearNamedPostFunctions();
  ASSERT_TRUE(AddPostNumberCallBack("GetNextOp", [](const char*) { return 0.5; }));
  EXPECT_FALSE(AdvanceToNextOp(true));  // below 1 ends the loop
  EXPECT_EQ(Cur().op, 7);
}

TEST_F(PostOpCursorTest, TheOperationThePostWorksOnFollowsTheLoopKind) {
  BuiltinState().iGlobalOp.first = PostOpInstance{3, 1};
  BuiltinState().iGlobalOp.second = PostOpInstance{2, 1};
  struct Case {
    bool active;
    int32_t kind;
    int16_t op;
  };
  // Outside the loop: the flow's first operation, none before the run filled the summaries.
  for (const Case& c : {Case{true, 5, 2}, Case{true, 1, 2}, Case{true, 0, 3}, Case{true, 6, 3}, Case{false, 5, 0}}) {
    PostOpActive = c.active;
    PostLoopKind = c.kind;
    EXPECT_EQ(GetPostCurOp().op, c.op) << c.active << " " << c.kind;
  }
  PostOpActive = false;
  PostLoopKind = 0;
}

TEST_F(PostOpCursorTest, MoreOperationsAfterTheLoopStart) {
  RestartOpLoop();
  // The search from the loop start finds operation 1, which the restart already found.
  EXPECT_FALSE(HasMoreOps());
  PostOpDone = true;
  EXPECT_TRUE(HasMoreOps());
  PostOpDone = false;
}

}  // namespace
