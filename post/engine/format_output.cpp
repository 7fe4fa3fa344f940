#include "post/engine/format_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "post/definition/post_lookups.h"
#include "post/engine/few_bytes.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

namespace Korvanex::PostEngine {

namespace {

constexpr int kMaxDecimals = 60;

// 10 to the power of -kMaxDecimals to kMaxDecimals, each as std::pow gives it: every word
// rounds and formats through these, and a table of pow's own results keeps each bit.
double PowerOfTen(int exponent) {
  static const auto table = [] {
    std::array<double, 2 * kMaxDecimals + 1> t{};
    for (int i = -kMaxDecimals; i <= kMaxDecimals; ++i) t[size_t(i + kMaxDecimals)] = std::pow(10.0, i);
    return t;
  }();
  return table[size_t(exponent + kMaxDecimals)];
}

[[noreturn]] void BadValue(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", value);
  ThrowPostException(std::string("Number cannot be formatted: ") + buf);
}

// Appends within the fixed buffer.
struct Out {
  FormattedNumber& n;
  void Put(char c) {
    if (n.size < FormattedNumber::kCapacity) n.text[n.size++] = c;
  }
  void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
};

}  // namespace

namespace {

constexpr int kMaxFixedDecimals = 17;

// m * 10^decimals rounded to an integer as the fixed form rounds it (the exact binary value,
// halves to the even digit), for a finite m >= +0 with at most 17 decimals whose scaled value
// stays below 1e18; false otherwise.
bool ScaledToInteger(double m, int decimals, uint64_t& n) {
  // 5 to the power 0 to 17: with a 53-bit mantissa the product stays below 2^93.
  static constexpr uint64_t kPow5[kMaxFixedDecimals + 1] = {
      1ull,          5ull,          25ull,          125ull,          625ull,           3125ull,
      15625ull,      78125ull,      390625ull,      1953125ull,      9765625ull,       48828125ull,
      244140625ull,  1220703125ull, 6103515625ull,  30517578125ull,  152587890625ull,  762939453125ull};
  if (decimals < 0 || decimals > kMaxFixedDecimals || std::signbit(m)) return false;
  const double scaled = m * PowerOfTen(decimals);
  if (!(scaled < 1e18)) return false;
  // The product rounded once rounds the same way as the exact one unless it stands on a half:
  // below 2^52 a half, the integers and the halves either side are all doubles, and rounding
  // never carries a value across a double, so the exact product lies on the same side of the
  // half as the rounded one. Every word's value comes this way; a half is worked out exactly.
  if (scaled < 0x1p52) {
    const auto whole = uint64_t(scaled);
    const double rest = scaled - double(whole);  // exact
    if (rest != 0.5) {
      n = whole + (rest > 0.5 ? 1 : 0);
      return true;
    }
  }
  // m is M * 2^E exactly, so m * 10^d is M * 5^d * 2^(E + d): an integer shifted, rounded here
  // by its remainder (the exact value's, as the fixed form rounds it).
  const uint64_t bits = std::bit_cast<uint64_t>(m);
  const int biased = int(bits >> 52);  // the sign bit is clear
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
  const int shift = (biased == 0 ? -1074 : biased - 1075) + decimals;
  const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPow5[decimals];
  n = 0;
  if (shift >= 0) {
    n = uint64_t(product << shift);  // below 1e18 by the test above
  } else if (shift > -100) {
    const int down = -shift;
    const unsigned __int128 q = product >> down;
    const unsigned __int128 rest = product - (q << down);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (down - 1);
    n = uint64_t(q);
    if (rest > half || (rest == half && (n & 1))) ++n;
  }  // else the product is below 2^93 and the value below 2^-7: it rounds to 0
  return true;
}

// 10 to the power 0 to 17.
constexpr uint64_t kPow10[kMaxFixedDecimals + 1] = {
      1ull,          10ull,          100ull,          1000ull,          10000ull,          100000ull,
      1000000ull,    10000000ull,    100000000ull,    1000000000ull,    10000000000ull,    100000000000ull,
      1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
      100000000000000000ull};

// "00" to "99": the digits of a number go in two at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[size_t(2 * i)] = char('0' + i / 10);
    t[size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return t;
}();

char* PairBefore(char* p, uint64_t v) {
  p -= 2;
  std::memcpy(p, &kDigitPairs[size_t(2 * v)], 2);
  return p;
}

// The decimal digits of v written backwards, ending before p: exactly `count` of them when count
// is given (leading zeros included), else as many as v has (none for 0). Returns the first.
char* DigitsBefore(char* p, uint64_t v, int count) {
  // Four decimals, the coordinates' count, are two pairs: one division by 100 parts them.
  if (count == 4 && v < 10000) {
    const auto w = static_cast<uint32_t>(v);
    const uint32_t high = w / 100;
    p = PairBefore(p, w - high * 100);
    return PairBefore(p, high);
  }
  for (; count >= 2; count -= 2, v /= 100) p = PairBefore(p, v % 100);
  if (count > 0) *--p = char('0' + v % 10);
  return p;
}
char* DigitsBefore(char* p, uint64_t v) {
  for (; v >= 100; v /= 100) p = PairBefore(p, v % 100);
  if (v >= 10) return PairBefore(p, v);
  if (v > 0) *--p = char('0' + v);
  return p;
}

}  // namespace

int FixedDigits(double m, int decimals, char* out) {
  uint64_t n = 0;
  if (!ScaledToInteger(m, decimals, n)) return 0;
  // The integer's digits from the last, the point after the decimals, at least one digit before
  // it; then moved to the front.
  char text[24];
  char* const end = text + sizeof text;
  char* p = DigitsBefore(end, n % kPow10[decimals], decimals);
  if (decimals > 0) *--p = '.';
  const uint64_t whole = n / kPow10[decimals];
  p = DigitsBefore(p, whole);
  if (whole == 0) *--p = '0';
  const int len = int(end - p);
  std::memcpy(out, p, size_t(len));
  return len;
}

namespace {

// The two steps a format rounds by, made of nothing but its digitsAfter and roundVal.
struct RoundingSteps {
  int16_t digitsAfter;
  int16_t roundVal;
  double increment;
  double fine;
};

RoundingSteps StepsOf(int16_t digitsAfter, int16_t roundVal) {
  const int decimals = std::clamp<int>(digitsAfter, -kMaxDecimals, kMaxDecimals);
  const double increment = (roundVal == 0 ? 1 : roundVal) / PowerOfTen(decimals);
  return {digitsAfter, roundVal, increment, std::min(1e-10, increment * 0.001)};
}

}  // namespace

double RoundToFormat(double value, const Format& format) {
  // The steps read nothing but the two fields (and the fixed table), so those of the last pair
  // asked, kept under it, are the ones StepsOf would make again: every axis word of a program
  // rounds with the same format. The first pair is 0 and 1, made here without the table: 10 to
  // the 0 is 1 exactly, so the increment is 1 and the fine step 1e-10.
  thread_local RoundingSteps kept{0, 1, 1.0, 1e-10};
  if (kept.digitsAfter != format.digitsAfter || kept.roundVal != format.roundVal)
    kept = StepsOf(format.digitsAfter, format.roundVal);
  const double increment = kept.increment;
  const double fine = kept.fine;
  const double onFine = std::floor(value / fine + 0.5) * fine;
  return std::floor(onFine / increment + 0.5) * increment;
}

namespace {

// Leading zeros of the body dropped, then blanked, then the rest as it is after the sign already
// in the result; then the trailing zeros of the whole text removed, then blanked; a point left
// last goes when the format says so.
void FinishNumber(const Format& format, FormattedNumber& result, const char* body, size_t b) {
  size_t i = 0;
  int dropped = 0, blanked = 0;
  while (i < b && body[i] == '0') {
    if (dropped < format.leadingSup) {
      ++dropped;
    } else if (blanked < format.leadingBlanks) {
      ++blanked;
      if (result.size < FormattedNumber::kCapacity) result.text[result.size++] = ' ';
    } else {
      break;
    }
    ++i;
  }
  const size_t n = std::min(b - i, FormattedNumber::kCapacity - result.size);
  CopyFewBytes(result.text + result.size, body + i, n);
  result.size += n;

  int removed = 0, spaced = 0;
  size_t end = result.size;
  size_t k = end;
  while (k > 0 && result.text[k - 1] == '0') {
    if (removed < format.trailingSup) {
      ++removed;
      --end;
    } else if (spaced < format.trailingBlanks) {
      ++spaced;
      result.text[k - 1] = ' ';
    } else {
      break;
    }
    --k;
  }
  result.size = end;
  if (format.condDecPt && format.showDecPt && result.size > 0 &&
      (result.text[result.size - 1] == '.' || result.text[result.size - 1] == ','))
    --result.size;
  result.text[result.size] = 0;
}

// The body of a number held as an integer n with `decimals` of its digits after the point (an
// integer format's value with none): padding zeros, the whole digits (none for a decimal
// format's 0, as its text leaves the leading zero out), the point, the decimals, the zeros an
// integer format adds after them. Written backwards, ending before `end`; returns its start. With
// both digit counts of the format at most kFastDigits it takes at most 2 * kFastDigits characters
// (decimals only with a decimal format, whose integer n is below 1e18).
constexpr int kFastDigits = 40;
constexpr size_t kFastBody = 2 * kFastDigits + 24;
const char* IntegerBody(const Format& format, bool integerFormat, uint64_t n, int decimals, char* end) {
  char* p = end;
  const int after = std::min<int>(format.digitsAfter, kMaxDecimals) - decimals;
  for (int k = 0; k < after; ++k) *--p = '0';
  const uint64_t scale = kPow10[decimals];
  if (decimals > 0) {
    p = DigitsBefore(p, n % scale, decimals);
    if (format.showDecPt) *--p = PostRun().decimalComma ? ',' : '.';
  }
  const uint64_t whole = n / scale;
  char* const wholeEnd = p;
  p = DigitsBefore(p, whole);
  if (integerFormat && whole == 0) *--p = '0';
  for (int k = int(wholeEnd - p); k < format.digitsBefore; ++k) *--p = '0';
  return p;
}

}  // namespace

FormattedNumber FormatNumber(const Format& format, double value, bool forceMinus, bool suppressMinus) {
  if (!std::isfinite(value)) BadValue(value);
  FormattedNumber result;
  Out out{result};
  const int decimals = std::clamp<int>(format.digitsAfter, 0, kMaxDecimals);
  double m = std::fabs(value) * format.multiplier;
  const double threshold = format.formatType == 1 ? 0.5 * PowerOfTen(-decimals) : 0.0001;
  const bool zero = m < threshold;
  if (zero) m = 0.0;
  if (zero && format.useZeroStr) {
    if (forceMinus && !suppressMinus && (format.zero.empty() || format.zero[0] != '-')) out.Put('-');
    out.Put(format.zero);
    result.text[result.size] = 0;
    return result;
  }
  // The digits, "C" style: a point, whatever the locale says. Both ways below write what
  // printf's "%d" and "%.*f" write in the "C" locale, digit for digit (the exact value correctly
  // rounded): the integer one, at a fraction of the cost, for every value it reaches (every axis
  // word comes here), std::to_chars for the rest.
  const bool integerFormat = format.formatType == 0;
  uint64_t n = 0;
  bool byInteger = false;
  char digits[FormattedNumber::kCapacity];
  int len = 0;
  if (integerFormat) {
    const double rounded = std::trunc(m + 0.5);
    if (rounded > 2147483647.0) BadValue(value);
    n = uint64_t(rounded);
    byInteger = true;
  } else {
    if (m >= 1e300) BadValue(value);
    byInteger = ScaledToInteger(m, decimals, n);
    if (!byInteger) {
      const std::to_chars_result r =
          std::to_chars(digits, digits + sizeof digits, m, std::chars_format::fixed, decimals);
      // As printf into the buffer: the text and its terminating zero must fit.
      if (r.ec != std::errc{} || r.ptr - digits >= static_cast<std::ptrdiff_t>(sizeof digits)) BadValue(value);
      len = int(r.ptr - digits);
      for (int i = 0; i < len; ++i)
        if (digits[i] < '0' || digits[i] > '9') digits[i] = '.';
    }
  }
  bool negative = value < 0 && !zero && !format.absolute;
  if (!zero && format.negate) negative = !negative;
  if (forceMinus) negative = true;
  if (negative && !suppressMinus) out.Put('-');
  else if (format.formatSign == 1) out.Put(' ');
  else if (format.formatSign == 2) out.Put('+');

  if (byInteger && format.digitsBefore <= kFastDigits && format.digitsAfter <= kFastDigits) {
    char fast[kFastBody];
    char* const end = fast + sizeof fast;
    const char* body = IntegerBody(format, integerFormat, n, integerFormat ? 0 : decimals, end);
    FinishNumber(format, result, body, size_t(end - body));
    return result;
  }
  if (byInteger) {
    len = integerFormat ? int(std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(n)).ptr - digits)
                        : FixedDigits(m, decimals, digits);
  }
  const char* d = digits;
  if (!integerFormat && len > 0 && d[0] == '0') {
    ++d;
    --len;
  }

