// The application clipboard of named formats.
#include "platform/clipboard.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The clipboard outlives a single test, so it is reset on both sides: a test that stops at a
// failed ASSERT with the clipboard still open must not make the next test's OpenClipboard fail.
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
  // Asking whether a format is present works while the clipboard is closed; only reading its data
  // needs it open.
  EXPECT_TRUE(IsClipboardFormatAvailable(a));

  ASSERT_TRUE(OpenClipboard());
  EXPECT_TRUE(EmptyClipboard());
  // The clipboard is still open here, so this refusal comes from the emptied data, unlike the one
  // after the close above.
  EXPECT_FALSE(GetClipboardData(a, out));
  CloseClipboard();
}

TEST_F(Clipboard, PrivateFormatsCopyWhatIsThereAndNothingWhenAbsent) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(PutPrivateClipboard(bytes, "MARSK_GEO_WG", sizeof bytes));  // not open
  ASSERT_TRUE(OpenClipboard());
  EXPECT_FALSE(PutPrivateClipboard(bytes, "", sizeof bytes));
  ASSERT_TRUE(PutPrivateClipboard(bytes, "MARSK_GEO_WG", sizeof bytes));
  ASSERT_TRUE(PutPrivateClipboard(nullptr, "MARSK_GEO_LINES", 3));  // zero-filled block

  struct Case {
    const char* format;
    size_t asked;
    size_t copied;
    std::vector<uint8_t> expect;  // the 8-byte destination afterwards (0xEE untouched)
  };
  const Case cases[] = {
      {"MARSK_GEO_WG", 3, 3, {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"MARSK_GEO_WG", 8, 5, {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE}},  // never past the block
      {"MARSK_GEO_LINES", 8, 3, {0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"MARSK_GEO_POINTS", 8, 0, std::vector<uint8_t>(8, 0xEE)},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so every byte past the copied count shows whether it was written:
    // asking 8 of a 5-byte block must leave the last three at 0xEE.
    std::vector<uint8_t> dst(8, 0xEE);
    EXPECT_EQ(GetPrivateClipboard(dst.data(), c.format, c.asked), c.copied) << c.format;
    EXPECT_EQ(dst, c.expect) << c.format << " " << c.asked;
  }

  // The handle starts smaller than the block, so the call has to grow it from 2 to 5 bytes.
  // Growing may move the memory, which is why *h is read afresh afterwards.
  Handle h = NewHandle(2);
  std::memset(*h, 0x77, 2);
  EXPECT_TRUE(GetPrivateClipboardInto(h, "MARSK_GEO_WG"));
  ASSERT_EQ(GetHandleSize(h), 5);
  EXPECT_EQ(std::memcmp(*h, bytes, 5), 0);
  EXPECT_FALSE(GetPrivateClipboardInto(h, "MARSK_GEO_POINTS"));
  EXPECT_EQ(GetHandleSize(h), 5);  // unchanged
  EXPECT_EQ(std::memcmp(*h, bytes, 5), 0);
  DisposeHandle(h);
  CloseClipboard();
}

}  // namespace
