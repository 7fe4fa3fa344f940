// Booleans that read what the posting run's replay recorded and the flow's order, over a
// replayed part (see the fixture): a contour (1), a drilling operation (2) on tool 1 and a
// contour (3) on tool 2, in one flow, on a mill whose work piece does not turn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/sequence_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/scoped_post_definition.h"

namespace {

class SequenceBooleansReplay : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    ResetBuiltinState();
    PostOpRecords().clear();
  }
  void TearDown() override {
    PostOpRecords().clear();
    ResetBuiltinState();
    ResetPostFlowState();
    PostFlowReplayTest::TearDown();
  }
  static trPostOperation& Record(int16_t op, int16_t tool, int32_t mode) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = tool;
    rec->postOp->latheMode = mode;
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec->postOp;
  }
  static void Working(int16_t op, int32_t inst = 1) {
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{op, inst};
    CurWhichOp() = CurGlobalOp();
  }
  static std::string Ask(int32_t id) {
    try {
      const BuiltinBooleanFn fn = BooleanBuiltin(id);
      return fn && fn() ? "true" : "false";
    } catch (const CPostException& e) {
      return "error: " + e.message;
    }
  }
};

// The replay records the part spindle at each operation's start; on this mill it stands still
// with no lathe mode. An instance the replay never met answers neither way.
TEST_F(SequenceBooleansReplay, PartSpindleAtTheWorkingOperationsStart) {
  bool turning = true;
  int32_t dir = 7, mode = 7;
  ASSERT_TRUE(GetOpInstData(1, 1, 0, &turning, &dir, nullptr, &mode));
  EXPECT_FALSE(turning);
  EXPECT_EQ(mode, -1);
  turning = true;
  mode = 7;
  EXPECT_FALSE(GetOpInstData(1, 9, 0, &turning, &dir, nullptr, &mode));
  EXPECT_TRUE(turning);  // untouched
  EXPECT_EQ(mode, 7);

  struct Case {
    int32_t inst;
    int32_t id;
    const char* expected;
  };
  const Case cases[] = {
      {1, 354, "true"},  {1, 308, "false"}, {1, 364, "false"}, {1, 374, "false"},
      {9, 354, "false"}, {9, 308, "false"}, {9, 364, "false"}, {9, 374, "false"},
  };
  for (const Case& c : cases) {
    Working(1, c.inst);
    EXPECT_EQ(Ask(c.id), c.expected) << "instance " << c.inst << " boolean " << c.id;
  }
  // A mill operation is milled: its lathe mode is 0 whatever the spindle did.
  Working(1);
  EXPECT_EQ(Ask(380), "true");
  EXPECT_EQ(Ask(381), "false");
}

// The mode of the next operation: from the loop's operation inside the operation loop, from the
// flow's first operation outside it.
TEST_F(SequenceBooleansReplay, ModeOfTheNextOperation) {
  Record(1, 1, 0);
  Record(2, 1, 1);
  Record(3, 2, 0);
  Working(1);
  EXPECT_EQ(Ask(472), "false");
  EXPECT_EQ(Ask(473), "true");
  Working(2);
  EXPECT_EQ(Ask(472), "true");
  EXPECT_EQ(Ask(473), "false");
  Working(3);  // the last operation: no next one
  EXPECT_EQ(Ask(472), "false");
  EXPECT_EQ(Ask(473), "false");
  PostOpActive = false;
  EXPECT_EQ(Ask(472), "true");
}

// The operation the next tool change reaches (the working one itself when none) is milled in
// both cases here; without a tool on the working record neither mode is asked.
TEST_F(SequenceBooleansReplay, ModeOfTheNextToolChange) {
  Record(1, 1, 0);
  Record(2, 1, 1);
  Record(3, 2, 0);
  Working(1);
  EXPECT_EQ(Ask(412), "true");
  EXPECT_EQ(Ask(413), "false");
  PostOpRecords()[OpInstID{1, 1}]->postOp->tool = 0;
  EXPECT_EQ(Ask(412), "false");
  EXPECT_EQ(Ask(413), "false");
}

