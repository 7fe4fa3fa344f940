// The step loops between operations over a replayed part (see the fixture): a contour (1), a
// drilling operation (2) on tool 1 and a contour (3) on tool 2. In this replay only the first
// operation has an approach and only the last a retract; the operations follow each other
// without link steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/progitr/post_itr_data.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_feature_states.h"
#include "post/builtins/step_booleans.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_inter_op_steps.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/pre_load.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/post_error_of.h"

namespace {

// Links as a machine's calculator writes them: the retract rises to Z 1 and ends with its marker,
// the traverse crosses at that level, and the approach, from its marker, comes down to 0.1 above
// the entry.
constexpr double kLevel = 1.0;
// Whether the approach has moves of its own (its marker always stands).
bool gApproachMoves = true;
void Rapid(CPath& out, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.set_start(a);
  f.set_end(b);
  out.append(f);
}
void Marker(CPath& out, const char* name) {
  CFeature f;
  out.append(MakeMarkerFeature(name, f));
}
class TestLinks : public InterOpCalc {
 public:
  using InterOpCalc::InterOpCalc;
  void LinkOps(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos& entry, int16_t, MachRot&,
               CPath& out) override {
    Retract(exit.pos, out);
    Rapid(out, Up(exit.pos), Up(entry.pos));
    Approach(entry.pos, out);
  }
  void RetractFromOp(const FlowMachinePos& exit, int16_t, MachRot&, const FlowMachinePos*, CPath& out) override {
    Retract(exit.pos, out);
  }
  void ApproachToOp(const FlowMachinePos& entry, int16_t, MachRot&, const FlowMachinePos&, CPath& out) override {
    Approach(entry.pos, out);
  }

 private:
  static TPt3d Up(TPt3d p) { return {p.x, p.y, kLevel}; }
  static void Retract(TPt3d p, CPath& out) {
    Rapid(out, p, Up(p));
    Marker(out, "MRK.PI.InterOp Retract End");
  }
  static void Approach(TPt3d p, CPath& out) {
    Marker(out, "MRK.PI.InterOp Approach Start");
    if (!gApproachMoves) return;
    Rapid(out, Up(p), {p.x, p.y, p.z + 0.1});
    Rapid(out, {p.x, p.y, p.z + 0.1}, p);
  }
};
std::unique_ptr<InterOpCalc> MakeTestLinks(ProgItr* itr, int32_t flow, bool markers) {
  return std::make_unique<TestLinks>(itr, flow, markers);
}

class InterOpSteps : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    SetInterOpCalcFactory(&MakeTestLinks);
    PostFlowReplayTest::SetUp();
    StartPostWalk();
    def_ = std::make_shared<Korvanex::PostEngine::PostProcessor>();
    Korvanex::PostEngine::PostFormPtr() = def_;
    // The operations' post records: their tools and work pieces.
    PostOpRecords().clear();
    for (int16_t op = 1; op <= 3; ++op) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      FillPostOperation(OpInstID{op, 1}, *rec->postOp);
      PostOpRecords()[OpInstID{op, 1}] = rec;
    }
    PreProcessOpList();  // the flow's first and last operations
  }
  void TearDown() override {
    InPointLoop = false;
    PostOpDone = false;
    PostOpActive = false;
    PostOpRecords().clear();
    Korvanex::PostEngine::PostFormPtr().reset();
    ClearStepStates();
    ClearPostLoopState();
    SetPostOpPair({0, 1}, {0, 1});
    ResetBuiltinState();
    ResetCodeOutputState();
    PostFlowReplayTest::TearDown();
    SetInterOpCalcFactory(nullptr);
  }
  // The post stands on operation cur (active), after prev.
  static void OnOp(int16_t cur, int16_t prev = 0) {
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{cur, 1};
    PrevGlobalOp() = PostOpInstance{prev, prev > 0 ? 1 : 0};
    CurWhichOp() = CurGlobalOp();
    PrevWhichOp() = PrevGlobalOp();
    SetPostOpPair({prev, 1}, {cur, 1});
  }
  std::shared_ptr<Korvanex::PostEngine::PostProcessor> def_;
};

struct Walked {
  std::vector<TPt3d> ends;  // the end of each step's move, in walk order
  std::vector<int16_t> ops;
  std::vector<int32_t> phases;
};

