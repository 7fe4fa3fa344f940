// The custom command "NextOpWithSC" on a two-flow mill-turn part: the operations meeting at the
// effective operation's end sync, each with the next operation of its flow that uses a spindle
// speed, as the replay of the part found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/op_setters.h"
#include "pathdata/elements/feature.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/run/post_op_records.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/flow/post_flow_state.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/flow/post_op_order.h"
#include "post/run/named_functions.h"
#include "post/tests/fresh_post_state.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/run_settings.h"
#include "post/run/pre_load.h"
#include "post/flow/post_step_states.h"
#include "services/run_mode.h"

using namespace replaytest;

namespace {

class SyncedOps : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    posttest::ResetPostToFreshState();
    qvi_SetSilent(1);
    // The replay asks for a user break between operations; a test has no user to ask.
    PostItrDataHooks hooks;
    hooks.userBreak = [] { return false; };
    SetPostItrDataHooks(hooks);
    UseMachine("millturn_2flow.mtk");
    MillTool(1, 1, 1);  // flow 1
    MillTool(2, 2, 1);  // flow 2
    ResetBuiltinState();
    // A run before this test leaves its post operation records (the run's clean-up keeps them),
    // and the flow of a record would win over the replayed one.
    PostOpRecords().clear();
  }
  void TearDown() override {
    ResetBuiltinState();
    ClearFlowOpLists();
    ClearPostItrData();
    KillExpOps();
    SetPostItrDataHooks(PostItrDataHooks{});
    qvi_SetSilent(0);
    posttest::ResetPostToFreshState();
    ReplayTest::TearDown();
  }

  // An operation of a tool (and so of its flow) with a plunge of the given length.
  static void Op(int16_t op, int16_t tool, double length, bool usesRpm) {
    trOpInfo info = Contour(1, 0);  // feed 20: the plunge takes time
    info.set(OpInfoCommon::kUseRPM, uint8_t(usesRpm ? 1 : 0));
    // The start and end markers are where the replay takes the operation's times.
    CFeature start, end;
    MakeMarkerFeature("MRK.PI.InterOp Op Start", start);
    MakeMarkerFeature("MRK.PI.InterOp Op End", end);
    OpWithPath(op, info, tool, {start, Move(kFeatLine, {1, 0, 0.5}, {1, 0, 0.5 - length}), end});
  }

  // Replays the part as a posting run does before its program starts.
  static void Replay() {
    CreateExpOps();
    ClearFlowOpLists();
    ASSERT_TRUE(InitPostItrData());
  }

  static double StartTime(int16_t op) {
    double start = -1;
    EXPECT_TRUE(GetPostOpTimes(OpInstID{op, 1}, &start, nullptr));
    return start;
  }
};

}  // namespace

TEST_F(SyncedOps, EachSynchronisedOperationLeadsToTheNextSpindleOperationOfItsFlow) {
  // Flow 1: 1, 3 (no spindle speed), 5; flow 2: 2, 4. Operations 1 and 2 end at sync 7.
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  Op(3, 1, 40, false);
  Op(4, 2, 1, true);
  Op(5, 1, 1, true);
  SetOpSync(1, 0, 7);
  SetOpSync(2, 1, 7);  // slot 1 counts when slot 0 is empty
  Replay();

  std::vector<SyncedNextOp> synced = SyncedOpsWithNextSpindleOp(2, 1);
  ASSERT_EQ(synced.size(), 2u);
  std::sort(synced.begin(), synced.end(), [](const auto& a, const auto& b) { return a.flow < b.flow; });
  EXPECT_EQ(synced[0].flow, 1);
  EXPECT_TRUE(synced[0].found);
  EXPECT_EQ(synced[0].nextOp, 5);  // operation 3 uses no spindle speed
  EXPECT_EQ(synced[1].flow, 2);
  EXPECT_TRUE(synced[1].found);
  EXPECT_EQ(synced[1].nextOp, 4);
  EXPECT_DOUBLE_EQ(synced[0].time, StartTime(5));
  EXPECT_DOUBLE_EQ(synced[1].time, StartTime(4));
  ASSERT_LT(StartTime(4), StartTime(5));  // operation 3's long plunge delays 5

  // The command makes the earliest of them effective and keeps the second half.
  InitStandardCallbacks();
  BuiltinState().iWhichOp = PostOpPair{{1, 1}, {9, 1}};
  FindCustomPostCommand("NextOpWithSC")("NextOpWithSC");
  ClearStandardCallbacks();
  EXPECT_EQ(BuiltinState().iWhichOp.first.op, 4);
  EXPECT_EQ(BuiltinState().iWhichOp.first.inst, 1);
  EXPECT_EQ(BuiltinState().iWhichOp.second.op, 9);
}

