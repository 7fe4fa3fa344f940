/*
 * Checks operations on counted strings, where the first byte is the length and the text follows,
 * along with a few small text helpers. Tables of inputs and expected results are run through the
 * functions in loops, with PBuf and P building the counted operands. One length byte limits a text
 * to 255 characters, so many cases sit on either side of that number. The font script is global,
 * so the test that changes it has to put Roman back.
 */
#include "services/counted_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A 256-byte counted-string buffer filled with a guard byte past what a test expects written.
struct PBuf {
  unsigned char b[256];
  PBuf() { std::memset(b, 0xEE, sizeof b); }
  // Goes by the length byte, not by a terminator, so a zero inside the text would show up here.
  std::string text() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
};

// Takes at most 255 characters: the size must fit the length byte and the text the 255 bytes
// behind it.
PBuf P(const std::string& s) {
  PBuf p;
  p.b[0] = uint8_t(s.size());
  std::memcpy(p.b + 1, s.data(), s.size());
  return p;
}

TEST(CountedStrings, C2PKeepsAtMost255Characters) {
  struct Case { size_t len; uint8_t expected; };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{255, 255}, Case{256, 255}, Case{300, 255}}) {
    std::string src(c.len, 'q');
    PBuf p;
    StringPtr first = c2pstrcpy(p.b, src.c_str());
    EXPECT_EQ(p.b[0], c.expected) << c.len;
    EXPECT_EQ(p.text(), src.substr(0, c.expected));
    EXPECT_EQ(first, p.b);
    // A text of 255 fills the buffer to its last byte, leaving no guard byte to look at.
    if (c.expected < 255) {
      EXPECT_EQ(p.b[1 + c.expected], 0xEE) << "wrote past the text";
    }
  }
}

TEST(CountedStrings, C2PNCopiesCapacityLessOne) {
  struct Case { size_t len; int16_t capacity; uint8_t expected; };
  // The capacity includes the length byte, so 30 leaves room for 29 characters. With 1, 0 or a
  // negative capacity the result is an empty string, and 1000 is still held to 255.
  for (Case c : {Case{40, 30, 29}, Case{10, 30, 10}, Case{5, 1, 0}, Case{5, 0, 0},
                 Case{5, -4, 0}, Case{300, 1000, 255}, Case{29, 30, 29}}) {
    std::string src;
    // Cycling letters reveal a copy that starts at the wrong place, which a single repeated
    // character would hide.
    for (size_t i = 0; i < c.len; ++i) src += char('a' + i % 26);
    PBuf p;
    c2pstrncpy(p.b, src.c_str(), c.capacity);
    EXPECT_EQ(p.b[0], c.expected) << c.len << " into " << c.capacity;
    EXPECT_EQ(p.text(), src.substr(0, c.expected));
  }
}

TEST(CountedStrings, P2CAndBackRoundTrip) {
  PBuf p = P(std::string("Pocket \xB0 1"));
  char c[256];
  std::memset(c, 'x', sizeof c);
  p2cstrcpy(c, p.b);
  EXPECT_STREQ(c, "Pocket \xB0 1");
  PBuf full = P(std::string(255, 'm'));
  // 255 characters and the terminator fill the 256 bytes of c exactly.
  p2cstrcpy(c, full.b);
  EXPECT_EQ(std::strlen(c), 255u);
}

TEST(CountedStrings, PStrCpyCopiesLengthAndTextStoppingAtZero) {
  PBuf src = P("Drill");
  PBuf dst;
  EXPECT_EQ(pstrcpy(dst.b, src.b), dst.b);
  EXPECT_EQ(dst.text(), "Drill");
  // The length byte says 5, but copying stops at the zero, and the target's length becomes 2
  // instead of 5.
  PBuf zero = P(std::string("ab\0cd", 5));
  pstrcpy(dst.b, zero.b);
  EXPECT_EQ(dst.text(), "ab");
}

TEST(CountedStrings, PStrCatAppendsWhatFits) {
  struct Case { size_t a, b, expectedLen; };
  // 155 + 100 just fits; 200 + 100 keeps only 55 characters of the second string, and a full first
  // string takes none.
  for (Case c : {Case{200, 100, 255}, Case{100, 100, 200}, Case{155, 100, 255},
                 Case{154, 100, 254}, Case{255, 10, 255}, Case{0, 0, 0}}) {
    PBuf a = P(std::string(c.a, 'a'));
    PBuf b = P(std::string(c.b, 'b'));
    EXPECT_EQ(pstrcat(a.b, b.b), a.b);
    EXPECT_EQ(a.b[0], c.expectedLen) << c.a << "+" << c.b;
    EXPECT_EQ(a.text(), std::string(c.a, 'a') + std::string(c.expectedLen - c.a, 'b'));
  }
}

