// The posting iterator over a replayed part of two contours and a drilling operation on the shipped
// 3-axis mill (see the fixture).
#include "post/flow/post_prog_itr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_positions.h"
#include "post/run/posting_run.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/flow/step_records.h"


namespace {

class PostProgItrTest : public PostFlowReplayTest {
 protected:
  // Every step the post sees: the step's operation, element type and phase.
  struct Step {
    int16_t op;
    int32_t type;
    int32_t phase;
    bool operator==(const Step&) const = default;
  };
  static std::vector<Step> Walk(PostProgItr& it) {
    std::vector<Step> out;
    for (int guard = 0; guard < 5000 && it.Next(); ++guard) {
      out.push_back({it.CurState().op.op, int32_t(it.CurFeat().type), it.CurPos().FeatState});
    }
    return out;
  }
};

TEST_F(PostProgItrTest, StepsOnlyAtSegmentEndsOfThePostedFlowAndStopsAtItsEnd) {
  PostProgItr it;
  EXPECT_EQ(int32_t(it.CurFeat().type), kFeatNothing);  // before the first step
  EXPECT_EQ(it.CurState().time, -1);
  EXPECT_EQ(it.CurState().op.op, 1);  // the next operation before the start
  const std::vector<Step> steps = Walk(it);
  ASSERT_FALSE(steps.empty());
  // The contour's two cutting lines are seen whole, once each, in toolpath phase of operation 1.
  int lines = 0;
  for (const Step& s : steps)
    if (s.op == 1 && s.phase == 0 && s.type == kFeatLine) ++lines;
  EXPECT_EQ(lines, 2);
  // Operation 2 follows operation 1.
  size_t last1 = 0, first2 = steps.size();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].op == 1) last1 = i;
    if (steps[i].op == 2 && first2 == steps.size()) first2 = i;
  }
  EXPECT_LT(last1, first2);
  EXPECT_NE(first2, steps.size());

  // A finished flow: Next fails and touches neither state.
  const AxisStateRecord cur = it.CurState(), prev = it.PrevState();
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(it.CurState().stepNumber, cur.stepNumber);
  EXPECT_EQ(it.PrevState().stepNumber, prev.stepNumber);
  EXPECT_TRUE(SameOpContext(it.CurState(), cur));
}

TEST_F(PostProgItrTest, PendingMarkerStepsComeBackLastPushedFirstWithoutAdvancing) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  const int32_t count = it.Itr().GetStepCount();
  const double real = it.CurState().stepNumber;
  for (double n : {1.01, 1.02, 1.03}) {
    AxisStateRecord s = it.CurState();
    s.stepNumber = real + n;
    it.PushPendingStep(s);
  }
  for (double n : {1.03, 1.02, 1.01}) {
    const double before = it.CurState().stepNumber;
    ASSERT_TRUE(it.Next());
    EXPECT_DOUBLE_EQ(it.CurState().stepNumber, real + n);
    EXPECT_DOUBLE_EQ(it.PrevState().stepNumber, before);
  }
  EXPECT_EQ(it.Itr().GetStepCount(), count);
  ASSERT_TRUE(it.Next());
  EXPECT_GT(it.Itr().GetStepCount(), count);
}

TEST_F(PostProgItrTest, ACopyWalksTheSameStepsAsItsSource) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());
  PostProgItr copy(it);
  EXPECT_EQ(Walk(copy), Walk(it));
}

