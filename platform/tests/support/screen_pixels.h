#pragma once
// The pixels the X tests compare with what the X server shows: a 32-bit port read as RGB rows,
// and the screen's composition (what the X back-end is to show) made on a port of its own.
#include <cstddef>
#include <cstdint>

#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace xtest {

// The top-left width x height pixels of a 32-bit port as 8-bit RGB rows, top-down.
inline DecodedPNG PortRGB(CGrafPtr port, int32_t width, int32_t height) {
  DecodedPNG img;
  img.width = width;
  img.height = height;
  const PixMap& pm = **GetPortPixMap(port);
  for (int32_t y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(pm.baseAddr + size_t(y) * size_t(pm.rowBytes & 0x3FFF));
    for (int32_t x = 0; x < img.width; ++x) {
      img.rgb.push_back(uint8_t(row[x] >> 16));
      img.rgb.push_back(uint8_t(row[x] >> 8));
      img.rgb.push_back(uint8_t(row[x]));
    }
  }
  return img;
}

// The main device's composition, headless: what the X window is to show.
inline DecodedPNG ComposedScreenRGB() {
  Rect r = (**GetMainDevice()).gdRect;
  CGrafPtr port = NewOffscreenPort(&r, 32);
  ComposeScreen(port);
  DecodedPNG img = PortRGB(port, r.right - r.left, r.bottom - r.top);
  DisposeOffscreenPort(port);
  return img;
}

}  // namespace xtest
