// Arcs, curves and multi-axis moves cut from the stock box of the mill cut fixture, checked
// against closed-form volumes and depths of the cut.
#include "display/cutpart/arc_moves.h"
#include "display/cutpart/axis_moves.h"
#include "display/tests/cutpart/mill_cut_fixture.h"
#include "display/cutpart/tool_placement.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/tree/mach_rot_setup.h"
#include "services/callback_lists.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/curves/modeller_units.h"
#include "tools/part/tool_table.h"
#include "geometry/machine_cs.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"

namespace {

CFeature Arc(const TPt3d& centre, double R, double fromDeg, double toDeg, bool ccw, double z0,
             double z1) {
  const double a = fromDeg * kPi / 180, b = toDeg * kPi / 180;
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({centre.x + R * std::cos(a), centre.y + R * std::sin(a), z0});
  f.set_end({centre.x + R * std::cos(b), centre.y + R * std::sin(b), z1});
  auto& c = f.u.std_feat.feat_type.acircle;
  c.radius = R;
  c.centre[0] = centre.x;
  c.centre[1] = centre.y;
  c.centre[2] = z0;
  c.direction = ccw ? 1 : 0;
  return f;
}

CFeature Line(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Area swept by a disc of radius r whose centre runs along an arc of radius R > r through
// angle t (radians): the annulus sector and the two half discs at its ends.
double ArcSlotArea(double R, double r, double t) { return 2 * t * R * r + kPi * r * r; }

TEST(ArcMeridians, SideAnglesGiveTheMeridiansAndSectorsAcrossTheMotion) {
  struct Case {
    double g;
    int32_t meridian, sector, opposite;
  } cases[] = {
      {0, 18, 19, 55},      // direction 90 lies on meridian 18; sector 19 spans 18..19
      {2.4, 18, 19, 55},
      {2.5, 19, 19, 55},
      {5, 19, 20, 56},
      {357.5, 18, 18, 54},  // direction 87.5: sector 18 spans 17..18
      {270, 0, 1, 37},      // direction 360 is meridian 0 again; sector 73 wraps to 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AngleToMeridian(c.g), c.meridian) << c.g;
    EXPECT_EQ((AngleToMeridian(c.g) + 36) % 72, (c.meridian + 36) % 72) << c.g;
    int32_t p = 0, q = 0;
    AngleToSideMeridians(c.g, &p, &q);
    EXPECT_EQ(p, c.sector) << c.g;
    EXPECT_EQ(q, c.opposite) << c.g;
  }
  EXPECT_EQ(AngleToMeridian(2.4) + 36, 54);
  EXPECT_EQ(AngleToMeridian(2.5) + 36, 55);
  // The direction of motion: a quarter turn ahead of the radius, one way or the other.
  EXPECT_NEAR(ArcStartSideAngle(Arc({1, 1, 0}, 0.5, 0, 90, true, 0, 0)), 90, 1e-9);
  EXPECT_NEAR(ArcStartSideAngle(Arc({1, 1, 0}, 0.5, 0, -90, false, 0, 0)), 270, 1e-9);
  EXPECT_NEAR(ArcStartSideAngle(Arc({1, 1, 0}, 0.5, 90, 180, true, 0, 0)), 180, 1e-9);
}

TEST(ArcPath, TheEnvelopeServesOnlyFlatArcsClearlyWiderThanTheTool) {
  const double d = kPi / 180;
  struct Case {
    bool envelope, flat, same;
    double R, r, stepDeg;
    bool want;
  } cases[] = {
      {true, true, true, 0.5, 0.25, 10, true},
      {true, true, true, 0.28, 0.25, 10, false},    // 3 pixels wider than the tool at 100 px/in
      {true, true, true, 0.30, 0.25, 30, true},     // 5 pixels wider, long chords
      {true, true, true, 0.30, 0.25, 10, false},    // the same with short chords
      {true, true, true, 0.5, 0.25, 2, false},      // chords too short against the tool
      {true, false, true, 0.5, 0.25, 10, false},    // helical
      {true, true, false, 0.5, 0.25, 10, false},    // in another CS
      {false, true, true, 0.5, 0.25, 10, false},    // no envelope
      {true, true, true, 0.5, 0, 2, true},          // a point tool never hides the chord
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArcTakesEnvelope(c.envelope, c.flat, c.same, c.R, c.r, std::cos(c.stepDeg * d), 100),
              c.want)
        << c.R << " " << c.r << " " << c.stepDeg;
  }
}

class MoveCutTest : public MillCutTest {
 protected:
  void SetUp() override {
    MillCutTest::SetUp();
    BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
    before_ = StockVolume(0);
    BuildSlotTool(1, 0, cs_, 0, 0);
    ResetArcBandCount();
  }
  double Removed() { return before_ - StockVolume(0); }
  double before_ = 0;
};

// Arcs through RenderFeatureCut against the swept disc's closed-form volume, 0.25 deep, and the
// renderer each took (bands counted only on the envelope path).
TEST_F(MoveCutTest, FlatArcsRemoveTheVolumeSweptByTheirTool) {
  struct Case {
    TPt3d centre;
    double R, from, to;
    bool ccw;
    bool swept;
  } cases[] = {
      {{1, 1, 0}, 0.5, 0, 180, true, true},
      {{1, 1, 0}, 0.5, 90, -90, false, true},   // clockwise half circle
      {{1, 1, 0}, 0.28, 0, 180, true, false},  // 3 pixels wider than the tool: stepped
  };
  for (const Case& c : cases) {
    DisposeStockImage(0);
    FreeSpanRgns(&StockSlot(0).spans);
    BoxStockMesh(box_.min, box_, false, nullptr, 0, 0);
    before_ = StockVolume(0);
    ResetArcBandCount();
    const CFeature f = Arc(c.centre, c.R, c.from, c.to, c.ccw, -0.25, -0.25);
    EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
    const double t = std::fabs(c.to - c.from) * kPi / 180;
    const double want = ArcSlotArea(c.R, 0.25, t) * 0.25;
    EXPECT_NEAR(Removed(), want, 0.02 * want) << c.R << " " << c.from;
    EXPECT_EQ(ArcBandCount() > 0, c.swept) << c.R << " " << c.from;
    // The floor of the cut at the arc's middle lies at the arc's depth.
    const double mid = (c.from + c.to) / 2 * kPi / 180;
    const auto in = IntervalsAt(c.centre.x + c.R * std::cos(mid), c.centre.y + c.R * std::sin(mid));
    ASSERT_EQ(in.size(), 2u);
    EXPECT_NEAR(in[0], -0.25, 1.5 / StockSlot(0).depthScale);
  }
}

TEST_F(MoveCutTest, AnArcShorterThanOneChordMakesOneBand) {
  // Radius 1 at 100 px/in: a chord spans about 11 degrees; this arc turns 5.
  const CFeature f = Arc({0, 1, 0}, 1, 0, 5, true, -0.25, -0.25);
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  EXPECT_EQ(ArcBandCount(), 1);
  const double want = ArcSlotArea(1, 0.25, 5 * kPi / 180) * 0.25;
  EXPECT_NEAR(Removed(), want, 0.02 * want);
}

// A helical quarter turn from -0.1 down to -0.3: stepped, and the floor at the middle of the arc
// lies where the tool stood deepest over it, a half chord of r further on
// (2 asin(r / 2R) = 28.955 degrees).
TEST_F(MoveCutTest, AHelicalArcIsSteppedAndItsFloorFollowsTheDescent) {
  const CFeature f = Arc({1, 1, 0}, 0.5, 0, 90, true, -0.1, -0.3);
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  EXPECT_EQ(ArcBandCount(), 0);
  const double reach = 45 + 2 * std::asin(0.25 / (2 * 0.5)) * 180 / kPi;
  const double floor = -0.1 - 0.2 * reach / 90;
  const double m = 45 * kPi / 180;
  const auto in = IntervalsAt(1 + 0.5 * std::cos(m), 1 + 0.5 * std::sin(m));
  ASSERT_EQ(in.size(), 2u);
  EXPECT_NEAR(in[0], floor, 0.01);
  // The end is cut to the end depth.
  const auto end = IntervalsAt(1, 1.5);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_NEAR(end[0], -0.3, 0.005);
}

TEST_F(MoveCutTest, AFlatArcInAnotherCSIsSteppedThroughThatCS) {
  trMatrix shift;
  shift.m[0][3] = 0.5;  // the feature CS lies 0.5 along X of the render CS
  shift.cls = kMatTranslate;
  LoadCSList();
  const int16_t other = NewCSFromMatrix(shift, 1, "shifted");
  ASSERT_GT(other, 0);
  ASSERT_NE(other, cs_);
  ClearCSMatrixCache();
  const CFeature f = Arc({0.5, 1, 0}, 0.5, 0, 180, true, -0.25, -0.25);
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, other, 0, 0));
  EXPECT_EQ(ArcBandCount(), 0);
  const double want = ArcSlotArea(0.5, 0.25, kPi) * 0.25;
  EXPECT_NEAR(Removed(), want, 0.02 * want);
  // In the render CS the arc's top lies at (1, 1.5).
  const auto top = IntervalsAt(1, 1.5);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_NEAR(top[0], -0.25, 1.5 / StockSlot(0).depthScale);
  ReleaseCSNames();
}

