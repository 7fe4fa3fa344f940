// The material window's operations on a small database, with the shipped texts compiled: the
// part's material shown, New and Delete by selection level, the selected entries, the plug-in
// reads of a row, the plug-in setters and the part-information kinds.
#include "tools/material/material_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/material_db_callbacks.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "services/tests/rez_current_file_sink.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/tests/material/material_test_home.h"

namespace {


// Builds an uncommented row whose tool, label, depth and diameter are fixed, so that rows of one
// kind in these tests differ only in hardness, speed and chip load. The kind is printed two wide,
// 3 becoming " 3", as the field expects. The chip load has room for four decimals: 0.0015 is
// stored as ".0015" and reads back unchanged.
CuttingDataRow Row(int kind, const char* hardness, double speed, double chip) {
  CuttingDataRow r{};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", kind);
  SetFieldText(r.kind, 3, buf);
  SetFieldText(r.hardness, 12, hardness);
  SetFieldText(r.label2, 10, "HSS");
  SetFieldText(r.toolMaterial, 3, " 2");
  FormatFixedNumber(0.25, r.depth, 8);
  FormatFixedNumber(0.5, r.diameter, 7);
  FormatFixedNumber(speed, r.speed, 5);
  FormatFixedNumber(chip, r.chipLoad, 6);
  return r;
}

// A plug-in database's entries that note what they were asked.
std::vector<int32_t> gNumberCalls;
// Pairs of entry index and value in the order of the calls. The tests compare the whole list, so
// an extra call fails as well as a missing one.
std::vector<std::pair<int32_t, int32_t>> gUICalls;
// What entry 4 answers when asked whether the plug-in's window is open. SetUp puts it back to 0.
int32_t gWindowOpen = 0;
// One function serves as all the number entries. It answers a count of 1 whatever is asked and
// notes the index, so that a test can see which entries were consulted.
int32_t PlugNumber(int32_t index, int32_t* count) {
  gNumberCalls.push_back(index);
  *count = 1;
  return 0;
}
int32_t PlugString(int32_t, int32_t, char* buffer) {
  std::snprintf(buffer, kMaterialTextBuffer, "Titanium");
  return 0;
}
// Entry 4 reports the window state; the others answer 9, a value the program does not return by
// itself in these tests, so a 9 shows that the plug-in's answer was passed on.
int32_t PlugUI(int32_t index, void*, int32_t value) {
  gUICalls.emplace_back(index, value);
  return index == 4 ? gWindowOpen : 9;
}

// The result shows which arguments arrived: thousands for what, hundreds for flag, and the doubled
// value below. For example 300 with what 1 and flag 0 gives 600 + 1000 = 1600.
bool Twice(int32_t what, double* value, int32_t flag) {
  *value = *value * 2 + what * 1000 + flag * 100;
  return true;
}

// Each test gets a fresh database in a private folder. The callbacks, the conversion, the part
// information and the text file reference are shared by the whole process, so SetUp puts them into
// a known state and TearDown undoes what a test changed.
class MaterialWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Open("kvmwin");
    // A fatal assertion inside Open only leaves Open. Without this check SetUp would go on with no
    // folder.
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = home_.dir() + "texts.rsc";
    createresfile(path.c_str());
    texts_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(texts_, 0);
    for (const char* file : {"material_db.r", "strings.r"}) {
      std::ifstream in(std::string(KV_TEST_DATA) + "/../../../resources/english/" + file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // Reading a file that could not be opened just gives an empty text, so this check reports a
      // wrong path here and not as missing strings later.
      ASSERT_FALSE(text.empty()) << file;
      CurrentFileRezSink sink;
      ASSERT_EQ(RezCompileText(text, file, false, sink).err, noErr) << file;
    }
    // Saved before it is replaced, because TearDown has to give back the reference the process
    // had.
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = texts_;
    // Must follow home_.Open: the database file is found through XDG_CONFIG_HOME, which now points
    // into the private folder.
    ASSERT_TRUE(OpenMaterialDB());
    // An earlier test may have left plug-in entries, so all are cleared and the remembered plug-in
    // state is dropped before the program's own entries go in.
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    savedInfo_ = rPart.info;
    // The recorders are emptied last, so that a test sees only the calls it causes itself.
    gNumberCalls.clear();
    gUICalls.clear();
    gWindowOpen = 0;
  }
  void TearDown() override {
    // The conversion is not among the entries cleared below and would change the speeds of the
    // tests that follow.
    SetSpeedFeedConversion(nullptr);
    rPart.info = savedInfo_;
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    CloseMaterialDB();
    refnums.lumStrRefNum = savedLanguage_;
    // texts_ starts at -1, so nothing is closed when SetUp stopped before opening the file.
    // Closing comes before home_.Close, which removes the folder the file is in.
    if (texts_ > 0) CloseResFile(texts_);
    home_.Close();
  }
  // Aluminium 6061 (one row); Steel 1018 (rows of 180 and 220 BHN, the second commented) and 4140.
  void Fill() {
    const int16_t alu = AddFamily("Aluminium");
    AddCuttingDataRow(alu, AddAlloy(alu, "6061"), Row(3, "95 BHN", 900, 0.004), "");
    AddFamily("Steel");
    // Looked up by name after the insertion, since an index is only a place in the list and moves
    // when entries are added before it.
    const int16_t steel = FindFamily("Steel");
    const int16_t mild = AddAlloy(steel, "1018");
    AddCuttingDataRow(steel, mild, Row(3, "180 BHN", 400, 0.002), "");
    CuttingDataRow commented = Row(3, "220 BHN", 300, 0.0015);
    // The flag in the row and the comment text are given together; qv_GetMaterial later reports
    // both, and a copy made by New must lose both.
    commented.commentFlag = 1;
    AddCuttingDataRow(steel, mild, commented, "keep it cool");
    SetAlloyComment(steel, mild, "mild steel");
    AddCuttingDataRow(steel, AddAlloy(steel, "4140"), Row(3, "300 BHN", 250, 0.001), "");
  }
  // Searches again on every call, so the index is still right after a deletion has moved the
  // families. With two families named Steel it cannot tell them apart, and those tests search by
  // alloy.
  int16_t Steel() const { return FindFamily("Steel"); }
  int16_t Mild() const { return FindAlloy(FindFamily("Steel"), "1018"); }
  void InstallPlugIn() {
    for (int32_t i = 0; i <= 3; ++i) {
      SetMaterialNumberCallback(i, PlugNumber);
      SetMaterialStringCallback(i, PlugString);
    }
    for (int32_t i = 0; i <= 4; ++i) SetMaterialUICallback(i, PlugUI);
    // The plug-in's database counts as active once the number and string entries 0 to 3 and the
    // window entries 0 to 4 are set. A failure here ends only this helper, not the test that
    // called it.
    ASSERT_TRUE(CustomMaterialDBActive(true));
  }
  materialtest::TestHome home_;
  int16_t texts_ = -1;
  int16_t savedLanguage_ = -1;
  trPartInfo savedInfo_{};
};

