// The user file extensions through the exports: the defaults of a fresh user defaults file, a
// change of every entry kept across closing and opening the file again, the cut of a text that
// does not fit, and the refused numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"
#include "services/res_access.h"

namespace {

// Each test works on a resource file of its own in a new temporary directory, reached through the
// shared refnums.userDefaultsRefNum. Open and Close set and drop that number, so a test can close
// and reopen the file midway and see what reached the disk.
class UserFileExtensions : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kv_ext_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    path_ = dir_ + "user_prefs.rsc";
    createresfile(path_.c_str());
    Open();
  }
  void TearDown() override {
    Close();
    std::filesystem::remove_all(dir_);
  }
  void Open() {
    refnums.userDefaultsRefNum = openresfile(path_.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.userDefaultsRefNum, 0);
  }
  void Close() {
    // TearDown calls this whatever the test did; the -1 left behind makes a second call, or one
    // after a failed open, do nothing.
    if (refnums.userDefaultsRefNum > 0) {
      UpdateResFile(refnums.userDefaultsRefNum);
      CloseResFile(refnums.userDefaultsRefNum);
    }
    refnums.userDefaultsRefNum = -1;
  }
  static std::string Get(int32_t n) {
    char text[32];
    // The buffer starts without a zero byte, so an unterminated answer comes back as up to 32
    // characters and fails the comparison, while strnlen keeps the read inside the array.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(qv_GetUserFileExtension(n, text), 0) << n;
    return std::string(text, strnlen(text, sizeof text));
  }
  std::string dir_, path_;
};

TEST_F(UserFileExtensions, AFreshFileHoldsTheDefaults) {
  const char* const expected[] = {"NCF", "igs, iges", "dxf", "txt", "x_t, xmt", "sat, sab, asat, asab",
                                  "stl", "MAC", "vda", "par", "SLDPRT", "DLV, model, exp"};
  for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(Get(n), expected[n]) << n;
  Handle h = GetUserDefaultsRes(FourCC("EngV"), 67);
  ASSERT_TRUE(h && *h);
  // Twelve entries of 32 bytes each: 12 x 32 = 384.
  EXPECT_EQ(GetHandleSize(h), 384);
}

TEST_F(UserFileExtensions, EveryEntryChangesAloneAndSurvivesReopening) {
  for (int32_t n = 0; n < 12; ++n) ASSERT_EQ(qv_SetUserFileExtension(n, ("e" + std::to_string(n)).c_str()), 0);
  ASSERT_EQ(qv_SetUserFileExtension(4, "x_t"), 0);
  Close();
  Open();
  for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(Get(n), n == 4 ? "x_t" : "e" + std::to_string(n)) << n;
}

TEST_F(UserFileExtensions, ALongTextIsCutAndBadNumbersAreRefused) {
  const std::string longText(40, 'L');
  ASSERT_EQ(qv_SetUserFileExtension(2, longText.c_str()), 0);
  // 31 characters and the terminating zero fill the 32-byte entry exactly; one character more
  // would run into entry 3.
  EXPECT_EQ(Get(2), std::string(31, 'L'));
  EXPECT_EQ(Get(3), "txt") << "the next entry is untouched";
  char text[32] = "keep";
  for (int32_t n : {-1, 12, 100}) {
    EXPECT_EQ(qv_GetUserFileExtension(n, text), -1) << n;
    EXPECT_EQ(qv_SetUserFileExtension(n, "a"), -1) << n;
  }
  // A refused read leaves the caller's buffer as it was.
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(qv_GetUserFileExtension(0, nullptr), -1);
  EXPECT_EQ(qv_SetUserFileExtension(0, nullptr), -1);
  EXPECT_EQ(Get(0), "NCF");
}

}  // namespace
