#include "services/alerts.h"

#include "services/counted_strings.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::ServicesTest;

class LocalStrings : public ServicesTest {
 protected:
  // The usual layering: the program's own file, the language file above it and the branch
  // file last, so that the branch file is current when the lookups start.
  void MakeLayers() {
    base_ = MakeStringFile("program.rsc", {{300, {"base one", "base two", "base three"}},
                                           {301, {"only in base"}}});
    refnums.lumStrRefNum = MakeStringFile(
        "english.LOC", {{300, {"lang one", "lang two"}}, {440, {"Face", "Pocket", "Drill"}}});
    gTextFileRefs.branches = MakeStringFile("branches.rsc", {{300, {"", "branch two"}}});
  }
  int16_t base_ = -1;
};

TEST_F(LocalStrings, BranchFileWinsAndMissingTextsComeFromTheLanguageChain) {
  MakeLayers();
  char text[256];
  getlocalresstr(text, 300, 2);
  EXPECT_STREQ(text, "branch two");
  getlocalresstr(text, 300, 1);  // an empty item in the branch file is still its text
  EXPECT_STREQ(text, "");
  getlocalresstr(text, 440, 2);
  EXPECT_STREQ(text, "Pocket");
  // The chain finds lists, not items: the language file's list 300 hides the program's.
  getlocalresstr(text, 300, 3);
  EXPECT_STREQ(text, "");
  getlocalresstr(text, 301, 1);  // a list only the file below has
  EXPECT_STREQ(text, "only in base");
}

TEST_F(LocalStrings, LookupsLeaveTheCurrentFileAsTheyFoundIt) {
  MakeLayers();
  UseResFile(base_);
  char text[256];
  getlocalresstr(text, 300, 2);
  getlocalresstr(text, 301, 1);
  EXPECT_EQ(CurResFile(), base_);
}

TEST_F(LocalStrings, TextMissingEverywhereIsEmpty) {
  MakeLayers();
  char text[256];
  std::memset(text, 'x', sizeof text);
  getlocalresstr(text, 300, 9);
  EXPECT_STREQ(text, "");
  std::memset(text, 'x', sizeof text);
  getlocalresstr(text, 999, 1);
  EXPECT_STREQ(text, "");
}

TEST_F(LocalStrings, NoOpenFilesGiveEmptyTexts) {
  char text[256] = "junk";
  getlocalresstr(text, 300, 1);
  EXPECT_STREQ(text, "");
  unsigned char p[256] = {4, 'j', 'u', 'n', 'k'};
  GetLocalResPStr(p, 300, 1);
  EXPECT_EQ(p[0], 0);
}

TEST_F(LocalStrings, WithoutBranchFileTheLanguageFileAnswers) {
  MakeLayers();
  CloseResFile(gTextFileRefs.branches);
  gTextFileRefs.branches = -1;
  char text[256];
  getlocalresstr(text, 300, 2);
  EXPECT_STREQ(text, "lang two");
}

TEST_F(LocalStrings, CountedFormReadsTheLanguageFileAlone) {
  MakeLayers();
  unsigned char p[256];
  GetLocalResPStr(p, 300, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "branch two");
  GetLocalResPStr(p, 440, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "Drill");
  // Not in the language file: the files below it are not searched.
  GetLocalResPStr(p, 300, 3);
  EXPECT_EQ(p[0], 0);
  GetLocalResPStr(p, 301, 1);
  EXPECT_EQ(p[0], 0);
}

TEST_F(LocalStrings, FullLength255TextSurvivesBothForms) {
  const std::string longText(255, 'z');
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {{5, {longText}}});
  char text[256];
  getlocalresstr(text, 5, 1);
  EXPECT_EQ(std::string(text), longText);
  unsigned char p[256];
  GetLocalResPStr(p, 5, 1);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 255), longText);
}

TEST_F(LocalStrings, StatusPromptLinesUseTheBranchFileThenTheStatusPromptFile) {
  gTextFileRefs.statusPrompt = MakeStringFile("status.rsc", {{14, {"Pick a point", "Pick a line"}}});
  refnums.lumStrRefNum = MakeStringFile("english.LOC", {{14, {"wrong file"}}});
  gTextFileRefs.branches = MakeStringFile("branches.rsc", {{14, {"", "Pick an edge"}}});
  char text[256];
  GetPromptLineStr(text, 14, 2);
  EXPECT_STREQ(text, "Pick an edge");
  CloseResFile(gTextFileRefs.branches);
  gTextFileRefs.branches = -1;
  GetPromptLineStr(text, 14, 1);
  EXPECT_STREQ(text, "Pick a point");
}