TEST_F(SyncedOps, AnOperationWithoutAnEndSyncOrWithoutPartnersChangesNothing) {
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  Op(3, 1, 1, true);
  Op(4, 2, 1, true);
  SetOpSync(1, 4, 7);  // a start sync of 1 and 4: not the end sync the command follows
  SetOpSync(4, 5, 7);
  SetOpSync(3, 0, 8);  // an end sync no other flow meets: the replay keeps no entry for it
  Replay();
  EXPECT_TRUE(SyncedOpsWithNextSpindleOp(1, 1).empty());
  EXPECT_TRUE(SyncedOpsWithNextSpindleOp(3, 1).empty());
  EXPECT_TRUE(SyncedOpsWithNextSpindleOp(0, 1).empty());
  InitStandardCallbacks();
  BuiltinState().iWhichOp = PostOpPair{{1, 1}, {2, 1}};
  FindCustomPostCommand("NextOpWithSC")("NextOpWithSC");
  ClearStandardCallbacks();
  EXPECT_EQ(BuiltinState().iWhichOp.first.op, 1);
}

namespace {
std::vector<int32_t> g_visited;
void VisitSyncEntry() {
  const PostCodeState& c = CodeState();
  g_visited.push_back(size_t(c.SyncIndex) < c.SyncEntries.size() ? c.SyncEntries[size_t(c.SyncIndex)] : 0);
}
}  // namespace

// The sync loop visits the operations that meet at the sync point its name chooses for the
// working operation (W) and the one before it (P): operations 1 and 2 of the two flows end at
// sync 7, 1 in its system slot and 2 in its user slot. A start sync neither has is sync 0: the
// body still runs once.
TEST_F(SyncedOps, TheSyncLoopVisitsTheOperationsOfTheNamedSyncPoint) {
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  SetOpSync(1, 0, 7);
  SetOpSync(2, 1, 7);
  Replay();
  using namespace builtin_test;
  constexpr int32_t kVisit = 120;  // a command number without a row of its own
  SetCommandBuiltin(kVisit, &VisitSyncEntry);
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  PostFormPtr() = def;
  struct Case {
    const char* name;
    std::vector<int32_t> visited;
  };
  const Case cases[] = {
      {"EndSync", {1, 2}},         // W's user end
      {"lastendsync", {1, 2}},     // P's user end is empty: its system end
      {"SystemEndSync", {1, 2}},   // P's system end
      {"UserEndSync", {}},         // P's user end: none
      {"StartSync", {0}},          // no start sync: sync 0, one pass
  };
  for (const Case& c : cases) {
    BuiltinState().iWhichOp = PostOpPair{{2, 1}, {1, 1}};
    g_visited.clear();
    def->code.clear();
    def->code[0] = ProgSub{0, "Root", 0, {}, {Cmd(571), Lit(1), Cmd(kVisit), Cmd(572)}};
    def->literals = {c.name};
    StartRootSegment();
    bPostDone = false;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone) << c.name;
    std::sort(g_visited.begin(), g_visited.end());
    const std::vector<int32_t> expected = c.visited.empty() ? std::vector<int32_t>{0} : c.visited;
    EXPECT_EQ(g_visited, expected) << c.name;
    EXPECT_EQ(LoopStackDepth(), 0) << c.name;
    ClearCallStack();
  }
  SetCommandBuiltin(kVisit, nullptr);
  PostFormPtr().reset();
}

namespace {
std::vector<int16_t> g_partners;
void VisitPartner() { g_partners.push_back(BuiltinState().iWhichOp.first.op); }
}  // namespace