// Walks the started loop to its end, checking at every step that 16 is the step before (the
// loop's start state at the first), 17 the step and 18 the next step or empty at the last; at the
// end the loop stays on its last step.
Walked WalkToEnd() {
  Walked w;
  double before = GetStepState(16).stepNumber;
  for (int guard = 0; guard < 20; ++guard) {
    const AxisStateRecord cur = GetStepState(17);
    EXPECT_DOUBLE_EQ(GetStepState(16).stepNumber, before);
    w.ends.push_back(cur.feat.feature.end());
    w.ops.push_back(cur.op.op);
    w.phases.push_back(cur.position.FeatState);
    const bool hasNext = IsStepStateFilled(18);
    const double next = hasNext ? GetStepState(18).stepNumber : -1;
    const double previous = GetStepState(16).stepNumber;
    before = cur.stepNumber;
    if (!NextInterOpStep()) {
      EXPECT_FALSE(hasNext);
      EXPECT_DOUBLE_EQ(GetStepState(17).stepNumber, cur.stepNumber);
      return w;
    }
    EXPECT_TRUE(hasNext);
    EXPECT_DOUBLE_EQ(GetStepState(17).stepNumber, next);
    EXPECT_DOUBLE_EQ(GetStepState(12).stepNumber, previous);  // the feature before the previous one
  }
  ADD_FAILURE() << "the walk does not end";
  return w;
}

void ExpectEnds(const Walked& w, const std::vector<TPt3d>& want, const std::string& what) {
  ASSERT_EQ(w.ends.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(w.ends[i].x, want[i].x, 1e-9) << what << " step " << i;
    EXPECT_NEAR(w.ends[i].y, want[i].y, 1e-9) << what << " step " << i;
    EXPECT_NEAR(w.ends[i].z, want[i].z, 1e-9) << what << " step " << i;
  }
}

// Into the first operation its approach; into the drilling on the same tool the traverse from the
// contour's retract end and then the approach; into the second contour, after a tool change,
// only its own approach (the tool change's moves are the machine's).
TEST_F(InterOpSteps, TheApproachWalksTheMovesIntoTheEnteringOperation) {
  struct Case {
    int16_t prev, cur;
    std::vector<TPt3d> ends;
    std::vector<int32_t> phases;
  };
  const Case cases[] = {
      {0, 1, {{0, 0, 0}, {0, 0, -0.1}}, {3, 3}},
      {1, 2, {{1, 1, 1}, {1, 1, 1.1}, {1, 1, 1}}, {2, 3, 3}},
      {2, 3, {{5, 0, 0}, {5, 0, -0.1}}, {3, 3}},
  };
  for (const Case& c : cases) {
    const std::string what = "into " + std::to_string(c.cur);
    ClearStepStates();
    OnOp(c.cur, c.prev);
    StartApproachSteps();
    EXPECT_FALSE(InPointLoop);
    EXPECT_TRUE(IsStepStateFilled(15)) << what;
    const Walked w = WalkToEnd();
    ExpectEnds(w, c.ends, what);
    EXPECT_EQ(w.phases, c.phases) << what;
    // The walk ends where the entering operation's toolpath starts.
    EXPECT_EQ(w.ops.back(), c.cur) << what;
  }
  // Into the drilling on another work piece than the one the run worked on: its own approach.
  ClearStepStates();
  OnOp(2, 1);
  PostCurrentWorkpiece() = 1;
  PostOpRecords()[OpInstID{2, 1}]->postOp->workpiece = 2;
  StartApproachSteps();
  ExpectEnds(WalkToEnd(), {{1, 1, 1.1}, {1, 1, 1}}, "onto another work piece");
  PostCurrentWorkpiece() = -1;
}

// Out of the contour its rise to the clearance level, up to its retract end and not into the
// traverse; out of the last operation the same.
TEST_F(InterOpSteps, TheRetractWalksTheMovesOutOfTheLeavingOperation) {
  struct Case {
    int16_t leaving, entering;
    bool toolpathPassed;
    TPt3d end;
  };
  for (const Case& c : {Case{1, 2, false, {2, 2, 1}}, Case{3, 0, true, {6, 0, 1}}}) {
    ClearStepStates();
    OnOp(c.entering, c.leaving);
    PostOpDone = c.toolpathPassed;
    StartRetractSteps();
    const Walked w = WalkToEnd();
    ExpectEnds(w, {c.end}, "out of " + std::to_string(c.leaving));
    EXPECT_EQ(w.ops, std::vector<int16_t>{c.leaving});
    EXPECT_EQ(w.phases, std::vector<int32_t>{1});
  }
}

// The run's tool length offset follows the operation the walk belongs to: the entering one for
// the approach and at the operation change, the leaving one for the retract.
TEST_F(InterOpSteps, EachWalkTakesTheLengthOffsetOfItsOperation) {
  PostOpRecords()[OpInstID{1, 1}]->postOp->tlOffset = 11;
  PostOpRecords()[OpInstID{2, 1}]->postOp->tlOffset = 12;
  OnOp(2, 1);
  StartRetractSteps();
  EXPECT_EQ(CodeState().LastToolOffset, 11);
  StartApproachSteps();
  EXPECT_EQ(CodeState().LastToolOffset, 12);
  // So does the change to the next operation.
  CodeState().LastToolOffset = 0;
  OperationChangeSteps(false);
  EXPECT_EQ(CodeState().LastToolOffset, 12);
}

