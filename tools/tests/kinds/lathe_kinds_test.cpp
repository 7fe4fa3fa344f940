/*
 * Checks the turning tools on a fixture that registers the tool kinds before a test starts. A
 * table gives the holder source, angles and size a tool of a given type number is born with, and
 * the same test then changes the tool and copies it through the factory. The other tests set one
 * property and read a linked one: tip and circle, corner and tip angle, pitch and threads per
 * inch. Several depend on the order of their calls, since a later setter may clear or reinterpret
 * what an earlier one stored.
 */
#include <cmath>
#include <memory>

#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

class LatheKinds : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    RegisterToolKinds();
  }
};

// Expected values of a newly made tool. tipHalf is half the tip angle in degrees and is listed
// apart from insertAngle, because the two differ for many types: 206 has 45 and 40.
struct LatheCase {
  int32_t type;
  qv_LTlHolderType source;
  double insertAngle;
  double tipHalf;
  double size;
};

class EveryLatheKind : public LatheKinds, public ::testing::WithParamInterface<LatheCase> {};

TEST_P(EveryLatheKind, IsBornWithItsDefaultsAndRoundTrips) {
  const LatheCase& k = GetParam();
  std::unique_ptr<QV_MarskTool> made(CreateToolOfKind(ToolType(k.type), "", nullptr));
  ASSERT_NE(made, nullptr);
  auto* lathe = GetLatheTool(made.get());
  ASSERT_NE(lathe, nullptr);
  EXPECT_EQ(int32_t(lathe->GetType()), k.type);
  EXPECT_EQ(lathe->GetHolderType(), k.source);
  EXPECT_EQ(lathe->LatheRecord().insert_angle, k.insertAngle);
  EXPECT_EQ(lathe->GetTipHalfAngle(), k.tipHalf);
  EXPECT_NEAR(lathe->GetSize(false), k.size, 1e-12);

  lathe->SetTipRad(0.0123);
  lathe->SetThickness(0.3);
  lathe->SetLen(0.77);
  lathe->SetSize(0.6);
  std::unique_ptr<QV_MarskTool> copy(CreateToolOfKind(ToolType(k.type), "", made.get()));
  auto* c = GetLatheTool(copy.get());
  ASSERT_NE(c, nullptr);
  // Compared with the source tool and not with the numbers set above, since one setter may move
  // another value, as tip radius and circle do in a round insert.
  EXPECT_EQ(c->GetTipRad(false), lathe->GetTipRad(false));
  EXPECT_EQ(c->GetThickness(false), lathe->GetThickness(false));
  EXPECT_EQ(c->GetSize(false), lathe->GetSize(false));
  EXPECT_EQ(c->GetHolderType(), lathe->GetHolderType());
  // The length of types 208 and 209 is left out, so this test promises nothing about it after a
  // copy.
  if (k.type != 208 && k.type != 209) EXPECT_EQ(c->GetLen(false), lathe->GetLen(false));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryLatheKind,
    ::testing::Values(LatheCase{200, 2, 0, 40, 0.15625}, LatheCase{201, 2, 27.5, 27.5, 0.25},
                      LatheCase{202, 2, 17.5, 17.5, 0.25}, LatheCase{203, 2, 45, 0, 0.1875},
                      LatheCase{204, 1, 45, 45, 0.5}, LatheCase{205, 1, 45, 30, 0.5},
                      LatheCase{206, 1, 45, 40, 0.5}, LatheCase{207, 1, 45, 54, 0.5},
                      LatheCase{208, 1, 45, 27.5, 0.5}, LatheCase{209, 1, 45, 45, 0.5},
                      LatheCase{210, 1, 45, 45, 0.1875}, LatheCase{211, 1, 45, 45, 0.1875},
                      LatheCase{212, 1, 45, 45, 0.125}, LatheCase{213, 1, 45, 30, 0.125},
                      LatheCase{214, 1, 45, 17.5, 0.5}, LatheCase{215, 2, 0, 0, 0},
                      LatheCase{216, 2, 0, 0, 0}, LatheCase{217, 4, 45, 0, 1.0},
                      LatheCase{218, 2, 17.5, 37.5, 0.25}),
    [](const auto& info) { return std::to_string(info.param.type); });

