// The stepper-state table: which state the post is in, the slots' fill, copy and reset rules,
// entering a state and the saved states.
#include "post/flow/post_step_states.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/progitr/post_itr_data.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_loops.h"
#include "post/output/axis_value_queries.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/tests/scoped_post_definition.h"
#include "post/tests/post_error_of.h"
#include "post/tests/fresh_post_state.h"

namespace {

class StepStates : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    ClearStepStates();
    ResetPostFlowState();
    ResetBuiltinState();
    forceUseStepLoops = false;
  }
  void TearDown() override {
    ClearStepStates();
    ResetPostFlowState();
    ResetBuiltinState();
    forceUseStepLoops = false;
    posttest::ResetPostToFreshState();
  }
  // A filled record marked with a step number.
  static AxisStateRecord Rec(double step, int16_t op = 1) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", step});
    r.stepNumber = step;
    r.op = OpInstID{op, 1};
    return r;
  }
  static std::string ErrorOf(void (*fn)()) { return PostErrorOf(fn); }
};

}  // namespace

TEST_F(StepStates, AStepLoopPostMayAskOnlyForTheFeatureLevelStates) {
  forceUseStepLoops = true;
  SetStepState(15, Rec(15));
  EXPECT_EQ(ErrorOf([] { GetStepState(14); }), "Stepper post called invalid state");
  EXPECT_EQ(ErrorOf([] { GetStepState(0); }), "Stepper post called invalid state");
  EXPECT_EQ(ErrorOf([] { GetStepState(15); }), "");
  EXPECT_DOUBLE_EQ(GetStepState(15).stepNumber, 15);
  forceUseStepLoops = false;
  EXPECT_NE(ErrorOf([] { GetStepState(14); }), "Stepper post called invalid state");
  EXPECT_EQ(ErrorOf([] { GetStepState(35); }), "Stepper post called invalid state");
}

TEST_F(StepStates, InStepLoopsTheCurrentStateFollowsTheOffset) {
  forceUseStepLoops = true;
  struct Case {
    int32_t offset, before, after;
  };
  for (const Case& c : {Case{-1, 16, 16}, Case{0, 16, 17}, Case{1, 17, 18}}) {
    StepOffset = c.offset;
    EXPECT_EQ(GetCurStepStateID(true, true), c.before) << c.offset;
    EXPECT_EQ(GetCurStepStateID(false, true), c.after) << c.offset;
    EXPECT_EQ(GetCurPathStepState(), 17 + c.offset);
  }
  // The point and mill-drill loops answer first; the state before only once it is filled.
  StepOffset = 0;
  InPointLoop = true;
  EXPECT_EQ(GetCurStepStateID(true, true), 20);
  SetStepState(19, Rec(19));
  EXPECT_EQ(GetCurStepStateID(true, true), 19);
  EXPECT_EQ(GetCurStepStateID(true, false), 16);
}

