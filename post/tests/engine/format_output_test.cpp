#include "post/engine/format_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <limits>
#include <optional>

#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/tests/xor_shift.h"

namespace {

using namespace Korvanex::PostEngine;

Format Decimal(int16_t after, int16_t trailing, bool cond) {
  Format f;
  f.formatType = 2;
  f.digitsBefore = 0;
  f.digitsAfter = after;
  f.leadingSup = 0;
  f.trailingSup = trailing;
  f.showDecPt = true;
  f.condDecPt = cond;
  return f;
}

Format Integer(int16_t before, int16_t trailing) {
  Format f;
  f.formatType = 0;
  f.digitsBefore = before;
  f.digitsAfter = 0;
  f.leadingSup = 0;
  f.trailingSup = trailing;
  f.showDecPt = false;
  return f;
}

// The coordinate format of the shipped mill post.
Format Coordinate() {
  Format f = Decimal(4, 4, false);
  f.formatType = 1;
  f.useZeroStr = true;
  f.zero = "0.";
  return f;
}

struct Case {
  Format format;
  double value;
  const char* text;
};

TEST(FormatOutput, FormatsValuesAsTheFormatSays) {
  Format negate = Decimal(3, 3, true);
  negate.negate = true;
  Format plus = Integer(0, 0);
  plus.formatSign = 2;
  Format blanks = Integer(6, 0);
  blanks.leadingSup = 2;
  blanks.leadingBlanks = 2;
  Format scaled = Integer(0, 0);
  scaled.multiplier = 1000;
  Format absolute = Decimal(2, 0, false);
  absolute.absolute = true;
  Format feed = Decimal(1, 1, false);
  const Case cases[] = {
      {Decimal(3, 3, true), 1.5, "1.5"},
      {Decimal(3, 3, true), 2.0, "2"},
      {Decimal(3, 3, true), -0.25, "-.25"},
      {Decimal(3, 3, true), 0.00004, ""},
      {Integer(4, 0), 12, "0012"},
      {Integer(0, 2), 100, "1"},  // trailing suppression reaches before the point
      {Coordinate(), 2.0, "2."},
      {Coordinate(), -0.05, "-.05"},
      {Coordinate(), 0.5, ".5"},
      {Coordinate(), 0.0, "0."},
      {Coordinate(), 12.3456, "12.3456"},
      {feed, 10.0, "10."},
      {negate, 1.5, "-1.5"},
      {negate, 0.0, ""},  // zero never gets a minus from negate
      {plus, 7, "+7"},
      {blanks, 42, "  42"},
      {scaled, 0.0125, "13"},
      {absolute, -3.5, "3.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatValue(c.format, c.value).str(), c.text) << c.value;
}

// printf's text of the value's magnitude in "C" style (the exact binary value rounded to the
// decimals, halves to even), less a leading zero, with the sign in front: what a plain decimal
// format writes.
std::string PrintfDecimal(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string t = buf;
  if (!t.empty() && t[0] == '0') t.erase(0, 1);  // "0.25" as ".25", "0" as ""
  return (v < 0 ? "-" : "") + t;
}

TEST(FormatOutput, DecimalDigitsAreThoseOfPrintf) {
  struct Hard {
    double value;
    int decimals;
  };
  const Hard hard[] = {
      {0.5, 0},          {1.5, 0},          {2.5, 0},        // exact halves go to the even digit
      {0.125, 2},        {0.375, 2},        {-0.625, 2},     //
      {2.675, 2},        {1.0005, 3},       {1.00005, 4},    // just below or above a half
      {9.99995, 4},      {99.99995, 4},     {0.99995, 4},    // the carry runs to a new digit
      {0.1 + 0.2, 4},    {1e15 + 0.3, 4},   {123456789.98765, 4},
      {4503599627370495.5, 0}, {9007199254740993.0, 2},       // at the end of the mantissa
      {1.7e299, 4},      {0.0001, 60},      {3.0000000000000004, 60},
      {2147483647.4999998, 1}, {100.0, 4},  {-0.0005, 4},
  };
  for (const Hard& h : hard) {
    Format f = Decimal(int16_t(h.decimals), 0, false);
    EXPECT_EQ(FormatValue(f, h.value).str(), PrintfDecimal(h.value, h.decimals)) << h.value << " " << h.decimals;
  }
  // And a spread of magnitudes and decimals: integers over a power of ten, halves of the last
  // digit, bit patterns anywhere in range.
  posttest::XorShift next{0x9e3779b97f4a7c15ull};
  for (int i = 0; i < 30000; ++i) {
    const int decimals = int(next() % 9);
    double v = 0;
    switch (i % 3) {
      case 0: v = double(next() % 20000000) / std::pow(10.0, double(next() % 9)); break;
      case 1: v = (double(next() % 2000000) + 0.5) / std::pow(10.0, decimals); break;
      default: v = std::ldexp(double(next() >> 11), -int(next() % 90)); break;
    }
    if (next() % 2) v = -v;
    if (std::fabs(v) < 0.0001 || std::fabs(v) >= 1e300) continue;  // written as zero, or refused
    Format f = Decimal(int16_t(decimals), 0, false);
    ASSERT_EQ(FormatValue(f, v).str(), PrintfDecimal(v, decimals)) << v << " " << decimals;
  }
  // Whole numbers as "%d" writes them.
  for (double v : {0.0, 7.0, 2147483647.0, 1234567.5, 99.4999}) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", int(std::trunc(v + 0.5)));
    EXPECT_EQ(FormatValue(Integer(0, 0), v).str(), buf) << v;
  }
}

// The integer digit writer against to_chars' fixed form, which it stands in for: every value it
// takes must give to_chars' text, and what it leaves must be left whole (nothing written).
std::string ToCharsFixed(double m, int decimals) {
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

void ExpectFixedDigits(double m, int decimals) {
  char out[64];
  const int n = FixedDigits(m, decimals, out);
  ASSERT_GT(n, 0) << m << " " << decimals;
  ASSERT_EQ(std::string(out, size_t(n)), ToCharsFixed(m, decimals)) << m << " " << decimals;
}

TEST(FormatOutput, FixedDigitsAreThoseOfToChars) {
  struct Hard {
    double value;
    int decimals;
  };
  const Hard hard[] = {
      {0.0, 0},    {0.0, 4},     {0.5, 0},     {1.5, 0},       {2.5, 0},        // halves to even
      {0.125, 2},  {0.375, 2},   {0.625, 2},   {1.0625, 3},    {0.03125, 4},    //
      {0.00005, 4}, {0.00015, 4}, {2.675, 2},  {1.0005, 3},    {9.99995, 4},    // near a half
      {0.99995, 4}, {99999.99995, 4}, {0.1 + 0.2, 17}, {1.0 / 3, 17},           // carries, long tails
      {5e-324, 0}, {5e-324, 17}, {2.2250738585072014e-308, 17}, {1e-300, 4},    // tiny
      {0.49999999999999994, 0}, {0.5000000000000001, 0},                        // either side of a half
      {999999999999999.9, 2}, {99999999999999.99, 4}, {9.999999999999999e17, 0}, // at the limit
      {4503599627370495.5, 0}, {4503599627370496.5, 0}, {123456789.98765, 4},
      {3.0000000000000004, 16}, {1e17 - 16, 0}, {0.1, 17}, {7.0, 17},
  };
  for (const Hard& h : hard) ExpectFixedDigits(h.value, h.decimals);
  // Every decimal count at magnitudes across the range taken, exact halves of the last digit
  // (binary fractions), and random bit patterns.
  posttest::XorShift next{0x2545f4914f6cdd1dull};
  for (int i = 0; i < 200000; ++i) {
    const int decimals = int(next() % 18);
    const double limit = 1e18 / std::pow(10.0, decimals);
    double v = 0;
    switch (i % 4) {
      case 0: v = double(next() % 2000000000) / std::pow(10.0, double(next() % 12)); break;
      case 1: v = std::ldexp(double(2 * (next() % 1000000) + 1), -int(next() % 24)); break;  // halves
      case 2: v = std::ldexp(double(next() >> 11), -int(next() % 1100)); break;
      default: v = limit * double(next() % 1000000) / 1e6; break;
    }
    if (!(v * std::pow(10.0, decimals) < 1e18)) continue;
    ExpectFixedDigits(v, decimals);
  }
  // Left to to_chars: a sign, NaN, infinity, too many decimals, too large once scaled.
  char out[64];
  for (const Hard& h : {Hard{-0.0, 4}, Hard{-1.5, 2}, Hard{std::nan(""), 4},
                        Hard{std::numeric_limits<double>::infinity(), 4}, Hard{1.5, 18}, Hard{1.5, -1},
                        Hard{1e18, 0}, Hard{1e14, 4}, Hard{1.7e299, 4}})
    EXPECT_EQ(FixedDigits(h.value, h.decimals, out), 0) << h.value << " " << h.decimals;
}

// The format's rules written again on plain strings, with glibc's printf for the digits ("%.*f":
// the exact binary value rounded, halves to the even digit; "%d" of the magnitude plus a half
// cut to an integer): what every value must give. Nothing when the value has no text.
std::optional<std::string> ReferenceNumber(const Format& f, double value, bool forceMinus, bool suppressMinus,
                                           bool comma) {
  constexpr size_t kRoom = FormattedNumber::kCapacity;
  if (!std::isfinite(value)) return std::nullopt;
  const int decimals = std::clamp<int>(f.digitsAfter, 0, 60);
  double m = std::fabs(value) * f.multiplier;
  const bool zero = m < (f.formatType == 1 ? 0.5 * std::pow(10.0, -decimals) : 0.0001);
  if (zero) m = 0.0;
  std::string text;
  if (zero && f.useZeroStr) {
    if (forceMinus && !suppressMinus && (f.zero.empty() || f.zero[0] != '-')) text = "-";
    return (text + f.zero).substr(0, kRoom);
  }
  char buf[1024];
  if (f.formatType == 0) {
    const double rounded = std::trunc(m + 0.5);
    if (rounded > 2147483647.0) return std::nullopt;
    std::snprintf(buf, sizeof buf, "%d", int(rounded));
  } else {
    if (m >= 1e300) return std::nullopt;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, m);
  }
  std::string digits = buf;
  if (f.formatType != 0 && digits[0] == '0') digits.erase(0, 1);
  const size_t point = digits.find('.');
  const std::string whole = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);

  bool negative = value < 0 && !zero && !f.absolute;
  if (!zero && f.negate) negative = !negative;
  if (forceMinus) negative = true;
  if (negative && !suppressMinus) text = "-";
  else if (f.formatSign == 1) text = " ";
  else if (f.formatSign == 2) text = "+";

  std::string body = std::string(size_t(std::max<int>(0, f.digitsBefore - int(whole.size()))), '0') + whole;
  if (point != std::string::npos) {
    if (f.showDecPt) body += comma ? ',' : '.';
    body += fraction;
  }
  body += std::string(size_t(std::max<int>(0, std::min<int>(f.digitsAfter, 60) - int(fraction.size()))), '0');
  body = body.substr(0, kRoom);
  const int leading = int(std::min(body.find_first_not_of('0'), body.size()));
  const int drop = std::clamp<int>(f.leadingSup, 0, leading);
  const int blank = std::clamp<int>(f.leadingBlanks, 0, leading - drop);
  text = (text + std::string(size_t(blank), ' ') + body.substr(size_t(drop + blank))).substr(0, kRoom);
  const size_t last = text.find_last_not_of('0');
  const int trailing = int(last == std::string::npos ? text.size() : text.size() - last - 1);
  const int removed = std::clamp<int>(f.trailingSup, 0, trailing);
  const int spaced = std::clamp<int>(f.trailingBlanks, 0, trailing - removed);
  text.resize(text.size() - size_t(removed));
  text.replace(text.size() - size_t(spaced), size_t(spaced), size_t(spaced), ' ');
  if (f.condDecPt && f.showDecPt && !text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
  return text;
}

TEST(FormatOutput, EveryFormatWritesWhatItsRulesSayOfEveryValue) {
  const double values[] = {
      0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.625, 2.675, 1.0005, 1.00005,  // halves
      0.00005, 0.000049999999999999996, 0.00015, 0.49999999999999994, 0.5000000000000001,
      9.99995, 99.99995, 0.99995, 9.5, 99.5, 999.5,  // carries into a new digit
      12.3456, -0.05, 100.0, 1000.0, 10.0, 7.0, -3.5, 0.1 + 0.2, 1.0 / 3, -1e-5, 0.0001,
      123456789.98765, 2147483647.4999998, 2147483647.5, -2147483647.0,  // the integer limit
      4503599627370495.5, 9007199254740993.0, 1e15 + 0.3, 99999999999999.99, 999999999999.99994,
      1e17, 9.999999999999999e17, 1e18, 1.7e299, 1e300,  // large: near 1e18 once scaled, the limit
      5e-324, 1e-300, 2.2250738585072014e-308,  // tiny
      std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  const int16_t digitsAfter[] = {-1, 0, 1, 2, 4, 17, 18, 40, 41, 60, 61};
  const int16_t digitsBefore[] = {-1, 0, 1, 3, 39, 40, 41, 400};
  const int16_t leading[] = {-1, 0, 1, 2, 7, 400};
  const int16_t multipliers[] = {1, 1000, 10, -1, 0};
  const char* zeros[] = {"", "0.", "-0", "0"};
  posttest::XorShift next{0x6a09e667f3bcc909ull};
  int compared = 0, refused = 0;
  for (int type : {0, 1, 2})
    for (int16_t after : digitsAfter)
      for (int16_t trailing : {0, 1, 3, 7})
        for (int16_t trailingBlanks : {0, 2})
          for (int point : {0, 1, 2})
            for (double v : values) {
              Format f;
              f.formatType = type;
              f.digitsAfter = after;
              f.trailingSup = trailing;
              f.trailingBlanks = trailingBlanks;
              f.showDecPt = point != 2;
              f.condDecPt = point == 1;
              f.digitsBefore = digitsBefore[next() % std::size(digitsBefore)];
              f.leadingSup = leading[next() % std::size(leading)];
              f.leadingBlanks = int16_t(next() % 4);
              f.formatSign = int32_t(next() % 3);
              f.absolute = next() % 4 == 0;
              f.negate = next() % 4 == 0;
              f.multiplier = next() % 2 ? 1 : multipliers[next() % std::size(multipliers)];
              f.useZeroStr = next() % 2;
              f.zero = zeros[next() % std::size(zeros)];
              const bool forceMinus = next() % 4 == 0, suppressMinus = next() % 4 == 0, comma = next() % 8 == 0;
              const std::optional<std::string> expected = ReferenceNumber(f, v, forceMinus, suppressMinus, comma);
              PostRun().decimalComma = comma;
              std::optional<std::string> got;
              try {
                got = FormatNumber(f, v, forceMinus, suppressMinus).str();
              } catch (const CPostException&) {
              }
              PostRun().decimalComma = false;
              ASSERT_EQ(got, expected) << "value " << v << " type " << type << " before " << f.digitsBefore
                                       << " after " << after << " leading " << f.leadingSup << "/"
                                       << f.leadingBlanks << " trailing " << trailing << "/" << trailingBlanks
                                       << " point " << point << " sign " << f.formatSign << " abs " << f.absolute
                                       << " negate " << f.negate << " x" << f.multiplier << " zero "
                                       << f.useZeroStr << "'" << f.zero << "' force " << forceMinus
                                       << " suppress " << suppressMinus;
              ++compared;
              refused += !expected;
            }
  // Both answers were met often: texts and refusals.
  EXPECT_GT(refused, 1000);
  EXPECT_GT(compared - refused, 20000);
}

// Values whose scaled form lies on a half of the last digit or a little way either side of it,
// at magnitudes up to and past 2^52 once scaled, with their neighbours: the digits must still be
// those of the exact value, whether the rounded product decides them or the exact one.
TEST(FormatOutput, FixedDigitsNearAHalfOfTheLastDigitAreThoseOfToChars) {
  const double offsets[] = {0.0,    0x1p-30, 0x1p-20, 0x1p-14, 0x1p-13, 0x1p-12 - 0x1p-30, 0x1p-12,
                            0x1p-12 + 0x1p-30, 0x1p-11, 1e-4, 1e-3, 0.25};
  const double wholes[] = {0, 1, 7, 42, 2999, 123456, 1e9 + 7, 0x1p40 + 5, 1e15 + 1, 0x1p51 + 3, 0x1p52 - 2, 0x1p52 + 4};
  int taken = 0;
  for (int decimals = 0; decimals <= 17; ++decimals)
    for (double whole : wholes)
      for (double offset : offsets)
        for (int side : {-1, 1}) {
          const double m = (whole + 0.5 + side * offset) / std::pow(10.0, decimals);
          if (!(m * std::pow(10.0, decimals) < 1e18) || m < 0) continue;
          ExpectFixedDigits(m, decimals);
          // And its neighbours, which move the product by less than the bound.
          ExpectFixedDigits(std::nextafter(m, 0.0), decimals);
          ExpectFixedDigits(std::nextafter(m, 1e300), decimals);
          ++taken;
        }
  EXPECT_GT(taken, 3000);
}

TEST(FormatOutput, TheZeroTextTakesAForcedMinus) {
  Format f = Coordinate();
  EXPECT_EQ(FormatNumber(f, 0.0, true, false).str(), "-0.");
  EXPECT_EQ(FormatNumber(f, 0.0, true, true).str(), "0.");
  f.zero = "-0";
  EXPECT_EQ(FormatNumber(f, 0.0, true, false).str(), "-0");
}

TEST(FormatOutput, RoundsToTheFormatsIncrement) {
  Format f = Decimal(3, 0, false);
  f.roundVal = 5;
  EXPECT_NEAR(RoundToFormat(1.0024, f), 1.000, 1e-12);
  EXPECT_NEAR(RoundToFormat(1.0026, f), 1.005, 1e-12);
  Format whole = Integer(0, 0);
  whole.roundVal = 0;  // counts as 1
  EXPECT_EQ(RoundToFormat(2.5, whole), 3.0);  // halves go up
  EXPECT_EQ(RoundToFormat(-2.5, whole), -2.0);
  EXPECT_EQ(RoundToFormat(-2.6, whole), -3.0);
}

// The rounding written out from its definition: the increment is roundVal (0 counting as 1)
// tenths to the clamped digit count, the fine step a thousandth of it but at most 1e-10.
double RoundedByDefinition(double value, int16_t digitsAfter, int16_t roundVal) {
  const int decimals = std::clamp<int>(digitsAfter, -60, 60);
  const double increment = (roundVal == 0 ? 1 : roundVal) / std::pow(10.0, decimals);
  const double fine = std::min(1e-10, increment * 0.001);
  return std::floor(std::floor(value / fine + 0.5) * fine / increment + 0.5) * increment;
}

// Formats that differ in one of the two fields the rounding reads (and one that differs in
// neither but in everything else), asked in turn and again, each on a fresh thread first with the
// pair a thread starts from: every answer is the definition's, bit for bit.
TEST(FormatOutput, RoundingFollowsBothFieldsOfEveryFormatAskedInTurn) {
  struct Pair {
    int16_t digitsAfter, roundVal;
  };
  const Pair pairs[] = {{0, 1}, {0, 0}, {0, 5}, {1, 1}, {4, 1}, {4, 5}, {3, 5}, {4, -2},
                        {-2, 1}, {-2, 3}, {61, 1}, {-61, 1}, {17, 1}, {0, 2}, {0, 1}};
  const double values[] = {0.0, -0.0, 0.3, 1.00049, -2.5, 2.5, 2.4999999996, -0.4999999996, 123.456789, -0.00005, 7.77e5, 1e-11};
  std::vector<Format> formats;
  for (const Pair& p : pairs) {
    Format f = Coordinate();
    f.digitsAfter = p.digitsAfter;
    f.roundVal = p.roundVal;
    formats.push_back(f);
  }
  Format other = Integer(3, 1);  // the same two fields as the first, nothing else alike
  other.negate = true;
  formats.push_back(other);
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  const auto askAll = [&] {
    for (int round = 0; round < 2; ++round)
      for (const Format& f : formats)
        for (double v : values) {
          const double want = RoundedByDefinition(v, f.digitsAfter, f.roundVal);
          ASSERT_TRUE(same(RoundToFormat(v, f), want)) << v << " " << f.digitsAfter << " " << f.roundVal;
        }
  };
  for (size_t first = 0; first < formats.size(); ++first) {
    std::thread([&] {
      for (double v : values)
        EXPECT_TRUE(same(RoundToFormat(v, formats[first]), RoundedByDefinition(v, formats[first].digitsAfter,
                                                                               formats[first].roundVal)))
            << first << " " << v;
      askAll();
    }).join();
  }
}

TEST(FormatOutput, NumbersUseAPointWhateverTheLocaleAndTheCommaOnlyWhenAsked) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the point must hold either way
  EXPECT_EQ(FormatValue(Coordinate(), 1.25).str(), "1.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
  PostRun().decimalComma = true;
  EXPECT_EQ(FormatValue(Coordinate(), 1.25).str(), "1,25");
  EXPECT_EQ(FormatValue(Coordinate(), 3.0).str(), "3,");
  PostRun().decimalComma = false;
}

TEST(FormatOutput, ScaledValuesUseTheRunsUnitFactor) {
  PostRun().unitFactor = 25.4;
  EXPECT_EQ(FormatScaled(1.0, Coordinate()).str(), "25.4");
  PostRun().unitFactor = 1.0;
  EXPECT_EQ(FormatInt(3, Integer(2, 0)).str(), "03");
  EXPECT_EQ(IntPow(10, 3), 1000.0);
  EXPECT_EQ(IntPow(2, -2), 0.25);
  EXPECT_EQ(IntPow(7, 0), 1.0);
}

TEST(FormatOutput, ValuesWithoutADefinedTextRaiseAPostError) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), 5e9};
  for (double v : bad) {
    try {
      FormatValue(v == 5e9 ? Integer(0, 0) : Coordinate(), v);
      ADD_FAILURE() << v;
    } catch (const CPostException& e) {
      EXPECT_NE(e.message.find("cannot be formatted"), std::string::npos);
    }
  }
}

