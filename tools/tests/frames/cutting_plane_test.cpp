#include <gtest/gtest.h>

#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::NearVec;
using frametest::Turn;

class CuttingPlaneTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
    Frames().latheWPs = {1};
  }
  void TearDown() override {
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  // Tool 1, a lathe tool at position 2 of group 1, mounted as the position's dialog matrix says.
  QV_MarskTool* Tool(const trMatrix& mounting = trMatrix{}) {
    Frames().positions[{1, 2}] = {trMatrix{}, mounting};
    auto* t = Place<Diamond80>(1);
    t->SetTG(1);
    t->SetTGPos(2);
    return t;
  }
};

// The tool's Y axis along +Y: square to it in the turning plane is +X or -X, as the machine's
// default side says; only -X gives a cutting plane (a half turn about Z).
TEST_F(CuttingPlaneTest, LatheSideFollowsTheDefaultSideVector) {
  struct Case {
    TPt3d defaultSide;
    TPt3d side;
    bool plane;
  };
  for (const Case c : {Case{{1, 0, 0}, {1, 0, 0}, false}, Case{{-1, 0, 0}, {-1, 0, 0}, true},
                       Case{{-0.2, 0.9, 0}, {-1, 0, 0}, true}}) {
    Frames().defaultSide = c.defaultSide;
    QV_MarskTool* t = Tool();
    EXPECT_TRUE(NearVec(GetToolSideVector(t, 1), c.side, 1e-12));
    trMatrix m;
    EXPECT_EQ(GetCuttingPlaneMatrix(1, 1, m), c.plane);
    GetCuttingPlaneToWPMatrix(1, 1, m);
    EXPECT_TRUE(Near(m, c.plane ? Turn(2, 180) : trMatrix{}, 1e-12));
    double terms[12];
    EXPECT_EQ(qvi_GetSpecialWPToCuttingPlaneMatrix(1, 1, terms), c.plane);
    // The definition frame seen in the cutting plane: the inverse plane times the definition's
    // rotation into the work piece (the identity here).
    GetToolDefToCuttingPlane(t, 1, m);
    EXPECT_TRUE(Near(m, c.plane ? Turn(2, -180) : trMatrix{}, 1e-12));
    ClearPartTools();
    ResetToolTable();
  }
}

TEST_F(CuttingPlaneTest, PositionOverrideWinsOverGroupOverrideForTheSameWorkPiece) {
  struct Case {
    const char* what;
    std::map<std::tuple<int32_t, int32_t, int32_t, bool>, TPt3d> overrides;
    TPt3d side;
  };
  const Case cases[] = {
      {"position over group", {{{1, 2, 1, false}, {-1, 0, 0}}, {{1, 0, 1, true}, {1, 0, 0}}},
       {-1, 0, 0}},
      {"group over default", {{{1, 0, 1, true}, {-1, 0, 0}}}, {-1, 0, 0}},
      {"another work piece's override is not used",
       {{{1, 2, 2, false}, {-1, 0, 0}}, {{1, 0, 2, true}, {-1, 0, 0}}},
       {1, 0, 0}},
      {"another position's override is not used", {{{1, 3, 1, false}, {-1, 0, 0}}}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Frames().sideOverrides = c.overrides;
    EXPECT_TRUE(NearVec(GetPosSideVec(1, 2, 1), c.side, 1e-12)) << c.what;
    QV_MarskTool* t = Tool();
    EXPECT_TRUE(NearVec(GetToolSideVector(t, 1), c.side, 1e-12)) << c.what;
    ClearPartTools();
    ResetToolTable();
  }
}

TEST_F(CuttingPlaneTest, SideIsTakenInTheWorkPiecesOwnFrame) {
  // The work piece's component is turned half way about Z: the machine's +X side is its -X.
  Frames().components[1] = Turn(2, 180);
  QV_MarskTool* t = Tool();
  EXPECT_TRUE(NearVec(GetToolSideVector(t, 1), {-1, 0, 0}, 1e-12));
}

TEST_F(CuttingPlaneTest, MillWorkPieceTakesTheToolXAxisInItsPlane) {
  struct Case {
    const char* what;
    trMatrix mounting;
    TPt3d side;
  };
  const Case cases[] = {
      // X of the tool along the work piece's Z: nothing is left in the plane.
      {"X along Z", Turn(1, -90), {1, 0, 0}},
      {"turned 30 degrees about Z", Turn(2, 30), {std::cos(M_PI / 6), std::sin(M_PI / 6), 0}},
      {"tilted 60 degrees about Y", Turn(1, 60), {1, 0, 0}},
  };
  for (const Case& c : cases) {
    QV_MarskTool* t = Tool(c.mounting);
    EXPECT_TRUE(NearVec(GetToolSideVector(t, 2), c.side, 1e-12)) << c.what;
    ClearPartTools();
    ResetToolTable();
  }
}

TEST_F(CuttingPlaneTest, NumbersWithoutAToolHaveNoCuttingPlane) {
  Frames().defaultSide = {-1, 0, 0};
  Tool();
  for (int32_t n : {-3, 0, 2, 1000}) {
    trMatrix m = Turn(0, 33);
    EXPECT_FALSE(GetCuttingPlaneMatrix(n, 1, m)) << n;
    EXPECT_TRUE(Near(m, Turn(0, 33))) << n;
    GetCuttingPlaneToWPMatrix(n, 1, m);
    EXPECT_TRUE(Near(m, trMatrix{})) << n;
    GetToolDefToCuttingPlaneByNumber(n, 1, m);
    EXPECT_TRUE(Near(m, trMatrix{})) << n;
  }
  trMatrix m;
  EXPECT_TRUE(GetCuttingPlaneMatrix(1, 1, m));
}

}  // namespace
