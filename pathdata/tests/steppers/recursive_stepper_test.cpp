#include "pathdata/steppers/recursive_stepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pathdata/steppers/rotary_wrap.h"
#include "pathdata/tests/cs_env.h"
#include "pathdata/tests/stepper_test_support.h"
#include "pathdata/tests/test_machine.h"

using namespace steptest;

namespace {

TestMachine gMachine;

class RecursiveStepperTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStepperServices(StepperServices{}); }
  void TearDown() override { SetStepperServices(StepperServices{}); }

  // An XYZABC move; flag is the three-axis byte.
  static CFeature ABC(const TPt3d& p0, const TPt3d& a0, const TPt3d& p1, const TPt3d& a1, uint8_t flag = 1,
                      int16_t tool = 5) {
    CFeature f;
    f.set_type(kFeatLineABC);
    f.set_start(p0);
    f.set_end(p1);
    uint8_t* b = f.custom();
    const double d[6] = {a0.x, a0.y, a0.z, a1.x, a1.y, a1.z};
    std::memcpy(b, d, sizeof d);
    const int32_t wp = 1;
    std::memcpy(b + 56, &wp, 4);
    std::memcpy(b + 60, &tool, 2);
    b[62] = flag;
    return f;
  }

  static void UseTestMachine() {
    gMachine = BuildTestMachine();
    StepperServices s;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
      // A fresh tree per stepper: evaluating moves its axes.
      TestMachine m = BuildTestMachine();
      toolNode = tool == 5 ? m.tool : nullptr;
      wpNode = wp == 1 ? m.wp : nullptr;
      return m.root;
    };
    SetStepperServices(s);
  }
};

TEST_F(RecursiveStepperTest, NoLimitsIsOneStep) {
  const CFeature f = ABC({0, 0, 0}, {}, {10, 0, 0}, {0, 45, 0});
  ABCFeatStepper st({FeatStepper::Params{}, f}, FeatStepper::SegParams{});
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].t0, 0.0);
  EXPECT_EQ(steps[0].t1, 1.0);
  EXPECT_FALSE(st.has_tree());
  EXPECT_TRUE(st.is_three_axis());
}

TEST_F(RecursiveStepperTest, MaxFracAloneGivesQuarterSteps) {
  FeatStepper::SegParams s;
  s.max_frac = 0.3;
  ABCFeatStepper st({FeatStepper::Params{}, ABC({0, 0, 0}, {}, {8, 0, 0}, {})}, s);
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(steps[i].t0, 0.25 * double(i));
    EXPECT_EQ(steps[i].t1, 0.25 * double(i + 1));
    ExpectPt(steps[i].p1, {2.0 * double(i + 1), 0, 0}, 1e-12);
  }
  // The end is reported once the start reaches exactly 1.
  EXPECT_TRUE(st.at_end());
  EXPECT_EQ(st.start_value(), 1.0);
  st.next();
  EXPECT_TRUE(st.at_end());
  st.reset();
  EXPECT_EQ(st.end_value(), 0.25);
}

TEST_F(RecursiveStepperTest, RotaryLimitBecomesAFractionLimit) {
  FeatStepper::SegParams s;
  s.max_rot = 10;
  ABCFeatStepper st({FeatStepper::Params{}, ABC({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 90, 0})}, s);
  EXPECT_DOUBLE_EQ(st.held_limits()[5], 1.0 / 9);
  EXPECT_EQ(st.held_limits()[3], 0.0);
  EXPECT_EQ(st.depth_limit(), 15);
  const auto steps = Walk(st);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].t1, 0.0625);
  for (const Step& k : steps) EXPECT_LE(k.t1 - k.t0, 1.0 / 9);
  EXPECT_EQ(steps.back().t1, 1.0);
  // Together with a smaller fraction limit the smaller one holds.
  s.max_frac = 0.05;
  ABCFeatStepper st2({FeatStepper::Params{}, ABC({0, 0, 0}, {}, {0, 0, 0}, {0, 90, 0})}, s);
  EXPECT_DOUBLE_EQ(st2.held_limits()[5], 0.05);
  EXPECT_DOUBLE_EQ(AxisStepFraction({5, -40, 20}, 10), 0.25);
}

