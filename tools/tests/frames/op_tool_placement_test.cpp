#include "tools/frames/op_tool_placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "pathdata/store/stored_path.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::NearVec;
using frametest::Turn;

// A mill form tool: its stored half section (0,0)-(1,0)-(1,2)-(0,2) makes the whole shape
// x 0..2, y -1..1.
class FormMill : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void CreateProfile(CPath&) override {}
};
// A mill tool whose profile has nothing in it.
class EmptyMill : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(1); }
  void CreateProfile(CPath&) override {}
};
using UtilityLathe = TestLathe<217>;

void StoreFormSection(int32_t tool) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(QVTools::MakeProfileLine({0, 0, 0}, {1, 0, 0}));
  p.append(QVTools::MakeProfileLine({1, 0, 0}, {1, 2, 0}));
  p.append(QVTools::MakeProfileLine({1, 2, 0}, {0, 2, 0}));
  ASSERT_TRUE(StoreToolProfileCell(tool, p));
  p.close();
}

// The frame matrices the machine answers: matrix 1 turns about Z by the first two angles, matrix 0
// about X by the sum of the first and third, matrix 3 is a shift by the three angles. Every
// computation is counted.
struct MatrixSource {
  int calls = 0;
};
MatrixSource& Source() {
  static MatrixSource s;
  return s;
}
void AnswerMatrix(MachRot& r, int index, trMatrix& out) {
  ++Source().calls;
  const TPt3d a = r.GetAngles();
  switch (index) {
    case 0: out = Turn(0, a.x + a.z, {1, 2, 3}); break;
    case 1: out = Turn(2, a.x + a.y, {7, 8, 9}); break;
    case 3: out = Turn(1, 0, a); break;
    default: GetIdentityMatrix(out); break;
  }
}

MachRot StateFor(int32_t tool, TPt3d angles) {
  MachRot r;
  r.tool = int16_t(tool);
  r.workpiece = 1;
  r.turret_group = 1;
  r.angles[0] = angles;
  return r;
}

class OpToolPlacementTest : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    ClearToolCSCache();
    saved_ = GetStepperServices();
    Source() = MatrixSource{};
  }
  void TearDown() override {
    SetStepperServices(saved_);
    ClearToolCSCache();
    ToolPartTest::TearDown();
  }
  void UseMatrixSource() {
    StepperServices s = saved_;
    s.MachRotUpdateMatrix = &AnswerMatrix;
    SetStepperServices(s);
  }
  StepperServices saved_;
};

}  // namespace

