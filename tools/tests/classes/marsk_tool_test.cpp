/*
 * Checks the behaviour that tools share through their root class, using mostly flat end mills:
 * defaults, unit scaling, change notices, offsets, turret positions, ids, texts and named
 * callbacks. Many answers depend on state outside the tool, namely whether a part is open and in
 * which units (SetPart), the machine settings, and whether the tool sits in the store (Place).
 * Setters and getters may each adjust a value, so several tests open or close the part between the
 * two to see the stored value and the adjusted one apart. Notices gather in one shared list, which
 * a test clears when only later ones should count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "services/plugin_registries.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class RootTool : public ToolTest {};

TEST_F(RootTool, ANewToolHasTheRootDefaults) {
  FlatEndMill t;
  const MarskTool& r = t.Record();
  EXPECT_EQ(t.GetUnits(), kToolInch);
  EXPECT_EQ(t.GetMaterial(), 1);
  EXPECT_EQ(t.GetTG(), 1);
  EXPECT_EQ(t.GetTGPos(), 1);
  EXPECT_EQ(r.tool_id, 1);
  EXPECT_FALSE(r.use_tool_id);
  EXPECT_EQ(t.GetAttIndex(), -1);
  // The qualified call runs the root's own version even where the tool's class overrides it; the
  // tile text below is read the same way.
  EXPECT_EQ(t.QV_MarskTool::GetHolderID(), -1.0);
  EXPECT_EQ(t.GetCustomHolderSolidRef(), -1);
  EXPECT_EQ(t.GetCellIndex(), -1);
  EXPECT_EQ(t.GetCell(), -1);
  char text[kToolTextSize];
  t.QV_MarskTool::GetTileString(text);
  EXPECT_STREQ(text, "0.000");
  t.SetUnits(kToolMM);
  t.QV_MarskTool::GetTileString(text);
  EXPECT_STREQ(text, "0.00");
}

TEST_F(RootTool, TileTextNeverOverrunsItsBuffer) {
  FlatEndMill t;
  t.SetRad(1e200);
  // The eight extra bytes are a guard zone. Printed in full, 1e200 needs over 200 digits, so an
  // unbounded write would replace the 'x' just past the allowed size, and the length check shows
  // that the terminator also fits inside.
  char text[kToolTextSize + 8];
  std::memset(text, 'x', sizeof text);
  t.GetTileString(text);
  EXPECT_EQ(text[kToolTextSize], 'x');
  EXPECT_LT(std::strlen(text), kToolTextSize);
}

TEST_F(RootTool, IsCustomToolFollowsTheClassWideType) {
  BallEndMill t;
  // Written through the class, not the tool: the object stays a ball end mill throughout, and only
  // this shared value changes the answer.
  QV_MarskTool::type = ToolType(500);
  EXPECT_TRUE(IsCustomTool(&t));
  QV_MarskTool::type = ToolType(100);
  EXPECT_TRUE(IsCustomTool(&t));
  QV_MarskTool::type = kNoToolType;
  EXPECT_FALSE(IsCustomTool(&t));
  EXPECT_FALSE(IsCustomTool(nullptr));
}

// One row of the scaling table. 12.7 mm equals 0.5 inch, so two rows need the factor 25.4 in one
// direction or the other, and the two with matching units must come back unchanged.
struct ScaleCase {
  bool partInches;
  qv_teToolUnits toolUnits;
  double stored;
  double inPart;
};

TEST_F(RootTool, LengthsScaleIntoThePartsUnits) {
  const ScaleCase cases[] = {
      {true, kToolMM, 12.7, 0.5},
      {true, kToolInch, 0.5, 0.5},
      {false, kToolInch, 0.5, 12.7},
      {false, kToolMM, 12.7, 12.7},
  };
  for (const ScaleCase& c : cases) {
    SetPart(true, c.partInches);
    FlatEndMill t;
    t.SetUnits(c.toolUnits);
    t.SetRad(c.stored);
    EXPECT_NEAR(t.GetRad(true), c.inPart, 1e-12) << c.partInches << " " << c.toolUnits;
    // Compared exactly, because the value is stored as given and scaled only when it is read for
    // the part.
    EXPECT_EQ(t.GetRad(false), c.stored);
  }
  // With no part open the part counts as an inch part.
  SetPart(false, false);
  FlatEndMill t;
  t.SetUnits(kToolMM);
  t.SetRad(12.7);
  EXPECT_NEAR(t.GetRad(true), 0.5, 1e-12);
}

TEST_F(RootTool, PresetPointWithinTheToleranceChangesNothing) {
  SetPart(true, true);
  Place<FlatEndMill>(3);
  QV_MarskTool* t = GetTool(3);
  Notices().clear();
  // Each coordinate is within the tolerance of the stored 0, and the -0.00005 shows that the limit
  // itself still counts as unchanged.
  const double near[3] = {0.00004, -0.00005, 0.00003};
  t->SetPresetPt(near);
  double got[3];
  t->GetPresetPt(got);
  EXPECT_EQ(got[0], 0);
  EXPECT_TRUE(Notices().empty());
  // Only the second coordinate exceeds the tolerance, yet the whole point is stored: the first now
  // reads 0.00004, a value that was dropped when it came with no larger change.
  const double moved[3] = {0.00004, 0.0001, 0.00003};
  t->SetPresetPt(moved);
  t->GetPresetPt(got);
  EXPECT_EQ(got[0], 0.00004);
  EXPECT_EQ(got[1], 0.0001);
  EXPECT_EQ(Notices(), (std::vector<Notice>{Event7(3)}));
  EXPECT_TRUE(ToolStoreChanged());
}

// The change itself is still stored; only the notice depends on an open part.
TEST_F(RootTool, NoNoticeWhileNoPartIsOpen) {
  Place<FlatEndMill>(3);
  GetTool(3)->SetMaterial(4);
  GetTool(3)->SetComment(L"sharp");
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(GetTool(3)->GetMaterial(), 4);
}

TEST_F(RootTool, ASetterWithTheStoredValueSendsNothing) {
  SetPart(true, true);
  QV_MarskTool* t = Place<FlatEndMill>(4);
  // The three values are those a new tool already holds, so each setter finds nothing to change.
  t->SetSubPos(0);
  t->SetMaterial(1);
  t->SetComment(L"");
  EXPECT_TRUE(Notices().empty());
  t->SetHolderID(std::nan(""));
  t->SetHolderID(std::nan(""));  // a NaN always differs
  EXPECT_EQ(Notices().size(), 2u);
}

// What the archive cannot carry back is refused where it is set: a text holding U+0000 (the
// archive's text ends at the first NUL) and a sub position that is not finite (written as "nan"
// or "inf", which the reader refuses). The field and the tool stay as they were, with no notice.
TEST_F(RootTool, ValuesTheArchiveCannotReadBackAreRefusedWhenSet) {
  SetPart(true, true);
  QV_MarskTool* t = Place<FlatEndMill>(4);
  ASSERT_TRUE(t->SetComment(L"kept"));
  ASSERT_TRUE(t->SetITCSName(L"it"));
  ASSERT_TRUE(t->SetCustomHolderComment(L"holder"));
  ASSERT_TRUE(t->SetSubPos(2.5));
  Notices().clear();
  // The length is given explicitly because construction from the bare literal would stop at the
  // embedded NUL and yield just "a".
  const std::wstring nul(L"a\0b", 3);
  // Pairs a setter with its getter so that one loop can test all three texts. The lambdas capture
  // nothing and therefore convert to plain function pointers.
  struct Case {
    const char* name;
    bool (*set)(QV_MarskTool*, const std::wstring&);
    std::wstring (*get)(const QV_MarskTool*);
    const wchar_t* kept;
  };
  const Case texts[] = {
      {"comment", [](QV_MarskTool* x, const std::wstring& v) { return x->SetComment(v); },
       [](const QV_MarskTool* x) { return x->GetComment(); }, L"kept"},
      {"intermediate tooling CS", [](QV_MarskTool* x, const std::wstring& v) { return x->SetITCSName(v); },
       [](const QV_MarskTool* x) { return x->GetITCSName(); }, L"it"},
      {"holder comment", [](QV_MarskTool* x, const std::wstring& v) { return x->SetCustomHolderComment(v); },
       [](const QV_MarskTool* x) { return x->GetCustomHolderComment(); }, L"holder"},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.name);
    // Covers the NUL in the middle, alone and at the end; a check that looked only at the text
    // before the NUL would miss them.
    for (const std::wstring& bad : {nul, std::wstring(1, L'\0'), std::wstring(L"end") + L'\0'}) {
      EXPECT_FALSE(c.set(t, bad));
      EXPECT_EQ(c.get(t), c.kept);
    }
  }
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(t->SetSubPos(bad));
    EXPECT_EQ(t->GetSubPos(), 2.5);
  }
  EXPECT_TRUE(Notices().empty());
}

// One row of the offset table. With a part open the read is stored plus base, never below 0: 2 + 5
// = 7, while -7 + 5 = -2 reads as 0. A stored kNoOffset also reads as 0.
struct OffsetCase {
  int32_t stored;
  int32_t base;  // tool id in use
  int32_t want;
};

TEST_F(RootTool, LengthOffsetsAreRelativeToTheBaseOffsetWhileAPartIsOpen) {
  SetPart(true, true);
  const OffsetCase cases[] = {
      {kNoOffset, 5, 0}, {-7, 5, 0}, {2, 5, 7}, {-5, 5, 0}, {0, 9, 9},
  };
  for (const OffsetCase& c : cases) {
    FlatEndMill t;
    t.SetUseID(true);
    t.SetID(c.base);
    // The part has to be closed around the next setter. With a part open it would subtract the
    // base before storing, and the table's raw values would not reach the record.
    SetPart(false, true);
    t.SetLenOffset(c.stored);  // no part: stored as given
    SetPart(true, true);
    EXPECT_EQ(t.GetBaseOffset(), c.base);
    EXPECT_EQ(t.GetLenOffset(), c.want) << c.stored << " " << c.base;
  }
  FlatEndMill t;
  t.SetUseID(true);
  t.SetID(5);
  // Stored relative to the base, 12 - 5 = 7. The kNoOffset marker below must skip that
  // subtraction, or it could no longer be recognised.
  t.SetLenOffset(12);
  EXPECT_EQ(t.Record().len_offset, 7);
  t.SetLenOffset(kNoOffset);
  EXPECT_EQ(t.Record().len_offset, kNoOffset);
  SetPart(false, true);
  EXPECT_EQ(t.GetLenOffset(), kNoOffset);
}

TEST_F(RootTool, RawLengthOffsetReads32768AsZero) {
  FlatEndMill t;
  t.SetLenOffset(32768);
  EXPECT_EQ(t.GetRawLenOffset(), 0);
  t.SetLenOffset(12);
  EXPECT_EQ(t.GetRawLenOffset(), 12);
}

TEST_F(RootTool, BaseOffsetFollowsTheMachine) {
  SetPart(true, true);
  InstallTestMachine();
  FlatEndMill* t = Place<FlatEndMill>(8);
  t->SetTGPos(4);
  // Group 1 has six positions: the position is the base.
  EXPECT_EQ(t->GetBaseOffset(), 4);
  // Group 2 has one position: the tool number.
  t->SetTG(2);
  EXPECT_EQ(t->GetBaseOffset(), 8);
  // The machine settings are added one on top of the other to show which wins: multiTask puts the
  // position before the tool number, and zeroOffsets overrides both.
  Machine().multiTask = true;
  EXPECT_EQ(t->GetBaseOffset(), 5);  // its position, clamped into group 2
  Machine().zeroOffsets = true;
  EXPECT_EQ(t->GetBaseOffset(), 0);
}

TEST_F(RootTool, TurretPositionIsClampedOnlyWhileAPartIsOpen) {
  InstallTestMachine();
  FlatEndMill t;
  t.SetTGPos(9);
  SetPart(true, true);
  EXPECT_EQ(t.GetTGPos(), 6);
  // The clamp to 6 applies to the read only, so the stored 9 is back once the part is closed.
  SetPart(false, true);
  EXPECT_EQ(t.GetTGPos(), 9);
  SetPart(true, true);
  t.SetTG(7);  // a group the machine does not have
  EXPECT_EQ(t.GetTGPos(), 9);
}

TEST_F(RootTool, ToolIdComesFromThePositionWhenTheGroupDoesNotStoreIds) {
  SetPart(true, true);
  InstallTestMachine();
  FlatEndMill t;
  t.SetID(12);
  EXPECT_EQ(t.GetID(), 0);  // stored flag off
  t.SetUseID(true);
  EXPECT_EQ(t.GetID(), 12);
  // With stored ids off, the tool's own flag is ignored and the answer follows posChangesTools.
  // Without a part the machine has no say, and the flag set above counts again.
  Machine().storedIds = false;
  EXPECT_FALSE(t.UseID());
  Machine().posChangesTools = true;
  EXPECT_TRUE(t.UseID());
  SetPart(false, true);
  Machine().posChangesTools = false;
  EXPECT_EQ(t.GetID(), 12);  // no part: the stored flag
}

TEST_F(RootTool, ChangingTheTurretGroupClearsTheIntermediateToolingName) {
  FlatEndMill t;
  t.SetITCSName(L"IT1");
  // A new tool is already in group 1, so this is no change and the name survives. A real change of
  // group, or of position as below, clears it.
  t.SetTG(1);
  EXPECT_EQ(t.GetITCSName(), L"IT1");
  t.SetTG(2);
  EXPECT_EQ(t.GetITCSName(), L"");
  t.SetITCSName(L"IT2");
  t.SetTGPos(3);
  EXPECT_EQ(t.GetITCSName(), L"");
}

TEST_F(RootTool, IntermediateToolingTurnsALatheToolToOrientationSix) {
  Diamond80 a(50);
  a.SetOrientation(2);
  a.SetITCSName(L"IT");
  EXPECT_EQ(a.GetOrientation(), 6);
  Diamond80 b(50);
  b.SetOrientation(5);
  b.SetITCSName(L"IT");
  EXPECT_EQ(b.GetOrientation(), 5);
}

TEST_F(RootTool, PreserveDataNeverSharesTheAttributeList) {
  FlatEndMill from;
  from.SetAttIndex(4);
  from.SetMaterial(3);
  from.SetComment(L"old");
  from.SetCellIndex(17);
  FlatEndMill to;
  to.PreserveData(&from);
  // The index refers to a list that belongs to the source tool. Copying the 4 would leave two
  // tools on one list, so the copy gets -1, the value of a tool without a list.
  EXPECT_EQ(to.GetAttIndex(), -1);
  EXPECT_EQ(to.GetMaterial(), 3);
  EXPECT_EQ(to.GetComment(), L"old");
  EXPECT_EQ(to.GetCellIndex(), 17);  // until the store sets its own
  to.QV_MarskTool::PreserveData(nullptr);
  EXPECT_EQ(to.GetMaterial(), 3);
}

TEST_F(RootTool, AttributeListsAnswerNothingWhileTheStoreIsNotInUse) {
  SetPart(true, true);
  FlatEndMill* t = Place<FlatEndMill>(2);
  EXPECT_FALSE(t->DeleteAttList());
  EXPECT_EQ(t->AddAttList(), nullptr);
  EXPECT_EQ(t->GetAttList(), nullptr);
  EXPECT_TRUE(Notices().empty());
}

// The callbacks are plain functions with no context argument, so they exchange values with the
// test through these globals.
int32_t gItAnswer = 0;
void PositionHasIT(QV_MarskTool*, int32_t* answer) { *answer = gItAnswer; }
int32_t gGageTool = 0;
void UseGageLen(int32_t tool, int32_t) { gGageTool = tool; }

TEST_F(RootTool, NamedCallbacksAnswerIntermediateToolingAndGaugeLength) {
  FlatEndMill t;
  EXPECT_FALSE(t.HasIT());
  // The registry takes a single function pointer type, hence the cast. The compiler can no longer
  // check the signature, so it has to match what the tool code calls under this name.
  ASSERT_EQ(qv_AddNamedCallback("cbDoesPosHaveIT", reinterpret_cast<NamedCallbackProc>(&PositionHasIT)), 0);
  gItAnswer = 2;
  EXPECT_TRUE(t.HasIT());
  gItAnswer = 0;
  EXPECT_FALSE(t.HasIT());
  // Registrations outlast the tool, so each is removed before it can answer in a later test.
  qv_RemoveNamedCallback("cbDoesPosHaveIT");

  ASSERT_EQ(qv_AddNamedCallback("SetUseGageLen", reinterpret_cast<NamedCallbackProc>(&UseGageLen)), 0);
  FlatEndMill* placed = Place<FlatEndMill>(6);
  // Reset after placing the tool, so that only the offset setter can account for a recorded
  // number.
  gGageTool = 0;
  placed->SetCustomHolderOffset(3.0);  // holder choice 0: not told
  EXPECT_EQ(gGageTool, 0);
  placed->SetHolderType(1);
  placed->SetCustomHolderOffset(4.0);
  EXPECT_EQ(gGageTool, 6);
  EXPECT_EQ(placed->GetCustomHolderOffset(false), 4.0);
  qv_RemoveNamedCallback("SetUseGageLen");
}

TEST_F(RootTool, CustomHolderDimsFollowThePointRule) {
  // 0.00127 is 0.00005 inch times 25.4. The inch tool's numbers are compared with it as given,
  // without scaling: 0.001 is below it and changes nothing, 0.002 is above it and is stored.
  SetPart(true, false);  // millimetre part: tolerance 0.00127
  FlatEndMill* t = Place<FlatEndMill>(5);
  Notices().clear();
  const double small[2] = {0.001, 0.0};
  t->SetCustomHolderDim(small);
  EXPECT_TRUE(Notices().empty());
  const double big[2] = {0.002, 1.0};
  t->SetCustomHolderDim(big);
  double got[2];
  t->GetCustomHolderDims(got, true);
  EXPECT_NEAR(got[1], 25.4, 1e-12);  // an inch tool in a millimetre part
  EXPECT_EQ(Notices().size(), 1u);
}

}  // namespace
