// The chamfer widths and depths of mill tools of the part's tool store, against the circle and
// 45-degree line they follow, and the messages of their refusals.
#include "ui/framework/tool_widths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/items/item_real.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;

class ToolWidths : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    tooltest::SetPart(true, true);
    ASSERT_EQ(CreateMarskTool(1, ToolType(0), "", nullptr), 0);  // flat, diameter 3
    GetMillTool(1)->SetRad(1.5);
    GetMillTool(1)->SetCornerRad(0);
    ASSERT_EQ(CreateMarskTool(2, ToolType(0), "", nullptr), 0);  // corner radius 0.25, diameter 1
    GetMillTool(2)->SetRad(0.5);
    GetMillTool(2)->SetCornerRad(0.25);
    ASSERT_EQ(CreateMarskTool(3, ToolType(200), "", nullptr), 0);  // a lathe tool
    ASSERT_NEAR(GetMillTool(2)->GetCornerRad(true), 0.25, 1e-12);
  }
  void TearDown() override { tooltest::EndToolEnv(); }
};

TEST_F(ToolWidths, DepthToWidth) {
  struct Case {
    int16_t tool;
    double depth;
    int16_t status;
    double width;
  };
  const double s2 = std::sqrt(2.0);
  const Case cases[] = {
      {1, 1, 0, 1.414213562373095},
      {1, 0.5, 0, 0.5 * s2},
      {1, 0, -4, 0},
      {1, 5e-6, -3, 5e-6 * 1.414213562373095},  // below one unit of the inch part's 5 decimals
      {1, 1e-5, 0, 1e-5 * 1.414213562373095},
      {2, 0.1, 0, 2 * std::sqrt((0.5 - 0.1) * 0.1)},  // on the corner's circle
      {2, 0.25, 0, 2 * 0.25},                          // the corner's end: no longer on the circle
      {2, 0.3, 0, 2 * (0.05 * s2 + 0.25)},
      {2, 0.5, -1, 2 * (0.25 * s2 + 0.25)},  // wider than the tool
  };
  for (const Case& c : cases) {
    double w = -7;
    EXPECT_EQ(ChamferDepthToWidth(c.depth, c.tool, &w), c.status) << c.tool << " at " << c.depth;
    EXPECT_NEAR(w, c.width, 1e-12) << c.tool << " at " << c.depth;
  }
  // The unit follows the display precision as it is set.
  SetRealPrecision(3);
  double w = 0;
  EXPECT_EQ(ChamferDepthToWidth(0.0005, 1, &w), -3);
  EXPECT_EQ(ChamferDepthToWidth(0.001, 1, &w), 0);
  ResetRealPrecision();
}

TEST_F(ToolWidths, WidthToDepth) {
  struct Case {
    int16_t tool;
    double width;
    int16_t status;
    double depth;
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {1, 2, 0, 1.414213562373095},
      {1, 3.5, -1, 0},    // wider than the diameter
      {1, 3, -1, 0},      // the diameter itself leaves nothing to spare
      {1, 0, -4, 0},
      {2, 0.4, 0, 0.25 - std::sqrt(0.0625 - 0.04)},
      {2, 0.6, 0, (0.3 - 0.25) * h + 0.25},
      {2, 0, -3, 0},
  };
  for (const Case& c : cases) {
    double d = -7;
    EXPECT_EQ(ChamferWidthToDepth(c.width, c.tool, &d), c.status) << c.tool << " for " << c.width;
    EXPECT_NEAR(d, c.depth, 1e-12) << c.tool << " for " << c.width;
  }
}

TEST_F(ToolWidths, ANumberThatNamesNoMillToolAnswersZeroInBothDirections) {
  for (int16_t tool : {int16_t(0), int16_t(-2), int16_t(3), int16_t(9), int16_t(999)}) {
    double w = -7, d = -7;
    EXPECT_EQ(ChamferDepthToWidth(1, tool, &w), 0) << tool;
    EXPECT_EQ(w, 0) << tool;
    EXPECT_EQ(ChamferWidthToDepth(1, tool, &d), 0) << tool;
    EXPECT_EQ(d, 0) << tool;
  }
}

}  // namespace
