#include "services/counted_strings.h"

#include <cstring>

StringPtr pstrcpy(StringPtr dst, ConstStr255Param src) {
  const uint8_t n = src[0];
  uint8_t copied = 0;
  while (copied < n && src[1 + copied] != 0) ++copied;
  std::memmove(dst + 1, src + 1, copied);
  dst[0] = copied;
  return dst;
}

void c2pstrncpy(StringPtr dst, const char* src, int16_t capacity) {
  size_t limit = capacity > 1 ? size_t(capacity - 1) : 0;
  if (limit > 255) limit = 255;
  size_t n = 0;
  while (n < limit && src[n] != 0) ++n;
  std::memmove(dst + 1, src, n);
  dst[0] = uint8_t(n);
}

StringPtr pstrcat(StringPtr dst, ConstStr255Param src) {
  const size_t have = dst[0];
  size_t add = src[0];
  if (have + add > 255) add = 255 - have;
  std::memmove(dst + 1 + have, src + 1, add);
  dst[0] = uint8_t(have + add);
  return dst;
}

int16_t pstrcmp(ConstStr255Param a, ConstStr255Param b) {
  // As zero-terminated strings: a zero byte inside the text ends it.
  const size_t na = a[0], nb = b[0];
  for (size_t i = 0;; ++i) {
    const uint8_t ca = i < na ? a[1 + i] : 0;
    const uint8_t cb = i < nb ? b[1 + i] : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

char* TrimNumberText(char* s) {
  const size_t len = std::strlen(s);
  if (len < 2) return s;
  // Zeros are only cut from a fraction: a whole number laid out without decimals ("10", "100")
  // keeps its zeros, only its trailing blanks go.
  const bool fraction = std::strchr(s, '.') != nullptr;
  size_t i = len - 1;
  while (i > 0 && (s[i] == ' ' || (fraction && s[i] == '0'))) --i;
  if (s[i] == '.') {
    // One zero stays after the point; a text ending in its point has no room for it.
    if (i + 2 <= len) {
      s[i + 1] = '0';
      s[i + 2] = 0;
    }
  } else {
    s[i + 1] = 0;
  }
  return s;
}

int16_t IsCharInClasses(uint16_t* ch, uint32_t mask) {
  const uint16_t c = *ch;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(mask & (1u << bit))) continue;
    bool in = false;
    switch (bit) {
      case 0: in = c >= '0' && c <= '9'; break;
      case 1:
        if (c == ',') *ch = '.';
        in = c == '.' || c == ',';
        break;
      case 2: in = c == '-'; break;
      case 3: in = c == '+'; break;
      case 4: in = c == '*' || c == '/'; break;
      case 5: in = c >= 'A' && c <= 'Z'; break;
      case 6: in = c >= 'a' && c <= 'z'; break;
      case 7: in = c == 8; break;
    }
    if (in) return 1;
  }
  return 0;
}

std::string ToAsciiText(const char* src) {
  std::string out;
  const ScriptCode script = FontScript();
  for (const char* p = src; *p;) {
    if (CharacterByteType(p, 0, script) == smFirstByte) {
      out += ' ';
      p += 2;
    } else {
      out += (static_cast<uint8_t>(*p) & 0x80) ? ' ' : *p;
      ++p;
    }
  }
  return out;
}

void ToggleFlag(int32_t* flag) { *flag = *flag == 0 ? 1 : 0; }
