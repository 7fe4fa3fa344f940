// A tool's frames, preset offsets and the tool edits of the tool dialog's module through the
// internal interface: the matrices against the machine's own position matrices, the codes of
// every bad frame argument, errors inside the frame code kept from the caller, and the refusals
// that leave the caller's buffers and the tools as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pathdata/elements/feature.h"
#include "plugins/internal/qvi.h"
#include "tools/part/session_holder_defs.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

using frametest::Frames;
using frametest::Mul;
using frametest::Near;
using frametest::Turn;
using namespace tooltest;

// 7.25 has an exact binary form, so the plain comparison in Untouched holds without a tolerance.
constexpr double kUntouched = 7.25;
constexpr double kInchesPerMetre = 39.37007874;

// The twelve terms are three rows of four: term 7 goes to row 7 / 4 = 1, column 7 % 4 = 3. Terms
// 3, 7 and 11 are therefore the translation. The class is set by hand because the terms are
// written straight into the matrix.
trMatrix FromTerms(const double t[12]) {
  trMatrix m;
  for (int i = 0; i < 12; ++i) m.m[i / 4][i % 4] = t[i];
  m.cls = kMatOrient | kMatTranslate;
  return m;
}

template <size_t N>
void Fill(double (&a)[N]) {
  for (double& v : a) v = kUntouched;
}
// One changed element is enough to answer false, so a refusal that wrote part of its result before
// giving up is caught too.
template <size_t N>
bool Untouched(const double (&a)[N]) {
  for (double v : a)
    if (v != kUntouched) return false;
  return true;
}

class ToolGeometryTest : public ToolTest {
 protected:
  // The base fixture comes first and the cache is cleared last, once the machine and part are in
  // place, so no frame kept from an earlier test can answer for this one's positions.
  void SetUp() override {
    ToolTest::SetUp();
    InstallTestMachine();
    frametest::InstallFrameMachine();
    SetPart(true, true);
    ClearToolCSCache();
  }
  void TearDown() override {
    ClearToolCSCache();
    ToolTest::TearDown();
  }
  // The group is fixed at 1, so a test that places a tool with position 2 must fill
  // Frames().positions[{1, 2}] for it.
  static QV_MarskTool* Mill(int32_t n, int32_t pos) {
    QV_MarskTool* t = Place<FlatEndMill>(n);
    t->SetTG(1);
    t->SetTGPos(pos);
    return t;
  }
  static QV_MarskTool* Lathe(int32_t n, int32_t pos) {
    QV_MarskTool* t = Place<Diamond80>(n);
    t->SetTG(1);
    t->SetTGPos(pos);
    return t;
  }
};

TEST_F(ToolGeometryTest, PositionToTurretGroupIsTheMachinesPositionMatrixInPartUnits) {
  // The key is the turret group and position that Mill gives the tool below. The position matrix
  // is in metres while the inch part expects inches: 0.1 comes back as about 3.937. Only the
  // translation is scaled; the turn has no unit.
  Frames().positions[{1, 2}] = {Turn(2, 30, {0.1, -0.2, 0.3}), trMatrix{}};
  Mill(4, 2);
  double out[12];
  ASSERT_EQ(qvi_GetToolCSConvertMatrix(4, 1, 0, 0, out), 0);
  const double s = kInchesPerMetre;
  EXPECT_TRUE(Near(FromTerms(out), Turn(2, 30, {0.1 * s, -0.2 * s, 0.3 * s}), 1e-9));
  // Back again undoes it; kind 4 names the tool definition as kind 2 does.
  double back[12];
  // With the from and to frames swapped the answer must be the inverse, so the product of the two
  // matrices is the identity.
  ASSERT_EQ(qvi_GetToolCSConvertMatrix(4, 0, 1, 0, back), 0);
  EXPECT_TRUE(Near(Mul(FromTerms(back), FromTerms(out)), trMatrix{}));
  double viaTwo[12], viaFour[12];
  ASSERT_EQ(qvi_GetToolCSConvertMatrix(4, 2, 0, 1, viaTwo), 0);
  ASSERT_EQ(qvi_GetToolCSConvertMatrix(4, 4, 0, 1, viaFour), 0);
  EXPECT_TRUE(Near(FromTerms(viaTwo), FromTerms(viaFour)));
}

