// Pictures of the part a plug-in writes: the geometry window as an 8-bit BMP file over the
// program's image palette.
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "plugins/api/api_files.h"
#include "plugins/api/file/save_image.h"
#include "plugins/api/qv_plugin.h"

namespace {

// The palette index nearest to a colour (squared distance), the first of equals.
uint8_t NearestIndex(const uint8_t palette[1024], uint32_t rgb) {
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int best = 0;
  long bestD = -1;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = palette + 4 * i;  // blue, green, red, 0
    const long d = long(e[2] - r) * (e[2] - r) + long(e[1] - g) * (e[1] - g) + long(e[0] - b) * (e[0] - b);
    if (bestD < 0 || d < bestD) best = i, bestD = d;
  }
  return uint8_t(best);
}

}  // namespace

int32_t WriteImageAsBmp(const char* path, const PixMap& source, bool whiteForZero) {
  if (!path || !source.baseAddr) return -1;
  const int32_t width = source.bounds.right - source.bounds.left;
  const int32_t height = source.bounds.bottom - source.bounds.top;
  const int32_t rowBytes = source.rowBytes & 0x3FFF;
  if (width <= 0 || height <= 0) return -1;
  uint8_t palette[1024];
  if (!LoadImagePalette(palette)) return -1;  // before any file is made
  // The picture as 8-bit pixels: an 8-bit image as it is, a 32-bit one through the palette.
  const int32_t outRow = width;
  std::vector<uint8_t> pixels(size_t(outRow) * size_t(height));
  const auto* base = reinterpret_cast<const uint8_t*>(source.baseAddr);
  if (source.pixelSize == 8) {
    if (rowBytes < width) return -1;
    for (int32_t y = 0; y < height; ++y) std::memcpy(&pixels[size_t(y) * outRow], base + size_t(y) * rowBytes, size_t(width));
  } else if (source.pixelSize == 32) {
    if (rowBytes < 4 * width) return -1;
    std::unordered_map<uint32_t, uint8_t> seen;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = base + size_t(y) * rowBytes + 4 * size_t(x);
        const uint32_t rgb = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        auto it = seen.find(rgb);
        if (it == seen.end()) it = seen.emplace(rgb, NearestIndex(palette, rgb)).first;
        pixels[size_t(y) * outRow + size_t(x)] = it->second;
      }
  } else {
    return -1;
  }
  if (whiteForZero)
    for (uint8_t& v : pixels)
      if (v == 0) v = 255;
  PixMap map{};
  map.baseAddr = reinterpret_cast<Ptr>(pixels.data());
  map.rowBytes = int16_t(0x8000 | outRow);
  map.bounds = Rect{0, 0, int16_t(height), int16_t(width)};
  map.pixelSize = 8;
  map.cmpCount = 1;
  map.cmpSize = 8;
  return WriteOffscreenBmp(path, &map);
}

int32_t qv_SaveImage(int32_t source, int32_t flags, const char* path) {
  if (!path || !*path) return -2;
  // The render's own pictures are not kept apart from the geometry window's yet: source 0 has
  // no picture to give.
  if (source == 0) return -1;
  CGrafPtr offscreen = GetGeoOffscreenPort();
  if (!offscreen) return -1;
  // Everything drawn into the offscreen image first, so that the file shows the whole window.
  RedrawGeoWindow(kGeoWindowSlot, true, false);
  PixMapHandle pm = GetPortPixMap(offscreen);
  if (!pm || !*pm) return -1;
  const int32_t rc = WriteImageAsBmp(path, **pm, (flags & 0xFF) != 0);
  ZMKXFlushWinEvents(0xFFFF);
  return rc;
}