TEST_F(PostProgItrTest, TheStepBeforeIsTheLastCurrentStepWholeAndTheCurrentOneKeepsWhatTheIteratorDoesNotSay) {
  // A filter that passes only the contours' lines: the other steps are no events, and keep the
  // last event's position. A mark on the current step is kept by the next one.
  const PostFeatFilter lines = [](const CFeature& f) { return f.type == kFeatLine; };
  PostProgItr it;
  int steps = 0, events = 0, passed = 0;
  for (; steps < 5000; ++steps) {
    AxisStateRecord was;
    was = it.CurState();  // assigned, so that the element's head is taken along
    const uint8_t mark = uint8_t(1 + steps % 3);
    it.CurState().flagB = mark;
    was.flagB = mark;
    if (!it.Next(lines)) {
      // At the flow's end both are the last step.
      steprecords::ExpectSameRecord(it.CurState(), was);
      steprecords::ExpectSameRecord(it.PrevState(), was);
      break;
    }
    SCOPED_TRACE(steps);
    steprecords::ExpectSameRecord(it.PrevState(), was);
    EXPECT_EQ(it.CurState().flagB, mark);
    EXPECT_EQ(it.CurState().flagA, 0);
    if (it.IsEventPos(lines)) {
      ++events;
      EXPECT_TRUE(SameFlowPos(it.CurState().eventPosition, it.CurPos()));
    } else {
      ++passed;
      EXPECT_TRUE(SameFlowPos(it.CurState().eventPosition, was.eventPosition));
    }
  }
  EXPECT_GT(events, 1);
  EXPECT_GT(passed, 1);
  EXPECT_LT(steps, 5000);
}

// Each step's operation context is what the iterator's own queries answer at that step: the
// current and next operations, the flow's turret group, the tool mounted there and the work
// piece, and the inter-operation event the step heads for. The part changes tool between its
// second and third operation, so the tool is seen to follow; before the first step the next
// operation stands for the current one.
TEST_F(PostProgItrTest, EachStepsContextIsWhatTheIteratorsQueriesAnswerThere) {
  PostProgItr it;
  std::set<int32_t> stations;
  std::set<int16_t> ops;
  std::set<int32_t> events;
  int steps = 0;
  for (bool more = true; more && steps < 5000; more = it.Next(), ++steps) {
    SCOPED_TRACE(steps);
    const ProgItr& itr = it.Itr();
    const int32_t flow = PostCurrentFlow();
    const AxisStateRecord& s = it.CurState();
    const OpInstID cur = itr.GetCurOpInst(flow).id;
    const OpInstID next = itr.GetNextOpInst(flow).id;
    EXPECT_EQ(s.nextOp.op, next.op);
    EXPECT_EQ(s.nextOp.inst, next.inst);
    const OpInstID want = steps > 0 && cur.op > 0 ? cur : next;
    if (want.op > 0) {
      EXPECT_EQ(s.op.op, want.op);
      EXPECT_EQ(s.op.inst, want.inst);
    }
    const int32_t tg = itr.GetFlowTG(flow);
    EXPECT_EQ(s.turretGroup, tg);
    EXPECT_EQ(s.station, tg > 0 ? itr.GetTGToolNum(tg) : 0);
    const int32_t tgWP = tg > 0 ? itr.GetTGCurWP(tg) : 0;
    EXPECT_EQ(s.partSpindle, tgWP > 0 ? tgWP : itr.GetFlowWP(flow));
    int32_t kind = NoAutoParkEvent;
    const int32_t event = itr.GetLastEventKind(flow, kind) ? kind : NoAutoParkEvent;
    EXPECT_EQ(s.targetEvent, event);
    events.insert(event);
    FlowPos pos;
    itr.GetFlowInfo(flow, pos);
    EXPECT_EQ(s.position.FlowNum, pos.FlowNum);
    EXPECT_EQ(s.position.CurOp.op, pos.CurOp.op);
    EXPECT_EQ(s.position.CurOp.inst, pos.CurOp.inst);
    EXPECT_EQ(s.position.NextOp.op, pos.NextOp.op);
    EXPECT_EQ(s.position.NextOp.inst, pos.NextOp.inst);
    EXPECT_EQ(s.position.OpCounter, pos.OpCounter);
    EXPECT_EQ(s.position.RotationIndex, pos.RotationIndex);
    EXPECT_EQ(s.position.OriginIndex, pos.OriginIndex);
    EXPECT_EQ(s.position.ZPassIndex, pos.ZPassIndex);
    EXPECT_EQ(s.position.FeatState, pos.FeatState);
    EXPECT_EQ(s.position.FeatIndex, pos.FeatIndex);
    EXPECT_EQ(s.position.StepEnd, pos.StepEnd);
    EXPECT_EQ(s.position.ElapsedTime, pos.ElapsedTime);
    const MachTree::NamedAxisVals& vals = s.axisValues;
    ASSERT_EQ(vals.size(), itr.GetCurAxisVals().size());
    for (size_t i = 0; i < vals.size(); ++i) {
      EXPECT_EQ(vals[i].name, itr.GetCurAxisVals()[i].name) << i;
      EXPECT_EQ(vals[i].value, itr.GetCurAxisVals()[i].value) << i;
    }
    stations.insert(s.station);
    ops.insert(s.op.op);
  }
  EXPECT_LT(steps, 5000);
  EXPECT_TRUE(stations.count(1) && stations.count(2));
  EXPECT_TRUE(ops.count(1) && ops.count(2) && ops.count(3));
  // The moves between operations head for events, the others for none.
  EXPECT_TRUE(events.count(NoAutoParkEvent));
  EXPECT_GT(events.size(), 1u);
}