TEST_F(OpToolPlacementTest, WithoutAToolOrWithoutMotionTheBoxIsSixZeros) {
  Place<EmptyMill>(3);
  for (int32_t tool : {0, -2, 3, 4}) {  // none, none, a tool without a shape, an unused number
    SCOPED_TRACE(tool);
    OpToolPlacement p(StateFor(tool, {}));
    const std::array<double, 6> zeros{};
    EXPECT_EQ(p.GetToolBox(), zeros);
  }
  double box[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(qv_GetLatheOpToolBBox(4, 1, 1, nullptr, box));
  for (double v : box) EXPECT_EQ(v, 0);
}

// A mill tool's shape is turned by A without its translation; an A whose Z axis leans to -X
// also turns it half about Z. Oracle: the shape's corners turned by hand.
TEST_F(OpToolPlacementTest, AMillToolsBoxIsItsShapeTurnedByA) {
  Place<FormMill>(2);
  StoreFormSection(2);
  // Work piece 1's turning CS as the CS table gives it here: its X along the part's Y.
  trMatrix zx;
  zx.m[0][0] = 0, zx.m[0][1] = 1;
  zx.m[1][1] = 0, zx.m[1][2] = 1;
  zx.m[2][2] = 0, zx.m[2][0] = 1;
  ASSERT_TRUE(Near(TurningCSToPart(), zx));
  struct Case {
    const char* name;
    trMatrix m1;
    bool xflip, zflip;
    std::array<double, 6> box;  // max x, y, z, min x, y, z
  };
  const std::vector<Case> cases = {
      {"own frame", trMatrix{}, false, false, {2, 1, 0, 0, -1, 0}},
      {"shifted only", Turn(2, 0, {5, -4, 3}), false, false, {2, 1, 0, 0, -1, 0}},
      // In the turning CS: C (x, y, z) -> (y, z, x), then the turn, then P (a, b, c) -> (c, a, b).
      // A quarter about Z: (y, 0, x) -> (0, y, x) -> (x, 0, y).
      {"quarter turn about Z", Turn(2, 90, {5, 5, 5}), false, false, {2, 0, 0, 0, 0, 0}},
      // About Y by -90, then half about Z: (y, 0, x) -> (-x, 0, y) -> (x, 0, y) -> (y, x, 0).
      {"Z axis towards -X", Turn(1, -90), true, false, {1, 2, 0, -1, 0, 0}},
      // About X by 180: (y, 0, x) -> (y, 0, -x) -> (-x, y, 0).
      {"Z axis reversed", Turn(0, 180), false, true, {0, 1, 0, -2, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachRot r = StateFor(2, {});
    r.matrices[1] = std::make_unique<trMatrix>(c.m1);
    OpToolPlacement p(r);
    EXPECT_EQ(p.GetXFlip(), c.xflip);
    EXPECT_EQ(p.GetZFlip(), c.zflip);
    trMatrix mill;
    p.GetMillToolMatrix(mill);
    EXPECT_EQ(mill.m[0][3], 0);
    EXPECT_EQ(mill.m[1][3], 0);
    EXPECT_EQ(mill.m[2][3], 0);
    const std::array<double, 6>& box = p.GetToolBox();
    for (int i = 0; i < 6; ++i) {
      if (i == 2 || i == 5) continue;  // the XY box of a feature keeps its start's depth
      EXPECT_NEAR(box[size_t(i)], c.box[size_t(i)], 1e-9) << "term " << i;
    }
  }
  // The plug-in form places the tool at the machine's answer for the angles given (none here:
  // the own frame).
  double box[6];
  const double angles[3] = {0, 0, 0};
  ASSERT_TRUE(qv_GetLatheOpToolBBox(2, 1, 1, angles, box));
  const double want[6] = {2, 1, 0, 0, -1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-9) << "term " << i;
}

// A is taken from the state with its first and third angles at 0; B and C from the state as it
// stands. Asked for an inverse first, both matrices are built and kept.
TEST_F(OpToolPlacementTest, TheChainIsBuiltOnceFromTheStatesFrameMatrices) {
  UseMatrixSource();
  OpToolPlacement p(StateFor(0, {10, 20, 30}));
  const trMatrix a = Turn(2, 20, {7, 8, 9});  // W is the identity without a cutting plane
  const trMatrix b = Mul(a, Turn(0, 40, {1, 2, 3}));
  const trMatrix c = Mul(b, Turn(1, 0, {10, 20, 30}));

  const trMatrix& binv = p.GetBInverse();
  EXPECT_TRUE(Near(Mul(p.GetB(), binv), trMatrix{}));
  EXPECT_TRUE(Near(p.GetB(), b));
  EXPECT_TRUE(Near(p.GetA(), a));
  const trMatrix& cinv = p.GetCInverse();
  EXPECT_TRUE(Near(p.GetC(), c));
  EXPECT_TRUE(Near(Mul(cinv, c), trMatrix{}));
  const int calls = Source().calls;
  EXPECT_EQ(&p.GetBInverse(), &binv);
  EXPECT_EQ(&p.GetCInverse(), &cinv);
  EXPECT_TRUE(Near(p.GetB(), b));
  EXPECT_TRUE(Near(p.GetC(), c));
  EXPECT_EQ(Source().calls, calls);
  // The state keeps its own angles.
  EXPECT_TRUE(NearVec(p.state().GetAngles(), TPt3d{10, 20, 30}));
}

// The holder's rotary axis turns the tool by the tool-side axis value less the record's
// reference angle, about the record's line. Oracle: a quarter turn about Y through (10, 0, 0)
// takes (11, 0, 0) to (10, 0, -1).
TEST_F(OpToolPlacementTest, TheRotaryAxisTurnsAboutItsLineByTheAngleFromTheReference) {
  TGRotaryAxisRec rec;
  rec.valid = true;
  rec.axisId = 1;
  rec.direction = {0, 1, 0};
  rec.point = {10, 0, 0};
  rec.angle = 30;
  struct Case {
    const char* name;
    bool valid;
    double value;
    TPt3d image;  // of (11, 0, 0)
    // Of the direction (1, 0, 0) through the turning CS: C (x, y, z) -> (y, z, x), the turn,
    // then P (a, b, c) -> (c, a, b).
    TPt3d lathe;
  };
  const std::vector<Case> cases = {
      {"a quarter turn", true, 120, {10, 0, -1}, {0, 1, 0}},
      {"a half turn", true, 210, {9, 0, 0}, {-1, 0, 0}},
      {"at the reference", true, 30, {11, 0, 0}, {1, 0, 0}},
      {"within the tolerance", true, 30 + 1e-6, {11, 0, 0}, {1, 0, 0}},
      {"no valid record", false, 120, {11, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec.valid = c.valid;
    Frames().rotary[1] = rec;
    MachRot r = StateFor(0, {});
    r.angles[1] = {0, c.value, 0};
    trMatrix m;
    GetMachRotRotaryAxisMatrix(r, m);
    TPt3d q{11, 0, 0};
    EXPECT_TRUE(NearVec(TransformPos(q, m), c.image));
    // The lathe tool's matrix is the same turn without its translation.
    OpToolPlacement p(r);
    trMatrix lathe;
    p.GetLatheToolMatrix(lathe);
    TPt3d d{1, 0, 0};
    EXPECT_TRUE(NearVec(TransformPos(d, lathe), c.lathe));
  }
  Frames().rotary.erase(1);
  trMatrix none;
  EXPECT_TRUE(Near(GetMachRotRotaryAxisMatrix(StateFor(0, {}), none), trMatrix{}));
}

TEST_F(OpToolPlacementTest, AUtilityLatheToolTurnsByItsOrientationCode) {
  UtilityLathe* t = Place<UtilityLathe>(5);
  t->SetTG(1);
  t->SetTGPos(1);
  const double want[8] = {-90, -90, 90, 90, 180, 0, 0, 180};
  for (int32_t code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    t->SetOrientation(qv_teLTlOrient(code));
    ClearToolCSCache();
    EXPECT_EQ(UtilityLatheToolTurn(5), want[code]);
  }
  EXPECT_EQ(UtilityLatheToolTurn(6), 90);  // no tool
}
