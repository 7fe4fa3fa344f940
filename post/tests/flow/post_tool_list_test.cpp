// The tool loop's list and the tool-change searches, over a replayed part of four contours on
// the shipped 3-axis mill using tools 3, 5, 3 and 2 (tools 3 and 5 in position 1, tool 2 in
// position 2, all in turret group 1).
#include "post/flow/post_tool_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_op_order.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/pre_load.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/tests/fresh_post_state.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace {

class ToolListTest : public replaytest::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    posttest::ResetPostToFreshState();
    UseMachine("mill_3axis.mtk");
    MillTool(2, 1, 2);
    MillTool(3, 1, 1);
    MillTool(5, 1, 1);
    const int16_t tools[] = {3, 5, 3, 2};
    for (int16_t op = 1; op <= 4; ++op) {
      OpWithPath(op, Contour(1, 0), tools[op - 1], {Move(kFeatLine, {0, 0, -0.1}, {1, 0, -0.1})});
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->postOp->tool = tools[op - 1];
      rec->postOp->tlOffset = 10 + op;
      rec->postOp->flow = 1;
      rec->postOp->toolChange = op == 1 || tools[op - 1] != tools[op - 2];
      PostOpRecords()[OpInstID{op, 1}] = rec;
    }
    ClearFlowOpLists();
    PostToolChangeGrouping().clear();
    CreateExpOps();
  }
  void TearDown() override {
    ClearPostToolList();
    PostToolChangeGrouping().clear();
    PostOpRecords().clear();
    ReleasePostIterators();
    ClearFlowOpLists();
    KillExpOps();
    posttest::ResetPostToFreshState();
    ReplayTest::TearDown();
  }
  static std::vector<int32_t> Tools() {
    std::vector<int32_t> out;
    for (const PostToolListEntry& e : PostToolList()) out.push_back(e.tool);
    return out;
  }
  static void UseIDs(int32_t tool, int32_t id) {
    QVTools::GetTool(tool)->SetUseID(true);
    QVTools::GetTool(tool)->SetID(id);
  }
};

}  // namespace

TEST_F(ToolListTest, TheKeywordChoosesTheToolsAndTheirOrder) {
  BuildPostToolList(false, "USEDTHISFLOW");
  EXPECT_EQ(Tools(), (std::vector<int32_t>{3, 5, 2}));
  BuildPostToolList(false, "USEDTHISFLOWTOOLORDER");
  EXPECT_EQ(Tools(), (std::vector<int32_t>{2, 3, 5}));
  // With the offsets the operations store, tool 3 comes twice (offsets 11 and 13).
  BuildPostToolList(false, "USEDTHISFLOWWITHOFFSETS");
  ASSERT_EQ(Tools(), (std::vector<int32_t>{3, 5, 3, 2}));
  EXPECT_EQ(PostToolList()[2].offset, 13);
  // The tool table: every listed tool in ascending order.
  BuildPostToolList(false, "ANYTHING");
  EXPECT_EQ(Tools(), (std::vector<int32_t>{2, 3, 5}));
  BuildPostToolList(true, "USEDTHISFLOW");
  EXPECT_EQ(Tools(), (std::vector<int32_t>{2, 3, 5}));
}

TEST_F(ToolListTest, TheLoopStandsOnItsEntryAndEndsWithCountMinusOne) {
  BuildPostToolList(false, "USEDTHISFLOW");
  ASSERT_EQ(PostToolListCount(), 3);
  EXPECT_EQ(GetPostOpTool({1, 1}), 3);
  EXPECT_FALSE(NextPostToolInList());
  EXPECT_EQ(GetPostOpTool({1, 1}), 5);
  EXPECT_FALSE(NextPostToolInList());
  EXPECT_EQ(GetPostOpTool({1, 1}), 2);
  EXPECT_TRUE(NextPostToolInList());
  EXPECT_EQ(PostToolListCount(), -1);
  // Outside the loop, the operation's own record answers.
  EXPECT_EQ(GetPostOpTool({2, 1}), 5);
  EXPECT_EQ(GetPostOpTLOffset({2, 1}), 12);
  EXPECT_THROW(GetPostOpTool({9, 1}), CPostException);
}