TEST_F(ToolGeometryTest, BadFrameArgumentsAnswerTheirCodesAndWriteNothing) {
  Frames().positions[{1, 1}] = {Turn(2, 90, {0.5, 0, 0}), trMatrix{}};
  Mill(1, 1);
  Lathe(2, 1);
  SetToolStatus(3, 0);  // a number not in the list
  enum Fn { kConvert, kRot, kPreset, kGage };
  // The columns a, b and c change meaning with the function called, and d is read only by the
  // rotation. A new row has to follow the argument order of its own function.
  struct Case {
    Fn fn;
    int32_t tool, a, b, c;  // (from, to, side) / (from orient, to orient, kind), side 0
    int32_t d;              // side for the rotation; (kind, side, orient) take a, b, c
    int32_t code;
  };
  // The same fault has different codes in different functions: a bad side is -3 for the conversion
  // and the rotation but -2 for the two vectors. Where two arguments are bad, as in frame 5 with
  // side 2, the row expects the frame's code, -2. The vector functions answer a bad kind with the
  // same -1 as a bad tool.
  const Case cases[] = {
      {kConvert, 0, 0, 1, 0, 0, -1},  {kConvert, -3, 0, 1, 0, 0, -1},
      {kConvert, 3, 0, 1, 0, 0, -1},  {kConvert, 1000, 0, 1, 0, 0, -1},
      {kConvert, 1, 5, 1, 0, 0, -2},  {kConvert, 1, 0, -1, 0, 0, -2},
      {kConvert, 1, 0, 1, 2, 0, -3},  {kConvert, 1, 5, 1, 2, 0, -2},
      {kRot, 1, 0, 1, 2, 0, -1},      // a mill tool has no orientations
      {kRot, 2, 0, 1, 5, 0, -2},      {kRot, 2, 0, 1, 2, 2, -3},
      {kRot, 2, 4, 1, 2, 0, -4},      {kRot, 2, 0, -1, 2, 0, -4},
      {kPreset, 0, 2, 0, 0, 0, -1},   {kPreset, 2, 5, 0, 0, 0, -1},
      {kPreset, 2, 2, 2, 0, 0, -2},   {kPreset, 2, 2, 0, 4, 0, -3},
      {kGage, 1, 2, 0, 0, 0, -1},     {kGage, 2, 2, 0, 4, 0, -3},
      {kGage, 2, 2, -1, 0, 0, -2},
  };
  for (const Case& c : cases) {
    // Both buffers are filled afresh for each row, so a write made by one row can't be blamed on
    // the next.
    double m[12], v[3];
    Fill(m);
    Fill(v);
    // No row expects 0, so a function left out of the switch would fail the comparison instead of
    // passing unnoticed.
    int32_t got = 0;
    switch (c.fn) {
      case kConvert: got = qvi_GetToolCSConvertMatrix(c.tool, c.a, c.b, c.c, m); break;
      case kRot: got = qvi_GetLTlRotMatrix(c.tool, c.a, c.b, c.c, c.d, m); break;
      case kPreset: got = qvi_GetToolCenterToPreset(c.tool, c.a, c.b, c.c, v); break;
      case kGage: got = qvi_GetGageCenterToTipCenterVec(c.tool, c.a, c.b, c.c, v); break;
    }
    EXPECT_EQ(got, c.code) << c.fn << " tool " << c.tool << " " << c.a << " " << c.b << " " << c.c;
    EXPECT_TRUE(Untouched(m) && Untouched(v)) << c.fn << " tool " << c.tool;
  }
}

