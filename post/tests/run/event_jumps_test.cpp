// The stepping-style post's own walk over the replayed posting-flow part: the step with its
// repeat tracking, the jumps to a named event, to the toolpath's end and to the end of the open
// repeat (with the stepping style forced only while it runs), the step offset, and the mode
// queries of the loaded definition.
#include "post/run/event_jumps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/sequence_booleans.h"
#include "post/engine/math_operators.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/flow/repeat_data.h"
#include "post/run/post_mode_queries.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/post_error_of.h"

namespace {

constexpr const char* kOrigin = "Korvanex.Repeat.Origin";
constexpr const char* kDepth = "Korvanex.Repeat.Depth";

CFeature Marker(const char* name, const char* key = nullptr) {
  CFeature f;
  MakeMarkerFeature(name, f);
  if (key) f.set_marker_data(int32_t(std::string(key).size() + 1), key);
  return f;
}

class EventJumps : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    def_ = output_test::XYZPost();
    // Repeats stepped marker by marker; the stepping style itself only where a test asks.
    def_->formInfo.useStepperStyleRepeats = true;
    output_test::PE::PostFormPtr() = def_;
    ResetBuiltinState();
    ClearStepStates();
    ClearPostLoopState();
    ClearRepeats();
    ResetEventJumpState();
    InitPostIterators();
    InstallStepStateHooks();  // the named events read the current stepper state
    PostOpActive = true;
    PostLoopKind = 6;  // the feature loop
    CurGlobalOp() = PostOpInstance{1, 1};
    PrevGlobalOp() = PostOpInstance{0, 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({0, 1}, {1, 1});
  }
  void TearDown() override {
    ClearToolpathIteratorState();
    ClearStepStates();
    ClearPostLoopState();
    ClearRepeats();
    ResetEventJumpState();
    ReleaseStepLoops();
    SetPostOpPair({0, 1}, {0, 1});
    ResetBuiltinState();
    output_test::PE::PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  // Operation 1's walk over elements of its own: a stored canned path walked in canned-path
  // mode. Such a walk starts at its first move, so a line leads; the walk then stands on the
  // first of the elements.
  static void WalkElements(const std::vector<CFeature>& elements) {
    CPath canned;
    ASSERT_TRUE(canned.open_ex(3, GetOpDataIndex(1), false, 1, 0));
    canned.append(Line(0));
    for (const CFeature& f : elements) canned.append(f);
    ASSERT_TRUE(canned.close());
    ASSERT_TRUE(SetCannedPathMode());
    ResetToolpathIterator();
    ASSERT_TRUE(HasToolpathIterator());
    ASSERT_TRUE(StepToNextElement());
    TakeStepFlag();
  }
  static CFeature Line(double x) { return Move(kFeatLine, {x, 0, -1}, {x + 1, 0, -1}); }
  static bool AtMarker(const char* name) { return GetStepState(17).feat.feature.is_marker(name); }
  static double EndX() { return GetStepState(17).feat.feature.end().x; }
  // Toolpath start, an origin repeat around a depth repeat, lines between them.
  static std::vector<CFeature> NestedRepeats() {
    return {Marker("MRK.PI.Toolpath Start"), Marker("MRK.PI.Repeat Start", kOrigin), Line(1),
            Marker("MRK.PI.Repeat Start", kDepth), Line(2), Marker("MRK.PI.Repeat End", kDepth), Line(3),
            Marker("MRK.PI.Repeat End", kOrigin), Line(4)};
  }
  std::shared_ptr<output_test::PE::PostProcessor> def_;
};

}  // namespace

