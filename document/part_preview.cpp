/*
 * Makes, saves and restores the preview pictures of the open part, kept in one shared gPreview: a
 * small indexed image, its RGB twin and an optional large RGB image. MakePartPreview captures
 * pictures through the callbacks in gSource and resamples them into gPreview, BuildPreviewBlock
 * packs them for the part file, and LoadPartPreview unpacks the small ones again. The made flag
 * decides whether a save writes a block at all. InstallPartPreviewBlocks has to run before the
 * part file code can reach the writer and reader here.
 */
#include "document/part_preview.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "document/part_blocks.h"
#include "document/part_file.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/toolbox_util.h"
#include "services/log.h"

namespace {

constexpr int32_t kPieceWidth = kSmallPreviewWidth / 2;  // each indexed row is packed in two
constexpr size_t kSmallPixels = size_t(kSmallPreviewWidth) * kSmallPreviewHeight;
// The widest or highest RGB section a reader takes: far above any preview this program makes.
constexpr int32_t kMaxReadSide = 8192;
// A PackBits byte pair unpacks to at most 128 bytes.
constexpr uint64_t kMaxUnpackRatio = 64;

PartPreview gPreview;
PartPreviewSource gSource;

// Numbers in the block are stored lowest byte first, so 1 becomes 01 00 00 00; Get32 is the
// inverse.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Appends the PackBits form of len bytes.
void AppendPacked(std::vector<uint8_t>& out, const uint8_t* src, int32_t len) {
  // Grows the vector to the worst case, packs straight into it and trims it to the real length. A
  // failed pack gives a negative count, which leaves the vector at its old length.
  const size_t at = out.size();
  out.resize(at + size_t(PackBitsMaxSize(len)));
  const int32_t n = PackBitsChecked(src, len, out.data() + at, PackBitsMaxSize(len));
  out.resize(at + size_t(std::max(n, 0)));
}

// Unpacks exactly len bytes from block[*pos, size); advances *pos. False when the block ends
// first or a run overshoots the row.
bool UnpackRow(const uint8_t* block, size_t size, size_t* pos, uint8_t* dst, int32_t len) {
  // Needs *pos to be no greater than size, or the subtraction wraps. On failure *pos stays where
  // it was.
  const size_t left = size - *pos;
  const int32_t avail = int32_t(std::min<size_t>(left, size_t(INT32_MAX)));
  const int32_t used = UnpackBitsChecked(block + *pos, avail, dst, len);
  if (used < 0) return false;
  *pos += size_t(used);
  return true;
}

// Takes bytes in blue, green, red order and scales them to the 16-bit range of RGBColor: 255
// becomes 65280.
uint8_t NearestIndex(const uint8_t* bgr) {
  const RGBColor c{uint16_t(bgr[2] * 256), uint16_t(bgr[1] * 256), uint16_t(bgr[0] * 256)};
  return uint8_t(Color2Index(&c));
}

bool ValidPicture(const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
  // Divides instead of multiplying, so huge sides cannot overflow: 300 bytes at width 10 hold 10
  // rows, and a height up to 10 passes. Surplus bytes are accepted.
  return w > 0 && h > 0 && pixels.size() / 3 / size_t(w) >= size_t(h);
}

}  // namespace

// ---- Images ----

void PreviewRGBImage::SetSize(int32_t w, int32_t h) {
  // The old pixels are let go before the new ones are allocated. A size of zero or less leaves an
  // empty image, which is how other code here discards a picture; any other size starts out black.
  pixels.clear();
  pixels.shrink_to_fit();
  if (w <= 0 || h <= 0) {
    width = height = 0;
    return;
  }
  width = w;
  height = h;
  pixels.assign(size_t(w) * size_t(h) * 3, 0);
}

