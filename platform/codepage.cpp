/*
 * Converts text between 8-bit code pages and UTF-16 with UTF-32LE as the middle form, since there
 * each character is one four-byte unit. Both directions open a Converter under the name
 * CodePageCharset gives and return an empty text when iconv refuses it. Where iconv fails on a
 * character, they put in a substitute, reset the descriptor and go on. Composition and the
 * double-byte walk work without iconv; the walk depends on the code page that GetACP reads from
 * the settings.
 */
#include "platform/codepage.h"

#include "platform/codepage_tables.h"
#include "platform/settings.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// One iconv descriptor for a conversion, closed when it goes out of scope.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != iconv_t(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Writes a code point above 0xFFFF as a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
// upper bits give 0xD83D and lower ten bits 0xDE00. Smaller values go out as one unit, lone
// surrogates included.
void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(char16_t(cp));
  }
}

std::vector<uint32_t> DecodeUtf16(std::u16string_view text) {
  std::vector<uint32_t> cps;
  cps.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cps.push_back(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      cps.push_back(u);  // a lone surrogate stays a unit of its own and will not convert
    }
  }
  return cps;
}

uint8_t CombiningClass(uint32_t cp) {
  const UnicodeClass* first = kUnicodeCombiningClasses;
  const UnicodeClass* last = first + kUnicodeCombiningClassCount;
  const UnicodeClass* it = std::lower_bound(
      first, last, cp, [](const UnicodeClass& c, uint32_t v) { return c.codePoint < v; });
  // A code point without an entry has class 0, which makes it a starter in Compose.
  return it != last && it->codePoint == cp ? it->combiningClass : 0;
}

// The composed form of a pair, 0 when Unicode has none.
uint32_t ComposePair(uint32_t a, uint32_t b) {
  // Hangul syllables: leading consonant and vowel, then a trailing consonant.
  if (a >= 0x1100 && a < 0x1113 && b >= 0x1161 && b < 0x1176)
    return 0xAC00 + ((a - 0x1100) * 21 + (b - 0x1161)) * 28;
  // A syllable takes a trailing consonant when it has none yet, which the remainder 0 tells:
  // 0xAC00 with 0x11A8 gives 0xAC01. 0x11A7 itself stands for no consonant and is left out.
  if (a >= 0xAC00 && a <= 0xD7A3 && (a - 0xAC00) % 28 == 0 && b > 0x11A7 && b < 0x11C3)
    return a + (b - 0x11A7);
  // The table holds 16-bit code points; past this test the casts for the key lose nothing.
  if (a > 0xFFFF || b > 0xFFFF) return 0;
  const UnicodePair* first = kUnicodeCompositions;
  const UnicodePair* last = first + kUnicodeCompositionCount;
  const UnicodePair key{uint16_t(a), uint16_t(b), 0};
  const UnicodePair* it =
      std::lower_bound(first, last, key, [](const UnicodePair& x, const UnicodePair& y) {
        return x.base != y.base ? x.base < y.base : x.mark < y.mark;
      });
  return it != last && it->base == a && it->mark == b ? it->composed : 0;
}

