// 8-bit code-page text and UTF-16: both directions go on past what a code page cannot hold, and
// the composed form is tried before a character is given up.
#include "platform/codepage.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A private settings folder, so code page 0 can be pointed elsewhere.
class CodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) saved_ = old;
    hadOld_ = old != nullptr;
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-cp-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_, saved_;
  bool hadOld_ = false;
};

TEST_F(CodePage, AnsiCodePageIsWindows1252UntilTheSettingsSayOtherwise) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(CodePageCharset(0), "CP1252");
  EXPECT_EQ(MultiByteToWideChar(0, "\x80"), u"\u20AC");
  ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, 1251),
            SettingsStatus::ok);
  EXPECT_EQ(GetACP(), 1251u);
  EXPECT_EQ(MultiByteToWideChar(0, "\xC0"), u"\u0410");  // Cyrillic A
  EXPECT_EQ(CodePageCharset(65001), "UTF-8");
}

TEST_F(CodePage, NarrowToWide) {
  struct Case {
    const char* name;
    uint32_t cp;
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"ascii with its zero", 1252, std::string("ab\0", 3), std::u16string(u"ab\0", 3)},
      {"latin-1 letters", 1252, "\xE9\xFC", u"\u00E9\u00FC"},
      {"undefined byte keeps its number", 1252, "a\x81z", u"a\u0081z"},
      {"shift-jis pair", 932, "\x82\xA0", u"\u3042"},
      {"cut shift-jis lead byte", 932, "a\x82", u"a\u0082"},
      {"utf-8", 65001, "\xE2\x82\xAC", u"\u20AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MultiByteToWideChar(c.cp, c.in), c.out);
  }
  EXPECT_TRUE(MultiByteToWideChar(99999, "abc").empty());
  EXPECT_FALSE(IsValidCodePage(99999));
}

TEST_F(CodePage, WideToNarrow) {
  struct Case {
    const char* name;
    uint32_t cp;
    std::u16string in;
    bool compose;
    std::string out;
  };
  const Case cases[] = {
      {"plain", 1252, u"abc", true, "abc"},
      {"euro", 1252, u"\u20AC", false, "\x80"},
      {"unmappable goes on", 1252, u"a\u4E00b", false, "a?b"},
      {"decomposed e acute composed", 1252, u"e\u0301x", true, "\xE9x"},
      {"decomposed without composing", 1252, u"e\u0301", false, "e?"},
      {"two marks compose into one unmappable letter", 1252, u"a\u0323\u0302", true, "?"},
      {"lone surrogate", 1252, std::u16string(1, char16_t(0xD800)), false, "?"},
      {"astral character", 65001, u"\U0001F600", false, "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideCharToMultiByte(c.cp, c.in, c.compose), c.out);
  }
}

// The lead bytes of the double-byte code pages, at the edges of their ranges; a lead byte with a
// trail byte converts to one character.
TEST_F(CodePage, LeadBytesOfTheDoubleByteCodePages) {
  const struct {
    uint32_t cp;
    uint8_t byte;
    bool lead;
  } cases[] = {{932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false}, {932, 0xDF, false},
               {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false}, {936, 0x80, false}, {936, 0x81, true},
               {936, 0xFE, true},  {936, 0xFF, false}, {949, 0x81, true},  {949, 0xFF, false}, {950, 0xA4, true},
               {950, 0x7F, false}, {1252, 0x81, false}, {0, 0x83, false}, {65001, 0xE3, false}};
  for (const auto& c : cases) EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte), c.lead) << c.cp << " " << int(c.byte);
  EXPECT_EQ(MultiByteToWideChar(932, "\x83\x9F").size(), 1u);
  EXPECT_EQ(MultiByteToWideChar(950, "\xA4\x40").size(), 1u);
}

// The byte kinds of a text in the active code page: a trail byte may look like a lead byte or a
// letter, so only a walk from the start tells them apart.
TEST_F(CodePage, ByteKindsOfTheActiveCodePage) {
  const std::string text = "A\x82\xA0\x82\x82z";  // in 932: A, two double-byte characters, z
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(CharByteKind(text, i), 0) << i;  // 1252
  EXPECT_EQ(CharByteKind(uint8_t(0x82)), 0);
  ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, 932), SettingsStatus::ok);
  const int32_t kinds[] = {0, -1, 1, -1, 1, 0};
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(CharByteKind(text, i), kinds[i]) << i;
  EXPECT_EQ(CharByteKind(uint8_t(0x82)), -1);
  EXPECT_EQ(CharByteKind(uint8_t('z')), 0);
  // A lead byte with nothing after it is a character of its own.
  EXPECT_EQ(CharByteKind(std::string_view("a\x82"), 1), 0);
}

TEST(UnicodeCompose, ComposesWhereUnicodeHasAForm) {
  struct Case {
    std::u16string in, out;
  };
  const Case cases[] = {
      {u"e\u0301", u"\u00E9"},
      {u"A\u030A", u"\u00C5"},
      {u"a\u0323\u0302", u"\u1EAD"},       // below first, then above: both compose
      {u"q\u0301", u"q\u0301"},            // no composed form
      {u"\u1100\u1161\u11A8", u"\uAC01"},  // Hangul syllable with a final
      {u"e\u0301\u0301", u"\u00E9\u0301"},  // no form for a second acute
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeUnicode(c.in), c.out);
}

}  // namespace
