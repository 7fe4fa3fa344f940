// The point loop driven by a feature stepper on the replayed part under the shipped post: the
// sub-steps of the current feature become the loop's current point with their piece of the
// element and a time between the previous and the current feature's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_loader.h"
#include "post/flow/feature_sub_steps.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/output/frame_queries.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/run/posting_run.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "post/flow/quad_stepper.h"

namespace {

// What the body of a stepped-move loop saw at each pass.
struct Piece {
  bool stepping;
  TPt3d end;  // of the piece the post reads as the move
  bool atStart, atEnd;
};
std::vector<Piece> g_pieces;
void SeePiece() {
  g_pieces.push_back({InPointLoop, GetStepState(GetCurStepStateID(false, true)).feat.feature.end(),
                      BooleanBuiltin(266)(), BooleanBuiltin(52)()});
}

class FeatureSubSteps : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    StartPostWalk();
    ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
    InstallStepStateHooks();
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{1, 1};
    PrevGlobalOp() = PostOpInstance{0, 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({0, 1}, {1, 1});
    GoToOpStart({0, 1}, {1, 1});
    // The previous feature stands where the iterator is; the current one is a cut along X.
    AxisStateRecord prev = PostMainItr()->CurState();
    prev.time = 10;
    SetStepState(16, prev);
    AxisStateRecord cur = prev;
    cur.feat.feature = Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1});
    cur.feat.op = OpInstID{1, 1};
    cur.time = 20;
    SetStepState(17, cur);
  }
  void TearDown() override {
    ReleaseSubStepper();
    InPointLoop = false;
    PostLoopEnded = false;
    ClearStepStates();
    ClearPostLoopState();
    SetPostOpPair({0, 1}, {0, 1});
    SetPostFlowHooks({});
    UnloadPostProcessor();
    ResetBuiltinState();
    PostFlowReplayTest::TearDown();
  }
  static FeatStepper::SegParams Quarters() {
    FeatStepper::SegParams s;
    s.max_frac = 0.25;
    return s;
  }
};

TEST_F(FeatureSubSteps, EachSubStepIsTheCurrentPointWithItsPieceAndAnInterpolatedTime) {
  InstallSubStepper(MakeFeatStepper(GetStepState(17).feat.feature, Quarters()));
  EXPECT_TRUE(InPointLoop);
  EXPECT_TRUE(HasSubStepper());
  // The loop starts from the previous feature's machine carrying the current element.
  EXPECT_EQ(GetStepState(19).time, 10);
  EXPECT_EQ(GetStepState(19).feat.feature.end().x, 2.0);

  const double times[] = {12.5, 15, 17.5};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      ASSERT_TRUE(NextFeatureSubStep());
      EXPECT_EQ(GetStepState(19).time, times[i - 1]);  // the last point became the previous one
    }
    const AxisStateRecord& s = GetStepState(20);
    EXPECT_DOUBLE_EQ(s.time, times[i]);
    EXPECT_EQ(int32_t(s.feat.feature.type), int32_t(kFeatLine));
    EXPECT_NEAR(s.feat.feature.start().x, 0.5 * i, 1e-12);
    EXPECT_NEAR(s.feat.feature.end().x, 0.5 * (i + 1), 1e-12);
    const TPt3d centre = ToolCenterInPart(20);
    EXPECT_NEAR(centre.x, 0.5 * (i + 1), 1e-9);
    EXPECT_NEAR(centre.y, 0, 1e-9);
    EXPECT_NEAR(centre.z, -0.1, 1e-9);
  }
  // The last sub-step is the feature's end, which is state 17 itself: not written.
  EXPECT_FALSE(NextFeatureSubStep());
  EXPECT_FALSE(InPointLoop);
  EXPECT_FALSE(HasSubStepper());
  EXPECT_DOUBLE_EQ(GetStepState(20).time, 17.5);
  EXPECT_FALSE(NextFeatureSubStep());  // nothing left to step
}

TEST_F(FeatureSubSteps, ABrokenLoopReleasesTheStepperWithoutWritingAPoint) {
  InstallSubStepper(MakeFeatStepper(GetStepState(17).feat.feature, Quarters()));
  PostLoopEnded = true;
  EXPECT_FALSE(NextFeatureSubStep());
  EXPECT_FALSE(InPointLoop);
  EXPECT_FALSE(HasSubStepper());
  EXPECT_DOUBLE_EQ(GetStepState(20).time, 12.5);
  EXPECT_NEAR(ToolCenterInPart(20).x, 0.5, 1e-9);
}