TEST(FormatOutput, CompilesFormatTexts) {
  const FormatPtr i = CompileFormat("########0");
  EXPECT_EQ(i->formatType, 0);
  EXPECT_EQ(i->digitsBefore, 1);
  EXPECT_EQ(i->digitsAfter, 0);
  EXPECT_EQ(i->leadingSup, 0);
  EXPECT_EQ(i->trailingSup, 0);
  EXPECT_FALSE(i->showDecPt);
  EXPECT_EQ(i->text, "########0");
  EXPECT_EQ(FormatValue(*i, 0.0).str(), "0");
  EXPECT_EQ(FormatValue(*i, 1234.4).str(), "1234");
  const struct {
    const char* spec;
    double value;
    const char* text;
  } cases[] = {{"#.0###", 2.0, "2.0"}, {"#.0###", 0.125, ".125"}, {"0.###", 2.0, "2"},
               {"+#0.00", 1.5, "+1.50"}, {"_#0.0", 1.0, " 1.0"}, {"000", 7.0, "007"}};
  for (const auto& c : cases) EXPECT_EQ(FormatValue(*CompileFormat(c.spec), c.value).str(), c.text) << c.spec;
  for (const char* bad : {"", "X", "0#", "#.#0", "1.0", "#.0x"}) {
    EXPECT_THROW(CompileFormat(bad), CPostException) << bad;
  }
}

}  // namespace