TEST_F(StepStates, OutsideStepLoopsTheLoopContextChoosesTheState) {
  struct Case {
    bool active, done, finished;
    int32_t kind;
    bool back, ahead, here;
    int32_t before, after;
  };
  const Case cases[] = {
      {false, false, false, 0, false, false, false, 15, 15},
      {true, true, false, 0, false, false, false, 11, 11},
      {true, false, true, 0, false, false, false, 4, 4},
      {true, false, false, 0, false, false, false, 27, 27},  // operation 0 has no toolpath
      {true, false, false, 6, false, false, false, 16, 17},
      {true, false, false, 6, true, false, false, 12, 16},
      {true, false, false, 6, false, true, false, 17, 18},
      {true, false, false, 6, false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    PostOpActive = c.active;
    PostOpDone = c.done;
    PostLoopFinished = c.finished;
    PostLoopKind = c.kind;
    StepBackOnce = c.back;
    StepAheadOnce = c.ahead;
    StepHereOnce = c.here;
    EXPECT_EQ(GetCurStepStateID(true, true), c.before) << (&c - cases);
    EXPECT_EQ(GetCurStepStateID(false, true), c.after) << (&c - cases);
  }
  PostPass2 = true;
  EXPECT_EQ(GetCurStepStateID(false, true), 28);
}

// The quick answer for the plain feature-loop step is the full choice's answer for every mix of
// the flags that take part in the choice.
TEST_F(StepStates, TheQuickAnswerIsTheFullChoiceForEveryMixOfFlags) {
  bool* const flags[] = {&InPointLoop, &InMillDrillLoop, &PostPass2,   &StepHereOnce,
                         &StepBackOnce, &StepAheadOnce,  &PostOpActive, &forceUseStepLoops};
  constexpr int kFlags = int(sizeof flags / sizeof flags[0]);
  int quick17 = 0;
  for (int mask = 0; mask < (1 << (kFlags + 2)); ++mask) {
    for (int i = 0; i < kFlags; ++i) *flags[i] = (mask >> i) & 1;
    const bool before = (mask >> kFlags) & 1;
    const bool withSubLoops = (mask >> (kFlags + 1)) & 1;
    for (int32_t kind : {0, 2, 6, 7}) {
      for (int32_t offset : {-1, 0, 1}) {
        PostLoopKind = kind;
        StepOffset = offset;
        const int32_t full = post_step_states_detail::CurStepStateIDInFull(before, withSubLoops);
        ASSERT_EQ(GetCurStepStateID(before, withSubLoops), full)
            << "mask " << mask << " kind " << kind << " offset " << offset;
        quick17 += full == 17;
      }
    }
  }
  EXPECT_GT(quick17, 0);
}

// Read off the set, the test answers as the test of the set's identifier form does: the same IDs
// in the same places, the same IDs in other places, other ends, a slot more or less, another
// axis, a set with gaps before its last slot, and an empty set; and written in place over another
// set's, the identifier form is the one made afresh.
TEST(InterpSetIDs, ASetMatchesTheIDsItsIdentifierFormMatches) {
  using MachTree::NodeID;
  auto axis = [](int32_t n) {
    return std::make_shared<MachTree::AxisNode>("A" + std::to_string(n), "", NodeID{NodeID::Axis, n, 0});
  };
  const MachTree::AxisNodePtr axes[] = {axis(1), axis(2), axis(3), axis(4), axis(5), axis(6)};
  auto set = [&](std::vector<int> linear, std::vector<int> rotary, int toolEnd) {
    InterpSet s;
    s.ends[0] = NodeID{NodeID::Tool, toolEnd, 0};
    s.ends[1] = NodeID{NodeID::Part, 1, 0};
    for (size_t i = 0; i < linear.size(); ++i) {
      if (linear[i] > 0) s.linear[i].node = axes[linear[i] - 1];
    }
    for (size_t i = 0; i < rotary.size(); ++i) {
      if (rotary[i] > 0) s.rotary[i].node = axes[rotary[i] - 1];
    }
    return s;
  };
  std::vector<InterpSet> sets;
  sets.push_back(set({1, 2, 3}, {4, 5}, 1));
  sets.push_back(set({1, 2, 3}, {4}, 1));
  sets.push_back(set({1, 2, 3}, {}, 1));
  sets.push_back(set({3, 2, 1}, {5, 4}, 1));
  sets.push_back(set({1, 2, 3}, {4, 5}, 2));
  sets.push_back(set({1, 2, 6}, {4, 5}, 1));
  sets.push_back(set({1, 2}, {4}, 1));        // rotary slots follow fewer linear ones
  sets.push_back(set({1, 0, 3}, {0, 5}, 1));  // the slots after a gap are not used
  sets.push_back(set({}, {}, 1));
  int matched = 0, unmatched = 0;
  for (size_t i = 0; i < sets.size(); ++i) {
    for (size_t j = 0; j < sets.size(); ++j) {
      const InterpSetInfo ids = MakeInterpSetIDs(sets[j]);
      const bool want = SameInterpIDs(MakeInterpSetIDs(sets[i]), ids);
      EXPECT_EQ(InterpSetMatchesIDs(sets[i], ids), want) << i << " against " << j;
      (want ? matched : unmatched) += 1;
    }
  }
  // Both answers occur, and matches other than each set with itself (the reordered ones).
  EXPECT_GT(matched, int(sets.size()));
  EXPECT_GT(unmatched, 0);

  // Written in place over the identifier form of every other set (its angle map and system flag
  // set, to be dropped), the form is the one made afresh.
  sets.push_back(set({1, 2}, {4}, 3));
  sets.back().system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>();
  for (size_t i = 0; i < sets.size(); ++i) {
    const InterpSetInfo want = MakeInterpSetIDs(sets[i]);
    for (size_t j = 0; j < sets.size(); ++j) {
      InterpSetInfo got = MakeInterpSetIDs(sets[j]);
      got.angles = std::make_shared<InterpAngleMap>();
      got.system_axes = !want.system_axes;
      AssignInterpSetIDs(got, sets[i]);
      EXPECT_EQ(std::memcmp(got.ids, want.ids, sizeof got.ids), 0) << i << " over " << j;
      EXPECT_EQ(got.angles, nullptr) << i << " over " << j;
      EXPECT_EQ(got.system_axes, want.system_axes) << i << " over " << j;
    }
  }
  EXPECT_TRUE(sets.back().system && MakeInterpSetIDs(sets.back()).system_axes);
}

TEST_F(StepStates, StateZeroOutsideAnOperationIsTheProgramStart) {
  SetStepState(15, Rec(15));
  EXPECT_DOUBLE_EQ(GetStepState(0).stepNumber, 15);
  EXPECT_FALSE(IsStepStateFilled(0));
}

TEST_F(StepStates, ACopiedStateKeepsItsContentWhenTheSourceIsReset) {
  PostOpActive = PostOpDone = true;
  SetStepState(14, Rec(14));
  EXPECT_DOUBLE_EQ(GetStepState(25).stepNumber, 14);
  ResetStepState(14);
  EXPECT_FALSE(IsStepStateFilled(14));
  EXPECT_TRUE(IsStepStateFilled(25));
  CopyStepState(25, 30);
  EXPECT_DOUBLE_EQ(GetStepState(30).stepNumber, 14);
}

TEST_F(StepStates, TheResetGroupsEmptyTheirStatesOnly) {
  for (int32_t n = 0; n < kStepStateCount; ++n) SetStepState(n, Rec(n));
  ResetLoopStepStates();
  for (int32_t n : {28, 4, 5, 6, 7, 8, 29, 30, 1}) EXPECT_FALSE(IsStepStateFilled(n)) << n;
  EXPECT_TRUE(IsStepStateFilled(17));
  ResetFeatureStepStates();
  for (int32_t n : {16, 17, 18, 19, 20, 21, 34}) EXPECT_FALSE(IsStepStateFilled(n)) << n;
  EXPECT_TRUE(IsStepStateFilled(15));
  EXPECT_TRUE(IsStepStateFilled(2));
  ResetAllStepStates();
  for (int32_t n = 0; n < kStepStateCount; ++n) EXPECT_FALSE(IsStepStateFilled(n)) << n;
}

// Inside a feature loop every flag that chooses another state than the current feature's end
// does so on its own: each case sets one of them (or the offset, the loop kind or the step loops)
// and asks for the end with and without the sub-loops, and for the start.
TEST_F(StepStates, InAFeatureLoopEachChoosingFlagAloneChoosesItsState) {
  struct Case {
    const char* name;
    bool* flag;
    int32_t offset, kind;
    bool stepLoops;
    int32_t end, endNoSubLoops, start;
  };
  const Case cases[] = {
      {"none", nullptr, 0, 6, false, 17, 17, 16},
      {"the next offset", nullptr, 1, 6, false, 17, 17, 16},
      {"the previous offset", nullptr, -1, 6, false, 16, 16, 16},
      {"the point loop", &InPointLoop, 0, 6, false, 20, 17, 20},
      {"the mill-drill loop", &InMillDrillLoop, 0, 6, false, 24, 17, 24},
      {"the second pass", &PostPass2, 0, 6, false, 28, 28, 28},
      {"here once", &StepHereOnce, 0, 6, false, 0, 0, 0},
      {"back once", &StepBackOnce, 0, 6, false, 16, 16, 12},
      {"ahead once", &StepAheadOnce, 0, 6, false, 18, 18, 17},
      {"the mill-drill feature loop", nullptr, 0, 7, false, 17, 17, 16},
      {"no loop", nullptr, 0, 0, false, 27, 27, 27},
      {"the operation loop", nullptr, 0, 2, false, 15, 15, 15},
      {"step loops ahead", nullptr, 1, 6, true, 18, 18, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PostOpActive = true;
    PostOpDone = PostLoopFinished = false;
    PostLoopKind = c.kind;
    StepOffset = c.offset;
    forceUseStepLoops = c.stepLoops;
    if (c.flag) *c.flag = true;
    EXPECT_EQ(GetCurStepStateID(false, true), c.end);
    EXPECT_EQ(GetCurStepStateID(false, false), c.endNoSubLoops);
    EXPECT_EQ(GetCurStepStateID(true, true), c.start);
    if (c.flag) *c.flag = false;
  }
  StepOffset = 0;
  forceUseStepLoops = false;
}

TEST_F(StepStates, EnteringTheEnteredStateAgainDoesNothingUntilItIsRefilled) {
  SetStepState(17, Rec(17, 2));
  SetStepState(16, Rec(16, 3));
  EnterStepStateNow(17);
  EXPECT_EQ(EnteredStepState(), 17);
  EnterStepStateNow(35);
  EXPECT_EQ(EnteredStepState(), 17);  // "no state" is never entered
  // Overwriting another slot leaves the entered one; overwriting or resetting it forgets it.
  SetStepState(16, Rec(16, 3));
  EXPECT_EQ(EnteredStepState(), 17);
  SetStepState(17, Rec(17.5, 2));
  EXPECT_EQ(EnteredStepState(), kNoStepState);
  EnterStepStateNow(17);
  EXPECT_EQ(EnteredStepState(), 17);
  ResetStepState(17);
  EXPECT_EQ(EnteredStepState(), kNoStepState);
}

// The flow's hook enters a state as the call does: a state entered once is not entered again
// until it is refilled, reset or forgotten, and "no state" is never entered.
TEST_F(StepStates, TheFlowsHookEntersAStateAsTheCallDoes) {
  enum Act { Enter16, Enter17, EnterNone, Refill17, Reset17, Forget };
  const std::vector<Act> acts = {Enter17, Enter17,  EnterNone, Enter16, Enter16, Refill17, Enter16, Enter17,
                                 Enter17, Refill17, Enter17,   Forget,  Enter17, Reset17,  Enter16, Enter17};
  auto run = [&](bool byHook) {
    ClearStepStates();
    SetStepState(16, Rec(16, 3));
    SetStepState(17, Rec(17, 2));
    std::vector<int32_t> entered;
    for (Act a : acts) {
      const int32_t n = a == Enter16 ? 16 : a == Enter17 ? 17 : kNoStepState;
      switch (a) {
        case Refill17: SetStepState(17, Rec(17.5, 2)); break;
        case Reset17: ResetStepState(17); break;
        case Forget: ForgetEnteredStepState(); break;
        default:
          if (byHook) {
            EnterStepState(n);
          } else {
            EnterStepStateNow(n);
          }
      }
      entered.push_back(EnteredStepState());
    }
    return entered;
  };
  const std::vector<int32_t> byCall = run(false);
  const std::vector<int32_t> want = {17, 17, 17, 16, 16, 16, 16, 17, 17, 35, 17, 35, 17, 35, 16, 17};
  EXPECT_EQ(byCall, want);
  InstallStepStateHooks();
  EXPECT_EQ(run(true), byCall);
  SetPostFlowHooks({});
}

// Only the step states' own entering is known to do nothing for the state entered already: any
// other hook is called for every state, that one as well, and no hook enters nothing.
TEST_F(StepStates, AnotherEnteringHookIsCalledForEveryState) {
  SetStepState(16, Rec(16, 3));
  SetStepState(17, Rec(17, 2));
  InstallStepStateHooks();
  EnterStepState(17);
  ASSERT_EQ(EnteredStepState(), 17);
  static std::vector<int32_t> seen;
  seen.clear();
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.EnterStepState = [](int32_t state) { seen.push_back(state); };
  SetPostFlowHooks(hooks);
  const std::vector<int32_t> asked = {17, 17, 16, kNoStepState, 17};
  for (int32_t n : asked) EnterStepState(n);
  EXPECT_EQ(seen, asked);
  EXPECT_EQ(EnteredStepState(), 17);  // the recorder enters nothing itself
  // The step states' own again: the entered state is passed over, another one is entered.
  hooks.EnterStepState = &EnterStepStateNow;
  SetPostFlowHooks(hooks);
  EnterStepState(17);
  EXPECT_EQ(EnteredStepState(), 17);
  EnterStepState(16);
  EXPECT_EQ(EnteredStepState(), 16);
  SetPostFlowHooks({});
  EnterStepState(17);
  EXPECT_EQ(EnteredStepState(), 16);
  EXPECT_EQ(seen, asked);
}

TEST_F(StepStates, SavingGivesTwentyCopiesOfTheFeatureLevelStates) {
  for (int32_t n = 0; n < kStepStateCount; ++n) SetStepState(n, Rec(n));
  for (size_t start : {size_t(25), size_t(0)}) {
    std::vector<AxisStateRecord> saved(start, Rec(-1));
    SaveStepStates(saved);
    ASSERT_EQ(saved.size(), 20u);
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_DOUBLE_EQ(saved[i].stepNumber, double(15 + i));
  }
  std::vector<AxisStateRecord> saved;
  SaveStepStates(saved);
  ResetAllStepStates();
  SetStepState(3, Rec(3));
  RestoreStepStates(saved);
  for (int32_t n = 15; n < kStepStateCount; ++n) EXPECT_DOUBLE_EQ(GetStepState(n).stepNumber, n);
  EXPECT_FALSE(IsStepStateFilled(14));
  EXPECT_DOUBLE_EQ(GetStepState(3).stepNumber, 3);
}

TEST_F(StepStates, TheStateOfAnOperationAndTheComparisonOfStates) {
  CurGlobalOp() = PostOpInstance{4, 1};
  PrevGlobalOp() = PostOpInstance{3, 1};
  EXPECT_EQ(GetOpContextStep(OpInstID{3, 1}), 11);
  EXPECT_EQ(GetOpContextStep(OpInstID{4, 1}), 27);  // no toolpath
  EXPECT_EQ(GetOpContextStep(OpInstID{0, 1}), 15);
  EXPECT_EQ(ErrorOf([] { GetOpContextStep(OpInstID{5, 1}); }), "Can't get state for requested op");
  EXPECT_EQ(GetStepStateForOp(OpInstID{5, 1}), 15);  // no active operation
  PostOpDone = true;
  EXPECT_EQ(GetStepStateForOp(OpInstID{5, 1}), 11);

  EXPECT_TRUE(SameStepState(35, 35));
  EXPECT_FALSE(SameStepState(35, 4));
  EXPECT_FALSE(IsStepStateFilled(4));
  SetStepState(5, Rec(5, 2));
  SetStepState(6, Rec(6, 2));
  EXPECT_TRUE(SameStepState(5, 6));
  SetStepState(6, Rec(6, 7));
  EXPECT_FALSE(SameStepState(5, 6));
  EXPECT_TRUE(MarkStepStateFlagA(5));
  EXPECT_EQ(GetStepState(5).flagA, 1);
  EXPECT_FALSE(MarkStepStateFlagB(9));
}

TEST_F(StepStates, FirstAndLastLoopStepOutsideTheFeatureLoops) {
  PostLoopState& loop = GetPostLoopState();
  loop = PostLoopState{};
  PostLoopKind = 0;
  EXPECT_TRUE(AtFirstLoopStep());
  EXPECT_FALSE(AtLastLoopStep());
  // In a pass-2 origin loop: first at origin 0, last at the operation's last origin (one here).
  loop.inPass2FeatLoop = 1;
  EXPECT_TRUE(AtFirstLoopStep());
  EXPECT_TRUE(AtLastLoopStep());
  loop.originIndex = 1;
  EXPECT_FALSE(AtFirstLoopStep());
  EXPECT_FALSE(AtLastLoopStep());
  PostLoopKind = 4;
  EXPECT_FALSE(AtFirstLoopStep());
  // In a feature loop: the current feature's position against state 0's and state 1's event.
  PostLoopKind = 6;
  PostOpActive = true;  // state 0 is the program's start outside an operation
  loop = PostLoopState{};
  AxisStateRecord a = Rec(1), b = Rec(2);
  a.position.FlowNum = b.position.FlowNum = 1;
  b.position.FeatIndex = 5;
  a.eventPosition = b.position;
  SetStepState(16, a);
  SetStepState(0, a);
  SetStepState(17, b);
  SetStepState(1, a);
  EXPECT_TRUE(AtFirstLoopStep());  // the state before the move is where the loop began
  EXPECT_TRUE(AtLastLoopStep());   // the current feature is the loop range's last event
  SetStepState(0, b);
  EXPECT_FALSE(AtFirstLoopStep());
  ClearPostLoopState();
}

TEST_F(StepStates, FieldReadersOfAState) {
  AxisStateRecord a = Rec(3), b = Rec(4);
  a.time = 10;
  b.time = 2.5;
  a.position.FeatState = 12;
  a.partSpindleSpeed = 30000;
  b.partSpindleSpeed = 500;
  SetStepState(16, a);
  SetStepState(17, b);
  EXPECT_EQ(StepStateStepNumber(16), 3);
  EXPECT_EQ(StepStatePhase(16), 12);
  EXPECT_EQ(StepStatePosition(16).FeatState, 12);
  EXPECT_DOUBLE_EQ(StepStateTimeDifference(16, 17), 7.5);
  PostRun().maxSpindleSpeed = 24000;
  EXPECT_EQ(StepStateLimitedPartSpindleSpeed(16), 24000);
  EXPECT_EQ(StepStateLimitedPartSpindleSpeed(17), 500);
  PostRun().maxSpindleSpeed = 0;
  EXPECT_EQ(StepStateLimitedPartSpindleSpeed(16), 30000);
}

namespace {

// The restart state takes the current feature inside a path loop and state 2 outside, always in
// the operation context last entered and with the machine's axis values as the output left them.
TEST_F(StepStates, TheRestartStateKeepsWhereTheOutputLastRestarted) {
  SetStepState(17, Rec(17, 2));
  EnterStepStateNow(17);
  SetStepState(2, Rec(2, 5));
  CurrentMachineAxisValues() = {{"X", 4.5}, {"Z", -1}};
  struct Case {
    int32_t loopKind;
    double step;
  };
  for (const Case& c : {Case{6, 17}, Case{7, 17}, Case{0, 2}, Case{3, 2}}) {
    PostLoopKind = c.loopKind;
    SaveRestartState();
    const AxisStateRecord& r = GetStepState(9);
    EXPECT_DOUBLE_EQ(r.stepNumber, c.step) << c.loopKind;
    EXPECT_EQ(r.op.op, 2) << c.loopKind;  // the entered context, not state 2's own
    ASSERT_EQ(r.axisValues.size(), 2u);
    EXPECT_EQ(r.axisValues[0].name, "X");
    EXPECT_DOUBLE_EQ(r.axisValues[0].value, 4.5);
  }
  CurrentMachineAxisValues().clear();
}

}  // namespace

// A post that leaves the moves between operations to the system gets them as one stepped piece
// where the iterator recorded none: the piece ends at the state the loop names, or at the
// operation's start state when that one is not there.
TEST_F(StepStates, ALinkPassStepsOnePieceOnlyForAPostThatDoesNotWriteItsLinks) {
  ClearPostItrData();  // no link steps recorded
  const ScopedPostDefinition def;
  const OpInstID prev{1, 1}, cur{2, 1};
  const StepWalkKind kinds[] = {StepWalkKind::FromPrevOp, StepWalkKind::ToNextOp, StepWalkKind::WithLink};
  for (StepWalkKind k : kinds) EXPECT_FALSE(StepWalkNeedsLinkPass(k, prev, cur)) << "not a legacy looper";
  def->formInfo.legacyLooperPost = true;
  for (StepWalkKind k : kinds) {
    EXPECT_TRUE(StepWalkNeedsLinkPass(k, prev, cur));
    EXPECT_FALSE(StepWalkNeedsLinkPass(k, prev, OpInstID{0, 1})) << "no operation";
  }
  def->formInfo.allowCustomFeats = true;
  for (StepWalkKind k : kinds) EXPECT_FALSE(StepWalkNeedsLinkPass(k, prev, cur)) << "custom features allowed";

  struct Case {
    StepWalkKind kind;
    int32_t filled;    // the state filled besides 28 (0: none)
    double expected;  // the step number the piece ends at
  } cases[] = {
      {StepWalkKind::FromPrevOp, 10, 10}, {StepWalkKind::FromPrevOp, 0, 28}, {StepWalkKind::ToNextOp, 27, 27},
      {StepWalkKind::ToNextOp, 0, 28},    {StepWalkKind::WithLink, 16, 16},  {StepWalkKind::WithLink, 0, 28},
  };
  for (const Case& c : cases) {
    ClearStepStates();
    SetStepState(28, Rec(28));
    if (c.filled) SetStepState(c.filled, Rec(c.filled));
    StartLinkPass(c.kind);
    EXPECT_EQ(GetCurStepStateID(false, true), 20) << c.filled;
    EXPECT_DOUBLE_EQ(GetStepState(20).stepNumber, c.expected) << c.filled;
    EXPECT_TRUE(EndLinkPass());
    EXPECT_FALSE(EndLinkPass());
    EXPECT_NE(GetCurStepStateID(false, true), 20);
  }
}

TEST(StepStateInterpIDs, TheQuickAnswerIsTheGeneralComparisonsAnswer) {
  using MachTree::kNoneID;
  using MachTree::NodeID;
  const NodeID t{NodeID::Tool, 1}, p{NodeID::Part, 1}, p2{NodeID::Part, 2};
  const NodeID x{NodeID::Axis, 0}, y{NodeID::Axis, 1}, z{NodeID::Axis, 2}, a{NodeID::Axis, 3}, b{NodeID::Axis, 4};
  auto ids = [](std::vector<NodeID> v) {
    InterpSetInfo info;
    for (size_t i = 0; i < v.size(); ++i) info.ids[i] = v[i];
    return info;
  };
  struct Case {
    const char* name;
    InterpSetInfo first, second;
    bool same;
  };
  const Case cases[] = {
      {"the same in the same places", ids({t, p, x, y, z}), ids({t, p, x, y, z}), true},
      {"five axes the same", ids({t, p, x, y, z, a, b}), ids({t, p, x, y, z, a, b}), true},
      {"nothing at all", ids({}), ids({}), true},
      {"the axes in another order", ids({t, p, x, y, z}), ids({t, p, z, x, y}), true},
      {"something after the used axes", ids({t, p, x, y, kNoneID, a}), ids({t, p, x, y, kNoneID, b}), true},
      {"an axis twice", ids({t, p, x, x, y}), ids({t, p, x, y, y}), true},
      {"another part end", ids({t, p, x, y, z}), ids({t, p2, x, y, z}), false},
      {"ends swapped", ids({t, p, x, y, z}), ids({p, t, x, y, z}), false},
      {"one axis fewer", ids({t, p, x, y, z}), ids({t, p, x, y}), false},
      {"the last of five differs", ids({t, p, x, y, z, a, b}), ids({t, p, x, y, z, a, x}), false},
      {"the fourth differs", ids({t, p, x, y, z, a}), ids({t, p, x, y, z, b}), false},
      {"an end of another kind", ids({t, p, x, y, z}), ids({NodeID{NodeID::TouchOff, 1}, p, x, y, z}), false},
      {"a tool position's second number", ids({NodeID{NodeID::ToolPos, 1, 2}, p, x}),
       ids({NodeID{NodeID::ToolPos, 1, 3}, p, x}), false},
      {"the last axis's second number", ids({t, p, x, y, z, a, NodeID{NodeID::Custom, 4, 0}}),
       ids({t, p, x, y, z, a, NodeID{NodeID::Custom, 4, 1}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InterpSetIDsEqual(c.first, c.second), c.same);
    EXPECT_EQ(SameInterpIDs(c.first, c.second), c.same);
    // The general comparison looks for one's IDs among the other's: with an axis twice it may
    // answer otherwise the other way round, and the quick one must follow it.
    EXPECT_EQ(SameInterpIDs(c.second, c.first), InterpSetIDsEqual(c.second, c.first));
  }
}
