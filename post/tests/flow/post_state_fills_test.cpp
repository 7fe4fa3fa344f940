// The positions of the operations the post works on, the searches on iterator copies and the
// fill rules of the stepper states, over a replayed part (see the fixture): a contour (1), a
// drilling operation (2) on tool 1 and a contour (3) on tool 2. In this replay only the first
// operation has an approach ("Approach Start" marker) and only the last a retract ("Retract
// End"); the operations follow each other without link steps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_loader.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_hole_cycle.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_state_searches.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/tests/flow/post_flow_fixture.h"

namespace {

std::string ErrorOf(const std::function<void()>& fn) { return PostErrorOf(fn); }

class StateFillsTest : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    StartPostWalk();
  }
  void TearDown() override {
    ClearStepStates();
    ClearPostLoopState();
    SetPostOpPair({0, 1}, {0, 1});
    ResetBuiltinState();
    PostFlowReplayTest::TearDown();
  }
  // The post stands on operation cur (active), after prev.
  static void OnOp(int16_t cur, int16_t prev = 0) {
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{cur, 1};
    PrevGlobalOp() = PostOpInstance{prev, prev > 0 ? 1 : 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({prev, 1}, {cur, 1});
  }
  static TPt3d EndOf(const AxisStateRecord& r) { return r.feat.feature.end(); }
};

}  // namespace

// ---- Recorded and built positions ----

TEST_F(StateFillsTest, TheIteratorRecordsApproachStartsAndRetractEndsOfTheOperations) {
  FlowPos approach, retract;
  ASSERT_TRUE(ProgItrOpApproachStart({1, 1}, approach));
  EXPECT_EQ(approach.FeatState, 3);
  EXPECT_FALSE(ProgItrOpApproachStart({2, 1}, approach));
  ASSERT_TRUE(ProgItrOpRetractEnd({3, 1}, retract));
  EXPECT_EQ(retract.FeatState, 1);
  EXPECT_FALSE(ProgItrOpRetractEnd({1, 1}, retract));

  // Seeking the recorded position lands on its marker.
  OnOp(1);
  PostProgItr it;
  ASSERT_TRUE(it.SeekTo(EnteringApproachStartPos()));
  EXPECT_TRUE(it.CurFeat().is_marker("MRK.PI.InterOp Approach Start"));
  SetPostOpPair({3, 1}, {0, 1});
  ASSERT_TRUE(it.SeekTo(LeavingRetractEndPos()));
  EXPECT_TRUE(it.CurFeat().is_marker("MRK.PI.InterOp Retract End"));
  // Without an entering operation the range ends at the retract end, and starts at the leaving
  // operation's end.
  EXPECT_EQ(OpRangeEndPos().FeatState, 1);
  EXPECT_EQ(OpStartPos().CurOp.op, 3);
}

TEST_F(StateFillsTest, MissingPositionsRaiseTheirPostErrors) {
  SetPostOpPair({1, 1}, {2, 1});
  EXPECT_EQ(ErrorOf([] { EnteringApproachStartPos(); }), "Approach start pos not found");
  EXPECT_EQ(ErrorOf([] { LeavingRetractEndPos(); }), "Retract end pos not found");
  EXPECT_EQ(ErrorOf([] { LeavingOpChangePos(); }), "Op change pos not found");
  EXPECT_EQ(ErrorOf([] { MakeOpPos({9, 1}, 0); }), "Op not found");
  const FlowPos p = MakeOpPosLast({2, 1}, 3, 1, 2, 3);
  EXPECT_EQ(p.OpCounter, 1);
  EXPECT_EQ(p.FeatIndex, kLastInPhase);
  EXPECT_EQ(p.RotationIndex * 100 + p.OriginIndex * 10 + p.ZPassIndex, 123);
  EXPECT_EQ(p.NextOp.op, 0);
}

TEST_F(StateFillsTest, PhaseRelativeToTheEnteringOperation) {
  SetPostOpPair({1, 1}, {2, 1});
  struct Case {
    int32_t phase;
    int16_t op;
    int32_t want;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{3, 2, 2}, Case{2, 2, 2}, Case{2, 1, 1}, Case{0, 2, 3}, Case{10, 2, 3}}) {
    FlowPos p;
    p.FeatState = c.phase;
    p.CurOp = {c.op, 1};
    EXPECT_EQ(PhaseFromOp(p), c.want) << c.phase << " " << c.op;
  }
}

