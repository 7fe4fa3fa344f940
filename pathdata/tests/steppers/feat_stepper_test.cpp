#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/rot_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pathdata/elements/feature_geom.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/tests/cs_env.h"
#include "pathdata/tests/curve_reference.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace steptest;

namespace {

class StepperServicesGuard : public ::testing::Test {
 protected:
  void SetUp() override { SetStepperServices(StepperServices{}); }
  void TearDown() override { SetStepperServices(StepperServices{}); }
};

using FeatStepperTest = StepperServicesGuard;

// ---- Step fractions of the line stepper ----

struct LineCase {
  double length, max_step, max_frac;
  double frac;
  int steps;
};

TEST_F(FeatStepperTest, LineStepCountsAndExactEnd) {
  const LineCase cases[] = {
      {10, 3, 0, 0.25, 4},          // ceil(10 / 3) = 4
      {2, 3, 0, 1, 1},              // shorter than max_step: one step
      {10, 0, 0.3, 0.3, 4},         // 0.3, 0.6, 0.9, 1
      {10, 0, 0.00001, 3.125e-5, 32000},  // raised to the 32,000-step floor
      {10, 2.5, 0.5, 0.25, 4},      // the smaller limit wins
      {0, 3, 0, 1, 1},              // a zero-length line
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " max_step " << c.max_step << " max_frac " << c.max_frac);
    const TPt3d a{1, 2, 3}, b{1 + c.length * 0.6, 2 + c.length * 0.8, 3};
    FeatStepper::SegParams s;
    s.max_step = c.max_step;
    s.max_frac = c.max_frac;
    LineFeatStepper st(trLineGeo{a, b}, s);
    EXPECT_DOUBLE_EQ(st.frac(), c.frac);
    const auto steps = Walk(st);
    ASSERT_EQ(int(steps.size()), c.steps);
    EXPECT_EQ(steps.front().p0, a);
    EXPECT_EQ(steps.back().p1, b);  // exactly, not within rounding
    EXPECT_EQ(steps.back().t1, 1.0);
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].p0, steps[i - 1].p1);
      EXPECT_EQ(steps[i].t0, steps[i - 1].t1);
    }
    // Every point lies on the segment at its parameter.
    for (const Step& s2 : steps) ExpectPt(s2.p1, a + (b - a) * s2.t1, 1e-9);
  }
}

TEST_F(FeatStepperTest, AtEndStaysAndResetStartsOver) {
  FeatStepper::SegParams s;
  s.max_step = 3;
  LineFeatStepper st(trLineGeo{{0, 0, 0}, {10, 0, 0}}, s);
  const auto first = Walk(st);
  ASSERT_TRUE(st.at_end());
  st.next();
  EXPECT_TRUE(st.at_end());
  EXPECT_EQ(st.start_pos(), (TPt3d{10, 0, 0}));
  st.reset();
  EXPECT_FALSE(st.at_end());
  EXPECT_EQ(st.start_value(), 0.0);
  EXPECT_EQ(Walk(st).size(), first.size());
}

// ---- Circles ----

TEST_F(FeatStepperTest, CircleStepsStayOnTheArcWithinTolerance) {
  struct Case {
    trCircleGeo g;
    double tol;
  };
  const Case cases[] = {
      {Circle({1, 1, 0}, 5, 0, 90, 1), 0.01},
      {Circle({1, 1, 0}, 5, 90, 0, 0), 0.01},   // clockwise
      {Circle({0, 0, 0}, 2, 30, 30, 1), 0.001},  // full circle
      {Circle({0, 0, 0}, 0.5, 0, 180, 1), 1.0},  // tolerance above the radius: one step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir " << c.g.direction << " r " << c.g.radius);
    FeatStepper::SegParams s;
    s.tol = c.tol;
    CircleFeatStepper st(c.g, s);
    const auto steps = Walk(st);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().p1, c.g.end);
    const Geom::Arc2D arc(c.g);
    for (const Step& p : steps) {
      EXPECT_NEAR(Dist(p.p1, c.g.centre), c.g.radius, 1e-9);
      ExpectPt(p.p1, arc.eval(p.t1), 1e-9);
      // The middle of the arc between the ends stays within the tolerance of the chord.
      const TPt3d m = arc.eval(0.5 * (p.t0 + p.t1));
      EXPECT_LE(Dist(m, (p.p0 + p.p1) * 0.5), c.tol + 1e-9);
    }
    if (c.tol >= c.g.radius) EXPECT_EQ(steps.size(), 1u);
  }
}

