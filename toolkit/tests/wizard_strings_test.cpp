// The wizard texts over a small wizard file of the test's own, and the word splitting, joining and
// lowering by tables.
#include "toolkit/text/wizard_strings.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A 'STR#' list: a 16-bit count, then counted strings.
std::vector<uint8_t> StringList(const std::vector<std::string>& texts) {
  std::vector<uint8_t> bytes = {uint8_t(texts.size()), uint8_t(texts.size() >> 8)};
  for (const std::string& t : texts) {
    bytes.push_back(uint8_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  return bytes;
}

class WizardStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-wizard-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    // The program's file opened first holds lists 0 and 1 too: they must never answer for the
    // wizard file's.
    other_ = MakeFile("other.rsc", {{0, {"other 0"}}, {1, {"other 1"}}});
    wizard_ = MakeFile("test.QWZ", {{0, {"Drill", "Tap", std::string(255, 'w')}},
                                    {1, {"Hole depth"}},
                                    {2, {"Stock", ""}}});
    UseResFile(other_);
    refnums.wizardRefNum = wizard_;
  }
  void TearDown() override {
    refnums.wizardRefNum = -1;
    if (wizard_ > 0) CloseResFile(wizard_);
    if (other_ > 0) CloseResFile(other_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int16_t MakeFile(const std::string& name, const std::vector<std::pair<int16_t, std::vector<std::string>>>& lists) {
    const std::string path = dir_ + name;
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    for (const auto& [id, texts] : lists) {
      const std::vector<uint8_t> bytes = StringList(texts);
      Handle h = nullptr;
      EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
      addresource(h, FourCC("STR#"), id, "");
      EXPECT_EQ(ResError(), noErr);
    }
    return ref;
  }
  std::string dir_;
  int16_t other_ = -1, wizard_ = -1;
};

TEST_F(WizardStrings, TextsOfTheThreeListsComeFromTheWizardFileWithTheirSuffix) {
  const struct {
    int list;
    int16_t index;
    const char* suffix;
    std::string text;
  } cases[] = {
      {0, 1, nullptr, "Drill"},
      {0, 2, "\n", "Tap\n"},
      {0, 2, "", "Tap"},
      {1, 1, ": ", "Hole depth: "},
      {2, 1, nullptr, "Stock"},
      {2, 2, "x", "x"},     // an empty string of the list
      {2, 3, "(3)", "(3)"},  // past the list's end: the suffix alone
      {0, 0, nullptr, ""},   // indexes count from 1
      {0, 3, "+", std::string(255, 'w') + "+"},  // a full string and its suffix, nothing cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.index));
    const char* got = c.list == 0   ? GetWizardString0(c.index, c.suffix)
                      : c.list == 1 ? GetWizardString1(c.index, c.suffix)
                                    : GetWizardString2(c.index, c.suffix);
    EXPECT_EQ(std::string(got), c.text);
    EXPECT_EQ(std::string(GetWizardListString(int16_t(c.list), c.index, c.suffix)), c.text);
    EXPECT_EQ(CurResFile(), other_);  // the file current before is current again
  }
}

TEST_F(WizardStrings, EachCallOverwritesTheTextTheCallBeforeReturned) {
  const char* first = GetWizardString0(1, nullptr);
  const char* second = GetWizardString0(2, nullptr);
  // Two calls in one expression show one text: the second one's.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Tap");
  EXPECT_STREQ(GetWizardString1(1, nullptr), "Hole depth");
  EXPECT_STREQ(first, "Hole depth");  // one result for all three lists
  // A text longer than any before takes a new place; the old pointer still reads safely.
  const std::string longSuffix(4000, 's');
  const char* grown = GetWizardString0(3, longSuffix.c_str());
  EXPECT_EQ(std::string(grown), std::string(255, 'w') + longSuffix);
  EXPECT_NE(std::strlen(first), 0u);
}

TEST_F(WizardStrings, WithoutTheWizardFileTheTextIsEmptyAndTheSuffixStillAdded) {
  refnums.wizardRefNum = -1;
  EXPECT_STREQ(GetWizardString0(1, nullptr), "");  // not the program file's list 0
  EXPECT_STREQ(GetWizardString1(1, " mm"), " mm");
  // A wizard file closed behind the table's back answers nothing either.
  refnums.wizardRefNum = wizard_;
  CloseResFile(wizard_);
  const int16_t closed = wizard_;
  wizard_ = -1;
  refnums.wizardRefNum = closed;
  EXPECT_STREQ(GetWizardString0(1, "!"), "!");
  EXPECT_EQ(CurResFile(), other_);
}

TEST_F(WizardStrings, JoinWithSpacesTakesTheFirstTextOnlyWhenGiven) {
  const struct {
    const char* first;
    const char* second;
    const char* third;
    std::string joined;
  } cases[] = {
      {nullptr, "a", "b", "a b"},
      {"x", "a", "b", "x a b"},
      {"", "a", "b", " a b"},
      {"Drill", "12.5", "mm", "Drill 12.5 mm"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(JoinWithSpaces(c.first, c.second, c.third)), c.joined);
  const std::string big(3000, 'b');
  EXPECT_EQ(std::string(JoinWithSpaces(nullptr, big.c_str(), big.c_str())), big + " " + big);
  // Its own result: a wizard text does not overwrite it.
  const char* joined = JoinWithSpaces(nullptr, "a", "b");
  GetWizardString0(1, nullptr);
  EXPECT_STREQ(joined, "a b");
}

TEST_F(WizardStrings, SplitStringDropsTheSeparatorsAndTheEmptyWords) {
  const struct {
    const char* text;
    const char* separators;
    std::vector<std::string> words;
  } cases[] = {
      {",a,,b,", ",", {"a", "b"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"G1 X1.5\tY-2", " \t", {"G1", "X1.5", "Y-2"}},
      {"a b;c", ";", {"a b", "c"}},  // blanks and punctuation separate only when given
      {"x=1, y=2", ",=", {"x", "1", " y", "2"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> words;
    EXPECT_EQ(&SplitString(c.text, c.separators, words), &words);
    EXPECT_EQ(words, c.words);
  }
  // The words are appended; with either text null the vector is as it was.
  std::vector<std::string> words = {"kept"};
  SplitString("p q", " ", words);
  EXPECT_EQ(words, (std::vector<std::string>{"kept", "p", "q"}));
  SplitString(nullptr, ",", words);
  SplitString("a,b", nullptr, words);
  EXPECT_EQ(words.size(), 3u);
}

TEST_F(WizardStrings, ToLowerStringLowersInPlace) {
  char text[] = "G01 X-1.5 \xC9";
  EXPECT_EQ(ToLowerString(text), text);
  EXPECT_STREQ(text, "g01 x-1.5 \xC9");  // the C library's tolower leaves bytes above 127
  EXPECT_EQ(ToLowerString(nullptr), nullptr);
}

}  // namespace