// A spline along a straight chord is stamped pixel by pixel: the slot of a straight feed.
TEST_F(MoveCutTest, ASplineIsStampedAlongItsStepperPositions) {
  CFeature f = Line(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25});
  ASSERT_TRUE(f.make_spline(false));
  ASSERT_EQ(int32_t(f.type), kFeatSpline);
  ResetRenderStampCount();
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  EXPECT_GE(RenderStampCount(), 100);
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(Removed(), want, 0.02 * want);
}

TEST_F(MoveCutTest, AToolAxisLineIsStampedFrameByFrame) {
  CFeature line = Line(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25});
  CFeature f;
  CFeature::add_ijk(line, {0, 0, 1}, {0, 0, 1}, f);
  ASSERT_EQ(int32_t(f.type), kFeatLineIJK);
  StepList steps;
  ASSERT_TRUE(CollectAxisSteps(steps, f, 1));
  // At most 1.5 pixels apart: at least 67 steps over 100 pixels.
  EXPECT_GE(steps.size(), 67u);
  EXPECT_FALSE(CollectAxisSteps(steps, line, 1));
  ResetRenderStampCount();
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  EXPECT_EQ(RenderStampCount(), int64_t(steps.size()));
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(Removed(), want, 0.02 * want);
  // One frame renders nothing.
  ResetRenderStampCount();
  const double v = StockVolume(0);
  EXPECT_FALSE(StampAxisSteps(StepList(1, steps[0]), cs_, false, 0, 0));
  EXPECT_EQ(RenderStampCount(), 0);
  EXPECT_EQ(StockVolume(0), v);
}

