/*
 * Turns PNG files and drawing ports into one form, rows of 3-byte RGB pixels with the top row
 * first, and compares such images with stored goldens. CompareWithGolden loads the golden, checks
 * the size, then counts the pixels that differ too much. It reports through its returned string
 * and raises no test failure itself, so the caller has to check that the string is empty. Two
 * environment variables steer it: one switches to rewriting goldens, the other chooses the folder
 * for failure images.
 */
#include "display/tests/support/image_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kvimage {

DecodedPNG ReadTestPNG(const std::string& path) {
  DecodedPNG img;
  std::string error;
  EXPECT_TRUE(ReadPNGFile(path.c_str(), &img, &error)) << path << ": " << error;
  return img;
}

DecodedPNG FromPort(GrafPtr port) {
  DecodedPNG img;
  if (port == nullptr) return img;
  const PixMap& pm = **port->portPixMap;
  img.width = int32_t(pm.bounds.right) - pm.bounds.left;
  img.height = int32_t(pm.bounds.bottom) - pm.bounds.top;
  img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
  // GetCPixel reads from the current port, so this port is made current for the loop and the
  // caller's port is put back afterwards.
  GrafPtr saved = GetQDPort();
  SetPort(port);
  for (int32_t y = 0; y < img.height; ++y) {
    for (int32_t x = 0; x < img.width; ++x) {
      RGBColor c;
      // The port's bounds need not start at 0: with bounds.left at -10, image column 0 is read at
      // h = -10.
      GetCPixel(int16_t(x + pm.bounds.left), int16_t(y + pm.bounds.top), &c);
      uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
      // Colour components have 16 bits and the high byte is kept, so 0xFFFF becomes 255.
      p[0] = uint8_t(c.red >> 8);
      p[1] = uint8_t(c.green >> 8);
      p[2] = uint8_t(c.blue >> 8);
    }
  }
  SetPort(saved);
  return img;
}

uint32_t PixelAt(const DecodedPNG& img, int32_t x, int32_t y) {
  // No real pixel can equal this value, since the top byte of a pixel is 0; white is 0x00FFFFFF.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0xFFFFFFFFu;
  const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

uint32_t PixelOrBlack(const DecodedPNG& img, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
  return PixelAt(img, x, y);
}

std::string GoldenPath(const std::string& name) {
  return std::string(KV_DISPLAY_GOLDEN_DIR) + "/" + name;
}

namespace {
std::string OutputDir() {
  const char* dir = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
  std::string base = dir && *dir ? dir : (std::filesystem::temp_directory_path() / "kv_display_images").string();
  std::filesystem::create_directories(base);
  return base;
}
}  // namespace

std::string CompareWithGolden(const DecodedPNG& actual, const std::string& goldenName, Tolerance tol) {
  const std::string golden = GoldenPath(goldenName);
  const char* update = std::getenv("KV_UPDATE_GOLDENS");
  // Only the exact value 1 rewrites, and it returns before any comparison, so the check then
  // passes whatever was drawn.
  if (update && std::string(update) == "1") {
    if (!WriteRGBAsPNGFile(golden.c_str(), actual.width, actual.height, actual.rgb.data())) {
      return "cannot write the golden " + golden;
    }
    return std::string();
  }
  DecodedPNG expected;
  std::string error;
  std::ostringstream why;
  bool same = ReadPNGFile(golden.c_str(), &expected, &error);
  if (!same) {
    why << "golden " << golden << ": " << error;
  } else if (expected.width != actual.width || expected.height != actual.height) {
    why << "size " << actual.width << "x" << actual.height << ", golden " << expected.width << "x"
        << expected.height;
    same = false;
  }
  // Starts black and stays so when the golden is unreadable or has another size, as no pixels are
  // compared then.
  std::vector<uint8_t> diff(actual.rgb.size(), 0);
  if (same) {
    int64_t differing = 0;
    for (size_t i = 0; i < actual.rgb.size(); i += 3) {
      int32_t worst = 0;
      // A pixel counts once, by its worst channel: differences of 1, 3 and 0 give 3, which is too
      // much for a channel tolerance of 2.
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int32_t(actual.rgb[i + k]) - expected.rgb[i + k]));
      if (worst > tol.channel) {
        ++differing;
        diff[i] = 0xFF;
      }
    }
    const double share = double(differing) / double(actual.width) / double(actual.height);
    // A share equal to the limit still passes: 16 of 400 x 400 pixels is 0.0001.
    if (share > tol.pixelShare) {
      why << differing << " pixels differ beyond " << tol.channel << " (share " << share << ", allowed "
          << tol.pixelShare << ")";
      same = false;
    }
  }
  if (same) return std::string();
  const std::string stem = OutputDir() + "/" + std::filesystem::path(goldenName).stem().string();
  WriteRGBAsPNGFile((stem + ".actual.png").c_str(), actual.width, actual.height, actual.rgb.data());
  if (!diff.empty()) WriteRGBAsPNGFile((stem + ".diff.png").c_str(), actual.width, actual.height, diff.data());
  why << "; actual image and difference written to " << stem << ".actual.png / .diff.png";
  return why.str();
}

}  // namespace kvimage
