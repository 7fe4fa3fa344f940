#include "toolkit/pictures/bitmap_pictures.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/bmp_image.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t RowBytes(int32_t width, uint32_t bits) { return ((uint32_t(width) * bits + 31) / 32) * 4; }

// The pixels of a pixel map as NewOffscreenPort lays them out, checked before any is read.
struct MapView {
  const uint8_t* base = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
  int16_t depth = 0;
};

bool ViewOf(PixMapHandle bitmap, MapView* out) {
  if (bitmap == nullptr || *bitmap == nullptr) return false;
  const PixMap& pm = **bitmap;
  MapView v;
  v.base = reinterpret_cast<const uint8_t*>(pm.baseAddr);
  v.stride = pm.rowBytes & 0x3FFF;
  v.width = int32_t(pm.bounds.right) - pm.bounds.left;
  v.height = int32_t(pm.bounds.bottom) - pm.bounds.top;
  v.depth = pm.pixelSize;
  if (v.base == nullptr || v.width <= 0 || v.height <= 0) return false;
  if (v.depth != 1 && v.depth != 8 && v.depth != 32) return false;
  if (int64_t(v.stride) * 8 < int64_t(v.width) * v.depth) return false;
  *out = v;
  return true;
}

uint32_t RGBAt(const MapView& m, int32_t x, int32_t y) {
  const uint8_t* row = m.base + size_t(y) * size_t(m.stride);
  switch (m.depth) {
    case 32: {
      uint32_t w;
      std::memcpy(&w, row + size_t(x) * 4, 4);
      return w & 0x00FFFFFFu;
    }
    case 8: {
      RGBColor c;
      Index2Color(row[x], &c);
      return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    }
    default: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0x000000u : 0xFFFFFFu;
  }
}

}  // namespace

bool NewBitmapInfo(PixMapHandle bitmap, BitmapInfo* info) {
  MapView m;
  if (info == nullptr || !ViewOf(bitmap, &m)) return false;
  const uint32_t planes = 1;  // our pixel maps are chunky: one plane
  const uint32_t product = planes * uint32_t(m.depth);
  uint32_t bits = 32;
  for (uint32_t b : {1u, 4u, 8u, 16u, 24u, 32u}) {
    if (product <= b) {
      bits = b;
      break;
    }
  }
  BitmapInfo in;
  in.width = m.width;
  in.height = m.height;
  in.planes = 1;
  in.bitCount = uint16_t(bits);
  in.compression = 0;
  in.imageSize = uint32_t(m.height) * RowBytes(m.width, bits);
  if (bits < 24) {
    const uint32_t count = 1u << bits;
    in.colours.resize(count, 0);
    if (m.depth == 1 && bits == 1) {
      in.colours[0] = 0xFFFFFF;  // a clear bit is white, a set one black
      in.colours[1] = 0x000000;
    } else {
      for (uint32_t i = 0; i < count && i < 256; ++i) {
        RGBColor c;
        Index2Color(int32_t(i), &c);
        in.colours[i] = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
      }
    }
  }
  *info = std::move(in);
  return true;
}