TEST_F(StateFillsTest, LoopPositionsFollowTheLoopState) {
  OnOp(2, 1);
  GetPostLoopState().originIndex = 1;
  EXPECT_EQ(CurLoopPos().FeatState, 0);
  EXPECT_EQ(CurLoopPos().OriginIndex, 1);
  EXPECT_EQ(CurLoopApproachPos().FeatState, 9);
  GetPostLoopState().depthIndex = 2;
  EXPECT_EQ(CurLoopApproachPos().FeatState, 12);
  GetPostLoopState() = PostLoopState{};
  EXPECT_EQ(CurLoopApproachPos().FeatState, 3);
  // One pass, one origin, one rotation: the next section is the operation's end.
  FlowPos next;
  NextSectionPos(next);
  EXPECT_EQ(next.FeatState, 1);
  EXPECT_EQ(next.ZPassIndex + next.OriginIndex + next.RotationIndex, 0);
}

TEST_F(StateFillsTest, GoingToAnOperationStartMovesTheMainIteratorAndTheCheckpoint) {
  // The first operation starts at its recorded approach.
  GoToOpStart({0, 1}, {1, 1});
  EXPECT_TRUE(PostMainItr()->CurFeat().is_marker("MRK.PI.InterOp Approach Start"));
  EXPECT_TRUE(PostCheckpointItr()->CurFeat().is_marker("MRK.PI.InterOp Approach Start"));
  // The next one starts where the first one's toolpath ends.
  GoToOpStart({1, 1}, {2, 1});
  EXPECT_EQ(PostMainItr()->CurState().op.op, 2);
  EXPECT_EQ(PostCheckpointItr()->CurPos().FeatIndex, PostMainItr()->CurPos().FeatIndex);
  EXPECT_EQ(PostMainItr()->PrevState().op.op, 1);
  EXPECT_GE(GetSkipToOpEndCounts().calls, 1);
  // Skipping an operation the iterator has passed leaves it where it is.
  const FlowPos before = PostMainItr()->CurPos();
  SkipToOpEnd({1, 1});
  EXPECT_EQ(PostMainItr()->CurPos().FeatIndex, before.FeatIndex);
  EXPECT_EQ(PostMainItr()->CurPos().CurOp.op, 2);
}

TEST_F(StateFillsTest, GoingToTheLoopSectionStopsAtItsFirstEvent) {
  OnOp(2, 1);
  ASSERT_TRUE(GoToLoopSection());
  EXPECT_EQ(PostMainItr()->CurState().op.op, 2);
  EXPECT_EQ(GetPostLimit().FeatIndex, kLastInPhase);
  EXPECT_EQ(GetOpChangePos().CurOp.op, 2);
}

// ---- Tests over the iterator and searches on copies ----

TEST_F(StateFillsTest, ElementTests) {
  auto line = [](int nib5) {
    CFeature f;
    f.set_type(kFeatLine);
    if (nib5 >= 0) f.set_nibble(5, nib5, false);
    return f;
  };
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  struct Case {
    CFeature f;
    bool marked, cutting, postable;
    const char* what;
  };
  const Case cases[] = {
      {line(-1), true, false, true, "motion without attributes"},
      {line(12), true, true, true, "cutting"},
      {line(13), true, false, true, "bits 2, 3 set but 0 set too"},
      {line(4), false, false, true, "bit 3 clear"},
      {dwell, true, false, false, "dwell"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsMarkedElement(c.f), c.marked) << c.what;
    EXPECT_EQ(IsCuttingStep(c.f), c.cutting) << c.what;
    EXPECT_EQ(IsPostableMove(c.f), c.postable) << c.what;
  }
  auto axisMove = [](const char16_t* name) {
    AxisMoveList list;
    if (name) {
      list.entries.emplace_back();
      std::char_traits<char16_t>::copy(list.entries.back().name, name, std::char_traits<char16_t>::length(name));
    }
    CFeature f;
    EXPECT_TRUE(f.set_axis_move_list(kFeatAxisMove, list));
    return f;
  };
  EXPECT_TRUE(IsPostableMove(axisMove(nullptr)));
  EXPECT_TRUE(IsPostableMove(axisMove(u"X")));
  EXPECT_FALSE(IsPostableMove(axisMove(u"SystemAxis:B")));
}

