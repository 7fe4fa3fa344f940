/*
 * Checks the lookups that turn names and output settings into axis letters, frame names, drill
 * fields and tool points. Inputs and expected answers stand side by side, so a new case is mostly
 * one more row or line. The frame and tool point tests compare against the kFrame constants, whose
 * distinctness and prefix are checked by a test of their own.
 */
#include "post/engine/post_engine_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Korvanex::PostEngine;

TEST(PostEngineNames, AxisLettersMatchExactly) {
  struct Case {
    const char* name;
    int32_t group, index;
  };
  // Group 0 with index -1 is the answer for no match, given for lower case, a doubled letter, the
  // empty name and U.
  const Case cases[] = {{"X", 1, 0}, {"Z", 1, 2}, {"A", 2, 0}, {"C", 2, 2},
                        {"x", 0, -1}, {"XX", 0, -1}, {"", 0, -1}, {"U", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AxisLetter a = LookupAxisLetter(c.name);
    EXPECT_EQ(a.group, c.group);
    EXPECT_EQ(a.index, c.index);
  }
}

TEST(PostEngineNames, FrameNamesAreDistinctAndOnlyTheRootIsBare) {
  std::set<std::string_view> seen(std::begin(kFrameNames), std::end(kFrameNames));
  // The set drops duplicates, so a repeated name would make it smaller than the array.
  EXPECT_EQ(seen.size(), std::size(kFrameNames));
  for (std::string_view n : kFrameNames) EXPECT_EQ(n.substr(0, 11), "PostEngine.") << n;
  EXPECT_EQ(kFrameRoot, "PostEngine.ROOT");
}

TEST(PostEngineNames, ReservedDrillFieldsAreCaseSensitive) {
  EXPECT_EQ(DrillFieldOf("DrillCycle.Field.Depth"), DrillField::Depth);
  EXPECT_EQ(DrillFieldOf("DrillCycle.Field.TapUPR"), DrillField::TapUPR);
  EXPECT_EQ(DrillFieldOf("DrillCycle.Field.Peck"), DrillField::Peck);
  EXPECT_EQ(DrillFieldOf("drillcycle.field.depth"), DrillField::Custom);
  // The trailing blank is part of the name, so this is a custom field.
  EXPECT_EQ(DrillFieldOf("DrillCycle.Field.Depth "), DrillField::Custom);
  EXPECT_EQ(DrillFieldOf("MyParam"), DrillField::Custom);
}

TEST(PostEngineNames, CycleSetByOperationKind) {
  EXPECT_EQ(DrillCycleSetName(true), "Turning");
  EXPECT_EQ(DrillCycleSetName(false), "Default");
}

TEST(PostEngineNames, OutputFrameFollowsPrecedence) {
  struct Case {
    OutputFrameSettings s;
    std::string_view frame;
  };
  // From the third row to the fifth the winning flag is dropped each time, which shows that the
  // third flag beats the fourth and the fourth the fifth.
  const Case cases[] = {
      {{true, true, true, true, true, 4}, kFrameRotatedCuttingCS},
      {{true, false, true, false, false, 0}, kFrameRotatedOp},
      {{false, false, true, true, true, 4}, kFrameOpStartWorkplane},
      {{false, false, false, true, true, 4}, kFrameOpStartOpPolar},
      {{false, false, false, false, true, 4}, kFrameOpStartOp},
      {{false, false, false, false, false, 4}, kFrameRotatedPart},
      {{false, true, false, false, false, 3}, kFrameStraightCuttingCS},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectOutputFrame(c.s), c.frame);
}

TEST(PostEngineNames, ToolPointByLegacyMode) {
  // The position in this table is the legacy mode, 0 to 6.
  const std::string_view byMode[] = {kFrameRotatedToolTip,   kFrameRotatedToolCenter,
                                     kFrameStraightToolGroup, kFrameStraightToolTip,
                                     kFrameRotatedToolTip,   kFrameStraightToolCenter,
                                     kFrameRotatedToolTip};
  for (int32_t mode = 0; mode <= 6; ++mode) {
    OutputFrameSettings s;
    s.legacyOutputMode = mode;
    EXPECT_EQ(SelectToolPoint(s), byMode[mode]) << mode;
    // The rotated flag overrides the mode: mode 3 changes from the straight to the rotated tool
    // tip.
    s.opOutputRotated = true;
    EXPECT_EQ(SelectToolPoint(s), kFrameRotatedToolTip) << mode;
  }
}
