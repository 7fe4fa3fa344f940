// The post's cutting frame of a station's tool is the tool's definition frame seen in its
// cutting plane.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/machine_def_seam.h"
#include "post/output/op_frames.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/tests/tool_test_support.h"

namespace {

TPt3d& DefaultSide() {
  static TPt3d v;
  return v;
}

class ToolCuttingCS : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    QVTools::RegisterToolKinds();
    tooltest::InstallTestMachine();
    MachineDefHooks h = GetMachineDefHooks();
    h.isLatheWP = [](int32_t wp) { return wp == 1; };
    h.defaultPosSideVec = [](TPt3d* out) {
      *out = DefaultSide();
      return true;
    };
    SetMachineDefHooks(h);
    tooltest::SetPart(true, true);
    ClearToolCSCache();
  }
  void TearDown() override {
    ClearToolCSCache();
    ToolTest::TearDown();
  }
};

TEST_F(ToolCuttingCS, LatheToolWhoseCuttingPlaneIsTurnedGetsTheDefinitionToPlaneMatrix) {
  ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(200), "", nullptr), 0);
  SetToolStatus(1, 2);
  struct Case {
    double side;
    double turn;  // degrees about Z
  };
  for (const Case c : {Case{-1, 180}, Case{1, 0}}) {
    DefaultSide() = {c.side, 0, 0};
    ClearToolCSCache();
    const trMatrix m = GetToolCuttingCSMatrix(1, 1);
    trMatrix def;
    GetToolDefToCuttingPlane(QVTools::GetTool(1), 1, def);
    const double co = std::cos(c.turn * M_PI / 180), si = std::sin(c.turn * M_PI / 180);
    const double want[3][4] = {{co, -si, 0, 0}, {si, co, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(m.m[i][j], want[i][j], 1e-12) << c.side;
        EXPECT_NEAR(m.m[i][j], def.m[i][j], 1e-12) << c.side;
      }
    }
  }
  // A station without a tool has the straight frame.
  DefaultSide() = {-1, 0, 0};
  const trMatrix none = GetToolCuttingCSMatrix(7, 1);
  EXPECT_TRUE(EqualMatrix(none, trMatrix{}));
}

}  // namespace
