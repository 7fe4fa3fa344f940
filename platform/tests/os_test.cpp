/*
 * Exercises process-level services: the stored command line and its option lookup, message boxes
 * answered without a user, the locale id read from the environment, and conversion between stored
 * Mac text and UTF-8. These services keep process-wide state, so the fixtures reset it around
 * their tests, while each command line test sets its own line before asking. Two small helpers
 * turn the buffer-filling calls into strings that can be compared, and one of them also watches
 * for writes past the given size.
 */
#include "platform/os.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Command line

std::string Option(const char* name, int index, bool* present = nullptr) {
  char buf[260];
  // With no zero byte in the buffer beforehand, the string built below is right only if the call
  // wrote its own terminator.
  std::memset(buf, 'x', sizeof buf);
  bool found = OSKGetCommandLineOption(name, index, buf, sizeof buf);
  if (present) *present = found;
  // The marker keeps a missing option apart from an option whose value is empty, which comes back
  // as "".
  return found ? std::string(buf) : std::string("<absent>");
}

TEST(CommandLine, OptionsAndArgumentIndexes) {
  // The tab before -reset separates tokens as a space does, and quotes keep the spaces of a path
  // inside one token.
  OSKSetCommandLine("\"/parts/my part.ekvx\" -p StartPlugin 3 -h\t-reset A -q -x -5 -s \"/a b/script.txt\"");
  EXPECT_STREQ(OSKGetCommandLine(),
               "\"/parts/my part.ekvx\" -p StartPlugin 3 -h\t-reset A -q -x -5 -s \"/a b/script.txt\"");
  struct Case {
    const char* name;
    // Index 0 asks for the option itself, 1 and up for the values after it, up to the next option.
    // After "-p StartPlugin 3 -h", index 2 gives "3" and index 3 finds nothing.
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {"-p", 0, "-p"},
      {"-p", 1, "StartPlugin"},
      {"-p", 2, "3"},
      {"-p", 3, "<absent>"},  // "-h" is the next option, not a value
      {"-h", 0, "-h"},
      {"-h", 1, "<absent>"},
      {"-reset", 1, "A"},
      {"-q", 1, "<absent>"},
      {"-x", 1, "-5"},  // a negative number is a value
      {"-s", 1, "/a b/script.txt"},
      {"-s", 2, "<absent>"},
      {"-r", 0, "<absent>"},  // "-r" is not "-reset"
      {"-P", 0, "<absent>"},  // names are case-sensitive
      {"-proc_compactor", 0, "<absent>"},
      {"/parts/my part.ekvx", 0, "<absent>"},  // a quoted token is never an option
      {"-p", -1, "<absent>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Option(c.name, c.index), c.expected) << c.name << " " << c.index;
}

TEST(CommandLine, FirstOccurrenceWinsAndBuffersAreBounded) {
  // Quotes switch spacing on and off without ending a token, so "a""b" joins to ab and abc"d e"f
  // to abcd ef.
  OSKSetCommandLine("-p first -p second -j \"a\"\"b\" -m \"\" -l abc\"d e\"f");
  EXPECT_EQ(Option("-p", 1), "first");
  EXPECT_EQ(Option("-j", 1), "ab");
  EXPECT_EQ(Option("-m", 1), "");  // an empty quoted value is still a value
  EXPECT_EQ(Option("-l", 1), "abcd ef");
  char small[4];
  // Four bytes hold three characters and the zero: "first" is cut to "fir", and the call still
  // reports the option as found.
  ASSERT_TRUE(OSKGetCommandLineOption("-p", 1, small, sizeof small));
  EXPECT_STREQ(small, "fir");
  EXPECT_TRUE(OSKGetCommandLineOption("-p", 0, nullptr, 0));  // presence only

  // A null line is kept as an empty one, so the getter still gives a readable string.
  OSKSetCommandLine(nullptr);
  EXPECT_STREQ(OSKGetCommandLine(), "");
  EXPECT_EQ(Option("-p", 0), "<absent>");
  OSKSetCommandLine("   \t ");
  // A blank line has no tokens, so even an empty name matches nothing.
  EXPECT_EQ(Option("", 0), "<absent>");
}

TEST(CommandLine, FromArgvKeepsArgumentsWhole) {
  const char* argv[] = {"/usr/bin/korvanex", "-r", "/my files/a.rez", "-p", "say \"hi\"", ""};
  // Arguments that are empty or hold a space are quoted in the joined line, but inner quotes are
  // not escaped. Split by the quote rules above, the last-but-one argument would come back as say
  // hi; the lookup must return it with its quotes, so it cannot depend on splitting the joined
  // line again.
  OSKSetCommandLineArgs(6, argv);
  EXPECT_STREQ(OSKGetCommandLine(), "-r \"/my files/a.rez\" -p \"say \"hi\"\" \"\"");
  EXPECT_EQ(Option("-r", 1), "/my files/a.rez");
  EXPECT_EQ(Option("-p", 1), "say \"hi\"");
  EXPECT_EQ(Option("/usr/bin/korvanex", 0), "<absent>");  // the program itself is not an argument
}

// ---------------------------------------------------------------------------------------------
// Message boxes

class MessageBoxTest : public ::testing::Test {
 protected:
  // The log and the queued answers outlive a test, so they are cleared on both sides of it.
  void SetUp() override { OSKClearMessageBoxLog(); }
  void TearDown() override { OSKClearMessageBoxLog(); }
};

TEST_F(MessageBoxTest, DefaultAnswersNeverTakeTheRiskyChoice) {
  struct Case {
    uint32_t style;
    int32_t answer;
  };
  // The low four bits of a style pick the buttons: 52 is 0x34, set 4, and 55 is 0x37, set 7.
  const Case cases[] = {
      {48, kIDOK},      // OK
      {49, kIDCANCEL},  // OK, Cancel
      {51, kIDCANCEL},  // Yes, No, Cancel
      {52, kIDNO},      // Yes, No
      {55, kIDCANCEL},  // button set 7: not Continue
  };
  for (const Case& c : cases) {
    // Capturing anew for each box lets the newline count below prove that one box writes exactly
    // one line.
    testing::internal::CaptureStderr();
    int32_t answer = OSKMessageBox(nullptr, "Question?", "", c.style);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << c.style;
    EXPECT_NE(answer, kIDCONTINUE);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(err.rfind("korvanex: box: Question? -> ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  }
  const auto& log = OSKMessageBoxLog();
  ASSERT_EQ(log.size(), std::size(cases));
  // The log keeps boxes in the order they were shown, so entry i belongs to case i.
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].style, cases[i].style);
    EXPECT_EQ(log[i].answer, cases[i].answer);
    EXPECT_EQ(log[i].text, "Question?");
  }
}

TEST_F(MessageBoxTest, QueuedAnswersAreUsedInOrderThenTheDefaults) {
  // Two answers serve three boxes; the third finds the queue empty and falls back to No, the
  // default for style 52.
  OSKQueueMessageBoxAnswer(kIDYES);
  OSKQueueMessageBoxAnswer(kIDCONTINUE);
  testing::internal::CaptureStderr();
  EXPECT_EQ(OSKMessageBox(nullptr, "a", "", 52), kIDYES);
  EXPECT_EQ(OSKMessageBox(nullptr, "b", "", 55), kIDCONTINUE);
  EXPECT_EQ(OSKMessageBox(nullptr, "c", "", 52), kIDNO);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("box: a -> Yes\n"), std::string::npos) << err;
  EXPECT_NE(err.find("box: b -> Continue\n"), std::string::npos);
  EXPECT_NE(err.find("box: c -> No\n"), std::string::npos);
  ASSERT_EQ(OSKMessageBoxLog().size(), 3u);
  EXPECT_EQ(OSKMessageBoxLog()[1].answer, kIDCONTINUE);

  OSKQueueMessageBoxAnswer(kIDOK);
  OSKClearMessageBoxLog();  // a cleared log forgets the queue too
  testing::internal::CaptureStderr();
  // Had the queued OK survived the clearing, it would be returned here instead of the default
  // Cancel.
  EXPECT_EQ(OSKMessageBox(nullptr, "d", "", 49), kIDCANCEL);
  testing::internal::GetCapturedStderr();
}

TEST_F(MessageBoxTest, LogLineHoldsCaptionTextAndExtraButton) {
  // Static, because a lambda that captures nothing, as a plain function pointer requires, can
  // still reach it.
  static bool called = false;
  OSKMessageBoxParams params{};
  std::strcpy(params.buttonLabel, "Online Help");
  params.callback = [](void*) { called = true; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(OSKMessageBox(nullptr, "Line one\nLine two", "Adjusted Data", 48, &params), kIDOK);
  EXPECT_EQ(OSKMessageBox(nullptr, nullptr, nullptr, 48), kIDOK);
  std::string err = testing::internal::GetCapturedStderr();
  // The line break is written as a backslash and n so that a box stays on one line, while the log
  // entry checked below keeps the real break. Null text and caption count as empty.
  EXPECT_EQ(err,
            "korvanex: box: [Adjusted Data] Line one\\nLine two {Online Help} -> OK\n"
            "korvanex: box:  -> OK\n");
  EXPECT_FALSE(called);
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Line one\nLine two");
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Adjusted Data");
  EXPECT_EQ(OSKMessageBoxLog()[1].text, "");
}

// ---------------------------------------------------------------------------------------------
// Locale

class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      // The value is copied before unsetenv, which may invalidate the pointer from getenv. An
      // empty optional records that the variable was unset, which differs from set but empty when
      // it is restored.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(v);
    }
    // Zero removes the override, so the environment decides again.
    ZMKSetUserDefaultLCID(0);
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVars); ++i) {
      if (saved_[i]) setenv(kVars[i], saved_[i]->c_str(), 1);
      else unsetenv(kVars[i]);
    }
    ZMKSetUserDefaultLCID(0);
  }
  // Entry i here goes with entry i of saved_, so both loops must walk the names in the same order.
  static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleTest, LcidFromTheEnvironment) {
  struct Case {
    const char* lang;
    uint32_t lcid;
  };
  // The encoding or modifier after the language and region does not matter. An unlisted region
  // falls back to its language (de_LU gives 1031), and an unknown language to 1033.
  const Case cases[] = {
      {"ja_JP.UTF-8", 1041}, {"zh_TW.UTF-8", 1028}, {"ko_KR.eucKR", 1042}, {"zh_CN.GB18030", 2052},
      {"de_DE@euro", 1031},  {"fr_FR", 1036},       {"en_US.UTF-8", 1033}, {"C", 1033},
      {"POSIX", 1033},       {"C.UTF-8", 1033},     {"xx_YY", 1033},       {"de_LU.UTF-8", 1031},
      {"zh", 2052},          {"", 1033},
  };
  EXPECT_EQ(ZMKGetUserDefaultLCID(), 1033u);  // nothing set
  for (const Case& c : cases) {
    // Each pass replaces LANG without resetting anything else, so an answer remembered from an
    // earlier call would fail here.
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(ZMKGetUserDefaultLCID(), c.lcid) << c.lang;
  }
}