// Each start adds one name; an end removes it only at the following step, so the end marker's
// element still sees its repeat; the walk's end is a canned-path end, not a toolpath end.
TEST_F(EventJumps, TheStepKeepsTheStackOfOpenRepeats) {
  WalkElements(NestedRepeats());
  ASSERT_TRUE(AtMarker("MRK.PI.Toolpath Start"));
  const std::vector<std::string> seen = {kOrigin, kOrigin, kDepth, kDepth, kDepth, kOrigin, kOrigin, ""};
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_TRUE(StepToNextElement()) << i;
    EXPECT_TRUE(TakeStepFlag());
    EXPECT_EQ(CurrentRepeatName(), seen[i]) << i;
  }
  EXPECT_DOUBLE_EQ(EndX(), 5.0);  // the last line
  EXPECT_FALSE(StepToNextElement());
  EXPECT_TRUE(IsCannedPathDone());
  EXPECT_FALSE(AtToolpathEndFlag());
}

// A toolpath start clears repeats a toolpath left open.
TEST_F(EventJumps, AToolpathStartClearsEveryOpenRepeat) {
  WalkElements({Marker("MRK.PI.Repeat Start", kOrigin), Marker("MRK.PI.Repeat Start", kDepth), Line(1),
                Marker("MRK.PI.Toolpath Start"), Line(2)});
  ASSERT_TRUE(StepToNextElement());
  ASSERT_TRUE(StepToNextElement());
  EXPECT_EQ(CurrentRepeatName(), kDepth);
  ASSERT_TRUE(StepToNextElement());
  EXPECT_TRUE(AtMarker("MRK.PI.Toolpath Start"));
  EXPECT_EQ(CurrentRepeatName(), "");
}

TEST_F(EventJumps, JumpToANamedEventStopsThereAndDoesNotStepWhenAlreadyThere) {
  WalkElements(NestedRepeats());
  TakeStepFlag();
  EXPECT_TRUE(JumpToNamedEvent("ToolpathStart"));
  EXPECT_FALSE(TakeStepFlag());  // already there
  // A marker's own name: the first end marker, the inner repeat's.
  EXPECT_TRUE(JumpToNamedEvent("MRK.PI.Repeat End"));
  EXPECT_EQ(CurrentRepeatName(), kDepth);
  TakeStepFlag();
  EXPECT_TRUE(JumpToNamedEvent("RepeatEnd"));  // the same element again
  EXPECT_FALSE(TakeStepFlag());
  EXPECT_EQ(CurrentRepeatName(), kDepth);
  // An event the walk never meets: false at its end.
  EXPECT_FALSE(JumpToNamedEvent("OpStart"));
  EXPECT_TRUE(IsCannedPathDone());
}

// The jump to the open repeat's end: nothing without one, the open repeat's own end marker
// (not the inner repeat's), no step on that marker, and no stepping style left behind.
TEST_F(EventJumps, JumpToRepeatEndStopsAtTheOpenRepeatsOwnEnd) {
  WalkElements(NestedRepeats());
  TakeStepFlag();
  JumpToRepeatEnd();
  EXPECT_FALSE(TakeStepFlag());
  EXPECT_TRUE(AtMarker("MRK.PI.Toolpath Start"));
  ASSERT_TRUE(StepToNextElement());
  ASSERT_TRUE(StepToNextElement());
  ASSERT_DOUBLE_EQ(EndX(), 2.0);  // the first line, inside the origin repeat
  JumpToRepeatEnd();
  EXPECT_TRUE(AtMarker("MRK.PI.Repeat End"));
  EXPECT_EQ(CurrentRepeatName(), kOrigin);
  EXPECT_FALSE(ForcedStepLoops());
  EXPECT_FALSE(StepLoopsInForce());
  TakeStepFlag();
  JumpToRepeatEnd();
  EXPECT_FALSE(TakeStepFlag());
  EXPECT_TRUE(AtMarker("MRK.PI.Repeat End"));
  // The next step leaves the repeat.
  ASSERT_TRUE(StepToNextElement());
  EXPECT_EQ(CurrentRepeatName(), "");
}

