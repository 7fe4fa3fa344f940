/*
 * Checks where a lathe tool gets its holder values from: the holder database, reached through
 * installed hooks, or the data stored in the tool itself. A default-constructed tool is a database
 * tool, while one constructed with an insert angle starts with its own holder data. The database
 * here holds one record, gRecord, which InstallHolderDB fills before it hands the two lookup
 * functions to the tool code. The later tests follow how insert angle, lead angle and cut
 * direction depend on each other, and which stored values a read hides until a flag, a part or a
 * machine lets them through.
 */
#include <gtest/gtest.h>

#include <map>

#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

class LatheTool : public ToolTest {};

// A holder database of one record, id 7.
LatheHolderRecord gRecord;
// Leaves the output untouched when the id is not 7, so a caller has to look at the result before
// it uses the record.
bool GetHolder(double id, LatheHolderRecord* out) {
  if (id != 7.0) return false;
  *out = gRecord;
  return true;
}
// Ignores the search criteria and appends two ids. Only 7 can then be fetched, because GetHolder
// refuses 9.
void FindHolders(int32_t, int32_t, int32_t, double, int32_t, double, std::vector<double>* ids) {
  ids->push_back(7.0);
  ids->push_back(9.0);
}
// Resets the record first so that nothing set earlier remains. The values differ from the answers
// given without a database (angle 95 against 0, cut direction 2 against 1, plunge angle 3 against
// 0.5), so a read that missed the record would show.
void InstallHolderDB() {
  gRecord = LatheHolderRecord{};
  gRecord.insertAngle = 95;
  gRecord.cutDir = 2;
  gRecord.maxPlungeAngle = 3;
  gRecord.gageTipRad = 0.01;
  gRecord.useObtuse = true;
  gRecord.fDim = 1.25;
  gRecord.shank = 0.75;
  HolderDBHooks h;
  h.getLatheHolder = &GetHolder;
  h.findLatheHolders = &FindHolders;
  SetHolderDBHooks(h);
}

TEST_F(LatheTool, ToolsOnTheDefaultConstructorReadTheirHolderFromTheDatabase) {
  Diamond80 t;
  EXPECT_EQ(t.GetHolderType(), 1);
  EXPECT_TRUE(t.IsDBHolder());
  EXPECT_EQ(t.GetHolderDataDimType(), 1);
  // Without the holder-database module: alerted, and the "not found" answers.
  const int32_t alerts = HolderDBAlertCount();
  EXPECT_EQ(t.GetInsertAngle(), 0);
  EXPECT_EQ(t.GetHolderDataCutDir(), 1);
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 0.5);
  EXPECT_FALSE(t.GetHolderDataModifyMaxPlunge());
  EXPECT_EQ(t.GetHolderDataFDim(false), 0);
  // Compared with the count taken before the reads, so alerts raised earlier do not matter.
  EXPECT_GT(HolderDBAlertCount(), alerts);
  EXPECT_EQ(t.GetStickOutLen(false), 1.0);
  EXPECT_FALSE(t.SetInsertAngle(30));
  EXPECT_FALSE(t.SetHolderDataFDim(0.5));
  EXPECT_FALSE(t.SetHolderDataCutDir(0));
}

TEST_F(LatheTool, DatabaseHoldersAnswerFromTheirRecord) {
  InstallHolderDB();
  Diamond80 t;
  t.SetHolderID(7.0);
  EXPECT_EQ(t.GetInsertAngle(), 95);
  EXPECT_EQ(t.GetHolderDataCutDir(), 2);
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 3);
  EXPECT_TRUE(t.GetHolderDataModifyMaxPlunge());
  EXPECT_TRUE(t.GetHolderDataUseObtuse());
  EXPECT_EQ(t.GetHolderDataFDim(false), 1.25);
  EXPECT_EQ(t.GetHolderDataShankSize(false), 0.75);
  // The conversion is into the tool's units, not the part's: even an unscaled read turns 0.75 inch
  // into 19.05 and 0.01 inch into 0.254.
  t.SetUnits(kToolMM);  // database lengths are inches
  EXPECT_NEAR(t.GetHolderDataShankSize(false), 0.75 * 25.4, 1e-12);
  EXPECT_NEAR(t.GetHolderDataGageTipRad(false), 0.254, 1e-12);
  Diamond55 other;  // not a kind that can be held obtuse
  other.SetHolderID(7.0);
  EXPECT_FALSE(other.GetHolderDataUseObtuse());
}