// The partner loop visits the other operations at the working operation's end sync, each made
// the working operation by 729; operation 1 of flow 1 and 2 of flow 2 end at sync 7.
TEST_F(SyncedOps, TheSyncPartnerLoopVisitsTheOtherOperationsAtTheSyncPoint) {
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  Op(3, 1, 1, true);
  Op(4, 2, 1, true);
  SetOpSync(1, 0, 7);
  SetOpSync(2, 0, 7);
  Replay();
  using namespace builtin_test;
  constexpr int32_t kVisit = 120;
  SetCommandBuiltin(kVisit, &VisitPartner);
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  PostFormPtr() = def;
  struct Case {
    int16_t working, previous;
    const char* name;
    std::vector<int16_t> visited;
  };
  const Case cases[] = {
      {2, 1, "EndSync", {1}},
      {1, 0, "endopsync", {2}},
      {3, 2, "LastEndSync", {1, 2}},  // the previous operation's sync: 3 itself is not at it
      {4, 3, "StartSync", {}},        // no start syncs
      {3, 1, "EndSync", {}},          // 3 ends at no sync point: no loop, the body runs once
      {2, 1, "NoSuchSync", {}},
  };
  for (const Case& c : cases) {
    g_partners.clear();
    def->code.clear();
    def->code[0] = ProgSub{0, "Root", 0, {}, {Cmd(727), Lit(1), Cmd(729), Cmd(kVisit), Cmd(728)}};
    def->literals = {c.name};
    StartRootSegment();
    bPostDone = false;
    BuiltinState().iWhichOp = PostOpPair{{c.working, 1}, {c.previous, 1}};
    BuiltinState().iGlobalOp = BuiltinState().iWhichOp;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone) << c.name;
    std::vector<int16_t> seen = g_partners;
    std::sort(seen.begin(), seen.end());
    // Without a loop the body runs once with the working operation unchanged.
    const std::vector<int16_t> expected = c.visited.empty() ? std::vector<int16_t>{c.working} : c.visited;
    EXPECT_EQ(seen, expected) << c.name << " of " << c.working;
    EXPECT_EQ(LoopStackDepth(), 0) << c.name;
    ClearCallStack();
  }
  SetCommandBuiltin(kVisit, nullptr);
  PostFormPtr().reset();
}

namespace {
struct Selection {
  int16_t which, prev;
  bool stepHere, stepBack, stepAhead, prevStep;
};
std::vector<Selection> g_selected;
void SeeSelection() {
  g_selected.push_back({BuiltinState().iWhichOp.first.op, BuiltinState().iWhichOp.second.op, StepHereOnce,
                        StepBackOnce, StepAheadOnce, PrevStepModifier()});
}
}  // namespace