TEST_F(FeatStepperTest, ClockwiseCircleTurnsNegativeAndHelixRisesEvenly) {
  FeatStepper::SegParams s;
  s.max_frac = 0.25;
  // Clockwise from (5, 0) about the origin: the first step goes below the x axis.
  CircleFeatStepper cw(Circle({0, 0, 0}, 5, 0, 270, 0), s);
  EXPECT_LT(cw.end_pos().y, 0);
  // A counter-clockwise helix from z 0 to z 4 over a full turn rises 1 per step.
  CircleFeatStepper helix(Circle({0, 0, 0}, 5, 0, 0, 1, 0, 4), s);
  const auto steps = Walk(helix);
  ASSERT_EQ(steps.size(), 4u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(steps[i].p1.z - steps[i].p0.z, 1.0, 1e-12);
  EXPECT_EQ(steps.back().p1, (TPt3d{5, 0, 4}));
}

// ---- 3-D arcs ----

TEST_F(FeatStepperTest, Arc3DStepsLieOnTheArcAndEndExactly) {
  Geom::Arc3D_POD d;
  d.cp = {1, 2, 3};
  TPt3d axis{1, 1, 1};
  axis.normalize();
  d.axis = axis;
  d.rvec = Cross(axis, TPt3d{0, 0, 1});
  d.rvec.normalize(4.0);
  d.angle = 250;
  d.dstep = 1.5;
  const Geom::Arc3D arc(d);
  FeatStepper::SegParams s;
  s.tol = 0.002;
  Arc3DFeatStepper st(arc, s);
  const auto steps = Walk(st);
  EXPECT_EQ(int(steps.size()), arc.seg_count(0.002));
  EXPECT_EQ(steps.back().p1, arc.ep());
  for (const Step& p : steps) ExpectPt(p.p1, arc.eval(p.t1), 1e-9);
  // A given end point replaces the arc's own.
  const TPt3d moved = arc.ep() + TPt3d{0, 0, 1e-4};
  Arc3DFeatStepper st2(arc, &moved, s);
  EXPECT_EQ(Walk(st2).back().p1, moved);
}

// ---- Splines ----

Geom::Spline CubicS() {
  CFeature f;
  f.set_type(kFeatCubic);
  f.set_start({0, 0, 0});
  f.set_end({10, 0, 0});
  FeatCubic& c = f.u.std_feat.feat_type.acubic;
  c.d1[0] = 3; c.d1[1] = 6; c.d1[2] = 0;
  c.d2[0] = -3; c.d2[1] = -6; c.d2[2] = 1;
  Geom::Spline s;
  EXPECT_TRUE(f.to_spline(s, false));
  return s;
}

TEST_F(FeatStepperTest, SplineWithoutToleranceIsOneStep) {
  const Geom::Spline s = CubicS();
  SplineFeatStepper st(s, FeatStepper::SegParams{});
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].p0, s.sp());
  EXPECT_EQ(steps[0].p1, s.ep());
}

TEST_F(FeatStepperTest, SplineThatCannotBeEvaluatedIsOneChord) {
  // Knots that do not fit the control points: the stepper steps from the first to the last
  // control point and reads nothing outside the arrays.
  Geom::Spline s = CubicS();
  s.resize_ctrl(3);
  ASSERT_FALSE(s.evaluable());
  FeatStepper::SegParams p;
  p.tol = 1e-6;
  SplineFeatStepper st(s, p);
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].p1, s.ep());
}