TEST_F(MoveCutTest, WrapStepLengthsFollowTheWrapRadiusAndNeverFallBelowTwentyTolerances) {
  const double p = 0.01, tol = UnitTolerance();
  const double L = ToolReachLength(1);
  ASSERT_GT(L, 0);
  struct Case {
    double radius;
    double linear;
  } cases[] = {
      {-0.6 * L, p},          // at or below -L/2: the unscaled pixel
      {L, p * 0.5},           // |L / 2L|
      {3 * L, p * 0.75},
  };
  for (const Case& c : cases) {
    SetFlowWrapRadius(c.radius, 0);
    EXPECT_NEAR(WrapLinearStep(1, 0), c.linear, 1e-12) << c.radius;
  }
  // The chord of the tool radius whose sagitta is a quarter pixel.
  SetFlowWrapRadius(-0.6 * L, 0);
  const double b = p / 4;
  EXPECT_NEAR(WrapChordStep(1, 0), 2 * std::sqrt((2 * 0.25 - b) * b), 1e-12);
  // A tool of radius 0 and a tool that does not exist: 20 tolerances.
  mill_->SetRad(0);
  EXPECT_NEAR(WrapChordStep(1, 0), 20 * tol, 1e-15);
  EXPECT_NEAR(WrapChordStep(77, 0), 20 * tol, 1e-15);
  SetFlowWrapRadius(-1e-9, 0);
  EXPECT_GE(WrapLinearStep(77, 0), 20 * tol);
}