TEST_F(RecursiveStepperTest, ABCMoveThroughTheMachineStaysWithinTolerance) {
  UseTestMachine();
  FeatStepper::SegParams s;
  s.tol = 0.01;
  // The tool stands still at (10, 0, 0) of the unturned work piece while the table turns 90
  // degrees: in the work piece the tool draws a quarter circle of radius 10 about the table axis.
  ABCFeatStepper st({FeatStepper::Params{}, ABC({10, 0, 0}, {}, {10, 0, 0}, {0, 90, 0})}, s);
  EXPECT_TRUE(st.has_tree());
  const auto steps = Walk(st);
  ASSERT_GT(steps.size(), 4u);
  for (const Step& k : steps) {
    const double b0 = 90 * k.t0, b1 = 90 * k.t1;
    ExpectPt(k.p1, ToolInWorkpiece(10, 0, 10, b1), 1e-9);
    const TPt3d mid = ToolInWorkpiece(10, 0, 10, 0.5 * (b0 + b1));
    EXPECT_LE(Dist(mid, (k.p0 + k.p1) * 0.5), s.tol + 1e-12);
  }
  ExpectPt(steps.back().p1, ToolInWorkpiece(10, 0, 10, 90), 1e-12);
  // The frames carry the tool axis turned by the table.
  st.reset();
  while (!st.at_end() && st.end_value() < 1.0) st.next();
  TPt3d axis = ToolInWorkpiece(0, 0, 11, 90) - ToolInWorkpiece(0, 0, 10, 90);
  ExpectPt(st.end_axis(), axis, 1e-12);
  // Machine points are the interpolated machine values.
  const ProgAxisPos e = st.end_point();
  ExpectPt(e.pos, {10, 0, 0}, 1e-12);
  ExpectPt(e.rot, {0, 90, 0}, 1e-12);
}

TEST_F(RecursiveStepperTest, ToolOffsetIsAddedToMachinePointsAndRemovedWhenHandedOut) {
  UseTestMachine();
  // Not three-axis: the machine points carry the tool's offset to its turret group, which stands
  // 10 above the tool.
  ABCFeatStepper st({FeatStepper::Params{}, ABC({0, 0, 0}, {}, {5, 0, 0}, {}, 0)}, FeatStepper::SegParams{});
  EXPECT_FALSE(st.is_three_axis());
  FeatStepper::Pos at0;
  ExpectPt(st.eval(at0).pos, {0, 0, 10}, 1e-12);  // the machine point is the turret group's
  ExpectPt(st.start_point().pos, {0, 0, 0}, 1e-12);  // handed out without it
  ExpectPt(st.start_pos(), {0, 0, 0}, 1e-12);  // and the element point is the move's own
}

TEST_F(RecursiveStepperTest, DepthLimitAcceptsAStepThatStillFails) {
  UseTestMachine();
  FeatStepper::SegParams s;
  s.tol = 1e-9;  // far below what 15 halvings of a right angle can reach
  ABCFeatStepper st({FeatStepper::Params{}, ABC({10, 0, 0}, {}, {10, 0, 0}, {0, 90, 0})}, s);
  size_t most = 0;
  int n = 0;
  while (!st.at_end() && n < 200000) {
    most = std::max(most, st.pending_count());
    st.next();
    ++n;
  }
  EXPECT_TRUE(st.at_end());
  EXPECT_LE(most, 16u);
}

// ---- Spirals ----

TEST_F(RecursiveStepperTest, SpiralStepsStayOnTheSpiralWithinTolerance) {
  Geom::Spiral_POD d;
  d.centre = {1, 2, 3};
  d.radius0 = 2;
  d.radius_per_turn = 1;
  d.rise_per_turn = -0.5;
  d.start_angle = 0;
  d.end_angle = 900;
  const Geom::Spiral sp(d);
  FeatStepper::SegParams s;
  s.tol = 0.005;
  SpiralFeatStepper st(sp, s);
  EXPECT_DOUBLE_EQ(st.held_limits()[5], 360.0 / 900);
  const auto steps = Walk(st);
  ASSERT_GT(steps.size(), 10u);
  for (const Step& k : steps) {
    ExpectPt(k.p1, sp.eval(k.t1), 1e-12);
    EXPECT_LE(Dist(sp.eval(0.5 * (k.t0 + k.t1)), (k.p0 + k.p1) * 0.5), s.tol + 1e-12);
  }
  ExpectPt(steps.back().p1, sp.ep(), 1e-12);
  // Machine points of the three-axis base: the element point at operation 0.
  st.reset();
  ExpectPt(st.end_point().pos, st.end_pos(), 0);
  // The second tolerance folds into the first.
  s.tol = 0;
  s.tol2 = 0.005;
  SpiralFeatStepper st2(sp, s);
  EXPECT_EQ(Walk(st2).size(), steps.size());
  // No limits: one step.
  SpiralFeatStepper one(sp, FeatStepper::SegParams{});
  EXPECT_EQ(Walk(one).size(), 1u);
}

// ---- Wrapped moves ----

int16_t gAxisCS = 0;

class WrapStepperTest : public RecursiveStepperTest {
 protected:
  void SetUp() override {
    RecursiveStepperTest::SetUp();
    env = std::make_unique<CSEnv>();
    gAxisCS = env->NewCS(trMatrix{}, "axis");
    trMatrix m;  // third axis along part X, first along part Y, second along part Z
    m.m[0][0] = 0; m.m[1][0] = 1; m.m[2][0] = 0;
    m.m[0][1] = 0; m.m[1][1] = 0; m.m[2][1] = 1;
    m.m[0][2] = 1; m.m[1][2] = 0; m.m[2][2] = 0;
    ClassifyMatrix(m);
    flat = env->NewCS(m, "flat");
    StepperServices s;
    s.GetWPAxisCS = [](int32_t) { return gAxisCS; };
    SetStepperServices(s);
  }
  void TearDown() override {
    env.reset();
    RecursiveStepperTest::TearDown();
  }

