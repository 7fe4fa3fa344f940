// The cam profile: the motion laws and the table against the laws' own formulas, the end angle's
// normalisation, and the dialog made headless from the program's resources building a connected,
// selected curve with a point at each end whose samples follow the law.
#include "ui/dialogs/cam_profile.h"

#include <cmath>
#include <vector>

#include "geometry/curve_data.h"
#include "geometry/joins.h"
#include "platform/window_slots.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

// Checks the cam from the inside outwards: first the fractions each law gives and the table behind
// law 3, then the end angle and the profile's points, and last the dialog that turns them into
// geometry. The dialog tests hit items as a user would and read the result back from the work
// group and the selection list. The settings record, the window slots and the palette's handlers
// outlive a single test, so they are put back by hand.
double Table(int32_t j) {
  double t[kCamPoints];
  FillCamLawTable(t);
  return t[j];
}

TEST(CamLaws, FractionsFollowTheLawsFormulas) {
  double t[kCamPoints];
  FillCamLawTable(t);
  // Index 0 is the start of the motion and 120 its end. The span differs in size and sign from law
  // to law, yet the expected fraction depends on j alone.
  for (int32_t j = 0; j < kCamPoints; ++j) {
    const double x = j / 120.0;  // fraction of the span
    EXPECT_NEAR(CamLawFraction(0, j, 300, t), x, 1e-12) << j;
    EXPECT_NEAR(CamLawFraction(1, j, -300, t), (1 - std::cos(M_PI * x)) / 2, 1e-12) << j;
    EXPECT_NEAR(CamLawFraction(2, j, 360, t), x - std::sin(2 * M_PI * x) / (2 * M_PI), 1e-12) << j;
    // Exact equality, since law 3 hands out the table's entry as it is.
    EXPECT_EQ(CamLawFraction(3, j, 60, t), t[j]) << j;
  }
  // Both laws are symmetrical: they start at 0, pass one half at the middle and end at 1.
  for (int16_t law = 1; law <= 2; ++law) {
    EXPECT_NEAR(CamLawFraction(law, 0, 300, t), 0, 1e-12);
    EXPECT_NEAR(CamLawFraction(law, 60, 300, t), 0.5, 1e-12);
    EXPECT_NEAR(CamLawFraction(law, 120, 300, t), 1, 1e-12);
  }
}

TEST(CamLaws, TheModifiedSineTableAsListed) {
  struct Case {
    int32_t j;
    double v;
  } cases[] = {{0, 0}, {2, 0.00005}, {12, 0.01069}, {16, 0.02389}, {51, 0.36995}, {60, 0.5},
               {69, 0.63005}, {104, 0.97611}, {118, 0.99995}, {120, 1}};
  for (const Case& c : cases) EXPECT_NEAR(Table(c.j), c.v, 1e-12) << c.j;
  // The second half mirrors the first: entry 51 is 0.36995 and entry 69 is 0.63005, which add up
  // to 1.
  for (int32_t i = 0; i <= 60; ++i) EXPECT_NEAR(Table(120 - i), 1 - Table(i), 1e-12) << i;
  // The table may stay level but must not fall, or the follower would move back during its rise.
  for (int32_t i = 1; i < kCamPoints; ++i) EXPECT_GE(Table(i), Table(i - 1)) << i;
}

// Direction 1 puts the end above the start by more than 0 and at most 360 degrees, direction 0
// below it likewise. From 0, 1000 becomes 280 after two turns off. Equal angles give a full turn,
// not an empty span: 90 to 90 becomes 450 or -270.
TEST(CamLaws, EndAngleMovedByWholeTurns) {
  struct Case {
    double start, end;
    int16_t direction;
    double want;
  } cases[] = {
      {120, 60, 1, 420}, {60, 120, 0, -240}, {120, 60, 0, 60}, {60, 120, 1, 120},
      {90, 90, 1, 450},  {90, 90, 0, -270},  {0, 1000, 1, 280}, {0, -1000, 0, -280},
      {0, 720, 1, 360},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormaliseCamEndAngle(c.start, c.end, c.direction), c.want) << c.start << " " << c.end << " " << c.direction;
}

TEST(CamLaws, DefaultsRiseLinearlyFrom120DownTo60) {
  const CamSettings s;
  EXPECT_EQ(s.law, 0);
  EXPECT_EQ(s.direction, 0);
  double t[kCamPoints];
  FillCamLawTable(t);
  TPt3d p[kCamPoints];
  const double span = NormaliseCamEndAngle(s.startAngle, s.endAngle, s.direction) - s.startAngle;
  // With direction 0 the end of 60 already lies below 120, so it stays and the span is negative.
  ASSERT_EQ(span, -60);
  CamProfilePoints(s, span, t, p);
  for (int32_t j = 0; j < kCamPoints; ++j) {
    // Radius and angle both change evenly: point 60 lies at radius 1.6 and 90 degrees.
    EXPECT_NEAR(std::hypot(p[j].x, p[j].y), 1.5 + 0.2 * j / 120, 1e-12) << j;
    EXPECT_NEAR(std::atan2(p[j].y, p[j].x) * 180 / M_PI, 120 - 0.5 * j, 1e-9) << j;
    EXPECT_EQ(p[j].z, 0);
  }
}