TEST_F(MoveCutTest, OnlyMovesAcrossTheirCSNeedWrapStepping) {
  struct Case {
    CFeature f;
    bool want;
  } cases[] = {
      {Line(kFeatRapid, {0, 0, 0}, {1, 0, 1}), false},          // rapids never
      {Line(kFeatLine, {0, 0, 0}, {1, 0, 1}), true},            // climbs while crossing
      {Line(kFeatLine, {0, 0, 0}, {0, 0, 1}), false},           // straight up
      {Arc({0, 0, 0}, 1, 0, 90, true, 0, 0), true},             // curved
      {Line(kFeatDwell, {0, 0, 0}, {0, 0, 0}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(NeedsWrapStepping(c.f, cs_), c.want) << c.f.type;
}

TEST_F(MoveCutTest, TheToolIsShownAtAFeatureStartWithoutCuttingTheMove) {
  struct Case {
    int32_t type;
    bool placed;
    int64_t stamps;
  } cases[] = {
      {kFeatLine, true, 1}, {kFeatRapid, true, 1}, {kFeatPoint, true, 1},
      {kFeatThread, true, 0}, {kFeatLineIJK, false, 0}, {kFeatDwell, false, 0},
  };
  for (const Case& c : cases) {
    ResetRenderStampCount();
    const CFeature f = Line(c.type, {1, 1, -0.25}, {1.5, 1, -0.25});
    EXPECT_EQ(PlaceToolAtFeatureStart(f, 1, cs_, cs_, 0, 0), c.placed) << c.type;
    EXPECT_EQ(RenderStampCount(), c.stamps) << c.type;
  }
  // Only the disc at the start was cut, not the move to (1.5, 1).
  const double want = kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(Removed(), want, 0.02 * want);
  // A start outside the window is not placed.
  EXPECT_FALSE(PlaceToolAtFeatureStart(Line(kFeatLine, {50, 50, 0}, {51, 50, 0}), 1, cs_, cs_, 0, 0));
}

}  // namespace

namespace {

int16_t gAxisCS = 0;

// A flow wrapped around a rotary axis along part Y through (1, 0, -1): in the flat CS (first
// axis across the turn, second along the axis, third radial, part +Z at angle 0) a line along
// the axis at depth 0.75 is the slot from (1, 0.5, -0.25) to (1, 1.5, -0.25), swept with the
// wrap envelope.
TEST_F(MoveCutTest, AWrappedLineAlongTheAxisSweepsItsSlot) {
  LoadCSList();
  trMatrix axis;  // third axis along part Y
  axis.m[0][0] = 1; axis.m[1][0] = 0; axis.m[2][0] = 0;
  axis.m[0][1] = 0; axis.m[1][1] = 0; axis.m[2][1] = -1;
  axis.m[0][2] = 0; axis.m[1][2] = 1; axis.m[2][2] = 0;
  axis.m[0][3] = 1; axis.m[1][3] = 0; axis.m[2][3] = -1;
  ClassifyMatrix(axis);
  gAxisCS = NewCSFromMatrix(axis, 1, "axis");
  trMatrix flat;  // first along part X, second along part Y, third along part Z
  flat.m[0][3] = 1;
  flat.m[2][3] = -1;
  flat.cls = kMatTranslate;
  const int16_t flatCS = NewCSFromMatrix(flat, 1, "flat");
  ASSERT_GT(gAxisCS, 0);
  ASSERT_GT(flatCS, 0);
  ClearCSMatrixCache();
  StepperServices saved = GetStepperServices();
  StepperServices s = saved;
  s.GetWPAxisCS = [](int32_t) { return gAxisCS; };
  s.GetWPAxisCSRef = nullptr;
  SetStepperServices(s);
  SetFlowWrapMode(true, 0);
  SetFlowWrapRadius(0, 0);
  const CFeature f = Line(kFeatLine, {0, 0.5, 0.75}, {0, 1.5, 0.75});
  EXPECT_FALSE(NeedsWrapStepping(f, flatCS));  // along the axis: no turn, one sweep
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, flatCS, flatCS, 0, 0));
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(Removed(), want, 0.03 * want);
  SetDisplayCS(cs_, false);
  const auto in = IntervalsAt(1, 1);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_NEAR(in[0], -0.25, 2 / StockSlot(0).depthScale);
  // A line flat in its own CS that runs both around and along the axis gains a Z part in the
  // axis CS: it is stepped. One only around the axis is swept like the line along it.
  EXPECT_TRUE(NeedsWrapStepping(Line(kFeatLine, {0, 0.5, 0.75}, {0.5, 1.0, 0.75}), flatCS));
  EXPECT_FALSE(NeedsWrapStepping(Line(kFeatLine, {0, 0.5, 0.75}, {0.5, 0.5, 0.75}), flatCS));
  // A stamp in wrap mode puts its flat point on the cylinder: 0.75 * pi / 6 across at depth
  // 0.75 is 30 degrees around the axis (part Y through (1, 0, -1)), so the tool stands on the
  // radial direction there, at 30 degrees to flat Z and square to the axis, and its tip lies
  // 0.75 from the axis along it. Out of wrap mode the same point is taken flat, the tool upright.
  SetDisplayCS(flatCS, false);
  const double across = 0.75 * kPi / 6;
  StampToolAt({across, 1, 0.75}, false, 0, 0);
  const trMatrix o = GetSlotToolOrientation(0);
  TPt3d z{o.m[0][2], o.m[1][2], o.m[2][2]};
  TransformVecCS(z, flatCS, cs_);
  EXPECT_NEAR(z.y, 0, 1e-9);
  EXPECT_NEAR(std::fabs(z.x), 0.5, 1e-9);
  EXPECT_NEAR(z.z, std::sqrt(3.0) / 2, 1e-9);
  TPt3d tip{1 + 0.75 * z.x, 1, -1 + 0.75 * z.z};  // part point, by hand
  TransformPosCS(tip, cs_, flatCS, true);
  ToRenderSpace(tip, 0);
  const TPt3d last = GetRenderSlot(0).lastToolPos;
  EXPECT_NEAR(last.x, tip.x, 1e-6);
  EXPECT_NEAR(last.y, tip.y, 1e-6);
  EXPECT_NEAR(last.z, tip.z, 1e-6);
  SetFlowWrapMode(false, 0);
  StampToolAt({across, 1, 0.75}, false, 0, 0);
  const trMatrix upright = GetSlotToolOrientation(0);
  EXPECT_NEAR(upright.m[2][2], 1, 1e-12);
  SetDisplayCS(cs_, false);
  SetStepperServices(saved);
  ReleaseCSNames();
}

}  // namespace