TEST_F(MaterialWindowTest, ThePartsMaterialIsShownWithItsCommentsInThePartsUnits) {
  Fill();
  struct Case {
    const char *family, *alloy, *hardness;
    // Affects the shown numbers only: speed is multiplied by 0.3048 and chip load by 25.4, so 300
    // is shown as 91.44 and 0.0015 as 0.0381. The selection and the comments stay the same.
    bool metric;
    int16_t alloyIndex;  // of Steel (1018 sorts first)
    // For the missing alloy the row falls back to 0 although the alloy shown does have a row of
    // the wanted hardness at 1. That is why the last case expects 400 and no row comment.
    int16_t row;
    const char *rowComment, *alloyComment;
    double speed, chip;
  } cases[] = {
      {"Steel", "1018", "220 BHN", false, 0, 1, "keep it cool", "mild steel", 300, 0.0015},
      {"Steel", "1018", "220 BHN", true, 0, 1, "keep it cool", "mild steel", 300 * 0.3048, 0.0015 * 25.4},
      // A missing alloy is shown at index 0 with its first row.
      {"Steel", "1030", "220 BHN", false, 0, 0, "", "mild steel", 400, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alloy) + (c.metric ? " metric" : " inch"));
    SetPartMaterialNames(c.family, c.alloy, c.hardness);
    MaterialWindowView view;
    ASSERT_TRUE(ShowPartMaterial(c.metric, &view));
    EXPECT_EQ(view.selection.family, Steel());
    EXPECT_EQ(view.selection.alloy, c.alloyIndex);
    EXPECT_EQ(view.selection.row, c.row);
    EXPECT_EQ(view.rowComment, c.rowComment);
    EXPECT_EQ(view.alloyComment, c.alloyComment);
    EXPECT_NEAR(view.speed, c.speed, 1e-9);
    EXPECT_NEAR(view.chipLoad, c.chip, 1e-9);
  }
}