TEST_F(StateFillsTest, AMarkerTestNeedsTheWholeText) {
  OnOp(1);
  PostProgItr it;
  ASSERT_TRUE(it.SeekTo(EnteringApproachStartPos()));
  EXPECT_TRUE(AtCustomFeat("MRK.PI.InterOp Approach Start")(it));
  EXPECT_FALSE(AtCustomFeat("MRK.PI.InterOp Approach")(it));
  EXPECT_FALSE(AtCustomFeat("MRK.PI.InterOp Approach Start2")(it));
}

TEST_F(StateFillsTest, SearchesRunOnCopiesAndReportTheAskedState) {
  const FlowPos mainAt = PostMainItr()->CurPos();
  // The first cutting step of the drilling operation: its first feed down.
  AxisStateRecord first, last;
  EXPECT_TRUE(FindEventBetween(MakeOpPos({2, 1}, 0), MakeOpPos({2, 1}, 1), CaptureFirstCuttingStepTest(&first)));
  EXPECT_EQ(first.op.op, 2);
  EXPECT_TRUE(IsCuttingStep(first.feat.feature));
  EXPECT_FALSE(FindEventBetween(MakeOpPos({2, 1}, 0), MakeOpPos({2, 1}, 1), CaptureLastCuttingStepTest(&last)));
  EXPECT_TRUE(IsCuttingStep(last.feat.feature));
  EXPECT_GT(last.position.FeatIndex, first.position.FeatIndex);
  // The contour has no cutting step (its elements carry no attributes): the record keeps what
  // it held.
  AxisStateRecord kept;
  kept.stepNumber = 42;
  FindEventBetween(MakeOpPos({1, 1}, 0), MakeOpPos({1, 1}, 1), CaptureLastCuttingStepTest(&kept));
  EXPECT_EQ(kept.stepNumber, 42);
  // A limit before the start: the step at the start, and false.
  AxisStateRecord out;
  EXPECT_FALSE(SearchFromPos(MakeOpPos({2, 1}, 0), MakeOpPos({1, 1}, 0), AnyStepTest(), out, ReportState::Current));
  EXPECT_EQ(out.op.op, 2);
  EXPECT_EQ(out.position.FeatIndex, 0);
  // With a test that holds at once, the previous state is the arrival: the contour's last line.
  SearchFromPos(MakeOpPos({2, 1}, 0), MakeOpPosLast({2, 1}, 0), AnyStepTest(), out, ReportState::Previous);
  EXPECT_EQ(out.op.op, 1);
  EXPECT_NEAR(EndOf(out).y, 2, 1e-9);
  // The run's own iterator and limit did not move.
  EXPECT_EQ(PostMainItr()->CurPos().FeatIndex, mainAt.FeatIndex);
  EXPECT_EQ(PostMainItr()->CurPos().FeatState, mainAt.FeatState);
  SetPostLimit(MakeOpPos({3, 1}, 0));
  FindEventBetween(MakeOpPos({2, 1}, 0), MakeOpPos({2, 1}, 1), AnyStepTest());
  EXPECT_EQ(GetPostLimit().CurOp.op, 3);
}

TEST_F(StateFillsTest, CheckpointSearchesRaiseWhenTheirElementIsMissing) {
  GoToOpStart({0, 1}, {1, 1});
  SetPostOpPair({0, 1}, {2, 1});
  AxisStateRecord out;
  EXPECT_EQ(ErrorOf([&] { FindCp3State(out); }), "Couldn't find cp3 state");
  // The record holds where the search stopped.
  EXPECT_EQ(out.op.op, 2);
  EXPECT_EQ(ErrorOf([&] { FindCp2State(out); }), "Couldn't find cp2 state");
  EXPECT_EQ(ErrorOf([&] { FindCustomFeatState(out, "MRK.PI.InterOp Op Start"); }),
            "Couldn't find required custom feature");
}

// ---- Fill rules ----

