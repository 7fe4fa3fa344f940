#pragma once
// Bitmaps and BMP files as pictures the toolbox draws: a 10-byte picture head (16-bit size, frame
// rectangle) followed by a whole BMP file (DrawPicture of platform/quickdraw.h reads such bodies).
// A bitmap here is one of our offscreen pixel maps (depth 1, 8 or 32, as NewOffscreenPort makes
// them); its BMP file is laid out from its pixels, indexed maps with the system colour table.
//
// The head's size field is 16 bits: BMP data of 32 KB or more cannot be told by it. It is written
// as the low 16 bits; every reader takes the length from the handle's size.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

// The information header and colour table of a bitmap's BMP image.
struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;        // positive: rows bottom-up, as the BMP file holds them
  uint16_t planes = 1;
  uint16_t bitCount = 0;     // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0;  // always none
  uint32_t imageSize = 0;    // height x ((width x bits + 31) / 32) x 4
  std::vector<uint32_t> colours;  // 0x00RRGGBB; 2^bits entries below 24 bits, none from 24 on
};

constexpr size_t kPictHeadBytes = 10;

// The information of the bitmap's BMP image; false for a null or damaged pixel map.
bool NewBitmapInfo(PixMapHandle bitmap, BitmapInfo* info);
// The whole BMP file of the bitmap: "BM", file size, 0, the offset of the bits (14 + 40 + 4 x the
// colour count), the information header, the colour table, then the rows bottom-up. Empty when
// the bitmap cannot be read.
std::vector<uint8_t> BitmapToBmpBytes(PixMapHandle bitmap, const BitmapInfo& info);
// A picture holding the BMP image of the bitmap (head size = image length + 10, frame 0, 0,
// height, width); null when the bitmap gives nothing. The caller disposes of it (KillPicture).
PicHandle TKBitmapToPict(PixMapHandle bitmap);

// The bitmap resource ('BMP ' id, found in the open resource files the usual way) as a new 32-bit
// off-screen port holding its pixels, in either form DecodeBitmapResource (platform/bmp_image.h)
// reads; its pixel map (GetPortPixMap) is what the custom tiles' bitmap setter takes. Null when
// the resource is missing or is not a bitmap. The caller disposes of it (DisposeOffscreenPort).
CGrafPtr NewPortFromBitmapResource(int16_t id);

// A Windows-style bitmap or ".bmp" file turned into a picture. The picture belongs to the object
// until Clear or destruction; callers that keep it take it with TakePicture.
class BmpPicture {
 public:
  enum Status : int16_t { kOk = 0, kNoBitmap = 1, kConversionFailed = 4, kCompressed = 6 };

  BmpPicture();
  ~BmpPicture();
  BmpPicture(const BmpPicture&) = delete;
  BmpPicture& operator=(const BmpPicture&) = delete;

  void Clear();
  void SetPlacement(uint8_t flag, int16_t first, int16_t second);
  // The whole file, its headers checked against its length: a file that cannot be read, is
  // shorter than its headers, or whose pixel offset or image size points past its end gives
  // status 1; a compressed one status 6; headers that do not describe an image we draw status 4.
  PicHandle LoadFromFile(const std::string& path);
  // A null bitmap gives status 1; one that cannot be laid out status 4.
  PicHandle LoadFromBitmap(PixMapHandle bitmap);
  int16_t GetStatus() const { return status_; }
  PicHandle Picture() const { return picture_; }
  PicHandle TakePicture();

  uint8_t PlacementFlag() const { return placementFlag_; }
  int16_t PlacementFirst() const { return placementFirst_; }
  int16_t PlacementSecond() const { return placementSecond_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Planes() const { return planes_; }
  int32_t BitsPerPixel() const { return bits_; }
  const std::array<uint8_t, 14>& FileHeader() const { return fileHeader_; }
  const std::array<uint8_t, 40>& InfoHeader() const { return infoHeader_; }
  const std::array<uint8_t, 1024>& ColourTable() const { return colourTable_; }

 private:
  PicHandle Fail(int16_t status);
  PicHandle Build(const std::vector<uint8_t>& bmp);

  PicHandle picture_ = nullptr;
  int16_t placementFirst_ = 0;
  int16_t placementSecond_ = 0;
  uint8_t placementFlag_ = 0;
  int16_t status_ = kOk;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t planes_ = 0;
  int32_t bits_ = 0;
  std::array<uint8_t, 1024> colourTable_{};
  std::array<uint8_t, 14> fileHeader_{};
  std::array<uint8_t, 40> infoHeader_{};
};