std::vector<uint8_t> BitmapToBmpBytes(PixMapHandle bitmap, const BitmapInfo& info) {
  std::vector<uint8_t> v;
  MapView m;
  if (!ViewOf(bitmap, &m) || info.width != m.width || info.height != m.height || info.compression != 0)
    return v;
  const uint32_t bits = info.bitCount;
  // Indexed images are the map's own indexes: only at the map's own depth.
  const bool indexed = bits <= 8;
  if (indexed ? (bits != uint32_t(m.depth) || info.colours.size() != (size_t(1) << bits))
              : (bits != 16 && bits != 24 && bits != 32) || !info.colours.empty())
    return v;
  const uint32_t stride = RowBytes(m.width, bits);
  const uint32_t imageSize = stride * uint32_t(m.height);
  const uint32_t offset = uint32_t(kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * info.colours.size());
  v.reserve(offset + imageSize);
  v.push_back('B');
  v.push_back('M');
  Put32(v, offset + imageSize);
  Put32(v, 0);
  Put32(v, offset);
  Put32(v, uint32_t(kBmpInfoHeaderSize));
  Put32(v, uint32_t(info.width));
  Put32(v, uint32_t(info.height));
  Put16(v, info.planes);
  Put16(v, uint16_t(bits));
  Put32(v, 0);
  Put32(v, imageSize);
  Put32(v, 2835);  // 72 dots per inch
  Put32(v, 2835);
  Put32(v, uint32_t(info.colours.size()));
  Put32(v, 0);
  for (uint32_t c : info.colours) Put32(v, c & 0x00FFFFFFu);  // blue, green, red, 0
  for (int32_t y = m.height - 1; y >= 0; --y) {
    const size_t start = v.size();
    if (indexed) {
      const uint8_t* row = m.base + size_t(y) * size_t(m.stride);
      v.insert(v.end(), row, row + (size_t(m.width) * bits + 7) / 8);
    } else {
      for (int32_t x = 0; x < m.width; ++x) {
        const uint32_t c = RGBAt(m, x, y);
        if (bits == 16) {
          Put16(v, uint16_t((((c >> 19) & 0x1F) << 10) | (((c >> 11) & 0x1F) << 5) | ((c >> 3) & 0x1F)));
        } else {
          v.push_back(uint8_t(c));
          v.push_back(uint8_t(c >> 8));
          v.push_back(uint8_t(c >> 16));
          if (bits == 32) v.push_back(0);
        }
      }
    }
    v.resize(start + stride, 0);
  }
  return v;
}

namespace {

// The picture head and the BMP data in a new handle; null without memory.
PicHandle NewBmpPicture(const std::vector<uint8_t>& bmp, uint32_t headSize, int32_t width, int32_t height) {
  Handle h = NewHandle(Size(kPictHeadBytes + bmp.size()));
  if (h == nullptr) return nullptr;
  auto* p = reinterpret_cast<uint8_t*>(*h);
  const uint16_t head[5] = {uint16_t(headSize & 0xFFFF), 0, 0, uint16_t(height), uint16_t(width)};
  for (int i = 0; i < 5; ++i) {
    p[2 * i] = uint8_t(head[i]);
    p[2 * i + 1] = uint8_t(head[i] >> 8);
  }
  std::memcpy(p + kPictHeadBytes, bmp.data(), bmp.size());
  return reinterpret_cast<PicHandle>(h);
}

}  // namespace

CGrafPtr NewPortFromBitmapResource(int16_t id) {
  Handle data = GetResource(FourCC("BMP "), id);
  if (!data || !*data) return nullptr;
  BmpImage image;
  const bool read = DecodeBitmapResource(reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)), &image, nullptr);
  ReleaseResource(data);
  if (!read || image.width > 32767 || image.height > 32767) return nullptr;
  const Rect r{0, 0, int16_t(image.height), int16_t(image.width)};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  if (!port) return nullptr;
  GrafPtr saved = GetQDPort();
  SetPort(GrafPtr(port));
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      const uint32_t c = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
      const RGBColor rgb{uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257), uint16_t((c & 0xFF) * 257)};
      SetCPixel(int16_t(x), int16_t(y), &rgb);
    }
  SetPort(saved);
  return port;
}

PicHandle TKBitmapToPict(PixMapHandle bitmap) {
  BitmapInfo info;
  if (!NewBitmapInfo(bitmap, &info)) return nullptr;
  const std::vector<uint8_t> bmp = BitmapToBmpBytes(bitmap, info);
  if (bmp.empty()) return nullptr;
  return NewBmpPicture(bmp, uint32_t(bmp.size() + kPictHeadBytes), info.width, info.height);
}

BmpPicture::BmpPicture() = default;

BmpPicture::~BmpPicture() { Clear(); }