  // Body: padded digits, the point, the decimals up to their count.
  char body[FormattedNumber::kCapacity];
  size_t b = 0;
  auto put = [&](char c) {
    if (b < sizeof body) body[b++] = c;
  };
  // Runs of characters go in whole, as far as the body has room.
  auto putRun = [&](const char* s, size_t n) {
    for (const char* e = s + std::min(n, sizeof body - b); s != e; ++s) body[b++] = *s;
  };
  auto putZeros = [&](int n) {
    for (int k = 0; k < n && b < sizeof body; ++k) body[b++] = '0';
  };
  // The digits hold one point at most (both ways of writing them make at most one).
  int before = 0;
  while (before < len && d[before] != '.') ++before;
  putZeros(format.digitsBefore - before);
  putRun(d, size_t(before));
  int after = 0;
  if (before < len) {
    if (format.showDecPt) put(PostRun().decimalComma ? ',' : '.');
    after = len - before - 1;
    putRun(d + before + 1, size_t(after));
  }
  putZeros(std::min<int>(format.digitsAfter, kMaxDecimals) - after);
  FinishNumber(format, result, body, b);
  return result;
}

FormattedNumber FormatValue(const Format& format, double value) { return FormatNumber(format, value, false, false); }
FormattedNumber FormatRounded(double value, const Format& format) {
  return FormatValue(format, RoundToFormat(value, format));
}
FormattedNumber FormatScaled(double value, const Format& format) {
  return FormatRounded(value * PostRun().unitFactor, format);
}
FormattedNumber FormatInt(int32_t value, const Format& format) { return FormatRounded(value, format); }

