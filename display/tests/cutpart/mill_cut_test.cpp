#include "display/tests/cutpart/mill_cut_fixture.h"

#include <array>

#include "display/cutpart/render_switches.h"
#include "display/cutpart/tool_bodies.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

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

// Stamps a little deeper each time, as fine ramps and short moves do: every floor follows the
// last stamp to within a depth unit, however small the step (one unit up to a hundred), and a
// stamp at or above the floor changes nothing.
TEST_F(MillCutTest, EachSlightlyDeeperStampLowersTheFloorToItsDepth) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const double unit = 1 / StockSlot(0).depthScale;
  double z = -0.25;
  StampToolAt({1, 1, z}, false, 0, 0);
  for (const double steps : {1.5, 3.0, 10.0, 39.0, 100.0}) {
    SCOPED_TRACE(steps);
    z -= steps * unit;
    StampToolAt({1, 1, z}, false, 0, 0);
    for (const TPt3d& at : {TPt3d{1, 1, 0}, TPt3d{1.2, 1, 0}, TPt3d{1, 0.8, 0}}) {
      const auto in = IntervalsAt(at.x, at.y);
      ASSERT_EQ(in.size(), 2u);
      EXPECT_NEAR(in[0], z, 1.01 * unit);
    }
  }
  const double floor = IntervalsAt(1, 1)[0];
  StampToolAt({1, 1, z + 5 * unit}, false, 0, 0);
  EXPECT_DOUBLE_EQ(IntervalsAt(1, 1)[0], floor);
}

// The same for sweeps: a feed along X repeated a few depth units deeper lowers the floor midway,
// where only the swept envelope reaches (0.5 from both end stamps of radius 0.25).
TEST_F(MillCutTest, EachSlightlyDeeperSweepLowersTheFloorToItsDepth) {
  BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
  BuildSlotTool(1, 0, cs_, 0, 0);
  const double unit = 1 / StockSlot(0).depthScale;
  double z = -0.25;
  for (const double steps : {0.0, 1.5, 3.0, 10.0, 39.0}) {
    SCOPED_TRACE(steps);
    z -= steps * unit;
    StampToolAt({0.5, 1, z}, false, 0, 0);
    SweepLineCut({0.5, 1, z}, {1.5, 1, z}, true, false, 0, 0);
    const auto in = IntervalsAt(1, 1);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_NEAR(in[0], z, 1.01 * unit);
  }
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

namespace {

CFeature HolderLine(double x0, double y0, double x1, double y1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({x0, y0, 0});
  f.set_end({x1, y1, 0});
  return f;
}

// A holder profile whose ends lie on the axis is closed as it stands; an end off the axis gets a
// line to the axis point at its height.
TEST(HolderProfileLoopTest, EndsOffTheAxisGetClosingLines) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 2>> points;
    size_t elements;
    TPt3d first, last;  // start of the first element, end of the last
  } const cases[] = {
      {"both on the axis", {{0, 0}, {0.4, 0}, {0.4, 1.5}, {0, 1.5}}, 3, {0, 0, 0}, {0, 1.5, 0}},
      {"both off", {{0.3, 0}, {0.4, 0.2}, {0.4, 1.5}, {0.2, 1.5}}, 5, {0, 0, 0}, {0, 1.5, 0}},
      {"start off", {{0.3, 0}, {0.4, 0.2}, {0, 1.5}}, 3, {0, 0, 0}, {0, 1.5, 0}},
      {"end off", {{0, 0}, {0.4, 0.2}, {0.2, 1.5}}, 3, {0, 0, 0}, {0, 1.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath profile;
    ASSERT_TRUE(profile.open(2, -1));
    for (size_t i = 0; i + 1 < c.points.size(); ++i)
      profile.append(HolderLine(c.points[i][0], c.points[i][1], c.points[i + 1][0], c.points[i + 1][1]));
    CPath loop;
    ASSERT_TRUE(HolderProfileLoop(profile, loop));
    std::vector<CFeature> got;
    CPathReader r(&loop);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) got.push_back(r.current(f));
    ASSERT_EQ(got.size(), c.elements);
    EXPECT_EQ(got.front().start().x, c.first.x);
    EXPECT_EQ(got.front().start().y, c.first.y);
    EXPECT_EQ(got.back().end().x, c.last.x);
    EXPECT_EQ(got.back().end().y, c.last.y);
    // Each element starts where the one before ended.
    for (size_t i = 1; i < got.size(); ++i) {
      EXPECT_EQ(got[i].start().x, got[i - 1].end().x);
      EXPECT_EQ(got[i].start().y, got[i - 1].end().y);
    }
    loop.close();
    profile.close();
  }
  CPath empty, loop;
  ASSERT_TRUE(empty.open(2, -1));
  EXPECT_FALSE(HolderProfileLoop(empty, loop));
  empty.close();
  loop.close();
}

// A part whose tools keep their stored paths, the render port of the mill cut fixture and
// tool 1 a flat end mill of radius 0.25 and length 2.
class MillHolderTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
    InitGraf();
    ResetCutPartSlots();
    ResetRenderSlots();
    InitWindows();
    const rendertest::RenderPort rp = rendertest::OpenRenderPort(100, 300);
    port_ = rp.port;
    ASSERT_NE(port_, nullptr);
    cs_ = GetDisplayCS();
    CBox3d reach;
    reach.min = {-0.5, -0.5, -1};
    reach.max = {2.5, 2.5, 5};
    StockSlot(0).depthScale = StockDepthScale(reach.min, reach);
    TPt3d origin{0, 0, 0};
    WorldToView3d(&origin);
    RenderWP(0).stockOrigin = origin;
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr), 0);
    mill_ = QVTools::GetMillTool(1);
    ASSERT_NE(mill_, nullptr);
    mill_->SetRad(0.25);
    mill_->SetLen(2);
    mill_->SetFluteLen(2);
  }
  void TearDown() override {
    SetShowHolders(false);
    ReleaseFlowTool(0);
    ResetCutPartSlots();
    ResetRenderSlots();
    SetGeoWindowPorts(nullptr, nullptr);
    DisposeOffscreenPort(port_);
    InitWindows();
    QDShutdown();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ToolPartTest::TearDown();
  }
  CGrafPtr port_ = nullptr;
  int16_t cs_ = 0;
  QVTools::QV_MillTool* mill_ = nullptr;
};

