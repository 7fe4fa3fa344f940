/*
 * Checks that the notch ramp lowers the ends of spans on odd levels along the wall they meet, and
 * leaves even levels and span starts alone. For each ramp the levels and span tree are built from
 * one region, the levels are copied, and NotchRampSpans edits the run in place. The nodes' level
 * and hit indexes then pair each end with its copy.
 */
#include <gtest/gtest.h>

#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::AddBoundary;

class NotchRampTest : public roughtest::RoughTest {};

TEST_F(NotchRampTest, SpansOfOddLevelsEndLowerDownAWallByTheRamp) {
  // A 45-degree wall rises from the floor (0.2) at x -1 to 0.7 at x -0.5.
  CPathRgn r(1, 0);
  AddBoundary(r, {-3, 0.2, 0}, {{{-1, 0.2, 0}, false}, {{-0.5, 0.7, 0}, false},
                                {{0, 0.7, 0}, false}, {{0, 1, 0}, true}, {{-3, 1, 0}, true},
                                {{-3, 0.2, 0}, true}});
  for (double ramp : {0.0, 0.03}) {
    auto* form = tooltest::Place<QVTools::QV_2DFormLT>(7);
    form->SetNotchRamp(ramp);
    tool_ = 7;
    StartRun(r);
    MakeLevels(run_, 0.1, r.bbox());
    MakeSpanTree(run_);
    const std::vector<RoughHitList> before = run_.levels;
    NotchRampSpans(run_);
    int moved = 0;
    for (const SpanNode& n : run_.nodes) {
      if (!n.has_hits() || n.level >= int32_t(before.size())) continue;
      const RoughHit& was = before[size_t(n.level)][size_t(n.last_hit)];
      const RoughHit& now = run_.levels[size_t(n.level)][size_t(n.last_hit)];
      // Odd levels end the ramp lower on the same wall, unless that is below the floor.
      const bool drops = ramp > 0 && n.level % 2 == 1 && was.point.y - ramp > 0.2;
      // The wall slopes at 45 degrees, so X moves back as much as Y drops: with ramp 0.03 an end
      // at (-0.7, 0.5) goes to (-0.73, 0.47).
      const bool chamfer = was.point.x < -0.5 - 1e-9;
      EXPECT_NEAR(now.point.y, was.point.y - (drops ? ramp : 0), 1e-9) << ramp << " " << n.level;
      EXPECT_NEAR(now.point.x, was.point.x - (drops && chamfer ? ramp : 0), 1e-9)
          << ramp << " " << n.level;
      moved += drops ? 1 : 0;
      const RoughHit& first = run_.levels[size_t(n.level)][size_t(n.first_hit)];
      EXPECT_NEAR(first.point.x, before[size_t(n.level)][size_t(n.first_hit)].point.x, 1e-12);
      EXPECT_NEAR(first.point.y, before[size_t(n.level)][size_t(n.first_hit)].point.y, 1e-12);
    }
    // Keeps the loop from passing without having seen a single lowered span.
    EXPECT_EQ(moved > 0, ramp > 0);
    TearDownRun();
  }
}

}  // namespace
