// Every insert kind placed through a frame given to the tool the way the machine's tool
// placement will give it: the shape follows the position matrix, by coordinate system and by
// work piece alike, the tip edges open by the insert's tip angle, and a frame that turns the
// tool over changes its hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/plane_geom.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using readtest::ExpectPt;

// The test's frames: a placement turned 30 degrees and moved, and optionally a frame that turns
// the tool over (a half turn about X) between its profile frame and frame kind 2.
struct TestFrames {
  bool flipped = false;
};
TestFrames& Frames() {
  static TestFrames f;
  return f;
}
trMatrix Placement() {
  trMatrix m;
  RotationMatrix(m, std::sin(std::numbers::pi / 6), std::cos(std::numbers::pi / 6));
  return TranslateMatrix(m, TPt3d{5, -2, 1});
}
void FrameHook(const QVTools::QV_MarskTool*, int32_t fromKind, int32_t, int32_t toKind, int32_t,
               trMatrix& out) {
  GetIdentityMatrix(out);
  if (Frames().flipped && fromKind != toKind) RotationMatrix(out, TPt3d{1, 0, 0}, 0.0, -1.0);
}
void PlaceHook(int32_t, int32_t, trMatrix& out) { out = Placement(); }

std::vector<std::function<std::shared_ptr<QV_MarskTool>()>> InsertKinds() {
  return {
      [] { return std::make_shared<QV_80DiamondCLT>(); },
      [] { return std::make_shared<QV_55DiamondDLT>(); },
      [] { return std::make_shared<QV_35DiamondVLT>(); },
      [] { return std::make_shared<QV_75DiamondELT>(); },
      [] { return std::make_shared<QV_SquareSLT>(); },
      [] { return std::make_shared<QV_TriangleTLT>(); },
      [] { return std::make_shared<QV_TrigonWLT>(); },
      [] { return std::make_shared<QV_PentagonPLT>(); },
      [] { return std::make_shared<QV_RoundRLT>(); },
      [] { return std::make_shared<QV_RectangleLLT>(); },
      [] { return std::make_shared<QV_ParallelKLT>(); },
      [] { return std::make_shared<QV_ProfileVNLT>(); },
      [] { return std::make_shared<QV_GrooveLT>(); },
      [] { return std::make_shared<QV_CutOffLT>(); },
      [] { return std::make_shared<QV_ThreadNLT>(); },
      [] { return std::make_shared<QV_ThreadLLT>(); },
  };
}

std::vector<TPt3d> Points(CPath& path) {
  std::vector<TPt3d> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    out.push_back(f.start());
    out.push_back(f.end());
  }
  return out;
}

class LathePlacement : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    Frames() = TestFrames{};
    ToolPlacementHooks h;
    h.frame = &FrameHook;
    h.positionInCS = &PlaceHook;
    h.positionInWP = &PlaceHook;
    SetToolPlacementHooks(h);
  }
  void TearDown() override {
    SetToolPlacementHooks(ToolPlacementHooks{});
    ToolPartTest::TearDown();
  }
  // The tool at number 10 goes with its stored profile: the next tool takes the same cell.
  void Clear() {
    DeleteToolProfileCell(10);
    ResetToolTable();
    ClearPartTools();
  }
  int32_t Place(std::shared_ptr<QV_MarskTool> tool) {
    const int32_t n = 10;
    const int32_t slot = FindFreeToolSlot();
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    PutToolAtSlot(slot, tool);
    return n;
  }
};

}  // namespace

TEST_F(LathePlacement, EveryInsertKindIsPlacedByCSAndByWorkPiece) {
  for (const auto& make : InsertKinds()) {
    Clear();
    std::shared_ptr<QV_MarskTool> tool = make();
    const int32_t type = tool->GetType();
    SCOPED_TRACE(type);
    const int32_t n = Place(tool);
    CPath own, byCS, byWP;
    ASSERT_TRUE(GetLTlProfileInFrame(own, tool.get(), 3, 2));
    ASSERT_GT(own.count(), 0);
    ASSERT_TRUE(GetPositionedLatheToolPath(byCS, n, 1, false, 2));
    ASSERT_TRUE(GetPositionedLatheToolPathInWP(byWP, n, 1, false, 2));
    const std::vector<TPt3d> a = Points(own), b = Points(byCS), c = Points(byWP);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    // The position turns the outline about the tool's tip; where it stands (the translation of
    // its matrix) is no part of the outline the toolpaths carry.
    trMatrix m = Placement();
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    ClassifyMatrix(m);
    for (size_t i = 0; i < a.size(); ++i) {
      TPt3d p = a[i];
      TransformPos(p, m);
      ExpectPt(b[i], p, 1e-9);
      ExpectPt(c[i], p, 1e-9);
    }
    EXPECT_NEAR(LTlDirectionAngle(n, 3, 1, false), ToolAngleInWorkPiece(n, 3, 1, false), 1e-9);
    own.close();
    byCS.close();
    byWP.close();
  }
}

