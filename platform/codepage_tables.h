#pragma once
// Unicode tables of the code page layer (platform/unicode_compose_table.cpp).
#include <cstdint>

struct UnicodePair {
  uint16_t base;
  uint16_t mark;
  uint16_t composed;
};
struct UnicodeClass {
  uint16_t codePoint;
  uint8_t combiningClass;
};
extern const UnicodePair kUnicodeCompositions[];  // sorted by base, then mark
extern const int32_t kUnicodeCompositionCount;
extern const UnicodeClass kUnicodeCombiningClasses[];  // sorted by code point
extern const int32_t kUnicodeCombiningClassCount;
