#include "display/tests/cutpart/mill_cut_fixture.h"

namespace {

TEST_F(MillCutTest, TheBoxStockHoldsTheBoxVolume) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  ASSERT_NE(GetStockImage(0), nullptr);
  EXPECT_NEAR(StockVolume(0), 4.0, 0.02 * 4.0);
  const double unit = 1 / StockSlot(0).depthScale;
  const auto v = IntervalsAt(1, 1);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 0, unit);
  EXPECT_NEAR(v[1], -1, unit);
  EXPECT_TRUE(IntervalsAt(2.5, 1).empty());  // beside the stock: no interval
}

// The slot of a straight feed at z -0.25 from (0.5, 1) to (1.5, 1): a 1 x 0.5 box and two half
// discs of radius 0.25, 0.25 deep.
TEST_F(MillCutTest, AStraightFeedRemovesTheSweptVolumeOfItsTool) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  ASSERT_NE(ToolSlot(0).shapes, nullptr);
  ASSERT_NE(GetRenderSlot(0).lineEnvelope, nullptr);
  const TPt3d a{0.5, 1, -0.25}, b{1.5, 1, -0.25};
  StampToolAt(a, false, 0, 0);
  SweepLineCut(a, b, true, false, 0, 0);
  const double removed = before - StockVolume(0);
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(removed, want, 0.02 * want);
  const double unit = 1 / StockSlot(0).depthScale;
  for (double x : {0.5, 1.0, 1.5}) {
    const auto in = IntervalsAt(x, 1);
    ASSERT_EQ(in.size(), 2u) << x;
    EXPECT_NEAR(in[0], -0.25, unit) << x;
    EXPECT_NEAR(in[1], -1.0, unit) << x;
  }
  const auto beside = IntervalsAt(1, 1.5);
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_NEAR(beside[0], 0, unit);
  EXPECT_NEAR(beside[1], -1.0, unit);
  // The swept band was marked dirty for the window.
  EXPECT_FALSE(GetRenderSlot(0).rectList.empty());
}

// The same slot stepped pixel by pixel cuts the same volume as the sweep.
TEST_F(MillCutTest, AStepLineCutMatchesTheSweep) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const TPt3d a{0.5, 1, -0.25}, b{1.5, 1, -0.25};
  StampToolAt(a, false, 0, 0);
  StepLineCut(b, false, false, 0, 0);
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want);
}

TEST_F(MillCutTest, APlungeToDepthDrillsACylinder) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const TPt3d a{1, 1, 0.1}, b{1, 1, -0.5};
  StampToolAt(a, false, 0, 0);
  StepPlungeCut(a, b, 1, false, 0, 0);
  const double want = kPi * 0.25 * 0.25 * 0.5;
  EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want);
}

TEST_F(MillCutTest, SecondStampAtTheSamePointIsSkippedOnlyWhenAskedIfMoved) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const TPt3d a{1, 1, -0.25};
  StampToolAt(a, false, 0, 0);
  ClearRectLists();
  StampToolAtIfMoved(a, false, 0, 0);
  EXPECT_TRUE(GetRenderSlot(0).rectList.empty());
  // A fresh stock under the same point: StampToolAt cuts it again, StampToolAtIfMoved would not.
  DisposeStockImage(0);
  FreeSpanRgns(&StockSlot(0).spans);
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double full = StockVolume(0);
  StampToolAtIfMoved(a, false, 0, 0);
  EXPECT_DOUBLE_EQ(StockVolume(0), full);
  StampToolAt(a, false, 0, 0);
  EXPECT_LT(StockVolume(0), full);
  EXPECT_FALSE(GetRenderSlot(0).rectList.empty());
}

TEST_F(MillCutTest, AnAxisHalfADegreeAwayDoesNotTurnTheTool) {
  BuildSlotTool(1, 0, cs_, 0, 0);
  ASSERT_NE(GetToolImage(0), nullptr);
  const double a = 0.5 * kPi / 180;
  OrientSlotToolToAxis(0, 0, {std::sin(a), 0, std::cos(a)}, nullptr, true);
  EXPECT_EQ(GetSlotToolOrientation(0).cls, kMatIdentity);
  EXPECT_NE(GetToolImage(0), nullptr);
  // With an X axis given it turns, and the images are rebuilt for the new orientation.
  const TPt3d x{std::cos(a), 0, -std::sin(a)};
  OrientSlotToolToAxis(0, 0, {std::sin(a), 0, std::cos(a)}, &x, true);
  EXPECT_NE(GetSlotToolOrientation(0).cls, kMatIdentity);
  EXPECT_NE(GetToolImage(0), nullptr);
  // Back upright.
  OrientSlotTool(0, 0, nullptr, false);
  EXPECT_EQ(GetSlotToolOrientation(0).cls, kMatIdentity);
  EXPECT_EQ(GetToolImage(0), nullptr);
}

