// Row sizes, scaled copies and masks over small offscreen images of known pixels.
#include "platform/offscreen_worlds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"

namespace {

class OffscreenWorlds : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
  }
  CGrafPtr Port(const Rect& r, int16_t depth) {
    CGrafPtr p = NewOffscreenPort(&r, depth);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    return p;
  }
  static uint8_t* Row(CGrafPtr p, int32_t row) {
    PixMapHandle pm = GetPortPixMap(p);
    return reinterpret_cast<uint8_t*>((**pm).baseAddr) + size_t(row) * size_t((**pm).rowBytes & 0x3FFF);
  }
  // The 8-bit index at column, row counted from the image's top-left.
  static uint8_t& Index(CGrafPtr p, int32_t col, int32_t row) { return Row(p, row)[col]; }
  static bool Bit(CGrafPtr p, int32_t col, int32_t row) { return (Row(p, row)[col >> 3] & (0x80 >> (col & 7))) != 0; }
  std::vector<CGrafPtr> ports_;
};

TEST_F(OffscreenWorlds, RowBytesRoundUpToWholeLongs) {
  struct Case {
    int16_t width, pixelSize;
    int32_t rowBytes;
  };
  const Case cases[] = {{10, 8, 12}, {10, 1, 4}, {0, 8, 0}, {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {10, 32, 40}, {3, 8, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(RowBytesFor(Rect{5, 20, 9, int16_t(20 + c.width)}, c.pixelSize), c.rowBytes) << c.width << "@" << c.pixelSize;
}

TEST_F(OffscreenWorlds, EnlargingByTwoLeavesEverySecondRowAndColumnInIndexZero) {
  CGrafPtr src = Port(Rect{0, 0, 3, 3}, 8);
  CGrafPtr dst = Port(Rect{10, 20, 16, 26}, 8);  // a world whose bounds do not start at 0
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Index(src, c, r) = 35;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) Index(dst, c, r) = 200;  // overwritten everywhere
  CopyOffscreenScaled(src, dst, Rect{0, 0, 3, 3}, Rect{10, 20, 16, 26});
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(+Index(dst, c, r), (r % 2 == 0 && c % 2 == 0) ? 35 : 0) << r << "," << c;
}

TEST_F(OffscreenWorlds, ShrinkingKeepsTheLastSourcePixelOfEachNearestPlace) {
  CGrafPtr src = Port(Rect{0, 0, 4, 4}, 8);
  CGrafPtr dst = Port(Rect{0, 0, 2, 2}, 8);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) Index(src, c, r) = uint8_t(10 * r + c + 1);
  CopyOffscreenScaled(src, dst, Rect{0, 0, 4, 4}, Rect{0, 0, 2, 2});
  // Rows and columns 0, 1, 2 land on 0, 1 (0.5 + 0.5), 1 (1.5); 3 (2.0) falls outside.
  EXPECT_EQ(+Index(dst, 0, 0), 1);
  EXPECT_EQ(+Index(dst, 1, 0), 3);
  EXPECT_EQ(+Index(dst, 0, 1), 21);
  EXPECT_EQ(+Index(dst, 1, 1), 23);
}

TEST_F(OffscreenWorlds, RectanglesReachingOutsideAWorldTouchOnlyItsPixels) {
  CGrafPtr src = Port(Rect{0, 0, 2, 2}, 8);
  CGrafPtr dst = Port(Rect{0, 0, 4, 4}, 8);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) Index(src, c, r) = 35;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) Index(dst, c, r) = 200;
  // Source 4 x 4 of which the world holds the top-left 2 x 2; destination 4 x 4 from (2, 2), of
  // which the world holds the top-left 2 x 2: a one-to-one copy of the pixels both hold.
  CopyOffscreenScaled(src, dst, Rect{0, 0, 4, 4}, Rect{2, 2, 6, 6});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(+Index(dst, c, r), (r >= 2 && c >= 2) ? 35 : 200) << r << "," << c;
  // Wholly outside either world: nothing changes.
  CopyOffscreenScaled(src, dst, Rect{10, 10, 12, 12}, Rect{0, 0, 2, 2});
  CopyOffscreenScaled(src, dst, Rect{0, 0, 2, 2}, Rect{-5, -5, -1, -1});
  EXPECT_EQ(+Index(dst, 0, 0), 200);
  EXPECT_EQ(+Index(dst, 2, 2), 35);
}

TEST_F(OffscreenWorlds, ADirectColourDestinationTakesTheSourcesColours) {
  CGrafPtr src = Port(Rect{0, 0, 2, 2}, 8);
  CGrafPtr dst = Port(Rect{0, 0, 4, 4}, 32);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) Index(src, c, r) = 35;
  CopyOffscreenScaled(src, dst, Rect{0, 0, 2, 2}, Rect{0, 0, 4, 4});
  RGBColor want{};
  Index2Color(35, &want);
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(Row(dst, 3))[3];
  EXPECT_EQ((pixel >> 16) & 0xFF, uint32_t(want.red >> 8));
  EXPECT_EQ((pixel >> 8) & 0xFF, uint32_t(want.green >> 8));
  EXPECT_EQ(pixel & 0xFF, uint32_t(want.blue >> 8));
}

TEST_F(OffscreenWorlds, TheMaskIsClearWhereThePixelIsTheIndex) {
  CGrafPtr src = Port(Rect{0, 0, 2, 10}, 8);
  CGrafPtr mask = Port(Rect{0, 0, 3, 16}, 1);
  // Row 0: index 7 at columns 0, 3 and 9; row 1: index 7 nowhere.
  for (int c = 0; c < 10; ++c) {
    Index(src, c, 0) = (c == 0 || c == 3 || c == 9) ? 7 : 1;
    Index(src, c, 1) = 2;
  }
  MaskFromIndex(src, mask, Rect{0, 0, 2, 10}, Point{1, 0}, 7);  // from mask row 1
  EXPECT_EQ(+Row(mask, 0)[0], 0) << "rows before the origin untouched";
  EXPECT_EQ(+Row(mask, 1)[0], 0x6F);  // 0110 1111: columns 0 and 3 clear
  EXPECT_EQ(+Row(mask, 1)[1], 0x80);  // column 8 set, 9 clear, the rest untouched
  EXPECT_EQ(+Row(mask, 2)[0], 0xFF);
  EXPECT_EQ(+Row(mask, 2)[1], 0xC0);
  // A source rectangle past the world's right and bottom edges reads only the world's pixels.
  MaskFromIndex(src, mask, Rect{0, 8, 9, 20}, Point{0, 0}, 7);
  EXPECT_TRUE(Bit(mask, 0, 0));
  EXPECT_FALSE(Bit(mask, 1, 0));
  EXPECT_FALSE(Bit(mask, 2, 0)) << "column 10 of the source is outside its world";
}

}  // namespace
