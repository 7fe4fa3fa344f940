/*
 * Carries the program's own version information and reads the same kind of block out of other
 * files. At compile time the build's version texts are laid into a byte array; ProgramVersionInfo
 * parses that array once, and ReadFileVersionInfo maps a file and hands its bytes to the same
 * parser. ParseVersionInfo hunts for the marker and lets ParseBlockAt decide whether a whole block
 * stands there. The text calls then look a value up by translation pair, shorten it and copy it
 * into the caller's buffer, cut to its size.
 */
#include "services/version.h"

#include "platform/memory.h"
#include "services/res_access.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifndef KV_PRODUCT_VERSION
#error "KV_PRODUCT_VERSION comes from the build"
#endif

const char* KvProductVersion() { return KV_PRODUCT_VERSION; }
const char* KvFileVersion() { return KV_FILE_VERSION; }

// Each output may be null, so a caller can ask for just the numbers it wants.
void KvVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch) {
  if (major) *major = KV_VERSION_MAJOR;
  if (minor) *minor = KV_VERSION_MINOR;
  if (patch) *patch = KV_VERSION_PATCH;
}

namespace {

constexpr char kMarker[8] = {'K', 'v', 'V', 'e', 'r', 'I', 'n', 'f'};
// Marker plus the 16-bit size, 10 bytes; the counts and texts follow from there.
constexpr size_t kHeaderSize = sizeof kMarker + 2;

// The program's own block, laid out at compile time so that the executable file carries it.
constexpr std::string_view kProgramValues[][2] = {
    {"\\StringFileInfo\\040904b0\\ProductVersion", KV_PRODUCT_VERSION},
    {"\\StringFileInfo\\040904b0\\FileVersion", KV_FILE_VERSION},
    {"\\StringFileInfo\\040904b0\\ProductName", "Korvanex"},
};

constexpr size_t ProgramBlockSize() {
  // Header, translation count, one pair and value count, then each name and value with its closing
  // zero. MakeProgramBlock has to write exactly this many bytes, or the parser would find the
  // block's end in the wrong place.
  size_t n = kHeaderSize + 2 + 4 + 2;
  for (const auto& v : kProgramValues) n += v[0].size() + 1 + v[1].size() + 1;
  return n;
}

constexpr auto MakeProgramBlock() {
  std::array<unsigned char, ProgramBlockSize()> a{};
  size_t p = 0;
  auto u16 = [&](size_t v) {
    a[p++] = static_cast<unsigned char>(v & 0xFF);
    a[p++] = static_cast<unsigned char>((v >> 8) & 0xFF);
  };
  auto text = [&](std::string_view s) {
    for (char c : s) a[p++] = static_cast<unsigned char>(c);
    a[p++] = 0;
  };
  for (char c : kMarker) a[p++] = static_cast<unsigned char>(c);
  u16(ProgramBlockSize());
  u16(1);
  u16(0x0409);  // US English
  u16(0x04B0);  // Unicode
  u16(std::size(kProgramValues));
  for (const auto& v : kProgramValues) {
    text(v[0]);
    text(v[1]);
  }
  return a;
}

// The size field has 16 bits, so a larger block would be written with a truncated size and refused
// by ParseBlockAt.
static_assert(ProgramBlockSize() <= 0xFFFF);
constexpr auto kProgramBlock = MakeProgramBlock();

uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Reads one block starting at the marker; false when it is not whole and consistent.
bool ParseBlockAt(const unsigned char* p, size_t avail, VersionInfo* info) {
  // The smallest block is 14 bytes: the header and two counts of zero.
  if (avail < kHeaderSize + 4) return false;
  const size_t size = ReadU16(p + sizeof kMarker);
  if (size < kHeaderSize + 4 || size > avail) return false;
  const unsigned char* end = p + size;
  const unsigned char* q = p + kHeaderSize;
  // Filled aside and moved to the caller only at the end, so a block that breaks off leaves *info
  // as it was.
  VersionInfo out;
  const size_t t = ReadU16(q);
  q += 2;
  // Room for all pairs, 4 bytes each, and for the value count behind them, checked before any of
  // it is read. With t = 2 at least 10 bytes must be left.
  if (size_t(end - q) < t * 4 + 2) return false;
  for (size_t i = 0; i < t; ++i, q += 4) out.translations.push_back({ReadU16(q), ReadU16(q + 2)});
  const size_t v = ReadU16(q);
  q += 2;
  for (size_t i = 0; i < v; ++i) {
    std::string parts[2];
    for (std::string& s : parts) {
      const void* z = std::memchr(q, 0, size_t(end - q));
      if (!z) return false;
      const auto* zp = static_cast<const unsigned char*>(z);
      s.assign(reinterpret_cast<const char*>(q), size_t(zp - q));
      q = zp + 1;
    }
    out.values.emplace_back(std::move(parts[0]), std::move(parts[1]));
  }
  // The texts must end exactly at the stated size; bytes left over mean that this was no block or
  // a damaged one.
  if (q != end) return false;
  *info = std::move(out);
  return true;
}

void CopyText(char* dst, size_t dstSize, const char* src) {
  if (!dst || dstSize == 0) return;
  std::snprintf(dst, dstSize, "%s", src ? src : "");
}

bool FirstValue(const VersionInfo& info, const char* valueName, char* dst, size_t dstSize) {
  CopyText(dst, dstSize, "");
  for (const VersionTranslation& t : info.translations) {
    char name[64];
    // The pair is printed as eight lower-case hex digits, so (0x0409, 0x04B0) asks for "040904b0";
    // names are compared exactly, and upper-case digits in a block would not be found.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\%s", t.language, t.codePage,
                  valueName);
    if (const std::string* v = QueryVersionValue(info, name)) {
      std::string shortened = *v;  // shortened whole, then cut to the room there is
      ShortenVersionText(shortened.data());
      CopyText(dst, dstSize, shortened.c_str());
      return true;
    }
  }
  return false;
}

