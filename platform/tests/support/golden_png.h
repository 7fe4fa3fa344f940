#pragma once
// The golden-image check of the drawing tests: drawn pixels against a PNG kept in the tree.
// KV_UPDATE_GOLDENS=1 rewrites the golden from what was drawn instead of comparing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_codec.h"

namespace kvtest {

// Empty when the 8-bit RGB pixels (rows top-down) equal the PNG at `golden`; else what differs,
// named by `name`: the first differing pixel, with the drawn image written to `drawn` for a look.
inline std::string CompareRGBWithGolden(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                        const std::string& golden, const std::string& name,
                                        const std::string& drawn) {
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return WriteRGBAsPNGFile(golden.c_str(), width, height, rgb.data()) ? std::string() : "cannot write " + golden;
  DecodedPNG expected;
  std::string error;
  if (!ReadPNGFile(golden.c_str(), &expected, &error)) return golden + ": " + error;
  if (expected.width != width || expected.height != height) return name + ": size differs";
  for (size_t i = 0; i < rgb.size(); ++i)
    if (rgb[i] != expected.rgb[i]) {
      WriteRGBAsPNGFile(drawn.c_str(), width, height, rgb.data());
      const size_t pixel = i / 3;
      return name + ": first difference at (" + std::to_string(pixel % size_t(width)) + ", " +
             std::to_string(pixel / size_t(width)) + "), drawn image " + drawn;
    }
  return std::string();
}

// The same check for drawings whose texts' glyph edges may fall differently: a pixel counts as
// off when a component differs by more than `within`, and the image fails when more than one
// pixel in `oneIn` is off.
inline std::string CompareRGBWithGoldenWithin(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                              const std::string& golden, const std::string& name,
                                              const std::string& drawn, int within, size_t oneIn) {
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return WriteRGBAsPNGFile(golden.c_str(), width, height, rgb.data()) ? std::string() : "cannot write " + golden;
  DecodedPNG expected;
  std::string error;
  if (!ReadPNGFile(golden.c_str(), &expected, &error)) return golden + ": " + error;
  if (expected.width != width || expected.height != height) return name + ": size differs";
  size_t off = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    for (size_t k = 0; k < 3; ++k)
      if (std::abs(int(rgb[i + k]) - int(expected.rgb[i + k])) > within) {
        ++off;
        break;
      }
  if (off * oneIn > size_t(width) * size_t(height)) {
    WriteRGBAsPNGFile(drawn.c_str(), width, height, rgb.data());
    return name + ": " + std::to_string(off) + " pixels differ; drawn image " + drawn;
  }
  return std::string();
}

inline std::string CompareImageWithGolden(const DecodedPNG& actual, const std::string& golden,
                                          const std::string& name, const std::string& drawn) {
  return CompareRGBWithGolden(actual.width, actual.height, actual.rgb, golden, name, drawn);
}

}  // namespace kvtest
