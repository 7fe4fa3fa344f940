// The version and instance stamps of the application clipboard.
#include "services/clipboard_stamp.h"

#include "platform/clipboard.h"
#include "services/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ClipboardStamp : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works on a clipboard
  // that did not open.
  void SetUp() override {
    ResetClipboard();
    ASSERT_TRUE(OpenClipboard());
  }
  void TearDown() override {
    ResetClipboard();
    // The null must come first: MakeClipboardInstanceToken keeps a token that already exists, so a
    // test's fake one would otherwise stay for the next test.
    SetClipboardInstanceTokenForTest(nullptr);
    MakeClipboardInstanceToken();
  }
  // The result of GetClipboardData is ignored here; callers check the size of the returned block
  // instead.
  static std::vector<uint8_t> Block(const char* format) {
    std::vector<uint8_t> out;
    GetClipboardData(RegisterClipboardFormat(format), out);
    return out;
  }
};

TEST_F(ClipboardStamp, TheStampIsTheVersionTextAndTheTokenInTwoFullBlocks) {
  PutClipboardStamp();
  char version[kVersionTextSize] = {};
  GetVersionText(version, 0);
  ASSERT_NE(version[0], 0);
  const std::vector<uint8_t> v = Block("MARSK_APP_VERS");
  ASSERT_EQ(v.size(), 256u);
  EXPECT_STREQ(reinterpret_cast<const char*>(v.data()), version);
  EXPECT_EQ(v.back(), 0);
  const std::vector<uint8_t> t = Block(kAppInstanceStampFormat);
  ASSERT_EQ(t.size(), 256u);
  EXPECT_STREQ(reinterpret_cast<const char*>(t.data()), ClipboardInstanceToken());
  EXPECT_NE(std::string(ClipboardInstanceToken()).find("pid "), std::string::npos);
  EXPECT_TRUE(IsClipboardFromThisVersion());
  EXPECT_TRUE(IsClipboardFromThisInstance());
}

TEST_F(ClipboardStamp, AnotherVersionOrInstanceOrNoStampIsNotOurs) {
  EXPECT_FALSE(IsClipboardFromThisVersion());  // nothing stamped
  EXPECT_FALSE(IsClipboardFromThisInstance());

  char version[kVersionTextSize] = {};
  GetVersionText(version, 0);
  struct Case {
    std::string text;
    bool same;
  };
  // The text must match as a whole: one extra character after the right version is already a
  // mismatch.
  const Case cases[] = {
      {version, true},
      {std::string(version) + "x", false},
      {"5.9 64 Bit", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Filled with zeros because the copy below leaves out the terminator; the padding ends the
    // text.
    std::vector<uint8_t> block(256, 0);
    std::memcpy(block.data(), c.text.data(), c.text.size());
    PutPrivateClipboard(block.data(), "MARSK_APP_VERS", block.size());
    EXPECT_EQ(IsClipboardFromThisVersion(), c.same) << c.text;
  }
  // What follows the text's end does not count; a block without an end is read within 256 bytes.
  std::vector<uint8_t> trailing(256, 0x41);
  // The + 1 copies the terminator too, so the 0x41 bytes behind it are outside the text.
  std::memcpy(trailing.data(), version, std::strlen(version) + 1);
  PutPrivateClipboard(trailing.data(), "MARSK_APP_VERS", trailing.size());
  EXPECT_TRUE(IsClipboardFromThisVersion());
  const std::vector<uint8_t> noEnd(256, 0x41);
  PutPrivateClipboard(noEnd.data(), "MARSK_APP_VERS", noEnd.size());
  EXPECT_FALSE(IsClipboardFromThisVersion());

  PutClipboardStamp();
  EXPECT_TRUE(IsClipboardFromThisInstance());
  // Only the token changes, not the block already on the clipboard, so the instance check fails
  // while the version check still passes.
  SetClipboardInstanceTokenForTest("pid 1 started 0.000000001");
  EXPECT_FALSE(IsClipboardFromThisInstance());
  EXPECT_TRUE(IsClipboardFromThisVersion());
}

TEST_F(ClipboardStamp, TheTokenIsMadeOnceAndKept) {
  MakeClipboardInstanceToken();
  // Held as a copy, so a change in the buffer behind the returned pointer would show in the
  // comparison.
  const std::string first = ClipboardInstanceToken();
  MakeClipboardInstanceToken();
  EXPECT_EQ(ClipboardInstanceToken(), first);
  ASSERT_FALSE(first.empty());
}

}  // namespace