// One row of the lead table, angles in degrees. With insert angle 50 and half tip angle 40,
// direction 0 expects the difference, 50 - 40 = 10, and direction 2 the sum, 50 + 40 = 90.
struct LeadCase {
  int32_t cutDir;
  double insert;
  double tipHalf;
  double lead;
};

TEST_F(LatheTool, LeadAngleFromInsertAngleTipHalfAngleAndCutDirection) {
  const LeadCase cases[] = {
      {0, 50, 40, 10}, {1, 50, 40, 100}, {2, 50, 40, 90}, {3, 50, 40, 50},
  };
  for (const LeadCase& c : cases) {
    Diamond80 t(c.insert);
    t.tipHalf = c.tipHalf;
    t.SetHolderDataCutDir(c.cutDir);  // insert angle moves to keep the lead; set it back
    t.SetInsertAngle(c.insert);
    EXPECT_DOUBLE_EQ(t.GetHolderDataLeadAngle(), c.lead) << c.cutDir;
    // Setting the lead back gives the same insert angle.
    t.SetInsertAngle(0);
    // The insert angle was just zeroed, so the 50 read back has to be computed from the lead by
    // the setter.
    EXPECT_TRUE(t.SetHolderDataLeadAngle(c.lead));
    EXPECT_DOUBLE_EQ(t.GetInsertAngle(), c.insert) << c.cutDir;
  }
  // Grooves, cut-offs, N-type threading and form tools: the lead is the insert angle.
  Groove g(35);
  // A half tip angle of 40 would move the result away from 35 if the groove took it into account.
  g.tipHalf = 40;
  EXPECT_EQ(g.GetHolderDataLeadAngle(), 35);
}

// At the starting direction, insert angle 50 gives lead 100. Direction 0 takes the lead as insert
// angle minus half tip angle, so the setter has to rewrite the insert angle to 140 for 140 - 40 to
// stay 100.
TEST_F(LatheTool, ChangingTheCutDirectionKeepsTheLead) {
  Diamond80 t(50);
  t.tipHalf = 40;
  ASSERT_EQ(t.GetHolderDataLeadAngle(), 100);
  EXPECT_TRUE(t.SetHolderDataCutDir(0));
  EXPECT_EQ(t.GetInsertAngle(), 140);
  EXPECT_EQ(t.GetHolderDataLeadAngle(), 100);
  EXPECT_TRUE(t.SetHolderDataCutDir(0));  // true also without a change
}

TEST_F(LatheTool, HolderDataSettersRefuseUnchangedValuesButTheGaugeTipRadius) {
  Diamond80 t(50);
  // 0.35 is the value a new tool already stores, so the setter reports no change.
  EXPECT_FALSE(t.SetHolderDataFDim(0.35));
  EXPECT_TRUE(t.SetHolderDataFDim(0.5));
  EXPECT_TRUE(t.SetHolderDataGageTipRad(0));
  EXPECT_TRUE(t.SetHolderDataGageTipRad(0.02));
  // Under holder type 4 the setters refuse new values as well, including the gauge tip radius that
  // was accepted just before.
  t.SetHolderType(4);
  EXPECT_FALSE(t.SetHolderDataGageTipRad(0.03));
  EXPECT_FALSE(t.SetHolderDataShankSize(1));
  EXPECT_FALSE(t.SetHolderDataLeadAngle(10));
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 0.5);
}

TEST_F(LatheTool, HolderValuesOfTheToolsOwnHolder) {
  Diamond80 t(50);
  // Without a tool block the gauge tip radius is the insert's tip radius.
  t.SetHolderDataGageTipRad(0.05);
  EXPECT_EQ(t.GetHolderDataGageTipRad(false), 0.0156);
  EXPECT_EQ(t.GetHolderDataFDim(false), 0);
  // The flag only uncovers what is stored: the radius 0.05 set earlier appears now without being
  // set again, and the F dimension goes from 0 to its stored 0.35.
  t.SetHolderDataAllowToolBlock(true);
  EXPECT_EQ(t.GetHolderDataGageTipRad(false), 0.05);
  EXPECT_EQ(t.GetHolderDataFDim(false), 0.35);
  EXPECT_EQ(t.GetHolderDataShankSize(false), 0.25);
  // The angle is stored at once, but reads keep answering 0.5 until the modify flag is on.
  t.SetHolderDataMaxPlungeAngle(4);
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 0.5);
  t.SetHolderDataModifyMaxPlunge(true);
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 4);
  EXPECT_EQ(t.GetStickOutLen(false), 0);  // only database holders have a stick-out
}

