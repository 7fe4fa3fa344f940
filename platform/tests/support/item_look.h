#pragma once
// The looks of a picture item made from its source picture: the picture stretched over the
// item's rectangle as the toolbox draws it, the picture dimmed as the toolkit dims a disabled
// item; a block of an image, and a count of the pixels two images of one size differ in. Shared by the tests that
// judge a drawn item against its source picture.
#include <cstddef>
#include <cstdint>

#include "platform/png_codec.h"

namespace itemlook {

// The dimming trades the mid grey (0x73) and the near black (0x05) of the picture; every other
// colour stays.
constexpr uint8_t kMidGrey = 0x73, kNearBlack = 0x05;

inline DecodedPNG Dimmed(DecodedPNG p) {
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
    uint8_t* c = &p.rgb[i];
    const bool grey = c[0] == kMidGrey && c[1] == kMidGrey && c[2] == kMidGrey;
    const bool dark = c[0] == kNearBlack && c[1] == kNearBlack && c[2] == kNearBlack;
    if (grey) c[0] = c[1] = c[2] = kNearBlack;
    if (dark) c[0] = c[1] = c[2] = kMidGrey;
  }
  return p;
}

// The picture drawn into a box of width × height as the toolbox stretches a picture: each pixel
// takes the source pixel its place falls on, counted down.
inline DecodedPNG Stretched(const DecodedPNG& picture, int width, int height) {
  DecodedPNG out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = (size_t(y * picture.height / height) * picture.width + size_t(x * picture.width / width)) * 3;
      out.rgb.insert(out.rgb.end(), picture.rgb.begin() + at, picture.rgb.begin() + at + 3);
    }
  return out;
}

// The block of width × height pixels at (left, top); empty when it does not lie inside the image.
inline DecodedPNG Block(const DecodedPNG& image, int left, int top, int width, int height) {
  DecodedPNG out;
  if (left < 0 || top < 0 || left + width > image.width || top + height > image.height) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const auto row = image.rgb.begin() + ((top + y) * image.width + left) * 3;
    out.rgb.insert(out.rgb.end(), row, row + width * 3);
  }
  return out;
}

inline int Differing(const DecodedPNG& a, const DecodedPNG& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2] ? 1 : 0;
  return n;
}

}  // namespace itemlook