TEST_F(MillCutTest, TheLineEnvelopeRingsFollowTheToolMesh) {
  BuildSlotTool(1, 0, cs_, 0, 0);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(0).shapes);
  ASSERT_EQ(ShapeListCount(tool), 1);
  const ShapeRecord& env = GetRenderSlot(0).lineEnvelope[0];
  // The flat end mill's profile has 2 points: 144 mesh points, rings of 4 points.
  EXPECT_EQ(int32_t(tool[0].pointCount), 144);
  EXPECT_EQ(int32_t(env.pointCount), 8);
  EXPECT_EQ(int32_t(env.facetCount), 6);
  EXPECT_EQ(int32_t(env.tip), 0);
}

CFeature Move(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The stored toolpath of the picture check: a rapid down to 0.1 above the stock, a feed to
// -0.25, a line across and a rapid up, rendered feature by feature.
TEST_F(MillCutTest, TheSlotToolpathRenderedByFeatureRemovesTheClosedFormVolume) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const TPt3d p0{0.5, 1, 0.1}, p1{0.5, 1, -0.25}, p2{1.5, 1, -0.25}, p3{1.5, 1, 0.1};
  EXPECT_TRUE(RenderFeatureCut(Move(kFeatRapid, p0, p0), 1, 1, true, true, true, cs_, cs_, 0, 0));
  EXPECT_TRUE(RenderFeatureCut(Move(kFeatLine, p0, p1), 1, 1, false, true, true, cs_, cs_, 0, 0));
  EXPECT_TRUE(RenderFeatureCut(Move(kFeatLine, p1, p2), 1, 1, false, true, true, cs_, cs_, 0, 0));
  EXPECT_TRUE(RenderFeatureCut(Move(kFeatRapid, p2, p3), 1, 1, false, true, true, cs_, cs_, 0, 0));
  const double want = 0.125 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want);
  // A dwell is no move: not rendered.
  EXPECT_FALSE(RenderFeatureCut(Move(kFeatDwell, p3, p3), 1, 1, false, true, true, cs_, cs_, 0, 0));
  // A move far outside the window is skipped.
  EXPECT_FALSE(RenderFeatureCut(Move(kFeatLine, {50, 50, 0}, {51, 50, 0}), 1, 1, false, true, true,
                                cs_, cs_, 0, 0));
}

// A full circle of radius 0.5 about (1, 1) at z -0.25 cuts a ring 0.5 wide.
TEST_F(MillCutTest, ACircleIsCutChordByChord) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  const double before = StockVolume(0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  CFeature f = Move(kFeatCircle, {1.5, 1, -0.25}, {1.5, 1, -0.25});
  f.u.std_feat.feat_type.acircle.radius = 0.5;
  f.u.std_feat.feat_type.acircle.centre[0] = 1;
  f.u.std_feat.feat_type.acircle.centre[1] = 1;
  f.u.std_feat.feat_type.acircle.centre[2] = -0.25;
  f.u.std_feat.feat_type.acircle.direction = 1;
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  const double want = kPi * (0.75 * 0.75 - 0.25 * 0.25) * 0.25;
  EXPECT_NEAR(before - StockVolume(0), want, 0.02 * want);
}

// Stamps along a move that changes depth: every 10 pixels for a rapid, every pixel for a line,
// after the placement at the start; a line below the unit tolerance with a flat end mill is a
// vertical move, stamped at its end only when its render-space position moved.
TEST_F(MillCutTest, StampCountsFollowTheMoveKind) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  struct Case {
    int32_t type;
    TPt3d a, b;
    bool jump;
    int64_t stamps;
  } cases[] = {
      {kFeatRapid, {0.5, 1, 0}, {1.45, 1, -0.1}, true, 1 + 9 + 1},
      {kFeatLine, {0.5, 1, 0}, {1.45, 1, -0.1}, true, 1 + 95 + 1},
      {kFeatLine, {1, 1, 0}, {1, 1, 0}, true, 1},
      {kFeatLine, {1, 1, 0}, {1, 1, 0}, false, 0},
      // Within the unit tolerance in part units, but a tenth of a depth unit in render space.
      {kFeatLine, {1, 1, 0}, {1, 1, 0.00001}, false, 1},
  };
  for (const Case& c : cases) {
    StampToolAt(c.a, false, 0, 0);  // the tool stands at the start
    ResetRenderStampCount();
    EXPECT_TRUE(RenderFeatureCut(Move(c.type, c.a, c.b), 1, 1, c.jump, false, true, cs_, cs_, 0, 0));
    EXPECT_EQ(RenderStampCount(), c.stamps) << c.type << " " << c.jump;
  }
}

TEST_F(MillCutTest, PlungeStepsByTheUsableFluteLength) {
  auto* key = Place<QVTools::QV_KeyCutter>(2);
  key->SetRad(0.25);
  key->SetLen(2);
  key->SetFluteLen(1);
  key->SetCornerRad(0);
  key->SetTopCornerRad(0.1);
  EXPECT_NEAR(PlungeStep(2), 1 - 0.1 - 0.01, 1e-12);
  key->SetFluteLen(0.05);  // shorter than its corners: one pixel
  EXPECT_NEAR(PlungeStep(2), 0.01, 1e-12);
  EXPECT_NEAR(PlungeStep(99), 0.01, 1e-12);
}

