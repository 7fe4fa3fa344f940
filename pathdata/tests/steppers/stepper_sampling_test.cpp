#include "pathdata/steppers/stepper_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/tests/stepper_test_support.h"
#include "pathdata/tests/test_machine.h"

using namespace steptest;

namespace {

class StepperSampling : public ::testing::Test {
 protected:
  void SetUp() override {
    StepperServices s;
    s.GetToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetStepperServices(s);
    m = BuildTestMachine();
  }
  void TearDown() override { SetStepperServices(StepperServices{}); }

  // Machine axes in tree order: X, Y, Z, then the B table.
  MachTree::NamedAxisVals State(double x, double z, double b) { return {{"L0", x}, {"L2", z}, {"R1", b}}; }

  TestMachine m;
};

TEST_F(StepperSampling, AxisStepperReportsItsFirstThreeAxesOverTheStep) {
  AxisStateStepper s(State(0, 10, 15), State(40, -5, 15), m.root, Id(6, 5), Id(3, 1), 0.01);
  ASSERT_FALSE(s.at_end());
  EXPECT_EQ(s.start_value(), 0);
  ExpectPt(s.GetAuxPoint(), {0, 0, 10}, 0);
  ExpectPt(s.GetStepPointA(), {40, 0, -5}, 0);
  const StepAxisState st = s.GetStartState();
  EXPECT_EQ(st.axes[2].a, 10);
  EXPECT_EQ(st.axes[2].b, -5);
}

// A move of X with the table: the table's turn splits it into steps, and at every sample X
// stands where the linear move puts it at the sample's parameter.
TEST_F(StepperSampling, SamplesFollowTheMoveStepByStep) {
  AxisStateStepper s(State(0, 10, 0), State(40, 10, 90), m.root, Id(6, 5), Id(3, 1), 0.05);
  std::vector<AxisSample> samples = {AxisSample{}, AxisSample{}};  // emptied first
  ASSERT_TRUE(SampleAxisStates(s, samples));
  EXPECT_TRUE(s.at_end());
  ASSERT_GT(samples.size(), 3u);
  EXPECT_EQ(samples.front().value, 0);
  EXPECT_EQ(samples.back().value, 1);
  EXPECT_EQ(samples.front().state.axes[0].a, 0);
  for (size_t k = 1; k < samples.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(samples[k].value, samples[k - 1].value);
    EXPECT_NEAR(samples[k].state.axes[0].b, 40 * samples[k].value, 1e-9);
    // Each step starts where the one before ended.
    if (k > 1) {
      EXPECT_EQ(samples[k].state.axes[0].a, samples[k - 1].state.axes[0].b);
    }
    EXPECT_EQ(samples[k].state.axes[2].a, 10);
    EXPECT_EQ(samples[k].state.axes[1].b, 0);
  }
  EXPECT_EQ(samples.back().state.axes[0].b, 40);
}

TEST_F(StepperSampling, AStepperDoneAtOnceGivesTheStartAlone) {
  AxisStateStepper noTool(State(0, 0, 0), State(10, 0, 0), m.root, Id(6, 7), Id(3, 1), 0.1);
  ASSERT_TRUE(noTool.at_end());
  std::vector<AxisSample> samples;
  EXPECT_TRUE(SampleAxisStates(noTool, samples));
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].value, noTool.start_value());
  EXPECT_EQ(SumStepChords(noTool), 0);

  // A walked line is done: sampled again it gives its end alone, and no chord.
  LineFeatStepper line(trLineGeo{}, FeatStepper::SegParams{});
  Walk(line);
  ASSERT_TRUE(line.at_end());
  EXPECT_TRUE(SampleAxisStates(line, samples));
  EXPECT_EQ(samples.size(), 1u);
  EXPECT_EQ(SumStepChords(line), 0);
}

// The chord sums against closed forms: a line's length, and n chords of a circular arc, each
// 2 r sin(angle / 2n).
TEST(StepChords, SumsMatchTheClosedForms) {
  struct Case {
    const char* what;
    std::shared_ptr<FeatStepper> stepper;
    double want;
  };
  FeatStepper::SegParams quarters;
  quarters.max_frac = 0.25;
  FeatStepper::SegParams eighths;
  eighths.max_frac = 0.125;
  trLineGeo g;
  g.start = {1, 2, 3};
  g.end = {4, 6, 15};  // 3, 4, 12: 13 long
  const Case cases[] = {
      {"line in quarters", std::make_shared<LineFeatStepper>(g, quarters), 13},
      {"quarter circle in quarters", std::make_shared<CircleFeatStepper>(Circle({0, 0, 0}, 5, 0, 90, 1), quarters),
       4 * 2 * 5 * std::sin(kPi / 16)},
      {"half circle clockwise in eighths",
       std::make_shared<CircleFeatStepper>(Circle({2, 1, 0}, 3, 180, 0, 0), eighths), 8 * 2 * 3 * std::sin(kPi / 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(SumStepChords(*c.stepper), c.want, 1e-9);
    EXPECT_TRUE(c.stepper->at_end());
  }
}

// A stepper without machine axes gives its tool point's coordinates as the three axes.
TEST(StepChords, ElementSamplesCarryTheToolPoint) {
  FeatStepper::SegParams halves;
  halves.max_frac = 0.5;
  trLineGeo g;
  g.start = {0, 0, 0};
  g.end = {8, -4, 2};
  LineFeatStepper line(g, halves);
  std::vector<AxisSample> samples;
  ASSERT_TRUE(SampleAxisStates(line, samples));
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[1].value, 0.5);
  EXPECT_NEAR(samples[1].state.axes[0].b, 4, 1e-12);
  EXPECT_NEAR(samples[2].state.axes[1].a, -2, 1e-12);
  EXPECT_NEAR(samples[2].state.axes[2].b, 2, 1e-12);
}

}  // namespace