// Only the database tool is forced: orientation 2 is not allowed for it here and becomes 6, while
// 5 is accepted. The tool with its own holder data keeps 2.
TEST_F(LatheTool, OrientationOnASingleOrientationPosition) {
  SetPart(true, true);
  InstallTestMachine();
  Machine().singleOrient = true;
  Diamond80 db;
  db.SetOrientation(2);
  EXPECT_EQ(db.GetOrientation(), 6);
  EXPECT_FALSE(IsLatheOrientationAllowed(&db, 2));
  EXPECT_TRUE(IsLatheOrientationAllowed(&db, 5));
  db.SetOrientation(5);
  EXPECT_EQ(db.GetOrientation(), 5);
  Diamond80 own(50);
  own.SetOrientation(2);
  EXPECT_EQ(own.GetOrientation(), 2);
}

// Switching the holder type recomputes the insert angle, and the rule depends on the kind of
// insert. With a half tip angle of 40, the Diamond80 takes 40 and the trigon 45.
TEST_F(LatheTool, UpdateInsertAngleByKind) {
  Diamond80 iso(50);
  iso.tipHalf = 40;
  iso.SetHolderType(4);
  EXPECT_EQ(iso.GetInsertAngle(), 40);
  Trigon trigon(50);
  trigon.tipHalf = 40;
  trigon.SetHolderType(4);
  EXPECT_EQ(trigon.GetInsertAngle(), 45);
  ProfileInsert profile(50);
  profile.SetHolderType(4);
  EXPECT_EQ(profile.GetInsertAngle(), 0);  // the profile insert takes 0
  Groove groove(50);
  groove.SetHolderType(4);
  EXPECT_EQ(groove.GetInsertAngle(), 0);
  // L-type threading with holder source 4: 60 while no machine places it (orientation 6).
  ThreadL thread(50);
  thread.SetHolderType(4);
  EXPECT_EQ(thread.GetInsertAngle(), 60);
  SetPart(true, true);
  InstallTestMachine();
  thread.SetOrientation(2);
  EXPECT_EQ(thread.GetInsertAngle(), 30);
  // With its own holder data it takes lead 90.
  ThreadL own(50);
  own.tipHalf = 30;
  // Leaving for type 3 first makes the move to type 2 a real change of holder type.
  own.SetHolderType(3);
  own.SetHolderType(2);
  EXPECT_EQ(own.GetHolderDataLeadAngle(), 90);
}

TEST_F(LatheTool, InsertEdgeAngleSkipsKindsItDoesNotApplyTo) {
  Groove groove(50);  // holder source 2: not for a groove
  SetLTlInsertEdgeAngle(&groove, 5);
  EXPECT_EQ(groove.GetInsertAngle(), 50);
  ThreadL thread(50);
  SetLTlInsertEdgeAngle(&thread, 5);
  EXPECT_EQ(thread.GetInsertAngle(), 50);
  LatheForm form(50);  // cuts nothing
  SetLTlInsertEdgeAngle(&form, 5);
  EXPECT_EQ(form.GetInsertAngle(), 50);
  Diamond80 iso(50);
  iso.tipHalf = 40;
  SetLTlInsertEdgeAngle(&iso, 5);
  // Half tip angle 40 plus edge angle 5 replaces the 50 given at construction.
  EXPECT_EQ(iso.GetInsertAngle(), 45);
  // A null tool has to be tolerated; the call passes by not crashing.
  SetLTlInsertEdgeAngle(nullptr, 5);
}

TEST_F(LatheTool, FormToolsAndTheirHolderSource) {
  LatheForm form(50);
  EXPECT_EQ(form.GetHolderType(), 2);
  // A form tool never becomes a database tool here: asking for type 1 leaves it on type 4.
  form.SetHolderType(1);
  EXPECT_EQ(form.GetHolderType(), 4);
  EXPECT_FALSE(form.IsDBHolder());
}

