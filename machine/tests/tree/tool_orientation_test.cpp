// A tool's orientation as a temporary coordinate system of its work piece.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/tree_tools.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "document/op_services.h"
#include "tools/part/tool_table.h"

using namespace wp_test;
using namespace QVTools;

namespace {

class ToolOrientation : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    // A C table carrying work piece 1; the tool's group rides on Z.
    CMachDef d;
    d.add_axis(Axis("C", "", CAxisDef::kRotary, 2, {0, 0, 1}));
    d.add_component(WP(1, "C"));
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(TG(1, "Z", 2));
    Use(d);
    MakeMillTool(5, 1, 1);
    MakeMillTool(6, 9, 1);
  }
  static TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
};

}  // namespace

TEST_F(ToolOrientation, TheRotaryValuesTurnTheToolFrameInThePart) {
  TempCSRef flat, turned;
  MakeToolOrientationCS(flat, 1, 5, {0, 0, 0});
  MakeToolOrientationCS(turned, 1, 5, {0, 0, 90});
  ASSERT_LT(flat.cs, 0);
  ASSERT_LT(turned.cs, 0);
  EXPECT_NE(flat.cs, turned.cs);
  EXPECT_TRUE(IsTempMachineCS(flat.cs));
  const trMatrix a = *GetCSMatrix(flat.cs), b = *GetCSMatrix(turned.cs);
  // The table's quarter turn turns the tool's X in the part frame a quarter turn; its Z stays.
  const TPt3d xa = Column(a, 0), xb = Column(b, 0), za = Column(a, 2), zb = Column(b, 2);
  EXPECT_NEAR(xa.x * xb.x + xa.y * xb.y + xa.z * xb.z, 0, 1e-9);
  EXPECT_NEAR(za.x * zb.x + za.y * zb.y + za.z * zb.z, 1, 1e-9);
  // The system lives as long as a reference to it does.
  const int16_t n = flat.cs;
  flat.ref.reset();
  EXPECT_FALSE(IsTempMachineCS(n));
  EXPECT_TRUE(IsTempMachineCS(turned.cs));
}

TEST_F(ToolOrientation, AToolOrWorkPieceTheMachineLacksMakesNothing) {
  struct Case {
    int32_t wp, tool;
  } cases[] = {{1, 6}, {1, 0}, {4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wp << " " << c.tool);
    TempCSRef out;
    MakeToolOrientationCS(out, c.wp, c.tool, {0, 0, 0});
    EXPECT_EQ(out.cs, 0);
    EXPECT_FALSE(out.ref);
  }
}