// The link to the next operation: broken at the flow's last operation, after the working
// operation's steps, and without a next operation; joined when the replay recorded no move
// between the two.
TEST_F(SequenceBooleansReplay, LinkToTheNextOperation) {
  Record(1, 1, 0);
  Record(2, 1, 0);
  Record(3, 2, 0).lastOfFlow = 1;
  Working(1);
  EXPECT_EQ(Ask(509), "false");
  PostOpDone = true;
  EXPECT_EQ(Ask(509), "true");
  PostOpDone = false;
  Working(3);
  EXPECT_EQ(Ask(509), "true");
  PostOpRecords()[OpInstID{3, 1}]->postOp->lastOfFlow = 0;
  EXPECT_EQ(Ask(509), "true");  // no operation follows
}

// 344: the iterator recorded the moves from the operation the loop left into the current one;
// 345: those from the current one's end to its retract end; 346: either. The moves are every
// step the walk finds between the two positions, park moves included. A post that writes its
// own moves between operations always has them.
TEST_F(SequenceBooleansReplay, MovesBetweenOperationsTheIteratorRecorded) {
  const ScopedPostDefinition def;
  struct Case {
    int16_t prev, cur;
    bool done, custom;
    const char *from, *into, *either;
  };
  // The replay recorded operation 1's approach and operation 3's retract. Operations 1 and 2
  // share their tool and link without moves of their own; for the tool change before operation
  // 3 the machine parks, and that link is written in its parts, each with its events: operation
  // 2's retract end and operation 3's approach start are recorded too, and the park moves lie
  // between them.
  const Case cases[] = {
      {1, 3, false, false, "true", "true", "true"},     // operation 1 left no retract end: from 3's own approach
      {2, 3, false, false, "true", "true", "true"},     // from 2's retract end, over the park
      {1, 2, false, false, "false", "true", "true"},    // 2's end to its retract end, before the park
      {2, 1, false, false, "false", "false", "false"},  // 2's retract end lies after 1's start
      {0, 3, false, false, "false", "true", "true"},    // no operation left
      {2, 3, true, false, "true", "false", "true"},     // the current one's steps are finished
      {9, 1, false, false, "false", "false", "false"},  // the operation left has no toolpath
      {1, 0, false, false, "false", "false", "false"},
      {9, 9, false, true, "true", "true", "true"},      // custom features: always
      {0, 0, true, true, "false", "false", "false"},
  };
  for (const Case& c : cases) {
    def->formInfo.allowCustomFeats = c.custom;
    Working(c.cur);
    PrevGlobalOp() = PostOpInstance{c.prev, 1};
    PostOpDone = c.done;
    EXPECT_EQ(Ask(344), c.from) << c.prev << " to " << c.cur;
    EXPECT_EQ(Ask(345), c.into) << c.prev << " to " << c.cur;
    EXPECT_EQ(Ask(346), c.either) << c.prev << " to " << c.cur;
  }
  PostOpDone = false;
  // Without the replay's records there is nothing to walk.
  def->formInfo.allowCustomFeats = false;
  ClearPostItrData();
  Working(1);
  PrevGlobalOp() = PostOpInstance{2, 1};
  EXPECT_EQ(Ask(346), "false");
}

// 389: outside loops there are no moves, the hole loop always has some, the path loop may not
// ask; a step loop asks its walk whether a move lies ahead before the walk's end.
TEST_F(SequenceBooleansReplay, AnyMovesAsksTheLoopAndItsWalk) {
  const ScopedPostDefinition def;
  InitPostIterators();
  const std::pair<int32_t, const char*> kinds[] = {
      {0, "false"}, {6, "error: AnyMoves? can't be called in path loop"}, {7, "true"}};
  for (const auto& [kind, expected] : kinds) {
    PostLoopKind = kind;
    EXPECT_EQ(Ask(389), expected) << kind;
  }
  // A step loop: the walk's moves lie ahead of the iterator until the walk's end.
  PostProgItr& main = *PostMainItr();
  ASSERT_TRUE(main.Next());
  const FlowPos saved = GetPostLimit();
  SetPostLimit(MakeOpPos(OpInstID{3, 1}, 1));
  PostLoopKind = 5;
  EXPECT_EQ(Ask(389), "true");
  EXPECT_EQ(Ask(386), "false");  // 386 to 388 belong to the loop into the next operation
  PostLoopKind = 3;
  // With moves ahead, the slot decides; this run has no interpolation set, so no slot writes
  // another output.
  EXPECT_EQ(Ask(387), "true");
  SetPostLimit(main.CurPos());  // the walk ends here
  EXPECT_EQ(Ask(389), "false");
  EXPECT_EQ(Ask(388), "true");
  RestorePostLimit(saved);
  ReleasePostIterators();
  PostLoopKind = 0;
}

}  // namespace

