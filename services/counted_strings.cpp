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

void p2cstrcpy(char* dst, ConstStr255Param src) {
  const uint8_t n = src[0];
  std::memmove(dst, src + 1, n);
  dst[n] = 0;
}

StringPtr c2pstrcpy(StringPtr dst, const char* src) {
  size_t n = std::strlen(src);
  if (n > 255) n = 255;
  std::memmove(dst + 1, src, n);
  dst[0] = uint8_t(n);
  return dst + 1;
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
  size_t i = len - 1;
  while (i > 0 && (s[i] == ' ' || s[i] == '0')) --i;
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

namespace {

int16_t gTextScript = kScriptRoman;

// First byte of a two-byte character in the double-byte scripts' encodings.
bool IsLeadByte(uint8_t b, int16_t script) {
  switch (script) {
    case kScriptJapanese: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case kScriptTradChinese:
    case kScriptKorean:
    case kScriptSimpChinese: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

}  // namespace

int16_t CurrentTextScript() { return gTextScript; }
void SetCurrentTextScript(int16_t script) { gTextScript = script; }

std::string ToAsciiText(const char* src) { return ToAsciiTextInScript(src, CurrentTextScript()); }

std::string ToAsciiTextInScript(const char* src, int16_t script) {
  std::string out;
  for (const char* p = src; *p;) {
    const uint8_t b = static_cast<uint8_t>(*p);
    // A lead byte at the very end has no second byte: it is a lone top-bit byte.
    if (IsLeadByte(b, script) && p[1] != 0) {
      out += ' ';
      p += 2;
    } else {
      out += (b & 0x80) ? ' ' : char(b);
      ++p;
    }
  }
  return out;
}

void ToggleFlag(int32_t* flag) { *flag = *flag == 0 ? 1 : 0; }