TEST_F(MaterialWindowTest, AnEmptyDatabaseIsShownWithTheDefaultEntryMadeFirst) {
  // The names match nothing in the empty database. The entry made is the default one, not one
  // built from the part's names.
  SetPartMaterialNames("Steel", "1018", "220 BHN");
  MaterialWindowView view;
  ASSERT_TRUE(ShowPartMaterial(false, &view));
  ASSERT_EQ(CountFamilies(), 1);
  std::string family, alloy;
  CuttingDataRow row{};
  DefaultMaterialEntry(&family, &alloy, &row);
  EXPECT_EQ(family, "Aluminium");  // the shipped default entry
  std::string name;
  ASSERT_TRUE(GetFamilyName(0, &name));
  EXPECT_EQ(name, family);
  EXPECT_EQ(view.selection.row, 0);
  // The expected speed is read back from the row's text field, so it is the number as stored,
  // after any cut to the field's width.
  EXPECT_NEAR(view.speed, FixedNumberValue(row.speed, sizeof row.speed), 1e-9);
}

// The deepest level that is not -1 decides what is made. The selection is passed by pointer and
// comes back pointing at the new entry, whose place is not assumed, because the lists are sorted
// and equal names may land on either side.
TEST_F(MaterialWindowTest, NewMakesTheEntryOfTheSelectionLevel) {
  Fill();
  std::string defaultFamily, defaultAlloy;
  CuttingDataRow defaultRow{};
  // The default entry is fetched first, as the new alloy and rows are compared with it.
  DefaultMaterialEntry(&defaultFamily, &defaultAlloy, &defaultRow);

  // Only a family: a second family of its name with the default alloy and row.
  MaterialSelection s{Steel(), -1, -1};
  ASSERT_TRUE(NewMaterialEntry(&s));
  ASSERT_EQ(CountFamilies(), 3);
  std::string name;
  ASSERT_TRUE(GetFamilyName(s.family, &name));
  EXPECT_EQ(name, "Steel");
  // The alloy stays unselected although one was made with the family: the selection keeps the
  // level it had.
  EXPECT_EQ(s.alloy, -1);
  ASSERT_EQ(CountAlloys(s.family), 1);
  ASSERT_TRUE(GetAlloyName(s.family, 0, &name));
  EXPECT_EQ(name, defaultAlloy);
  EXPECT_EQ(CountRows(s.family, 0), 1);
  // The old family keeps its alloys.
  int steels = 0;
  // Both families are now called Steel, so the old one is recognised by its two alloys; the new
  // one has only the default alloy. Each match adds 1.
  for (int16_t f = 0; f < CountFamilies(); ++f)
    if (GetFamilyName(f, &name) && name == "Steel") steels += CountAlloys(f) == 2;
  EXPECT_EQ(steels, 1);

  // An alloy: a second alloy of its name in the family, with the default row.
  const int16_t alu = FindFamily("Aluminium");
  s = MaterialSelection{alu, 0, -1};
  ASSERT_TRUE(NewMaterialEntry(&s));
  ASSERT_EQ(CountAlloys(alu), 2);
  ASSERT_TRUE(GetAlloyName(alu, s.alloy, &name));
  EXPECT_EQ(name, "6061");
  ASSERT_EQ(CountRows(alu, s.alloy), 1);
  CuttingDataRow got{};
  ASSERT_TRUE(GetCuttingDataRow(alu, s.alloy, 0, &got));
  EXPECT_EQ(FieldText(got.hardness, 12), FieldText(defaultRow.hardness, 12));

  // A row: a copy without its comment in the same alloy, selected.
  int16_t mild = -1;
  // FindFamily could return either Steel. Only the old one has an alloy 1018, so searching for
  // that gives the right family.
  for (int16_t f = 0; f < CountFamilies(); ++f)
    if (GetFamilyName(f, &name) && name == "Steel" && FindAlloy(f, "1018") >= 0) mild = f;
  ASSERT_GE(mild, 0);
  const int16_t a = FindAlloy(mild, "1018");
  // Row 1 is the 220 BHN row, the one with a comment, so the copy has something to lose.
  s = MaterialSelection{mild, a, 1};
  ASSERT_TRUE(NewMaterialEntry(&s));
  ASSERT_EQ(CountRows(mild, a), 3);
  ASSERT_TRUE(GetCuttingDataRow(mild, a, s.row, &got));
  EXPECT_EQ(FieldText(got.hardness, 12), "220 BHN");
  EXPECT_EQ(got.commentFlag, 0);
  EXPECT_EQ(GetRowComment(mild, a, s.row), "");
  // The original keeps its comment.
  int commented = 0;
  // Comments are kept by row number, so inserting the copy can move the row they belong to.
  // Counting over all three rows shows that the text still exists exactly once, wherever the
  // original stands now.
  for (int16_t r = 0; r < 3; ++r) commented += GetRowComment(mild, a, r) == "keep it cool";
  EXPECT_EQ(commented, 1);
}

