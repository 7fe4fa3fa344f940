// The highlight's pattern and texture files: uncompressed BMP images (1, 4, 8, 24 or 32 bits a
// pixel), read whole and checked against their own sizes before a pixel is taken.
#include "display/opengl/pre_select.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>

namespace {

// The bytes are put together by shifts, lowest first, so neither the host's byte order nor an odd
// offset matters. There is no bounds check: the caller must know that at + 3 is inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Appends to the buffer in 4096-byte chunks. Reading stops once 64 MiB is passed, and the same
// limit tested after the loop turns that early stop into a failure.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    out->insert(out->end(), chunk, chunk + n);
    if (out->size() > (64u << 20)) break;  // no highlight image is this large
  }
  const bool ok = !std::ferror(f) && out->size() <= (64u << 20);
  std::fclose(f);
  return ok;
}

const Pattern kStandardGrey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};


}  // namespace

bool ReadBmpImage(const std::string& path, std::vector<uint8_t>* rgba, int32_t* width, int32_t* height) {
  std::vector<uint8_t> b;
  // 54 bytes are the 14-byte file header and the smallest 40-byte image header, which covers the
  // fixed fields read below, the last of them at 46 to 49.
  if (!rgba || !ReadFile(path, &b) || b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offset = U32(b, 10), header = U32(b, 14);
  if (header < 40 || size_t(14) + header > b.size()) return false;
  const int32_t w = int32_t(U32(b, 18)), hRaw = int32_t(U32(b, 22));
  const uint16_t planes = U16(b, 26), bpp = U16(b, 28);
  const uint32_t compression = U32(b, 30);
  // INT32_MIN has no positive counterpart, so it is refused before std::abs sees it.
  if (planes != 1 || w <= 0 || hRaw == 0 || hRaw == INT32_MIN || w > 8192 || std::abs(hRaw) > 8192) return false;
  if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) return false;
  if (!(compression == 0 || (compression == 3 && bpp == 32))) return false;
  const int32_t h = std::abs(hRaw);
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words,
  // so 32 bytes for 30 of colour.
  const size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
  // The offset is compared first, so the subtraction cannot wrap.
  if (offset > b.size() || stride * size_t(h) > b.size() - offset) return false;
  const size_t palette = 14 + header;
  uint32_t colours = bpp <= 8 ? U32(b, 46) : 0;
  // A zero count stands for the full palette, 16 entries at 4 bits.
  if (bpp <= 8 && colours == 0) colours = 1u << bpp;
  if (bpp <= 8 && (colours > (1u << bpp) || palette + 4 * size_t(colours) > offset)) return false;
  rgba->assign(size_t(w) * size_t(h) * 4, 255);
  for (int32_t row = 0; row < h; ++row) {
    // Rows bottom-up in the result, as GL takes them; the file's are bottom-up unless its height is negative.
    const int32_t fileRow = hRaw > 0 ? row : h - 1 - row;
    const uint8_t* src = b.data() + offset + stride * size_t(fileRow);
    uint8_t* dst = rgba->data() + size_t(row) * size_t(w) * 4;
    for (int32_t x = 0; x < w; ++x, dst += 4) {
      uint8_t r = 0, g = 0, bl = 0;
      if (bpp <= 8) {
        const size_t bit = size_t(x) * bpp;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4 and shift 0,
        // the low half of byte 0.
        const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // This late failure leaves the output partly filled, with width and height untouched.
        if (index >= colours) return false;
        const uint8_t* c = b.data() + palette + 4 * size_t(index);
        bl = c[0], g = c[1], r = c[2];
      } else {
        const uint8_t* c = src + size_t(x) * (bpp / 8);
        bl = c[0], g = c[1], r = c[2];
      }
      dst[0] = r, dst[1] = g, dst[2] = bl;
    }
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

namespace {
struct PatternState {
  bool read = false;
  int32_t reads = 0;
  Pattern pattern = kStandardGrey;
};
PatternState& P() {
  static PatternState p;
  return p;
}
}  // namespace

const Pattern& GetPreSelectPattern() {
  PatternState& p = P();
  if (p.read) return p.pattern;
  // Set before the attempt, so a missing file is not tried again until a reset.
  p.read = true;
  ++p.reads;
  p.pattern = kStandardGrey;
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  const std::string path = PreSelectFilePath(false);
  if (ReadBmpImage(path, &rgba, &w, &h) && w >= 8 && h >= 8) {
    // The image's top 8 rows and left 8 columns; a pixel darker than mid-grey is a 1 bit.
    for (int32_t y = 0; y < 8; ++y) {
      uint8_t bits = 0;
      // The decoded rows run bottom-up, so the top row is h - 1.
      const uint8_t* row = rgba.data() + size_t(h - 1 - y) * size_t(w) * 4;
      for (int32_t x = 0; x < 8; ++x) {
        const uint8_t* c = row + size_t(x) * 4;
        // The weights add up to 1000: grey 127 gives 127000 and a 1 bit, grey 128 gives 128000 and
        // a 0.
        if (c[0] * 299 + c[1] * 587 + c[2] * 114 < 128 * 1000) bits |= uint8_t(0x80 >> x);
      }
      p.pattern.pat[y] = bits;
    }
  }
  return p.pattern;
}

int32_t PreSelectPatternReads() { return P().reads; }
void ResetPreSelectPattern() { P() = PatternState{}; }

bool LoadPreSelectTexture(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height) {
  return ReadBmpImage(PreSelectFilePath(true), rgba, width, height);
}