TEST_F(StateFillsTest, FirstAndLastCutOfTheCurrentOperation) {
  // A drilling operation: its first and last cutting steps.
  OnOp(2, 1);
  const AxisStateRecord& s2 = GetStepState(2);
  EXPECT_EQ(s2.op.op, 2);
  EXPECT_TRUE(IsCuttingStep(s2.feat.feature));
  EXPECT_NEAR(EndOf(s2).x, 1, 1e-9);  // the first hole
  const AxisStateRecord& s3 = GetStepState(3);
  EXPECT_TRUE(IsCuttingStep(s3.feat.feature));
  EXPECT_NEAR(EndOf(s3).x, 4, 1e-9);  // the last hole
  // A contour: the arrival at its toolpath, and at its end (its last line).
  ClearStepStates();
  OnOp(1);
  // The step before the first cut is the link's last: the entry side's tool speed, after the
  // approach start.
  auto isToolSpeed = [](const CFeature& f) { return f.type == kFeatCTool && f.u.ctool.code == ToolRPMCT; };
  EXPECT_TRUE(isToolSpeed(GetStepState(2).feat.feature));
  EXPECT_NEAR(EndOf(GetStepState(3)).y, 2, 1e-9);
  // With all loop indexes 0 the loop pass's first cut is the operation's.
  EXPECT_EQ(GetStepState(28).position.FeatState, GetStepState(2).position.FeatState);
  EXPECT_TRUE(isToolSpeed(GetStepState(28).feat.feature));
  // The last cut of the loop pass, and the first event of the pass.
  EXPECT_NEAR(EndOf(GetStepState(4)).y, 2, 1e-9);
  EXPECT_EQ(GetStepState(5).position.FeatState, 0);
  EXPECT_EQ(GetStepState(5).op.op, 1);
}

TEST_F(StateFillsTest, CopyRulesHoldCopies) {
  OnOp(1);
  // One depth pass: the first cut of the first and second passes are copies of 28.
  EXPECT_EQ(GetStepState(6).stepNumber, GetStepState(28).stepNumber);
  EXPECT_EQ(GetStepState(7).stepNumber, GetStepState(28).stepNumber);
  ResetStepState(28);
  EXPECT_TRUE(IsStepStateFilled(6));
  // No previous depth pass, no previous operation: empty.
  EXPECT_FALSE(HasAxisValues(GetStepState(8)));
  EXPECT_FALSE(HasAxisValues(GetStepState(10)));
  // Not in a repeat loop, the loop pass ends where the operation's cutting ends.
  PostOpDone = true;
  SetStepState(10, GetStepState(3));
  EXPECT_EQ(GetStepState(30).stepNumber, GetStepState(3).stepNumber);
}

TEST_F(StateFillsTest, StatesBetweenOperations) {
  // Leaving the last operation: the machine between operations is the arrival at its retract
  // end (no flow-end park follows in this part's program).
  OnOp(3, 2);
  SetPostOpPair({3, 1}, {0, 1});
  PostOpDone = true;
  const AxisStateRecord& s14 = GetStepState(14);
  EXPECT_EQ(s14.op.op, 3);
  // Arriving at the first operation: the step before its approach start.
  ClearStepStates();
  OnOp(1);
  PostOpDone = false;
  const AxisStateRecord& s25 = GetStepState(25);
  EXPECT_FALSE(s25.feat.feature.is_marker("MRK.PI.InterOp Approach Start"));
  EXPECT_EQ(s25.op.op, 1);
  // No "First Clear" marker in the approach: the search stops at the approach's end.
  EXPECT_EQ(GetStepState(26).op.op, 1);
  // The state before the current move, before the entering operation: the arrival at its
  // approach.
  PostProgItr* main = PostMainItr();
  ASSERT_TRUE(main->SeekTo(EnteringApproachStartPos()));
  EXPECT_EQ(PhaseFromOp(main->CurPos()), 2);
  EXPECT_EQ(GetStepState(0).stepNumber, s25.stepNumber);
}

TEST_F(StateFillsTest, TheDrillLoopAsksForTheCurrentStateAndItsPredecessor12) {
  OnOp(2, 1);
  PostLoopKind = 6;
  EXPECT_EQ(GetCurStepStateID(true, true), 17);
  EXPECT_EQ(GetPrevStepState(17, true), 12);
  // The last cutting step of the loop section ends the loop range.
  EXPECT_NEAR(EndOf(GetStepState(1)).x, 4, 1e-9);
  OnOp(1);
  EXPECT_EQ(GetCurStepStateID(true, true), 16);
  EXPECT_EQ(GetPrevStepState(17, true), 16);
}