TEST_F(MaterialWindowTest, NewWithNothingSelectedMakesTheDefaultEntry) {
  Fill();
  // An empty selection makes a whole new entry even though an Aluminium family with an alloy 6061
  // is there already, hence three families. Unlike New on a family, all three levels are selected
  // afterwards.
  MaterialSelection s;
  ASSERT_TRUE(NewMaterialEntry(&s));
  std::string name;
  ASSERT_TRUE(GetFamilyName(s.family, &name));
  EXPECT_EQ(name, "Aluminium");
  EXPECT_EQ(CountFamilies(), 3);
  ASSERT_TRUE(GetAlloyName(s.family, s.alloy, &name));
  EXPECT_EQ(name, "6061");
  EXPECT_EQ(s.row, 0);
}

TEST_F(MaterialWindowTest, DeleteNeverTakesTheLastOneAndAsksForAlloysAndFamilies) {
  Fill();
  std::vector<std::string> asked;
  bool answer = false;
  // Takes answer by reference, so changing it further down changes the reply without a new
  // callback. The questions are collected to show both their wording and whether one was asked at
  // all.
  auto confirm = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };
  const int16_t alu = FindFamily("Aluminium");
  // The count runs on for the whole process, so only the difference is checked.
  const int32_t beeps = GetSysBeepCount();
  struct Last {
    // The only row of an alloy and the only alloy of a family. Both are refused with a beep and
    // before any question, as the empty list of questions shows.
    MaterialSelection s;
  } lasts[] = {{{alu, 0, 0}}, {{alu, 0, -1}}};
  for (const Last& l : lasts) {
    MaterialSelection s = l.s;
    EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kLastOne);
  }
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(CountRows(alu, 0), 1);
  EXPECT_EQ(CountAlloys(alu), 1);

  // A row goes without a question; the selection moves to row 0.
  MaterialSelection s{Steel(), Mild(), 1};
  // Steel 1018 has two rows, so one may go. The answer is still false at this point and would have
  // kept the row if a question had been asked.
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kDeleted);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(CountRows(Steel(), Mild()), 1);
  EXPECT_EQ(s.row, 0);

  // An alloy and a family are asked about with the shipped questions; Cancel keeps them.
  s = MaterialSelection{Steel(), Mild(), -1};
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kCancelled);
  s = MaterialSelection{alu, -1, -1};
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kCancelled);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("alloy"), std::string::npos) << asked[0];
  EXPECT_NE(asked[1].find("family"), std::string::npos) << asked[1];
  // Both counts are as before, so a cancelled deletion has not removed anything on the way.
  EXPECT_EQ(CountAlloys(Steel()), 2);
  EXPECT_EQ(CountFamilies(), 2);

  answer = true;
  s = MaterialSelection{Steel(), Mild(), -1};
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kDeleted);
  EXPECT_EQ(CountAlloys(Steel()), 1);
  EXPECT_EQ(FindAlloy(Steel(), "1018"), -1);
  // After a deletion the selection moves to index 0 of the same level, so it does not point past
  // the end of the shortened list.
  EXPECT_EQ(s.alloy, 0);
  s = MaterialSelection{alu, -1, -1};
  // Aluminium has a single alloy, which could not be deleted alone, but the family may go with
  // everything in it while another family remains. Steel then moves to index 0.
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kDeleted);
  EXPECT_EQ(CountFamilies(), 1);
  EXPECT_EQ(FindFamily("Aluminium"), -1);
  // Now Steel is the last family.
  s = MaterialSelection{0, -1, -1};
  // The answer is now yes and the family still stays: the rule about the last one does not depend
  // on the question.
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kLastOne);
  EXPECT_EQ(CountFamilies(), 1);
  s = MaterialSelection{};
  // Nothing selected has a result of its own, so a caller can tell it from a refusal.
  EXPECT_EQ(DeleteSelectedMaterial(&s, confirm), MaterialDeleteResult::kNothing);
}

