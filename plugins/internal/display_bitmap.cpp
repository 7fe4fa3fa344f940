// Bitmaps a module draws over the geometry window: a BMP image in memory (the file's bytes, "BM"
// header first), scaled to a rectangle of the window and copied through an optional BMP mask.
#include "plugins/internal/qvi.h"

#include <cstring>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "platform/bmp_image.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/internal/qvi_framing.h"
#include "services/port_utils.h"

namespace {

// Limits on what a module may hand in: a larger header claim is a damaged buffer, not a picture.
constexpr uint32_t kMaxBmpBytes = 64u << 20;
constexpr int32_t kMaxSide = 8192;

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The module hands a BMP file without its length: the header's file size stands for it, within a
// bound, and the program's BMP reader (platform/bmp_image.h) takes it from there.
bool ReadModuleBmp(const void* data, BmpImage* out) {
  if (data == nullptr) return false;
  const auto* b = static_cast<const uint8_t*>(data);
  if (b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t fileSize = U32(b + 2);
  if (fileSize < kBmpFileHeaderSize + kBmpInfoHeaderSize || fileSize > kMaxBmpBytes) return false;
  if (!::DecodeBmp(b, fileSize, out, nullptr)) return false;
  return out->width <= kMaxSide && out->height <= kMaxSide;
}

RGBColor Rgb(uint32_t c) {
  return RGBColor{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257), uint16_t((c & 0xFF) * 257)};
}

// The image scaled to w x h (nearest pixel) into a new off-screen port of that depth; a mask
// port takes dark pixels as black, the ones copied.
CGrafPtr PortOf(const BmpImage& img, int16_t w, int16_t h, bool mask) {
  Rect r{0, 0, h, w};
  CGrafPtr port = NewOffscreenPort(&r, mask ? 1 : 32);
  if (port == nullptr) return nullptr;
  GrafPtr saved = GetQDPort();
  SetPort(GrafPtr(port));
  for (int16_t y = 0; y < h; ++y) {
    for (int16_t x = 0; x < w; ++x) {
      uint32_t c = img.pixels[size_t(y * img.height / h) * size_t(img.width) + size_t(x * img.width / w)];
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
  BmpImage img, maskImg;
  if (!ReadModuleBmp(image, &img)) return qvi::kRefused;
  if (mask != nullptr && !ReadModuleBmp(mask, &maskImg)) return qvi::kUndeliverable;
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