// The circle is twice the tip radius whichever of the two is set: tip 0.2 gives circle 0.4, circle
// 1.0 gives tip 0.5. An included angle of 60 is answered as a tip half angle of 30.
TEST_F(LatheKinds, ARoundInsertKeepsTipAndCircleTogether) {
  QV_RoundRLT r;
  EXPECT_EQ(r.GetTipRad(false), 0.09375);
  r.SetTipRad(0.2);
  EXPECT_EQ(r.GetInscribedCircle(false), 0.4);
  r.SetInscribedCircle(1.0);
  EXPECT_EQ(r.GetTipRad(false), 0.5);
  EXPECT_TRUE(r.SetIncludedAngle(60));
  EXPECT_EQ(r.GetTipHalfAngle(), 30);
  // Holder source 4 clears the included angle.
  r.SetHolderType(4);
  EXPECT_EQ(r.GetIncludeAngle(), 0);
}

// The obtuse corner of a diamond is 180 minus its acute one: 80 gives 100 and a half of 50, 75
// gives 105 and a half of 52.5. A triangle has no such corner, so the flag leaves its 30
// unchanged.
TEST_F(LatheKinds, DiamondsHeldAtTheirObtuseCornerWidenTheirTip) {
  QV_80DiamondCLT d;
  EXPECT_EQ(d.GetTipHalfAngle(), 40);
  ASSERT_TRUE(d.SetHolderDataUseObtuse(true));
  EXPECT_EQ(d.GetTipHalfAngle(), 50);
  QV_75DiamondELT e;
  e.SetHolderDataUseObtuse(true);
  EXPECT_EQ(e.GetTipHalfAngle(), 52.5);
  QV_TriangleTLT t;
  t.SetHolderType(2);
  t.SetHolderDataUseObtuse(true);
  EXPECT_EQ(t.GetTipHalfAngle(), 30);
}

TEST_F(LatheKinds, RectanglesHaveTheirLengthAndTwiceTheCircleAsWidth) {
  QV_ParallelKLT p;
  QV_RectangleLLT r;
  EXPECT_EQ(p.GetLen(false), 0.375);
  EXPECT_EQ(r.GetLen(false), 1.0);
  EXPECT_EQ(p.GetWidth(false), 1.0);
  // Width is stored through the circle, so 0.8 comes back as a circle of 0.4.
  r.SetWidth(0.8);
  EXPECT_EQ(r.GetInscribedCircle(false), 0.4);
  // A rectangle keeps its own length when it takes over a parallelogram.
  r.PreserveData(&p);
  EXPECT_EQ(r.GetLen(false), 1.0);
}

// Style 0 takes the width as threads per inch, so 8 gives a pitch of 25.4 / 8 = 3.175. Style 2
// counts in pitch, and 1.5 gives about 16.93 threads per inch. The style must be set before the
// value, as it decides how the number is read.
TEST_F(LatheKinds, LTypeThreadsCountInThreadsPerInchOrPitchByStyle) {
  QV_ThreadLLT t;  // style 0, width 8
  EXPECT_EQ(t.GetTPI(), 8);
  EXPECT_NEAR(t.GetPitch(), 3.175, 1e-12);
  t.SetThreadStyle(2);
  t.SetPitch(1.5);
  EXPECT_EQ(t.GetPitch(), 1.5);
  EXPECT_NEAR(t.GetTPI(), 25.4 / 1.5, 1e-12);
  // Zero threads per inch gives pitch zero instead of a division by zero, here in a style that
  // counts in pitch.
  t.SetTPI(0);
  EXPECT_EQ(t.GetPitch(), 0);
  EXPECT_EQ(t.GetTPI(), 0);
  // The insert's own half angle depends on the thread style, while the tip half angle stays at 30
  // for all the styles listed.
  struct { int style; double half; } halves[] = {{4, 14.5}, {5, 14.5}, {7, 27.5}, {9, 27.5},
                                                  {10, 15}, {0, 30}, {11, 30}};
  for (auto h : halves) {
    t.SetThreadStyle(h.style);
    EXPECT_EQ(t.GetHalfInsertTipAngle(), h.half) << h.style;
    EXPECT_EQ(t.GetTipHalfAngle(), 30);
  }
}

TEST_F(LatheKinds, LTypeCrestAndRootAreStoredWhenNoCatalogueRecordMatches) {
  QV_ThreadLLT t;
  t.SetThreadStyle(11);
  // Crest and root get different values so that a mix-up of the two would show.
  t.SetCrestRad(0.02);
  t.SetRootRad(0.03);
  EXPECT_EQ(t.GetCrestRad(false), 0.02);
  EXPECT_EQ(t.GetRootRad(false), 0.03);
}