void BmpPicture::Clear() {
  if (picture_) KillPicture(picture_);
  picture_ = nullptr;
  placementFirst_ = placementSecond_ = 0;
  placementFlag_ = 0;
  status_ = kOk;
}

void BmpPicture::SetPlacement(uint8_t flag, int16_t first, int16_t second) {
  placementFlag_ = flag;
  placementFirst_ = first;
  placementSecond_ = second;
}

PicHandle BmpPicture::TakePicture() {
  PicHandle p = picture_;
  picture_ = nullptr;
  return p;
}

PicHandle BmpPicture::Fail(int16_t status) {
  if (picture_) KillPicture(picture_);
  picture_ = nullptr;
  status_ = status;
  return nullptr;
}

// Keeps the headers of a checked BMP file and builds the picture of it.
PicHandle BmpPicture::Build(const std::vector<uint8_t>& bmp) {
  std::memcpy(fileHeader_.data(), bmp.data(), fileHeader_.size());
  std::memcpy(infoHeader_.data(), bmp.data() + kBmpFileHeaderSize, infoHeader_.size());
  const uint8_t* info = bmp.data() + kBmpFileHeaderSize;
  width_ = int32_t(U32(info + 4));
  const int32_t rawHeight = int32_t(U32(info + 8));
  height_ = rawHeight < 0 ? -rawHeight : rawHeight;
  planes_ = U16(info + 12);
  bits_ = U16(info + 14);
  colourTable_.fill(0);
  const size_t tableStart = kBmpFileHeaderSize + U32(info);
  const size_t tableEnd = std::min<size_t>(U32(bmp.data() + 10), bmp.size());
  if (tableEnd > tableStart)
    std::memcpy(colourTable_.data(), bmp.data() + tableStart, std::min(colourTable_.size(), tableEnd - tableStart));
  PicHandle pic = NewBmpPicture(bmp, uint32_t(bmp.size()), width_, height_);
  if (pic == nullptr) return Fail(kConversionFailed);
  if (picture_) KillPicture(picture_);
  picture_ = pic;
  status_ = kOk;
  return picture_;
}

PicHandle BmpPicture::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(kNoBitmap);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(kNoBitmap);
  // The headers come from the bytes read, each checked against their length.
  const size_t size = bytes.size();
  if (size < kBmpFileHeaderSize + kBmpInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return Fail(kNoBitmap);
  const uint8_t* info = bytes.data() + kBmpFileHeaderSize;
  const uint32_t infoSize = U32(info);
  if (infoSize < kBmpInfoHeaderSize || infoSize > size - kBmpFileHeaderSize) return Fail(kNoBitmap);
  if (U32(info + 16) != 0) return Fail(kCompressed);
  const uint32_t offset = U32(bytes.data() + 10);
  const int32_t width = int32_t(U32(info + 4));
  const int32_t rawHeight = int32_t(U32(info + 8));
  const uint16_t bits = U16(info + 14);
  uint64_t imageSize = U32(info + 20);
  if (imageSize == 0 && width > 0 && rawHeight != INT32_MIN)
    imageSize = uint64_t(RowBytes(width, bits)) * uint64_t(rawHeight < 0 ? -int64_t(rawHeight) : rawHeight);
  if (offset > size || imageSize > size - offset) return Fail(kNoBitmap);
  BmpImage img;
  std::string error;
  if (!DecodeBmp(bytes.data(), size, &img, &error)) return Fail(kConversionFailed);
  return Build(bytes);
}

PicHandle BmpPicture::LoadFromBitmap(PixMapHandle bitmap) {
  if (bitmap == nullptr || *bitmap == nullptr) return Fail(kNoBitmap);
  BitmapInfo info;
  if (!NewBitmapInfo(bitmap, &info)) return Fail(kConversionFailed);
  if (info.compression != 0) return Fail(kCompressed);
  const std::vector<uint8_t> bmp = BitmapToBmpBytes(bitmap, info);
  if (bmp.empty()) return Fail(kConversionFailed);
  return Build(bmp);
}