TEST_F(ToolListTest, TheBuiltInsReachTheListThroughTheFlowHooks) {
  const PostFlowHooks saved = GetPostFlowHooks();
  InstallToolListHooks();
  BuildPostToolList(false, "USEDTHISFLOWTOOLORDER");
  EXPECT_EQ(ToolListCount(), 3);
  EXPECT_EQ(ToolListTool(), 2);
  EXPECT_FALSE(NextToolInList());
  EXPECT_EQ(ToolListTool(), 3);
  SetPostFlowHooks(saved);
}

TEST_F(ToolListTest, ToolChangeSearches) {
  // Only tools in an automatic-tool-change position count; give each its own identity.
  UseIDs(2, 20);
  UseIDs(3, 30);
  UseIDs(5, 50);
  // Identities only: from operation 1 (tool 3), the next operation with another identity is 2.
  OpInstID found{};
  EXPECT_EQ(NextChangeTool({1, 1}, 30, &found), 5);
  EXPECT_EQ(found.op, 2);
  // The key is looked up as a tool number for its position: identities equal to the numbers.
  UseIDs(2, 2);
  UseIDs(3, 3);
  UseIDs(5, 5);
  // Identities only: from operation 3 (tool 3) the next is operation 4 (tool 2).
  EXPECT_EQ(NextChangeTool({3, 1}, 3, &found), 2);
  EXPECT_EQ(found.op, 4);
  // "POSITION": tool 2 sits in another position, so the search wraps to the first operation in
  // position 1 with another identity than tool 3's.
  PostToolChangeGrouping() = "POSITION";
  EXPECT_EQ(NextChangeTool({3, 1}, 3, &found), 5);
  EXPECT_EQ(found.op, 2);
  PostToolChangeGrouping() = "TOOLGROUP";
  EXPECT_EQ(NextChangeTool({3, 1}, 3, &found), 5);
  // No operation matches at all: the operation's own tool, and itself.
  PostToolChangeGrouping().clear();
  QVTools::GetTool(2)->SetUseID(false);
  QVTools::GetTool(5)->SetUseID(false);
  EXPECT_EQ(NextChangeTool({4, 1}, 3, &found), 2);
  EXPECT_EQ(found.op, 4);
  // Keys and the tool-change operation search.
  UseIDs(3, 30);
  EXPECT_EQ(ToolChangeKey(0), -1);
  EXPECT_EQ(ToolChangeKey(3), 30);
  EXPECT_EQ(ToolChangeKey(5), 5);
  EXPECT_EQ(GetNextNewToolOp({2, 1}).op, 3);
  EXPECT_EQ(GetNextNewToolOp({4, 1}).op, 0);
}

TEST_F(ToolListTest, AFlowUsesSeveralIdentitiesOnceASecondCountingOneIsMet) {
  UseIDs(3, 7);
  EXPECT_FALSE(FlowUsesSeveralToolIDs(1));  // only tool 3 counts
  UseIDs(2, 7);
  EXPECT_FALSE(FlowUsesSeveralToolIDs(1));  // two tools, one identity
  UseIDs(5, 8);
  EXPECT_TRUE(FlowUsesSeveralToolIDs(1));
  EXPECT_FALSE(FlowUsesSeveralToolIDs(2));
}

// The tool label commands over the flow: 655 the turret position of the flow's first tool, 711
// the next tool's id once the flow loads automatic-change tools of more than one identity.
namespace {

double gNextToolId = 0;
void DeliverNextToolId() { PushNumericConstant(gNextToolId); }

class ToolLabelCommands : public ToolListTest {
 protected:
  void SetUp() override {
    ToolListTest::SetUp();
    savedNext_ = NumberBuiltin(361);
    auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
    def->toolChanges = {Korvanex::PostEngine::ToolChange{" T", {}}};
    def->formats["T"] = {Korvanex::PostEngine::CompileFormat("########0"), nullptr};
    Korvanex::PostEngine::PostFormPtr() = def;
    PostCurrentFlow() = 1;
    PreProcessOpList();
    BuiltinState().iWhichOp = PostOpPair{{2, 1}, {1, 1}};
  }
  void TearDown() override {
    SetNumberBuiltin(361, savedNext_);
    Korvanex::PostEngine::PostFormPtr().reset();
    PostFiles().lineBuffer.clear();
    ToolListTest::TearDown();
  }
  // The text the command adds to the pending line, run as a post program's one record.
  static std::string Run(int32_t id) {
    using namespace Korvanex::PostEngine;
    PostFiles().lineBuffer.clear();
    PostFormPtr()->code.clear();
    PostFormPtr()->code[0] = ProgSub{0, "Root", 0, {}, {ProgCommand{id, 0, kRecCommand, 0, 0}}};
    StartRootSegment();
    bPostDone = false;
    ProcessFile();
    std::string text = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    ClearCallStack();
    return text;
  }
  BuiltinNumberFn savedNext_ = nullptr;
};

}  // namespace