TEST_F(FeatStepperTest, SplineStepsKeepTheChordWithinTolerance) {
  const Geom::Spline s = CubicS();  // an S shape: its middle lies on the overall chord
  for (double tol : {0.1, 0.01, 0.001}) {
    FeatStepper::SegParams p;
    p.tol = tol;
    SplineFeatStepper st(s, p);
    const auto steps = Walk(st);
    ASSERT_GT(steps.size(), 2u);
    EXPECT_EQ(steps.back().p1, s.ep());
    for (const Step& k : steps) {
      TPt3d on;
      ASSERT_TRUE(s.try_eval(k.t1, on));
      ExpectPt(k.p1, on, 1e-12);
      for (double f : {0.25, 0.5, 0.75}) {
        TPt3d m;
        s.try_eval(k.t0 + f * (k.t1 - k.t0), m);
        const TPt3d c = k.p0 + (k.p1 - k.p0) * f;
        EXPECT_LE(Dist(m, c), tol * 1.5) << "tol " << tol;
      }
    }
  }
}

// The stepper's chords lie within its tolerance of the curve between their parameters: random
// splines at random tolerances against the curve sampled in long double along each chord, the
// cubic whose worst chord once strayed 2.5 times the tolerance among them.
TEST_F(FeatStepperTest, SplineSampleChordsStayWithinTheToleranceOnRandomSplines) {
  struct Case {
    Geom::Spline s;
    double tol;
  };
  std::vector<Case> cases = {
      {curvetest::Make(3, {{0, 3}, {1, 3}},
                       {{1, 0, 0, 1}, {3, -4, 0, 1}, {0, 4, 0, 1}, {-5, -2, 0, 1}}),
       0.01}};
  std::mt19937 rng(75005);
  std::uniform_real_distribution<double> lt(std::log(1e-3), std::log(0.3));
  for (int i = 0; i < 160; ++i) {
    Geom::Spline s = curveref::RandomSpline(rng, 2 + i % 2, 1 + i % 3, i % 3 == 0, i % 2 == 0,
                                            i % 4 == 0);
    // Uneven knots: a chord of the stepper may then cross a span joint.
    if (s.k_count() > 2) s.knot(1).value = 0.3;
    cases.push_back({s, std::exp(lt(rng))});
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    const auto samples = SplineSamplesWithinTol(k.s, k.tol);
    ASSERT_GE(samples.size(), 2u);
    for (size_t j = 1; j < samples.size(); ++j)
      ASSERT_LE(curveref::ChordStray(k.s, samples[j - 1].t, samples[j].t, samples[j - 1].pt,
                                     samples[j].pt),
                k.tol + 1e-9)
          << "case " << i << " chord " << j;
  }
}

// ---- Machine points ----

TEST_F(FeatStepperTest, OperationZeroHasIdentityFramesAndMachinePoints) {
  FeatStepper::SegParams s;
  s.max_frac = 0.5;
  LineFeatStepper st(trLineGeo{{1, 2, 3}, {5, 6, 7}}, s);
  EXPECT_TRUE(st.is_three_axis());
  EXPECT_TRUE(EqualMatrix(st.machine_matrix(), trMatrix{}));
  ExpectPt(st.start_axis(), {0, 0, 1});
  const ProgAxisPos p = st.end_point();
  ExpectPt(p.pos, st.end_pos(), 0);
  EXPECT_EQ(p.rot, (TPt3d{}));
  EXPECT_EQ(p.state, nullptr);
  EXPECT_TRUE(st.start_frame()->cls & kMatTranslate);
}