void PreviewRGBImage::FromIndexed(const uint8_t* indices, int32_t rowBytes, int32_t areaWidth,
                                  int32_t areaHeight, bool resize) {
  if (resize) SetSize(areaWidth, areaHeight);
  if (!indices || Empty() || areaWidth <= 0 || areaHeight <= 0) return;
  // Centres the area in the image. In an image 100 wide, an area of 60 starts at column 20; one of
  // 140 starts at 0 and is cut to 100 columns. Pixels outside the area keep their values.
  const int32_t ox = std::max(0, (width - areaWidth) / 2);
  const int32_t oy = std::max(0, (height - areaHeight) / 2);
  const int32_t w = std::min(areaWidth, width - ox);
  const int32_t h = std::min(areaHeight, height - oy);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      RGBColor c{};
      Index2Color(indices[size_t(y) * size_t(rowBytes) + size_t(x)], &c);
      uint8_t* p = Pixel(ox + x, oy + y);
      // Index2Color gives 16-bit components; their high bytes are stored in blue, green, red
      // order.
      p[0] = uint8_t(c.blue >> 8);
      p[1] = uint8_t(c.green >> 8);
      p[2] = uint8_t(c.red >> 8);
    }
  }
}

PartPreview& ThePartPreview() { return gPreview; }

// ---- Sizes and resampling ----

void LargePreviewSize(int32_t windowWidth, int32_t windowHeight, int32_t side, int32_t* width,
                      int32_t* height) {
  // Without a window size the picture is a square. A wide window keeps the full width: 800 by 600
  // with side 400 gives 400 by 300. A tall one keeps the height: 500 by 1000 with side 250 needs
  // 125 columns, which is 1000 eighths, rounded up to 1024, so 128 by 250.
  int32_t w = side, h = side;
  if (windowWidth > 0 && windowHeight > 0) {
    const double r = double(windowHeight) / double(windowWidth);
    // A sliver of a window still gets a picture: at least one row, at least four columns.
    if (r < 1) {
      h = std::max(1, int32_t(side * r));
    } else {
      // Rounded up to a multiple of 4: eighths of a pixel, up to the next 32.
      w = std::max(4, ((31 + int32_t(8.0 * side / r)) & ~31) / 8);
    }
  }
  *width = w;
  *height = h;
}

void SetLargePreviewSize(int32_t windowWidth, int32_t windowHeight, int32_t side) {
  int32_t w = 0, h = 0;
  LargePreviewSize(windowWidth, windowHeight, side, &w, &h);
  if (w == gPreview.largeWidth && h == gPreview.largeHeight) return;
  // Only the wanted size is recorded; the large image takes it at the next resampling in
  // MakePartPreview.
  gPreview.largeWidth = w;
  gPreview.largeHeight = h;
}

void ResampleIntoPreview(const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                         PreviewRGBImage& dst, int32_t dstWidth, int32_t dstHeight,
                         uint8_t* indexed, int32_t indexedRowBytes) {
  dst.SetSize(dstWidth, dstHeight);
  if (!src || dst.Empty() || srcWidth <= 0 || srcHeight <= 0) return;
  // Fits the source into the target with its proportions kept and centres it on black. A 400 by
  // 200 source in a 128 by 128 target becomes 128 by 64 from row 32; a 200 by 400 one first comes
  // out 256 high, so it is limited to 128 and becomes 64 wide from column 32.
  const int64_t wd = dstWidth, hd = dstHeight;
  int64_t l = int64_t(srcHeight) * wd / srcWidth;
  int64_t m = wd;
  if (hd < l) {
    l = hd;
    m = int64_t(srcWidth) * hd / srcHeight;
  }
  const int64_t x0 = (wd - m) / 2, y0 = (hd - l) / 2;
  const double sy = double(l) / double(srcHeight), sx = double(m) / double(srcWidth);
  // When shrinking, several source pixels land on one target pixel. The first is copied and each
  // later one averaged with the value so far, so later ones weigh more: 100, 200, 50 gives 150,
  // then 100.
  std::vector<uint8_t> covered(size_t(wd * hd), 0);
  for (int32_t u = 0; u < srcHeight; ++u) {
    const int64_t y = y0 + int64_t(sy * u + 0.5);
    // Rounding can pass the last row: with four rows shrunk to two and no margin, row 3 gives 0.5
    // * 3 + 0.5 = 2, while the last row is 1.
    if (y >= hd) continue;
    for (int32_t i = 0; i < srcWidth; ++i) {
      // A pixel rounded past the right edge is dropped, not wrapped into the next row.
      const int64_t x = int64_t(sx * i + 0.5) + x0;
      if (x >= wd) continue;
      const size_t p = size_t(y * wd + x);
      const uint8_t* s = src + (size_t(u) * size_t(srcWidth) + size_t(i)) * 3;
      uint8_t* d = dst.pixels.data() + p * 3;
      if (covered[p]) {
        for (int k = 0; k < 3; ++k) d[k] = uint8_t((d[k] + s[k]) / 2);
      } else {
        std::memcpy(d, s, 3);
        covered[p] = 1;
      }
    }
  }
  // The indexed copy is made from the finished RGB image, margins included, so the two agree. The
  // buffer must hold indexedRowBytes times dstHeight bytes.
  if (indexed && indexedRowBytes >= dstWidth) {
    for (int32_t y = 0; y < dstHeight; ++y)
      for (int32_t x = 0; x < dstWidth; ++x)
        indexed[size_t(y) * size_t(indexedRowBytes) + size_t(x)] = NearestIndex(dst.Pixel(x, y));
  }
}