// Goes through the text once, folding marks into the last starter kept in out. "a", U+0323 (class
// 220), U+0302 (class 230) becomes U+1EA1 and then U+1EAD. Marks are taken in the order given and
// not sorted, so the input should be in canonical order.
std::vector<uint32_t> Compose(const std::vector<uint32_t>& in) {
  std::vector<uint32_t> out;
  out.reserve(in.size());
  long starter = -1;
  int lastClass = -1;  // class of the last character kept after the starter; -1 none yet
  for (uint32_t c : in) {
    const int cc = CombiningClass(c);
    // A mark composes with its starter unless a character between them blocks it.
    if (starter >= 0 && (lastClass == -1 || (lastClass != 0 && lastClass < cc))) {
      if (const uint32_t composed = ComposePair(out[size_t(starter)], c)) {
        out[size_t(starter)] = composed;
        // The folded mark is not kept, so lastClass stays and does not block the next one.
        continue;
      }
    }
    if (cc == 0) {
      starter = long(out.size());
      lastClass = -1;
    } else {
      lastClass = cc;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

uint32_t GetACP() {
  const int32_t cp = SettingsReadInt(kCodePageSettingsKey, kCodePageSettingsName, 1252);
  // A zero or negative setting falls back to 1252.
  return cp > 0 ? uint32_t(cp) : 1252u;
}

std::string CodePageCharset(uint32_t codePage) {
  if (codePage == 0) codePage = GetACP();
  if (codePage == 65001) return "UTF-8";
  return "CP" + std::to_string(codePage);
}

bool IsValidCodePage(uint32_t codePage) {
  Converter c("UTF-32LE", CodePageCharset(codePage));
  return c.ok();
}

std::u16string MultiByteToWideChar(uint32_t codePage, std::string_view text) {
  std::u16string out;
  Converter conv("UTF-32LE", CodePageCharset(codePage));
  if (!conv.ok()) return out;
  std::vector<char> buffer(text.size() * 4 + 16);
  size_t at = 0;
  while (at < text.size()) {
    char* in = const_cast<char*>(text.data()) + at;
    size_t inLeft = text.size() - at;
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t r = iconv(conv.get(), &in, &inLeft, &dst, &dstLeft);
    // Four bytes make one code point; they are put together one by one below, so the host's byte
    // order does not matter.
    const size_t produced = size_t(dst - buffer.data()) / 4;
    for (size_t i = 0; i < produced; ++i) {
      const auto* b = reinterpret_cast<const uint8_t*>(buffer.data()) + 4 * i;
      AppendUtf16(out, uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                           uint32_t(b[3]) << 24);
    }
    // What iconv converted before it stopped is already in out; the next round starts at the first
    // byte it did not take.
    at = text.size() - inLeft;
    if (r == size_t(-1) && at < text.size()) {
      // A byte the code page leaves undefined (or a cut sequence): its own number.
      out.push_back(char16_t(uint8_t(text[at])));
      ++at;
      // Returns the descriptor to its initial state before the bytes after the bad one.
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string WideCharToMultiByte(uint32_t codePage, std::u16string_view text, bool compositeCheck) {
  std::string out;
  Converter conv(CodePageCharset(codePage), "UTF-32LE");
  if (!conv.ok()) return out;
  std::vector<uint32_t> cps = DecodeUtf16(text);
  if (compositeCheck) cps = Compose(cps);
  char buffer[16];
  // One code point per call, so that a failure costs a single "?" and leaves its neighbours alone.
  for (uint32_t cp : cps) {
    uint8_t in4[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), uint8_t(cp >> 24)};
    char* in = reinterpret_cast<char*>(in4);
    size_t inLeft = 4;
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    const bool surrogate = cp >= 0xD800 && cp < 0xE000;
    // A lone surrogate does not reach iconv.
    if (surrogate || iconv(conv.get(), &in, &inLeft, &dst, &dstLeft) == size_t(-1)) {
      iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
      out.push_back('?');
      continue;
    }
    out.append(buffer, size_t(dst - buffer));
  }
  // A stateful code page ends in its initial state.
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  if (iconv(conv.get(), nullptr, nullptr, &dst, &dstLeft) != size_t(-1))
    out.append(buffer, size_t(dst - buffer));
  return out;
}

std::u16string ComposeUnicode(std::u16string_view text) {
  std::u16string out;
  for (uint32_t cp : Compose(DecodeUtf16(text))) AppendUtf16(out, cp);
  return out;
}

bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte) {
  if (codePage == 0) codePage = GetACP();
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

int32_t CharByteKind(std::string_view text, size_t offset) {
  if (offset >= text.size()) return 0;
  const uint32_t codePage = GetACP();
  size_t i = 0;
  while (i < offset) {
    // A lead byte swallows the byte after it; the walk lands on offset or just past it.
    i += (IsDBCSLeadByteEx(codePage, uint8_t(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  // In code page 932 the bytes 0x83 0x5C are one character: for offset 1 the walk steps from 0 to
  // 2, so 0x5C is a trail byte although alone it would be a single one.
  if (i > offset) return 1;
  // A lead byte at the very end has nothing to lead and counts as single.
  return (IsDBCSLeadByteEx(codePage, uint8_t(text[offset])) && offset + 1 < text.size()) ? -1 : 0;
}

int32_t CharByteKind(uint8_t byte) { return IsDBCSLeadByteEx(GetACP(), byte) ? -1 : 0; }