TEST_F(FeatStepperTest, MachinePointsAreCachedAndCarriedToTheNextStep) {
  FeatStepper::SegParams s;
  s.max_frac = 0.25;
  LineFeatStepper st(trLineGeo{{0, 0, 0}, {8, 0, 0}}, s);
  const ProgAxisPos a = st.start_point();
  const ProgAxisPos b = st.start_point();
  EXPECT_EQ(a.pos, b.pos);
  EXPECT_EQ(st.eval_count(), 1);
  const ProgAxisPos e = st.end_point();
  st.next();
  const ProgAxisPos s2 = st.start_point();
  EXPECT_EQ(s2.pos, e.pos);
  EXPECT_EQ(st.eval_count(), 2);  // the end of step 1 was reused as the start of step 2
  st.end_point();
  EXPECT_EQ(st.eval_count(), 3);
  st.reset();
  st.start_point();
  EXPECT_EQ(st.eval_count(), 4);  // reset invalidates the caches
}

TEST_F(FeatStepperTest, OperationContextUsesTheMachineMatrixAndAngles) {
  StepperServices svc;
  svc.GetOpCSList = [](int16_t) { return std::vector<int16_t>{0}; };
  svc.GetOpBaseCSList = [](int16_t) { return std::vector<int16_t>{0}; };
  svc.MachRotSetFromCS = [](MachRot& r, int16_t, const trRotHint&, bool) { r.angles[0] = {0, 30, 0}; };
  svc.MachRotUpdateMatrix = [](MachRot&, int index, trMatrix& out) {
    if (index == 2) TranslationMatrix(out, {100, 0, -50});
  };
  SetStepperServices(svc);
  C3AxisFeatStepper::Params p;
  p.base.op.op = 3;
  LineFeatStepper st(trLineGeo{{1, 2, 3}, {4, 5, 6}}, FeatStepper::SegParams{}, p);
  EXPECT_TRUE(EqualMatrix(*st.start_frame(), [] {
    trMatrix m;
    TranslationMatrix(m, {1, 2, 3});
    return m;
  }()));
  const ProgAxisPos e = st.end_point();
  ExpectPt(e.pos, {104, 5, -44});
  EXPECT_EQ(e.rot, (TPt3d{0, 30, 0}));
}

TEST_F(FeatStepperTest, MachinePointArithmeticKeepsTheLeftState) {
  ProgAxisPos p({1, 2, 3}, {10, 20, 30});
  p.state = std::make_unique<SystemAxisState>();
  p.state->v[0] = 7;
  ProgAxisPos q({3, 2, 1}, {30, 20, 10});
  ProgAxisPos c(p);
  ASSERT_NE(c.state, nullptr);
  EXPECT_NE(c.state.get(), p.state.get());  // its own copy
  c.state->v[0] = 8;
  EXPECT_EQ(p.state->v[0], 7);
  c = c;  // self-assignment keeps the block
  ASSERT_NE(c.state, nullptr);
  EXPECT_EQ(c.state->v[0], 8);
  const ProgAxisPos i0 = Interpolate(p, q, 0), i1 = Interpolate(p, q, 1), h = Interpolate(q, p, 0.5);
  EXPECT_EQ(i0.pos, p.pos);
  EXPECT_EQ(i1.pos, q.pos);
  EXPECT_EQ(i1.rot, q.rot);
  ASSERT_NE(i1.state, nullptr);
  EXPECT_EQ(i1.state->v[0], 7);
  EXPECT_EQ(h.state, nullptr);  // q has none
  EXPECT_EQ((q - p).pos, (TPt3d{2, 0, -2}));
  EXPECT_EQ((p + q).rot, (TPt3d{40, 40, 40}));
  EXPECT_EQ((p * 2).pos, (TPt3d{2, 4, 6}));
}