// ---- Writing ----

size_t BuildPreviewBlock(const PartPreview& preview, std::vector<uint8_t>& out) {
  // Without a made preview nothing is appended and the result is 0. Otherwise the block holds the
  // packed indexed rows, then optionally the RGB section, and behind that optionally the PNG of
  // the large image.
  if (!preview.made || preview.small.size() < kSmallPixels) return 0;
  const size_t start = out.size();
  // No packed lengths are stored, so ReadPartPreview must unpack in exactly these piece sizes to
  // find where the next piece starts.
  for (int32_t y = 0; y < kSmallPreviewHeight; ++y) {
    const uint8_t* row = preview.small.data() + size_t(y) * kSmallPreviewWidth;
    AppendPacked(out, row, kPieceWidth);
    AppendPacked(out, row + kPieceWidth, kSmallPreviewWidth - kPieceWidth);
  }
  const PreviewRGBImage& small = preview.smallRGB;
  // The bound on the width keeps width * 3 within the 32-bit length that AppendPacked takes.
  if (!small.Empty() && small.width <= INT32_MAX / 3) {
    Put32(out, 1);
    Put32(out, uint32_t(small.width));
    Put32(out, uint32_t(small.height));
    for (int32_t y = 0; y < small.height; ++y) AppendPacked(out, small.Pixel(0, y), small.width * 3);

    const PreviewRGBImage& large = preview.largeRGB;
    if (!large.Empty()) {
      // The encoder is given four bytes a pixel: the three colour bytes are copied and the fourth
      // stays 0.
      std::vector<uint8_t> pixels32(size_t(large.width) * size_t(large.height) * 4, 0);
      for (size_t i = 0, n = size_t(large.width) * size_t(large.height); i < n; ++i)
        std::memcpy(&pixels32[i * 4], &large.pixels[i * 3], 3);
      const std::vector<uint8_t> png = EncodePNG(large.width, large.height, pixels32.data());
      // A failed encoding only leaves out the large image; the block stays readable, since the
      // reader does not look past the RGB rows.
      if (!png.empty() && png.size() <= UINT32_MAX) {
        out.insert(out.end(), {'P', 'N', 'G', '0'});
        Put32(out, uint32_t(png.size()));
        out.insert(out.end(), png.begin(), png.end());
      }
    }
  }
  // Counts only the bytes added, as the vector may already have held other data.
  return out.size() - start;
}

size_t WritePartPreview(std::vector<uint8_t>& out) { return BuildPreviewBlock(gPreview, out); }

// ---- Reading ----

