/*
 * Checks the plain helpers for tool units and types with tables of inputs and expected results:
 * unit conversion, the split into mill and lathe classes, the mapping of mill kinds and the size
 * codes of lathe tools. No part or tool table is needed, so these tests use no fixture.
 */
#include <gtest/gtest.h>

#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

struct UnitCase {
  double x;
  qv_teToolUnits from;
  qv_teToolUnits to;
  double want;
};

TEST(ToolUnits, ConvertUnitsBetweenInchesAndMillimetres) {
  const UnitCase cases[] = {
      {25.4, kToolMM, kToolInch, 1.0},
      {1.0, kToolInch, kToolMM, 25.4},
      {3.0, kToolInch, kToolInch, 3.0},
      {3.0, kToolMM, kToolMM, 3.0},
      {-12.7, kToolMM, kToolInch, -0.5},
  };
  for (const UnitCase& c : cases) {
    EXPECT_NEAR(ConvertUnits(c.x, c.from, c.to), c.want, 1e-12) << c.x << " " << c.from;
  }
}

TEST(ToolUnits, GetToolClassOfATypeSplitsAtOneHundred) {
  // The border belongs to the mills: 100 is still a mill type and 101 is the first lathe type.
  for (int32_t t : {0, 25, 100}) EXPECT_EQ(GetToolClass(ToolType(t)), kMillClass) << t;
  for (int32_t t : {101, 200, 218, 500, 999}) EXPECT_EQ(GetToolClass(ToolType(t)), kLatheClass) << t;
  EXPECT_EQ(GetToolClass(static_cast<const QV_MarskTool*>(nullptr)), kNoToolClass);
}

TEST(ToolUnits, MapMillToNewTypeKeepsOnlyTheKindsWithACounterpart) {
  EXPECT_EQ(MapMillToNewType(0), 0);
  EXPECT_EQ(MapMillToNewType(1), 1);
  EXPECT_EQ(MapMillToNewType(2), 2);
  EXPECT_EQ(MapMillToNewType(19), 19);
  for (int32_t k : {3, 18, 20, 22, -1}) EXPECT_EQ(MapMillToNewType(k), kNoToolType) << k;
}

struct SizeCase {
  double size;
  qv_teToolUnits units;
  int16_t code;
};

TEST(ToolUnits, LatheSizeCodesFollowTheInchSteps) {
  const SizeCase cases[] = {
      {0.125, kToolInch, 3}, {0.1875, kToolInch, 5}, {0.25, kToolInch, 7},
      {0.5, kToolInch, 11},  {1.0, kToolInch, 19},   {1.25, kToolInch, 21},
      {6.35, kToolMM, 7},    {0.0, kToolInch, -2},   {25.4, kToolMM, 19},
  };
  // Millimetre sizes are converted before coding, so 6.35 mm gets the same code 7 as 0.25 in.
  for (const SizeCase& c : cases) {
    EXPECT_EQ(LatheSizeCode(c.size, c.units), c.code) << c.size << " " << c.units;
  }
}

TEST(ToolUnits, LatheSizeCodeOfANonNumberIsZeroNotACrash) {
  EXPECT_EQ(LatheSizeCode(std::nan(""), kToolInch), 0);
  // Comparing the call with itself only asks that a huge size returns the same code each time,
  // whatever that code is.
  EXPECT_EQ(LatheSizeCode(1e300, kToolInch), LatheSizeCode(1e300, kToolInch));
}

}  // namespace