bool FileValue(const char* file, const char* valueName, char* dst, size_t dstSize) {
  VersionInfo info;
  if (!ReadFileVersionInfo(file, &info)) {
    CopyText(dst, dstSize, "");
    return false;
  }
  return FirstValue(info, valueName, dst, dstSize);
}

}  // namespace

std::string BuildVersionInfoBlock(const VersionInfo& info) {
  std::string b(kMarker, sizeof kMarker);
  auto u16 = [&b](size_t v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
  };
  if (info.translations.size() > 0xFFFF || info.values.size() > 0xFFFF) return {};
  u16(0);  // size, filled in below
  u16(info.translations.size());
  for (const VersionTranslation& t : info.translations) {
    u16(t.language);
    u16(t.codePage);
  }
  u16(info.values.size());
  for (const auto& [name, value] : info.values) {
    // A zero byte inside would end the text early and break the layout.
    if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) return {};
    b += name;
    b += '\0';
    b += value;
    b += '\0';
  }
  // The size is known only now, so it is checked and patched into the two bytes after the marker,
  // low byte first.
  if (b.size() > 0xFFFF) return {};
  b[sizeof kMarker] = char(b.size() & 0xFF);
  b[sizeof kMarker + 1] = char((b.size() >> 8) & 0xFF);
  return b;
}

bool ParseVersionInfo(const void* data, size_t size, VersionInfo* info) {
  if (!data || !info) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  const unsigned char* end = p + size;
  while (size_t(end - p) >= sizeof kMarker) {
    const void* hit = memmem(p, size_t(end - p), kMarker, sizeof kMarker);
    if (!hit) return false;
    const auto* h = static_cast<const unsigned char*>(hit);
    if (ParseBlockAt(h, size_t(end - h), info)) return true;
    p = h + 1;  // the marker bytes also occur where no block is: keep looking
  }
  return false;
}