// A post that walks the steps off the part starts the approach at the entering operation's op
// change and ends the retract there while the toolpath is not passed; this replay records no op
// change, so both say so. The first operation of the flow starts at its approach as before.
TEST_F(InterOpSteps, OffPartStepsStartAndEndAtTheOpChange) {
  def_->formInfo.includeOffPartInterOpSteps = true;
  OnOp(2, 1);
  EXPECT_EQ(PostErrorOf([] { StartApproachSteps(); }), "Op change pos not found");
  EXPECT_EQ(PostErrorOf([] { StartRetractSteps(); }), "Op change pos not found");
  OnOp(1, 0);
  StartApproachSteps();
  ExpectEnds(WalkToEnd(), {{0, 0, 0}, {0, 0, -0.1}}, "into the first");
  OnOp(0, 3);
  SetPostOpPair({3, 1}, {0, 1});
  PostOpDone = true;
  StartRetractSteps();
  ExpectEnds(WalkToEnd(), {{6, 0, 1}}, "out of the last");
}

// The tool-change and work-piece tests that choose where the approach starts.
TEST_F(InterOpSteps, ToolAndWorkpieceChanges) {
  OnOp(2, 1);
  EXPECT_FALSE(IsToolChangeOp());  // both on tool 1
  OnOp(3, 2);
  EXPECT_TRUE(IsToolChangeOp());
  OnOp(1, 0);
  EXPECT_TRUE(IsToolChangeOp());  // nothing before
  PostOpActive = false;
  OnOp(2, 1);
  PostOpActive = false;
  EXPECT_TRUE(IsToolChangeOp());

  struct Case {
    int16_t op;
    int32_t current;  // the work piece the run last worked on
    int32_t own;
    bool change;
  };
  const Case cases[] = {
      {2, -1, 2, false},  // the run has worked on none
      {2, 1, 1, false},   // the same one
      {2, 1, 2, true},
      {1, 1, 2, false},   // the flow's first operation with a tool
  };
  for (const Case& c : cases) {
    OnOp(c.op, c.op - 1);
    PostCurrentWorkpiece() = c.current;
    PostOpRecords()[OpInstID{c.op, 1}]->postOp->workpiece = c.own;
    EXPECT_EQ(IsWorkpieceChangeOp(), c.change) << c.op << " " << c.current << " " << c.own;
  }
  // The operation loop leaves the contour on its work piece.
  ResetPostFlowState();
  EXPECT_EQ(PostCurrentWorkpiece(), -1);
  PostOpRecords()[OpInstID{1, 1}]->postOp->workpiece = 4;
  CurGlobalOp() = PostOpInstance{1, 1};
  ASSERT_TRUE(AdvanceCursorToNextOp(false));
  EXPECT_EQ(CurGlobalOp().op, 2);
  EXPECT_EQ(PostCurrentWorkpiece(), 4);
  PostCurrentWorkpiece() = -1;
}

// The first operation of the flow: nothing before it while the loop has operations, or its
// record says so.
TEST_F(InterOpSteps, FirstOperationOfTheFlow) {
  OnOp(2, 1);
  EXPECT_FALSE(IsFirstOpInFlow());
  PostOpRecords()[OpInstID{2, 1}]->postOp->firstOfFlow = 1;
  EXPECT_TRUE(IsFirstOpInFlow());
}

class InterOpStepsWithoutApproach : public InterOpSteps {
 protected:
  void SetUp() override {
    gApproachMoves = false;
    InterOpSteps::SetUp();
  }
  void TearDown() override {
    InterOpSteps::TearDown();
    gApproachMoves = true;
  }
};

// An operation entered without approach moves: the newer loop style stands on the step where the
// range ended and has no next; a legacy looper post stands at the operation's start state (27)
// as the current point of a point loop, marked as the incoming link.
TEST_F(InterOpStepsWithoutApproach, AnOperationWithoutApproachMoves) {
  OnOp(3, 2);
  StartApproachSteps();
  EXPECT_FALSE(InPointLoop);
  EXPECT_FALSE(IsStepStateFilled(18));
  EXPECT_FALSE(NextInterOpStep());

  def_->formInfo.legacyLooperPost = true;
  ClearStepStates();
  OnOp(3, 2);
  const double start27 = GetStepState(27).stepNumber;
  StartApproachSteps();
  EXPECT_TRUE(InPointLoop);
  EXPECT_DOUBLE_EQ(GetStepState(20).stepNumber, start27);
  EXPECT_TRUE(GetStepState(20).flagA);
  EXPECT_FALSE(GetStepState(20).flagB);
  InPointLoop = false;
  // Allowing custom features makes it a post of the newer style again.
  def_->formInfo.allowCustomFeats = true;
  EXPECT_TRUE(NewStyleLoops());
}

}  // namespace