// The working-operation selectors and the look-ahead at the next operation on the replayed
// two-flow part (flow 1: 1, 3, 5; flow 2: 2, 4;
// 1 and 2 end at sync 7): each makes another operation the working one for the next record that
// is not itself a selector (chained selectors search from the one before), and the record loop
// puts the walk's own pair back after that record.
TEST_F(SyncedOps, TheSelectorsMakeAnotherOperationTheWorkingOneForTheNextRecord) {
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  Op(3, 1, 1, true);
  Op(4, 2, 1, true);
  Op(5, 1, 1, true);
  SetOpSync(1, 0, 7);
  SetOpSync(2, 0, 7);
  Replay();
  using namespace builtin_test;
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  def->formInfo.uOps = true;
  def->formInfo.millOps = true;
  PostFormPtr() = def;
  ASSERT_TRUE(LoadPostOpRecords());
  PreProcessOpList();
  constexpr int32_t kSee = 120;
  SetCommandBuiltin(kSee, &SeeSelection);
  // No operation of an earlier run left active or finished, no loop, no stepped move.
  ResetPostFlowState();
  ClearStepStates();
  struct Case {
    const char* what;
    std::vector<int32_t> selectors;
    int32_t flow;
    int16_t global, prevGlobal;
    Selection seen;  // the modifiers: StepHereOnce, StepBackOnce, StepAheadOnce, PrevStepModifier
    bool stepping = false;  // a move is being stepped
  };
  const Case cases[] = {
      {"flow's first tool op", {715}, 1, 3, 1, {1, 1, false, false, false, false}},
      {"flow's last tool op", {739}, 1, 1, 0, {5, 0, false, false, false, false}},
      {"flow's last op", {740}, 1, 1, 0, {5, 0, false, false, false, false}},
      {"flow's first op", {762}, 1, 3, 1, {1, 0, true, false, false, false}},
      {"next moving op", {741}, 1, 1, 0, {3, 1, false, false, false, false}},
      {"next moving op at the last", {741}, 1, 5, 3, {5, 3, false, false, false, false}},
      {"next op", {744}, 1, 3, 1, {5, 3, false, false, false, false}},
      {"next op, then next moving op", {744, 741}, 1, 1, 0, {5, 3, false, false, false, false}},
      {"previous moving op", {742}, 1, 5, 3, {3, 1, false, false, false, true}},
      {"previous moving op at the first", {742}, 1, 1, 0, {1, 0, false, false, false, true}},
      {"previous global op", {743}, 1, 5, 3, {3, 1, false, false, false, true}},
      {"end sync partner", {724}, 1, 1, 0, {2, 0, false, false, false, false}},
      {"start sync partner: none", {723}, 1, 1, 0, {1, 0, false, false, false, false}},
      // Outside a loop the post stands at a first step (boolean 5): there is no previous state.
      {"previous state at a first step", {730}, 1, 3, 1, {3, 1, false, false, false, false}},
      {"next state", {714}, 1, 3, 1, {3, 1, false, false, true, false}},
      {"flow 2's last op", {740}, 2, 2, 0, {4, 0, false, false, false, false}},
      // Looking ahead at the next operation, and its second form at the last operation.
      {"look at the next op", {393}, 1, 1, 0, {3, 1, false, true, false, false}},
      {"look at the next op, second form", {475}, 1, 1, 0, {3, 1, false, false, false, false}},
      {"second form at the last op", {475}, 1, 5, 3, {5, 3, false, false, false, false}},
      {"next op of the flow", {428}, 1, 1, 0, {3, 1, false, false, true, false}},
      // Every operation of flow 1 has tool 1: no other tool follows, so the flow's first.
      {"next other tool", {483}, 1, 3, 1, {1, 1, false, false, false, false}},
      // While a move is stepped the previous step is the stepper's: no selection, no modifier.
      {"previous global op while stepping", {743}, 1, 5, 3, {5, 3, false, false, false, false}, true},
      {"look at the next op while stepping", {393}, 1, 1, 0, {1, 0, false, false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_selected.clear();
    std::vector<ProgCommand> program;
    for (int32_t id : c.selectors) program.push_back(Cmd(id));
    program.push_back(Cmd(kSee));
    program.push_back(Cmd(kSee));  // the walk's own pair again, the modifiers gone
    def->code.clear();
    def->code[0] = ProgSub{0, "Root", 0, {}, program};
    StartRootSegment();
    bPostDone = false;
    PostCurrentFlow() = c.flow;
    BuiltinState().iGlobalOp = PostOpPair{{c.global, 1}, {c.prevGlobal, 1}};
    BuiltinState().iWhichOp = BuiltinState().iGlobalOp;
    InPointLoop = c.stepping;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    InPointLoop = false;
    ASSERT_TRUE(bPostDone);
    ClearCallStack();
    ASSERT_EQ(g_selected.size(), 2u);
    const Selection& s = g_selected[0];
    EXPECT_EQ(s.which, c.seen.which);
    EXPECT_EQ(s.prev, c.seen.prev);
    EXPECT_EQ(s.stepHere, c.seen.stepHere);
    EXPECT_EQ(s.stepBack, c.seen.stepBack);
    EXPECT_EQ(s.stepAhead, c.seen.stepAhead);
    EXPECT_EQ(s.prevStep, c.seen.prevStep);
    const Selection& after = g_selected[1];
    EXPECT_EQ(after.which, c.global);
    EXPECT_EQ(after.prev, c.prevGlobal);
    EXPECT_FALSE(after.stepHere || after.stepBack || after.stepAhead || after.prevStep);
  }
  PostCurrentFlow() = 1;

  // 767: the latest operation started before the working one on its work piece, by start time
  // and then operation number (all five are milling operations of work piece 1's station); the
  // earliest one has none before it and keeps its place.
  for (int16_t working : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(working);
    const double start = StartTime(working);
    int16_t expected = working;
    double best = -1;
    for (int16_t op : {1, 2, 3, 4, 5}) {
      const double t = StartTime(op);
      const bool earlier = t < start || (t == start && op < working);
      if (earlier && (t > best || (t == best && op > expected))) {
        best = t;
        expected = op;
      }
    }
    g_selected.clear();
    def->code.clear();
    def->code[0] = ProgSub{0, "Root", 0, {}, {Cmd(767), Cmd(kSee)}};
    StartRootSegment();
    bPostDone = false;
    BuiltinState().iGlobalOp = PostOpPair{{working, 1}, {0, 1}};
    BuiltinState().iWhichOp = BuiltinState().iGlobalOp;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone);
    ClearCallStack();
    ASSERT_EQ(g_selected.size(), 1u);
    EXPECT_EQ(g_selected[0].which, expected);
    if (working == 5) EXPECT_NE(expected, 5);  // the last one has operations before it
  }
  SetCommandBuiltin(kSee, nullptr);
  PostFormPtr().reset();
}

// The work pieces' time order is the run's own: building it again (a second run) lists every
// operation instance once, not once per build.
TEST_F(SyncedOps, TheWorkPieceTimeOrderOfARunHoldsEachOperationOnce) {
  Op(1, 1, 1, true);
  Op(2, 2, 1, true);
  Op(3, 1, 1, true);
  Replay();
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  def->formInfo.uOps = true;
  def->formInfo.millOps = true;
  Korvanex::PostEngine::PostFormPtr() = def;
  ASSERT_TRUE(LoadPostOpRecords());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    PreProcessOpList();
    size_t entries = 0;
    for (int32_t wp = 0; wp < kWPTimeLists; ++wp) entries += WPTimeList(wp).size();
    EXPECT_EQ(entries, 3u);
  }
  Korvanex::PostEngine::PostFormPtr().reset();
}