double IntPow(int16_t base, int16_t exponent) {
  double r = 1.0;
  const int n = exponent < 0 ? -static_cast<int>(exponent) : exponent;
  for (int i = 0; i < n; ++i) r *= base;
  return exponent < 0 ? 1.0 / r : r;
}

FormatPtr FormatByName(const std::string& name) {
  // A label entry without an inch format has nothing to give; formatting needs a format.
  FormatPtr f = GetLabelFormat(name, PostOutputIsMetric());
  if (f) return f;  // moved out, not copied as the arm of a choice would be
  return Format::Empty();
}
FormattedNumber FormatIntByName(int32_t value, const std::string& name) { return FormatInt(value, *FormatByName(name)); }
FormattedNumber FormatScaledByName(double value, const std::string& name) {
  return FormatScaled(value, *FormatByName(name));
}
FormattedNumber FormatRoundedByName(double value, const std::string& name) {
  return FormatRounded(value, *FormatByName(name));
}
namespace {

// The rounding reads nothing but the value and the format's two fields, so the last answer,
// kept under all three as they stand, is the one the rounding would give again: a feed that
// stays the same word after word is rounded once.
struct KeptRounding {
  uint64_t valueBits = 0;
  int16_t digitsAfter = 0;
  int16_t roundVal = 0;
  bool held = false;
  double rounded = 0.0;
};

double RoundKept(double value, const Format& format) {
  thread_local KeptRounding kept;
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if (kept.held && kept.valueBits == bits && kept.digitsAfter == format.digitsAfter &&
      kept.roundVal == format.roundVal)
    return kept.rounded;
  const double rounded = RoundToFormat(value, format);
  kept = {bits, format.digitsAfter, format.roundVal, true, rounded};
  return rounded;
}

}  // namespace

