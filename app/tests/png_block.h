#pragma once
// A rectangle of a decoded screen shot, for comparing one window's area with a golden image.
#include "platform/png_codec.h"

namespace shottest {

// The block of width × height pixels at (left, top); empty when it does not lie inside the shot.
inline DecodedPNG Block(const DecodedPNG& shot, int left, int top, int width, int height) {
  DecodedPNG out;
  if (left < 0 || top < 0 || left + width > shot.width || top + height > shot.height) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const auto row = shot.rgb.begin() + ((top + y) * shot.width + left) * 3;
    out.rgb.insert(out.rgb.end(), row, row + width * 3);
  }
  return out;
}

}  // namespace shottest