int32_t ReadPartPreview(const uint8_t* block, size_t size, int32_t rowStride, uint8_t* dest,
                        PreviewRGBImage* smallRGB) {
  // The result is the whole block size on success and 0 on refusal. Sizes above INT32_MAX could
  // not be returned as an int32_t.
  if (!block || size == 0 || size > size_t(INT32_MAX)) return 0;
  if (dest && rowStride < kSmallPreviewWidth) return 0;

  // Everything is unpacked into local buffers first, so a block that turns out damaged leaves dest
  // and smallRGB unchanged.
  std::vector<uint8_t> rows(kSmallPixels);
  size_t pos = 0;
  for (int32_t y = 0; y < kSmallPreviewHeight; ++y) {
    uint8_t* row = rows.data() + size_t(y) * kSmallPreviewWidth;
    if (!UnpackRow(block, size, &pos, row, kPieceWidth) ||
        !UnpackRow(block, size, &pos, row + kPieceWidth, kSmallPreviewWidth - kPieceWidth))
      return 0;
  }

  PreviewRGBImage rgb;
  if (pos < size) {
    // The section starts with three 32-bit values; fewer than 12 bytes cannot hold them.
    if (size - pos < 12) return 0;
    // The first value is the section's version (1), not needed to read it.
    const int32_t w = int32_t(Get32(block + pos + 4));
    const int32_t h = int32_t(Get32(block + pos + 8));
    pos += 12;
    // A stored side with its top bit set turns negative and is refused here. The upper limit also
    // keeps w * 3 within 32 bits.
    if (w <= 0 || h <= 0 || w > kMaxReadSide || h > kMaxReadSide) return 0;
    const uint64_t unpacked = uint64_t(w) * uint64_t(h) * 3;
    // Tested before the image is allocated: 8192 by 8192 would need 201,326,592 bytes, so a block
    // with fewer than 3,145,728 bytes left cannot be honest about its size.
    if (unpacked > uint64_t(size - pos) * kMaxUnpackRatio) return 0;
    rgb.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      if (!UnpackRow(block, size, &pos, rgb.Pixel(0, y), w * 3)) return 0;
  } else {
    // A block written before the RGB section existed.
    rgb.FromIndexed(rows.data(), kSmallPreviewWidth, kSmallPreviewWidth, kSmallPreviewHeight,
                    true);
  }

  if (dest)
    for (int32_t y = 0; y < kSmallPreviewHeight; ++y)
      std::memcpy(dest + size_t(y) * size_t(rowStride), rows.data() + size_t(y) * kSmallPreviewWidth,
                  kSmallPreviewWidth);
  if (smallRGB) *smallRGB = std::move(rgb);
  // Reports the whole block as used, including a PNG behind the RGB rows that was not read.
  return int32_t(size);
}

int32_t LoadPartPreview(const uint8_t* block, size_t size) {
  // On failure the preview held so far stays in place, its made flag included.
  const int32_t n =
      ReadPartPreview(block, size, kSmallPreviewWidth, gPreview.small.data(), &gPreview.smallRGB);
  if (n > 0) {
    // The large image is not in the block: one left from another part must not be saved
    // with this one.
    gPreview.largeRGB.SetSize(0, 0);
    gPreview.made = true;
  }
  return n;
}

int32_t ReadPartFilePreview(const uint8_t* file, size_t len, int32_t rowStride, uint8_t* dest,
                            PreviewRGBImage* smallRGB) {
  // Reads the preview of a file image in memory without touching gPreview, so it also serves for
  // files other than the open part.
  if (!file) return 0;
  PartFileLayout layout;
  std::string error;
  if (!ParsePartFile(file, len, layout, &error)) return 0;
  // The offset is compared with len first, so the subtraction cannot wrap, and no sum of offset
  // and size is formed that could overflow.
  if (layout.previewSize == 0 || layout.previewOffset > len ||
      len - layout.previewOffset < layout.previewSize)
    return 0;
  return ReadPartPreview(file + layout.previewOffset, layout.previewSize, rowStride, dest,
                         smallRGB);
}

// ---- Making the preview ----

void SetPartPreviewSource(const PartPreviewSource& source) { gSource = source; }
const PartPreviewSource& GetPartPreviewSource() { return gSource; }