TEST_F(LocaleTest, PrecedenceAndOverride) {
  // Variables are added from weakest to strongest, each left in place, so every step shows the new
  // one beating those before: LANG, LC_MESSAGES, LC_ALL, then the override.
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  EXPECT_EQ(ZMKGetUserDefaultLCID(), 1036u);
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(ZMKGetUserDefaultLCID(), 1041u);
  ZMKSetUserDefaultLCID(1042);
  EXPECT_EQ(ZMKGetUserDefaultLCID(), 1042u);
  ZMKSetUserDefaultLCID(0);
  EXPECT_EQ(ZMKGetUserDefaultLCID(), 1041u);
}

// ---------------------------------------------------------------------------------------------
// Text conversion

class ConversionTest : public ::testing::Test {
 protected:
  // A null table brings back the built-in one, which most cases here expect.
  void SetUp() override { SetMacUnicodeTable(nullptr, 0); }
  void TearDown() override {
    SetMacUnicodeTable(nullptr, 0);
    SetWindowsUnicodeTable(nullptr, 0);
  }
};

// Converts in place within size bytes, followed by eight '#' guard bytes that must stay as they
// are. Text too long for the size is copied without its zero, which the converter also has to
// handle.
std::string ToNative(const std::string& stored, size_t size) {
  std::vector<char> buf(size + 8, '#');
  std::memcpy(buf.data(), stored.c_str(), std::min(stored.size() + 1, size));
  ZMKXConvertToNativeString(buf.data(), size);
  for (size_t i = size; i < buf.size(); ++i) EXPECT_EQ(buf[i], '#') << "written past the room";
  return std::string(buf.data());
}

