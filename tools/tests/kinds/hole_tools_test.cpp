/*
 * Checks drilling, boring, tapping and reaming tools against a fresh fixture that registers the
 * tool kinds before a test starts. One parameterised test makes a tool by its type number,
 * compares its starting state with a table row, changes it, and builds a second tool from it
 * through the factory. The remaining tests work on tool objects directly and follow how one
 * dimension drives another, or what PreserveData keeps when a tool takes over another of the same
 * or a different kind.
 */
#include <cmath>
#include <cstring>
#include <memory>

#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

class HoleKinds : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterToolKinds();
  }
};

// Expected state of a newly made tool. The test reads any negative options or tipAngle as "none",
// so an angle of 0 would still be checked.
struct HoleCase {
  int32_t type;
  qv_teOptionsType options;  // -1: none
  double tipAngle;           // -1: no tip angle
};

class EveryHoleTool : public HoleKinds, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(EveryHoleTool, IsBornStraightAndRoundTripsItsRecord) {
  const HoleCase& k = GetParam();
  std::unique_ptr<QV_MarskTool> made(CreateToolOfKind(ToolType(k.type), "", nullptr));
  ASSERT_NE(made, nullptr);
  auto* mill = GetMillTool(made.get());
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(int32_t(mill->GetType()), k.type);
  EXPECT_EQ(mill->GetShankType(), 0);
  if (k.options < 0) {
    EXPECT_EQ(mill->GetOptionsPtr(), nullptr);
  } else {
    ASSERT_NE(mill->GetOptionsPtr(), nullptr);
    EXPECT_EQ(mill->GetOptionsPtr()->GetType(), k.options);
  }
  // The cast result is used at once, so a row may give a tip angle only for a type that derives
  // from QV_Drill; rows with -1 skip both casts.
  if (k.tipAngle >= 0) EXPECT_EQ(dynamic_cast<QV_Drill*>(mill)->GetTipAngle(), k.tipAngle);

  mill->SetLen(2.75);
  mill->SetRad(0.3125);
  std::unique_ptr<QV_MarskTool> copy(CreateToolOfKind(ToolType(k.type), "", made.get()));
  auto* c = GetMillTool(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetLen(false), 2.75);
  // Compared with the source tool's answer and not with 0.3125, so the check also holds for a kind
  // that derives or adjusts the value.
  EXPECT_EQ(c->GetRad(false), mill->GetRad(false));
  EXPECT_EQ(c->GetFluteLen(false), mill->GetFluteLen(false));
  EXPECT_EQ(c->GetShankRad(false), mill->GetShankRad(false));
  if (k.tipAngle >= 0) {
    EXPECT_EQ(dynamic_cast<QV_Drill*>(c)->GetTipAngle(), dynamic_cast<QV_Drill*>(mill)->GetTipAngle());
  }
}

// The type number becomes the test's name suffix, so a type may appear in one row only: the test
// framework needs unique names.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryHoleTool,
                         ::testing::Values(HoleCase{6, -1, 118}, HoleCase{7, -1, 118},
                                           HoleCase{8, -1, 90}, HoleCase{9, -1, -1},
                                           HoleCase{10, -1, 180}, HoleCase{11, -1, 90},
                                           HoleCase{12, 1, -1}, HoleCase{16, -1, -1},
                                           HoleCase{17, -1, 180}),
                         [](const auto& info) { return std::to_string(info.param.type); });

TEST_F(HoleKinds, ADrillsRadiusFollowsItsCone) {
  QV_Drill d;
  // 59 is half the 118 degree tip angle. At height 0.1 the cone is about 0.166 wide in radius; it
  // reaches the full 0.5 at about 0.300, so 0.35 lies on the straight body. A negative height
  // answers the full radius too.
  const double t = std::tan(59 * kDeg);
  EXPECT_NEAR(d.GetRadAtVal(0.1), t * 0.1, 1e-12);
  EXPECT_EQ(d.GetRadAtVal(0.35), 0.5);
  EXPECT_NEAR(0.5 / t, 0.300, 0.001);
  EXPECT_EQ(d.GetRadAtVal(-0.1), 0.5);
  EXPECT_EQ(d.GetTipRad(true), 0);
}

TEST_F(HoleKinds, ChangingKindsSetsTheKindsTipAngle) {
  QV_Drill drill;
  QV_SpotDrill spot;
  spot.PreserveData(&drill);
  EXPECT_EQ(spot.GetTipAngle(), 90);
  drill.PreserveData(&spot);
  EXPECT_EQ(drill.GetTipAngle(), 118);
  QV_FinishEndMill end;
  QV_Tap tap;
  // 150 differs from the tap's usual 180, so the result shows that taking over an end mill resets
  // the angle.
  tap.SetTipAngle(150);
  tap.PreserveData(&end);
  EXPECT_EQ(tap.GetTipAngle(), 180);
  // Within a kind the angle travels.
  QV_SpotDrill spot2;
  spot.SetTipAngle(100);
  spot2.PreserveData(&spot);
  EXPECT_EQ(spot2.GetTipAngle(), 100);
}

