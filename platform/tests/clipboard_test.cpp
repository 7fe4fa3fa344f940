// The application clipboard of named formats.
#include "platform/clipboard.h"

#include <gtest/gtest.h>

namespace {

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override { ResetClipboard(); }
  void TearDown() override { ResetClipboard(); }
};

TEST_F(Clipboard, NamesGiveStableFormatsAndDataNeedsTheClipboardOpen) {
  const uint32_t a = RegisterClipboardFormat("MARSK_PROCS");
  const uint32_t b = RegisterClipboardFormat("MARSK_APP_VERS");
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterClipboardFormat("MARSK_PROCS"), a);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);

  const uint8_t two[2] = {5, 0};
  EXPECT_FALSE(SetClipboardData(a, two, 2));  // not open
  ASSERT_TRUE(OpenClipboard());
  EXPECT_FALSE(OpenClipboard());  // one owner at a time
  EXPECT_TRUE(SetClipboardData(a, two, 2));
  std::vector<uint8_t> out;
  EXPECT_TRUE(GetClipboardData(a, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{5, 0}));
  EXPECT_FALSE(GetClipboardData(b, out));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(GetClipboardData(a, out));  // closed
  EXPECT_TRUE(IsClipboardFormatAvailable(a));

  ASSERT_TRUE(OpenClipboard());
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(GetClipboardData(a, out));
  CloseClipboard();
}

}  // namespace
