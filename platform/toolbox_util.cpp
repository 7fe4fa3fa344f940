#include "platform/toolbox_util.h"
#include "platform/toolbox_private.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

// --- PackBits -------------------------------------------------------------------------------

int32_t PackBitsChecked(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t dstCap) {
  int32_t i = 0, out = 0;
  while (i < srcLen) {
    int32_t run = 1;
    while (i + run < srcLen && run < 128 && src[i + run] == src[i]) ++run;
    if (run >= 2) {
      if (dstCap - out < 2) return -1;
      dst[out++] = uint8_t(int8_t(1 - run));
      dst[out++] = src[i];
      i += run;
      continue;
    }
    // A literal ends where a run of three begins: shorter repeats cost as much as literals.
    const int32_t start = i++;
    while (i < srcLen && i - start < 128 &&
           !(i + 2 < srcLen && src[i] == src[i + 1] && src[i] == src[i + 2]))
      ++i;
    const int32_t count = i - start;
    if (dstCap - out < count + 1) return -1;
    dst[out++] = uint8_t(count - 1);
    std::memcpy(dst + out, src + start, size_t(count));
    out += count;
  }
  return out;
}

void PackBits(Ptr* srcPtr, Ptr* dstPtr, int16_t srcBytes) {
  if (srcBytes <= 0) return;
  const int32_t written = PackBitsChecked(reinterpret_cast<const uint8_t*>(*srcPtr), srcBytes,
                                          reinterpret_cast<uint8_t*>(*dstPtr),
                                          PackBitsMaxSize(srcBytes));
  *srcPtr += srcBytes;
  *dstPtr += written;  // never -1: the capacity given is the most the packer can need
}

namespace {

struct UnpackResult {
  int32_t used = 0;
  int32_t produced = 0;
  bool ok = false;
};

UnpackResult Unpack(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t dstLen) {
  UnpackResult r;
  int32_t& s = r.used;
  int32_t& d = r.produced;
  while (d < dstLen) {
    if (s >= srcLen) return r;
    const int8_t n = int8_t(src[s++]);
    if (n == -128) continue;
    if (n >= 0) {
      const int32_t count = n + 1;
      if (srcLen - s < count || dstLen - d < count) return r;
      std::memcpy(dst + d, src + s, size_t(count));
      s += count;
      d += count;
    } else {
      const int32_t count = 1 - n;
      if (s >= srcLen || dstLen - d < count) return r;
      std::memset(dst + d, src[s++], size_t(count));
      d += count;
    }
  }
  r.ok = true;
  return r;
}

}  // namespace

int32_t UnpackBitsChecked(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t dstLen) {
  if (dstLen <= 0) return 0;
  if (!src || !dst || srcLen < 0) return -1;
  const UnpackResult r = Unpack(src, srcLen, dst, dstLen);
  return r.ok ? r.used : -1;
}

void UnpackBits(Ptr* srcPtr, Ptr* dstPtr, int16_t dstBytes) {
  if (dstBytes <= 0) return;
  auto* dst = reinterpret_cast<uint8_t*>(*dstPtr);
  const UnpackResult r =
      Unpack(reinterpret_cast<const uint8_t*>(*srcPtr), 2 * int32_t(dstBytes), dst, dstBytes);
  if (!r.ok) std::memset(dst + r.produced, 0, size_t(dstBytes - r.produced));
  *srcPtr += r.used;
  *dstPtr += dstBytes;
}

// --- Colours --------------------------------------------------------------------------------

namespace {

constexpr std::array<RGBColor, 256> BuildColorTable() {
  constexpr uint16_t cube[6] = {0xFFFF, 0xCCCC, 0x9999, 0x6666, 0x3333, 0x0000};
  constexpr uint16_t ramp[10] = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888,
                                 0x7777, 0x5555, 0x4444, 0x2222, 0x1111};
  std::array<RGBColor, 256> t{};
  int k = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        if (k < 215) t[k++] = {cube[r], cube[g], cube[b]};  // the cube's black goes to 255
  for (uint16_t v : ramp) t[k++] = {v, 0, 0};
  for (uint16_t v : ramp) t[k++] = {0, v, 0};
  for (uint16_t v : ramp) t[k++] = {0, 0, v};
  for (uint16_t v : ramp) t[k++] = {v, v, v};
  t[k] = {0, 0, 0};
  return t;
}