TEST_F(PostProgItrTest, CopiesAndPendingStepsHoldRecordsOfTheirOwn) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());
  AxisStateRecord prev, cur;
  prev = it.PrevState();
  cur = it.CurState();
  // Stepping a copy, or a copy assigned from it, leaves the source's steps as they are.
  {
    PostProgItr copy(it);
    PostProgItr assigned;
    assigned = it;
    for (PostProgItr* p : {&copy, &assigned}) {
      steprecords::ExpectSameRecord(p->PrevState(), prev);
      steprecords::ExpectSameRecord(p->CurState(), cur);
      ASSERT_TRUE(p->Next());
      ASSERT_TRUE(p->Next());
      ASSERT_TRUE(p->Next());
      p->CurState().flagB = 7;
    }
    steprecords::ExpectSameRecord(it.PrevState(), prev);
    steprecords::ExpectSameRecord(it.CurState(), cur);
  }
  // A pending step comes back whole, with the current step before it, both times. Held in the
  // list it is a record made as a copy (an element made so starts its head from zero).
  const AxisStateRecord marked = steprecords::MarkedRecord(4);
  const AxisStateRecord pending(marked);
  it.PushPendingStep(marked);
  it.PushPendingStep(marked);
  ASSERT_TRUE(it.Next());
  steprecords::ExpectSameRecord(it.PrevState(), cur);
  steprecords::ExpectSameRecord(it.CurState(), pending);
  ASSERT_TRUE(it.Next());
  steprecords::ExpectSameRecord(it.PrevState(), pending);
  steprecords::ExpectSameRecord(it.CurState(), pending);
  // The next real step keeps what the pending one held and the iterator does not say.
  ASSERT_TRUE(it.Next());
  steprecords::ExpectSameRecord(it.PrevState(), pending);
  EXPECT_EQ(it.CurState().flagB, pending.flagB);
  if (!it.IsEventPos()) EXPECT_TRUE(SameFlowPos(it.CurState().eventPosition, pending.eventPosition));
}

// A search hands out pending steps as it does the program's: it stops at one that is an event
// for its filter and passes over one that is not, before the program advances again.
TEST_F(PostProgItrTest, ASearchStopsAtAPendingStepThatIsAnEventAndPassesTheOthers) {
  SetPostLimit(MakeOpPos(OpInstID{3, 1}, 1));
  const PostFeatFilter lines = [](const CFeature& f) { return f.type == kFeatLine; };
  PostProgItr it;
  while (it.Next() && !(it.CurPos().FeatState == 0 && it.CurFeat().type == kFeatLine)) {
  }
  ASSERT_EQ(int32_t(it.CurFeat().type), kFeatLine);
  ASSERT_EQ(it.CurPos().FeatState, 0);
  const int32_t count = it.Itr().GetStepCount();
  const double real = it.CurState().stepNumber;
  AxisStateRecord line = it.CurState(), arc = it.CurState();
  line.stepNumber = real + 0.01;
  arc.stepNumber = real + 0.02;
  arc.feat.feature.set_type(kFeatCircle);  // a move, but not one the filter passes
  it.PushPendingStep(line);
  it.PushPendingStep(arc);  // handed out first
  ASSERT_TRUE(it.NextEvent(lines, {}));
  EXPECT_DOUBLE_EQ(it.CurState().stepNumber, real + 0.01);
  EXPECT_DOUBLE_EQ(it.PrevState().stepNumber, real + 0.02);
  EXPECT_EQ(it.Itr().GetStepCount(), count);
  // Without the filter the circle is an event too.
  it.PushPendingStep(line);
  it.PushPendingStep(arc);
  ASSERT_TRUE(it.NextEvent({}, {}));
  EXPECT_DOUBLE_EQ(it.CurState().stepNumber, real + 0.02);
  EXPECT_EQ(it.Itr().GetStepCount(), count);
}