TEST_F(MaterialWindowTest, TheSelectedEntriesOrTheDefaultEntry) {
  Fill();
  std::string name;
  EXPECT_EQ(GetSelectedFamilyName(MaterialSelection{Steel(), -1, -1}, &name), Steel());
  EXPECT_EQ(name, "Steel");
  EXPECT_EQ(GetSelectedAlloyName(MaterialSelection{Steel(), Mild(), -1}, &name), Mild());
  EXPECT_EQ(name, "1018");
  CuttingDataRow row{};
  EXPECT_EQ(GetSelectedRow(MaterialSelection{Steel(), Mild(), 1}, &row), 1);
  EXPECT_EQ(FieldText(row.hardness, 12), "220 BHN");

  std::string defaultFamily, defaultAlloy;
  CuttingDataRow defaultRow{};
  DefaultMaterialEntry(&defaultFamily, &defaultAlloy, &defaultRow);
  // Two ways to select nothing: the empty selection and indexes beyond the lists. Both return -1
  // and still fill the output with the default entry, so a caller must look at the result to know
  // whether the entry really exists.
  for (const MaterialSelection& none : {MaterialSelection{}, MaterialSelection{40, 40, 40}}) {
    EXPECT_EQ(GetSelectedFamilyName(none, &name), -1);
    EXPECT_EQ(name, defaultFamily);
    EXPECT_EQ(GetSelectedAlloyName(none, &name), -1);
    EXPECT_EQ(name, defaultAlloy);
    EXPECT_EQ(GetSelectedRow(none, &row), -1);
    EXPECT_EQ(FieldText(row.hardness, 12), FieldText(defaultRow.hardness, 12));
  }
}

TEST_F(MaterialWindowTest, APlugInReadsARowsStoredValues) {
  Fill();
  // Start values that no stored row has, so an output the call did not write would show.
  int32_t kind = -1, tool = -1, hasComment = -1;
  char hardness[kMaterialTextBuffer], label[kMaterialTextBuffer], comment[kMaterialTextBuffer] = "untouched";
  double depth = -1, diameter = -1, speed = -1, chip = -1;
  ASSERT_EQ(qv_GetMaterial(Steel(), Mild(), 1, &kind, hardness, label, &depth, &tool, &diameter, &speed, &chip,
                           &hasComment, comment),
            0);
  // Kind and tool are two-character texts in the row and arrive as numbers here: " 3" as 3 and "
  // 2" as 2.
  EXPECT_EQ(kind, 3);
  EXPECT_STREQ(hardness, "220 BHN");
  EXPECT_STREQ(label, "HSS");
  EXPECT_DOUBLE_EQ(depth, 0.25);
  EXPECT_EQ(tool, 2);
  EXPECT_DOUBLE_EQ(diameter, 0.5);
  EXPECT_DOUBLE_EQ(speed, 300);
  EXPECT_DOUBLE_EQ(chip, 0.0015);
  EXPECT_EQ(hasComment, 1);
  EXPECT_STREQ(comment, "keep it cool");
  // A row without comment leaves the comment buffer alone.
  std::strcpy(comment, "untouched");
  ASSERT_EQ(qv_GetMaterial(Steel(), Mild(), 0, &kind, hardness, label, &depth, &tool, &diameter, &speed, &chip,
                           &hasComment, comment),
            0);
  EXPECT_EQ(hasComment, 0);
  EXPECT_STREQ(comment, "untouched");
  // One index is wrong at a time: the row just past the two of 1018, an alloy that does not exist,
  // a family that does not exist. 70000 does not even fit the 16-bit index; cut to 16 bits it
  // would be 4464.
  for (const auto& at : {std::array<int32_t, 3>{Steel(), Mild(), 2}, std::array<int32_t, 3>{Steel(), 5, 0},
                         std::array<int32_t, 3>{7, 0, 0}, std::array<int32_t, 3>{70000, 0, 0}})
    EXPECT_EQ(qv_GetMaterial(at[0], at[1], at[2], &kind, hardness, label, &depth, &tool, &diameter, &speed, &chip,
                             &hasComment, comment),
              -1);

  // Added through the plug-in form, null texts counting as empty.
  const int32_t added =
      qv_AddNewMaterial("Brass", "C360", nullptr, "60 BHN", nullptr, 0.1, nullptr, 0.25, 600, 0.003, 1, nullptr, nullptr);
  // The result is the index of the new row when it is 0 or more, and is used as such to read the
  // row back.
  ASSERT_GE(added, 0);
  const int16_t brass = FindFamily("Brass");
  ASSERT_GE(brass, 0);
  MaterialRowValues v;
  ASSERT_EQ(GetMaterialRowValues(brass, FindAlloy(brass, "C360"), int16_t(added), &v), 0);
  EXPECT_EQ(v.hardness, "60 BHN");
  // Null texts end up as defaults in the numeric fields: kind 0 and tool 1. A null comment leaves
  // the row without one.
  EXPECT_EQ(v.kind, 0);
  EXPECT_EQ(v.toolMaterial, 1);
  EXPECT_FALSE(v.hasComment);

  // While a plug-in's database serves, both answer -5 and change nothing.
  InstallPlugIn();
  EXPECT_EQ(qv_GetMaterial(Steel(), Mild(), 1, &kind, hardness, label, &depth, &tool, &diameter, &speed, &chip,
                           &hasComment, comment),
            -5);
  EXPECT_EQ(qv_AddNewMaterial("Zinc", "Z1", "", "", "", 0, "", 0, 0, 0, 0, "", ""), -5);
  EXPECT_EQ(FindFamily("Zinc"), -1);
}