TEST_F(ToolGeometryTest, ErrorsInsideTheFrameCodeBecomeTheLastCode) {
  Lathe(2, 1);
  // The current hooks are copied and only the position matrix one is replaced, which leaves the
  // rest of the test machine working up to the throw.
  MachineDefHooks h = GetMachineDefHooks();
  h.tgToolPosMatrices = [](int32_t, int32_t, trMatrix*, trMatrix*) -> bool {
    throw std::runtime_error("position matrix unreadable");
  };
  SetMachineDefHooks(h);
  double m[12], v[3];
  Fill(m);
  Fill(v);
  // The arguments here must all be good ones, or an argument code would be answered before the
  // hook is reached. The last code is -5 for the two matrices and -4 for the vector, as the vector
  // function has one argument code fewer.
  EXPECT_EQ(qvi_GetToolCSConvertMatrix(2, 1, 0, 0, m), -5);
  EXPECT_EQ(qvi_GetLTlRotMatrix(2, 0, 1, 0, 0, m), -5);
  EXPECT_TRUE(Untouched(m));
  EXPECT_EQ(qvi_GetToolCenterToPreset(2, 0, 0, 0, v), -4);
  EXPECT_TRUE(Untouched(v));
}

TEST_F(ToolGeometryTest, LatheOrientationTurnsComposeAndUndoEachOther) {
  Frames().positions[{1, 1}] = {Turn(1, 90, {0.2, 0, 0}), trMatrix{}};
  Lathe(2, 1);
  // Each kind is tried with all 16 pairs of the four orientations. Equal orientations must give
  // the identity, and a turn followed by its reverse must cancel out.
  for (int32_t kind : {1, 2, 3}) {
    for (int32_t a = 0; a < 4; ++a) {
      double same[12];
      ASSERT_EQ(qvi_GetLTlRotMatrix(2, a, a, kind, 1, same), 0);
      EXPECT_TRUE(Near(FromTerms(same), trMatrix{})) << kind << " " << a;
      for (int32_t b = 0; b < 4; ++b) {
        double there[12], back[12];
        ASSERT_EQ(qvi_GetLTlRotMatrix(2, a, b, kind, 1, there), 0);
        ASSERT_EQ(qvi_GetLTlRotMatrix(2, b, a, kind, 1, back), 0);
        EXPECT_TRUE(Near(Mul(FromTerms(back), FromTerms(there)), trMatrix{}))
            << kind << " " << a << " " << b;
      }
    }
  }
}

TEST_F(ToolGeometryTest, AMillToolHasNoPresetVectorAndTheTurnHasNoTranslation) {
  Frames().positions[{1, 1}] = {Turn(2, 90, {0.5, 0.1, 0}), trMatrix{}};
  Mill(1, 1);
  double v[3];
  Fill(v);
  // A mill tool is a success with a zero vector here, although the rotation call refuses one with
  // -1. The buffer is filled first so that the zeros must have been written.
  ASSERT_EQ(qvi_GetToolCenterToPreset(1, 1, 0, 0, v), 0);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 0);
  Lathe(2, 1);
  double m[12];
  qvi_GetLTlStdOrientToCuttingAngleMatrix(2, m);
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[7], 0);
  EXPECT_EQ(m[11], 0);
  // A rotation: its columns are unit and square to each other.
  const trMatrix r = FromTerms(m);
  // Element (i, j) of the transpose times the matrix is the dot product of columns i and j: 1 for
  // a column with itself and 0 for two different ones, which is the identity.
  trMatrix rt;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rt.m[i][j] = r.m[j][i];
  EXPECT_TRUE(Near(Mul(rt, r), trMatrix{}));
  // No such tool: the identity.
  qvi_GetLTlStdOrientToCuttingAngleMatrix(9, m);
  EXPECT_TRUE(Near(FromTerms(m), trMatrix{}));
}

TEST_F(ToolGeometryTest, TheDialogMatrixIsThePositionsOwn) {
  // The two matrices of the position differ on purpose: the second is the dialog's, and an answer
  // of the first, the 30 degree turn, would fail.
  Frames().positions[{1, 3}] = {Turn(2, 30), Turn(0, 90)};
  double m[12];
  ASSERT_EQ(qvi_GetToolGroupDlogMatrix(1, 3, m), 0);
  EXPECT_TRUE(Near(FromTerms(m), Turn(0, 90)));
  Fill(m);
  EXPECT_EQ(qvi_GetToolGroupDlogMatrix(0, 3, m), -1);
  EXPECT_EQ(qvi_GetToolGroupDlogMatrix(1, 3, nullptr), -1);
  EXPECT_TRUE(Untouched(m));
}

