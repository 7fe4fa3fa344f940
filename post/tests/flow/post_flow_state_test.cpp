#include <gtest/gtest.h>

#include "post/flow/post_flow_state.h"
#include "post/run/program_setup.h"

namespace {

TEST(PostFlowState, SyncNumbersWrapIntoTheSpanUpToTheEndNumber) {
  struct Case {
    int32_t start, increment, end, index, number;
  };
  const Case cases[] = {
      {1, 1, 100, 1, 1},   {1, 1, 100, 100, 100}, {1, 1, 100, 101, 1}, {1, 1, 100, 102, 2},
      {10, 10, 0, 1, 10},  {10, 10, 0, 2, 20},    {10, 10, 0, 3, 30},  {10, 10, 0, 0, 0},
      {10, 10, 0, -3, 0},  {5, 2, 3, 4, 11},  // an end below the start sets no span
      {100, 10, 120, 4, 109},
      // A whole number of spans wraps to the end of the span, never to start - 1 (which would
      // read as no sync point when the start is 1).
      {1, 1, 100, 199, 99}, {1, 1, 100, 298, 99}, {1, 1, 100, 200, 1},
  };
  const PostRunValues saved = PostRun();
  for (const Case& c : cases) {
    PostRun().syncStart = c.start;
    PostRun().syncIncrement = c.increment;
    PostRun().syncEnd = c.end;
    EXPECT_EQ(SyncNumberFor(c.index), c.number) << c.start << " " << c.increment << " " << c.end << " " << c.index;
  }
  PostRun() = saved;
}

TEST(PostFlowState, AnEmptyLoopStackIgnoresJumpsAndPopsAndPoppingClearsTheBreak) {
  ResetPostFlowState();
  JumpToLoopStart();
  PostLoopEnded = true;
  PopLoopStart();
  EXPECT_EQ(LoopStackDepth(), 0);
  EXPECT_FALSE(PostLoopEnded);
  // Without a running frame there is nothing to push.
  PushLoopStart();
  EXPECT_EQ(LoopStackDepth(), 0);
}

TEST(PostFlowState, TheCurrentFlowIsTheRunsFlow) {
  const int32_t saved = PostRun().currentFlow;
  PostCurrentFlow() = 3;
  EXPECT_EQ(PostRun().currentFlow, 3);
  PostRun().currentFlow = saved;
}

}  // namespace
