// Number texts for inch and metric parts, the plain number reader, and the in-place text
// utilities with their buffer limit.
#include "ui/expr/number_text.h"

#include "geometry/plane_geom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Format(double v, bool inch) {
  SetPartUnits(inch);
  char out[256];
  FormatMacroNumber(v, out);
  return out;
}

TEST(MacroNumber, ShortestTextForTheUnits) {
  const struct {
    double v;
    bool inch;
    const char* text;
  } cases[] = {
      {100, true, "100"},          {0.1, true, "0.1"},        {1.234567, true, "1.23457"},
      {1.234567, false, "1.2346"}, {2.000004, true, "2"},     {2.00002, true, "2.00002"},
      {-0.000004, true, "0"},      {-0.00001, true, "-0.00001"}, {-12.5, false, "-12.5"},
      {0, false, "0"},             {123456789.0, true, "123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.v, c.inch), c.text) << c.v << (c.inch ? " inch" : " mm");
  // Beyond what fixed notation can write in 255 characters the text stays within its buffer.
  const std::string huge = Format(1e300, true);
  EXPECT_LE(huge.size(), 255u);
  EXPECT_DOUBLE_EQ(std::stod(huge), 1e300);
  SetPartUnits(true);
}

TEST(PlainNumber, DigitsAndOnePointAndAMinusAnywhereBefore) {
  const std::pair<const char*, double> cases[] = {{"12.5", 12.5}, {"1.2.3", 1.2}, {"-3", -3}, {"4-", -4},
                                                  {"1e5", 1},     {"x", 0},       {".25", 0.25}};
  for (const auto& [text, v] : cases) {
    double out = -1;
    ParsePlainNumber(text, &out);
    EXPECT_DOUBLE_EQ(out, v) << text;
  }
}

TEST(TextUtilities, InPlaceEdits) {
  char t[256] = " \tAb c\t d \r\n";
  TrimText(t);
  EXPECT_STREQ(t, "Ab c\t d");
  EXPECT_EQ(CountWords(t), 3);
  StrToUpper(t);
  EXPECT_STREQ(t, "AB C\t D");
  char word[256];
  SplitFirstWord(t, word);
  EXPECT_STREQ(word, "AB");
  EXPECT_STREQ(t, "C\t D");
  StripBlanks(t);
  EXPECT_STREQ(t, "CD");
  char in[256];
  ParenContents("f(a(b)c)", in);
  EXPECT_STREQ(in, "a(b");
  ParenContents("f(abc", in);
  EXPECT_STREQ(in, "");
  EXPECT_EQ(CountWords(""), 0);
}

TEST(TextUtilities, ReplaceAllScansAgainAndStopsAtTheBuffer) {
  char t[256] = "aXbXc";
  EXPECT_TRUE(ReplaceAll(t, "X", "--"));
  EXPECT_STREQ(t, "a--b--c");
  EXPECT_FALSE(ReplaceAll(t, "Y", "z"));
  EXPECT_FALSE(ReplaceAll(t, "", "z"));
  // A replacement that holds its pattern grows the text until it would not fit, then stops.
  char g[256] = "A";
  EXPECT_TRUE(ReplaceAll(g, "A", "AB"));
  EXPECT_EQ(std::string(g).size(), 255u);
  EXPECT_EQ(g[0], 'A');
}

}  // namespace
