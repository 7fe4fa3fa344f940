// The tip of a lathe tool from the edges of its stored shape: touch-off and preset vectors, the
// turn into other frames, edge angles, the shift for another gauge radius and the length
// offset. The shapes are small outlines written here with their edges marked; the expected
// vectors follow from the edge directions by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/machine_cs.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using frametest::NearVec;

constexpr double kTip = 0.01;
constexpr double kGauge = 0.02;

// A closed outline: the edge into the tip (marked trailing) ends at `in`, the nose joins it to
// `out`, where the edge away from the tip (marked leading) starts; `far` closes the outline.
struct Outline {
  TPt3d trailingStart, in, out, leadingEnd;
  std::vector<TPt3d> far;
};

void StoreOutline(int32_t n, const Outline& o) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(QVTools::MakeProfileLine(o.trailingStart, o.in, QVTools::kTrailingEdge));
  p.append(QVTools::MakeProfileLine(o.in, o.out, QVTools::kNoseEdge));
  p.append(QVTools::MakeProfileLine(o.out, o.leadingEnd, QVTools::kLeadingEdge));
  TPt3d at = o.leadingEnd;
  for (const TPt3d& q : o.far) {
    p.append(QVTools::MakeProfileLine(at, q));
    at = q;
  }
  p.append(QVTools::MakeProfileLine(at, o.trailingStart));
  ASSERT_TRUE(StoreToolProfileCell(n, p));
  p.close();
}

// The turning CS of work piece 1 lies in the part's ZX plane: its X along the part's Z, its Y
// along the part's X.
TPt3d TurningToPart(const TPt3d& v) { return {v.y, v.z, v.x}; }

class ToolTipDataTest : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    ClearToolCSCache();
  }
  void TearDown() override {
    MachTree::SetToolMountMatrixHook(nullptr);
    DeleteToolProfileCell(7);
    ClearToolCSCache();
    ToolPartTest::TearDown();
  }
  // A diamond in a holder of the user's own (no holder database), tip radius 0.01 inch.
  // The outline is drawn with the insert unturned (insert angle 0) unless another is given.
  QV_LatheTool* Insert(const Outline& o, int32_t cutDir = 1, double insertAngle = 0) {
    DeleteToolProfileCell(7);
    ClearToolCSCache();
    auto* t = Place<Diamond80>(7);
    t->SetHolderType(2);
    t->SetTipRad(kTip);
    t->SetHolderDataCutDir(cutDir);
    t->SetInsertAngle(insertAngle);
    StoreOutline(7, o);
    return t;
  }
};

// Edges leaving the tip along +X and +Y: a square corner, touched off in both axes at once.
const Outline kCorner{{0.5, -kTip, 0}, {0, -kTip, 0}, {-kTip, 0, 0}, {-kTip, 0.4, 0}, {{0.5, 0.4, 0}}};
// Both edges run along +X: the tip touches off in X only, and on the shape's far side in Y.
const Outline kFlat{{0.4, -kTip, 0}, {0, -kTip, 0}, {0, kTip, 0}, {0.4, kTip, 0},
                    {{0.4, 0.3, 0}, {0.2, -0.25, 0}}};

}  // namespace

