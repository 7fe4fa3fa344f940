#include <gtest/gtest.h>

#include <cmath>

#include "services/plugin_registries.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::Turn;

// The intermediate-tooling transform the named callback answers (millimetres).
trMatrix& ITTransform() {
  static trMatrix m;
  return m;
}
int32_t AnswerIT(const QV_MarskTool*, trMatrix* out) {
  *out = ITTransform();
  return 0;
}

class ToolFrameLeavesTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
    qv_RemoveNamedCallback("cbGetITTransform");
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbGetITTransform");
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  static void UseIT(const trMatrix& m) {
    ITTransform() = m;
    qv_RemoveNamedCallback("cbGetITTransform");
    qv_AddNamedCallback("cbGetITTransform", reinterpret_cast<NamedCallbackProc>(&AnswerIT));
  }
  QV_LatheTool* Lathe(int32_t n) {
    auto* t = Place<Diamond80>(n);
    t->SetTG(1);
    t->SetTGPos(1);
    return t;
  }
};

// Turret group 1 reaches work piece 1 (spindle along Z) and work piece 2 (spindle along -Y as
// seen from the position): the turning plane's normal is their cross product, +X. A mounting
// whose Y axis lies delta degrees off X in the XY plane is turned onto it; the flag says whether
// the turn was above 2 degrees.
TEST_F(ToolFrameLeavesTest, LatheMountingIsTurnedOntoTheTurningPlane) {
  Frames().access[1] = {1, 2, 3};
  Frames().tableWPs = {3};
  Frames().tgToWP[{1, 2}] = Turn(0, -90);
  Frames().tgToWP[{1, 3}] = Turn(1, 90);  // a table: its axis would tilt the plane
  Frames().positions[{1, 1}] = {trMatrix{}, Turn(0, 90)};
  struct Case {
    double delta;
    int32_t flag;
  };
  int32_t n = 1;
  for (const Case c : {Case{1.9, 0}, Case{2.1, 1}, Case{-15, 1}}) {
    UseIT(Turn(2, -90 + c.delta, {25.4, 0, 50.8}));
    QV_LatheTool* t = Lathe(n);
    trMatrix mount;
    EXPECT_EQ(GetToolMountMatrix(t, mount), c.flag) << c.delta;
    // The Y axis now lies along +X: the mounting is a quarter turn about Z, without translation.
    EXPECT_TRUE(Near(mount, Turn(2, -90), 1e-12)) << c.delta;
    EXPECT_EQ(GetToolTurningPlaneFlag(n), c.flag) << c.delta;
    EXPECT_EQ(ToolPlaneFit(n), c.flag) << c.delta;
    ++n;
  }
  // A mill tool is not turned and never flagged.
  UseIT(Turn(2, -80));
  auto* mill = Place<FlatEndMill>(9);
  trMatrix mount;
  EXPECT_EQ(GetToolMountMatrix(mill, mount), 0);
  EXPECT_TRUE(Near(mount, Turn(2, -80), 1e-12));
}

TEST_F(ToolFrameLeavesTest, MountingAlongMachineYFallsBackToTheDialogMatrix) {
  Frames().positions[{1, 1}] = {trMatrix{}, Turn(0, 90)};
  struct Case {
    double degrees;
    bool dialog;
  };
  // cos(0.01 deg) = 0.99999998 lies along Y; cos(0.1 deg) = 0.9999985 does not.
  int32_t n = 1;
  for (const Case c : {Case{0.01, true}, Case{0.1, false}, Case{179.99, true}}) {
    UseIT(Turn(0, c.degrees));
    QV_LatheTool* t = Lathe(n++);
    trMatrix mount;
    GetToolMountMatrix(t, mount);
    EXPECT_TRUE(Near(mount, c.dialog ? Turn(0, 90) : Turn(0, c.degrees), 1e-12)) << c.degrees;
  }
  // Without a transform the dialog matrix it is, too.
  qv_RemoveNamedCallback("cbGetITTransform");
  QV_LatheTool* t = Lathe(n);
  trMatrix mount;
  EXPECT_EQ(GetToolMountMatrix(t, mount), 0);
  EXPECT_TRUE(Near(mount, Turn(0, 90), 1e-12));
}

