/*
 * Converts between bitmap bytes and an image held as 0x00RRGGBB pixels, top row first. DecodeBmp
 * checks sizes and offsets in the order in which later reads depend on them, then unpacks row by
 * row. DecodeBitmapResource passes BMP files on to it and reads a plain big-endian block itself.
 * Writing goes through EncodeBmp24, whose empty result means an unusable image. Failures return
 * false, with a text when the caller gave a string for it.
 */
#include "platform/bmp_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Images wider or taller than this are refused: no picture of the program comes near it, and a
// damaged header must not make the reader allocate gigabytes.
constexpr int32_t kMaxSide = 32768;
// The side limit alone would let through 32768 * 32768 pixels, 4 GiB at four bytes each; this one
// stops at 256 MiB.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

// One channel of a bit-field pixel scaled to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask) {
  // Without this return the search below for the lowest set bit would find none and not stop
  // properly.
  if (mask == 0) return 0;
  // For the mask 0x7C00 the shift is 10, leaving 0x1F with 5 bits.
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const uint32_t m = mask >> shift;
  int bits = 0;
  while ((m >> bits) & 1u) ++bits;
  const uint32_t v = (value & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  const uint32_t max = (1u << bits) - 1;
  // Adding half of max rounds to the nearest: of 5 bits, 31 gives 255 and 16 gives (4080 + 15) /
  // 31 = 132.
  return (v * 255 + max / 2) / max;
}

}  // namespace

bool DecodeBmp(const uint8_t* bytes, size_t size, BmpImage* out, std::string* error) {
  if (!bytes || size < kBmpFileHeaderSize + kBmpInfoHeaderSize) return Fail(error, "shorter than a BMP header");
  if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(error, "no BMP signature");
  // A file size larger than the bytes held is a cut file; 0 is what some writers leave there.
  const uint32_t fileSize = U32(bytes + 2);
  // A smaller file size passes, so bytes after the image do no harm.
  if (fileSize != 0 && fileSize > size) return Fail(error, "file size past the end of the bytes");
  const uint32_t bitsOffset = U32(bytes + 10);
  const uint8_t* info = bytes + kBmpFileHeaderSize;
  const uint32_t infoSize = U32(info);
  // The size was checked above, so the subtraction cannot wrap.
  if (infoSize < kBmpInfoHeaderSize || infoSize > size - kBmpFileHeaderSize)
    return Fail(error, "information header past the end of the file");
  const int32_t width = int32_t(U32(info + 4));
  const int32_t rawHeight = int32_t(U32(info + 8));
  const uint16_t planes = U16(info + 12);
  const uint16_t bpp = U16(info + 14);
  const uint32_t compression = U32(info + 16);
  uint32_t colours = U32(info + 32);
  if (planes != 1) return Fail(error, "plane count is not 1");
  // This value has no positive counterpart in 32 bits, so it must go before the negation below.
  if (rawHeight == INT32_MIN) return Fail(error, "bad height");
  // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      uint64_t(width) * uint64_t(height) > kMaxPixels)
    return Fail(error, "bad image size");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(error, "unsupported bits per pixel");
  const bool bitFields = compression == 3;
  if (compression != 0 && !(bitFields && (bpp == 16 || bpp == 32)))
    return Fail(error, "compressed BMP images are not read");

  // Masks: after a 40-byte header for bit fields, inside a larger one otherwise.
  uint32_t rMask = 0, gMask = 0, bMask = 0;
  size_t tableStart = kBmpFileHeaderSize + infoSize;
  if (bitFields) {
    if (infoSize == kBmpInfoHeaderSize) {
      if (size < tableStart + 12) return Fail(error, "bit-field masks past the end of the file");
      rMask = U32(bytes + tableStart);
      gMask = U32(bytes + tableStart + 4);
      bMask = U32(bytes + tableStart + 8);
      tableStart += 12;
    } else {
      // The 40 bytes of the basic header and three masks of 4 bytes make 52.
      if (infoSize < 52) return Fail(error, "bit-field masks missing");
      rMask = U32(info + 40);
      gMask = U32(info + 44);
      bMask = U32(info + 48);
    }
  } else if (bpp == 16) {
    // Plain 16-bit pixels hold 5 bits per channel with the top bit unused, so 0x7FFF is white.
    rMask = 0x7C00;
    gMask = 0x03E0;
    bMask = 0x001F;
  }

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t most = 1u << bpp;
    // A count of 0 means the full table: 16 entries at 4 bits per pixel.
    if (colours == 0) colours = most;
    if (colours > most) return Fail(error, "colour table larger than the depth allows");
    if (tableStart + size_t(colours) * 4 > size) return Fail(error, "colour table past the end of the file");
    palette.resize(colours);
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* c = bytes + tableStart + size_t(i) * 4;
      // Entries are stored blue, green, red and a fourth byte, which is dropped.
      palette[i] = (uint32_t(c[2]) << 16) | (uint32_t(c[1]) << 8) | c[0];
    }
  }

  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // Testing the whole pixel block here lets the loop below read rows without bounds checks. The
  // offset is compared with size first, so that size - bitsOffset cannot wrap.
  if (bitsOffset < kBmpFileHeaderSize + infoSize || bitsOffset > size ||
      stride * uint64_t(height) > size - bitsOffset)
    return Fail(error, "pixel rows past the end of the file");

  // Decoding goes into a local image, so out keeps its old content when a pixel is refused
  // halfway.
  BmpImage img;
  img.width = width;
  img.height = height;
  img.pixels.resize(size_t(width) * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    // With a height of 3 and the bottom row first, output row 0 comes from stored row 2.
    const uint8_t* row = bytes + bitsOffset + stride * uint64_t(topDown ? y : height - 1 - y);
    uint32_t* dst = img.pixels.data() + size_t(y) * size_t(width);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t px = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const uint32_t bit = uint32_t(x) * bpp;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and
          // takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the same byte shifted by
          // 0.
          const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          // The table may be shorter than the depth allows, so each index needs this test.
          if (index >= palette.size()) return Fail(error, "pixel outside the colour table");
          px = palette[index];
          break;
        }
        case 16: {
          const uint32_t v = U16(row + size_t(x) * 2);
          px = (Channel(v, rMask) << 16) | (Channel(v, gMask) << 8) | Channel(v, bMask);
          break;
        }
        case 24: {
          const uint8_t* p = row + size_t(x) * 3;
          px = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
          break;
        }
        case 32: {
          const uint32_t v = U32(row + size_t(x) * 4);
          px = bitFields ? (Channel(v, rMask) << 16) | (Channel(v, gMask) << 8) | Channel(v, bMask)
                         : (v & 0x00FFFFFFu);
          break;
        }
      }
      dst[x] = px;
    }
  }
  *out = std::move(img);
  return true;
}