TEST_F(ToolLabelCommands, TheFlowsFirstToolGivesItsTurretPosition) {
  // Tool 3 comes first in the flow and sits in position 1.
  EXPECT_EQ(Run(655), " T1");
  QVTools::GetTool(3)->SetTGPos(6);
  EXPECT_EQ(Run(655), " T6");
  QVTools::GetTool(3)->SetTGPos(-1);  // no position
  EXPECT_EQ(Run(655), "");
  PostCurrentFlow() = 0;  // no flow: no first tool
  QVTools::GetTool(3)->SetTGPos(6);
  EXPECT_EQ(Run(655), "");
}

TEST_F(ToolLabelCommands, PreselectionWritesTheNextToolsIdOnlyAmongSeveralIdentities) {
  SetNumberBuiltin(361, &DeliverNextToolId);
  struct Case {
    bool severalIds;
    double next;
    const char* out;
    int32_t last;  // the tool number remembered afterwards
  };
  const Case cases[] = {
      {false, 9, "", 0},           // one identity only: nothing to preselect
      {true, 9, " T9", 9},
      {true, 0, "", 0},            // no next tool
      {true, -1, "", 0},
      {true, 70000, " T4464", 4464},  // cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    UseIDs(3, 7);
    QVTools::GetTool(5)->SetUseID(c.severalIds);
    QVTools::GetTool(5)->SetID(8);
    CodeState().LastToolNumber = 0;
    gNextToolId = c.next;
    EXPECT_EQ(Run(711), c.out);
    EXPECT_EQ(CodeState().LastToolNumber, c.last);
  }
}

namespace {
// Tool kinds for the turret-group question: tools 3 and 5 of kind 2, tool 2 a plain mill tool.
int32_t KindOfListedTool(int32_t tool) { return tool == 3 || tool == 5 ? 2 : 0; }
}  // namespace

// Boolean 417: two automatic-change tools of kind 2 in different turret groups among the
// operations of the flow being posted.
TEST_F(ToolListTest, TheFlowMixesTurretGroupsOfChangerTools) {
  StepperServices steps = GetStepperServices();
  steps.GetToolType = &KindOfListedTool;
  SetStepperServices(steps);
  BuiltinBooleanFn ask = BooleanBuiltin(417);
  ASSERT_NE(ask, nullptr);
  struct Case {
    int32_t tg5, tg2;
    bool atc3, atc5, atc2;
    bool holds;
  };
  const Case cases[] = {
      {1, 1, true, true, true, false},   // one group
      {2, 1, true, true, true, true},    // 3 in group 1, 5 in group 2
      {2, 1, true, false, true, false},  // 5 changes by hand
      {2, 1, false, true, true, false},  // 3 changes by hand: only one changer tool of kind 2
      {1, 2, true, true, true, false},   // tool 2 is of another kind
  };
  PostCurrentFlow() = 1;
  for (const Case& c : cases) {
    QVTools::GetTool(5)->SetTG(c.tg5);
    QVTools::GetTool(2)->SetTG(c.tg2);
    QVTools::GetTool(3)->SetUseID(c.atc3);
    QVTools::GetTool(5)->SetUseID(c.atc5);
    QVTools::GetTool(2)->SetUseID(c.atc2);
    EXPECT_EQ(ask(), c.holds) << c.tg5 << " " << c.tg2 << " " << c.atc3 << c.atc5 << c.atc2;
  }
  PostCurrentFlow() = 0;  // no flow: no operations
  QVTools::GetTool(5)->SetTG(2);
  QVTools::GetTool(3)->SetUseID(true);
  QVTools::GetTool(5)->SetUseID(true);
  EXPECT_FALSE(ask());
}
