#pragma once
// Shared insides of the drawing core (quickdraw.cpp, regions.cpp, pictures.cpp): the decoded form of
// regions and the view of a pixel map that drawing works on. Not for callers outside the core.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

namespace qdi {

// One band of a region: rows [top, bottom) with the spans xs = {l0, r0, l1, r1, ...}, sorted,
// disjoint and never touching. Coordinates are held in 32 bits so that offsets and insets never
// wrap; they are pinned to 16 bits when a region record is written.
struct Band {
  int32_t top;
  int32_t bottom;
  std::vector<int32_t> xs;
};
using RgnData = std::vector<Band>;  // canonical: sorted, no empty band, no mergeable neighbours

enum class RgnOp { Union, Sect, Diff, Xor };

constexpr int32_t kWideOpen = 32767;

RgnData Decode(RgnHandle rgn);
void Encode(const RgnData& data, RgnHandle rgn);  // QDError memFullErr (and an empty region) on failure
RgnData FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
RgnData FromRect(const Rect& r);
RgnData Combine(const RgnData& a, const RgnData& b, RgnOp op);
RgnData Offset(const RgnData& a, int32_t dh, int32_t dv);
RgnData Inset(const RgnData& a, int32_t dh, int32_t dv);
// Rows of unordered, possibly overlapping spans (pairs l, r) starting at row `top`.
RgnData FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows);
RgnData Oval(const Rect& r);
// Row k (0 at r.top) of Oval(r): the pixels [*left, *right), empty when *right <= *left.
void OvalRow(const Rect& r, int32_t k, int32_t* left, int32_t* right);
RgnData RoundRect(const Rect& r, int32_t ovalWidth, int32_t ovalHeight);
void BoundingBox(const RgnData& a, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// Without decoding: true when the region record holds no band (*empty set) or one band of one
// span (its rectangle in *r); false for any other shape, which the caller decodes.
bool RegionAsRect(RgnHandle rgn, bool* empty, Rect* r);

void SetError(OSErr err);

// A pixel map as drawing sees it. x and y below are pixel indexes (0-based), not local coordinates.
struct PixTarget {
  uint8_t* base = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  int16_t depth = 0;
  Rect bounds{};  // local coordinates of the pixel grid
  bool valid() const { return base != nullptr && width > 0 && height > 0; }
};

// Resolves a bit image given to CopyBits: a one-bit BitMap, a PixMap, or a colour port's portBits.
bool ResolveBits(const BitMap* bm, PixTarget* out);
PixTarget TargetOf(const PixMap& pm);

// Pixels as 24-bit 0xRRGGBB values whatever the depth.
uint32_t ReadRGB(const PixTarget& t, int32_t x, int32_t y);
void WriteRGB(const PixTarget& t, int32_t x, int32_t y, uint32_t rgb);
// One pixel of a pattern transfer of the mode's base (patCopy, patOr, patXor, patBic).
void PaintPatternBit(const PixTarget& t, int32_t px, int32_t py, int16_t base, bool bit, uint32_t fg, uint32_t bg);
uint32_t ToRGB24(const RGBColor& c);
RGBColor FromRGB24(uint32_t rgb);
uint32_t PaletteRGB(uint8_t index);
uint8_t NearestIndex(uint32_t rgb);

// Copies with clipping and nearest-neighbour scaling; `clip` is in destination local coordinates
// (null: the destination's bounds only).
void TransferPixels(const PixTarget& src, const PixTarget& dst, const Rect& srcRect,
                    const Rect& dstRect, int16_t mode, const RgnData* clip, bool colorize,
                    uint32_t fg, uint32_t bg, const PixTarget* mask, const Rect* maskRect);

}  // namespace qdi