TEST_F(ToolGeometryTest, PresetOffsetsRoundTripInBothStoredForms) {
  Frames().positions[{1, 1}] = {Turn(2, 90, {0.5, 0.1, 0}), trMatrix{}};
  for (bool storesFull : {false, true}) {
    QV_MarskTool* t = Lathe(2, 1);
    t->SetUsePresetAsFull(storesFull);
    // Each pass places a new tool under the same number 2, so frames kept for the previous pass's
    // tool must not be used for this one.
    ClearToolCSCache();
    const double delta[3] = {0.25, -1.5, 0.125};
    ASSERT_EQ(qvi_SetToolDlgDeltaOffset(2, delta), 0);
    double got[3];
    ASSERT_EQ(qvi_GetToolDlgDeltaOffset(2, got), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], delta[i], 1e-12) << storesFull << i;
    double stored[3];
    // This reads the point as the tool keeps it, without the conversion the dialog calls make.
    // That is why the delta form can be compared exactly.
    t->GetPresetPt(stored);
    // A tool keeping deltas keeps the delta as given.
    if (!storesFull)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(stored[i], delta[i]);

    const double full[3] = {2.0, 0.75, -0.5};
    ASSERT_EQ(qvi_SetToolDlgFullOffset(2, full), 0);
    ASSERT_EQ(qvi_GetToolDlgFullOffset(2, got), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], full[i], 1e-12) << storesFull << i;
    // Either form read back from the other agrees with what was set.
    double deltaOfFull[3];
    // The full offset is read as a delta, that delta is set, and the full offset is read again.
    // The value passes through the conversion both ways, so the tolerance is wider than for a
    // plain read back.
    ASSERT_EQ(qvi_GetToolDlgDeltaOffset(2, deltaOfFull), 0);
    ASSERT_EQ(qvi_SetToolDlgDeltaOffset(2, deltaOfFull), 0);
    ASSERT_EQ(qvi_GetToolDlgFullOffset(2, got), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], full[i], 1e-9) << storesFull << i;
    ResetToolTable();
    ClearPartTools();
  }
}

TEST_F(ToolGeometryTest, PresetOffsetsOfAMissingToolAreZeroAndSettingThemDoesNothing) {
  const double p[3] = {1, 2, 3};
  // Setting an offset on a missing tool reports success but must not create the tool. A null
  // pointer is still answered -1 for the same missing number.
  EXPECT_EQ(qvi_SetToolDlgDeltaOffset(5, p), 0);
  EXPECT_EQ(qvi_SetToolDlgFullOffset(5, p), 0);
  EXPECT_EQ(QVTools::GetTool(5), nullptr);
  double got[3];
  Fill(got);
  EXPECT_EQ(qvi_GetToolDlgDeltaOffset(5, got), 0);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[2], 0);
  Fill(got);
  EXPECT_EQ(qvi_GetToolDlgFullOffset(5, got), 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(qvi_GetToolDlgDeltaOffset(5, nullptr), -1);
  EXPECT_EQ(qvi_SetToolDlgFullOffset(5, nullptr), -1);
}

TEST_F(ToolGeometryTest, ATrochoidToolIsACopyAtTheLowestFreeNumber) {
  QV_MarskTool* src = Mill(3, 1);
  src->SetMaterial(4);
  // Number 3 is taken by the source, so the first copy gets 1 and the next one 2. A second call
  // doesn't reuse the first copy.
  const int32_t n = qvi_CreateTrochoidTool(3);
  ASSERT_EQ(n, 1);
  const QV_MarskTool* copy = QVTools::GetTool(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->GetType(), src->GetType());
  EXPECT_EQ(copy->GetMaterial(), 4);
  EXPECT_EQ(GetToolTableStatus(1), 2);
  EXPECT_EQ(qvi_CreateTrochoidTool(3), 2);
  // Every number taken: no copy.
  for (int32_t k = 1; k < 1000; ++k)
    if (GetToolTableStatus(k) == 0) SetToolStatus(k, 1);
  EXPECT_EQ(qvi_CreateTrochoidTool(3), -1);
  EXPECT_EQ(qvi_CreateTrochoidTool(0), -1);
  EXPECT_EQ(qvi_CreateTrochoidTool(40000), -1);
}

