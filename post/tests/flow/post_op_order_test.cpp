/*
 * Checks the order in which the post walks a flow's operations: the flow list, the searches built
 * on it, and the queries for the next tool. The replay supplies operations 1, 2 and 3 in flow 1,
 * and the fixture gives each an empty record for the tests to fill. The searches take a start
 * operation and a condition, so a recording condition shows both what was found and which
 * operations were asked about. The working operation and the records are shared state, which the
 * tests set directly and clear again afterwards.
 */
#include "post/flow/post_op_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

// A condition that accepts the listed operation numbers and records what it was asked.
class Accept final : public OpCondition {
 public:
  explicit Accept(std::vector<int16_t> ops) : ops_(std::move(ops)) {}
  // The number is noted before the decision, so rejected operations show up in the list as well.
  // Instances are ignored: 2/1 and 2/2 would both match an accepted 2.
  bool test(const OpInstID& op) const override {
    asked.push_back(op.op);
    for (int16_t o : ops_)
      if (o == op.op) return true;
    return false;
  }
  // Mutable because the search takes its condition as const and the override is a const method.
  mutable std::vector<int16_t> asked;

 private:
  std::vector<int16_t> ops_;
};

class PostOpOrderTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    for (int16_t op : {1, 2, 3}) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      PostOpRecords()[OpInstID{op, 1}] = rec;
    }
  }
  void TearDown() override {
    PostOpRecords().clear();
    PostFlowReplayTest::TearDown();
  }
};

TEST_F(PostOpOrderTest, TheFlowListFollowsThePostsFlowIterator) {
  const std::vector<OpInstID>& list = GetFlowOpList(1);
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].op, int16_t(i + 1));
    EXPECT_EQ(list[i].inst, 1);
    // The index counts from 0 in the flow list, so operation 1 has index 0 and operation 3 index
    // 2.
    EXPECT_EQ(PostOpIndex(list[i]), int32_t(i));
  }
}

TEST_F(PostOpOrderTest, NextAndPreviousSearches) {
  struct Case {
    const char* what;
    bool next;
    OpInstID start;
    std::vector<int16_t> accept;
    bool found;
    int16_t op;
  };
  // Operation number 0 means no start: forwards the search then begins at the flow's first
  // operation, backwards it finds nothing. The start itself is never a result, so from 1 with all
  // accepted the answer is 2. An instance missing from the list, such as 3/2, ends the search
  // without a result.
  const Case cases[] = {
      {"from none, first accepted", true, {0, 1}, {1, 2, 3}, true, 1},
      {"from none, first rejected", true, {0, 1}, {3}, true, 3},
      {"after the first", true, {1, 1}, {1, 2, 3}, true, 2},
      {"from the last", true, {3, 1}, {1, 2, 3}, false, 0},
      {"none accepted", true, {1, 1}, {}, false, 0},
      {"before the last", false, {3, 1}, {1, 2, 3}, true, 2},
      {"nearest accepted backwards", false, {3, 1}, {1}, true, 1},
      {"from none backwards", false, {0, 1}, {1, 2, 3}, false, 0},
      {"an instance not in the flow", true, {3, 2}, {1, 2, 3}, false, 0},
  };
  for (const Case& c : cases) {
    const Accept cond(c.accept);
    OpInstID out{0, 1};
    const bool found = c.next ? GetNextOpInFlow(c.start, out, cond) : GetPrevOpInFlow(c.start, out, cond);
    EXPECT_EQ(found, c.found) << c.what;
    // The operation number counts only after a hit; the 0 in the failing rows is a filler.
    if (c.found) EXPECT_EQ(out.op, c.op) << c.what;
  }
}

TEST_F(PostOpOrderTest, PreviousFromTheFirstTestsNothing) {
  const Accept cond({1, 2, 3});
  OpInstID out{0, 1};
  EXPECT_FALSE(GetPrevOpInFlow(OpInstID{1, 1}, out, cond));
  // An empty list shows that the condition was not even asked about the start operation.
  EXPECT_TRUE(cond.asked.empty());
}

TEST_F(PostOpOrderTest, NextOperationWithAnotherToolSkipsTheSameTool) {
  OpInstID out{0, 1};
  // Operation 2 has the same tool as operation 1 and is passed over, which leaves 3.
  ASSERT_TRUE(GetNextPostOpDiffTool(OpInstID{1, 1}, out));
  EXPECT_EQ(out.op, 3);
  EXPECT_FALSE(GetNextPostOpDiffTool(OpInstID{3, 1}, out));
}

// The tool command 69 names inside the operation loop: that of the next operation's record.
TEST_F(PostOpOrderTest, TheNextToolIsTheNextOperationsRecordTool) {
  const int32_t tools[] = {4, 6, 8};
  for (int16_t op : {1, 2, 3}) PostOpRecords()[OpInstID{op, 1}]->postOp->tool = int16_t(tools[op - 1]);
  struct Case {
    int16_t working;
    int32_t tool;
  };
  // Working on 1 gives operation 2's tool 6. The last operation has no successor and gives 0, and
  // so does no working operation, although a search from none would find operation 1 with tool 4.
  for (const Case& c : {Case{1, 6}, Case{2, 8}, Case{3, 0}, Case{0, 0}}) {
    BuiltinState().iWhichOp.first = {c.working, 1};
    EXPECT_EQ(NextOpTool(), c.tool) << c.working;
  }
  ResetBuiltinState();
}

TEST_F(PostOpOrderTest, AnInstanceOutsideTheCurrentFlowIsNotFound) {
  // An unknown number, an instance the flow lacks, and the none value all end in the same
  // exception rather than in a special index.
  for (OpInstID id : {OpInstID{9, 1}, OpInstID{2, 2}, OpInstID{0, 1}}) {
    try {
      PostOpIndex(id);
      ADD_FAILURE() << id.op << "/" << id.inst;
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, "Op not found");
    }
  }
}

}  // namespace

namespace {

// Boolean 99 asks the different-tool search from the working operation: operations 1 and 2 share
// tool 1, operation 3 has tool 2 and is the last.
TEST_F(PostOpOrderTest, NoLaterOperationWithAnotherToolIsBoolean99) {
  // A failing ASSERT_NE returns from the test body at once; the destructor resets the built-in
  // state on that path too.
  struct Restore {
    ~Restore() { ResetBuiltinState(); }
  } restore;
  for (const auto& [op, none] : std::vector<std::pair<int16_t, bool>>{{1, false}, {2, false}, {3, true}}) {
    PostOpPair pair;
    pair.first = {op, 1};
    BuiltinState().iWhichOp = pair;
    BuiltinBooleanFn fn = BooleanBuiltin(99);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), none) << op;
  }
}

}  // namespace
