#pragma once
// PNG files of 8-bit RGB images without alpha, through libpng (kept out of every other header).
#include <cstdint>
#include <string>
#include <vector>

// A PNG file from pixels of 32 bits whose bytes in memory are blue, green, red and an unused
// fourth (the 0x00RRGGBB words of a 32-bit pixel map, little-endian). Empty on any failure.
std::vector<uint8_t> EncodePNG(int32_t width, int32_t height, const uint8_t* pixels32);

// An RGB image read back: width x height x 3 bytes, red, green, blue, rows top first.
struct DecodedPNG {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};
// Reads a PNG file of any colour type and bit depth, converted to 8-bit RGB (alpha dropped,
// grey expanded). False, with `error` saying why, for a missing or damaged file.
bool ReadPNGFile(const char* path, DecodedPNG* out, std::string* error = nullptr);
// The same from bytes in memory.
bool DecodePNG(const uint8_t* data, size_t size, DecodedPNG* out, std::string* error = nullptr);
// Writes an RGB image (red, green, blue, rows top first) as a PNG file, through a temporary
// file renamed over the target: false, and no file left behind, when anything fails.
bool WriteRGBAsPNGFile(const char* path, int32_t width, int32_t height, const uint8_t* rgb);