TEST_F(StateFillsTest, TheCannedPathPointNeedsAStoredCannedPath) {
  TPt3d pt{7, 7, 7};
  // The contour has no stored canned path: no point, the arrival stays as it is.
  EXPECT_FALSE(StoredCannedPathPoint(1, true, pt));
  EXPECT_FALSE(StoredCannedPathPoint(1, false, pt));
  EXPECT_EQ(pt.x, 7);
  {
    CPath canned;
    ASSERT_TRUE(canned.open_ex(3, GetOpDataIndex(1), false, 1, 0));
    canned.append(Move(kFeatLine, {1, 2, 0}, {3, 4, 0}));
    canned.append(Move(kFeatLine, {3, 4, 0}, {5, 6, 0}));
    ASSERT_TRUE(canned.close());
  }
  ASSERT_TRUE(StoredCannedPathPoint(1, false, pt));
  EXPECT_EQ(pt.x, 1);
  EXPECT_EQ(std::fabs(pt.y), 2);
  ASSERT_TRUE(StoredCannedPathPoint(1, true, pt));
  EXPECT_EQ(pt.x, 5);
  EXPECT_EQ(std::fabs(pt.y), 6);
  // The turning canned-path mode with a stored path leaves the state filled.
  OnOp(1);
  PostCannedPathMode = true;
  EXPECT_TRUE(HasAxisValues(GetStepState(3)));
  PostCannedPathMode = false;
}

TEST_F(StateFillsTest, TheStepperEventServicesReadTheStates) {
  const PostFlowHooks saved = GetPostFlowHooks();
  InstallStepStateHooks();
  const StepperPostServices& services = GetStepperPostServices();
  ASSERT_TRUE(services.currentState && services.stepState);
  // Outside an operation the post is at the program's start.
  PostOpActive = false;
  EXPECT_EQ(services.currentState(), &GetStepState(15));
  OnOp(2, 1);
  EXPECT_EQ(services.stepState(2)->op.op, 2);
  EXPECT_TRUE(IsCuttingStep(services.stepState(2)->feat.feature));
  SetPostFlowHooks(saved);
}

TEST_F(StateFillsTest, TheRotationLookaheadMeasuresOnTheRecordedStartOfTheOperation) {
  for (int16_t op : {1, 2, 3}) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->workpiece = op == 3 ? 2 : 1;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  }
  OnOp(1);
  PostOpStartState start;
  ASSERT_TRUE(GetOpStartState({2, 1}, start));
  ASSERT_FALSE(start.axisValues.empty());
  EXPECT_FALSE(GetOpStartState({9, 1}, start));
  // Another part station: refused before any state is touched.
  EXPECT_EQ(ErrorOf([] { OpStartRotaryValue(0, {3, 1}); }), "Op start rotation lookahead past a Part Station change");
  EXPECT_FALSE(IsStepStateFilled(20));
  EXPECT_FALSE(PostRotationLookahead);
  // The scratch state takes the recorded machine; the 3-axis mill has no rotary output, and the
  // interrupted lookahead keeps its flag until the next operation starts.
  EXPECT_EQ(ErrorOf([] { OpStartRotaryValue(0, {2, 1}); }), "Rotary Axis Does not Exist");
  const AxisStateRecord& scratch = GetStepState(20);
  ASSERT_EQ(scratch.axisValues.size(), start.axisValues.size());
  for (size_t i = 0; i < start.axisValues.size(); ++i) {
    EXPECT_EQ(scratch.axisValues[i].name, start.axisValues[i].name);
    EXPECT_EQ(scratch.axisValues[i].value, start.axisValues[i].value);
  }
  EXPECT_EQ(scratch.op.op, GetStepState(2).op.op);
  EXPECT_TRUE(PostRotationLookahead);
  BeginPostOp(false);
  EXPECT_FALSE(PostRotationLookahead);
  // Nothing recorded for the operation.
  ClearPostItrData();
  EXPECT_EQ(ErrorOf([] { OpStartRotaryValue(0, {2, 1}); }), "Unable to get requested op rotation information");
  PostOpRecords().clear();
}

TEST_F(StateFillsTest, WithoutARotaryOutputTheSpindleRotaryNeitherMovesNorHasAValue) {
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->postOp->workpiece = 1;
  PostOpRecords()[OpInstID{1, 1}] = rec;
  OnOp(1);
  EXPECT_FALSE(SpindleRotaryMoves());
  EXPECT_FALSE(HasSpindleRotary());
  EXPECT_EQ(SpindleRotaryValue().info, nullptr);
  PostOpRecords().clear();
}