// The setters store their values even when no machine can use them, and reads answer neutral
// values meanwhile. Once the machine settings allow it, the same three values appear without being
// set again.
TEST_F(LatheTool, MachineDependentReads) {
  Diamond80 t(50);
  t.SetCutXPlus(false);
  t.SetBAngle(30);
  t.SetSetupAngle(12);
  EXPECT_TRUE(t.GetCutXPlus());
  EXPECT_EQ(t.GetBAngle(), 0);
  EXPECT_EQ(t.GetSetupAngle(), 0);
  InstallTestMachine();
  Machine().multiTask = true;
  Machine().linAxes = 2;
  EXPECT_FALSE(t.GetCutXPlus());
  EXPECT_EQ(t.GetBAngle(), 30);
  EXPECT_EQ(t.GetSetupAngle(), 12);
}

TEST_F(LatheTool, CustomHolderTypeBySource) {
  Diamond80 db;
  EXPECT_EQ(db.GetCustomHolderType(), 3);
  Diamond80 own(50);
  EXPECT_EQ(own.GetCustomHolderType(), 0);
  own.SetHolderType(3);
  own.SetCustomHolderType(2);
  EXPECT_EQ(own.GetCustomHolderType(), 2);
  own.SetCustomHolderType(4);
  EXPECT_EQ(own.GetCustomHolderType(), 0);  // no such solid
}

TEST_F(LatheTool, PreserveDataDerivesTheLeadForTheNewKind) {
  Diamond80 from(50);
  from.tipHalf = 40;
  from.SetTipRad(0.03);
  Diamond55 to(10);
  // The source has lead 100, from insert angle 50 and half tip angle 40. The new tool has a
  // different half tip angle, so its insert angle must be worked out afresh for the lead to remain
  // 100.
  to.tipHalf = 27.5;
  to.PreserveData(&from);
  EXPECT_EQ(to.GetTipRad(false), 0.03);
  EXPECT_DOUBLE_EQ(to.GetHolderDataLeadAngle(), 100);
  Trigon trigon(10);
  trigon.PreserveData(&from);
  EXPECT_DOUBLE_EQ(trigon.GetHolderDataLeadAngle(), 95);
  Groove groove(10);
  groove.PreserveData(&from);
  // For a groove the lead is the insert angle, so this also shows that neither its own 10 nor the
  // source's 50 survives.
  EXPECT_EQ(groove.GetHolderDataLeadAngle(), 0);
  // A database holder keeps the copied record as it is.
  Diamond80 db;
  Diamond55 dbTo;
  dbTo.PreserveData(&db);
  // Read from the raw record, because GetInsertAngle would ask the database for this tool.
  EXPECT_EQ(dbTo.LatheRecord().insert_angle, 45);
}

TEST_F(LatheTool, OnlyDatabaseHoldersKeepAStickOut) {
  Diamond80 db;
  db.SetStickOutLen(1.00004);  // within the geometric tolerance of an inch part
  EXPECT_EQ(db.GetStickOutLen(false), 1.0);
  db.SetStickOutLen(1.2);
  EXPECT_EQ(db.GetLegacyStickout(false), 1.2);
  SetPart(true, false);
  EXPECT_NEAR(db.GetStickOutLen(true), 1.2 * 25.4, 1e-12);
  Diamond80 own(50);
  own.SetStickOutLen(2.0);
  // GetStickOutLen answers 0 for a tool with its own holder, so only the record can show that 2.0
  // was not stored.
  EXPECT_EQ(own.LatheRecord().stick_out_len, 1.0);
}

TEST_F(LatheTool, TileTextIsTheTipRadius) {
  Diamond80 t(50);
  char text[kToolTextSize];
  t.GetTileString(text);
  EXPECT_STREQ(text, "0.016");
  t.SetUnits(kToolMM);
  t.SetTipRad(0.8);
  t.GetTileString(text);
  EXPECT_STREQ(text, "0.80");
  // Changing the units does not convert the size: the expected code is looked up for 0.5, now
  // taken as millimetres.
  EXPECT_EQ(t.GetSizeEnum(), LatheSizeCode(0.5, kToolMM));
}

}  // namespace
