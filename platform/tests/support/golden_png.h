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

inline std::string CompareImageWithGolden(const DecodedPNG& actual, const std::string& golden,
                                          const std::string& name, const std::string& drawn) {
  return CompareRGBWithGolden(actual.width, actual.height, actual.rgb, golden, name, drawn);
}

}  // namespace kvtest