TEST_F(LathePlacement, TipEdgesOpenByTheTipAngle) {
  for (const auto& make : InsertKinds()) {
    Clear();
    std::shared_ptr<QV_MarskTool> tool = make();
    const int32_t type = tool->GetType();
    if (type >= 210 && type <= 213) continue;  // grooving, cut-off and thread tools: no tip angle
    SCOPED_TRACE(type);
    Place(tool);
    CPath profile;
    ASSERT_TRUE(GetToolProfileInFrame(profile, tool.get(), 4, 0));
    TPt3d e1, e2;
    ASSERT_TRUE(GetLTlTipEdges(profile, tool.get(), 4, 0, true, e1, e2));
    // e1 runs into the tip, e2 away from it: the angle between the edges seen from the tip is
    // the insert's included angle.
    TPt3d back = -e1, out = e2;
    const double included = std::fabs(VecAngleBetweenDeg(back, out));
    const double half = QVTools::GetLatheTool(tool.get())->GetTipHalfAngle();
    // Outlines drawn through tangent constructions meet their angle to within a few
    // ten-thousandths of a degree.
    EXPECT_NEAR(included, 2 * half, 1e-3);
    profile.close();
  }
}

TEST_F(LathePlacement, RoundInsertNeedsNormalisedEdges) {
  auto tool = std::make_shared<QV_RoundRLT>();
  Place(tool);
  CPath profile;
  TPt3d e1, e2;
  EXPECT_FALSE(GetLTlTipEdges(profile, tool.get(), 4, 0, false, e1, e2));
  EXPECT_TRUE(GetLTlTipEdges(profile, tool.get(), 4, 0, true, e1, e2));
}

TEST_F(LathePlacement, AFrameThatTurnsTheToolOverChangesItsHand) {
  auto tool = std::make_shared<QV_80DiamondCLT>();
  const int32_t n = Place(tool);
  EXPECT_EQ(GetToolHand(n), 0);
  CPath kept, asked;
  ASSERT_TRUE(GetLTlProfileInFrame(kept, tool.get(), 3, 2));
  ASSERT_TRUE(GetLTlProfileInFrame(asked, tool.get(), 3, 0));
  EXPECT_EQ(Points(kept).front().x, Points(asked).front().x);  // already hand 0
  Frames().flipped = true;
  EXPECT_EQ(GetToolHand(n), 1);
  ASSERT_TRUE(GetLTlProfileInFrame(kept, tool.get(), 3, 2));
  ASSERT_TRUE(GetLTlProfileInFrame(asked, tool.get(), 3, 0));
  const std::vector<TPt3d> a = Points(kept), b = Points(asked);
  ASSERT_EQ(a.size(), b.size());
  // Asked for the other hand, the profile runs backwards.
  ExpectPt(b.front(), a.back());
  ExpectPt(b.back(), a.front());
  // The placed path is reversed as the hand asks, whatever the placement.
  CPath hand0, hand1;
  ASSERT_TRUE(GetPositionedLatheToolPath(hand0, n, 0, false, 0));
  ASSERT_TRUE(GetPositionedLatheToolPath(hand1, n, 0, false, 1));
  ExpectPt(Points(hand0).front(), Points(hand1).back());
  // Turned over by the rotate flag, the path's hand is the other one.
  CPath turned;
  ASSERT_TRUE(GetPositionedLatheToolPath(turned, n, 0, true, 1));
  TPt3d p = Points(hand0).front();
  trMatrix half;
  RotationMatrix(half, TPt3d{1, 0, 0}, 0.0, -1.0);
  TransformPos(p, half);
  ExpectPt(Points(turned).front(), p, 1e-9);
}

TEST_F(LathePlacement, HolderOutlineMovesForTheGaugeRadius) {
  auto tool = std::make_shared<QV_80DiamondCLT>();
  const int32_t n = Place(tool);
  tool->SetHolderType(2);  // the tool's own holder data
  ASSERT_TRUE(tool->SetHolderDataAllowToolBlock(true));  // a block whose gauge radius counts
  CPath outline;
  ASSERT_TRUE(outline.open(2, -1));
  outline.append(QVTools::MakeProfileLine({0, 0, 0}, {1, 1, 0}));
  ASSERT_EQ(StoreToolHolderPath(n, outline), 0);
  outline.close();

  CPath loaded;
  ASSERT_TRUE(tool->SetHolderDataGageTipRad(tool->GetTipRad(false)));
  ASSERT_TRUE(LoadToolHolderPath(loaded, n));
  ExpectPt(Points(loaded)[0], {0, 0, 0});  // gauge radius equals the tip radius: unmoved

  const double gauge = tool->GetTipRad(true) + 0.02;
  ASSERT_TRUE(tool->SetHolderDataGageTipRad(gauge));
  ASSERT_TRUE(LoadToolHolderPath(loaded, n));
  const TPt3d moved = Points(loaded)[0];
  // (tip - gauge) / sin(half the tip angle) along the edges' bisector, taken back.
  EXPECT_NEAR(moved.length(), 0.02 / std::sin(40 * std::numbers::pi / 180), 1e-9);
  DeleteToolHolderPath(n);
  EXPECT_FALSE(LoadToolHolderPath(loaded, n));
}