TEST_F(LatheKinds, AThreadEdgeMovesOnlyBeyondItsThreshold) {
  QV_ThreadLLT t;
  // A shift of 1e-7 in both coordinates is below the threshold and is dropped, so the edge still
  // reads 0; the 0.1 further down is stored.
  const double nudge[2] = {1e-7, 1e-7};
  t.SetThreadEdge(nudge);
  double out[2];
  t.GetThreadEdge(out, false);
  EXPECT_EQ(out[0], 0);
  const double moved[2] = {0.1, 0};
  t.SetThreadEdge(moved);
  t.GetThreadEdge(out, false);
  EXPECT_EQ(out[0], 0.1);
}

// A new tool has no pitch and answers 0 both ways. A pitch of 2.0 mm gives 25.4 / 2 = 12.7 threads
// per inch, and setting 0 brings both back to the empty state without a division.
TEST_F(LatheKinds, NTypeThreadsConvertPitchWithoutDividingByZero) {
  QV_ThreadNLT t;
  EXPECT_EQ(t.GetTPI(), 0);
  EXPECT_EQ(t.GetPitch(), 0);
  t.SetPitch(2.0);
  EXPECT_NEAR(t.GetTPI(), 12.7, 1e-12);
  EXPECT_NEAR(t.GetPitch(), 2.0, 1e-12);
  t.SetPitch(0);
  EXPECT_EQ(t.GetTPI(), 0);
  EXPECT_TRUE(t.IsTPIStyle());
}

TEST_F(LatheKinds, AGrooveWithoutACatalogueMatchOnlyStoresTheFullRadiusFlag) {
  QV_GrooveLT g;
  const double width = g.GetTipWidth(false);
  g.SetUseFullRad(true);
  EXPECT_TRUE(g.GetUseFullRad());
  EXPECT_EQ(g.GetTipWidth(false), width);
  // Deflection compensation counts only while it is in use.
  g.SetDeflectionComp(3);
  EXPECT_EQ(g.GetDeflectionComp(), 0);
  g.SetUseDeflectionComp(true);
  g.SetDeflectionComp(3);
  EXPECT_EQ(g.GetDeflectionComp(), 3);
  g.SetUseDeflectionComp(false);
  EXPECT_EQ(g.GetDeflectionComp(), 0);
}

// Size is a diameter here, so 0.6 gives a radius of 0.3. Tile text has three decimals in inches
// and two in millimetres.
TEST_F(LatheKinds, UtilityAndFormToolsAnswerTheirSizesAndTiles) {
  QV_UtilLT u;
  EXPECT_EQ(u.GetSize(false), 1.0);
  EXPECT_EQ(u.GetThickness(false), 1.0);
  char tile[kToolTextSize];
  u.GetTileString(tile);
  EXPECT_STREQ(tile, "1.000");
  u.SetSize(0.6);
  EXPECT_EQ(u.GetRad(false), 0.3);
  QV_2DFormLT f;
  f.SetUnits(kToolMM);
  f.GetTileString(tile);
  EXPECT_STREQ(tile, "0.00");
  // A form tool has no size to pick by index: the call answers -1 and the size enum reads -2.
  EXPECT_EQ(f.SetValuesFromIndex(0), -1);
  EXPECT_EQ(f.GetSizeEnum(), -2);
  QV_CutOffLT c;
  c.GetTileString(tile);
  EXPECT_STREQ(tile, "0.188");
  // A utility tool made from an insert keeps no insert angle.
  QV_80DiamondCLT d;
  u.PreserveData(&d);
  EXPECT_EQ(u.GetInsertAngle(), 0);
}

TEST_F(LatheKinds, AThreeDFormDoesNotCarryItsSolidOver) {
  // The second argument arrives in b as its thickness, while b's solid reference reads -1 after
  // the takeover.
  QV_3DFormLT a(0, 2.5);
  QV_3DFormLT b;
  b.PreserveData(&a);
  EXPECT_EQ(b.GetThickness(false), 2.5);
  EXPECT_EQ(b.GetSolidRef(), -1);
  EXPECT_FALSE(b.UsesNotchRamp());
  EXPECT_FALSE(b.SupportsOther());
}

}  // namespace
}  // namespace tooltest