  std::unique_ptr<CSEnv> env;
  int16_t flat = 0;
};

TEST_F(WrapStepperTest, WrappedLineStaysOnTheCylinder) {
  // Across 2 pi at depth 2 is half a turn; the line also climbs 1 along the axis.
  const CFeature f = LineFeature({0, 0, 2}, {2 * kPi, 1, 2});
  FeatStepper::Params p;
  p.cs = flat;
  FeatStepper::SegParams s;
  s.tol = 0.001;
  WrapFeatStepper st({p, f, flat, 0}, s);
  EXPECT_EQ(st.held_limits()[5], 1.0);
  const auto steps = Walk(st);
  ASSERT_GT(steps.size(), 8u);
  for (const Step& k : steps) {
    // In flat's coordinates the distance from the rotary axis is hypot(x, z).
    EXPECT_NEAR(std::hypot(k.p1.x, k.p1.z), 2, 1e-9);
    TPt3d mid = f.point_at(0.5 * (k.t0 + k.t1));
    WrapPoint(mid, flat, nullptr, nullptr);
    EXPECT_LE(Dist(mid, (k.p0 + k.p1) * 0.5), s.tol + 1e-12);
  }
  ExpectPt(steps.back().p1, {0, 1, -2}, 1e-9);
  // The frame's third axis is the outward normal.
  const TPt3d n = st.end_axis(), o = st.end_pos();
  EXPECT_NEAR(n.x * o.x + n.z * o.z, 2, 1e-9);
  EXPECT_NEAR(std::fabs(st.wrap_angle_at(1) - st.wrap_angle_at(0)), 180, 1e-9);
}

TEST_F(WrapStepperTest, LongWrapsAreCutPerTurnAndTheDisplayStepperTurnsAtMost45Degrees) {
  const CFeature f = LineFeature({0, 0, 1}, {5 * kPi, 0, 1});  // two and a half turns
  FeatStepper::Params p;
  p.cs = flat;
  WrapFeatStepper::Context c{p, f, flat, 0};
  EXPECT_NEAR(WrapSweep(c), 900, 1e-9);
  EXPECT_NEAR(WrapStepFraction(c), 0.4, 1e-12);
  auto st = MakeWrapStepper(f, flat, 0, p);
  ASSERT_TRUE(st);
  int n = 0;
  while (!st->at_end()) {
    TPt3d a = st->start_axis(), b = st->end_axis();
    EXPECT_LE(VecAngle3dDeg(a, b), 45 + 1e-9);
    EXPECT_LE(st->end_value() - st->start_value(), 0.4);
    st->next();
    ++n;
  }
  EXPECT_GE(n, 20);  // 900 degrees at 45 at most
}

TEST_F(WrapStepperTest, WrappedMoveOnARotaryTableKeepsTheToolStill) {
  // Operation 1 runs tool 5 on work piece 1 of a machine whose table turns about part Z (the
  // rotary axis of the wrap). A line across the flat CS at constant depth and height wraps into
  // a circle about the axis: the table turns and the tool stays where it is.
  StepperServices s = GetStepperServices();
  s.GetOpTool = [](int16_t) { return int16_t(5); };
  s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
  s.MakeOpMachTree = [](int32_t tool, int32_t wp, bool, MachTree::NodePtr& toolNode, MachTree::NodePtr& wpNode) {
    TestMachine m = BuildTestMachine(10, true);
    toolNode = tool == 5 ? m.tool : nullptr;
    wpNode = wp == 1 ? m.wp : nullptr;
    return m.root;
  };
  SetStepperServices(s);
  const CFeature f = LineFeature({0, 3, 2}, {kPi, 3, 2});  // a quarter turn at depth 2, height 3
  FeatStepper::Params p;
  p.op.op = 1;
  p.cs = flat;
  FeatStepper::SegParams lim;
  lim.tol = 0.001;
  WrapFeatStepper st({p, f, flat, 0}, lim);
  EXPECT_TRUE(st.has_tree());
  int n = 0;
  for (; !st.at_end(); st.next(), ++n) {
    const ProgAxisPos e = st.end_point();
    ExpectPt(e.pos, {2, 0, 3}, 1e-9);
    EXPECT_NEAR(e.rot.z, st.wrap_angle_at(st.end_value()), 1e-9);
    EXPECT_NEAR(std::fabs(e.rot.z), 90 * st.end_value(), 1e-9);
    ExpectPt(st.to_element(e), st.end_pos(), 1e-9);  // the machine point maps back
  }
  EXPECT_GT(n, 4);
}

TEST(WrappableFeature, Kinds) {
  for (int32_t t = 0; t <= 44; ++t) {
    CFeature f;
    f.type = t;
    const bool want = t == 0 || t == 1 || t == 2 || t == 3 || t == 5 || t == 12 || t == 16 || t == 17 ||
                      t == 34 || t == 37 || t == 44;
    EXPECT_EQ(IsWrappableFeature(f), want) << t;
  }
}

}  // namespace