TEST_F(FeatureSubSteps, TheFeatureStepperStartsFromThePreviousFeatureInMachineContext) {
  // Limited by length: 2 long in steps of at most 0.6 gives four sub-steps of 0.5.
  FeatStepper::SegParams options;
  options.max_step = 0.6;
  StartFeatureSubSteps(options);
  std::vector<double> xs;
  do {
    xs.push_back(ToolCenterInPart(20).x);
    EXPECT_NEAR(ToolCenterInPart(20).y, 0, 1e-9);
  } while (NextFeatureSubStep());
  ASSERT_EQ(xs.size(), 3u);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 0.5 * double(i + 1), 1e-9);

  // A record without an element gives no stepper: the loop has nothing to step.
  StepFeatureRecord none;
  EXPECT_EQ(MakeFeatureStepper(options, none, GetStepState(16).axisValues, GetStepState(16).interp), nullptr);
}

// The fraction loop over a semicircle of radius 10: a step fraction of 1 is the chordal limit
// of each piece, so the arc is cut into n = ceil(180 / (2 acos(1 - 1 / 10))) = 4 equal pieces,
// the last ending at the arc's end. A fraction below 1 steps nothing: the body runs once on
// the move itself.
TEST_F(FeatureSubSteps, TheFractionLoopRunsItsBodyOncePerPieceOfTheMove) {
  using namespace builtin_test;
  AxisStateRecord cur = GetStepState(17);
  cur.feat.feature = elemfix::ArcAbout({10, 0, -0.1}, {-10, 0, -0.1}, {0, 0, -0.1}, 1);
  SetStepState(17, cur);
  constexpr int32_t kVisit = 120;  // a command number without a row of its own
  SetCommandBuiltin(kVisit, &SeePiece);
  auto& def = *Korvanex::PostEngine::PostFormPtr();
  def.literals = {"1", "0.5"};
  const double kDeg = 3.14159265358979323846 / 180.0;
  struct Case {
    int32_t literal;
    std::vector<double> endAngles;  // degrees; empty: the body runs once, nothing stepped
  };
  const Case cases[] = {{1, {45, 90, 135, 180}}, {2, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    g_pieces.clear();
    def.code[0] = ProgSub{0, "Root", 0, {}, {Cmd(534), Lit(c.literal), Cmd(532), Cmd(kVisit), Cmd(533)}};
    StartRootSegment();
    bPostDone = false;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone);
    ClearCallStack();
    if (c.endAngles.empty()) {
      ASSERT_EQ(g_pieces.size(), 1u);
      EXPECT_FALSE(g_pieces[0].stepping);
      // Without a stepper both ends hold.
      EXPECT_TRUE(g_pieces[0].atStart);
      EXPECT_TRUE(g_pieces[0].atEnd);
    } else {
      ASSERT_EQ(g_pieces.size(), c.endAngles.size());
      for (size_t i = 0; i < g_pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(g_pieces[i].stepping);
        EXPECT_NEAR(g_pieces[i].end.x, 10 * std::cos(c.endAngles[i] * kDeg), 1e-9);
        EXPECT_NEAR(g_pieces[i].end.y, 10 * std::sin(c.endAngles[i] * kDeg), 1e-9);
        EXPECT_EQ(g_pieces[i].atStart, i == 0);
        EXPECT_EQ(g_pieces[i].atEnd, i + 1 == g_pieces.size());
      }
    }
    EXPECT_FALSE(InPointLoop);
    EXPECT_EQ(InstalledAxisStateStepper(), nullptr);
    // The pieces are cut from the move, which stays whole.
    EXPECT_NEAR(GetStepState(17).feat.feature.end().x, -10, 1e-9);
    EXPECT_EQ(LoopStackDepth(), 0);
  }
  SetCommandBuiltin(kVisit, nullptr);
}

