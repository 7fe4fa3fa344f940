/*
 * Tests a stepper that moves between two sets of named axis values and reports the tool's position
 * in the workpiece frame. The fixture installs the services and builds a machine for each test,
 * and ToolInWorkpiece supplies the expected points. Straight moves must stay one step, while table
 * turns must split until the chord error fits the tolerance.
 */
#include "pathdata/steppers/axis_state_stepper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/tests/stepper_test_support.h"
#include "pathdata/tests/test_machine.h"

using namespace steptest;

namespace {

class AxisStateStepperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StepperServices s;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetStepperServices(s);
    m = BuildTestMachine();
  }
  // The services are shared by the whole process, so the defaults go back in before another test
  // runs.
  void TearDown() override { SetStepperServices(StepperServices{}); }

  MachTree::NamedAxisVals State(double x, double z, double b) {
    // Y is not named and counts as 0, hence the 0 passed as the second argument of
    // ToolInWorkpiece.
    return {{"L0", x}, {"L2", z}, {"R1", b}};  // X, Z and the B table by name
  }

  TestMachine m;
};

TEST_F(AxisStateStepperTest, MachineTreeTransformsFollowTheAxes) {
  MachTree::SetNamedAxisVals(m.root, MachTree::Down, MachTree::AllAxes(), State(3, 20, 30));
  trMatrix t;
  MachTree::GetNodeTransform(*m.tool, *m.wp, t);
  ExpectPt(FrameOrigin(t), ToolInWorkpiece(3, 0, 20, 30), 1e-12);
  // Tree order: X, Y, Z, B.
  std::vector<double> vec;
  EXPECT_EQ(MachTree::NamedValsToVec(State(3, 20, 30), m.root, vec), (std::vector<double>{3, 0, 20, 30}));
  InterpSet set;
  BuildFlowInterpSet(m.tool, m.wp, nullptr, set);
  EXPECT_EQ(set.linear[0].node, m.x);
  EXPECT_EQ(set.linear[2].node, m.z);
  EXPECT_EQ(set.rotary[0].node, m.b);
  EXPECT_EQ(set.rotary[1].node, nullptr);
  EXPECT_EQ(GetInterpSetRotVals(set), (TPt3d{0, 30, 0}));
}

TEST_F(AxisStateStepperTest, ZeroToleranceIsOneStep) {
  // A tolerance of 0 turns splitting off instead of asking for endless steps, even over a quarter
  // turn.
  AxisStateStepper s(State(10, 10, 0), State(10, 10, 90), m.root, Id(6, 5), Id(3, 1), 0);
  const auto steps = Walk(s);
  ASSERT_EQ(steps.size(), 1u);
  ExpectPt(steps[0].p0, ToolInWorkpiece(10, 0, 10, 0), 1e-12);
  ExpectPt(steps[0].p1, ToolInWorkpiece(10, 0, 10, 90), 1e-12);
  EXPECT_TRUE(s.at_end());
}

TEST_F(AxisStateStepperTest, LinearMoveIsOneStepAtAnyTolerance) {
  for (double tol : {1.0, 1e-3, 1e-9}) {
    // The table stays at 15 degrees, so the tool's path over the workpiece is straight and its
    // chord has no error.
    AxisStateStepper s(State(0, 10, 15), State(40, -5, 15), m.root, Id(6, 5), Id(3, 1), tol);
    EXPECT_EQ(Walk(s).size(), 1u) << tol;
  }
}

TEST_F(AxisStateStepperTest, RotaryMoveSplitsUntilTheSagittaFits) {
  const double r = 10, tol = 0.01;
  AxisStateStepper s(State(r, 10, 0), State(r, 10, 90), m.root, Id(6, 5), Id(3, 1), tol);
  const auto steps = Walk(s);
  ASSERT_GT(steps.size(), 1u);
  double last = 0;
  for (const Step& k : steps) {
    EXPECT_EQ(k.t0, last);
    last = k.t1;
    // Every end lies on the circle the tool draws about the table axis.
    EXPECT_NEAR(std::hypot(k.p1.x, k.p1.z), r, 1e-9);
    // The sagitta of a step is r * (1 - cos(half its angle)); t runs evenly over the 90 degrees.
    const double half = (k.t1 - k.t0) * 90 * kPi / 180 / 2;
    EXPECT_LE(r * (1 - std::cos(half)), tol + 1e-12);
  }
  EXPECT_EQ(last, 1.0);
  ExpectPt(steps.back().p1, ToolInWorkpiece(r, 0, 10, 90), 1e-9);
  // A halving more would also fit: the steps are not finer than needed.
  const double widest = 90 * (steps[0].t1 - steps[0].t0) * kPi / 180;
  // The full step angle is the half angle of a step twice as wide. At 1/32 of the turn, 2.8125
  // degrees, the step's sagitta is about 0.003 and the doubled one's about 0.012, over the 0.01
  // allowed.
  EXPECT_GT(r * (1 - std::cos(widest)), tol);
}

TEST_F(AxisStateStepperTest, DepthLimitBoundsThePendingStack) {
  // At radius 10 this tolerance would take over 11,000 equal steps, so the depth limit has to stop
  // the splitting.
  AxisStateStepper s(State(10, 10, 0), State(10, 10, 180), m.root, Id(6, 5), Id(3, 1), 1e-7);
  size_t most = s.pending_count();
  int steps = 0;
  while (!s.at_end()) {
    most = std::max(most, s.pending_count());
    s.next();
    ++steps;
  }
  EXPECT_LE(most, 11u);
  // Shows that the bound is not met merely because there were few steps.
  EXPECT_GT(steps, 11);
}

TEST_F(AxisStateStepperTest, MissingNodesLeaveNoSteps) {
  AxisStateStepper noTool(State(0, 0, 0), State(10, 0, 0), m.root, Id(6, 7), Id(3, 1), 0.1);
  EXPECT_TRUE(noTool.at_end());
  AxisStateStepper noWp(State(0, 0, 0), State(10, 0, 0), m.root, Id(6, 5), Id(3, 2), 0.1);
  EXPECT_TRUE(noWp.at_end());
  AxisStateStepper noMachine(State(0, 0, 0), State(10, 0, 0), nullptr, Id(6, 5), Id(3, 1), 0.1);
  EXPECT_TRUE(noMachine.at_end());
  // Even with no steps, end_frame gives a pointer that can be read, to the identity.
  EXPECT_TRUE(EqualMatrix(*noTool.end_frame(), trMatrix{}));
}

}  // namespace