TEST(CountedStrings, PStrCmpOrdersByUnsignedBytes) {
  struct Case { std::string a, b; int16_t expected; };
  // As unsigned bytes 0xE9 is 233 and sorts after "z" at 122; signed bytes would reverse that. In
  // the last case comparison ends at the shared zero, so x and y are not compared.
  for (const Case& c : {Case{"abc", "abc", 0}, Case{"abc", "abd", -1}, Case{"abd", "abc", 1},
                        Case{"ab", "abc", -1}, Case{"abc", "ab", 1}, Case{"", "", 0},
                        Case{"\xE9", "z", 1}, Case{"Z", "\x80", -1},
                        Case{std::string("ab\0x", 4), std::string("ab\0y", 4), 0}}) {
    PBuf a = P(c.a), b = P(c.b);
    EXPECT_EQ(pstrcmp(a.b, b.b), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
  }
}

TEST(TextHelpers, TrimNumberText) {
  struct Case { const char* in; const char* out; };
  // Zeros go only behind a decimal point, and one digit is kept there: 2.000 becomes 2.0, while
  // 100 and 00 stay. Trailing blanks go too, but a lone blank remains.
  for (Case c : {Case{"2.000  ", "2.0"}, Case{"1.2500  ", "1.25"}, Case{"0.0000", "0.0"},
                 Case{"0   ", "0"}, Case{"0", "0"}, Case{" ", " "}, Case{"", ""},
                 Case{"-3.75", "-3.75"}, Case{"100", "100"}, Case{"100  ", "100"},
                 Case{"00", "00"}, Case{"10 ", "10"},
                 Case{"2.", "2."}, Case{"12.50", "12.5"}}) {
    char buf[32];
    // The text is edited in place, so it needs a writable copy, not the literal.
    std::strcpy(buf, c.in);
    EXPECT_EQ(TrimNumberText(buf), buf);
    EXPECT_STREQ(buf, c.out) << "from '" << c.in << "'";
  }
}

TEST(TextHelpers, IsCharInClasses) {
  struct Case { uint16_t ch; uint32_t mask; int16_t expected; uint16_t after; };
  // A comma accepted as decimal separator is rewritten to a point through the pointer; tested for
  // another class it stays. 0x0137 ends in the byte of "7" but is no digit, because all 16 bits
  // count.
  for (Case c : {Case{'7', kCharDigit, 1, '7'}, Case{'7', kCharLower | kCharUpper, 0, '7'},
                 Case{',', kCharDecimalSep, 1, '.'}, Case{'.', kCharDecimalSep, 1, '.'},
                 Case{',', kCharDigit, 0, ','}, Case{'-', kCharMinus, 1, '-'},
                 Case{'+', kCharMinus, 0, '+'}, Case{'+', kCharPlus, 1, '+'},
                 Case{'/', kCharMulDiv, 1, '/'}, Case{'*', kCharMulDiv, 1, '*'},
                 Case{'Q', kCharUpper, 1, 'Q'}, Case{'q', kCharUpper, 0, 'q'},
                 Case{'q', kCharLower, 1, 'q'}, Case{8, kCharBackspace, 1, 8},
                 Case{'7', 0xFF00, 0, '7'}, Case{0x0137, 0xFF, 0, 0x0137},
                 Case{' ', 0xFF, 0, ' '}}) {
    uint16_t ch = c.ch;
    EXPECT_EQ(IsCharInClasses(&ch, c.mask), c.expected) << c.ch << " mask " << c.mask;
    EXPECT_EQ(ch, c.after);
  }
}

TEST(TextHelpers, ToAsciiTextBlanksTopBitBytesInARomanScript) {
  EXPECT_EQ(ToAsciiText("G01 X1.5"), "G01 X1.5");
  // The literal is split after \xB0 because C is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(ToAsciiText("\xB0" "C \xE9t\xE9"), " C  t ");
  EXPECT_EQ(ToAsciiText(""), "");
}

TEST(TextHelpers, ToAsciiTextTurnsEachDoubleByteCharacterIntoOneBlank) {
  // A lead byte at the end of the text still gives one blank. In Roman each byte stands alone, so
  // the same "\x93\x40" keeps its "@".
  struct Case { ScriptCode script; const char* in; const char* out; };
  // "\x82\xA0" and "\x93\x40" are two-byte characters in the Japanese encoding; the second
  // byte of the latter is "@", which must not survive on its own.
  for (Case c : {Case{smJapanese, "A\x82\xA0" "B\x93\x40" "C", "A B C"},
                 Case{smJapanese, "\xA5" "5", " 5"},  // one-byte katakana range
                 Case{smJapanese, "end\x82", "end "},
                 Case{smKorean, "\xB0\xA1" "x", " x"},
                 Case{smSimpChinese, "\xD6\xD0\xCE\xC4", "  "},
                 Case{smRoman, "\x93\x40", " @"}}) {
    SetFontScript(c.script);
    EXPECT_EQ(ToAsciiText(c.in), c.out) << "script " << c.script;
  }
  // The Roman test above relies on this script without setting it.
  SetFontScript(smRoman);
}

TEST(TextHelpers, ToggleFlag) {
  int32_t f = 0;
  ToggleFlag(&f);
  EXPECT_EQ(f, 1);
  ToggleFlag(&f);
  EXPECT_EQ(f, 0);
  // Any nonzero value counts as on, so 5 becomes 0; flipping the low bit would give 4.
  f = 5;
  ToggleFlag(&f);
  EXPECT_EQ(f, 0);
}

}  // namespace