// A repeat that the toolpath never ends: the post error, and the next run does not start as a
// stepping-style post.
TEST_F(EventJumps, JumpToRepeatEndPastTheToolpathEndIsAPostErrorThatLeavesNoForcedStyle) {
  WalkElements({Marker("MRK.PI.Toolpath Start"), Marker("MRK.PI.Repeat Start", kOrigin), Line(1), Line(2)});
  ASSERT_TRUE(StepToNextElement());
  ASSERT_EQ(CurrentRepeatName(), kOrigin);
  EXPECT_EQ(PostErrorOf([] { JumpToRepeatEnd(); }),
            std::string("Toolpath end got when jumping to end of ") + kOrigin);
  EXPECT_FALSE(ForcedStepLoops());
  EXPECT_FALSE(StepLoopsInForce());
  EXPECT_FALSE(IsStepperPost());
}

// Outside canned-path mode the operation's own toolpath is walked: the jump ends at its end,
// and a step past it sets the toolpath end flag.
TEST_F(EventJumps, JumpToToolpathEndWalksTheOperationsToolpathToItsEnd) {
  ResetToolpathIterator();
  ASSERT_TRUE(HasToolpathIterator());
  JumpToToolpathEnd();
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
  EXPECT_FALSE(IsStepStateFilled(18));
  EXPECT_FALSE(StepToNextElement());
  EXPECT_TRUE(AtToolpathEndFlag());
  EXPECT_FALSE(IsCannedPathDone());
  // Already at the end: the named jump does not step.
  TakeStepFlag();
  EXPECT_TRUE(JumpToNamedEvent("ToolpathEnd"));
  EXPECT_FALSE(TakeStepFlag());
}

// A stepping-style post walks the operation's own toolpath the same way: its walk starts from
// the step before the toolpath, which the post itself may not ask for, and raises nothing.
TEST_F(EventJumps, AStepperPostStepsThroughTheOperationsToolpathToItsEnd) {
  def_->formInfo.useStepLoops = true;
  int32_t steps = 0;
  EXPECT_EQ(PostErrorOf([&] {
              ResetToolpathIterator();
              while (steps < 1000 && StepToNextElement()) ++steps;
            }),
            "");
  EXPECT_GT(steps, 1);
  EXPECT_LT(steps, 1000);
  EXPECT_TRUE(AtToolpathEndFlag());
  EXPECT_EQ(PostErrorOf([] { GetStepState(0); }), "Stepper post called invalid state");
}

// The offset moves the current state to the next or the previous element for one record.
TEST_F(EventJumps, TheStepOffsetSelectsTheNeighbourUntilConsumed) {
  // The window of a stepping-style post at the program's first step.
  for (int32_t n : {16, 17, 18}) SetStepState(n, PostMainItr()->CurState());
  def_->formInfo.useStepLoops = true;
  EXPECT_EQ(GetCurStepStateID(false, false), 17);
  SetStepOffset(1);
  EXPECT_EQ(GetStepOffset(), 1);
  EXPECT_EQ(GetCurStepStateID(false, false), 18);
  ConsumeStepOffset();
  EXPECT_EQ(GetStepOffset(), 0);
  EXPECT_EQ(GetCurStepStateID(false, false), 17);
  SetStepOffset(-1);
  EXPECT_EQ(GetCurStepStateID(false, false), 16);
  ConsumeStepOffset();
  EXPECT_EQ(GetCurStepStateID(false, false), 17);
}

TEST(ValuesDifferTest, MoreThanHalfATenThousandth) {
  EXPECT_FALSE(ValuesDiffer(1.0, 1.00004));
  EXPECT_TRUE(ValuesDiffer(1.0, 1.00006));
  EXPECT_TRUE(ValuesDiffer(-1.00006, -1.0));
}