// The holder turns about minus the record's axis through its point, by the difference of the
// states' angles: state 3 adds the B angle, state 1 the setup angle, unless the record is fixed
// (then only state 3 adds).
TEST_F(ToolFrameLeavesTest, HolderStatesTurnAboutTheRotaryAxis) {
  Machine().linAxes = 3;
  TGRotaryAxisRec rec;
  rec.valid = true;
  rec.direction = {0, 0, 1};
  rec.point = {1, 2, 0};
  rec.angle = 10;
  Frames().rotary[1] = rec;
  QV_LatheTool* t = Lathe(1);
  t->SetBAngle(25);
  t->SetSetupAngle(-40);
  // About (0, 0, -1) by x degrees around p: T(p) * Rz(-x) * T(-p).
  auto expect = [](double x) {
    return Mul(Turn(2, 0, {1, 2, 0}), Mul(Turn(2, -x), Turn(2, 0, {-1, -2, 0})));
  };
  struct Case {
    bool fixed;
    int32_t from, to;
    double x;
  };
  for (const Case c : {Case{false, 0, 3, 25}, Case{false, 0, 1, -40}, Case{false, 1, 2, 65},
                       Case{true, 0, 1, 0}, Case{true, 2, 3, 25}, Case{false, 2, 2, 0}}) {
    Frames().rotary[1].fixed = c.fixed;
    trMatrix m;
    GetHolderAngleMatrix(t, c.from, c.to, m);
    EXPECT_TRUE(Near(m, expect(c.x), 1e-12)) << c.fixed << " " << c.from << "->" << c.to;
  }
  // Angles closer than 2.6e-7 radians give the identity; twice that turns.
  Frames().rotary[1].fixed = false;
  const double tiny = 2.6e-7 * 180 / M_PI;
  for (double b : {0.5 * tiny, 2 * tiny}) {
    t->SetBAngle(b);
    trMatrix m;
    GetHolderAngleMatrix(t, 0, 3, m);
    EXPECT_EQ(m.cls == kMatIdentity, b < tiny) << b;
    EXPECT_TRUE(Near(m, b < tiny ? trMatrix{} : expect(b), 1e-12)) << b;
  }
  // Without a valid record the holder does not turn.
  Frames().rotary[1].valid = false;
  t->SetBAngle(25);
  trMatrix m;
  GetHolderAngleMatrix(t, 0, 3, m);
  EXPECT_TRUE(Near(m, trMatrix{}));
}

TEST_F(ToolFrameLeavesTest, StandardOrientationFollowsTheOrientationCode) {
  // In the turning CS a lathe insert of code 7 points along +X and is not turned over: its
  // standard frame has X along -X and is given a half turn about X.
  QV_LatheTool* t = Lathe(1);
  t->SetOrientation(7);
  trMatrix s;
  GetToolStdOrientMatrix(t, s);
  EXPECT_TRUE(Near(s, Mul(Turn(2, 180), Turn(0, 180)), 1e-12));
  t->SetOrientation(4);  // the same direction, turned over
  ClearToolCSCache();
  GetToolStdOrientMatrix(t, s);
  EXPECT_TRUE(Near(s, Turn(2, 180), 1e-12));
  // A mill tool of a mill part points along -Z of the part: in the turning CS of work piece 1
  // that is its standard frame's -X.
  auto* mill = Place<FlatEndMill>(2);
  GetToolStdOrientMatrix(mill, s);
  TPt3d x{s.m[0][0], s.m[1][0], s.m[2][0]};
  TPt3d partZ{0, 0, 1};
  TransformNorm(partZ, PartToTurningCS());
  EXPECT_TRUE(frametest::NearVec(x, partZ, 1e-12));
}

}  // namespace

// The position's origin in a work piece: the position's translation (metres, in inches here)
// carried by the group's matrix to the work piece.
TEST_F(ToolFrameLeavesTest, PositionOriginInAWorkPiece) {
  Frames().positions[{1, 1}] = {Turn(2, 90, {0.1, 0, 0}), trMatrix{}};
  Frames().tgToWP[{1, 2}] = Turn(0, 180, {1, 2, 3});
  Lathe(4);
  const double x = 0.1 * 39.37007874;
  EXPECT_TRUE(frametest::NearVec(GetToolPosOriginInWP(4, 2), {1 + x, 2, 3}, 1e-9));
  // Work piece 1 has no matrix of the group's: the identity carries the origin.
  EXPECT_TRUE(frametest::NearVec(GetToolPosOriginInWP(4, 1), {x, 0, 0}, 1e-9));
  for (int32_t n : {0, 5, 1000}) {
    EXPECT_TRUE(frametest::NearVec(GetToolPosOriginInWP(n, 2), {})) << n;
  }
}