namespace {

// An XYZABC move with its axis block: start and end angles (A, B, C), the work piece and tool
// it names, and the three-axis flag.
CFeature ABCMove(int32_t type, const TPt3d& a, const TPt3d& b, const TPt3d& a0, const TPt3d& a1,
                 int32_t wp, int16_t tool, bool threeAxis) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  uint8_t* blk = f.abc_block();
  EXPECT_NE(blk, nullptr);
  if (!blk) return f;
  const double v[6] = {a0.x, a0.y, a0.z, a1.x, a1.y, a1.z};
  std::memcpy(blk, v, sizeof v);
  std::memset(blk + 48, 0, 8);
  std::memcpy(blk + 56, &wp, 4);
  std::memcpy(blk + 60, &tool, 2);
  blk[62] = threeAxis ? 1 : 0;
  return f;
}

// The positions of an XYZABC move are those of the base CS of its work piece: a caller whose
// flow renders in a CS shifted 5 inches along X still cuts the slot at (0.5..1.5, 1). A LINE
// XYZABC of a mill tool is stamped every half cutting radius: discs 0.125 apart, whose union
// lies within 1 % of the swept slot.
TEST_F(MoveCutTest, AnXYZABCMoveIsCutInTheBaseCSOfItsWorkPiece) {
  const StepperServices savedSteps = GetStepperServices();
  const OpServiceHooks savedOps = GetOpServiceHooks();
  InstallToolTableServices();
  LoadCSList();
  trMatrix shift;
  shift.m[0][3] = 5;
  shift.cls = kMatTranslate;
  const int16_t shifted = NewCSFromMatrix(shift, 1, "shifted");
  ASSERT_GT(shifted, 0);
  ClearCSMatrixCache();
  // The fixture's drawing CS lies on the base CS of work piece 1.
  TPt3d probe{0.5, 1, -0.25};
  TransformPosCS(probe, WPStdCS(1, kStdXY), cs_, true);
  EXPECT_NEAR(probe.x, 0.5, 1e-12);
  EXPECT_NEAR(probe.y, 1, 1e-12);
  EXPECT_NEAR(probe.z, -0.25, 1e-12);
  const CFeature f = ABCMove(kFeatLineABC, {0.5, 1, -0.25}, {1.5, 1, -0.25}, {}, {}, 1, 1, true);
  EXPECT_EQ(XYZABCWorkpiece(f), 1);
  EXPECT_EQ(XYZABCTool(f), 1);
  ResetRenderStampCount();
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, shifted, shifted, 0, 0));
  EXPECT_EQ(RenderStampCount(), 9);
  // The drawing CS is the one the caller renders in.
  EXPECT_EQ(GetDisplayCS(), shifted);
  SetDisplayCS(cs_, false);
  const double want = 1.0 * 0.5 * 0.25 + kPi * 0.25 * 0.25 * 0.25;
  EXPECT_NEAR(Removed(), want, 0.03 * want);
  const auto in = IntervalsAt(1, 1);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_NEAR(in[0], -0.25, 2 / StockSlot(0).depthScale);
  ReleaseCSNames();
  SetStepperServices(savedSteps);
  SetOpServiceHooks(savedOps);
}