TEST_F(StateFillsTest, NextFeatureStepWithoutANextFeatureChangesNothing) {
  AxisStateRecord a, b;
  a.axisValues.push_back({"X", 1});
  a.stepNumber = 1;
  b = a;
  b.stepNumber = 2;
  SetStepState(16, a);
  SetStepState(17, b);
  EXPECT_FALSE(NextFeatureStep({}));
  EXPECT_EQ(GetStepState(16).stepNumber, 1);
  EXPECT_EQ(GetStepState(17).stepNumber, 2);
  EXPECT_FALSE(IsStepStateFilled(12));
}

TEST_F(StateFillsTest, AStandardMillDrillIsWalkedHoleByHoleUnlessThePostUsesStepperStyleDrills) {
  using Korvanex::PostEngine::PostFormPtr;
  PostFormPtr() = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  OnOp(2, 1);
  GoToOpStart({1, 1}, {2, 1});
  {
    std::unique_ptr<CPostToolpathIterator> walk = MakeToolpathIterator();
    ASSERT_NE(dynamic_cast<CDrillPointPath*>(walk.get()), nullptr);
    std::vector<double> holes;
    for (int guard = 0; guard < 10; ++guard) {
      const AxisStateRecord& s = GetStepState(17);
      EXPECT_EQ(int32_t(s.feat.feature.type), kFeatPoint);
      EXPECT_EQ(GetStepState(16).stepNumber, s.stepNumber);  // nothing stands before a hole
      holes.push_back(s.feat.feature.end().x);
      if (!walk->Next()) break;
    }
    EXPECT_EQ(holes, (std::vector<double>{1, 4}));
  }
  // Stepper-style drills: every event step of the drilling, its rapids and feeds.
  PostFormPtr()->drillingInfo.stepperStyleDrills = true;
  GoToOpStart({1, 1}, {2, 1});
  std::unique_ptr<CPostToolpathIterator> walk = MakeToolpathIterator();
  ASSERT_NE(dynamic_cast<CStdTPIterator*>(walk.get()), nullptr);
  int32_t steps = 1;
  while (walk->Next() && steps < 100) ++steps;
  EXPECT_GT(steps, 2);
  PostFormPtr().reset();
}

TEST_F(StateFillsTest, AStepperPostWalksItsToolpathFromThePreviousState) {
  // A stepper post may not ask for state 0, yet its walk starts from the step before the
  // toolpath: the walk's own copy must not count as the post's request.
  using Korvanex::PostEngine::PostFormPtr;
  PostFormPtr() = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  PostFormPtr()->formInfo.useStepLoops = true;
  OnOp(2, 1);
  GoToOpStart({1, 1}, {2, 1});
  const double before = PostMainItrStarted().PrevState().stepNumber;
  std::unique_ptr<CPostToolpathIterator> walk;
  EXPECT_EQ(ErrorOf([&] { walk = MakeToolpathIterator(); }), "");
  ASSERT_NE(dynamic_cast<CStdTPIterator*>(walk.get()), nullptr);
  EXPECT_EQ(GetStepState(16).stepNumber, before);
  EXPECT_EQ(FlowStepState(12).stepNumber, before);
  EXPECT_EQ(ErrorOf([] { GetStepState(0); }), "Stepper post called invalid state");
  int32_t steps = 1;
  EXPECT_EQ(ErrorOf([&] {
              while (walk->Next() && steps < 100) ++steps;
            }),
            "");
  EXPECT_GT(steps, 2);
  walk.reset();
  PostFormPtr().reset();
}