TEST_F(PostProgItrTest, SeekToAnEarlierPositionRewindsAndFindsIt) {
  InitPostIterators();
  PostProgItr& it = *PostMainItr();
  ASSERT_TRUE(it.Next());
  ASSERT_TRUE(it.Next());
  const FlowPos target = it.CurPos();
  const double stepAtTarget = it.CurState().stepNumber;
  Walk(it);
  ASSERT_TRUE(it.SeekTo(target));
  EXPECT_DOUBLE_EQ(it.CurState().stepNumber, stepAtTarget);
  EXPECT_FALSE(FlowPosBefore(it.CurPos(), target));
  EXPECT_FALSE(FlowPosBefore(target, it.CurPos()));
}

TEST_F(PostProgItrTest, FindFirstWithItsLimitReachedDoesNotAskTheTest) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  bool asked = false;
  EXPECT_FALSE(it.FindFirst([&](const PostProgItr&) { return asked = true; }, it.CurPos()));
  EXPECT_FALSE(asked);
}

TEST_F(PostProgItrTest, PartSpindleSpeedChangeNeedsMoreThanTheSpeedTolerance) {
  struct Case {
    double to;
    bool changed;
  };
  for (const Case& c : {Case{1000.00004, false}, Case{1000.0001, true}, Case{999.9, true}}) {
    PostProgItr it;
    ASSERT_TRUE(it.Next());
    const int32_t wp = it.CurState().partSpindle;
    ASSERT_GE(wp, 1);
    WPState& spindle = it.Itr().get_impl().WPStates[size_t(wp - 1)];
    spindle.RPMFixed = 1;
    spindle.RPM = 1000;
    spindle.Dir = 1;
    it.SaveSpindles();
    spindle.RPM = c.to;
    it.Capture();
    EXPECT_EQ(it.CurState().partSpeedChanged != 0, c.changed) << c.to;
    EXPECT_EQ(it.CurState().partDirChanged, 0) << c.to;
  }
}

// The saved spindles are those both lists hold: a work-piece list of the iterator longer than
// the saved one, or empty, is walked only as far as both go (the sanitizers see an overrun), and
// a speed saved stays the baseline of the change flag while the list is empty.
TEST_F(PostProgItrTest, SavingTheSpindlesWalksAsFarAsBothListsGo) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  ASSERT_EQ(it.CurState().partSpindle, 1);
  std::vector<WPState>& wps = it.Itr().get_impl().WPStates;
  ASSERT_EQ(wps.size(), 1u);
  wps[0].RPMFixed = 1;
  wps[0].RPM = 1000;
  wps[0].Dir = 1;
  const WPState first = wps[0];
  struct Case {
    size_t listSize;  // the iterator's list while the spindles are saved
    double savedRPM;  // the speed of work piece 1 then
    double nowRPM;
    bool changed;
  };
  const Case cases[] = {{3, 1200, 1200, false}, {3, 1200, 1000, true}, {0, 5000, 1200, false}, {1, 1000, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.listSize << " saved " << c.savedRPM << " now " << c.nowRPM);
    wps.assign(std::max<size_t>(c.listSize, 1), first);
    for (WPState& w : wps) w.RPM = 7000;  // the others' speeds are never saved for work piece 1
    wps[0].RPM = c.savedRPM;
    wps.resize(c.listSize);
    it.SaveSpindles();
    wps.assign(1, first);
    wps[0].RPM = c.nowRPM;
    it.Capture();
    EXPECT_EQ(it.CurState().partSpeedChanged != 0, c.changed);
  }
}

