// The material entries table: the program's defaults over a small database, a plug-in's entries
// taking their place, the name caches, and the part's material kept naming existing entries.
#include "tools/material/material_callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/material_db_callbacks.h"
#include "services/res_access.h"
#include "tools/material/material_db.h"
#include "tools/material/material_edit.h"
#include "tools/material/part_material.h"
#include "tools/tests/material/material_test_home.h"

namespace fs = std::filesystem;

namespace {

// A row in which kind and hardness alone vary. The rest is fixed, since these tests deal with
// names and counts and not with choosing a row.
CuttingDataRow Row(int kind, const char* hardness) {
  CuttingDataRow out{};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", kind);
  SetFieldText(out.kind, 3, buf);
  SetFieldText(out.hardness, 12, hardness);
  SetFieldText(out.toolMaterial, 3, " 1");
  FormatFixedNumber(0.1, out.depth, 8);
  FormatFixedNumber(0.5, out.diameter, 7);
  FormatFixedNumber(500, out.speed, 5);
  FormatFixedNumber(0.002, out.chipLoad, 6);
  return out;
}

// Counts the calls that reach CountChange. It is global because a table entry is a plain function.
int gChanged = 0;
int32_t CountChange(int32_t, void*, int32_t) {
  ++gChanged;
  return 0;
}

// A plug-in's database: two families of its own.
int32_t PlugNumber(int32_t index, int32_t* count) {
  *count = index == 0 ? 2 : index == 3 ? 1 : 1;
  return 0;
}
// The index picks the list (0 families, 1 alloys, anything else hardnesses) and the item picks the
// line in it. Only the families have two texts, and item 2 would give "Titanium" again.
int32_t PlugString(int32_t index, int32_t item, char* buffer) {
  const char* families[] = {"Titanium", "Inconel"};
  std::snprintf(buffer, kMaterialTextBuffer, "%s", index == 0 ? families[item % 2] : index == 1 ? "Grade 5" : "36 HRC");
  return 0;
}
// Fills the whole buffer and writes no zero.
int32_t PlugStringNoZero(int32_t, int32_t, char* buffer) {
  // Sets every byte the reader may look at, so that no zero left over from earlier use ends the
  // text by chance.
  std::memset(buffer, 'x', kMaterialTextBuffer);
  return 0;
}
// Returns 7, which no default entry is expected to return here, so a test can tell that this
// function was the one called.
int32_t PlugUI(int32_t, void*, int32_t) { return 7; }

// The entries table, the caches, the message log and the part are all shared by the whole program,
// so each test starts from a known state and puts it back.
class MaterialCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Open("kvmcb");
    ASSERT_FALSE(HasFatalFailure());
    dir_ = home_.dir();
    ASSERT_TRUE(OpenMaterialDB());
    // Whatever an earlier test installed is cleared before the defaults go in. The remembered
    // state of a custom database goes too, or a plug-in could still seem to be active.
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    // Cleared after the opening, so that the tests count just the messages they cause themselves.
    OSKClearMessageBoxLog();
    gChanged = 0;
    // SetPartMaterialNames and SyncPartMaterial write to the global part. Its information is saved
    // here and restored in TearDown.
    savedInfo_ = rPart.info;
  }
  void TearDown() override {
    rPart.info = savedInfo_;
    // The entries are cleared before the lists are refreshed, so the refresh can't call the
    // plug-in again, and the database is closed after both.
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    RefreshMaterialLists();
    CloseMaterialDB();
    home_.Close();
  }
  // Steel (alloys 1018 and 4140) and Aluminium (6061).
  void Fill() {
    AddFamily("Steel");
    AddFamily("Aluminium");
    // Looked up after both families are in: Aluminium sorts in front and moves Steel from 0 to 1.
    const int16_t steel = FindFamily("Steel"), alu = FindFamily("Aluminium");
    AddAlloy(steel, "1018");
    AddAlloy(steel, "4140");
    AddAlloy(alu, "6061");
    const int16_t a1018 = FindAlloy(steel, "1018");
    // The three rows of 1018 have two different hardness texts, "200" twice and "180" once, which
    // the hardness cache test relies on.
    AddCuttingDataRow(steel, a1018, Row(3, "200"), "");
    AddCuttingDataRow(steel, a1018, Row(4, "200"), "");
    AddCuttingDataRow(steel, a1018, Row(2, "180"), "");
    AddCuttingDataRow(steel, FindAlloy(steel, "4140"), Row(3, "300"), "");
    AddCuttingDataRow(alu, FindAlloy(alu, "6061"), Row(3, "95"), "");
  }
  // Installs the first entries of a plug-in's set of 13: four number entries, four string entries
  // and five UI entries, in that order. The counter runs through all three loops, so 12 leaves out
  // just the last one, UI entry 4.
  void InstallPlugIn(int entries) {
    int done = 0;
    for (int32_t i = 0; i <= 3 && done < entries; ++i, ++done) SetMaterialNumberCallback(i, PlugNumber);
    for (int32_t i = 0; i <= 3 && done < entries; ++i, ++done) SetMaterialStringCallback(i, PlugString);
    for (int32_t i = 0; i <= 4 && done < entries; ++i, ++done) SetMaterialUICallback(i, PlugUI);
  }
  materialtest::TestHome home_;
  std::string dir_;
  trPartInfo savedInfo_{};
};