TEST_F(StateFillsTest, TheHoleCycleWalksTheMotionsOfOneHole) {
  OnOp(2, 1);
  GoToOpStart({1, 1}, {2, 1});
  PostLoopKind = 7;  // the mill-drill feature loop
  // Not at the loop's first step (state 0 elsewhere), not at its last (state 1's event
  // elsewhere): the walk starts from the step before the current feature (state 12 in a
  // drilling loop) and ends at the hole's end marker.
  AxisStateRecord before = PostMainItr()->PrevState();
  SetStepState(12, before);
  AxisStateRecord other;
  other.axisValues.push_back({"X", 0});
  other.position.FlowNum = 1;
  other.position.FeatIndex = 99;
  other.eventPosition = other.position;
  SetStepState(0, other);
  SetStepState(1, other);
  SetStepState(17, PostMainItr()->CurState());
  ASSERT_TRUE(StartHoleCycle());
  EXPECT_TRUE(GetStepState(23).feat.feature.is_marker("MRK.PI.StartMillDrillHole"));
  std::vector<int32_t> types;
  for (int guard = 0; guard < 20 && !HoleCycleDone(); ++guard) {
    types.push_back(int32_t(GetHoleCycleState().feat.feature.type));
    HoleCycleNext();
  }
  EXPECT_TRUE(HoleCycleDone());
  // Down to the R level, the feed into the hole, back out; then the end marker.
  EXPECT_EQ(types, (std::vector<int32_t>{kFeatRapid, kFeatLine, kFeatRapid}));
  EXPECT_TRUE(GetHoleCycleState().feat.feature.is_marker("MRK.PI.EndMillDrillHole"));
  PostLoopKind = 0;
}

TEST_F(StateFillsTest, TheCompensationSideFollowsTheToolSideTheStateAndTheReverseFlag) {
  // The shipped post's outputs measure the operation's machining plane (XY, positive) on the
  // states the run enters.
  ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
  InstallStepStateHooks();
  OnOp(1);
  PostLoopKind = 6;
  AxisStateRecord s = PostMainItr()->CurState();
  s.op = OpInstID{1, 1};
  auto side = [&](int32_t toolSide, int32_t crc, bool reverse) {
    trOpInfo info;
    GetOpInfo(&info, 1);
    info.set(OpInfoCommon::kCutterComp, uint8_t(1));
    info.set(OpInfoCommon::kToolSide, uint8_t(toolSide));
    SetOpInfo(1, info);
    s.crcState = crc;
    SetStepState(17, s);
    PostCRCReverse = reverse;
    return GetStepStateCRCSide();
  };
  const int32_t base = side(0, 1, false);
  ASSERT_TRUE(base == 1 || base == 2);
  const int32_t other = 3 - base;
  EXPECT_EQ(side(1, 1, false), other);  // the other tool side
  EXPECT_EQ(side(0, 2, false), other);  // the other compensation state
  EXPECT_EQ(side(0, 1, true), other);   // reversed
  EXPECT_EQ(side(1, 2, true), other);
  EXPECT_EQ(side(0, 0, false), 0);      // compensation off at the state
  EXPECT_EQ(side(2, 1, false), 0);      // no tool side: no compensation for the post
  // The state of another operation.
  s.op = OpInstID{2, 1};
  EXPECT_EQ(ErrorOf([&] { side(0, 1, false); }), "State operation not equal to current op");
  // Without compensation in the operation's record.
  trOpInfo info;
  GetOpInfo(&info, 1);
  info.set(OpInfoCommon::kCutterComp, uint8_t(0));
  SetOpInfo(1, info);
  EXPECT_EQ(GetStepStateCRCSide(), 0);
  PostCRCReverse = false;
  PostLoopKind = 0;
  SetPostFlowHooks({});
  UnloadPostProcessor();
}

TEST_F(StateFillsTest, APlaneChangeInsideAPathFeatureLoopIsRefusedAndKeepsThePlane) {
  OnOp(1);
  CodeState().CurrentPlane = 1;
  PostLoopKind = 6;
  EXPECT_EQ(ErrorOf([] { SetPlane(2); }), "Post Error: Changing plane in path feat loop not supported");
  EXPECT_EQ(CodeState().CurrentPlane, 1);
  // In the hole loop of a mill drill operation the plane changes and the iterator stays.
  PostLoopKind = 7;
  SetPlane(3);
  EXPECT_EQ(CodeState().CurrentPlane, 3);
  PostLoopKind = 0;
  ResetCodeOutputState();
}


