#pragma once
// Copies of a few bytes (a number, a short NC line) between texts apart, without the library
// call: up to 32 bytes go as words read and stored whole, the last word overlapping the one
// before, so no byte outside either text is read or written. More go through memcpy.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korvanex::PostEngine {

inline void CopyFewBytes(char* d, const char* s, size_t n) {
  if (n >= 8) {
    if (n > 32) {
      std::memcpy(d, s, n);
      return;
    }
    uint64_t a, b, c, e;
    if (n > 16) {  // the first sixteen and the last sixteen
      std::memcpy(&a, s, 8);
      std::memcpy(&b, s + 8, 8);
      std::memcpy(&c, s + n - 16, 8);
      std::memcpy(&e, s + n - 8, 8);
      std::memcpy(d, &a, 8);
      std::memcpy(d + 8, &b, 8);
      std::memcpy(d + n - 16, &c, 8);
      std::memcpy(d + n - 8, &e, 8);
      return;
    }
    std::memcpy(&a, s, 8);
    std::memcpy(&e, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &e, 8);
  } else if (n >= 4) {
    uint32_t a, e;
    std::memcpy(&a, s, 4);
    std::memcpy(&e, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &e, 4);
  } else if (n > 0) {
    const char first = s[0], middle = s[n / 2], last = s[n - 1];
    d[0] = first;
    d[n / 2] = middle;
    d[n - 1] = last;
  }
}

}  // namespace Korvanex::PostEngine
