#pragma once
// Equality of the short texts compared at every posted step (axis and axis-set names, mostly
// a letter or two): told by the size and the first byte before the rest, with no library call.
#include <cstddef>
#include <string>

inline bool SameShortText(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  // Reading the first byte is safe for an empty text too: it is the terminator on both sides.
  const char* p = a.data();
  const char* q = b.data();
  if (p[0] != q[0]) return false;
  for (size_t i = 1; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}