// A step taken by a walk (which hands its capture the flow it has just looked at) holds what
// the step taken again in place from the iterator holds, at every step of the part.
TEST_F(PostProgItrTest, AWalksStepIsTheStepTakenAgainFromTheIterator) {
  PostProgItr it;
  int steps = 0;
  for (; steps < 5000 && it.Next(); ++steps) {
    SCOPED_TRACE(steps);
    AxisStateRecord walked;
    walked = it.CurState();
    it.Capture();
    // Only the walk's own marks differ from a capture: the event position and the flags.
    walked.eventPosition = it.CurState().eventPosition;
    walked.flagA = it.CurState().flagA;
    steprecords::ExpectSameRecord(it.CurState(), walked);
  }
  EXPECT_GT(steps, 10);
  EXPECT_LT(steps, 5000);
}

// The step's compensation state is the flow's while the flow runs and 0 once the iterator
// counts it done (unnumbered or inactive), whichever way the flow's fields stand.
TEST_F(PostProgItrTest, TheCompensationStateIsTheFlowsUntilTheFlowIsDone) {
  PostProgItr it;
  ASSERT_TRUE(it.Next());
  ProgItr& itr = it.Itr();
  const int32_t flow = PostCurrentFlow();
  FlowInfo* f = itr.flow_info(flow);
  ASSERT_NE(f, nullptr);
  const FlowInfo kept = *f;
  struct Case {
    int32_t flowNum;
    uint8_t active;
    int32_t crc;
    int32_t want;
  };
  const Case cases[] = {{flow, 1, 41, 41}, {flow, 2, 42, 42}, {flow, 0, 43, 0},
                        {0, 1, 44, 0},     {-3, 1, 45, 0},    {0, 0, 46, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flow " << c.flowNum << " active " << int(c.active));
    f->FlowNum = c.flowNum;
    f->Active = c.active;
    f->CRCState = c.crc;
    it.Capture();
    EXPECT_EQ(it.CurState().crcState, c.want);
    // The same answer as the iterator's own test of the flow.
    EXPECT_EQ(it.CurState().crcState, itr.FlowIsDone(flow) ? 0 : c.crc);
  }
  *f = kept;
}

// A contour whose path starts the mill spindle of turret group 1 between its first two lines:
// a tool-control element, no move, which the event searches pass over.
class PostProgItrSpindleTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    CFeature start;
    ctool::Make(ToolRPMCT, 1, 0, 1200.0, start);
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), start, Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1}),
                Move(kFeatLine, {2, 2, -0.1}, {0, 2, -0.1})});
    ASSERT_TRUE(ReplayForPosting());
  }
  // The toolpath's lines as an event search stops at them: the line's end X and Y and the
  // mill spindle's direction and change flag there.
  struct Seen {
    double x, y;
    int32_t dir;
    uint8_t changed;
    bool operator==(const Seen&) const = default;
  };
  static std::vector<Seen> Lines(PostProgItr& it) {
    std::vector<Seen> out;
    bool found = it.FindEvent({}, {});
    for (int guard = 0; found && guard < 100; ++guard, found = it.NextEvent({}, {})) {
      const AxisStateRecord& s = it.CurState();
      if (s.position.FeatState != 0 || it.CurFeat().type != kFeatLine) continue;
      const TPt3d e = it.CurFeat().end();
      out.push_back({e.x, e.y, s.toolSpindleDir, s.toolDirChanged});
    }
    return out;
  }
};