constexpr std::array<RGBColor, 256> kColorTable = BuildColorTable();

}  // namespace

void Index2Color(int32_t index, RGBColor* color) {
  if (!color) return;
  *color = (index >= 0 && index < 256) ? kColorTable[size_t(index)] : RGBColor{0, 0, 0};
}

int32_t Color2Index(const RGBColor* color) {
  if (!color) return 255;
  int32_t best = 0;
  int64_t bestDist = INT64_MAX;
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t dr = int64_t(color->red) - kColorTable[size_t(i)].red;
    const int64_t dg = int64_t(color->green) - kColorTable[size_t(i)].green;
    const int64_t db = int64_t(color->blue) - kColorTable[size_t(i)].blue;
    const int64_t dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return best;
}

// --- Time and bits --------------------------------------------------------------------------

uint32_t TicksFromNanoseconds(int64_t ns) {
  // Whole seconds and the rest apart, so that the product cannot overflow.
  int64_t secs = ns / 1'000'000'000, rest = ns % 1'000'000'000;
  if (rest < 0) {
    --secs;
    rest += 1'000'000'000;
  }
  return uint32_t(uint64_t(secs) * 60u + uint64_t(rest * 60 / 1'000'000'000));
}

namespace {
// While queued mouse input is played (events.h), the clock stands still but for the steps the
// input takes, so that tracking loops see the same times on every run.
std::atomic<bool> gTicksHeld{false};
std::atomic<uint32_t> gHeldTicks{0};
}  // namespace

uint32_t TickCount() {
  if (gTicksHeld.load(std::memory_order_acquire)) return gHeldTicks.load(std::memory_order_acquire);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return TicksFromNanoseconds(ns.count());
}

void HoldTickCount(bool hold) {
  if (hold == gTicksHeld.load(std::memory_order_acquire)) return;
  if (hold) gHeldTicks.store(TickCount(), std::memory_order_release);
  gTicksHeld.store(hold, std::memory_order_release);
}

void AdvanceHeldTicks(uint32_t ticks) {
  if (gTicksHeld.load(std::memory_order_acquire)) gHeldTicks.fetch_add(ticks, std::memory_order_acq_rel);
}

namespace {
std::atomic<int32_t> gBeeps{0};
}  // namespace

void SysBeep(int16_t) { gBeeps.fetch_add(1, std::memory_order_relaxed); }
int32_t GetSysBeepCount() { return gBeeps.load(std::memory_order_relaxed); }

bool BitTst(const void* bytes, int32_t bitNumber) {
  return (static_cast<const uint8_t*>(bytes)[bitNumber >> 3] & (0x80u >> (bitNumber & 7))) != 0;
}

void BitSet(void* bytes, int32_t bitNumber) {
  static_cast<uint8_t*>(bytes)[bitNumber >> 3] |= uint8_t(0x80u >> (bitNumber & 7));
}

void BitClr(void* bytes, int32_t bitNumber) {
  static_cast<uint8_t*>(bytes)[bitNumber >> 3] &= uint8_t(~(0x80u >> (bitNumber & 7)));
}

// --- Counted strings ------------------------------------------------------------------------

char* p2cstr(StringPtr s) {
  if (!s) return nullptr;
  const size_t n = s[0];
  std::memmove(s, s + 1, n);
  s[n] = 0;
  return reinterpret_cast<char*>(s);
}

StringPtr c2pstr(char* s) {
  if (!s) return nullptr;
  const size_t n = strnlen(s, 255);
  std::memmove(s + 1, s, n);
  s[0] = char(n);
  return reinterpret_cast<StringPtr>(s);
}

void p2cstrcpy(char* dst, ConstStr255Param src) {
  if (!dst) return;
  if (!src) {
    dst[0] = 0;
    return;
  }
  const size_t n = src[0];
  std::memmove(dst, src + 1, n);
  dst[n] = 0;
}

StringPtr c2pstrcpy(StringPtr dst, const char* src) {
  if (!dst) return dst;
  const size_t n = src ? strnlen(src, 255) : 0;
  if (n) std::memmove(dst + 1, src, n);
  dst[0] = uint8_t(n);
  return dst;
}

// --- Scripts --------------------------------------------------------------------------------

namespace {

std::atomic<ScriptCode> gFontScript{smRoman};

bool IsLead(ScriptCode script, uint8_t b) {
  switch (script) {
    case smJapanese: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case smTradChinese:
    case smKorean:
    case smSimpChinese: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

bool IsTrail(ScriptCode script, uint8_t b) {
  switch (script) {
    case smJapanese: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case smTradChinese: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    case smKorean: return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    case smSimpChinese: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    default: return false;
  }
}

}  // namespace

ScriptCode FontScript() { return gFontScript.load(std::memory_order_relaxed); }

void SetFontScript(ScriptCode script) { gFontScript.store(script, std::memory_order_relaxed); }

int16_t CharacterByteType(const char* textBuf, int16_t textOffset, ScriptCode script) {
  if (!textBuf || textOffset < 0) return smSingleByte;
  if (script < 0) script = FontScript();
  const auto* t = reinterpret_cast<const uint8_t*>(textBuf);
  auto pairAt = [&](int32_t i) { return IsLead(script, t[i]) && IsTrail(script, t[i + 1]); };
  int32_t i = 0;
  while (i < textOffset) {
    if (pairAt(i)) {
      if (i + 1 == textOffset) return smLastByte;
      i += 2;
    } else {
      ++i;
    }
  }
  return pairAt(i) ? smFirstByte : smSingleByte;
}

// --- Environment ----------------------------------------------------------------------------
namespace {
int16_t gReportedSystemVersion = 0x0710;
}

SysEnvRec gSysEnvRec{};

void SetSysEnvironsVersion(int16_t version) { gReportedSystemVersion = version; }

OSErr SysEnvirons(int16_t versionRequested, SysEnvRec* theWorld) {
  if (!theWorld) return envNotPresent;
  if (versionRequested <= 0) return envBadVers;
  if (versionRequested > 2) return envVersTooBig;
  SysEnvRec r{};
  r.environsVersion = versionRequested;
  r.machineType = 0;
  r.systemVersion = gReportedSystemVersion;
  r.processor = 0;
  r.hasFPU = true;
  r.hasColorQD = true;
  r.keyBoardType = 0;
  r.atDrvrVersNum = 0;
  r.sysVRefNum = 0;
  *theWorld = r;
  return noErr;
}

// --- String comparison ----------------------------------------------------------------------

namespace {

// Windows-1252 letters to their lower-case partners.
uint8_t FoldCase(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
  }
}

// Windows-1252 accented letters to their plain letters (case kept); others unchanged.
uint8_t StripMark(uint8_t c) {
  // 0xC0..0xDF and 0xE0..0xFF; letters without a plain partner map to themselves.
  static constexpr uint8_t kUpper[32] = {
      'A', 'A', 'A', 'A', 'A', 'A', 0xC6, 'C',
      'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
      0xD0, 'N', 'O', 'O', 'O', 'O', 'O', 0xD7,
      'O', 'U', 'U', 'U', 'U', 'Y', 0xDE, 0xDF};
  static constexpr uint8_t kLower[32] = {
      'a', 'a', 'a', 'a', 'a', 'a', 0xE6, 'c',
      'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
      0xF0, 'n', 'o', 'o', 'o', 'o', 'o', 0xF7,
      'o', 'u', 'u', 'u', 'u', 'y', 0xFE, 'y'};
  if (c >= 0xC0 && c <= 0xDF) return kUpper[c - 0xC0];
  if (c >= 0xE0) return kLower[c - 0xE0];
  switch (c) {
    case 0x8A: return 'S';
    case 0x9A: return 's';
    case 0x8E: return 'Z';
    case 0x9E: return 'z';
    case 0x9F: return 'Y';
    default: return c;
  }
}

}  // namespace

bool EqualString(ConstStr255Param str1, ConstStr255Param str2, bool caseSensitive, bool diacSensitive) {
  static constexpr unsigned char kEmpty[1] = {0};
  if (!str1) str1 = kEmpty;
  if (!str2) str2 = kEmpty;
  if (str1[0] != str2[0]) return false;
  for (int i = 1; i <= str1[0]; ++i) {
    uint8_t a = str1[i], b = str2[i];
    if (!diacSensitive) {
      a = StripMark(a);
      b = StripMark(b);
    }
    if (!caseSensitive) {
      a = FoldCase(a);
      b = FoldCase(b);
    }
    if (a != b) return false;
  }
  return true;
}
