#pragma once
// Pixels of a rectangle of a port, compared with a golden PNG (KV_UPDATE_GOLDENS=1 rewrites the
// golden; a difference leaves the drawn image in a temporary folder for a look).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tests/support/golden_png.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"

namespace item_pixels {

struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 8-bit components, rows top-down
  bool operator==(const Pixels& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
  uint32_t At(int32_t x, int32_t y) const {
    const size_t i = 3 * (size_t(y) * size_t(width) + size_t(x));
    return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
  }
};

// The rectangle's pixels in the port (local coordinates); the current port is kept.
inline Pixels Grab(GrafPtr port, const Rect& r) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  Pixels p;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) {
      RGBColor c;
      GetCPixel(h, v, &c);
      p.rgb.push_back(uint8_t(c.red >> 8));
      p.rgb.push_back(uint8_t(c.green >> 8));
      p.rgb.push_back(uint8_t(c.blue >> 8));
    }
  if (saved) SetPort(saved);
  return p;
}

inline std::string TempDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kv_items_png_XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

// Empty when the pixels equal toolkit/tests/data/<folder>/<name>.png, else what differs.
inline std::string CompareWithGolden(const Pixels& actual, const std::string& folder, const std::string& name) {
  const std::string golden = std::string(KV_TEST_DATA) + "/" + folder + "/" + name + ".png";
  return kvtest::CompareRGBWithGolden(actual.width, actual.height, actual.rgb, golden, name,
                                      TempDir() + "/" + name + ".png");
}

}  // namespace item_pixels
