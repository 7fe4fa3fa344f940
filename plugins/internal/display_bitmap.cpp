// Bitmaps a module draws over the geometry window: a BMP image in memory (the file's bytes, "BM"
// header first), scaled to a rectangle of the window and copied through an optional BMP mask.
#include "plugins/internal/qvi.h"

#include <cstring>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/internal/qvi_framing.h"
#include "services/port_utils.h"

namespace {

// Limits on what a module may hand in: a larger header claim is a damaged buffer, not a picture.
constexpr uint32_t kMaxBmpBytes = 64u << 20;
constexpr int32_t kMaxSide = 8192;

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> rgb;  // rows top first, 0xRRGGBB
};

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// An uncompressed BMP of 1, 24 or 32 bits per pixel; false for anything else or a header whose
// sizes do not fit the bytes it claims.
bool DecodeBmp(const void* data, Image* out) {
  if (data == nullptr) return false;
  const auto* b = static_cast<const uint8_t*>(data);
  if (b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t fileSize = U32(b + 2);
  if (fileSize < 54 || fileSize > kMaxBmpBytes) return false;
  const uint32_t pixelsAt = U32(b + 10);
  const uint32_t headerSize = U32(b + 14);
  if (headerSize < 40 || 14 + headerSize > fileSize) return false;
  const int32_t width = int32_t(U32(b + 18));
  const int32_t rawHeight = int32_t(U32(b + 22));
  const uint16_t bits = U16(b + 28);
  const uint32_t compression = U32(b + 30);
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || U16(b + 26) != 1) return false;
  if (!(bits == 1 || bits == 24 || bits == 32) || !(compression == 0 || (compression == 3 && bits == 32))) return false;
  const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (pixelsAt < 14 + headerSize || pixelsAt + rowBytes * uint64_t(height) > fileSize) return false;
  uint32_t palette[2] = {0x000000, 0xFFFFFF};
  if (bits == 1) {
    const uint32_t at = 14 + headerSize;
    if (at + 8 > pixelsAt) return false;
    for (int i = 0; i < 2; ++i) palette[i] = U32(b + at + 4 * i) & 0xFFFFFF;
  }
  out->width = width;
  out->height = height;
  out->rgb.assign(size_t(width) * size_t(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = b + pixelsAt + rowBytes * uint64_t(topDown ? y : height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t c = 0;
      if (bits == 1) {
        c = palette[(row[x / 8] >> (7 - x % 8)) & 1];
      } else {
        const uint8_t* p = row + x * (bits / 8);
        c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];  // stored blue, green, red
      }
      out->rgb[size_t(y) * size_t(width) + size_t(x)] = c;
    }
  }
  return true;
}

RGBColor Rgb(uint32_t c) {
  return RGBColor{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257), uint16_t((c & 0xFF) * 257)};
}

// The image scaled to w x h (nearest pixel) into a new off-screen port of that depth; a mask
// port takes dark pixels as black, the ones copied.
CGrafPtr PortOf(const Image& img, int16_t w, int16_t h, bool mask) {
  Rect r{0, 0, h, w};
  CGrafPtr port = NewOffscreenPort(&r, mask ? 1 : 32);
  if (port == nullptr) return nullptr;
  GrafPtr saved = GetQDPort();
  SetPort(GrafPtr(port));
  for (int16_t y = 0; y < h; ++y) {
    for (int16_t x = 0; x < w; ++x) {
      uint32_t c = img.rgb[size_t(y * img.height / h) * size_t(img.width) + size_t(x * img.width / w)];
      if (mask) {
        const uint32_t grey = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11) / 100;
        c = grey < 128 ? 0x000000 : 0xFFFFFF;
      }
      const RGBColor rgb = Rgb(c);
      SetCPixel(x, y, &rgb);
    }
  }
  SetPort(saved);
  return port;
}

int16_t Trunc16(double v) {
  if (!(v > -32768.0)) return -32768;  // NaN as well
  if (v > 32767.0) return 32767;
  return int16_t(v);
}

}  // namespace

extern "C" {

int32_t qvi_Draw2DBitmap(const double* rect, const void* image, const void* mask) {
  WindowPtr window = GetGeoWindow();
  if (rect == nullptr || window == nullptr) return qvi::kRefused;
  const Rect dst{Trunc16(rect[1]), Trunc16(rect[0]), Trunc16(rect[3]), Trunc16(rect[2])};
  const int16_t w = int16_t(dst.right - dst.left), h = int16_t(dst.bottom - dst.top);
  Image img, maskImg;
  if (!DecodeBmp(image, &img)) return qvi::kRefused;
  if (mask != nullptr && !DecodeBmp(mask, &maskImg)) return qvi::kUndeliverable;
  if (w <= 0 || h <= 0) return qvi::kOk;  // nothing to cover
  CGrafPtr source = PortOf(img, w, h, false);
  CGrafPtr maskPort = mask ? PortOf(maskImg, w, h, true) : nullptr;
  if (source == nullptr || (mask && maskPort == nullptr)) {
    if (source) DisposeOffscreenPort(source);
    if (maskPort) DisposeOffscreenPort(maskPort);
    return qvi::kRefused;
  }
  GrafPtr saved = GetQDPort();
  SetPort(GrafPtr(window));
  RgnHandle clip = NewRgn();
  GetClip(clip);
  const Rect content = window->portRect;
  ClipRect(&content);
  RGBColor fore{}, back{};
  GetForeColor(&fore);
  GetBackColor(&back);
  PenState pen{};
  GetPenState(&pen);
  const Rect src{0, 0, h, w};
  if (maskPort) {
    CopyMaskBits(GrafPtr(source), GrafPtr(maskPort), GrafPtr(window), &src, &src, &dst);
  } else {
    RgnHandle area = NewRgn();
    RectRgn(area, &dst);
    CopyBitsNormColors(GrafPtr(source), GrafPtr(window), &src, &dst, srcCopy, area);
    DisposeRgn(area);
  }
  SetPenState(&pen);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  SetClip(clip);
  DisposeRgn(clip);
  SetPort(saved);
  DisposeOffscreenPort(source);
  if (maskPort) DisposeOffscreenPort(maskPort);
  return qvi::kOk;
}

}  // extern "C"