// The expected numbers follow radius = tip radius + taper length, as on a 90 degree cone. The
// steps build on one another: radius 0.5 leaves taper 0.5 and tip 0, then tip 0.1 pushes the
// radius to 0.6, and halfway up, at 0.25, the radius is 0.35. At 180 degrees the cone is flat and
// has no taper.
TEST_F(HoleKinds, ACountersinkKeepsItsConeBetweenTipAndRadius) {
  QV_CounterSink cs;
  EXPECT_NEAR(cs.GetTipRad(false), 0.25, 1e-12);
  cs.SetTaperLen(1);
  EXPECT_NEAR(cs.GetRad(false), 1.0, 1e-12);
  EXPECT_NEAR(cs.GetTipRad(false), 0, 1e-12);
  // A smaller radius cuts the taper where the cone meets the axis.
  cs.SetRad(0.5);
  EXPECT_NEAR(cs.GetTaperLen(false), 0.5, 1e-12);
  cs.SetTipRad(0.1);
  EXPECT_NEAR(cs.GetRad(false), 0.6, 1e-12);
  EXPECT_NEAR(cs.GetRadAtVal(0), 0.1, 1e-12);
  EXPECT_NEAR(cs.GetRadAtVal(0.25), 0.35, 1e-12);
  cs.SetTipAngle(180);
  EXPECT_EQ(cs.GetTaperLen(false), 0);
  EXPECT_NEAR(cs.GetTipRad(false), 0, 1e-12);
}

TEST_F(HoleKinds, ACentreDrillDerivesItsFluteLength) {
  QV_CenterDrill cd;
  // Height of a 118 degree point of radius 0.5, about 0.300, since tan 31 equals 1 / tan 59. Pilot
  // 0.5 and shoulder 0.05 on top give a flute length near 0.850.
  const double tip = 0.5 * std::tan(31 * kDeg);
  EXPECT_NEAR(cd.GetShoulderRad(false), 0.55, 1e-12);
  EXPECT_NEAR(cd.GetFluteLen(false), tip + 0.5 + 0.05, 1e-12);
  // Writing back the derived length must leave the pilot at 0.5; a setter that forgot the tip or
  // the shoulder would shift it.
  cd.SetFluteLen(cd.GetFluteLen(false));
  EXPECT_NEAR(cd.GetPilotLen(false), 0.5, 1e-12);
  cd.SetFluteLen(1.0);
  EXPECT_NEAR(cd.GetFluteLen(false), 1.0, 1e-12);
  // Radius along the tip cone, the pilot and the shoulder.
  EXPECT_NEAR(cd.GetRadAtVal(tip / 2), 0.25, 1e-12);
  EXPECT_NEAR(cd.GetRadAtVal(tip + 0.1), 0.5, 1e-12);
  // With flute length 1.0 the shoulder runs from 0.95 to 1.0, so 0.975 is its middle: 0.5 + 0.025.
  EXPECT_NEAR(cd.GetRadAtVal(0.975), 0.525, 1e-12);
  EXPECT_NEAR(cd.GetRadAtVal(2), 0.55, 1e-12);
  // The shank stays straight.
  cd.ChangeShankType(2);
  cd.SetShankType(2);
  EXPECT_EQ(cd.GetShankType(), 0);
  char tile[kToolTextSize];
  cd.GetTileString(tile);
  EXPECT_STREQ(tile, "1.100");
}

// Pitch is in millimetres, so the two are linked by 25.4: 20 threads per inch is a pitch of 1.27.
// Zero stands for no thread and stays zero in both directions.
TEST_F(HoleKinds, ATapConvertsPitchAndThreadsPerInchWithoutDividingByZero) {
  QV_Tap tap;
  EXPECT_NEAR(tap.GetTPI(), 25.4 / 1.5, 1e-12);
  tap.SetTPI(20);
  EXPECT_NEAR(tap.GetPitch(), 1.27, 1e-12);
  tap.SetTPI(0);
  EXPECT_EQ(tap.GetPitch(), 0);
  EXPECT_EQ(tap.GetTPI(), 0);
  tap.SetNonCuttingLen(0.2);
  EXPECT_EQ(tap.GetLeadTip(false), 0.2);
}

// A bore answers its radius as flute length, also after taking over an end mill. A back bore keeps
// a separate cutting length, which SetFluteLen writes.
TEST_F(HoleKinds, ABoreKeepsItsFluteLengthAtItsRadius) {
  QV_Bore bore;
  bore.SetRad(0.375);
  EXPECT_EQ(bore.GetFluteLen(false), 0.375);
  QV_FinishEndMill end;
  end.SetRad(0.2);
  bore.PreserveData(&end);
  EXPECT_EQ(bore.GetFluteLen(false), 0.2);
  QV_BackBore back;
  back.SetRad(0.3);
  EXPECT_EQ(back.GetFluteLen(false), 1.0);  // its own cutting length
  back.SetFluteLen(0.4);
  EXPECT_EQ(back.GetCuttingLen(false), 0.4);
}

TEST_F(HoleKinds, AReamerFromAnotherKindGetsTheDefaultTip) {
  QV_Reamer a;
  a.SetNonCuttingLen(0.3);
  a.SetNonCuttingRad(0.2);
  QV_Reamer b;
  b.PreserveData(&a);
  EXPECT_EQ(b.GetNonCuttingLen(false), 0.3);
  EXPECT_EQ(b.GetNonCuttingRad(false), 0.2);
  QV_FinishEndMill end;
  // b still holds 0.3 and 0.2 from the first takeover, so the defaults below prove that these are
  // overwritten and not just left alone.
  b.PreserveData(&end);
  EXPECT_EQ(b.GetNonCuttingLen(false), 0);
  EXPECT_EQ(b.GetNonCuttingRad(false), 0.5);
}

}  // namespace
}  // namespace tooltest