TEST_F(FeatStepperTest, CloneWalksIndependently) {
  FeatStepper::SegParams s;
  s.max_frac = 0.1;
  auto st = MakeFeatStepper(LineFeature({0, 0, 0}, {10, 0, 0}), s);
  ASSERT_TRUE(st);
  st->next();
  st->next();
  std::unique_ptr<FeatStepper> c(st->clone());
  EXPECT_EQ(c->start_value(), st->start_value());
  EXPECT_EQ(Walk(*c).size(), 8u);
  EXPECT_NEAR(st->start_value(), 0.2, 1e-12);
  EXPECT_EQ(Walk(*st).size(), 8u);
}

// ---- Factories ----

TEST_F(FeatStepperTest, FactoryChoosesTheStepperByType) {
  FeatStepper::SegParams s;
  s.tol = 0.01;
  auto line = MakeFeatStepper(LineFeature({0, 0, 0}, {1, 0, 0}, kFeatThread), s);
  EXPECT_NE(dynamic_cast<LineFeatStepper*>(line.get()), nullptr);
  auto circ = MakeFeatStepper(CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1), kFeatArcThread), s);
  EXPECT_NE(dynamic_cast<CircleFeatStepper*>(circ.get()), nullptr);
  CFeature arc;
  arc.set_geom(Geom::Arc3D{});
  EXPECT_NE(dynamic_cast<Arc3DFeatStepper*>(MakeFeatStepper(arc, s).get()), nullptr);
  Geom::Spiral_POD sp;
  sp.radius0 = 1;
  sp.end_angle = 720;
  CFeature spiral;
  spiral.set_geom(Geom::Spiral(sp));
  EXPECT_NE(dynamic_cast<SpiralFeatStepper*>(MakeFeatStepper(spiral, s).get()), nullptr);
  CFeature cubic;
  cubic.set_type(kFeatCubic);
  cubic.set_end({1, 1, 0});
  EXPECT_NE(dynamic_cast<SplineFeatStepper*>(MakeFeatStepper(cubic, s).get()), nullptr);
  CFeature abc;
  abc.set_type(kFeatLineABC);
  EXPECT_NE(dynamic_cast<ABCFeatStepper*>(MakeFeatStepper(abc, s).get()), nullptr);
  // Moves with tool axes get the tool-axis stepper; kinds without a curve get none.
  for (int32_t t : {kFeatLineIJK, kFeatRapidIJK}) {
    CFeature f = LineFeature({0, 0, 0}, {1, 0, 0}, t);
    EXPECT_NE(dynamic_cast<IJKFeatStepper*>(MakeFeatStepper(f, s).get()), nullptr) << "type " << t;
  }
  CFeature arcIJK;
  arcIJK.set_geom(Geom::ArcIJK());
  EXPECT_NE(dynamic_cast<IJKFeatStepper*>(MakeFeatStepper(arcIJK, s).get()), nullptr);
  for (int32_t t : {kFeatCTool, kFeatDwell, kFeatNothing}) {
    CFeature f;
    f.set_type(t);
    EXPECT_FALSE(MakeFeatStepper(f, s)) << "type " << t;
  }
  // A damaged tool-axis curve block: no stepper either.
  arcIJK.alloc_custom(20, nullptr);
  EXPECT_FALSE(MakeFeatStepper(arcIJK, s));
  // A damaged arc block gives no stepper rather than garbage steps.
  arc.alloc_custom(20, nullptr);
  EXPECT_FALSE(MakeFeatStepper(arc, s));
}

TEST_F(FeatStepperTest, DrawingArcSegmentsFollowTheTable) {
  // Radius 0.8 falls in the row of 30 segments per turn: a quarter circle gets 8 steps.
  auto q = MakeArcStepper(Circle({0, 0, 0}, 0.8, 0, 90, 1), nullptr, 0);
  EXPECT_EQ(Walk(*q).size(), 8u);
  // Above every limit the chordal rule applies: radius 20 uses 0.021.
  const trCircleGeo big = Circle({0, 0, 0}, 20, 0, 180, 1);
  auto b = MakeArcStepper(big, nullptr, 0);
  EXPECT_EQ(int(Walk(*b).size()), Geom::Arc2D(big).seg_count(0.021));
  // A table of one row.
  const ArcSegRow row[] = {{100.0, 8}};
  EXPECT_EQ(Walk(*MakeArcStepper(big, row, 1)).size(), 4u);
  Geom::Arc3D a3;
  EXPECT_EQ(Walk(*MakeArc3DStepper(a3, row, 1)).size(), 8u);
}

}  // namespace

