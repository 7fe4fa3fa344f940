/*
 * Both directions run the same truncating copy, which treats a null text as empty.
 */
#include "platform/mac_str.h"

#include <algorithm>
#include <cstring>

namespace {
void CopyText(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  if (!text) text = "";
  const size_t n = std::min(std::strlen(text), size - 1);
  // memmove keeps the copy correct when text and out overlap, as in a conversion in place.
  std::memmove(out, text, n);
  out[n] = '\0';
}
}  // namespace

void GetMacStr(const char* text, char* out, size_t size) { CopyText(text, out, size); }
void GetSysStr(const char* text, char* out, size_t size) { CopyText(text, out, size); }
