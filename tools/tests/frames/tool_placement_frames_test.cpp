#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::Turn;

class ToolPlacementFramesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
    saved_ = GetToolPlacementHooks();
    SetToolPlacementHooks(ToolPlacementHooks{});
    InstallToolPlacementFrames();
  }
  void TearDown() override {
    SetToolPlacementHooks(saved_);
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  ToolPlacementHooks saved_;
};

// C of work piece 1's turning CS: (x, y, z) -> (y, z, x); P is its inverse.
trMatrix TurningC() {
  trMatrix c;
  c.m[0][0] = 0, c.m[0][1] = 1;
  c.m[1][1] = 0, c.m[1][2] = 1;
  c.m[2][2] = 0, c.m[2][0] = 1;
  c.cls = kMatOrient;
  return c;
}
trMatrix TurningP() {
  trMatrix p;
  p.m[0][0] = 0, p.m[0][2] = 1;
  p.m[1][1] = 0, p.m[1][0] = 1;
  p.m[2][2] = 0, p.m[2][1] = 1;
  p.cls = kMatOrient;
  return p;
}

}  // namespace

// The position (a quarter turn about Z, 0.1 m along X: inches here) is carried by its group's
// matrix into a work piece, and by the CS's inverse into a coordinate system of work piece 1.
TEST_F(ToolPlacementFramesTest, APositionIsPlacedThroughItsGroupIntoAWorkPieceOrACS) {
  Frames().positions[{1, 1}] = {Turn(2, 90, {0.1, 0, 0}), trMatrix{}};
  Frames().tgToWP[{1, 2}] = Turn(0, 180, {1, 2, 3});
  QV_LatheTool* t = Place<Diamond80>(4);
  t->SetTG(1);
  t->SetTGPos(1);
  const trMatrix pos = Turn(2, 90, {0.1 * 39.37007874, 0, 0});
  trMatrix m;
  EXPECT_TRUE(Near(GetToolPosToWPMatrix(4, 2, m), Mul(Turn(0, 180, {1, 2, 3}), pos)));
  EXPECT_TRUE(Near(GetToolPosToWPMatrix(4, 1, m), pos));
  const int16_t zx = WPStdCS(1, kStdZX);
  ASSERT_NE(zx, 0);  // a machine-side CS: negative
  ASSERT_TRUE(Near(*GetCSMatrix(zx), TurningC()));
  EXPECT_TRUE(Near(GetToolPositionMatrix(4, zx, m), Mul(TurningP(), pos)));
  // The shapes' frames are re-expressed through the turning CS.
  EXPECT_TRUE(Near(ToolFrameTransform(t, kFrameToolPos, 0, kFrameTurretGroup, 0, m),
                   Mul(Mul(TurningP(), pos), TurningC())));
  // Numbers without a tool, and no CS, are placed nowhere.
  for (int32_t n : {0, 5, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Near(GetToolPosToWPMatrix(n, 2, m), trMatrix{}));
    EXPECT_TRUE(Near(GetToolPositionMatrix(n, zx, m), trMatrix{}));
  }
  EXPECT_TRUE(Near(GetToolPositionMatrix(4, 0, m), trMatrix{}));
  // No current operation: no work piece.
  EXPECT_EQ(ToolCurOpWP(), 0);
}