// The quadrant loop over arcs of radius 10 about the origin at Z -0.1, in the shipped post's
// formats (4 decimals): the body runs once per piece, each piece ending at a quadrant point of
// the arc and the last at its end; a quadrant point whose piece would write nothing is dropped.
// The pieces' ends are checked against the circle's points at the expected angles.
TEST_F(FeatureSubSteps, TheQuadrantLoopCutsAnArcAtItsQuadrantPoints) {
  using namespace builtin_test;
  constexpr int32_t kVisit = 120;
  SetCommandBuiltin(kVisit, &SeePiece);
  auto& def = *Korvanex::PostEngine::PostFormPtr();
  const double kDeg = 3.14159265358979323846 / 180.0;
  auto At = [&](double deg) { return TPt3d{10 * std::cos(deg * kDeg), 10 * std::sin(deg * kDeg), -0.1}; };
  struct Case {
    const char* what;
    double from, to;  // degrees, counter-clockwise
    bool on;          // quadrant stepping
    bool polar;       // the move's polar flag
    std::vector<double> ends;  // of the pieces; empty: one pass over the move, nothing stepped
  };
  const Case cases[] = {
      {"10 to 200", 10, 200, true, false, {90, 180, 200}},
      {"a quarter", 0, 90, true, false, {}},
      {"stepping off", 10, 200, false, false, {}},
      // 180 lies 1e-5 degrees (2e-6 along Y) before the end; 0 as far after the start.
      {"near the end", 10, 180.00001, true, false, {90, 180.00001}},
      {"near the start", -0.00001, 100, true, false, {90, 100}},
      // A polar move: four equal pieces of a full turn, whatever its quadrant points.
      {"polar circle", 30, 390, true, true, {120, 210, 300, 390}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFeature arc = elemfix::ArcAbout(At(c.from), At(c.to), {0, 0, -0.1}, 1);
    BuildStepStateFromFeature(arc, 16, true);
    BuildStepStateFromFeature(arc, 17, false);
    AxisStateRecord cur = GetStepState(17);
    cur.feat.flags[2] = c.polar ? 1 : 0;
    SetStepState(17, cur);
    g_pieces.clear();
    std::vector<ProgCommand> program = {Cmd(395), Cmd(kVisit), Cmd(396)};
    program.insert(program.begin(), Cmd(c.on ? 432 : 433));
    def.code[0] = ProgSub{0, "Root", 0, {}, program};
    StartRootSegment();
    bPostDone = false;
    for (int32_t steps = 0; !bPostDone && steps < 100; ++steps) ProcessFile();
    ASSERT_TRUE(bPostDone);
    ClearCallStack();
    if (c.ends.empty()) {
      ASSERT_EQ(g_pieces.size(), 1u);
      EXPECT_FALSE(g_pieces[0].stepping);
    } else {
      ASSERT_EQ(g_pieces.size(), c.ends.size());
      for (size_t i = 0; i < g_pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(g_pieces[i].stepping);
        const TPt3d want = At(c.ends[i]);
        EXPECT_NEAR(g_pieces[i].end.x, want.x, 1e-9);
        EXPECT_NEAR(g_pieces[i].end.y, want.y, 1e-9);
      }
    }
    EXPECT_FALSE(InPointLoop);
    EXPECT_EQ(InstalledAxisStateStepper(), nullptr);
    EXPECT_EQ(LoopStackDepth(), 0);
  }
  SetCommandBuiltin(kVisit, nullptr);
}

// The quadrant points inside an arc, as parameters along it, against the angles they lie at.
TEST(QuadrantParams, AreTheQuadrantDirectionsStrictlyInsideTheArc) {
  const double kDeg = 3.14159265358979323846 / 180.0;
  auto At = [&](double deg) { return TPt3d{5 + 2 * std::cos(deg * kDeg), 2 * std::sin(deg * kDeg), 0}; };
  struct Case {
    double from, to;
    bool ccw;
    std::vector<double> params;
  };
  const Case cases[] = {
      {10, 200, true, {80.0 / 190, 170.0 / 190}},
      {0, 90, true, {}},                             // both ends are quadrant points: none inside
      {200, 10, false, {20.0 / 190, 110.0 / 190}},   // clockwise: 180 first, then 90
      {45, 405, true, {45.0 / 360, 135.0 / 360, 225.0 / 360, 315.0 / 360}},  // a full turn
      {0, 360, true, {0.25, 0.5, 0.75}},             // a full turn from a quadrant point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const CFeature arc = elemfix::ArcAbout(At(c.from), At(c.to), {5, 0, 0}, c.ccw ? 1 : 0);
    const std::vector<double> got = ArcQuadrantParams(arc);
    ASSERT_EQ(got.size(), c.params.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.params[i], 1e-9) << i;
  }
  // Not an arc: no quadrant points.
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({1, 1, 0});
  EXPECT_TRUE(ArcQuadrantParams(line).empty());
}

// The slot goes with the stepper states it cuts (a run's set-up and end empty them).
TEST_F(FeatureSubSteps, EmptyingTheStepperStatesReleasesTheAxisStateStepper) {
  InstallAxisStateStepper(MakeFeatStepper(GetStepState(17).feat.feature, Quarters()));
  ASSERT_NE(InstalledAxisStateStepper(), nullptr);
  ClearStepStates();
  EXPECT_EQ(InstalledAxisStateStepper(), nullptr);
  EXPECT_FALSE(InPointLoop);
  EXPECT_FALSE(StepAxisStateStepper());
}

}  // namespace