// The mode queries over the definition's flags and the forced stepping style.
TEST(PostModeQueries, FlagsAndTheForcedSteppingStyle) {
  using output_test::PE::PostFormPtr;
  auto def = std::make_shared<output_test::PE::PostProcessor>();
  PostFormPtr() = def;
  struct Case {
    const char* name;
    bool stepLoops, forced, repeats, customFeats, drills, oldXZ, legacyModes;
    bool stepping, steppingRepeats, events, steppingDrills, useOldXZ, useLegacyModes;
  };
  const Case cases[] = {
      {"none", false, false, false, false, false, false, false, false, false, false, false, false, false},
      {"legacy flags alone", false, false, false, false, false, true, true, false, false, false, false, true, true},
      {"forced over legacy flags", false, true, false, false, false, true, true, true, true, true, true, false, false},
      {"step loops", true, false, false, false, false, true, true, true, true, true, true, false, false},
      {"stepped repeats", false, false, true, false, false, false, false, false, true, true, false, false, false},
      {"events alone", false, false, false, true, false, false, false, false, false, true, false, false, false},
      {"stepped drills alone", false, false, false, false, true, false, false, false, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    def->formInfo.useStepLoops = c.stepLoops;
    def->formInfo.useStepperStyleRepeats = c.repeats;
    def->formInfo.allowCustomFeats = c.customFeats;
    def->drillingInfo.stepperStyleDrills = c.drills;
    def->formInfo.oldStyleMillOpXZPlane = c.oldXZ;
    def->formInfo.useLegacyModeCommands = c.legacyModes;
    if (c.forced) ForceStepLoops(); else ReleaseStepLoops();
    EXPECT_EQ(StepLoopsInForce(), c.stepping);
    EXPECT_EQ(IsStepperPost(), c.stepping);  // one query under both names
    EXPECT_EQ(SteppingRepeatsInForce(), c.steppingRepeats);
    EXPECT_EQ(EventsOrSteppingInForce(), c.events);
    EXPECT_EQ(SteppingDrillsInForce(), c.steppingDrills);
    EXPECT_EQ(UseOldMillXZPlane(), c.useOldXZ);
    EXPECT_EQ(UseLegacyModeCommands(), c.useLegacyModes);
  }
  ReleaseStepLoops();
  def->formInfo.legacyLooperPost = true;
  def->formInfo.supportArcThreading = true;
  def->formInfo.maxABCAngle = 270.0;
  def->CompiledOptions.prefixLogicalOperators = 1;
  EXPECT_TRUE(IsLegacyLooperPost());
  EXPECT_TRUE(SupportsArcThreading());
  EXPECT_FALSE(SupportsWrappedArcs());
  EXPECT_DOUBLE_EQ(MaxABCAngle(), 270.0);
  EXPECT_TRUE(PrefixLogicalOperators());
  PostFormPtr().reset();
  EXPECT_FALSE(StepLoopsInForce());
  EXPECT_FALSE(EventsOrSteppingInForce());
  EXPECT_DOUBLE_EQ(MaxABCAngle(), 0.0);
}

// The posting set-up of the iterator's machine: the park location of event 5 of flow 1's
// default axis set is copied as event 16's with its second value 1000, unless the post has
// events or stepping or is a legacy looper.
TEST_F(EventJumps, PrepareMachineForPostingCopiesTheEvent5ParkLocation) {
  struct Case {
    const char* name;
    bool stepLoops, customFeats, legacyLooper, copied;
  };
  const Case cases[] = {
      {"plain post", false, false, false, true},
      {"stepping", true, false, false, false},
      {"events", false, true, false, false},
      {"legacy looper", false, false, true, false},
  };
  InstallPostResetModeHooks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    def_->formInfo.useStepLoops = c.stepLoops;
    def_->formInfo.useStepperStyleRepeats = false;
    def_->formInfo.allowCustomFeats = c.customFeats;
    def_->formInfo.legacyLooperPost = c.legacyLooper;
    ProgItr itr;
    CMachDef& mach = itr.GetMutableMachDef();
    MTKString set = mach.get_default_axis_set(1);
    for (int i = 0; set.empty() && i < mach.axis_set_count(); ++i)
      if (mach.axis_set(i)->id().flow == 1) set = mach.axis_set(i)->id().name;
    ASSERT_FALSE(set.empty());
    const FlowAxisSetID fas{set, 1};
    CAutoParkInfo park;
    park.order0 = 3;
    park.order1 = 7;
    park.park_loc = "TOOLCHANGE";
    mach.set_auto_park_loc(CAutoParkID{5, fas}, park);
    const CAutoParkInfo* before = mach.auto_park_loc(CAutoParkID{16, fas});
    const bool had16 = before != nullptr;
    PostResetCallback(&itr);
    const CAutoParkInfo* after = mach.auto_park_loc(CAutoParkID{16, fas});
    if (c.copied) {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->order0, 3);
      EXPECT_EQ(after->order1, 1000);
      EXPECT_EQ(after->park_loc, MTKString("TOOLCHANGE"));
    } else {
      EXPECT_EQ(after != nullptr, had16);
      if (after) EXPECT_NE(after->order1, 1000);
    }
  }
  SetPostResetModeHooks({});
}