namespace {

// The point loop: its previous and current points fall back to the operation's start (28)
// where the named state is empty; a point of its own is placed where the tool tip stands on it.
TEST_F(StateFillsTest, ThePointLoopTakesItsStatesAndPlacesTheCurrentPoint) {
  ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
  InstallStepStateHooks();
  OnOp(1);
  GoToOpStart({0, 1}, {1, 1});
  auto numbered = [](double n, double x) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", x});
    r.stepNumber = n;
    return r;
  };
  SetStepState(28, numbered(28, 1));
  ResetStepState(23);
  SetSubStepStart(23);
  EXPECT_EQ(GetStepState(19).stepNumber, 28);  // state 23 is empty
  SetStepState(23, numbered(23, 2));
  SetSubStepStart(23);
  EXPECT_EQ(GetStepState(19).stepNumber, 23);
  SetSubStepCurrentAxes(23, {{"X", 4}, {"Y", 5}});
  EXPECT_EQ(GetStepState(20).stepNumber, 23);
  ASSERT_EQ(GetStepState(20).axisValues.size(), 2u);
  EXPECT_EQ(GetStepState(20).axisValues[1].value, 5);
  EXPECT_EQ(GetStepState(23).axisValues.size(), 1u);  // the copy was changed, not the source

  // The previous feature's machine with the current feature's element.
  SetStepState(17, PostMainItr()->CurState());
  SetStepState(16, numbered(16, 3));
  CopyFeatureToSubStep();
  EXPECT_EQ(GetStepState(19).stepNumber, 16);
  EXPECT_EQ(int32_t(GetStepState(19).feat.feature.type), int32_t(GetStepState(17).feat.feature.type));

  // A point: state 20 is the current feature collapsed to it, the tool tip standing there.
  const TPt3d p{1.5, 0.25, -0.3};
  SetPointStep(p);
  const AxisStateRecord& s = GetStepState(20);
  EXPECT_EQ(s.stepNumber, GetStepState(17).stepNumber);
  for (const TPt3d& q : {s.feat.feature.start(), s.feat.feature.end(), ToolTipInPart(20)}) {
    EXPECT_NEAR(q.x, p.x, 1e-9);
    EXPECT_NEAR(q.y, p.y, 1e-9);
    EXPECT_NEAR(q.z, p.z, 1e-9);
  }
  // With a feature and a time of its own, the machine placed directly (the tool centre there).
  StepFeatureRecord f = GetStepState(17).feat;
  f.feature.set_start(TPt3d{0, 0, 0});
  f.feature.set_end(p);
  SetPointStepFeature(p, f, 7.5);
  EXPECT_EQ(GetStepState(20).time, 7.5);
  EXPECT_NEAR(GetStepState(20).feat.feature.start().x, 0, 1e-12);
  const TPt3d centre = ToolCenterInPart(20);
  EXPECT_NEAR(centre.x, p.x, 1e-9);
  EXPECT_NEAR(centre.y, p.y, 1e-9);
  EXPECT_NEAR(centre.z, p.z, 1e-9);
  SetPostFlowHooks({});
  UnloadPostProcessor();
}

}  // namespace

namespace {

// One output of a state takes a value: the tool moves along that output's frame coordinate and
// the other outputs keep theirs; a raw output sets its axis node.
TEST_F(StateFillsTest, OneOutputOfAStateTakesAValue) {
  ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
  InstallStepStateHooks();
  OnOp(1);
  GoToOpStart({0, 1}, {1, 1});
  SetStepState(17, PostMainItr()->CurState());
  EnterStepState(17);
  for (int32_t slot : {0, 1, 2}) {
    const PostAxisOutput axis = PostInterpolationSet().GetLinear(slot);
    ASSERT_TRUE(axis);
    ASSERT_FALSE(axis->rawValue);
    double before[3];
    for (int32_t i = 0; i < 3; ++i)
      before[i] = OutputValueAtStateAxes(PostInterpolationSet().GetLinear(i), GetStepState(17)).value;
    const double want = before[slot] + 0.75 + slot;
    SetStepStateAxis(17, want, *axis);
    for (int32_t i = 0; i < 3; ++i) {
      const double now = OutputValueAtStateAxes(PostInterpolationSet().GetLinear(i), GetStepState(17)).value;
      EXPECT_NEAR(now, i == slot ? want : before[i], 1e-9) << "slot " << slot << ", output " << i;
    }
  }
  // A raw output: its node takes the value as it stands.
  CPostAxisOutputInfo raw = *PostInterpolationSet().GetLinear(0);
  raw.rawValue = true;
  SetStepStateAxis(17, -3.5, raw);
  bool found = false;
  for (const auto& v : GetStepState(17).axisValues)
    if (v.name == raw.axisNode->name()) {
      found = true;
      EXPECT_DOUBLE_EQ(v.value, -3.5);
    }
  EXPECT_TRUE(found);
  SetPostFlowHooks({});
  UnloadPostProcessor();
}

}  // namespace