TEST_F(ToolTipDataTest, TouchOffVectorsFollowTheEdgesLeavingTheTip) {
  struct Case {
    const char* what;
    Outline outline;
    int32_t cutDir;
    int32_t kind;
    TPt3d first, second;
    double insertAngle = 0;
  };
  const Case cases[] = {
      {"square corner", kCorner, 1, 1, {-kTip, -kTip, 0}, {-kTip, -kTip, 0}},
      // The far side in Y is the largest Y when the cutting axes point up, the smallest when
      // the first axis points down.
      {"flat, cut direction 1", kFlat, 1, 2, {-kTip, 0, 0}, {-kTip, -0.25, 0}},
      {"flat, cut direction 0", kFlat, 0, 2, {-kTip, 0, 0}, {-kTip, 0.3, 0}},
      {"flat, cut direction 2", kFlat, 2, 2, {-kTip, 0, 0}, {-kTip, 0.3, 0}},
      // Edges leaving along -X and -Y: the corner of the other hand.
      {"mirrored corner",
       {{-0.5, kTip, 0}, {0, kTip, 0}, {kTip, 0, 0}, {kTip, -0.4, 0}, {{-0.5, -0.4, 0}}},
       1, 1, {kTip, kTip, 0}, {kTip, kTip, 0}},
      // Edges leaving along +Y on both sides: touched off in Y, and on the far side in X (the
      // cutting axes of direction 1 put the second axis along +X: the largest X).
      {"upright",
       {{kTip, 0.4, 0}, {kTip, 0, 0}, {-kTip, 0, 0}, {-kTip, 0.4, 0}, {{0.1, 0.6, 0}}},
       1, 2, {0, -kTip, 0}, {0.1, -kTip, 0}},
      // The square corner with the insert turned a quarter turn: its edges leave along +Y and
      // -X.
      {"turned corner", kCorner, 1, 1, {kTip, -kTip, 0}, {kTip, -kTip, 0}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QV_LatheTool* t = Insert(c.outline, c.cutDir, c.insertAngle);
    const ToolTipData tip = ComputeToolTipData(t);
    EXPECT_EQ(tip.kind, c.kind);
    EXPECT_TRUE(NearVec(tip.first, c.first, 1e-12));
    if (c.kind == 2) EXPECT_TRUE(NearVec(tip.second, c.second, 1e-12));
    EXPECT_EQ(HasToolTouchOffPoints(t), c.kind == 2);
  }
}

TEST_F(ToolTipDataTest, TouchOffAndPresetTakeOppositeVectorsAndTurnIntoTheAskedFrame) {
  QV_LatheTool* t = Insert(kFlat);
  const TPt3d first{-kTip, 0, 0}, second{-kTip, -0.25, 0};
  for (const bool standard : {true, false}) {
    SCOPED_TRACE(standard);
    t->SetUseStandardTouchOff(standard);
    TPt3d touch;
    ASSERT_TRUE(GetToolTouchOffVec(t, kFrameToolDef, 1, 1, &touch));
    EXPECT_TRUE(NearVec(touch, standard ? second : first, 1e-12));
    EXPECT_TRUE(NearVec(GetToolPresetVec(t, kFrameToolDef, 1, 1), standard ? first : second, 1e-12));
    // Space 0 is the part itself: the vectors leave the turning plane for the part's ZX plane.
    ASSERT_TRUE(GetToolTouchOffVec(t, kFrameToolDef, 0, 1, &touch));
    EXPECT_TRUE(NearVec(touch, TurningToPart(standard ? second : first), 1e-12));
    EXPECT_TRUE(NearVec(GetToolPresetVec(t, kFrameToolDef, 0, 1),
                        TurningToPart(standard ? first : second), 1e-12));
  }
  // One touch-off point: no touch-off vector, the preset is the tip's first vector.
  t = Insert(kCorner);
  TPt3d untouched{7, 7, 7};
  EXPECT_FALSE(GetToolTouchOffVec(t, kFrameToolDef, 1, 1, &untouched));
  EXPECT_TRUE(NearVec(untouched, {7, 7, 7}));
  EXPECT_TRUE(NearVec(GetToolPresetVec(t, kFrameToolDef, 1, 1), {-kTip, -kTip, 0}, 1e-12));
  // No tool: nothing.
  EXPECT_FALSE(HasToolTouchOffPoints(nullptr));
  EXPECT_FALSE(GetToolTouchOffVec(nullptr, kFrameToolDef, 1, 1, &untouched));
  EXPECT_TRUE(NearVec(GetToolPresetVec(nullptr, kFrameToolDef, 1, 1), {}));
}

TEST_F(ToolTipDataTest, TipDataIsComputedOncePerToolUntilTheToolIsForgotten) {
  Insert(kCorner);
  QV_LatheTool* t = GetLatheTool(GetTool(7));
  EXPECT_FALSE(HasToolTouchOffPoints(t));
  EXPECT_EQ(ToolCSCacheTipCount(), 1u);
  // Another shape under the same cell: the cached record answers until the tool changes.
  StoreOutline(7, kFlat);
  EXPECT_FALSE(HasToolTouchOffPoints(t));
  EXPECT_EQ(ToolCSCacheTipCount(), 1u);
  ForgetToolInCSCache(7);
  EXPECT_EQ(ToolCSCacheTipCount(), 0u);
  EXPECT_TRUE(HasToolTouchOffPoints(t));
  // Numbers without a tool forget nothing.
  for (int32_t n : {0, 6, 1000}) ForgetToolInCSCache(n);
  EXPECT_EQ(ToolCSCacheTipCount(), 1u);
}

TEST_F(ToolTipDataTest, EdgeAnglesAndTheShiftForAnotherGaugeRadius) {
  struct Case {
    const char* what;
    Outline outline;
    bool edges;
    double a1, a2;
  };
  const double c55 = std::cos(55 * M_PI / 180), s55 = std::sin(55 * M_PI / 180);
  const Case cases[] = {
      {"square corner", kCorner, true, 0, 90},
      {"55 degrees", {{0.5, -kTip, 0}, {0, -kTip, 0}, {-kTip, 0, 0}, {-kTip + 0.4 * c55, 0.4 * s55, 0}, {}},
       true, 0, 55},
      // The second edge before the first: a full turn on.
      {"reversed corner", {{-kTip, 0.4, 0}, {-kTip, 0, 0}, {0, -kTip, 0}, {0.5, -kTip, 0}, {}},
       true, 90, 360},
      // Parallel edges: the second is put a quarter turn past the first.
      {"flat", kFlat, true, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QV_LatheTool* t = Insert(c.outline);
    double a1 = -1, a2 = -1;
    ASSERT_EQ(GetToolEdgeAngles(t, a1, a2), c.edges);
    EXPECT_NEAR(a1, c.a1, 1e-9);
    EXPECT_NEAR(a2, c.a2, 1e-9);
  }
  // A square corner gauged with a larger radius: the tip centre moves into the corner by the
  // difference along both edges' normals.
  QV_LatheTool* t = Insert(kCorner);
  EXPECT_TRUE(NearVec(GetTipRadiusShift(t), {}));  // without a tool block the tip gauges itself
  ASSERT_TRUE(t->SetHolderDataAllowToolBlock(true));
  ASSERT_TRUE(t->SetHolderDataGageTipRad(kGauge));
  EXPECT_TRUE(NearVec(GetTipRadiusShift(t), {kTip - kGauge, kTip - kGauge, 0}, 1e-12));
  // A 55-degree tip: along its bisector by the difference over the sine of the half angle.
  t = Insert(cases[1].outline);
  ASSERT_TRUE(t->SetHolderDataAllowToolBlock(true));
  ASSERT_TRUE(t->SetHolderDataGageTipRad(kGauge));
  const double h = 27.5 * M_PI / 180, k = (kTip - kGauge) / std::sin(h);
  EXPECT_TRUE(NearVec(GetTipRadiusShift(t), {k * std::cos(h), k * std::sin(h), 0}, 1e-12));
  // Equal within the part's tolerance: no shift.
  ASSERT_TRUE(t->SetHolderDataGageTipRad(kTip + 0.00004));
  EXPECT_TRUE(NearVec(GetTipRadiusShift(t), {}));
}

TEST_F(ToolTipDataTest, LengthOffsetFromTheHolderDimensionLessGaugeShiftAndPreset) {
  QV_LatheTool* t = Insert(kCorner);
  ASSERT_TRUE(t->SetHolderDataAllowToolBlock(true));
  ASSERT_TRUE(t->SetHolderDataFDim(1.0));
  ASSERT_TRUE(t->SetHolderDataGageTipRad(kGauge));
  // 1 - gauge radius - Y of the shift (-0.01) - X of the preset in the part (the tip's first
  // vector's Y, -0.01).
  EXPECT_NEAR(ComputeLatheToolLengthOffset(t), 1.0 - kGauge + 0.01 + 0.01, 1e-12);
  EXPECT_TRUE(NearVec(GetLatheToolLengthOffset(t), {1.0 - kGauge + 0.02, 0, 0}, 1e-12));
  EXPECT_EQ(ToolCSCacheLengthOffsetCount(), 1u);
  // A non-standard attachment takes the shank off.
  t->SetHolderDataShankSize(0.3);
  t->SetHolderDataDimType(0);
  ASSERT_EQ(t->GetHolderDataShankSize(true), 0.3);
  t->SetITNonStdAttachment(true);
  EXPECT_NEAR(ComputeLatheToolLengthOffset(t), 1.0 - 0.3 - kGauge + 0.02, 1e-12);
  // Dimensioned from the attachment (dimension type 1): the shank stays on.
  t->SetHolderDataDimType(1);
  EXPECT_NEAR(ComputeLatheToolLengthOffset(t), 1.0 - kGauge + 0.02, 1e-12);
  // Holders with no length offset: type 4, and a user's holder without a tool block.
  t->SetHolderType(4);
  EXPECT_EQ(ComputeLatheToolLengthOffset(t), 0);
  t->SetHolderType(3);
  ASSERT_TRUE(t->SetHolderDataAllowToolBlock(false));
  EXPECT_EQ(ComputeLatheToolLengthOffset(t), 0);
  EXPECT_EQ(ComputeLatheToolLengthOffset(nullptr), 0);
}

TEST_F(ToolTipDataTest, TipCentreToPresetInACoordinateSystem) {
  QV_LatheTool* t = Insert(kCorner);
  const TPt3d first{-kTip, -kTip, 0};
  // In the turning CS the vector is the tip's own; in work piece 1's XY CS the part's.
  EXPECT_TRUE(NearVec(GetTipCenterToPresetInCS(t, WPStdCS(1, kStdZX)), first, 1e-12));
  EXPECT_TRUE(NearVec(GetTipCenterToPresetInCS(t, WPStdCS(1, kStdXY)), TurningToPart(first), 1e-12));
  double v[3] = {};
  ASSERT_EQ(qv_GetToolTipCenterToPresetVec(7, 1, v), 0);
  EXPECT_TRUE(NearVec({v[0], v[1], v[2]}, TurningToPart(first), 1e-12));
  for (int32_t n : {0, 6, 1000}) EXPECT_EQ(qv_GetToolTipCenterToPresetVec(n, 1, v), -1) << n;
  // A work piece the machine does not have: nothing is written.
  double untouched[3] = {7, 7, 7};
  for (int32_t wp : {0, 2, -1}) EXPECT_EQ(qv_GetToolTipCenterToPresetVec(7, wp, untouched), -1) << wp;
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[2], 7);
  EXPECT_TRUE(NearVec(GetTipCenterToPresetInCS(nullptr, WPStdCS(1, kStdZX)), {}));
}

// The tool node hangs below the holder attachment at minus the preset and the stick-out; a
// lathe tool's node is its definition frame, moved back by the tip's preset vector, so that its
// touch-off datum (the same vector in the node's own frame) lands on that point again.
TEST_F(ToolTipDataTest, ToolNodesHangAtTheirMountOffset) {
  InstallToolNodeMountMatrix();
  auto* mill = Place<FlatEndMill>(5);
  mill->SetStickOutLen(2.0);
  const double preset[3] = {0.1, 0.2, 0.3};
  mill->SetPresetPt(preset);
  const double holder = GetToolHolderOffset(mill);
  MachTree::ToolNode millNode(5);
  trMatrix want;
  TranslationMatrix(want, TPt3d{-0.1, -0.2, -0.3 - 2.0 - holder});
  EXPECT_TRUE(frametest::Near(millNode.datum(), want, 1e-12));

  QV_LatheTool* t = Insert(kCorner);
  ASSERT_TRUE(t->SetHolderDataAllowToolBlock(true));
  ASSERT_TRUE(t->SetHolderDataFDim(1.0));
  t->SetHolderDataGageTipRad(kTip);
  // Length offset: 1 - gauge radius - X of the preset in the part (-0.01).
  const TPt3d length{1.0 - kTip + 0.01, 0, 0};
  ASSERT_TRUE(NearVec(GetLatheToolLengthOffset(t), length, 1e-12));
  const TPt3d point = TurningToPart({-kTip, -kTip, 0});
  EXPECT_TRUE(NearVec(GetToolFramePoint(t, 4, 0, 0), point, 1e-12));
  MachTree::ToolNode latheNode(7);
  const trMatrix& datum = latheNode.datum();
  EXPECT_TRUE(NearVec({datum.m[0][3], datum.m[1][3], datum.m[2][3]}, -length - point, 1e-12));
  TPt3d touch = point;
  TransformPos(touch, datum);
  EXPECT_TRUE(NearVec(touch, -length, 1e-12));
  // Numbers without a tool keep the identity.
  for (int16_t n : {0, 6, 1000}) {
    trMatrix m;
    EXPECT_FALSE(GetToolNodeMountMatrix(n, m)) << n;
    EXPECT_TRUE(frametest::Near(m, trMatrix{})) << n;
  }
  EXPECT_TRUE(NearVec(GetToolFramePoint(mill, 4, 0, 0), {}));
}