TEST_F(ToolGeometryTest, APartNumberIsCarriedInTheMaterialAndTakenOff) {
  struct Case {
    int32_t material, part, code, after;
  };
  // The carried value is part * 100 + material: part 12 with material 8 gives 1208, and part 0
  // leaves 5 as it was. Materials 0 and 9 are refused while 1 and 8 pass. Part 30000000 would give
  // 3000000000, more than a 32-bit integer holds.
  const Case cases[] = {
      {1, 3, 0, 301}, {8, 12, 0, 1208}, {5, 0, 0, 5},
      {9, 2, -2, 9},  {0, 2, -2, 0},    {301, 4, -2, 301},  // already carries a number
      {2, -1, -1, 2}, {2, 30000000, -1, 2},
  };
  QV_MarskTool* t = Mill(6, 1);
  for (const Case& c : cases) {
    t->SetMaterial(c.material);
    EXPECT_EQ(qvi_ImportKVXAddPartNumToTool(6, c.part), c.code) << c.material << " " << c.part;
    EXPECT_EQ(t->GetMaterial(), c.after) << c.material << " " << c.part;
    // Taking the number off keeps the last two digits, 1208 becoming 8, and succeeds on a material
    // that carries none. It runs after the refused rows as well, so 301 ends as 1.
    EXPECT_EQ(qvi_ImportKVXRemovePartNumFromTool(6), 0);
    EXPECT_EQ(t->GetMaterial(), c.after % 100);
  }
  EXPECT_EQ(qvi_ImportKVXAddPartNumToTool(7, 1), -1);
  EXPECT_EQ(qvi_ImportKVXRemovePartNumFromTool(7), -1);
}

TEST_F(ToolGeometryTest, TheTipRadiusOfAFormComesFromItsFlanks) {
  // A circle centred on the axis at (0, c) through the origin has radius c; its distance to the
  // flank through (w - h tan a, 0) leaning by a from the vertical is (w - h tan a) cos a + c sin a.
  // Tangent: c = (w - h tan a) cos a / (1 - sin a).
  struct Case {
    double w, a, h;
  };
  for (const Case c : {Case{1, 30, 1}, Case{0.5, 40, 0.5}, Case{2, 20, 3}}) {
    // The function takes the angle in degrees, while the hand calculation needs radians. For width
    // 1, 30 degrees and height 1 the radius is 0.42265 * 0.86603 / 0.5, about 0.732, which is
    // below the height.
    const double ar = c.a * M_PI / 180;
    const double want = (c.w - c.h * std::tan(ar)) * std::cos(ar) / (1 - std::sin(ar));
    double r = 0;
    ASSERT_EQ(qvi_CalcBEMTipRad(c.w, c.a, c.h, &r), 0) << c.w << " " << c.a;
    EXPECT_NEAR(r, want, 1e-7) << c.w << " " << c.a;
  }
  // A narrow steep form: the tangent circle's centre lies above the form's height.
  double r = 5;
  // By the formula above the radius would be about 0.4295 * 0.9848 / 0.8264 = 0.512, more than the
  // height of 0.4, so the form is refused with -2.
  EXPECT_EQ(qvi_CalcBEMTipRad(0.5, 10, 0.4, &r), -2);
  EXPECT_EQ(qvi_CalcBEMTipRad(1, 30, 1, nullptr), -1);
}

