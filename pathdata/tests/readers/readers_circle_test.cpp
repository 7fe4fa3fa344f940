#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace steptest;

namespace {

// Parameter steps of the circle stepper for the step settings.
TEST(CircleStepperSteps, StepCountsFollowTheSettings) {
  struct Case {
    const char* name;
    double tol, max_frac, max_step;
    double radius, sweep;
    int steps;
  };
  // A quarter circle of radius 1 with tol = 1 - cos(11.25 deg) admits exactly 4 chords.
  const double tol4 = 1 - std::cos(11.25 * kPi / 180) + 1e-12;
  const Case cases[] = {
      {"4 chords of a quarter circle", tol4, 0, 0, 1, 90, 4},
      {"no settings: one step", 0, 0, 0, 3, 270, 1},
      {"tolerance not below the radius: one chord", 2, 0, 0, 2, 180, 1},
      {"parameter step of 0.1", 0, 0.1, 0, 1, 90, 10},
      {"never below 1/32000", 0, 1e-7, 0, 1, 90, 32000},
      {"step length", 0, 0, 1, 4, 90, 7},  // length 2 pi, ceil(6.28) = 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeatStepper::SegParams s;
    s.tol = c.tol;
    s.max_frac = c.max_frac;
    s.max_step = c.max_step;
    const trCircleGeo g = Circle({0, 0, 0}, c.radius, 0, c.sweep, 1);
    CircleFeatStepper st(g, s);
    const auto steps = Walk(st, 40000);
    ASSERT_EQ(int(steps.size()), c.steps);
    EXPECT_EQ(steps.back().p1, g.end);  // taken from the arc, not rotated there
    EXPECT_EQ(steps.back().t1, 1.0);
    for (size_t k = 0; k + 1 < steps.size(); ++k) {
      EXPECT_NEAR(steps[k].t1, double(k + 1) / c.steps, 1e-9);
    }
  }
}

TEST(CircleStepperSteps, QuarterCirclePointsAtQuarters) {
  FeatStepper::SegParams s;
  s.tol = 1 - std::cos(11.25 * kPi / 180) + 1e-12;
  CircleFeatStepper st(Circle({0, 0, 0}, 1, 0, 90, 1), s);
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 4u);
  const double want_t[] = {0.25, 0.5, 0.75, 1.0};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(steps[k].t1, want_t[k]);
    const double a = want_t[k] * kPi / 2;
    ExpectPt(steps[k].p1, {std::cos(a), std::sin(a), 0}, 1e-12);
  }
  EXPECT_EQ(steps[0].t0, 0.0);
}

TEST(CircleStepperSteps, LastStepJustShortOfTheEndBecomesTheEnd) {
  // 1/3 steps land at 0.99999999999... on the third: that step is the exact end, not a tiny
  // fourth one.
  FeatStepper::SegParams s;
  s.max_frac = 1.0 / 3.0;
  const trCircleGeo g = Circle({0, 0, 0}, 1, 0, 90, 0);
  CircleFeatStepper st(g, s);
  const auto steps = Walk(st);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps.back().p1, g.end);
  EXPECT_LT(steps[0].p1.y, 0);  // clockwise from (1, 0)
}

}  // namespace