class CamDialog : public SmallDialogsTest {
 protected:
  // The slot is cleared along with the dialog, as it would otherwise keep pointing at a deleted
  // object. This happens before the base class takes down its own state.
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kCamWindow)) {
      delete d;
      SetSlot(kCamWindow, nullptr, nullptr);
    }
    GetCamSettings() = CamSettings{};
    SmallDialogsTest::TearDown();
  }
  // Points come before curves whatever the order of selection; the build test relies on this when
  // it takes the curve from the third place.
  static std::vector<GeoRef> Selected() {
    std::vector<GeoRef> out;
    for (int32_t k : {kGeoPoint, kGeoCurve}) {
      std::vector<GeoRef> refs;
      GetGeoSelectList().CollectOfKind(k, refs);
      out.insert(out.end(), refs.begin(), refs.end());
    }
    return out;
  }
};

TEST_F(CamDialog, SimpleHarmonicIncreasingBuildsTheConnectedSelectedProfile) {
  OpenCamDialog();
  ASSERT_NE(dynamic_cast<CCam*>(DialogObjectOf(kCamWindow)), nullptr);
  EXPECT_NEAR(GetItemReal(kCamWindow, kCamStartRadius), 1.5, 1e-12);
  EXPECT_NEAR(GetItemReal(kCamWindow, kCamEndAngle), 60, 1e-12);
  EXPECT_NEAR(GetItemReal(kCamWindow, kCamTolerance), 0.001, 1e-12);
  EXPECT_NE(TKGetItemValue(kCamWindow, 2), 0);
  EXPECT_NE(TKGetItemValue(kCamWindow, kCamDecreasing), 0);
  // Taken before the build, so geometry already in the work group does not matter.
  const int32_t pointsBefore = CountLivePoints(GetCurWG()), curvesBefore = CountLiveCurves(GetCurWG());

  // The law's item is its number plus 2, so item 3 is law 1 and item 5 further down is law 3.
  Hit(kCamWindow, 3);
  Hit(kCamWindow, kCamIncreasing);
  EXPECT_NE(TKGetItemValue(kCamWindow, 3), 0);
  EXPECT_EQ(TKGetItemValue(kCamWindow, 2), 0);
  EXPECT_EQ(TKGetItemValue(kCamWindow, kCamDecreasing), 0);
  Hit(kCamWindow, kCamBuild);

  // Points, curve and connections together make one undo entry.
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{10}));
  // Increasing from 120, the end of 60 is moved up a turn to 420, and the moved value is kept in
  // the settings. The span is now 300 degrees.
  EXPECT_EQ(GetCamSettings().endAngle, 420);
  ASSERT_EQ(CountLivePoints(GetCurWG()), pointsBefore + 2);
  ASSERT_EQ(CountLiveCurves(GetCurWG()), curvesBefore + 1);
  const std::vector<GeoRef> sel = Selected();
  ASSERT_EQ(sel.size(), 3u);
  const GeoRef a = sel[0], b = sel[1], curve = sel[2];
  ASSERT_EQ(curve.type, kGeoCurve);
  EXPECT_EQ(GetGeoConnect(curve, 1), a);
  EXPECT_EQ(GetGeoConnect(curve, 2), b);
  // The profile is open, so each end point has the curve as its neighbour on both sides.
  for (const GeoRef& p : {a, b}) {
    EXPECT_EQ(GetGeoConnect(p, 1), curve);
    EXPECT_EQ(GetGeoConnect(p, 2), curve);
  }
  for (const GeoRef& r : {a, b, curve}) EXPECT_TRUE(GeoIsConnected(r));
  trPoint pa, pb;
  ASSERT_TRUE(GetPointRecord(a.slot, false, pa));
  ASSERT_TRUE(GetPointRecord(b.slot, false, pb));
  EXPECT_NEAR(pa.x, 1.5 * std::cos(120 * M_PI / 180), 1e-9);
  EXPECT_NEAR(pa.y, 1.5 * std::sin(120 * M_PI / 180), 1e-9);
  // 420 degrees is the same direction as 60, so the plain angle serves here.
  EXPECT_NEAR(pb.x, 1.7 * std::cos(60 * M_PI / 180), 1e-9);
  EXPECT_NEAR(pb.y, 1.7 * std::sin(60 * M_PI / 180), 1e-9);

  // The curve through the law: r(θ) = 1.5 + 0.2 (1 - cos(π (θ - 120) / 300)) / 2 within the
  // tolerance, sampled along its parameter range.
  trCurve c;
  ASSERT_TRUE(GetCurveRecord(curve.slot, c));
  double at[3];
  ASSERT_TRUE(CurvePointAt(GetCurWG(), curve.slot, c.t0, GetCurCS(), at));
  EXPECT_NEAR(at[0], pa.x, 1e-6);
  EXPECT_NEAR(at[1], pa.y, 1e-6);
  ASSERT_TRUE(CurvePointAt(GetCurWG(), curve.slot, c.t1, GetCurCS(), at));
  EXPECT_NEAR(at[0], pb.x, 1e-6);
  EXPECT_NEAR(at[1], pb.y, 1e-6);
  double nearestToBottom = 1e9;
  for (int k = 0; k <= 400; ++k) {
    ASSERT_TRUE(CurvePointAt(GetCurWG(), curve.slot, c.t0 + (c.t1 - c.t0) * k / 400, GetCurCS(), at));
    // atan2 answers between -180 and 180 while the profile runs from 120 to 420, so whole turns
    // are added. The small slack is for the first sample: a hair below 120 it would otherwise
    // become 480, where the formula gives about 1.68 instead of 1.5.
    double theta = std::atan2(at[1], at[0]) * 180 / M_PI;
    while (theta < 120 - 1e-9) theta += 360;
    const double want = 1.5 + 0.2 * (1 - std::cos(M_PI * (theta - 120) / 300)) / 2;
    // The limit is just above the 0.001 shown as the dialog's tolerance.
    EXPECT_NEAR(std::hypot(at[0], at[1]), want, 0.0011) << k;
    // At 270 degrees half the span is done and the radius is 1.6, which is the point (0, -1.6).
    // Passing through it shows that the curve took the long way round.
    nearestToBottom = std::min(nearestToBottom, std::hypot(at[0] - 0, at[1] + 1.6));
  }
  EXPECT_LT(nearestToBottom, 0.001);
}