TEST_F(MillCutTest, ReachEnvelopesAndWrapSettings) {
  // Holders hidden: the tool reaches exactly its length and radius; no tool reaches nothing.
  EXPECT_DOUBLE_EQ(ToolReachLength(1), 2.0);
  EXPECT_DOUBLE_EQ(ToolReachRadius(1), 0.25);
  EXPECT_EQ(ToolReachLength(77), 0);
  // A box just off the window's right edge shows once the reach radius widens it into view.
  CBox3d off;
  off.min = {3.02, 1, -1};  // pixel 402: outside the 400-pixel window
  off.max = {3.5, 1.5, 0};
  EXPECT_TRUE(IsToolBoxVisible(off, 1, nullptr, cs_));
  off.min.x = 3.3;
  EXPECT_FALSE(IsToolBoxVisible(off, 1, nullptr, cs_));
  // A drill's profile ends on the axis: its envelope rings have an odd number of points.
  auto* drill = Place<QVTools::QV_Drill>(2);
  drill->SetTipAngle(118);
  drill->SetRad(0.125);
  drill->SetLen(1);
  drill->SetFluteLen(1);
  BuildSlotTool(2, 0, cs_, 1, 0);
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(1).shapes);
  ASSERT_EQ(ShapeListCount(tool), 1);
  EXPECT_EQ(int32_t(tool[0].tip), 1);
  const int32_t k = int32_t(tool[0].pointCount) / 72;
  const ShapeRecord& env = GetRenderSlot(1).lineEnvelope[0];
  EXPECT_EQ(int32_t(env.pointCount), 2 * (2 * k + 1));
  EXPECT_EQ(int32_t(env.pointCount) / 2 % 2, 1);
  // Two frames give the box of the profile about both tips.
  std::vector<trMatrix> frames(2);
  frames[1].m[0][3] = 1;
  frames[1].cls = kMatTranslate;
  CBox3d steps;
  ASSERT_TRUE(StepsBox(frames, 1, steps));
  EXPECT_NEAR(steps.min.x, -0.125, 1e-12);
  EXPECT_NEAR(steps.max.x, 1.125, 1e-12);
  EXPECT_NEAR(steps.max.z, 1.0, 1e-12);
  EXPECT_FALSE(StepsBox({frames[0]}, 1, steps));
  ReleaseFlowTool(1);
  // The wrap radius survives setting the flag it already has, not a change.
  SetFlowWrapMode(true, 3);
  SetFlowWrapRadius(2.5, 3);
  SetFlowWrapMode(true, 3);
  EXPECT_EQ(GetRenderSlot(3).wrapRadius, 2.5);
  SetFlowWrapMode(false, 3);
  EXPECT_EQ(GetRenderSlot(3).wrapRadius, 0);
}

TEST(SweepMeridians, DirectionsGiveTheMeridiansAcrossTheMove) {
  struct Case {
    double angle;
    int32_t a, b, w, sector;
    double c;
  } cases[] = {
      {0, 18, 54, 0, 18, 18},
      {2.6, 19, 55, 133, 18, 18.52},
      {180, 54, 18, 0, 54, 54},
      {290, 4, 40, 0, 4, 76},
  };
  for (const Case& c : cases) {
    const SweepMeridians m = SweepMeridiansFor(c.angle);
    EXPECT_NEAR(m.c, c.c, 1e-12) << c.angle;
    EXPECT_EQ(m.a, c.a) << c.angle;
    EXPECT_EQ(m.b, c.b) << c.angle;
    EXPECT_EQ(m.w, c.w) << c.angle;
    EXPECT_EQ(m.sector, c.sector) << c.angle;
  }
}

TEST(DirtyRects, OverlappingRectanglesCollapseIntoOne) {
  ResetRenderSlots();
  AddDirtyRect(2, Rect{0, 0, 10, 10});
  AddDirtyRect(2, Rect{20, 20, 30, 30});
  ASSERT_EQ(GetRenderSlot(2).rectList.size(), 2u);
  // Meets the first only; the grown first then meets the second.
  AddDirtyRect(2, Rect{5, 5, 25, 25});
  ASSERT_EQ(GetRenderSlot(2).rectList.size(), 1u);
  const Rect& r = GetRenderSlot(2).rectList[0];
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(r.right, 30);
  AddDirtyRect(2, Rect{0, 0, 0, 0});  // empty: ignored
  EXPECT_EQ(GetRenderSlot(2).rectList.size(), 1u);
  SetPendingToolRect(3, Rect{1, 1, 4, 4});
  EXPECT_TRUE(GetRenderSlot(3).hasPending);
  EXPECT_EQ(GetRenderSlot(3).rectList.size(), 1u);
  ResetRenderSlots();
}

}  // namespace