// The change flags compare with the spindles of the last step handed to the post: the line
// after the spindle element shows the start, though a search passed over the element, and the
// line after it none.
TEST_F(PostProgItrSpindleTest, ASpindleStartedBetweenTwoEventsIsAChangeOfTheNextEvent) {
  SetPostLimit(MakeOpPos(OpInstID{1, 1}, 1));  // the searches may run to the toolpath's end
  PostProgItr it;
  const std::vector<Seen> lines = Lines(it);
  const std::vector<Seen> want = {{2, 0, 2, 0}, {2, 2, 0, 1}, {0, 2, 0, 0}};
  EXPECT_EQ(lines, want);
  // Step by step the change is the element's own step's, and only that one's.
  PostProgItr each;
  int32_t changes = 0;
  for (int guard = 0; guard < 500 && each.Next(); ++guard) changes += each.CurState().toolDirChanged;
  EXPECT_EQ(changes, 1);
}

}  // namespace

namespace {

TEST_F(PostProgItrTest, InitStartsTheMainIteratorWithACheckpointAndTheStartState) {
  InitPostIterators();
  ASSERT_NE(PostMainItr(), nullptr);
  ASSERT_NE(PostCheckpointItr(), nullptr);
  EXPECT_NE(PostMainItr(), PostCheckpointItr());
  EXPECT_TRUE(SameOpContext(PostStartState(), PostMainItr()->CurState()));
  EXPECT_EQ(PostStartState().stepNumber, PostMainItr()->CurState().stepNumber);
  ASSERT_NE(GetStepperPostServices().currentFlowDone, nullptr);
  EXPECT_FALSE(GetStepperPostServices().currentFlowDone());
  while (PostMainItr()->Next()) {
  }
  EXPECT_TRUE(GetStepperPostServices().currentFlowDone());
  ReleasePostIterators();
  EXPECT_EQ(PostMainItr(), nullptr);
  EXPECT_TRUE(PostCurFlowDone());
}

TEST_F(PostProgItrTest, ASavedStateRestoresTheSameIteratorEachTime) {
  InitPostIterators();
  ASSERT_TRUE(PostMainItr()->Next());
  PostLeavingOp() = {1, 1};
  const double saved = PostMainItr()->CurState().stepNumber;
  const SavedProgItrState state = SaveProgItrState();
  for (int round = 0; round < 2; ++round) {
    PostMainItr()->Next();
    PostMainItr()->Next();
    PostLeavingOp() = {0, 1};
    RestoreProgItrState(state);
    EXPECT_EQ(PostMainItr()->CurState().stepNumber, saved) << round;
    EXPECT_EQ(PostLeavingOp().op, 1) << round;
  }
}

// Copying in place over a list left by an earlier step ends in what a plain copy gives, whatever
// the earlier list held: names alike, a name of the same length but other letters, longer or
// shorter names, lists of other lengths, and values whose bits a comparison would call equal.
TEST(AxisValueCopies, AnInPlaceCopyEndsAsAPlainCopyWhateverWasThereBefore) {
  using Vals = MachTree::NamedAxisVals;
  const double negZero = -0.0;
  struct Case {
    const char* what;
    Vals before;
    Vals source;
  };
  const Case cases[] = {
      {"same names, new values", {{"X", 1}, {"Y", 2}, {"Z", 3}}, {{"X", 4}, {"Y", 5}, {"Z", 6}}},
      {"a name of the same length", {{"X", 1}, {"Y", 2}, {"Z", 3}}, {{"X", 1}, {"B", 2}, {"Z", 3}}},
      {"last letter differs", {{"AX1", 1}, {"AX2", 2}}, {{"AX1", 1}, {"AX3", 2}}},
      {"first letter differs", {{"AX1", 1}, {"Y", 2}}, {{"BX1", 1}, {"Y", 2}}},
      {"a middle letter differs", {{"X", 1}, {"AX1", 2}}, {{"X", 1}, {"AY1", 2}}},
      {"names apart at two places, every value new",
       {{"X", 1}, {"Y", 2}, {"Z", 3}, {"C", 4}},
       {{"X", 5}, {"B", 6}, {"Z", 7}, {"A", 8}}},
      {"a name emptied", {{"X", 1}, {"Y", 2}}, {{"X", 1}, {"", 2}}},
      {"a longer name", {{"X", 1}, {"Y", 2}}, {{"X", 1}, {"Y2", 2}}},
      {"a shorter name", {{"X", 1}, {"Y2", 2}}, {{"X", 1}, {"Y", 2}}},
      {"an empty name", {{"X", 1}, {"", 2}}, {{"X", 1}, {"Y", 2}}},
      {"a long name", {{"X", 1}}, {{"SPINDLE HEAD TILT AXIS NUMBER ONE", 7}}},
      {"fewer values", {{"X", 1}, {"Y", 2}, {"Z", 3}}, {{"X", 9}}},
      {"more values", {{"X", 1}}, {{"X", 1}, {"Y", 2}, {"Z", 3}, {"C", 4}}},
      {"into an empty list", {}, {{"X", 1}, {"Y", 2}}},
      {"an empty source", {{"X", 1}}, {}},
      {"signed zero over zero", {{"X", 0.0}}, {{"X", negZero}}},
      {"zero over signed zero", {{"X", negZero}}, {{"X", 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vals got = c.before;
    AssignAxisValues(got, c.source);
    ASSERT_EQ(got.size(), c.source.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.source[i].name) << i;
      EXPECT_EQ(std::memcmp(&got[i].value, &c.source[i].value, sizeof(double)), 0) << i;
    }
  }
  // A list copied onto itself stays as it is.
  Vals self = {{"X", 1}, {"Y", 2}};
  AssignAxisValues(self, self);
  ASSERT_EQ(self.size(), 2u);
  EXPECT_EQ(self[1].name, "Y");
  EXPECT_EQ(self[1].value, 2);
}

// A step record copied in place ends as a plain copy leaves it, member by member, whatever the
// target held: a later step of the same machine, other axis names or counts, set names of the
// same length but other letters, a fresh record either way round, and a record onto itself.
TEST(StepRecordCopies, AnInPlaceCopyEndsAsAPlainCopyWhateverWasThereBefore) {
  using steprecords::ExpectSameRecord;
  using steprecords::MarkedRecord;
  struct Case {
    const char* what;
    AxisStateRecord before;
    AxisStateRecord source;
  };
  std::vector<Case> cases;
  cases.push_back({"a later step, other set names", MarkedRecord(1), MarkedRecord(2)});
  {
    Case c{"a later step, the same set names", MarkedRecord(3), MarkedRecord(4)};
    c.source.axisSetName = c.before.axisSetName;
    c.source.axisSetIdName = c.before.axisSetIdName;
    cases.push_back(std::move(c));
  }
  {
    Case c{"set names of the same length", MarkedRecord(5), MarkedRecord(5)};
    c.source.axisSetName.back() = 'Q';
    c.source.axisSetIdName.front() = 'Q';
    cases.push_back(std::move(c));
  }
  {
    Case c{"set names apart at the other ends", MarkedRecord(5), MarkedRecord(5)};
    c.source.axisSetName.front() = 'Q';
    c.source.axisSetIdName.back() = 'Q';
    cases.push_back(std::move(c));
  }
  {
    Case c{"other axis names", MarkedRecord(6), MarkedRecord(7)};
    c.source.axisValues[1].name = "B";
    c.source.axisValues[3].name = "C";
    cases.push_back(std::move(c));
  }
  {
    Case c{"fewer axis values", MarkedRecord(8), MarkedRecord(9)};
    c.source.axisValues.resize(1);
    cases.push_back(std::move(c));
  }
  cases.push_back({"over a fresh record", AxisStateRecord{}, MarkedRecord(10)});
  cases.push_back({"a fresh record over a marked one", MarkedRecord(11), AxisStateRecord{}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AxisStateRecord want = c.before;
    want = c.source;
    AxisStateRecord got = c.before;
    AssignStepRecord(got, c.source);
    ExpectSameRecord(got, want);
  }
  // Onto itself: unchanged.
  AxisStateRecord self = MarkedRecord(12);
  AxisStateRecord kept;  // assigned, not made as a copy: an element made anew has a zero head
  kept = self;
  AssignStepRecord(self, self);
  ExpectSameRecord(self, kept);
}

}  // namespace
