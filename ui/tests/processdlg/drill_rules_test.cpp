// The numbers the process tabs compute: tip lengths, the diameter at the top of a hole, the
// entry angle conversions and the depth cuts of a drilling record, against the formulas worked
// by hand.
#include "ui/processdlg/drill_rules.h"

#include <cmath>

#include "tools/kinds/hole_tools.h"
#include "tools/keys/tool_info.h"
#include "document/op_services.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

using procdlgtest::ProcRulesTest;

TEST(DrillRules, EntryAngleConversions) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* name;
    double (*f)(double, double, double*);
    double a, b, want;
    bool stores;
  };
  const Case cases[] = {
      {"PiQuotientOf", PiQuotientOf, 0.1, 0.5, 0.5 / (pi * 0.1), true},
      {"PiQuotientOf a 0", PiQuotientOf, 0, 0.5, 0.5, true},
      {"PiProductOf", PiProductOf, 0.2, 3, pi * 0.6, true},
      {"HalfOverSlope", HalfOverSlope, 0.5, 2, 2.0, true},
      {"HalfOverSlope a 0", HalfOverSlope, 0, 2, 0, false},
      {"DoubleSlopeProduct", DoubleSlopeProduct, 0.25, 2, 1.0, true},
  };
  for (const Case& c : cases) {
    double out = -99;
    EXPECT_NEAR(c.f(c.a, c.b, &out), c.want, 1e-9) << c.name;
    EXPECT_NEAR(out, c.stores ? c.want : -99, 1e-9) << c.name;
  }
  EXPECT_NEAR(PiQuotientOf(0.1, 0.5), 1.591549, 1e-6);
  double out = -1;
  EXPECT_EQ(TanDegrees(90, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_NEAR(TanDegrees(45), 1, 1e-12);
  EXPECT_NEAR(TanDegrees(89.9), std::tan(89.9 * pi / 180), 1e-6);
  EXPECT_NEAR(AtanDegrees(1, &out), 45, 1e-12);
  EXPECT_NEAR(out, 45, 1e-12);
  EXPECT_NEAR(AtanDegrees(-1), -45, 1e-12);
}

TEST(DrillRules, TipLengthOfAHalfAngle) {
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(TipLength(59, 0.5), 0.150215, 1e-6);
  EXPECT_NEAR(TipLength(59, 0.5), std::tan(31 * pi / 180) * 0.25, 1e-12);
  EXPECT_NEAR(TipLength(45, 2), 1, 1e-12);
  EXPECT_NEAR(TipLength(90, 1), 0, 1e-12);  // a flat end has no point
}

TEST(DrillRules, ListContains) {
  EXPECT_TRUE(ListContains(3, {1, 3, 5}));
  EXPECT_FALSE(ListContains(4, {1, 3, 5}));
  EXPECT_FALSE(ListContains(0, {}));
}

TEST_F(ProcRulesTest, DepthCutsOfADrillingRecord) {
  struct Case {
    int32_t cycle;
    double top, bottom, maxStep;
    int32_t cuts;
    double step;
  };
  const Case cases[] = {
      {0, 1.0, 0.0, 0.3, 4, 0.25},
      {0, 0.9, 0.0, 0.3, 3, 0.3},
      {0, 0.0, -0.90004, 0.3, 3, 0.30001333},  // what is left is within the tolerance
      {0, 0.5, 0.0, 0.0, 1, 0.5},              // no step: one cut
      {0, 0.0, 0.5, 0.3, 1, -0.5},             // upside down: one cut of the (negative) depth
      {15, 1.0, 0.0, 0.3, 1, 0.3},             // chip breaking: one cut of the maximum step
  };
  for (const Case& c : cases) {
    trOpInfo info = Mill(0);
    info.set(OpInfoField<int32_t>{3109}, c.cycle);
    info.set(OpInfoMill::kTopZ, c.top);
    info.set(OpInfoMill::kBottomZ, c.bottom);
    info.set(OpInfoField<double>{3213}, c.maxStep);
    EXPECT_EQ(CalcDrillCuts(info), c.cuts) << c.top << " " << c.maxStep;
    EXPECT_EQ(info.get(OpInfoField<int16_t>{3269}), c.cuts);
    EXPECT_NEAR(info.get(OpInfoField<double>{3205}), c.step, 1e-7) << c.top << " " << c.maxStep;
  }
}

TEST_F(ProcRulesTest, DiameterAtTheTopOfTheHole) {
  const double pi = std::acos(-1.0);
  MakeTool(1, 6, 0.25);                              // a 118-degree drill, diameter 0.5
  MakeTool(2, 0, 0.5);                               // a flat end mill: its tip is its full radius
  auto* chamfer = MakeTool(3, 7, 0.1);               // a tool with a shank chamfer
  ASSERT_NE(chamfer, nullptr);
  chamfer->SetShankRad(0.3);
  chamfer->SetDraftAngle(45);
  chamfer->SetFluteLen(0.2);
  static_cast<QVTools::QV_Drill*>(chamfer)->SetTipAngle(90);
  // A center drill's flutes are its pilot, which its other sizes give.
  const double flute = GetMTlFluteLen(3);
  const double tan59 = std::tan(59 * pi / 180), tan31 = std::tan(31 * pi / 180);
  struct Case {
    int16_t tool;
    double top, bottom;
    double depthToFull, diameter;
    bool shank;
  };
  // Chamfer tool: point 0.1 long (90 degrees, radius 0.1), its flutes, then a 45-degree draft
  // from radius 0.1 to 0.3 over 0.2: full diameter 0.3 + flutes above the tip.
  const Case cases[] = {
      {1, 0.1, 0.0, 0.25 * tan31, 2 * 0.1 * tan59, false},
      {1, 1.0, 0.0, 0.25 * tan31, 0.5, false},
      {1, -0.1, 0.0, 0.25 * tan31, 0.0, false},
      {2, 0.3, 0.0, 0.0, 1.0, false},
      {3, 0.05, 0.0, 0.3 + flute, 0.1, false},
      {3, flute + 0.2, 0.0, 0.3 + flute, 2 * (0.1 + 0.1), true},
      {3, flute + 0.5, 0.0, 0.3 + flute, 0.6, true},
  };
  for (const Case& c : cases) {
    ProcessRecord r{};
    r.tool = c.tool;
    r.info = Mill(0);
    r.info.set(OpInfoMill::kTopZ, c.top);
    r.info.set(OpInfoMill::kBottomZ, c.bottom);
    EXPECT_NEAR(DepthToFullDiameter(r), c.depthToFull, 1e-9) << c.tool << " " << c.top;
    EXPECT_NEAR(FullDiameterZ(r), c.depthToFull + c.bottom, 1e-9) << c.tool << " " << c.top;
    EXPECT_EQ(UsesShankChamfer(r), c.shank) << c.tool << " " << c.top;
    EXPECT_NEAR(DiameterAtTop(r), c.diameter, 1e-9) << c.tool << " " << c.top;
  }
}

}  // namespace