TEST_F(MaterialCallbacksTest, TheProgramsOwnEntriesServeTheDatabase) {
  Fill();
  // False means that there is nothing to complain about. It isn't a sign of failure.
  EXPECT_FALSE(CheckMaterialCallbacks());
  EXPECT_EQ(qv_CustomMatDB(), 0);
  // The family is written in lower case on purpose: the match with "Steel" ignores case, and the
  // alloy cache then holds the alloys of that family.
  SetPartMaterialNames("steel", "1018", "200");
  RefreshMaterialLists();
  EXPECT_EQ(MaterialFamilyCache(), (std::vector<std::string>{"Aluminium", "Steel"}));
  EXPECT_EQ(MaterialAlloyCache(), (std::vector<std::string>{"1018", "4140"}));
  // Rows of 200, 200 and 180 (in their sorted order) give each text once.
  const std::vector<std::string>& h = MaterialHardnessCache();
  // Asserted, because the next line reads h[1].
  ASSERT_EQ(h.size(), 2u);
  EXPECT_NE(h[0], h[1]);
  int32_t n = 0;
  EXPECT_EQ(qv_GetNumFamily2(&n), 0);
  EXPECT_EQ(n, 2);
  char buffer[kMaterialTextBuffer];
  EXPECT_EQ(qv_GetFamilyString2(1, buffer), 0);
  EXPECT_STREQ(buffer, "Steel");
  // The cache holds two families, so 1 is the last valid index.
  EXPECT_EQ(qv_GetFamilyString2(2, buffer), -1);  // the cache's size
  EXPECT_EQ(qv_GetFamilyString2(-1, buffer), -1);
  // A family that matches nothing lists the first family's alloys.
  SetPartMaterialNames("Brass", "", "");
  RefreshMaterialLists();
  EXPECT_EQ(MaterialAlloyCache(), (std::vector<std::string>{"6061"}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// The alloy list of the part's family ends at its length: that index, like a negative one, gives
// -1 with the buffer emptied; the last alloy is still read.
TEST_F(MaterialCallbacksTest, TheAlloyListEndsAtItsLength) {
  Fill();
  SetPartMaterialNames("steel", "1018", "200");
  RefreshMaterialLists();
  char buffer[kMaterialTextBuffer];
  EXPECT_EQ(qv_GetAlloyString2(1, buffer), 0);
  EXPECT_STREQ(buffer, "4140");
  // The list holds 1018 and 4140, so 2 is the first index past its end.
  for (int32_t i : {2, -1}) {
    // Old text is put back before each call, so an empty buffer afterwards must come from the call
    // itself.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(qv_GetAlloyString2(i, buffer), -1) << i;
    EXPECT_STREQ(buffer, "") << i;
  }
}

TEST_F(MaterialCallbacksTest, APlugInReplacingEveryEntryServesItsOwnData) {
  Fill();
  // All 13 entries, a complete set, so the plug-in counts as the active database and no message
  // appears.
  InstallPlugIn(13);
  EXPECT_TRUE(CustomMaterialDBActive(true));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  int32_t n = 0;
  EXPECT_EQ(qv_GetNumFamily2(&n), 0);
  // The database also holds two families, so the count alone proves nothing. The names read next
  // do.
  EXPECT_EQ(n, 2);
  char buffer[kMaterialTextBuffer];
  EXPECT_EQ(qv_GetFamilyString2(0, buffer), 0);
  EXPECT_STREQ(buffer, "Titanium");
  EXPECT_EQ(qv_GetFamilyString2(1, buffer), 0);
  EXPECT_STREQ(buffer, "Inconel");
  // Entry 4 is the last one a complete plug-in installs.
  EXPECT_EQ(CallMaterialDBCallback(4, nullptr, 0), 7);
  EXPECT_EQ(qv_CustomMatDB(), 1);
  // The functions over the material file step aside.
  EXPECT_EQ(qv_GetNumFamily(&n), -5);
  // The database is still open and filled, so -5 comes from the plug-in being active and not from
  // missing data. A failed look-up gives -1 instead.
  EXPECT_EQ(qv_GetNumAlloy(0, &n), -5);
  EXPECT_EQ(qv_GetNumMaterial(0, 0, &n), -5);
  EXPECT_EQ(qv_GetFamilyString(0, buffer), -5);
  EXPECT_EQ(qv_GetAlloyString(0, 0, buffer), -5);
  EXPECT_EQ(qv_GetAlloyComment(0, 0, buffer), -5);
}

TEST_F(MaterialCallbacksTest, TheFileFunctionsAnswerFromTheDatabase) {
  // Starts at -1 so that the count of 0 is seen to be written even though the call reports -1 for
  // an empty database.
  int32_t n = -1;
  EXPECT_EQ(qv_GetNumFamily(&n), -1);  // empty
  EXPECT_EQ(n, 0);
  Fill();
  EXPECT_EQ(qv_GetNumFamily(&n), 0);
  EXPECT_EQ(n, 2);
  const int16_t steel = FindFamily("Steel");
  EXPECT_EQ(qv_GetNumAlloy(steel, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(qv_GetNumMaterial(steel, FindAlloy(steel, "1018"), &n), 0);
  EXPECT_EQ(n, 3);
  // The two families have indexes 0 and 1, so 7 names none.
  EXPECT_EQ(qv_GetNumAlloy(7, &n), -1);
  char buffer[kMaterialTextBuffer];
  EXPECT_EQ(qv_GetFamilyString(steel, buffer), 0);
  EXPECT_STREQ(buffer, "Steel");
  EXPECT_EQ(qv_GetAlloyString(steel, FindAlloy(steel, "4140"), buffer), 0);
  EXPECT_STREQ(buffer, "4140");
  EXPECT_EQ(qv_GetFamilyString(9, buffer), -1);
  // A failed call empties the buffer, so a caller that ignores the result doesn't show the name
  // read before.
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(qv_GetAlloyComment(steel, -1, buffer), -1);
}

TEST_F(MaterialCallbacksTest, APlugInReplacingSomeEntriesIsAlertedAndStillServes) {
  // One short of the full 13: UI entry 4 is left out, and that is enough to make the set
  // incomplete.
  InstallPlugIn(12);
  // True reports the incomplete set, and the message box log gets one message for it.
  EXPECT_TRUE(CheckMaterialCallbacks());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(
                "API ERROR: The Custom Material Database has not provided all necessary callbacks"),
            std::string::npos);
}

TEST_F(MaterialCallbacksTest, EntriesOutsideTheTableAreRefusedAndCalledAsNothing) {
  EXPECT_EQ(SetMaterialNumberCallback(999, PlugNumber), -1);
  EXPECT_EQ(SetMaterialStringCallback(-1, PlugString), -1);
  // 998 is the last index of the table and 999 the first one refused.
  EXPECT_EQ(SetMaterialUICallback(998, PlugUI), 0);
  EXPECT_EQ(CallMaterialDBCallback(998, nullptr, 0), 7);
  // A call outside the table gives 0, the same as a call to an absent entry or one whose function
  // returns 0. The result can't tell these apart.
  EXPECT_EQ(CallMaterialDBCallback(999, nullptr, 0), 0);
  EXPECT_EQ(CallMaterialDBCallback(5, nullptr, 0), 0);  // absent
  // The value -3 shows that a call that reaches no entry leaves the count as it was.
  int32_t n = -3;
  EXPECT_EQ(CallMaterialNumberCallback(1000, &n), 0);
  EXPECT_EQ(n, -3);
}

TEST_F(MaterialCallbacksTest, AStringEntryWithoutItsZeroIsReadTo255Characters) {
  InstallPlugIn(13);
  // Replaces the family text alone. PlugNumber still reports two families, so the cache is filled
  // with two such texts.
  SetMaterialStringCallback(0, PlugStringNoZero);
  RefreshMaterialLists();
  ASSERT_EQ(MaterialFamilyCache().size(), 2u);
  // The reader stops at 255 characters and ends the text itself. Without that limit it would run
  // on past the buffer.
  EXPECT_EQ(MaterialFamilyCache()[0], std::string(255, 'x'));
  char buffer[kMaterialTextBuffer];
  EXPECT_EQ(qv_GetFamilyString2(0, buffer), 0);
  // The text copied out is ended with a zero too, or strlen would read on.
  EXPECT_EQ(std::strlen(buffer), 255u);
}

TEST_F(MaterialCallbacksTest, ThePartsMaterialFollowsTheDatabase) {
  Fill();
  // Entry 5 lies outside the plug-in's UI entries 0 to 4. It is called when the part's material
  // had to be changed.
  SetMaterialUICallback(5, CountChange);
  // An alloy the database no longer holds: the alloy at the index left (0), its row's hardness.
  SetPartMaterialNames("Steel", "Gone", "200");
  SyncPartMaterial();
  EXPECT_EQ(PartMaterialFamily(), "Steel");
  EXPECT_EQ(PartMaterialAlloy(), "1018");
  // Family, alloy and hardness are put right in one go, with one call for all of them.
  EXPECT_EQ(gChanged, 1);
  // A family that is not there either: the first family and its first alloy.
  SetPartMaterialNames("Brass", "C360", "80");
  SyncPartMaterial();
  EXPECT_EQ(PartMaterialFamily(), "Aluminium");
  EXPECT_EQ(PartMaterialAlloy(), "6061");
  // 6061 has a single row, so the hardness can only be its 95.
  EXPECT_EQ(PartMaterialHardness(), "95");
  // An entry that exists keeps its names, spelled as the database spells them.
  SetPartMaterialNames("STEEL", "4140", "300");
  SyncPartMaterial();
  EXPECT_EQ(PartMaterialFamily(), "Steel");
  EXPECT_EQ(PartMaterialAlloy(), "4140");
  EXPECT_EQ(PartMaterialHardness(), "300");
  // Names too long for the part's fields are cut.
  SetPartMaterialNames(std::string(40, 'F'), std::string(40, 'A'), std::string(20, 'H'));
  // The limits are 29 and 11 characters, one less than fields of 30 and 12, which leaves room for
  // the end of the text. SyncPartMaterial isn't called, so the cut names are read back as they
  // were set.
  EXPECT_EQ(PartMaterialFamily().size(), 29u);
  EXPECT_EQ(PartMaterialHardness().size(), 11u);
}

TEST_F(MaterialCallbacksTest, AnEmptyDatabaseGetsTheDefaultEntryAndThePartNamesIt) {
  // The part names a material that the empty database can't hold, so the sync has nothing to
  // choose from and must add an entry first.
  SetPartMaterialNames("Steel", "1018", "200");
  SyncPartMaterial();
  std::string family, alloy;
  CuttingDataRow row{};
  // Asks for the default entry instead of spelling it out, so the test still holds when the
  // default values change.
  DefaultMaterialEntry(&family, &alloy, &row);
  ASSERT_EQ(CountFamilies(), 1);
  EXPECT_EQ(PartMaterialFamily(), family);
  EXPECT_EQ(PartMaterialAlloy(), alloy);
  EXPECT_EQ(PartMaterialHardness(), FieldText(row.hardness, sizeof row.hardness));
  // The new family and alloy come with one row, so the part's hardness has a row behind it.
  EXPECT_EQ(CountRows(0, 0), 1);
}

TEST_F(MaterialCallbacksTest, ANewMaterialByNamesAndValues) {
  NewMaterialValues v;
  v.family = "Titanium";
  v.alloy = "Grade 5";
  // An unknown kind name isn't refused. It is stored as kind 0, and the unknown tool material
  // below as 1.
  v.kindName = "no such kind";
  v.hardness = "36 HRC";
  v.toolMaterialName = "no such material";
  v.depth = 0.05;
  v.diameter = 0.5;
  v.speed = 150;
  v.chipLoad = 0.002;
  v.withComment = true;  // but no comment given
  v.alloyComment = "aged";
  // The family and alloy don't exist yet and are created on the way. The result is the index of
  // the new row in that alloy, or -1.
  const int32_t index = AddNewMaterial(v);
  ASSERT_GE(index, 0);
  const int16_t f = FindFamily("Titanium"), a = FindAlloy(f, "Grade 5");
  CuttingDataRow row{};
  ASSERT_TRUE(GetCuttingDataRow(f, a, int16_t(index), &row));
  EXPECT_EQ(FieldText(row.kind, 3), " 0");
  EXPECT_EQ(FieldText(row.toolMaterial, 3), " 1");
  // Asking for a comment isn't enough: the flag stays 0 without a text. A set flag would promise a
  // comment that the list doesn't hold.
  EXPECT_EQ(row.commentFlag, 0);
  EXPECT_DOUBLE_EQ(FixedNumberValue(row.speed, 5), 150);
  std::string comment;
  EXPECT_TRUE(GetAlloyComment(f, a, &comment));
  EXPECT_EQ(comment, "aged");
  // With a comment, the row carries it.
  v.hardness = "40 HRC";
  v.comment = "coolant through";
  // The family and alloy exist by now, so this adds a second row beside the first.
  const int32_t second = AddNewMaterial(v);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(GetCuttingDataRow(f, a, int16_t(second), &row));
  EXPECT_EQ(row.commentFlag, 1);
  EXPECT_EQ(GetRowComment(f, a, int16_t(second)), "coolant through");
}

TEST_F(MaterialCallbacksTest, ANewMaterialWhoseSpeedDoesNotFitIsRefusedWhole) {
  NewMaterialValues v;
  v.family = "Magnesium";
  v.alloy = "AZ31";
  v.hardness = "50";
  v.depth = 0.1;
  v.diameter = 0.5;
  v.speed = 10000;  // ft/min: five digits where the field holds four
  v.chipLoad = 0.004;
  // Taken before the refused call. The speed has to be checked before the family is made, or an
  // empty Magnesium would stay behind.
  const int16_t families = CountFamilies();
  EXPECT_EQ(AddNewMaterial(v), -1);
  EXPECT_EQ(CountFamilies(), families);
  EXPECT_EQ(FindFamily("Magnesium"), -1);
  // The largest speed of four digits is accepted, so the limit lies exactly between 9999 and
  // 10000.
  v.speed = 9999;
  EXPECT_GE(AddNewMaterial(v), 0);
  EXPECT_EQ(CountFamilies(), families + 1);
}

TEST_F(MaterialCallbacksTest, AnEditWhoseMetricSpeedDoesNotFitIsRefusedAndStaysPending) {
  Fill();
  MaterialSelection sel;
  sel.family = FindFamily("Steel");
  sel.alloy = FindAlloy(sel.family, "4140");
  // 4140 has this one row, so any row added by the refused edit would show in the count below.
  sel.row = 0;
  CuttingDataRow before{};
  ASSERT_TRUE(GetCuttingDataRow(sel.family, sel.alloy, 0, &before));
  MaterialEditValues v;
  v.hardness = "310";
  v.kindItem = 4;  // kind 3
  v.toolMaterialItem = 3;
  v.depth = -2.54;  // mm; the depth is stored as its size
  v.diameter = 12.7;
  v.speed = 3048;  // m/min: 10,000 ft/min, five digits where the field holds four
  v.chipLoad = 0.1;
  // An edit is applied only while it is pending, so the flag is set by hand in place of a user's
  // change.
  SetMaterialEditPending(true);
  OSKClearMessageBoxLog();
  EXPECT_FALSE(ApplyMaterialEdit(&sel, v, true));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  // The edit stays pending after a refusal, so the values can be corrected and applied again, as
  // is done below.
  EXPECT_TRUE(MaterialEditPending());
  CuttingDataRow after{};
  ASSERT_TRUE(GetCuttingDataRow(sel.family, sel.alloy, 0, &after));
  // The old row must not have been removed or changed before the refusal, so the stored bytes are
  // compared whole.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(CountRows(sel.family, sel.alloy), 1);

  v.speed = 152.4;  // 500 ft/min
  EXPECT_TRUE(ApplyMaterialEdit(&sel, v, true));
  EXPECT_FALSE(MaterialEditPending());
  // The selection is passed by pointer and its row is used here, because a changed row can get
  // another place in the sorted list.
  ASSERT_TRUE(GetCuttingDataRow(sel.family, sel.alloy, sel.row, &after));
  EXPECT_EQ(FieldText(after.hardness, 12), "310");
  EXPECT_NEAR(FixedNumberValue(after.speed, 5), 500, 1e-9);
  // The values are converted to inches: 2.54 mm becomes 0.1 and 12.7 mm becomes 0.5. The minus
  // sign of the depth is gone.
  EXPECT_NEAR(FixedNumberValue(after.depth, 8), 0.1, 1e-6);
  EXPECT_NEAR(FixedNumberValue(after.diameter, 7), 0.5, 1e-6);
  EXPECT_EQ(FieldText(after.kind, 3), " 3");
  // Without a pending edit nothing happens.
  EXPECT_FALSE(ApplyMaterialEdit(&sel, v, true));
}

TEST_F(MaterialCallbacksTest, AnEditRenamesTheSelectedAlloyOrFamily) {
  Fill();
  MaterialSelection sel;
  sel.family = FindFamily("Steel");
  sel.alloy = FindAlloy(sel.family, "4140");
  MaterialEditValues v;
  // Both names are filled in, but the selection decides which one is used: with an alloy selected,
  // the alloy gets its new name.
  v.alloy = "4340";
  v.family = "Carbon steel";
  SetMaterialEditPending(true);
  EXPECT_TRUE(ApplyMaterialEdit(&sel, v, false));
  std::string name;
  ASSERT_TRUE(GetAlloyName(sel.family, sel.alloy, &name));
  EXPECT_EQ(name, "4340");
  // With no alloy selected the edit applies to the family.
  sel.alloy = -1;
  // Set again, since the edit applied above ended the pending state.
  SetMaterialEditPending(true);
  EXPECT_TRUE(ApplyMaterialEdit(&sel, v, false));
  ASSERT_TRUE(GetFamilyName(sel.family, &name));
  EXPECT_EQ(name, "Carbon steel");
}

}  // namespace
