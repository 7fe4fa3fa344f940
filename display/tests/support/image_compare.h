#pragma once
// Image checks shared by the display tests: an image is compared with a golden PNG under a
// tolerance (the largest channel difference that counts as equal and the share of pixels
// allowed to differ beyond it). On failure the actual image and a difference image are written
// next to the test's output; KV_UPDATE_GOLDENS=1 rewrites the golden instead.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_codec.h"
#include "platform/quickdraw.h"

namespace kvimage {

// RGB pixels of a port, rows top first.
DecodedPNG FromPort(GrafPtr port);
// The pixels of a PNG file a test made; a file that cannot be read fails the test (empty image).
DecodedPNG ReadTestPNG(const std::string& path);
uint32_t PixelAt(const DecodedPNG& img, int32_t x, int32_t y);  // 0xRRGGBB
// The same, but black (0) off the image, for checks that count what is lit.
uint32_t PixelOrBlack(const DecodedPNG& img, int32_t x, int32_t y);

struct Tolerance {
  int32_t channel = 0;        // the largest per-channel difference that counts as equal
  double pixelShare = 0.0;    // share of pixels (0 to 1) allowed to differ beyond it
};

// The golden folder of the display tests (display/tests/data/golden/).
std::string GoldenPath(const std::string& name);
// Empty when the image matches; else what differs (and the files written).
std::string CompareWithGolden(const DecodedPNG& actual, const std::string& goldenName, Tolerance tol);

}  // namespace kvimage