double RoundByFormatName(double value, const std::string& name) {
  // The feed rounds at every word: its one-letter label's format is read in place.
  if (const Format* f = LabelFormatInPlace(name, PostOutputIsMetric())) return RoundKept(value, *f);
  return RoundKept(value, *FormatByName(name));
}

FormatPtr CompileFormat(const std::string& spec) {
  auto f = std::make_shared<Format>();
  f->text = spec;
  f->leadingSup = 0;
  f->trailingSup = 0;
  size_t i = 0;
  if (i < spec.size() && spec[i] == '+') f->formatSign = 2, ++i;
  else if (i < spec.size() && spec[i] == '_') f->formatSign = 1, ++i;
  int16_t zeros = 0;
  bool digitSeen = false;
  for (; i < spec.size() && (spec[i] == '#' || spec[i] == '0'); ++i) {
    if (spec[i] == '0') ++zeros;
    else if (zeros > 0) ThrowPostException("Format \"" + spec + "\" does not compile");
    digitSeen = true;
  }
  f->digitsBefore = zeros;
  if (i < spec.size() && spec[i] == '.') {
    ++i;
    int16_t kept = 0, dropped = 0;
    for (; i < spec.size() && (spec[i] == '0' || spec[i] == '#'); ++i) {
      if (spec[i] == '0') {
        if (dropped > 0) ThrowPostException("Format \"" + spec + "\" does not compile");
        ++kept;
      } else {
        ++dropped;
      }
      digitSeen = true;
    }
    f->formatType = 1;
    f->digitsAfter = static_cast<int16_t>(kept + dropped);
    f->trailingSup = dropped;
    f->showDecPt = true;
    f->condDecPt = kept == 0;
  } else {
    f->formatType = 0;
    f->digitsAfter = 0;
    f->showDecPt = false;
  }
  if (i != spec.size() || !digitSeen || f->digitsAfter > kMaxDecimals)
    ThrowPostException("Format \"" + spec + "\" does not compile");
  return f;
}

void OutputTextScaled(const std::string& text, const Format& format, double value) {
  if (text.empty()) return;
  Add(text.c_str(), false);
  Add(FormatScaled(value, format).c_str(), false);
}

void OutputTextInt(const std::string& text, const Format& format, int32_t value) {
  if (text.empty()) return;
  Add(text.c_str(), false);
  Add(FormatInt(value, format).c_str(), false);
}

void OutputNamedInt(const std::string& name, int32_t value) { OutputTextInt(name, *FormatByName(name), value); }
void OutputNamedScaled(const std::string& name, double value) { OutputTextScaled(name, *FormatByName(name), value); }
void OutputNamedRounded(const std::string& name, double value) {
  if (name.empty()) return;
  Add(name.c_str(), false);
  Add(FormatRoundedByName(value, name).c_str(), false);
}

}  // namespace Korvanex::PostEngine