TEST_F(LocalStrings, OpTypeTextsReadListsFromIndexZeroIntoTheirOwnBuffers) {
  refnums.lumStrRefNum =
      MakeStringFile("english.LOC", {{440, {"Face", "Pocket"}}, {441, {"Rough", "Finish"}}});
  const char* mill = GetMillOpTypeText(1);
  const char* lathe = GetLatheOpTypeText(0);
  EXPECT_STREQ(mill, "Pocket");
  EXPECT_STREQ(lathe, "Rough");
  EXPECT_NE(mill, lathe);
  EXPECT_STREQ(GetMillOpTypeText(0), "Face");
  EXPECT_STREQ(GetMillOpTypeText(-1), "");
  EXPECT_STREQ(GetMillOpTypeText(7), "");
}

// ---- Prompt resources ----

TEST_F(LocalStrings, PromptResourceFallsBackToIdZeroOfThePromptFile) {
  EXPECT_EQ(GetPromptStrRes(2007), nullptr);  // prompt file not open

  const std::string path = dir_ + "prompts.rsc";
  createresfile(path.c_str());
  refnums.promptRefNum = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GE(refnums.promptRefNum, 0);
  addresource(kvtest::CountedHandle("generic prompt"), FourCC("STR "), 0, "");
  addresource(kvtest::CountedHandle("Depth of cut"), FourCC("STR "), 2007, "");
  // A file opened later holds another 2008: the prompt file alone is searched.
  const std::string other = dir_ + "other.rsc";
  createresfile(other.c_str());
  int16_t otherRef = openresfile(other.c_str(), fsRdWrPerm);
  addresource(kvtest::CountedHandle("not this one"), FourCC("STR "), 2008, "");

  Handle h = GetPromptStrRes(2007);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h + 1, uint8_t((*h)[0])), "Depth of cut");
  h = GetItemPromptRes(20, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h + 1, uint8_t((*h)[0])), "generic prompt");
  EXPECT_EQ(CurResFile(), otherRef);
}

// ---- The string table ----

class StringTable : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    const std::string path = dir_ + "uitext.rsc";
    createresfile(path.c_str());
    gTextFileRefs.uiText = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GE(gTextFileRefs.uiText, 0);
  }
  void Add(int16_t id, const std::string& text) {
    addresource(kvtest::BytesHandle(text), FourCC("TEXT"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
};

TEST_F(StringTable, SplitCutsAtBarsAndDropsEmptyPieces) {
  Add(9052, "Activate CS||Reverse|");
  Add(16, "A|B");
  EXPECT_EQ(LoadStringList(9052, true), (std::vector<std::string>{"Activate CS", "Reverse"}));
  EXPECT_EQ(LoadStringList(16, false), (std::vector<std::string>{"A|B"}));
  std::vector<std::string> out{"stale"};
  LoadStringList(out, 16, true);
  EXPECT_EQ(out, (std::vector<std::string>{"A", "B"}));
}

TEST_F(StringTable, AbsentStringsAndOnlyBarsGiveEmptyLists) {
  Add(5, "||");
  EXPECT_TRUE(LoadStringList(5, true).empty());
  EXPECT_TRUE(LoadStringList(6, true).empty());
  EXPECT_TRUE(LoadStringList(6, false).empty());
  EXPECT_TRUE(LoadStringList(70000, false).empty());
}

TEST_F(StringTable, TextIsCutAt2047CharactersAndAtAZeroByte) {
  Add(1, std::string(3000, 'w'));
  Add(2, std::string("front\0back", 10));
  EXPECT_EQ(LoadStringList(1, false).at(0).size(), 2047u);
  EXPECT_EQ(LoadStringList(2, false).at(0), "front");
}

class StringTableAbsent : public ServicesTest {};

TEST_F(StringTableAbsent, GivesEmptyLists) {
  EXPECT_TRUE(LoadStringList(44, false).empty());
}