bool ReadFileVersionInfo(const char* path, VersionInfo* info) {
  if (!path || !info) return false;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool found = false;
  // Only a regular file with content is mapped: mmap refuses a length of 0.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      found = ParseVersionInfo(map, size_t(st.st_size), info);
      munmap(map, size_t(st.st_size));
    }
  }
  close(fd);
  return found;
}

const std::string* QueryVersionValue(const VersionInfo& info, const std::string& name) {
  for (const auto& [n, v] : info.values) {
    if (n == name) return &v;
  }
  return nullptr;
}

const VersionInfo& ProgramVersionInfo() {
  // Parsed on the first call and kept, so the reference stays good for the rest of the run.
  static const VersionInfo info = [] {
    VersionInfo i;
    ParseVersionInfo(kProgramBlock.data(), kProgramBlock.size(), &i);
    return i;
  }();
  return info;
}

void ShortenVersionText(char* text) {
  if (!text) return;
  constexpr size_t kPartMax = 64;
  std::string parts[4];
  int n = 0;
  const char* p = text;
  while (*p && n < 4) {
    // Cuts at commas and dots alike and drops one leading blank of a part: "6, 0, 12" gives "6",
    // "0" and "12". A fifth part and all after it are ignored.
    const size_t len = std::strcspn(p, ",.");
    if (len > 0) {  // separators in a row give no empty part
      std::string part(p, len);
      if (part[0] == ' ') part.erase(0, 1);
      if (part.size() > kPartMax) part.resize(kPartMax);
      parts[n++] = std::move(part);
    }
    p += len;
    if (*p) ++p;
  }
  std::string out;
  if (n == 4 && parts[3] != "0") out = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
  else if (n >= 3 && parts[2] != "0") out = parts[0] + "." + parts[1] + "." + parts[2];
  else if (n >= 2) out = parts[0] + "." + parts[1];
  else out = parts[0];
  // Never longer than the text: separators stay one character and blanks only go.
  std::memcpy(text, out.c_str(), out.size() + 1);
}

bool GetFileProductVersion(const char* file, char* dst, size_t dstSize) {
  return FileValue(file, "ProductVersion", dst, dstSize);
}

bool GetFileVersionText(const char* file, char* dst, size_t dstSize) {
  return FileValue(file, "FileVersion", dst, dstSize);
}

bool GetProductVersionText(char* dst, size_t dstSize) {
  return FirstValue(ProgramVersionInfo(), "ProductVersion", dst, dstSize);
}

void GetVersionText(char* dst, int16_t form, size_t dstSize) {
  if (!dst || dstSize == 0) return;
  dst[0] = 0;
  // With a product version of "6.0.0" the shortened text is "6.0", and the result reads "6.0 64
  // Bit".
  if (form == 0) {
    char v[kVersionTextSize];
    GetProductVersionText(v, sizeof v);
    std::snprintf(dst, dstSize, "%s 64 Bit", v);
  } else if (form == 1) {
    // Quietly: a run without the exchange file simply has no exchange version.
    Handle h = nullptr;
    if (refnums.exchangeRefNum < 1 ||
        GetResFromFile(refnums.exchangeRefNum, FourCC("vers"), 1, true, &h) != noErr || !h ||
        !*h) {
      return;
    }
    // A counted string at byte 12: the length byte, then the text.
    const Size size = GetHandleSize(h);
    if (size < 13) return;
    const size_t len = uint8_t((*h)[12]);
    // The length byte comes from the record, so it is held against the record's real size: a text
    // of 5 needs 18 bytes.
    if (size_t(size) < 13 + len) return;
    // One byte is kept for the closing zero; a longer text is cut.
    const size_t n = len < dstSize ? len : dstSize - 1;
    std::memcpy(dst, *h + 13, n);
    dst[n] = 0;
  }
}
