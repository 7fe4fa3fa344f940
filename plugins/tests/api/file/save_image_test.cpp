// The geometry window written as an 8-bit BMP through the export: the file's length and size
// fields for widths whose rows need padding, the pixel data after the 1,078 header bytes, 32-bit
// windows mapped onto the palette, the white flag, and the refusals that leave no file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "geometry/tests/geo_fixture.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "plugins/api/file/save_image.h"
#include "plugins/api/qv_plugin.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& f, size_t at) {
  return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 | uint32_t(uint8_t(f[at + 2])) << 16 |
         uint32_t(uint8_t(f[at + 3])) << 24;
}

class SaveImageApi : public geotest::GeoTest {
 protected:
  void TearDown() override {
    SetGeoWindowPorts(nullptr, nullptr);
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    geotest::GeoTest::TearDown();
  }
  // 'pltt' 5 of n grey levels: colour i is (i, i, i), each the high byte of its 16-bit component.
  void AddPalette(int32_t n) {
    std::vector<uint8_t> d(size_t(16 + 16 * n), 0);
    d[0] = uint8_t(n);
    d[1] = uint8_t(n >> 8);
    for (int32_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        d[size_t(16 + 16 * i + 2 * k)] = uint8_t(i);
        d[size_t(16 + 16 * i + 2 * k + 1)] = uint8_t(i);
      }
    Handle h = NewHandle(Size(d.size()));
    std::memcpy(*h, d.data(), d.size());
    UseResFile(langRef_);
    addresource(h, FourCC("pltt"), 5, "");
  }
  CGrafPtr Window(int16_t width, int16_t height, int16_t depth) {
    const Rect r{0, 0, height, width};
    CGrafPtr p = NewOffscreenPort(&r, depth);
    ports_.push_back(p);
    SetGeoWindowPorts(nullptr, p);
    return p;
  }
  std::vector<CGrafPtr> ports_;
};

TEST_F(SaveImageApi, AnEightBitWindowGivesPaddedRowsAndMatchingSizeFields) {
  AddPalette(256);
  const struct {
    int16_t width;
    uint32_t stride;
  } cases[] = {{100, 100}, {101, 104}, {103, 104}};
  for (const auto& c : cases) {
    CGrafPtr port = Window(c.width, 50, 8);
    PixMapHandle pm = GetPortPixMap(port);
    auto* px = reinterpret_cast<uint8_t*>((*pm)->baseAddr);
    const int32_t rowBytes = (*pm)->rowBytes & 0x3FFF;
    px[0] = 7;                                   // top-left: the last row of the file
    px[size_t(49) * size_t(rowBytes) + 2] = 9;   // bottom row: the first of the file
    const std::string out = dir_ + "geo" + std::to_string(c.width) + ".bmp";
    ASSERT_EQ(qv_SaveImage(1, 0, out.c_str()), 0) << c.width;
    const std::string f = ReadAll(out);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(f.size(), 1078u + c.stride * 50) << c.width;
    EXPECT_EQ(U32(f, 2), f.size()) << c.width;
    EXPECT_EQ(U32(f, 10), 1078u);
    EXPECT_EQ(U32(f, 18), uint32_t(c.width));
    EXPECT_EQ(U32(f, 22), 50u);
    EXPECT_EQ(uint8_t(f[1078 + 2]), 9);
    EXPECT_EQ(uint8_t(f[1078 + 49 * c.stride]), 7);
  }
  EXPECT_EQ(ReadAll(dir_ + "geo100.bmp").size(), 6078u);
}

TEST_F(SaveImageApi, AThirtyTwoBitWindowIsMappedOntoThePaletteAndTheWhiteFlagLiftsZero) {
  AddPalette(256);
  CGrafPtr port = Window(4, 2, 32);
  PixMapHandle pm = GetPortPixMap(port);
  auto* px = reinterpret_cast<uint32_t*>((*pm)->baseAddr);
  const int32_t words = ((*pm)->rowBytes & 0x3FFF) / 4;
  px[0] = 0x00808080;          // grey 128
  px[1] = 0x00818181;          // nearest: 129
  px[words] = 0x00000000;      // black: index 0
  px[words + 3] = 0x00FEFEFE;  // 254
  const std::string out = dir_ + "deep.bmp";
  ASSERT_EQ(qv_SaveImage(1, 0, out.c_str()), 0);
  std::string f = ReadAll(out);
  ASSERT_EQ(f.size(), 1078u + 4u * 2u);
  // The file's first row is the window's bottom row.
  EXPECT_EQ(uint8_t(f[1078 + 0]), 0);
  EXPECT_EQ(uint8_t(f[1078 + 3]), 254);
  EXPECT_EQ(uint8_t(f[1078 + 4]), 128);
  EXPECT_EQ(uint8_t(f[1078 + 5]), 129);
  ASSERT_EQ(qv_SaveImage(1, 1, out.c_str()), 0);
  f = ReadAll(out);
  EXPECT_EQ(uint8_t(f[1078 + 0]), 255) << "the white flag";
  EXPECT_EQ(uint8_t(f[1078 + 4]), 128);
}

TEST_F(SaveImageApi, RefusalsLeaveNoFile) {
  const std::string out = dir_ + "refused.bmp";
  EXPECT_EQ(qv_SaveImage(1, 0, out.c_str()), -1) << "no window";
  Window(8, 8, 8);
  EXPECT_EQ(qv_SaveImage(1, 0, out.c_str()), -1) << "no palette";
  AddPalette(255);
  EXPECT_EQ(qv_SaveImage(1, 0, out.c_str()), -1) << "a palette short of 256";
  EXPECT_EQ(qv_SaveImage(0, 0, out.c_str()), -1) << "no render picture";
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(SaveImageApi, AFileThatCannotBeWrittenGivesMinusTwoAndLeavesNothing) {
  AddPalette(256);
  Window(8, 8, 8);
  EXPECT_EQ(qv_SaveImage(1, 0, (dir_ + "missing/x.bmp").c_str()), -2);
  EXPECT_EQ(qv_SaveImage(1, 0, nullptr), -2);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".kvtmp"), std::string::npos) << e.path();
}

}  // namespace