TEST_F(CamDialog, SettingsAreKeptAcrossOpenings) {
  OpenCamDialog();
  Hit(kCamWindow, 5);
  Hit(kCamWindow, kCamIncreasing);
  SetItemRealValue(kCamWindow, kCamEndRadius, 2.25);
  Hit(kCamWindow, kCamEndRadius);
  delete DialogObjectOf(kCamWindow);
  SetSlot(kCamWindow, nullptr, nullptr);
  // Clears the settings in memory, so the values found after reopening must have been stored
  // elsewhere and loaded again.
  GetCamSettings() = CamSettings{};
  OpenCamDialog();
  EXPECT_EQ(GetCamSettings().law, 3);
  EXPECT_EQ(GetCamSettings().direction, 1);
  EXPECT_EQ(GetCamSettings().endRadius, 2.25);
  EXPECT_NE(TKGetItemValue(kCamWindow, 5), 0);
  EXPECT_NE(TKGetItemValue(kCamWindow, kCamIncreasing), 0);
  EXPECT_NEAR(GetItemReal(kCamWindow, kCamEndRadius), 2.25, 1e-12);
}

}  // namespace

namespace {

// The main level's item 4 shows the shapes, whose item 16 opens the cam dialog and, a second
// time, closes it.
TEST_F(CamDialog, TheShapesPalettesItem16OpensAndClosesIt) {
  RegisterCADPaletteLevels();
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  SetCurrentCADSubPalette(kCADMainSet);
  CADPalToolHit(4);
  ASSERT_EQ(CurrentCADSubPalette(), kShapeTools);
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 16));
  CADPalToolHit(16);
  ASSERT_NE(dynamic_cast<CCam*>(DialogObjectOf(kCamWindow)), nullptr);
  EXPECT_NE(GetWindowOfNumber(kCamWindow), nullptr);
  // The same tool closes the dialog when it is already open.
  CADPalToolHit(16);
  EXPECT_EQ(GetWindowOfNumber(kCamWindow), nullptr);
  // Another sub-palette's item 16 is no cam.
  SetCurrentCADSubPalette(kChainTools);
  SwitchCADSubPalette();
  CADPalToolHit(16);
  EXPECT_EQ(GetWindowOfNumber(kCamWindow), nullptr);
  // The fixture's TearDown removes only the cam window, so the palette and its slot are cleared
  // here.
  if (CDlog* d = DialogObjectOf(kCADPalWindow)) {
    delete d;
    SetSlot(kCADPalWindow, nullptr, nullptr);
  }
  // The handlers registered at the start are shared, so they must not stay for the next test.
  ClearCADPalToolHandlers();
}

}  // namespace
