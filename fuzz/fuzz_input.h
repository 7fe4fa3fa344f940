#pragma once
// The harnesses' reader of their fuzzer bytes: little-endian fields that read 0 once the bytes
// run out, and runs of bytes cut to what is left, so every input decodes to something.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzInput {
  const uint8_t* p;
  size_t left;
  uint8_t u8() {
    if (left < 1) return 0;
    --left;
    return *p++;
  }
  uint16_t u16() {
    if (left < 2) return 0;
    const uint16_t v = uint16_t(p[0] | (p[1] << 8));
    p += 2;
    left -= 2;
    return v;
  }
  std::vector<uint8_t> take(size_t n) {
    n = std::min(n, left);
    std::vector<uint8_t> out(p, p + n);
    p += n;
    left -= n;
    return out;
  }
  // A run whose length comes first, as a 16-bit field.
  std::vector<uint8_t> block() { return take(u16()); }
};