// A machine with a head B (about Y) on Z carrying turret group 1, and work piece 1 fixed.
CMachDef HeadMachine() {
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(wp_test::Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0}));
  d.add_component(wp_test::TG(1, "B", 2));
  d.add_component(wp_test::WP(1, ""));
  return d;
}

class HeadMoveTest : public MoveCutTest {
 protected:
  void SetUp() override {
    MoveCutTest::SetUp();
    savedSteps_ = GetStepperServices();
    savedOps_ = GetOpServiceHooks();
    SetMachineDefHooks(MachineDefHooks{});
    InstallMachineTableServices();
    InstallToolTableServices();
    listenersBefore_ = CountFileIOCallbacks(2);
    InstallMachRotServices();
    SetCurrentMachineDef(HeadMachine());
    EnsureMachineCSs();
    mill_->SetTG(1);
    mill_->SetTGPos(1);
  }
  void TearDown() override {
    RemoveMachRotFileEvents();
    // The other tests of the program hear the file events as before.
    EXPECT_EQ(CountFileIOCallbacks(2), listenersBefore_);
    DropCachedMachTree();
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(MachineDefHooks{});
    SetStepperServices(savedSteps_);
    SetOpServiceHooks(savedOps_);
    MoveCutTest::TearDown();
  }
  StepperServices savedSteps_;
  OpServiceHooks savedOps_;
  int32_t listenersBefore_ = 0;
};

