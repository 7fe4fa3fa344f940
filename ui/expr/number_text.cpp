/*
 * Parses numbers, raises powers and edits C strings, keeping nothing between calls. Where text
 * moves within its own buffer by memmove, the ranges may overlap and the terminator moves along.
 * Of the in-place edits, ReplaceAll alone can lengthen a text, so it checks the limit before each
 * replacement.
 */
#include "ui/expr/number_text.h"

#include "geometry/plane_geom.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxText = 255;
// Beyond this many steps the count is taken whole: the result is the repeated product's to the
// last bits, without a loop of two thousand million multiplications.
constexpr int32_t kCountedSteps = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// A fractional exponent rounds up: base 2 with exponent 2.5 takes 3 steps and gives 8. The negated
// test also sends a NaN exponent to 1.
double IntPower(double base, double exponent) {
  // A 32-bit count: every exponent ends, the largest at INT32_MAX steps.
  if (!(exponent > 0)) return 1.0;
  const double whole = std::ceil(exponent);
  // The range is tested before the cast, because converting a double that int32_t cannot hold is
  // undefined.
  const int32_t steps = whole >= double(INT32_MAX) ? INT32_MAX : int32_t(whole);
  double r = 1.0;
  if (steps > kCountedSteps) return std::pow(base, double(steps));
  for (int32_t i = 0; i < steps; ++i) {
    r *= base;
    if (r == 0.0 || std::isinf(r) || std::isnan(r)) break;  // nothing changes from here on
  }
  return r;
}

void ParsePlainNumber(const char* text, double* value) {
  double v = 0.0, scale = 0.0;
  bool negative = false, point = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '-') {
      negative = true;
    } else if (c == '.' && !point) {
      point = true;
      scale = 1.0;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        // For "1.25" scale goes to 0.1 and then 0.01, so v runs 1, 1.2, 1.25.
        scale /= 10.0;
        v += (c - '0') * scale;
      } else {
        v = v * 10.0 + (c - '0');
      }
    } else {
      break;
    }
  }
  *value = negative ? -v : v;
}

void StrToUpper(char* text) {
  // toupper takes no negative values other than EOF, hence the cast for characters above 127.
  for (char* p = text; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
}

void StripBlanks(char* text) {
  char* w = text;
  for (const char* r = text; *r; ++r)
    if (!IsBlank(*r)) *w++ = *r;
  *w = '\0';
}

void TrimText(char* text) {
  size_t s = 0;
  while (IsBlank(text[s])) ++s;
  size_t n = std::strlen(text + s);
  std::memmove(text, text + s, n + 1);
  while (n > 0 && (IsBlank(text[n - 1]) || text[n - 1] == '\r' || text[n - 1] == '\n')) text[--n] = '\0';
}

// " move 10 " leaves "move" in word and "10" in text; a blank text gives two empty strings.
void SplitFirstWord(char* text, char word[256]) {
  TrimText(text);
  size_t n = 0;
  while (text[n] && !IsBlank(text[n]) && n < kMaxText) ++n;
  std::memcpy(word, text, n);
  word[n] = '\0';
  std::memmove(text, text + n, std::strlen(text + n) + 1);
  TrimText(text);
}

void ParenContents(const char* text, char out[256]) {
  out[0] = '\0';
  const char* open = std::strchr(text, '(');
  if (!open) return;
  const char* close = std::strchr(open + 1, ')');
  if (!close) return;
  const size_t n = std::min(size_t(close - open - 1), kMaxText);
  std::memcpy(out, open + 1, n);
  out[n] = '\0';
}

int16_t CountWords(const char* text) {
  int16_t count = 0;
  bool inWord = false;
  for (const char* p = text; *p; ++p) {
    const bool blank = IsBlank(*p) || *p == '\r' || *p == '\n';
    if (!blank && !inWord) ++count;
    inWord = !blank;
  }
  return count;
}

// Searching from the start again also finds matches that a replacement has just formed: removing
// "ab" from "aabb" leaves "ab", then nothing.
bool ReplaceAll(char text[256], const char* pattern, const char* replacement) {
  const size_t plen = std::strlen(pattern), rlen = std::strlen(replacement);
  if (plen == 0) return false;
  bool any = false;
  for (;;) {
    char* hit = std::strstr(text, pattern);
    if (!hit) return any;
    const size_t len = std::strlen(text);
    // A hit means len is at least plen, so the unsigned subtraction cannot wrap.
    if (len - plen + rlen > kMaxText) return any;
    std::memmove(hit + rlen, hit + plen, std::strlen(hit + plen) + 1);
    std::memcpy(hit, replacement, rlen);
    any = true;
  }
}