TEST_F(MaterialWindowTest, ThePlugInSettersAndTheMaterialWindowCalls) {
  // Index 0 is valid here, so only the null pointer can be the reason for -2. In the calls that
  // expect -1 the pointer is good and only the index is out of range.
  EXPECT_EQ(qv_SetMatNumCB(0, nullptr), -2);
  EXPECT_EQ(qv_SetMatStringCB(0, nullptr), -2);
  EXPECT_EQ(qv_SetMatUICB(0, nullptr), -2);
  EXPECT_EQ(qv_SetMatNumCB(999, PlugNumber), -1);
  EXPECT_EQ(qv_SetMatUICB(-1, PlugUI), -1);
  // The program's own window entries: nothing opens, and the window is never open.
  EXPECT_EQ(qv_DoMaterials(1), 1);
  EXPECT_EQ(qv_DoMaterials(0), 0);
  EXPECT_FALSE(MaterialWindowShowing());

  for (int32_t i = 0; i <= 4; ++i) ASSERT_EQ(qv_SetMatUICB(i, PlugUI), 0);
  gUICalls.clear();
  // Mode 1 goes straight to entry 0 with value 0, without asking entry 4, and returns the
  // plug-in's answer.
  EXPECT_EQ(qv_DoMaterials(1), 9);
  EXPECT_EQ(gUICalls, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  // Another mode closes the window only when entry 4 says it is open.
  gUICalls.clear();
  EXPECT_EQ(qv_DoMaterials(2), 0);
  gWindowOpen = 1;
  // The first call in mode 2 found the window closed and stopped after asking entry 4. Now entry 4
  // says open, so entry 0 follows with value 1, and its 9 is returned.
  EXPECT_EQ(qv_DoMaterials(2), 9);
  EXPECT_EQ(gUICalls, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {4, 0}, {0, 1}}));
  gUICalls.clear();
  gWindowOpen = 0;
  EXPECT_EQ(qvi_ShowMaterialDialog(0), 0);
  // Unlike qv_DoMaterials this returns 0 even though entry 0 answered 9. With argument 0 only the
  // window state is asked, and as the window is closed nothing more happens.
  EXPECT_EQ(qvi_ShowMaterialDialog(1), 0);
  EXPECT_EQ(gUICalls, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {0, 0}}));
}