TEST_F(ConversionTest, StoredTextBecomesUtf8) {
  EXPECT_EQ(ToNative("plain ASCII", 64), "plain ASCII");
  EXPECT_EQ(ToNative("\x80\x8e\xa5 \xdb", 64), "Äé• €");
  // The literal is split because a hex escape takes in all hex digits that follow, and C is one.
  EXPECT_EQ(ToNative("d\xa1" "C 0.5\xb2", 64), "d°C 0.5≤");
}

TEST_F(ConversionTest, AgreesWithTheSystemMacintoshCharset) {
  iconv_t cd = iconv_open("UTF-8", "MACINTOSH");
  if (cd == iconv_t(-1)) KV_SKIP_MISSING("no MACINTOSH charset in iconv");
  for (int b = 0x80; b <= 0xFF; ++b) {
    // Where the system's older table differs: the currency sign that is the euro sign now, Greek
    // Delta for the increment sign, and a private-use code for the maker's logo.
    if (b == 0xDB || b == 0xC6 || b == 0xF0) continue;
    char in[2] = {char(b), 0};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    // Null buffers reset the converter, so no state passes from one byte to the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << b;
    // iconv moves op past what it wrote, so op - out is the length of the character.
    EXPECT_EQ(ToNative(std::string(1, char(b)), 8), std::string(out, size_t(op - out))) << std::hex << b;
  }
  iconv_close(cd);
}