TEST_F(ToolGeometryTest, ATaperedLollipopsRecordHasTheBallHeightOverItsNeck) {
  struct Case {
    int32_t shankType;
    double ballDia, neckDia;
    bool tapered;
    double ball;  // by hand: sqrt(R^2 - r^2) + R, or 2R over a neck as wide as the ball
  };
  // The first ball height uses R = 0.25 and r = 0.15: the root of 0.04 is 0.2, plus 0.25. In the
  // second row the neck is wider than the ball, the root would be of a negative number, and the
  // whole diameter counts.
  const Case cases[] = {
      {1, 0.5, 0.3, true, std::sqrt(0.0625 - 0.0225) + 0.25},  // 0.45
      {1, 0.5, 0.6, true, 0.5},
      {2, 0.5, 0.3, false, 0},  // stepped
      {0, 0.5, 0.3, false, 0},  // straight
  };
  for (const Case& c : cases) {
    auto* t = Place<QVTools::QV_Lollipop>(8);
    t->SetShankType(c.shankType);
    t->SetUnits(kToolInch);
    // Dimension 3 is the ball's diameter and 2 the neck's. Dimensions 1 and 4 are read back below
    // as the shank and flute lengths, and 5 is the value 3 expected in rec[3].
    ASSERT_EQ(SetMTlDimension(8, 3, c.ballDia), 0);
    ASSERT_EQ(SetMTlDimension(8, 2, c.neckDia), 0);
    ASSERT_EQ(SetMTlDimension(8, 1, 1), 0);
    ASSERT_EQ(SetMTlDimension(8, 4, 0.6), 0);
    ASSERT_EQ(SetMTlDimension(8, 5, 3), 0);
    double rec[8];
    Fill(rec);
    char name[256] = "untouched";
    EXPECT_EQ(qvi_IsTaperedLollipopTool(8, rec, name), c.tapered) << c.shankType;
    if (c.tapered) {
      // The lengths are read back from the tool, so the record is compared with what the tool
      // holds and not with what was asked for.
      double shankLen = 0, fluteLen = 0;
      GetMTlDimension(8, 1, shankLen);
      GetMTlDimension(8, 4, fluteLen);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(rec[i], c.ballDia, 1e-12);
      EXPECT_NEAR(rec[3], 3, 1e-12);
      EXPECT_NEAR(rec[4], shankLen, 1e-12);
      EXPECT_NEAR(rec[5], fluteLen, 1e-12);
      EXPECT_NEAR(rec[6], c.ball, 1e-12) << c.neckDia;
      // The last entry is what remains of dimension 5 after the shank, the flute and the ball.
      // With the lengths held as set, the first row gives 3 - 1 - 0.6 - 0.45 = 0.95.
      EXPECT_NEAR(rec[7], 3 - shankLen - fluteLen - c.ball, 1e-12);
      EXPECT_STREQ(name, "");
      // Without a record only the answer.
      EXPECT_TRUE(qvi_IsTaperedLollipopTool(8, nullptr, nullptr));
    } else {
      EXPECT_TRUE(Untouched(rec));
      EXPECT_STREQ(name, "untouched");
    }
    // The table is emptied so that the next row starts with a fresh tool 8 and none of this row's
    // dimensions.
    ResetToolTable();
    ClearPartTools();
  }
  Mill(9, 1);
  EXPECT_FALSE(qvi_IsTaperedLollipopTool(9, nullptr, nullptr));
  EXPECT_FALSE(qvi_IsTaperedLollipopTool(0, nullptr, nullptr));
}

// An empty fixture that gives the holder test a suite name of its own on top of the part fixture,
// without the frame machine of the tests above.
class ToolHolderPaths : public ToolPartTest {};

