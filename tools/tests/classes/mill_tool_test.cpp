/*
 * Checks how mill tools keep and answer their dimensions, shank, options, holder fields and names.
 * Getters with a flag answer in the part's units for true and give the stored number for false, so
 * a test can switch the part with SetPart and read the same tool again. Radius, flute length,
 * shank and options act on one another, so the order of the setter calls matters. The tests of the
 * kind names point the global language file reference at a file of their own and put it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "services/tests/text_fixture.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class MillTool : public ToolTest {};

constexpr double kDeg = 3.14159265358979323846 / 180.0;

TEST_F(MillTool, ANewEndMillAnswersItsLengthsInThePartsUnits) {
  SetPart(true, true);
  FlatEndMill t;
  EXPECT_EQ(t.GetRad(true), 0.5);
  EXPECT_EQ(t.GetFluteLen(true), 1.0);
  EXPECT_EQ(t.GetLen(true), 2.0);
  SetPart(true, false);
  // The tool itself stays in inches: 0.5 becomes 12.7 and 2.0 becomes 50.8 only in the answer, so
  // the call with false below still gives 2.0.
  EXPECT_NEAR(t.GetRad(true), 12.7, 1e-12);
  EXPECT_NEAR(t.GetFluteLen(true), 25.4, 1e-12);
  EXPECT_NEAR(t.GetLen(true), 50.8, 1e-12);
  EXPECT_EQ(t.GetLen(false), 2.0);
}

TEST_F(MillTool, StickOutChangesBelowThePartsToleranceAreNotStored) {
  SetPart(true, true);
  FlatEndMill* t = Place<FlatEndMill>(2);
  // The step of 0.00004 is under the inch tolerance, so neither a new value nor a notice comes of
  // it; the step of 0.0001 further down is over it and is stored.
  t->SetStickOutLen(1.00004);
  EXPECT_EQ(t->GetStickOutLen(false), 1.0);
  EXPECT_TRUE(Notices().empty());
  t->SetStickOutLen(1.0001);
  EXPECT_EQ(t->GetStickOutLen(false), 1.0001);
  SetPart(true, false);  // 0.00127 in a millimetre part
  // The stored numbers are compared without conversion: 1.0011 - 1.0001 = 0.001 is under 0.00127,
  // whereas 0.001 in taken as 0.0254 mm would be over it.
  t->SetStickOutLen(1.0011);
  EXPECT_EQ(t->GetStickOutLen(false), 1.0001);
}

TEST_F(MillTool, TheStraightShankFollowsTheRadiusOnlyWithOptionsOff) {
  SetPart(true, true);
  FlatEndMill* t = Place<FlatEndMill>(2);
  // Setting the radius the tool already has is no change, so no notice goes out.
  t->SetRad(0.5);
  EXPECT_TRUE(Notices().empty());
  t->SetRad(0.3);
  EXPECT_EQ(t->GetShankRad(false), 0.3);
  t->SetOptions(true);
  ASSERT_TRUE(t->GetOptions());
  // With options on the shank has a radius of its own: it stays at 0.3 while the cutting radius
  // goes to 0.4.
  t->SetRad(0.4);
  EXPECT_EQ(t->GetShankRad(false), 0.3);
  // Switching options off hands the radius to the shank again.
  t->SetOptions(false);
  EXPECT_EQ(t->GetShankRad(false), 0.4);
}

TEST_F(MillTool, ATaperedOrSteppedShankFollowsWithItsNeck) {
  FlatEndMill t;
  t.SetShankType(1);
  // The static_cast below is valid only for a tapered shank, so a wrong type has to end the test
  // here.
  ASSERT_EQ(t.GetShankType(), 1);
  EXPECT_EQ(t.GetShankRad(false), 0.5);
  t.SetRad(0.2);
  auto* shank = static_cast<QV_TaperedShank*>(t.GetShank());
  // Only the neck takes the new 0.2; the shank's main radius remains 0.5.
  EXPECT_EQ(shank->GetNeckRad(false), 0.2);
  EXPECT_EQ(shank->GetRad(false), 0.5);
}

TEST_F(MillTool, KindsWithoutOptionsIgnoreTheOptionSetters) {
  TestDrill d;
  d.SetOptions(true);
  EXPECT_FALSE(d.GetOptions());
  d.SetDraftAngle(10);
  EXPECT_EQ(d.GetDraftAngle(), 0);
  d.SetTopCornerRad(0.1);
  EXPECT_EQ(d.GetTopCornerRad(false), 0);
  EXPECT_EQ(d.GetTipRad(false), 0);
  TestMillForm f;
  // A kind without a shank answers -99 as its type, and the shank dimensions read 0, so callers
  // get a number without testing for a shank first.
  EXPECT_EQ(f.GetShankType(), -99);
  EXPECT_EQ(f.GetShankRad(true), 0);
  EXPECT_EQ(f.GetShankLen(true), 0);
  EXPECT_EQ(f.GetTopShankLen(true), 0);
}

TEST_F(MillTool, SwitchingOptionsOnHandsThemTheToolsUnits) {
  FlatEndMill t;
  t.SetUnits(kToolMM);
  // SetUnits on the tool has already passed millimetres to the options. Setting them back to
  // inches makes the two differ, so the final check can pass only if SetOptions(true) hands the
  // units over again.
  t.GetOptionsPtr()->SetUnits(kToolInch);
  t.SetOptions(true);
  EXPECT_EQ(t.GetOptionsPtr()->GetUnits(), kToolMM);
}

TEST_F(MillTool, DraftAndTopCornerNeedOptionsInForce) {
  FlatEndMill t;
  t.SetDraftAngle(10);
  EXPECT_EQ(t.GetDraftAngle(), 0);
  t.SetOptions(true);
  t.SetDraftAngle(10);
  t.SetTopCornerRad(0.05);
  EXPECT_EQ(t.GetDraftAngle(), 10);
  EXPECT_EQ(t.GetTopCornerRad(false), 0.05);
  // Both values read 0 as soon as options are off, so a caller need not ask GetOptions before
  // using them.
  t.SetOptions(false);
  EXPECT_EQ(t.GetDraftAngle(), 0);
  EXPECT_EQ(t.GetTopCornerRad(false), 0);
}

TEST_F(MillTool, TipRadiusNarrowsAlongTheDraft) {
  FlatEndMill t;
  EXPECT_EQ(t.GetTipRad(false), 0.5);
  t.SetOptions(true);
  t.SetDraftAngle(5);
  // The side leans in by tan(5 degrees), about 0.0875 per unit of height, so over the flute length
  // of 1.0 the radius falls from 0.5 to about 0.4125.
  EXPECT_NEAR(t.GetTipRad(false), 0.5 - std::tan(5 * kDeg) * 1.0, 1e-12);
  // Setting the tip radius moves the flute length so that the tip radius comes out.
  t.SetTipRad(0.45);
  // The radius has to lose 0.5 - 0.45 = 0.05 on the way down, which takes 0.05 / 0.0875, about
  // 0.571 of flute length.
  EXPECT_NEAR(t.GetFluteLen(false), 0.05 / std::tan(5 * kDeg), 1e-12);
  EXPECT_NEAR(t.GetTipRad(false), 0.45, 1e-12);
}

TEST_F(MillTool, ABallEndMillSetsItsTipRadiusWithTheBallFormula) {
  BallEndMill t;
  t.SetOptions(true);
  t.SetDraftAngle(10);
  t.SetTipRad(0.1);
  const double a = 10 * kDeg;
  // The drafted side touches the ball at radius cos(a) * 0.1 and height 0.1 - sin(a) * 0.1. From
  // there it widens to 0.5 at the slope tan(a), and both heights together give a flute length of
  // about 2.36.
  EXPECT_NEAR(t.GetFluteLen(false), (0.5 - std::cos(a) * 0.1) / std::tan(a) - std::sin(a) * 0.1 + 0.1,
              1e-12);
}

TEST_F(MillTool, RadiusAtAHeight) {
  FlatEndMill t;
  // Heights below the tip and above the flute length are accepted too and give the plain radius.
  for (double x : {-0.1, 0.0, 0.5, 1.0, 1.5}) EXPECT_EQ(t.GetRadAtVal(x), 0.5) << x;
  t.SetOptions(true);
  t.SetTopCornerRad(0.1);
  // The top corner arc: centred 0.1 below the flute top, 0.1 inside the radius.
  EXPECT_NEAR(t.GetRadAtVal(1.0), 0.4, 1e-12);
  EXPECT_NEAR(t.GetRadAtVal(0.9), 0.5, 1e-12);
  // Half way up the arc the height is 0.05 above its centre, so the radius is 0.4 + sqrt(0.1² -
  // 0.05²), about 0.487.
  EXPECT_NEAR(t.GetRadAtVal(0.95), 0.4 + std::sqrt(0.01 - 0.0025), 1e-12);
  EXPECT_NEAR(t.GetRadAtVal(0.5), 0.5, 1e-12);
  // The corner arc is taken away first so that the draft alone decides the radii below.
  t.SetTopCornerRad(0);
  t.SetDraftAngle(5);
  // A drafted side narrows towards the tip.
  EXPECT_NEAR(t.GetRadAtVal(0.0), 0.5 - std::tan(5 * kDeg), 1e-12);
  EXPECT_NEAR(t.GetRadAtVal(0.5), 0.5 - 0.5 * std::tan(5 * kDeg), 1e-12);
}

TEST_F(MillTool, CutterCompensationOffsetsFollowTheLengthOffsetRule) {
  SetPart(true, true);
  FlatEndMill t;
  t.SetUseID(true);
  t.SetID(3);
  SetPart(false, true);
  t.SetCRCOffset(kNoOffset);
  SetPart(true, true);
  EXPECT_EQ(t.GetCRCOffset(), 0);
  EXPECT_EQ(t.GetRawCRCOffset(), 0);
  SetPart(false, true);
  t.SetCRCOffset(-5);
  SetPart(true, true);
  EXPECT_EQ(t.GetCRCOffset(), 0);
  // With a part open and the ID in use, the offset is stored relative to the ID: 10 - 3 = 7 is the
  // raw value, and the getter adds the 3 again.
  t.SetCRCOffset(10);
  EXPECT_EQ(t.GetRawCRCOffset(), 7);
  EXPECT_EQ(t.GetCRCOffset(), 10);
}

TEST_F(MillTool, ShankLengthsComeFromTheToolLengths) {
  FlatEndMill t;
  EXPECT_EQ(t.GetShankLen(false), 1.0);
  // The shank length is the overall length less the flute length, so setting it moves the overall
  // length: 1.0 + 1.5 = 2.5.
  t.SetShankLen(1.5);
  EXPECT_EQ(t.GetLen(false), 2.5);
  t.SetShankType(2);
  EXPECT_EQ(t.GetTopShankLen(false), 1.5 - 0.5);
  t.SetShankType(1);
  auto* tapered = static_cast<QV_TaperedShank*>(t.GetShank());
  // On a tapered shank the taper's length is what comes off the 1.5, while the stepped shank above
  // loses 0.5.
  EXPECT_NEAR(t.GetTopShankLen(false), 1.5 - tapered->GetTaperLen(false), 1e-12);
  SetPart(true, false);
  EXPECT_NEAR(t.GetShankLen(true), 1.5 * 25.4, 1e-9);
}

TEST_F(MillTool, ChangingTheShankTypeKeepsTheSharedDimensions) {
  FlatEndMill t;
  t.SetShankType(2);
  auto* stepped = static_cast<QV_SteppedShank*>(t.GetShank());
  stepped->SetRad(0.6);
  stepped->SetNeckLen(0.7);
  t.SetShankType(1);
  // The new type is an object of another class, so the shank has to be fetched again; the pointer
  // taken before the change no longer describes the tool's shank.
  auto* tapered = dynamic_cast<QV_TaperedShank*>(t.GetShank());
  ASSERT_NE(tapered, nullptr);
  EXPECT_EQ(tapered->GetRad(false), 0.6);
  EXPECT_EQ(tapered->GetNeckLen(false), 0.7);
  EXPECT_EQ(tapered->GetNeckRad(false), 0.5);  // the neck follows the cutting radius
  EXPECT_EQ(tapered->GetTaperAngle(), 15);
}

TEST_F(MillTool, HolderIdAndCustomHolderTypeFollowTheHolderChoice) {
  SetPart(true, true);
  FlatEndMill t;
  // Giving a holder ID also sets the custom holder type to 3, and choosing holder type 2 below
  // clears both.
  t.SetHolderID(12.0);
  EXPECT_EQ(t.GetHolderID(), 12.0);
  EXPECT_EQ(t.GetCustomHolderType(), 3);
  t.SetHolderType(2);
  EXPECT_EQ(t.GetHolderID(), 0);
  EXPECT_EQ(t.GetCustomHolderType(), 0);
  t.SetHolderType(1);
  t.SetCustomHolderType(5);
  EXPECT_EQ(t.GetCustomHolderType(), 5);
  // A holder modelled by a solid that does not exist reads as none while a part is open.
  t.SetCustomHolderType(4);
  t.SetCustomHolderSolidRef(3);
  EXPECT_EQ(t.GetCustomHolderType(), 0);
  SetPart(false, true);
  EXPECT_EQ(t.GetCustomHolderType(), 4);
}

TEST_F(MillTool, SetUnitsHandsItsUnitsOnAndResetsTheHolderOffset) {
  FlatEndMill t;
  t.SetStickOutLen(1.25);
  t.SetUnits(kToolMM);
  EXPECT_EQ(t.GetShank()->GetUnits(), kToolMM);
  EXPECT_EQ(t.GetOptionsPtr()->GetUnits(), kToolMM);
  // Without a machine the turret group's back end is kind 8: its gauge offset of 0.752 in, in
  // millimetres, plus the stick-out.
  EXPECT_DOUBLE_EQ(t.GetCustomHolderOffset(false), 0.752 * 25.4 + 1.25);
  // SetUnits changes only the meaning of the stored numbers: 0.5 in becomes 0.5 mm. The stick-out
  // of 1.25 enters the offset above unscaled for the same reason.
  EXPECT_EQ(t.GetRad(false), 0.5);  // reinterpreted, not rescaled
}

TEST_F(MillTool, PreserveDataTakesOverTheMillRecordAndTheShank) {
  FlatEndMill from;
  from.SetRad(0.25);
  from.SetFluteLen(0.8);
  from.SetNumFlutes(4);
  from.SetOptions(true);
  from.SetTopCornerRad(0.02);
  from.SetShankType(2);
  from.SetUnits(kToolMM);
  BallEndMill to;
  to.PreserveData(&from);
  EXPECT_EQ(to.GetRad(false), 0.25);
  EXPECT_EQ(to.GetFluteLen(false), 0.8);
  EXPECT_EQ(to.GetNumFlutes(), 4);
  EXPECT_TRUE(to.GetOptions());
  EXPECT_EQ(to.GetTopCornerRad(false), 0.02);
  EXPECT_EQ(to.GetShankType(), 2);
  EXPECT_EQ(to.GetUnits(), kToolMM);
  EXPECT_EQ(to.GetShank()->GetUnits(), kToolMM);
  // A drill takes the mill data but keeps its own straight shank, following the radius.
  TestDrill drill;
  drill.PreserveData(&from);
  // The drill ends up with the source's stepped shank, type 2, and its neck has the copied cutting
  // radius of 0.25.
  EXPECT_EQ(drill.GetShankType(), 2);
  EXPECT_EQ(static_cast<QV_SteppedShank*>(drill.GetShank())->GetNeckRad(false), 0.25);
}

TEST_F(MillTool, TileAndTypeTexts) {
  FlatEndMill t;
  char text[kToolTextSize];
  t.GetTileString(text);
  // The tile shows the diameter, twice the radius, with three decimals in inches and two in
  // millimetres.
  EXPECT_STREQ(text, "1.000");
  t.SetUnits(kToolMM);
  t.SetRad(6.35);
  t.GetTileString(text);
  EXPECT_STREQ(text, "12.70");
}

}  // namespace

namespace {

using namespace tooltest;

// Kind names in a language file of the test's own.
class ToolTypeTexts : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    // A fatal failure in the base set-up only leaves that function, so it has to be asked for here
    // before doc_ is used.
    if (HasFatalFailure()) return;
    AddList(519, {"Rough", "Flat", "Ball"});
    AddList(521, {"D80", "D55"});
    AddList(522, {"80 Diamond", "55 Diamond"});
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = doc_;
  }
  void TearDown() override {
    // The global reference is put back before the base class tears down, so later tests do not
    // look up names in this fixture's file.
    refnums.lumStrRefNum = savedLanguage_;
    ToolPartTest::TearDown();
  }
  void AddList(int16_t id, const std::vector<std::string>& items) {
    // The resource is added to the current file, so doc_ has to be made current first.
    UseResFile(doc_);
    addresource(kvtest::StrListHandle(items), FourCC("STR#"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  int16_t savedLanguage_ = -1;
};

TEST_F(ToolTypeTexts, KindNamesComeFromTheStringLists) {
  BallEndMill ball;
  // The type counts from zero into the list: Ball is type 2 and gets the third entry. For lathe
  // kinds 200 is the first entry, with list 522 for the display name and 521 for the post name.
  EXPECT_STREQ(ball.GetTypeString(), "Ball");
  EXPECT_STREQ(ball.GetPostTypeString(), "Ball");
  FlatEndMill flat;
  EXPECT_STREQ(flat.GetTypeString(), "Flat");
  Diamond80 d80;
  EXPECT_STREQ(d80.GetTypeString(), "80 Diamond");
  EXPECT_STREQ(d80.GetPostTypeString(), "D80");
  Diamond55 d55;
  EXPECT_STREQ(d55.GetTypeString(), "55 Diamond");
}

// Kinds whose type lies above the texts' ranges.
class CustomLathe : public Diamond80 {
 public:
  qv_teToolTypes GetType() const override { return ToolType(501); }
};
class CustomMill : public FlatEndMill {
 public:
  qv_teToolTypes GetType() const override { return ToolType(kCustomLatheType); }
};

TEST_F(ToolTypeTexts, TypesAboveTheRangesHaveNoName) {
  CustomLathe lathe;
  EXPECT_STREQ(lathe.GetTypeString(), "");
  EXPECT_STREQ(lathe.GetPostTypeString(), "");
  CustomMill mill;  // 500: a name for the tile, none for the post
  EXPECT_STREQ(mill.GetPostTypeString(), "");
}

}  // namespace
