/*
 * Checks the thread-form lookups by form number: default pitch by diameter, major and minor radii,
 * default angles and preset values. Lengths are passed without a unit, so each test that passes
 * them first calls SetPart to choose inch or millimetre. The ToolTest fixture sets that state back
 * around each test.
 */
#include "tools/threads/thread_forms.h"

#include <gtest/gtest.h>

#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

class ThreadForms : public ToolTest {};

struct PitchCase {
  int form;
  bool inches;
  double diameter;
  double pitch;
};

TEST_F(ThreadForms, DefaultPitchTakesTheFirstBoundAboveTheDiameter) {
  const PitchCase cases[] = {
      {8, true, 0.5, 1.0 / 12},          // 0.5 is not below 0.5
      {8, true, 0.49, 1.0 / 14},
      {8, true, 10, 0.4},                // above every bound
      {11, false, 20, 0.1574 * 25.4},    // 20 mm lies below 0.8661 in
      {0, true, 0.99, 1.0 / 28},
      {0, false, 25.4, 25.4 / 8},
      {3, true, 100, 1.0 / 8},
      {4, true, 0.3, 1.0 / 16},
      {6, true, 3, 1.0 / 8},
      {10, true, 0.3, 1.0 / 19},
      {15, true, 5, 1.0 / 6},
      {18, true, 1, 0},
      {-1, true, 1, 0},
  };
  for (const PitchCase& c : cases) {
    // The form's bounds need not be in the part's unit: 20 mm is 0.7874 in, below 0.8661, so form
    // 11 answers 0.1574 in, which is 3.998 mm.
    SetPart(true, c.inches);
    EXPECT_NEAR(ThreadFormDefaultPitch(c.form, c.diameter), c.pitch, 1e-12)
        << c.form << " " << c.diameter;
  }
}

TEST_F(ThreadForms, MinorRadiusSubtractsTheFormsDepth) {
  SetPart(true, true);
  // 0.5 - 0.46933 = 0.03067, a depth of 0.6134 times the pitch; with the flag set the factor is
  // 0.54125.
  EXPECT_NEAR(ThreadMinorRadius(0, 0.5, false, 0.05), 0.46933, 1e-12);
  EXPECT_NEAR(ThreadMinorRadius(0, 0.5, true, 0.05), 0.5 - 0.54125 * 0.05, 1e-12);
  EXPECT_NEAR(ThreadMajorRadius(12, 0.5, true, 0.1), 0.505, 1e-12);
  EXPECT_NEAR(ThreadMinorRadius(12, 0.5, true, 0.1), 0.455, 1e-12);
  EXPECT_NEAR(ThreadMinorRadius(14, 1, false, 0.1), 1 - 0.132542, 1e-12);
  // These forms and the unknown -1 answer 0, not the radius passed in.
  for (int form : {3, 6, 13, 18, -1}) {
    EXPECT_EQ(ThreadMajorRadius(form, 0.5, false, 0.05), 0) << form;
    EXPECT_EQ(ThreadMinorRadius(form, 0.5, true, 0.05), 0) << form;
  }
}

TEST_F(ThreadForms, MetricFormElevenUsesItsClearances) {
  SetPart(true, false);
  EXPECT_NEAR(ThreadMinorRadius(11, 10, false, 4), 10 - 2.25, 1e-12);
  EXPECT_NEAR(ThreadMajorRadius(11, 10, true, 4), 10.25, 1e-12);
  EXPECT_NEAR(ThreadMinorRadius(11, 10, true, 4), 10 - 1.75, 1e-12);
  // In an inch part the same thread in inches.
  SetPart(true, true);
  // The 0.25 mm clearance has to be turned into inches too, not only the pitch.
  EXPECT_NEAR(ThreadMajorRadius(11, 1, true, 4 / 25.4), 1 + 0.25 / 25.4, 1e-12);
  EXPECT_NEAR(ThreadMinorRadius(11, 1, false, 4 / 25.4), 1 - 2.25 / 25.4, 1e-12);
}

TEST_F(ThreadForms, AnglesAndPresets) {
  EXPECT_EQ(ThreadFormDefaultAngle(14), 15);
  EXPECT_EQ(ThreadFormDefaultAngle(0), 0);
  EXPECT_EQ(ThreadFormDefaultAngle(18), -1);
  EXPECT_EQ(ThreadFormDefaultAngle(-3), -1);
  // 1/32 and 1/16 are exact in binary, so an exact comparison works here.
  EXPECT_EQ(ThreadFormPresetValue(3), 0.03125);
  EXPECT_EQ(ThreadFormPresetValue(6), 0.0625);
  EXPECT_EQ(ThreadFormPresetValue(5), 0);
  EXPECT_EQ(ThreadFormPresetValue(40), 0);
}

}  // namespace
}  // namespace tooltest