void MakePartPreview() {
  // Without an open part or a capture callback, the existing preview stays as it is.
  if (!gSource.isPartOpen || !gSource.isPartOpen() || !gSource.capture) return;
  // There is no return between here and endCapture, so the two callbacks stay paired even when a
  // capture fails.
  if (gSource.beginCapture) gSource.beginCapture();
  std::vector<uint8_t> picture;
  int32_t w = 0, h = 0;
  bool made = false;
  if (gSource.capture(kSmallPreviewWidth, kSmallPreviewHeight, picture, &w, &h) &&
      ValidPicture(picture, w, h)) {
    ResampleIntoPreview(picture.data(), w, h, gPreview.smallRGB, kSmallPreviewWidth,
                        kSmallPreviewHeight, gPreview.small.data(), kSmallPreviewWidth);
    made = true;
  }
  int32_t ww = 0, wh = 0;
  if (gSource.windowSize) gSource.windowSize(&ww, &wh);
  SetLargePreviewSize(ww, wh);
  picture.clear();
  w = h = 0;
  // The large picture is tried only after the small one worked. Whenever it is missing, the old
  // large image is dropped, so that it is not saved beside a newer small one.
  if (made && gSource.capture(gPreview.largeWidth, gPreview.largeHeight, picture, &w, &h) &&
      ValidPicture(picture, w, h)) {
    ResampleIntoPreview(picture.data(), w, h, gPreview.largeRGB, gPreview.largeWidth,
                        gPreview.largeHeight, nullptr, 0);
  } else {
    gPreview.largeRGB.SetSize(0, 0);
  }
  if (gSource.endCapture) gSource.endCapture();
  // The flag is only raised here; a failed capture does not clear one set earlier.
  if (made) gPreview.made = true;
}

void DisposePartPreview() {
  gPreview.smallRGB.SetSize(0, 0);
  gPreview.largeRGB.SetSize(0, 0);
  std::fill(gPreview.small.begin(), gPreview.small.end(), 0);
}

// The pixels stay, but saves write no preview block until a preview is made or loaded again.
void InvalidatePartPreview() { gPreview.made = false; }

Handle GetPartPreviewBitmap() {
  // Makes the preview on demand. The result is a device-independent bitmap, a 40-byte header
  // followed by the pixel rows, in a new handle that the caller owns; null when there is no large
  // image or no memory.
  if (gPreview.largeRGB.Empty()) MakePartPreview();
  const PreviewRGBImage& img = gPreview.largeRGB;
  if (img.Empty()) return nullptr;
  // Bitmap rows are padded to a multiple of 4 bytes. Width 5 needs 15 bytes: (120 + 31) / 8 is 18,
  // and clearing the low two bits gives 16.
  const uint64_t stride = ((uint64_t(img.width) * 24 + 31) / 8) & ~uint64_t(3);
  const uint64_t imageSize = stride * uint64_t(img.height);
  if (imageSize + 40 > uint64_t(INT32_MAX)) return nullptr;
  // The cleared block supplies the zeros for the row padding and for the header fields not set
  // below.
  Handle h = NewHandleClear(Size(40 + imageSize));
  if (!h) return nullptr;
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, uint32_t(img.width));
  put32(8, uint32_t(-img.height));  // negative: rows top first
  p[12] = 1;                        // planes
  p[14] = 24;                       // bits a pixel
  put32(16, 0);                     // no compression
  put32(20, uint32_t(imageSize));
  for (int32_t y = 0; y < img.height; ++y)
    std::memcpy(p + 40 + uint64_t(y) * stride, img.Pixel(0, y), size_t(img.width) * 3);
  return h;
}

// ---- Part file blocks ----

void InstallPartPreviewBlocks() {
  // Starts from the sources already installed, so that only the two preview entries change. Both
  // wrappers drop the returned size, so the caller does not learn of a refused preview block.
  PartBlockSources sources = GetPartBlockSources();
  sources.writePartPreview = [](std::vector<uint8_t>& out) { WritePartPreview(out); };
  sources.readPartPreview = [](const uint8_t* data, size_t len) { LoadPartPreview(data, len); };
  SetPartBlockSources(sources);
}
