#include "services/font_resources.h"

#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/tests/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ResType kFntr = FourCC("fntr");
constexpr ResType kEngV = FourCC("EngV");

class FontResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    refnums = RefNums{};
    SetResLoad(true);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    for (int16_t ref : open_) CloseResFile(ref);
    refnums = RefNums{};
  }
  int16_t MakeFile(const std::string& name) {
    path_ = tmp_ / name;
    createresfile(path_.c_str());
    int16_t ref = openresfile(path_.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    open_.push_back(ref);
    return ref;
  }
  int16_t Reopen(int16_t ref) {
    UpdateResFile(ref);
    CloseResFile(ref);
    std::erase(open_, ref);
    int16_t again = openresfile(path_.c_str(), fsRdWrPerm);
    EXPECT_GT(again, 0);
    open_.push_back(again);
    return again;
  }
  void Put(int16_t file, ResType type, int16_t id, const std::string& bytes) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    ASSERT_EQ(AddResInFile(h, file, type, id, ""), noErr);
  }
  std::string Stored(int16_t file) {
    Handle h = Get1ResInFile(file, kEngV, kDimFontPrefsId, true);
    return h && *h ? std::string(*h, size_t(GetHandleSize(h))) : "<none>";
  }
  TempFolder tmp_;
  std::string path_;
  std::vector<int16_t> open_;
};

TEST_F(FontResourcesTest, FontRecordsAreReadFromThePromptFileAndAMissingOneChangesNothing) {
  FontRec r{7, 8};
  GetFontRes(&r, 21);  // no prompt file
  EXPECT_EQ(r.font, 7);
  EXPECT_EQ(r.size, 8);
  refnums.promptRefNum = MakeFile("prompt.rsc");
  Put(refnums.promptRefNum, kFntr, 21, std::string("\x03\x00\x0A\x00", 4));
  Put(refnums.promptRefNum, kFntr, 22, std::string("\x00\x04\xFE\xFF", 4));  // little-endian
  Put(refnums.promptRefNum, kFntr, 23, std::string("\x05\x00", 2));          // short
  struct Case {
    int16_t id;
    FontRec want;
  };
  for (const Case& c : {Case{21, {3, 10}}, Case{22, {1024, -2}}, Case{23, {7, 8}}, Case{24, {7, 8}}}) {
    SCOPED_TRACE(c.id);
    FontRec got{7, 8};
    GetFontRes(&got, c.id);
    EXPECT_EQ(got.font, c.want.font);
    EXPECT_EQ(got.size, c.want.size);
  }
  GetFontRes(nullptr, 21);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(FontResourcesTest, TheDimensionFontRecordIsMadeWithArialAndTheCurrentFont) {
  refnums.defaultRefNum = MakeFile("defaults.rsc");
  int16_t font = 1030, size = 11;
  char name[kDimFontNameSize] = "junk";
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(font, 1030);
  EXPECT_EQ(size, 11);
  EXPECT_STREQ(name, "Arial");
  const std::string stored = Stored(refnums.defaultRefNum);
  ASSERT_EQ(stored.size(), kDimFontPrefsSize);
  EXPECT_EQ(stored.substr(0, 10), std::string("\x06\x04\x0B\x00" "Arial\0", 10));
  Handle h = Get1ResInFile(refnums.defaultRefNum, kEngV, kDimFontPrefsId, true);
  char resName[256];
  GetResName(h, resName);
  EXPECT_STREQ(resName, "DimFontPrefs");

  // A stored record wins over the current values.
  font = 3;
  size = 30;
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(font, 1030);
  EXPECT_EQ(size, 11);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(FontResourcesTest, ARecordOfTheWrongSizeIsMadeAgain) {
  refnums.defaultRefNum = MakeFile("defaults.rsc");
  Put(refnums.defaultRefNum, kEngV, kDimFontPrefsId, std::string("\x01\x00\x09\x00" "Tiny", 8));
  int16_t font = 2, size = 14;
  char name[kDimFontNameSize];
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(font, 2);
  EXPECT_EQ(size, 14);
  EXPECT_STREQ(name, "Arial");
  EXPECT_EQ(Stored(refnums.defaultRefNum).size(), kDimFontPrefsSize);
}

TEST_F(FontResourcesTest, SavedValuesReachTheFileAndALongNameIsCutAndTerminated) {
  refnums.defaultRefNum = MakeFile("defaults.rsc");
  SaveDimFontPrefs(1025, 9, "DejaVu Serif");
  refnums.defaultRefNum = Reopen(refnums.defaultRefNum);
  int16_t font = 0, size = 12;
  char name[kDimFontNameSize];
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(font, 1025);
  EXPECT_EQ(size, 9);
  EXPECT_STREQ(name, "DejaVu Serif");

  const std::string longName(300, 'n');
  SaveDimFontPrefs(4, 10, longName.c_str());
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(std::string(name), longName.substr(0, 255));
  const std::string stored = Stored(refnums.defaultRefNum);
  ASSERT_EQ(stored.size(), kDimFontPrefsSize);
  EXPECT_EQ(stored[259], '\0');
}

TEST_F(FontResourcesTest, WithoutADefaultsFileTheCurrentFontAndArialComeBack) {
  int16_t font = 1100, size = 13;
  char name[kDimFontNameSize];
  LoadDimFontPrefs(&font, &size, name);
  EXPECT_EQ(font, 1100);
  EXPECT_EQ(size, 13);
  EXPECT_STREQ(name, "Arial");
  SaveDimFontPrefs(1, 2, "x");  // nowhere to store: nothing happens
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

}  // namespace
