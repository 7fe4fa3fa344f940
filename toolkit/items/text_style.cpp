/*
 * Builds a zeroed style block by value, its text stored as a Pascal string with a terminating zero
 * after the last character.
 */
#include "toolkit/items/text_style.h"

#include <algorithm>
#include <cstring>

TextStyleBlock TKTextStyle(const char* text, int16_t font, int16_t size) {
  TextStyleBlock b;
  std::memset(&b, 0, sizeof b);
  const size_t n = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  b.text[0] = uint8_t(n);
  if (n) std::memcpy(b.text + 1, text, n);
  b.text[n + 1] = 0;
  b.font = font;
  b.size = size;
  return b;
}