// With holders shown, a mill tool's stored holder profile (holder type 3) becomes a second
// profile cell, flagged as a holder, standing on the tool at its stick-out length: the holder
// 0.4 wide and 1.5 tall above a stick-out of 1.2 reaches 1.5 + 1.2 and radius 0.4. Hidden, the
// tool is the cutter alone and reaches its own length and radius. A holder of dimensions (type 2)
// adds their difference to the length.
TEST_F(MillHolderTest, AShownHolderProfileStandsOnTheToolAndWidensItsReach) {
  mill_->SetStickOutLen(1.2);
  CPath holder;
  ASSERT_TRUE(holder.open(2, -1));
  holder.append(HolderLine(0, 0, 0.4, 0));
  holder.append(HolderLine(0.4, 0, 0.4, 1.5));
  holder.append(HolderLine(0.4, 1.5, 0, 1.5));
  ASSERT_EQ(StoreToolHolderPath(1, holder), 0);
  holder.close();
  ASSERT_EQ(int32_t(mill_->GetCustomHolderType()), 3);
  BuildSlotTool(1, 0, cs_, 0, 0);
  EXPECT_EQ(GetRenderSlot(0).profiles.size(), 1u);
  EXPECT_DOUBLE_EQ(ToolReachLength(1), 2.0);
  EXPECT_DOUBLE_EQ(ToolReachRadius(1), 0.25);
  ReleaseFlowTool(0);

  SetShowHolders(true);
  EXPECT_NEAR(ToolReachLength(1), 1.5 + 1.2, 1e-12);
  EXPECT_NEAR(ToolReachRadius(1), 0.4, 1e-12);
  CellList cells;
  HolderProfileFromPath(1, 0, 0, cells);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0]->flags, kHolderProfileCell);
  double lo = 1e9, hi = -1e9, wide = 0;
  for (const CellVertex& v : cells[0]->points) {
    lo = std::min(lo, v.z);
    hi = std::max(hi, v.z);
    wide = std::max(wide, v.x);
    EXPECT_NEAR(v.y, 0, 1e-12);
  }
  EXPECT_NEAR(lo, 1.2, 1e-9);
  EXPECT_NEAR(hi, 2.7, 1e-9);
  EXPECT_NEAR(wide, 0.4, 1e-9);
  // A clip length above the stick-out raises the holder to it.
  HolderProfileFromPath(1, 1.6, 0, cells);
  ASSERT_EQ(cells.size(), 1u);
  lo = 1e9;
  for (const CellVertex& v : cells[0]->points) lo = std::min(lo, v.z);
  EXPECT_NEAR(lo, 1.6, 1e-9);
  BuildSlotTool(1, 0, cs_, 0, 0);
  ASSERT_EQ(GetRenderSlot(0).profiles.size(), 2u);
  EXPECT_EQ(GetRenderSlot(0).profiles[1].cell->flags, kHolderProfileCell);
  const ShapeRecord* mesh = reinterpret_cast<const ShapeRecord*>(ToolSlot(0).shapes);
  EXPECT_EQ(ShapeListCount(mesh), 2);
  ReleaseFlowTool(0);

  mill_->SetHolderType(1);
  mill_->SetCustomHolderType(2);
  const double dims[2] = {0.5, 1.25};
  mill_->SetCustomHolderDim(dims);
  EXPECT_NEAR(ToolReachLength(1), 2.0 + 0.75, 1e-12);
}

}  // namespace
