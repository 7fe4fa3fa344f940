#pragma once
// The part's preview picture: a small indexed image of 188 x 141 pixels in the program's
// 256-colour table (the toolbox's Index2Color / Color2Index), the same image as RGB, and a large
// RGB image of 512 pixels on its long side. The part file carries it in the preview block, just
// before the trailer:
//   indexed rows   141 rows, top first; each row's 188 indices packed with PackBits in two
//                  pieces of 94 bytes; no length fields
//   RGB rows       (when the small RGB image exists) int32 1, int32 width, int32 height, then
//                  each row's width x 3 bytes packed with PackBits as one piece
//   PNG image      (when the large image exists too) "PNG0", uint32 N, N bytes of a PNG file
// Numbers are little-endian. RGB pixels are stored blue, green, red (one byte each), rows top to
// bottom with no padding. Readers stop after the RGB rows: the PNG is for outside programs.
//
// Reading checks every row against the block: a damaged block only drops the preview.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/png_codec.h"  // EncodePNG, the one PNG encoder
#include "platform/types.h"

constexpr int32_t kSmallPreviewWidth = 188;
constexpr int32_t kSmallPreviewHeight = 141;
constexpr int32_t kLargePreviewSide = 512;

struct PreviewRGBImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height x 3: blue, green, red

  // Frees the buffer, stores the size and allocates the pixels cleared to black (none when
  // either side is 0 or negative, and the size is then 0 x 0).
  void SetSize(int32_t w, int32_t h);
  bool Empty() const { return pixels.empty(); }
  uint8_t* Pixel(int32_t x, int32_t y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
  }

  // Copies each pixel of an 8-bit indexed area through the colour table (the high byte of each
  // 16-bit component), centred: the area goes to ((image width - area width) / 2, (image height
  // - area height) / 2), or 0 on an axis where that is negative. With resize the image first
  // takes the area's size.
  void FromIndexed(const uint8_t* indices, int32_t rowBytes, int32_t areaWidth,
                   int32_t areaHeight, bool resize);
};

// The open part's preview.
struct PartPreview {
  std::vector<uint8_t> small;  // 188 x 141 palette indices, rows 188 bytes apart
  PreviewRGBImage smallRGB;
  PreviewRGBImage largeRGB;
  int32_t largeWidth = kLargePreviewSide;   // the large port's size (SetLargePreviewSize)
  int32_t largeHeight = kLargePreviewSide;
  bool made = false;  // nothing is written while clear

  PartPreview() : small(size_t(kSmallPreviewWidth) * kSmallPreviewHeight, 0) {}
};
PartPreview& ThePartPreview();

// Size of the large preview for a window of W x H (S on the long side): S x S when either is not
// above 0; for r = H / W below 1 the height is S x r (truncated, at least 1); otherwise the width
// is S / r rounded up to a multiple of 4 (at least 4). The width is always a multiple of 4 so that the rows of the bitmap form
// need no padding.
void LargePreviewSize(int32_t windowWidth, int32_t windowHeight, int32_t side, int32_t* width,
                      int32_t* height);
void SetLargePreviewSize(int32_t windowWidth, int32_t windowHeight, int32_t side = kLargePreviewSide);

// Resamples an RGB picture (blue, green, red; Ws x Hs, rows back to back) into `dst` sized
// Wd x Hd: the picture is fitted keeping its aspect ratio and centred, each source pixel goes
// to the nearest destination pixel, a pixel hit twice becomes the byte-wise average (old + new)
// / 2, and pixels nobody reaches stay black. With `indexed` (rows indexedRowBytes apart, Hd
// rows) each result pixel is also stored as its nearest palette index.
void ResampleIntoPreview(const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                         PreviewRGBImage& dst, int32_t dstWidth, int32_t dstHeight,
                         uint8_t* indexed, int32_t indexedRowBytes);

// Appends the preview block of `preview` to `out`; the number of bytes appended (0 when the
// preview was not made).
size_t BuildPreviewBlock(const PartPreview& preview, std::vector<uint8_t>& out);
// The same for the open part's preview.
size_t WritePartPreview(std::vector<uint8_t>& out);

// Decodes a preview block of `size` bytes: the indexed rows into `dest` (141 rows of 188
// indices, rows rowStride bytes apart, rowStride at least 188) and the small RGB image into
// `smallRGB` (taken from the RGB section, or made from the indexed rows through the colour table
// when the block has none). Returns the size, or 0 for an empty or damaged block; the outputs
// change only on success.
int32_t ReadPartPreview(const uint8_t* block, size_t size, int32_t rowStride, uint8_t* dest,
                        PreviewRGBImage* smallRGB);
// Reads a block into the open part's small images and sets the preview-made flag; the large
// image is emptied (it is not in the block). A damaged block changes nothing.
int32_t LoadPartPreview(const uint8_t* block, size_t size);
// The open dialog's preview of a whole part file in memory: the same outputs as
// ReadPartPreview. A file that is not a readable part or has a damaged preview reads as
// "no preview" (0), without an alert.
int32_t ReadPartFilePreview(const uint8_t* file, size_t len, int32_t rowStride, uint8_t* dest,
                            PreviewRGBImage* smallRGB);

// Makes the small and the large preview of the open part now through the preview source;
// nothing when no part is open or no source is installed.
void MakePartPreview();
// Frees both RGB images and clears the indexed image.
void DisposePartPreview();
// Clears the preview-made flag (closing the part).
void InvalidatePartPreview();

// The large preview as a packed device-independent bitmap in a new handle: a 40-byte header
// (size 40, width, negative height: rows top first, 1 plane, 24 bits, no compression, image
// size) and the rows, blue, green, red, each padded to 4 bytes. Makes the preview first when
// the large image is empty; null when there is still none. The caller owns the handle.
Handle GetPartPreviewBitmap();

// Where the preview comes from: the display fills this at start-up. An empty hook means no
// part, no window and no picture.
struct PartPreviewSource {
  bool (*isPartOpen)() = nullptr;
  // The geometry window's size in pixels.
  void (*windowSize)(int32_t* width, int32_t* height) = nullptr;
  // The picture to preview for a preview of wantWidth x wantHeight: the machine simulation's
  // rendered picture when it holds one, else the geometry window's, drawn for that size.
  // Blue, green, red, rows top first. False when there is none.
  bool (*capture)(int32_t wantWidth, int32_t wantHeight, std::vector<uint8_t>& pixels,
                  int32_t* width, int32_t* height) = nullptr;
  // Around the capture: set the display options for it and put them back.
  void (*beginCapture)() = nullptr;
  void (*endCapture)() = nullptr;
};
void SetPartPreviewSource(const PartPreviewSource& source);
const PartPreviewSource& GetPartPreviewSource();

// Connects the preview to the part file's block sources (document/part_blocks.h): the writer
// appends WritePartPreview, the reader's block goes to LoadPartPreview. Other sources are kept.
void InstallPartPreviewBlocks();
