#include "platform/offscreen_worlds.h"

#include "platform/toolbox_util.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct Image {
  uint8_t* base = nullptr;
  int32_t stride = 0;
  Rect bounds{};
  int16_t depth = 0;
};

bool ImageOf(CGrafPtr port, Image* out) {
  if (!port) return false;
  PixMapHandle pm = GetPortPixMap(port);
  if (!pm || !*pm || !(**pm).baseAddr) return false;
  out->base = reinterpret_cast<uint8_t*>((**pm).baseAddr);
  out->stride = (**pm).rowBytes & 0x3FFF;
  out->bounds = (**pm).bounds;
  out->depth = (**pm).pixelSize;
  return out->depth == 1 || out->depth == 8 || out->depth == 32;
}

bool Inside(const Image& im, int32_t h, int32_t v) {
  return h >= im.bounds.left && h < im.bounds.right && v >= im.bounds.top && v < im.bounds.bottom;
}

uint8_t* Row(const Image& im, int32_t v) { return im.base + size_t(v - im.bounds.top) * size_t(im.stride); }

RGBColor ReadColour(const Image& im, int32_t h, int32_t v) {
  const int32_t x = h - im.bounds.left;
  RGBColor c{};
  if (im.depth == 32) {
    const uint32_t p = reinterpret_cast<const uint32_t*>(Row(im, v))[x];
    c.red = uint16_t(((p >> 16) & 0xFF) * 0x101);
    c.green = uint16_t(((p >> 8) & 0xFF) * 0x101);
    c.blue = uint16_t((p & 0xFF) * 0x101);
  } else if (im.depth == 8) {
    Index2Color(Row(im, v)[x], &c);
  } else {
    Index2Color((Row(im, v)[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0, &c);
  }
  return c;
}

void WriteIndex(const Image& im, int32_t h, int32_t v, const RGBColor& c) {
  const int32_t x = h - im.bounds.left;
  if (im.depth == 8) {
    Row(im, v)[x] = uint8_t(Color2Index(&c));
  } else {
    // One bit: ink where the colour is darker than mid grey.
    const uint32_t light = (uint32_t(c.red) * 30 + uint32_t(c.green) * 59 + uint32_t(c.blue) * 11) / 100;
    uint8_t& byte = Row(im, v)[x >> 3];
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    byte = light < 0x8000 ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
  }
}

Rect Clip(const Rect& r, const Rect& bounds) {
  Rect c{std::max(r.top, bounds.top), std::max(r.left, bounds.left), std::min(r.bottom, bounds.bottom),
         std::min(r.right, bounds.right)};
  if (c.bottom < c.top) c.bottom = c.top;
  if (c.right < c.left) c.right = c.left;
  return c;
}

bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

}  // namespace

int32_t RowBytesFor(const Rect& r, int16_t pixelSize) {
  const int32_t width = int32_t(r.right) - r.left;
  return ((int32_t(pixelSize) * width + 31) >> 3) & ~3;
}

void CopyOffscreenScaled(CGrafPtr source, CGrafPtr destination, const Rect& srcRect, const Rect& dstRect) {
  Image src, dst;
  if (!ImageOf(source, &src) || !ImageOf(destination, &dst)) return;
  const Rect srcIn = Clip(srcRect, src.bounds), dstIn = Clip(dstRect, dst.bounds);
  if (IsEmpty(srcRect) || IsEmpty(dstRect) || IsEmpty(srcIn) || IsEmpty(dstIn)) return;
  if (dst.depth >= 9) {
    CopyBitsAsIs(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(destination), &srcRect, &dstRect,
                 nullptr);
    return;
  }
  const int32_t h = srcRect.bottom - srcRect.top, w = srcRect.right - srcRect.left;
  const int32_t bigH = dstRect.bottom - dstRect.top, bigW = dstRect.right - dstRect.left;
  const int32_t bufW = dstIn.right - dstIn.left, bufH = dstIn.bottom - dstIn.top;
  RGBColor background{};
  Index2Color(0, &background);
  std::vector<RGBColor> buffer;
  try {
    buffer.assign(size_t(bufW) * size_t(bufH), background);
  } catch (const std::bad_alloc&) {
    return;  // nothing copied without the buffer
  }
  for (int32_t v = srcIn.top; v < srcIn.bottom; ++v) {
    const int32_t i = v - srcRect.top;
    const int32_t row = dstRect.top + int32_t(double(i) * bigH / h + 0.5);
    if (row < dstIn.top || row >= dstIn.bottom) continue;
    for (int32_t hh = srcIn.left; hh < srcIn.right; ++hh) {
      const int32_t j = hh - srcRect.left;
      const int32_t col = dstRect.left + int32_t(double(j) * bigW / w + 0.5);
      if (col < dstIn.left || col >= dstIn.right) continue;
      buffer[size_t(row - dstIn.top) * size_t(bufW) + size_t(col - dstIn.left)] = ReadColour(src, hh, v);
    }
  }
  for (int32_t v = dstIn.top; v < dstIn.bottom; ++v)
    for (int32_t hh = dstIn.left; hh < dstIn.right; ++hh)
      WriteIndex(dst, hh, v, buffer[size_t(v - dstIn.top) * size_t(bufW) + size_t(hh - dstIn.left)]);
}

void MaskFromIndex(CGrafPtr source, CGrafPtr mask, const Rect& srcRect, Point maskOrigin, uint8_t index) {
  Image src, m;
  if (!ImageOf(source, &src) || !ImageOf(mask, &m) || src.depth != 8 || m.depth != 1) return;
  if (IsEmpty(Clip(srcRect, src.bounds))) return;
  for (int32_t v = srcRect.top; v < srcRect.bottom; ++v) {
    const int32_t mv = maskOrigin.v + (v - srcRect.top);
    for (int32_t hh = srcRect.left; hh < srcRect.right; ++hh) {
      const int32_t mh = maskOrigin.h + (hh - srcRect.left);
      if (!Inside(src, hh, v) || !Inside(m, mh, mv)) continue;
      const bool same = Row(src, v)[hh - src.bounds.left] == index;
      const int32_t x = mh - m.bounds.left;
      uint8_t& byte = Row(m, mv)[x >> 3];
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      byte = same ? uint8_t(byte & ~bit) : uint8_t(byte | bit);
    }
  }
}
