/*
 * Turns a number into its shortest fixed-notation text at the part's unit precision.
 */
#include "geometry/macro_number.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/plane_geom.h"

namespace {
constexpr size_t kMaxText = 255;
}  // namespace

void FormatMacroNumber(double value, char out[256]) {
  const double step = PartUnitsInches() ? 0.00001 : 0.0001;
  // Metric example: 2.50004 becomes 25000 steps, prints as 2.5000000 and ends as 2.5.
  const double rounded = std::floor(value / step + 0.5) * step;
  char text[400];
  int n = std::snprintf(text, sizeof text, "%13.7f", rounded);
  // A number too large for 255 characters of fixed notation keeps its digits in exponent form.
  if (n < 0 || size_t(n) > kMaxText) n = std::snprintf(text, sizeof text, "%.15g", rounded);
  // Zeros are stripped only after a decimal point and never from an exponent, where 1.5e+300 would
  // shrink to 1.5e+3.
  if (std::strchr(text, '.') && !std::strchr(text, 'e')) {
    while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
  }
  const char* p = text;
  while (*p == ' ') ++p;
  std::snprintf(out, 256, "%.255s", p);
  const size_t len = std::strlen(out);
  if (len > 0 && out[len - 1] == '.') out[len - 1] = '\0';
}