TEST_F(ToolHolderPaths, ClearingTakesOnlyThatToolsHolderShape) {
  Place<Diamond80>(2);
  Place<Diamond80>(3);
  for (int32_t n : {2, 3}) {
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_end(TPt3d{1, 0, 0});
    p.append(f);
    // The path is handed over while still open and closed only afterwards. Both tools get the same
    // shape, so only the tool number tells them apart when one is cleared.
    ASSERT_EQ(StoreToolHolderPath(n, p), 0);
    p.close();
  }
  ASSERT_TRUE(HasLatheToolShapePath(2));
  EXPECT_EQ(qvi_ClearToolHolderPath(2), 0);
  EXPECT_FALSE(HasLatheToolShapePath(2));
  EXPECT_TRUE(HasLatheToolShapePath(3));
  // Tool 2 still exists, so clearing it again succeeds; the refusals that follow are for numbers
  // without a tool.
  EXPECT_EQ(qvi_ClearToolHolderPath(2), 0);  // nothing left to clear
  EXPECT_EQ(qvi_ClearToolHolderPath(4), -1);
  EXPECT_EQ(qvi_ClearToolHolderPath(0), -1);
  EXPECT_TRUE(HasLatheToolShapePath(3));
}

// The tool dialog's host as the tool dialog module installs it: open or not, and the pages it
// was asked to show with the two bytes it was sent.
bool gDialogUp = false;
std::vector<std::pair<int, int>> gPages;
// Message 4102 asks whether the dialog is open, and 4098 carries two bytes, which are copied at
// once so the pointer isn't kept. Every message but 4102 is answered 0.
intptr_t DialogHost(int32_t message, intptr_t, void* data) {
  if (message == 4102) return gDialogUp ? 1 : 0;
  if (message == 4098) {
    const auto* b = static_cast<const uint8_t*>(data);
    gPages.emplace_back(b[0], b[1]);
  }
  return 0;
}

TEST_F(ToolGeometryTest, TheOffsetPageIsToggledOnlyInAnOpenToolDialog) {
  Lathe(2, 1);
  Mill(3, 1);
  SetToolDialogHost(&DialogHost);
  // The host is a plain function, so its state lives in globals that outlast a test and must be
  // set here before use.
  gPages.clear();
  gDialogUp = false;
  EXPECT_EQ(qvi_ToggleToolITOffsetDlg(1), -1);
  EXPECT_TRUE(gPages.empty());
  gDialogUp = true;
  SetDialogToolNumber(2);
  EXPECT_EQ(qvi_ToggleToolITOffsetDlg(1), 0);
  SetDialogToolNumber(3);
  EXPECT_EQ(qvi_ToggleToolITOffsetDlg(0), 0);
  ASSERT_EQ(gPages.size(), 2u);
  // The lathe tool with argument 1 sends (1, 1) and the mill tool with argument 0 sends (0, 0).
  // The order of the entries is the order of the calls.
  EXPECT_EQ(gPages[0], std::make_pair(1, 1));
  EXPECT_EQ(gPages[1], std::make_pair(0, 0));
  // The host is taken away so that later tests don't reach it. gDialogUp is still true at this
  // point, so the refusal below comes from the missing host alone.
  SetToolDialogHost(nullptr);
  EXPECT_EQ(qvi_ToggleToolITOffsetDlg(1), -1);
}

TEST_F(ToolGeometryTest, TheHolderOrientationDefaultIsTheSecondArgumentsLatheTool) {
  QV_LatheTool* lathe = QVTools::GetLatheTool(Lathe(2, 1));
  ASSERT_NE(lathe, nullptr);
  Mill(3, 1);
  const int32_t want = HolderDefOrientationOf(2);
  ASSERT_GE(want, 0);
  // The tool is first given an orientation other than the default, so that the refused call can be
  // seen to leave it alone and the good one to change it.
  lathe->SetOrientation(want == 0 ? 1 : 0);
  EXPECT_EQ(qvi_SetLatheHolderOrientFromDefault(2, 0), -1);  // the first number is not the tool
  EXPECT_NE(lathe->GetOrientation(), want);
  // Number 99 has no tool and the call still succeeds, as the tool is taken from the second
  // argument. There a mill tool or a number without a tool is refused.
  EXPECT_EQ(qvi_SetLatheHolderOrientFromDefault(99, 2), 0);
  EXPECT_EQ(lathe->GetOrientation(), want);
  EXPECT_EQ(qvi_SetLatheHolderOrientFromDefault(0, 3), -1);
  EXPECT_EQ(qvi_SetLatheHolderOrientFromDefault(0, 7), -1);
}

}  // namespace