TEST_F(MaterialWindowTest, ThePartInformationKindsSetTheMaterialNames) {
  for (int32_t i = 0; i <= 3; ++i) ASSERT_EQ(qv_SetMatNumCB(i, PlugNumber), 0);
  const std::string longName(40, 'n');
  struct Case {
    int16_t kind;
    std::string (*read)();
    // The names are cut to their fields less the terminator: 29 characters for alloy and family,
    // 11 for the hardness.
    size_t kept;
    // The number entries consulted by a change of this kind: the family asks entries 1 and 2, the
    // alloy only 2, and the hardness none.
    std::vector<int32_t> numberCalls;
  } cases[] = {
      {2, PartMaterialAlloy, 29, {2}},
      {3, PartMaterialFamily, 29, {1, 2}},
      {4, PartMaterialHardness, 11, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    gNumberCalls.clear();
    EXPECT_TRUE(SetPartMaterialByKind(c.kind, longName.c_str()));
    EXPECT_EQ(c.read(), longName.substr(0, c.kept));
    EXPECT_EQ(gNumberCalls, c.numberCalls);
  }
  const trPartInfo before = rPart.info;
  EXPECT_FALSE(SetPartMaterialByKind(5, "Steel"));
  // The whole structure is compared, so an unknown kind may not touch any other member either.
  EXPECT_EQ(std::memcmp(&before, &rPart.info, sizeof before), 0);
}

TEST_F(MaterialWindowTest, SpeedsAndFeedsConvertOnlyThroughTheInstalledConversion) {
  Fill();
  SetPartMaterialNames("Steel", "1018", "220 BHN");
  double value = 300;
  // With no conversion installed the entry still returns 0 and leaves the value alone, whereas
  // CuttingDataForEngine reports the same situation with false.
  EXPECT_EQ(CallMaterialDBCallback(1, &value, 0), 0);
  EXPECT_EQ(value, 300);
  double speed = 300, feed = 7;
  for (int32_t kind : {0, 1, 2}) EXPECT_FALSE(CuttingDataForEngine(kind, &speed, &feed));
  EXPECT_EQ(speed, 300);
  EXPECT_EQ(feed, 7);

  SetSpeedFeedConversion(Twice);
  EXPECT_EQ(CallMaterialDBCallback(1, &value, 0), 0);
  EXPECT_EQ(value, 1600);  // what 1
  value = 0.5;
  CallMaterialDBCallback(3, &value, 1);
  // 0.5 * 2 + 2 * 1000 + 1 * 100: entry 3 passes what 2 and hands the flag through.
  EXPECT_EQ(value, 2101);  // what 2 with the flutes
  ASSERT_TRUE(CuttingDataForEngine(0, &speed, &feed));
  // Kind 0 converts only the speed, from 300 to 1600; the feed keeps its 7.
  EXPECT_EQ(speed, 1600);
  EXPECT_EQ(feed, 7);
  // Kinds 1 and 2 start from the part's row's chip load (0.0015 at 220 BHN).
  ASSERT_TRUE(CuttingDataForEngine(1, &speed, &feed));
  // The feed passed in is ignored: 0.0015 * 2 + 2000. Starting from the 7 would have given 2014.
  EXPECT_NEAR(feed, 0.003 + 2000, 1e-9);
  ASSERT_TRUE(CuttingDataForEngine(2, &speed, &feed));
  // Starts again from the chip load and not from the result of kind 1. The extra 100 shows that
  // kind 2 sets the flag.
  EXPECT_NEAR(feed, 0.003 + 2100, 1e-9);
  // False even with a conversion installed, because there is no kind 3.
  EXPECT_FALSE(CuttingDataForEngine(3, &speed, &feed));
}

TEST_F(MaterialWindowTest, AtExitTheNumberAndStringEntriesGoAndTheWindowEntriesStay) {
  InstallPlugIn();
  ClearMaterialEntriesAtExit();
  gNumberCalls.clear();
  gUICalls.clear();
  int32_t n = -1;
  char buffer[kMaterialTextBuffer] = "kept";
  for (int32_t i = 0; i <= 3; ++i) {
    // A removed entry can still be called: it returns 0 and leaves the arguments as they were,
    // which the start values -1 and "kept" prove after the loop.
    EXPECT_EQ(CallMaterialNumberCallback(i, &n), 0);
    EXPECT_EQ(CallMaterialStringCallback(i, 0, buffer), 0);
  }
  EXPECT_TRUE(gNumberCalls.empty());
  EXPECT_EQ(n, -1);
  EXPECT_STREQ(buffer, "kept");
  // The 9 can only come from PlugUI, so window entry 0 is still the plug-in's.
  EXPECT_EQ(CallMaterialDBCallback(0, nullptr, 0), 9);
  // The reference went too: the program's own entries are no longer told apart.
  for (int32_t i = 0; i <= 3; ++i) {
    EXPECT_EQ(GetMaterialDBCallback(1, 0, i), nullptr);
    EXPECT_EQ(GetMaterialDBCallback(1, 1, i), nullptr);
  }
}

}  // namespace