namespace {

TEST_F(FeatStepperTest, MachineFactoryChoosesByTypeAndMarks) {
  FeatStepper::SegParams s;
  s.max_frac = 0.5;
  const trRotHint hint;
  PIFeature pi;
  pi.feat = LineFeature({0, 0, 0}, {1, 0, 0});
  EXPECT_NE(dynamic_cast<LineFeatStepper*>(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint).get()), nullptr);
  pi.wrapped = true;
  EXPECT_NE(dynamic_cast<WrapFeatStepper*>(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint).get()), nullptr);
  pi.polar = true;
  EXPECT_NE(dynamic_cast<PolarFeatStepper*>(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint).get()), nullptr);
  pi.feat.set_type(kFeatRapidABC);
  EXPECT_NE(dynamic_cast<ABCFeatStepper*>(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint).get()), nullptr);
  // A tool-axis move gets the tool-axis stepper, marks or not.
  pi.feat = LineFeature({0, 0, 0}, {1, 0, 0}, kFeatLineIJK);
  EXPECT_NE(dynamic_cast<IJKFeatStepper*>(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint).get()), nullptr);
  // Marks do not apply to kinds that cannot be wrapped: a dwell has no curve, so no stepper.
  pi.feat.set_type(kFeatDwell);
  EXPECT_FALSE(MakeMachFeatStepper(pi, s, nullptr, nullptr, hint));
}

}  // namespace

namespace {

int16_t gBaseCS = 0, gOpCS = 0;

TEST_F(FeatStepperTest, FramesFollowTheOperationCSAndLatheToolsSkipTheAngleSolution) {
  CSEnv env;
  gBaseCS = env.NewCS(trMatrix{}, "base");
  trMatrix m;  // third axis along part X, first along part Y, second along part Z
  m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
  m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
  m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
  ClassifyMatrix(m);
  gOpCS = env.NewCS(m, "turned");
  struct Case {
    int32_t toolType;
    TPt3d angles;
  };
  for (const Case& c : {Case{1, {0, 0, 0}}, Case{2, {0, 0, 30}}}) {
    SCOPED_TRACE(c.toolType);
    static int32_t toolType;
    toolType = c.toolType;
    StepperServices svc;
    svc.GetOpCSList = [](int16_t) { return std::vector<int16_t>{gOpCS}; };
    svc.GetOpBaseCSList = [](int16_t) { return std::vector<int16_t>{gBaseCS}; };
    svc.GetOpTool = [](int16_t) { return int16_t(7); };
    svc.GetToolType = [](int32_t) { return toolType; };
    svc.MachRotSetFromCS = [](MachRot& r, int16_t, const trRotHint&, bool) { r.angles[0] = {0, 0, 30}; };
    SetStepperServices(svc);
    C3AxisFeatStepper::Params p;
    p.base.op.op = 2;
    LineFeatStepper st(trLineGeo{{1, 2, 3}, {4, 5, 6}}, FeatStepper::SegParams{}, p);
    // The base CS's third axis (part Z) seen from the element CS is its second axis.
    ExpectPt(st.start_axis(), {0, 1, 0}, 1e-12);
    EXPECT_EQ(st.machine_angles(), c.angles);
    // Both map the element CS into the part here (the base CS is the part's own frame), the
    // lathe through the CS-to-part matrix, the mill through the CS-to-CS one.
    ExpectPt(st.start_point().pos, {3, 1, 2}, 1e-12);
  }
  SetStepperServices(StepperServices{});
}

}  // namespace