// The tool shown at the start of an XYZABC move is posed by the machine at the start angles:
// the head turned by B about +Y takes the tool axis (0, 0, 1) to (sin B, 0, cos B) and the X
// axis across the move, (dy, -dx, 0) normalised, to its rotation about Y (by hand).
TEST_F(HeadMoveTest, TheToolAtAnXYZABCStartIsPosedByTheMachineAtTheStartAngles) {
  constexpr double d = kPi / 180;
  struct Case {
    double b;
    TPt3d start, end;
    TPt3d across;  // before the head turns
  } cases[] = {
      {0, {1, 1, 0.5}, {1.5, 1, 0.5}, {0, -1, 0}},
      {90, {1, 1, 0.5}, {1.5, 1, 0.5}, {0, -1, 0}},
      {30, {1, 1, 0.5}, {1, 1.5, 0.5}, {1, 0, 0}},
      {45, {1, 1, 0.5}, {1, 1, 0.2}, {1, 0, 0}},  // no XY component
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    const CFeature f = ABCMove(kFeatRapidABC, c.start, c.end, {0, c.b, 0}, {0, c.b, 0}, 1, 1, false);
    ResetRenderStampCount();
    EXPECT_TRUE(PlaceToolAtFeatureStart(f, 1, cs_, cs_, 0, 0));
    EXPECT_EQ(RenderStampCount(), 1);
    const trMatrix o = GetSlotToolOrientation(0);
    const double s = std::sin(c.b * d), k = std::cos(c.b * d);
    const TPt3d z{o.m[0][2], o.m[1][2], o.m[2][2]};
    const TPt3d x{o.m[0][0], o.m[1][0], o.m[2][0]};
    const TPt3d wantX{k * c.across.x + s * c.across.z, c.across.y, -s * c.across.x + k * c.across.z};
    EXPECT_NEAR(z.x, s, 1e-9);
    EXPECT_NEAR(z.y, 0, 1e-9);
    EXPECT_NEAR(z.z, k, 1e-9);
    EXPECT_NEAR(x.x, wantX.x, 1e-9);
    EXPECT_NEAR(x.y, wantX.y, 1e-9);
    EXPECT_NEAR(x.z, wantX.z, 1e-9);
  }
}

}  // namespace

namespace {

// The tool's positions are part units whatever CS they lie in: with an inch part's modeller
// scale in force (39.37 part units a metre), a head turned to B = 90 lays the tool along +X, and
// a LINE XYZABC in the base CS of work piece 1 along +Y at the stock's top cuts the trough of
// the tool's side: across x 0.5 .. 2 (the stock ends at x 2), the rectangle 1 x 0.25 and a
// quarter disc of radius 0.25 at each end. The visibility test used to read the move's box in
// metres, found it off the window and cut nothing.
TEST_F(HeadMoveTest, AToolTurnedByTheHeadCutsInPartUnitsUnderTheModellerScale) {
  SetModellerScale(true);
  ASSERT_NEAR(PartUnitsPerModellerUnit(), 1 / 0.0254, 1e-9);
  const CFeature f = ABCMove(kFeatLineABC, {0.5, 0.5, 0}, {0.5, 1.5, 0}, {0, 90, 0}, {0, 90, 0}, 1, 1, false);
  StepList steps;
  ASSERT_TRUE(CollectAxisSteps(steps, f, 1));
  ASSERT_GE(steps.size(), 2u);
  for (const trMatrix& m : steps) {
    EXPECT_NEAR(FrameZ(m).x, 1, 1e-9);
    EXPECT_NEAR(FrameZ(m).z, 0, 1e-9);
  }
  EXPECT_TRUE(RenderFeatureCut(f, 1, 1, true, false, true, cs_, cs_, 0, 0));
  ResetModellerScale();
  SetDisplayCS(cs_, false);
  const double r = 0.25, want = 1.5 * (1.0 * r + kPi * r * r / 2);
  EXPECT_NEAR(Removed(), want, 0.03 * want);
  // Under the tool's axis the trough reaches the body's lowest facet: the tool is revolved on 72
  // meridians, so its side lies between the apothem r cos(2.5 degrees) and r below the axis. The
  // stock left of the tip is whole.
  const double unit = 2 / StockSlot(0).depthScale;
  const auto in = IntervalsAt(1.2, 1);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_LE(in[0], -r * std::cos(kPi / 72) + unit);
  EXPECT_GE(in[0], -r - unit);
  const auto whole = IntervalsAt(0.3, 1);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_NEAR(whole[0], 0, 2 / StockSlot(0).depthScale);
}

}  // namespace