TEST_F(ConversionTest, NeverWritesPastTheRoomAndCutsWholeCharacters) {
  // "Äb" is 3 bytes of UTF-8; room for 2 bytes of text cannot hold "Ä" and "b" both.
  EXPECT_EQ(ToNative("\x80" "b", 4), "Äb");
  // The size includes the terminator: three bytes leave two for text, "Ä" fills them, and "b" is
  // dropped.
  EXPECT_EQ(ToNative("\x80" "b", 3), "Ä");
  EXPECT_EQ(ToNative("a\x80", 3), "a");  // "Ä" needs 2 bytes, only 1 is left
  EXPECT_EQ(ToNative("\xaa", 3), "");    // "™" is 3 bytes
  EXPECT_EQ(ToNative("\xaa", 4), "™");
  EXPECT_EQ(ToNative("abc", 1), "");
  // A buffer without its zero is taken up to its end.
  char raw[4] = {'a', 'b', 'c', 'd'};
  // All four bytes hold text, so the last gives way to the terminator and "d" is lost.
  ZMKXConvertToNativeString(raw, sizeof raw);
  EXPECT_STREQ(raw, "abc");
  ZMKXConvertToNativeString(nullptr, 10);
}

TEST_F(ConversionTest, InstalledTableReplacesTheBuiltInOne) {
  // A 256-entry table indexed by the byte: 0x80 is Greek alpha here.
  std::vector<int32_t> table(256);
  // Mapping each byte to its own number makes the later changes stand out, and puts U+00A5 at
  // 0xA5.
  for (int i = 0; i < 256; ++i) table[i] = i;
  table[0x80] = 0x03B1;
  table[0x81] = -1;  // no valid character: the built-in one stays
  SetMacUnicodeTable(table.data(), int32_t(table.size()));
  table[0x80] = 'X';  // the table was copied
  EXPECT_EQ(GetMacUnicodeTableCount(), 256);
  EXPECT_EQ(ToNative("\x80\x81\xa5", 16), "αÅ\xc2\xa5");  // 0xA5 is U+00A5 in this table
  char back[16] = "α¥";
  // The way back uses the installed table too, so alpha becomes 0x80 and the yen sign 0xA5.
  ZMKXConvertFromNativeString(back, sizeof back);
  EXPECT_STREQ(back, "\x80\xa5");

  // A 128-entry table covers the upper half.
  std::vector<int32_t> upper(128, 0x0416);  // every byte is Cyrillic Zhe
  // Entry 0 now stands for byte 0x80, so "a" lies below the table and stays, while 0xFF reads
  // entry 127.
  SetMacUnicodeTable(upper.data(), 128);
  EXPECT_EQ(ToNative("a\xff", 16), "aЖ");
  SetMacUnicodeTable(nullptr, 0);
  EXPECT_EQ(GetMacUnicodeTableCount(), 0);
  EXPECT_EQ(ToNative("\x80", 16), "Ä");

  SetWindowsUnicodeTable(table.data(), 12);
  EXPECT_EQ(GetWindowsUnicodeTableCount(), 12);
  EXPECT_EQ(ToNative("\x80", 16), "Ä");  // the Windows side does not take part
}

TEST_F(ConversionTest, NativeToStoredAndBack) {
  struct Case {
    const char* native;
    const char* stored;
  };
  // A valid character outside the set gives one '?', but malformed input gives one for each byte:
  // two for the two kanji, three for the three-byte surrogate.
  const Case cases[] = {
      {"plain", "plain"},
      {"Äé€ﬁ", "\x80\x8e\xdb\xde"},
      {"日本", "??"},            // not in the stored set
      {"a\xff" "b", "a?b"},      // a malformed byte
      {"\xc0\x80", "??"},        // an overlong zero
      {"\xe2\x82", "??"},        // a cut sequence
      {"\xed\xa0\x80", "???"},   // a surrogate
  };
  for (const Case& c : cases) {
    char buf[32] = {};
    std::strcpy(buf, c.native);
    ZMKXConvertFromNativeString(buf, sizeof buf);
    EXPECT_STREQ(buf, c.stored) << c.native;
  }
  // Every stored byte survives the trip to native text and back.
  char all[256];
  // Zero is left out because it ends the string; the other 255 bytes are all covered.
  for (int i = 1; i < 256; ++i) all[i - 1] = char(i);
  all[255] = 0;
  // A code point from the table takes at most three UTF-8 bytes here, so 255 characters and the
  // zero fit well within 1024.
  std::string native = ToNative(all, 1024);
  std::vector<char> buf(native.begin(), native.end());
  buf.push_back(0);
  ZMKXConvertFromNativeString(buf.data(), buf.size());
  EXPECT_STREQ(buf.data(), all);
}

}  // namespace