// Without a toolpath iterator the step walks the program's own steps, from one operation into
// the next: the change of operation instance forgets the hole started and the open repeats.
TEST_F(EventJumps, AChangeOfOperationInstanceClearsTheHoleStateAndTheRepeats) {
  ASSERT_TRUE(PostMainItr()->Next());
  SetPostLimit(MakeOpPos(OpInstID{3, 1}, 1));  // the walk may run to the last operation's end
  StartFeatureSteps({});
  ASSERT_FALSE(HasToolpathIterator());
  const int16_t first = GetStepState(17).op.op;
  ASSERT_TRUE(StepToNextElement());
  bool changed = false;
  for (int n = 0; n < 500 && !changed; ++n) {
    // Mid-hole inside a repeat (markers of the walk may close repeats: open one again).
    SetHoleStartSeen();
    if (CurrentRepeatName().empty()) EnterRepeat(kOrigin);
    const OpInstID before = GetStepState(17).op;
    ASSERT_TRUE(StepToNextElement()) << n;
    changed = GetStepState(17).op.op != before.op || GetStepState(17).op.inst != before.inst;
    if (!changed) EXPECT_TRUE(GetHoleStartFlags().seen) << n;  // only the change forgets the hole
  }
  ASSERT_TRUE(changed) << "the walk never left operation " << first;
  EXPECT_FALSE(GetHoleStartFlags().seen);
  EXPECT_EQ(CurrentRepeatName(), "");
}

// Command 847 skips the rest of the toolpath: while the post walks a toolpath itself, its end is
// the walk's last element, which the command stands on (past the open repeat and the lines
// still to come) and does not step from again; over the operation's own toolpath it ends on its
// "ToolpathEnd" too.
TEST_F(EventJumps, Command847SkipsToTheToolpathEnd) {
  ASSERT_NE(CommandBuiltin(847), nullptr);
  WalkElements({Marker("MRK.PI.Toolpath Start"), Marker("MRK.PI.Repeat Start", kOrigin), Line(1), Line(2), Line(3)});
  ASSERT_FALSE(IsStepperEvent("ToolpathEnd"));
  CommandBuiltin(847)();
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
  EXPECT_DOUBLE_EQ(EndX(), 4.0);  // the last line
  EXPECT_TRUE(TakeStepFlag());
  CommandBuiltin(847)();
  EXPECT_FALSE(TakeStepFlag());
  EXPECT_DOUBLE_EQ(EndX(), 4.0);
  EXPECT_FALSE(StepToNextElement());

  ClearCannedPathMode();
  ResetToolpathIterator();
  ASSERT_TRUE(HasToolpathIterator());
  ASSERT_FALSE(IsStepperEvent("ToolpathEnd"));
  CommandBuiltin(847)();
  EXPECT_TRUE(IsStepperEvent("ToolpathEnd"));
  EXPECT_FALSE(IsCannedPathDone());
}
