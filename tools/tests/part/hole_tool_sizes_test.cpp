// Rounding a hole tool's size to a standard step and matching table sizes against a request.
#include "tools/part/hole_tool_sizes.h"

#include <gtest/gtest.h>

namespace {

TEST(HoleToolSizes, RoundToStepByRuleAndBound) {
  struct Case {
    double step;
    int rule;
    double v;
    int boundRule;
    double bound;
    double expected;
  } cases[] = {
      {0.0625, 1, 0.5, 6, -1, 0.4375},   // less than, on a multiple: one step down
      {0.0625, 1, 0.51, 6, -1, 0.5},
      {0.0625, 2, 0.5, 6, -1, 0.5},      // equal or less keeps a multiple
      {0.0625, 2, 0.51, 6, -1, 0.5},
      {0.0625, 3, 0.5, 6, -1, 0.5625},   // greater than always steps up
      {0.0625, 4, 0.51, 6, -1, 0.5625},
      {0.0625, 4, 0.5, 6, -1, 0.5},
      {0.0625, 4, 0.50004, 6, -1, 0.50004},  // within 0.00005 of a multiple counts as on it
      {0.0625, 3, 0.51, 1, 0.55, 0.53},  // 0.5625 breaks "below 0.55": the midpoint
      {0.0625, 3, 0.51, 1, 0.6, 0.5625},
      {0.0625, 3, 0.51, 1, -1, 0.5625},  // a negative bound is no bound
      {0.0625, 0, 0.51, 6, -1, 0.51},    // equal: left as it is
      {0.0625, 6, 0.51, 1, 0.2, 0.51},   // no constraint
      {0.0625, 2, -0.3, 6, -1, -0.3},    // negative values are not rounded
      {0.0625, 5, 0.51, 3, 0.6, 0.555},  // no rounding, but the bound still holds
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RoundToStep(c.step, c.rule, c.v, c.boundRule, c.bound), c.expected, 1e-12)
        << "rule " << c.rule << " v " << c.v << " bound " << c.boundRule << " " << c.bound;
}

TEST(HoleToolSizes, TableMatchesTheRuleAndTheBound) {
  EXPECT_TRUE(TableMatches(0.257, 2, 0.26, 6, -1));
  EXPECT_FALSE(TableMatches(0.265625, 2, 0.26, 6, -1));
  EXPECT_TRUE(TableMatches(0.26, 0, 0.26004, 6, -1));
  EXPECT_FALSE(TableMatches(0.26, 0, 0.2601, 6, -1));
  EXPECT_TRUE(TableMatches(0.5, 4, 0.4, 1, 0.6));
  EXPECT_FALSE(TableMatches(0.625, 4, 0.4, 1, 0.6));   // breaks the bound
  EXPECT_TRUE(TableMatches(0.625, 4, 0.4, 1, -1));     // a negative bound is none
  EXPECT_FALSE(TableMatches(0.5, 6, 0.5, 6, -1));      // no constraint: no match
  EXPECT_FALSE(TableMatches(0.5, 5, 0.5, 6, -1));      // no table match
  EXPECT_FALSE(TableMatches(0.5, 4, -0.1, 6, -1));     // a negative request
}

}  // namespace
