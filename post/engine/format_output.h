#pragma once
// Numbers as the NC program writes them: rounding to a format's increment, the text a format
// makes of a value, the scaled, rounded and by-name variants, and the address-plus-value output
// through the line writer. Numbers are written with "." digits whatever the user's locale
// (the decimal-comma switch of the run asks for ","). Each call returns its own short text in
// a fixed buffer: no heap allocation per address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "post/engine/post_format.h"

struct FormattedNumber {
  static constexpr size_t kCapacity = 400;
  // Only what a number writes is set (up to its terminating zero): every word makes one.
  FormattedNumber() { text[0] = 0; }
  char text[kCapacity + 1];
  size_t size = 0;
  const char* c_str() const { return text; }
  std::string_view view() const { return {text, size}; }
  std::string str() const { return {text, size}; }
};

namespace Korvanex::PostEngine {

double RoundToFormat(double value, const Format& format);
// The digits of a finite m >= +0 with `decimals` digits after a point, as std::to_chars writes
// them in fixed form (the exact binary value rounded, halves to the even digit) into out (room
// for 40 characters); the count written, or 0 when it leaves the value to to_chars: a sign
// bit set (-0 included), NaN, more than 17 decimals, or 1e18 or more once scaled.
int FixedDigits(double m, int decimals, char* out);
// A NaN or infinite value, or an integer format's value beyond 32 bits, raises a post error
// naming the value.
FormattedNumber FormatNumber(const Format& format, double value, bool forceMinus, bool suppressMinus);
FormattedNumber FormatValue(const Format& format, double value);
FormattedNumber FormatRounded(double value, const Format& format);
FormattedNumber FormatScaled(double value, const Format& format);  // times the run's unit factor
FormattedNumber FormatInt(int32_t value, const Format& format);
double IntPow(int16_t base, int16_t exponent);

// The label format of a name for the current output units; never empty.
FormatPtr FormatByName(const std::string& name);
FormattedNumber FormatIntByName(int32_t value, const std::string& name);
FormattedNumber FormatScaledByName(double value, const std::string& name);
FormattedNumber FormatRoundedByName(double value, const std::string& name);
double RoundByFormatName(double value, const std::string& name);

// Compiles a format text: [+|_] then '#' and '0' before an optional point, '0' and '#' after
// it ('0' a kept digit, '#' a digit whose trailing zero is dropped; '_' is a space for the
// sign). "########0" is the default integer format. Raises a post error for any other text.
FormatPtr CompileFormat(const std::string& spec);

// Address output through the line writer; nothing for an empty text.
void OutputTextScaled(const std::string& text, const Format& format, double value);
void OutputTextInt(const std::string& text, const Format& format, int32_t value);
void OutputNamedInt(const std::string& name, int32_t value);
void OutputNamedScaled(const std::string& name, double value);
void OutputNamedRounded(const std::string& name, double value);

}  // namespace Korvanex::PostEngine