bool DecodeBitmapResource(const uint8_t* bytes, size_t size, BmpImage* out, std::string* error) {
  if (!bytes || size < 8) return Fail(error, "shorter than a bitmap's size");
  // A native width of 0x424D.... would be far past the limit, so "BM" always means a file.
  if (bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, size, out, error);
  // This block is big-endian, unlike BMP: width, height, then four bytes per pixel.
  auto word = [bytes](size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
  };
  constexpr uint32_t kMaxNativeSide = 4096;
  const uint32_t w = word(0), h = word(4);
  // These limits also keep the size product below in range: 4096 * 4096 * 4 is 64 MiB. A 2 by 3
  // image must have 8 + 24 = 32 bytes.
  if (w < 1 || h < 1 || w > kMaxNativeSide || h > kMaxNativeSide) return Fail(error, "bad image size");
  // A block shorter or longer than its size names is not one of our bitmaps.
  if (size != 8 + size_t(w) * h * 4) return Fail(error, "pixels do not match the bitmap's size");
  BmpImage img;
  img.width = int32_t(w);
  img.height = int32_t(h);
  img.pixels.resize(size_t(w) * h);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = word(8 + 4 * i) & 0x00FFFFFFu;
  *out = std::move(img);
  return true;
}

std::vector<uint8_t> EncodeBmp24(const BmpImage& image) {
  std::vector<uint8_t> v;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return v;
  const uint32_t stride = ((uint32_t(image.width) * 24 + 31) / 32) * 4;
  const uint32_t bitsSize = stride * uint32_t(image.height);
  const uint32_t offset = uint32_t(kBmpFileHeaderSize + kBmpInfoHeaderSize);
  v.reserve(offset + bitsSize);
  v.push_back('B');
  v.push_back('M');
  Put32(v, offset + bitsSize);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, uint32_t(kBmpInfoHeaderSize));
  Put32(v, uint32_t(image.width));
  // The positive height announces the bottom row first, so the row loop below has to count down.
  Put32(v, uint32_t(image.height));
  Put16(v, 1);
  Put16(v, 24);
  Put32(v, 0);
  Put32(v, bitsSize);
  Put32(v, 2835);  // 72 dots per inch
  Put32(v, 2835);
  Put32(v, 0);
  Put32(v, 0);
  for (int32_t y = image.height - 1; y >= 0; --y) {
    const uint32_t* row = image.pixels.data() + size_t(y) * size_t(image.width);
    for (int32_t x = 0; x < image.width; ++x) {
      v.push_back(uint8_t(row[x]));
      v.push_back(uint8_t(row[x] >> 8));
      v.push_back(uint8_t(row[x] >> 16));
    }
    // A width of 5 fills 15 of 16 bytes and gets one zero; the next row must start on a multiple
    // of 4.
    for (uint32_t pad = uint32_t(image.width) * 3; pad < stride; ++pad) v.push_back(0);
  }
  return v;
}

bool ReadBmpFile(const std::string& path, BmpImage* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot be opened");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(error, "cannot be read");
  // An empty file arrives here with size 0 and fails the header length test.
  return DecodeBmp(bytes.data(), bytes.size(), out, error);
}

bool WriteBmp24File(const std::string& path, const BmpImage& image, std::string* error) {
  const std::vector<uint8_t> bytes = EncodeBmp24(image);
  if (bytes.empty()) return Fail(error, "empty image");
  // The bytes go to a neighbouring file first, so a failed write leaves an earlier file at path as
  // it was.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closed even after a short write, so the handle is not leaked. Buffered bytes may reach the
  // disk only now, so a full disk can show up here first.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // The error text is taken before remove, which can change errno.
    if (error) *error = std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
