#pragma once
// The program's reader and writer of BMP image files: what the picture export hands over as
// image files, and the body of pictures that hold a BMP file after their 10-byte head. Read: uncompressed images of 1, 4, 8, 16, 24 and 32
// bits per pixel (16 and 32 also with bit-field masks), bottom-up or top-down. Written: always
// 24 bits per pixel, bottom-up, no colour table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BmpImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom, width per row
};

// Size of the file header and of the smallest information header the reader takes.
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;

// Decodes a whole BMP file held in memory. False with *error set (nothing else written) for
// anything that is not a complete image of a kind above: a wrong signature, a file size, a header,
// a colour table or rows past the end of the bytes, a plane count other than 1, a compression the reader does not take, a
// zero or absurd size.
bool DecodeBmp(const uint8_t* bytes, size_t size, BmpImage* out, std::string* error);
// A bitmap resource ('BMP ') of the program's files: either the form the resource compiler
// writes (width and height as 32-bit big-endian words, 1 to 4096 each, then exactly width x height
// 0x00RRGGBB big-endian words, rows top first) or a whole BMP file ("BM" first) as DecodeBmp reads
// it. False with *error set (nothing else written) for anything else.
bool DecodeBitmapResource(const uint8_t* bytes, size_t size, BmpImage* out, std::string* error);
// The bytes of a 24-bit BMP file of the image (empty for an empty image).
std::vector<uint8_t> EncodeBmp24(const BmpImage& image);

// The same on files. ReadBmpFile: false (error set) for a file that cannot be read or decoded.
// WriteBmp24File: written under a temporary name beside the path and renamed, so that a failed
// write leaves no half file; false with error set when it could not be written.
bool ReadBmpFile(const std::string& path, BmpImage* out, std::string* error);
bool WriteBmp24File(const std::string& path, const BmpImage& image, std::string* error);
