// Row sizes, scaled copies and masks over small offscreen images of known pixels.
#include "platform/offscreen_worlds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// ---- worlds whose rows are whole words ---------------------------------------------------------

// Every pixel of a port as 0x00RRGGBB, read through the port layer (not the rows themselves).
std::vector<uint32_t> Pixels(CGrafPtr p) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(p);
  const Rect b = (**GetPortPixMap(p)).bounds;
  std::vector<uint32_t> out;
  for (int16_t v = b.top; v < b.bottom; ++v)
    for (int16_t h = b.left; h < b.right; ++h) {
      RGBColor c{};
      GetCPixel(h, v, &c);
      out.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
    }
  SetPort(saved);
  return out;
}

// Every pixel of a port as stored in its rows (an index, a bit or a 0x00RRGGBB word), each row
// found by the pixel map's row bytes.
std::vector<uint32_t> Stored(CGrafPtr p) {
  const PixMap& pm = **GetPortPixMap(p);
  const int32_t w = pm.bounds.right - pm.bounds.left, h = pm.bounds.bottom - pm.bounds.top;
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(y) * size_t(pm.rowBytes & 0x3FFF);
    for (int32_t x = 0; x < w; ++x) {
      if (pm.pixelSize == 32) out.push_back(reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF);
      else if (pm.pixelSize == 8) out.push_back(row[x]);
      else out.push_back((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
  }
  return out;
}

// A scene that touches the last pixel of each row: shapes, a pattern, text, inversion, a scroll,
// and a copy in from a port of the other row size.
void DrawScene(CGrafPtr p, CGrafPtr other) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(p);
  const Rect b = (**GetPortPixMap(p)).bounds;
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
  RGBForeColor(&red);
  Rect oval{int16_t(b.top + 1), int16_t(b.left + 2), int16_t(b.bottom - 3), int16_t(b.right)};
  PaintOval(&oval);
  RGBForeColor(&blue);
  Rect band{int16_t(b.top + 4), b.left, int16_t(b.top + 9), b.right};
  FillRect(&band, &qd.gray);
  MoveTo(b.left, b.bottom - 1);
  LineTo(int16_t(b.right - 1), b.top);
  MoveTo(int16_t(b.left + 1), int16_t(b.bottom - 2));
  DrawText("Wg7", 0, 3);
  Rect corner{b.top, int16_t(b.right - 5), int16_t(b.top + 6), b.right};
  InvertRect(&corner);
  Rect scroll{int16_t(b.top + 2), b.left, int16_t(b.bottom - 1), b.right};
  ScrollRect(&scroll, 3, 1, nullptr);
  SetPort(other);
  const Rect ob = (**GetPortPixMap(other)).bounds;
  PaintRect(&ob);
  SetPort(p);
  Rect from{ob.top, ob.left, int16_t(ob.top + 4), int16_t(ob.left + 5)};
  Rect to{int16_t(b.bottom - 4), int16_t(b.right - 5), b.bottom, b.right};
  ForeColor(blackColor);
  BackColor(whiteColor);
  CopyBits(GetPortBitMapForCopyBits(other), GetPortBitMapForCopyBits(p), &from, &to, srcXor, nullptr);
  SetPort(saved);
}

TEST_F(OffscreenWorlds, WordRowsDrawTheSamePixelsAsTheNarrowestRows) {
  struct Case {
    int16_t depth, width;
  };
  // Widths whose narrowest rows are not whole words, and one that is.
  const Case cases[] = {{1, 13}, {1, 40}, {8, 13}, {8, 18}, {8, 24}, {32, 13}};
  for (const Case& c : cases) {
    const Rect r{3, 7, 23, int16_t(7 + c.width)};
    CGrafPtr narrow = Port(r, c.depth);
    CGrafPtr wide = NewOffscreenPortRows(&r, c.depth, RowBytesFor(r, c.depth));
    ASSERT_NE(wide, nullptr) << c.depth << "@" << c.width;
    ports_.push_back(wide);
    EXPECT_EQ((**GetPortPixMap(wide)).rowBytes, int16_t(0x8000 | RowBytesFor(r, c.depth)));
    const Rect small{0, 0, 6, 9};
    CGrafPtr otherNarrow = Port(small, c.depth);
    CGrafPtr otherWide = NewOffscreenPortRows(&small, c.depth, RowBytesFor(small, c.depth));
    ASSERT_NE(otherWide, nullptr);
    ports_.push_back(otherWide);
    DrawScene(narrow, otherNarrow);
    DrawScene(wide, otherWide);
    const std::vector<uint32_t> a = Pixels(narrow), b = Pixels(wide);
    EXPECT_EQ(a, b) << c.depth << "@" << c.width;
    EXPECT_EQ(Stored(narrow), Stored(wide)) << c.depth << "@" << c.width;
    EXPECT_GT(std::count(a.begin(), a.end(), 0xFFFFFFu), 0) << "some white is left";
    EXPECT_LT(std::count(a.begin(), a.end(), 0xFFFFFFu), std::ptrdiff_t(a.size())) << "the scene drew";
    // Copies between the two row sizes keep every pixel, both ways.
    CGrafPtr back = Port(r, c.depth);
    CopyBits(GetPortBitMapForCopyBits(wide), GetPortBitMapForCopyBits(back), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(Pixels(back), a);
    EXPECT_EQ(Stored(back), Stored(narrow));
    CGrafPtr wide2 = NewOffscreenPortRows(&r, c.depth, RowBytesFor(r, c.depth));
    ASSERT_NE(wide2, nullptr);
    ports_.push_back(wide2);
    CopyBits(GetPortBitMapForCopyBits(narrow), GetPortBitMapForCopyBits(wide2), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(Pixels(wide2), a);
    EXPECT_EQ(Stored(wide2), Stored(narrow));
  }
}

TEST_F(OffscreenWorlds, APictureRecordedInAWordRowWorldDrawsItsPixels) {
  const Rect r{0, 0, 9, 11};
  CGrafPtr wide = NewOffscreenPortRows(&r, 8, RowBytesFor(r, 8));
  ASSERT_NE(wide, nullptr);
  ports_.push_back(wide);
  CGrafPtr other = Port(Rect{0, 0, 6, 9}, 8);
  DrawScene(wide, other);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(wide);
  PicHandle pic = OpenPicture(&r);
  ClosePicture();
  ASSERT_NE(pic, nullptr);
  CGrafPtr target = Port(r, 8);
  SetPort(target);
  DrawPicture(pic, &r);
  SetPort(saved);
  KillPicture(pic);
  EXPECT_EQ(Pixels(target), Pixels(wide));
  EXPECT_EQ(Stored(target), Stored(wide));
}

TEST_F(OffscreenWorlds, ScaledCopiesAndMasksReadAndWriteWordRows) {
  // The same copy and mask over worlds of either row size give the same pixels.
  std::vector<uint32_t> results[2];
  for (int wide = 0; wide < 2; ++wide) {
    auto make = [&](const Rect& r, int16_t depth) {
      CGrafPtr p = wide ? NewOffscreenPortRows(&r, depth, RowBytesFor(r, depth)) : NewOffscreenPort(&r, depth);
      EXPECT_NE(p, nullptr);
      ports_.push_back(p);
      return p;
    };
    CGrafPtr src = make(Rect{0, 0, 3, 5}, 8);
    CGrafPtr dst = make(Rect{0, 0, 6, 10}, 8);
    CGrafPtr mask = make(Rect{0, 0, 3, 5}, 1);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 5; ++col) Index(src, col, row) = uint8_t(row == col ? 0 : 35 + row * 5 + col);
    CopyOffscreenScaled(src, dst, Rect{0, 0, 3, 5}, Rect{0, 0, 6, 10});
    MaskFromIndex(src, mask, Rect{0, 0, 3, 5}, Point{0, 0}, 0);
    results[wide] = Pixels(dst);
    const std::vector<uint32_t> m = Pixels(mask);
    results[wide].insert(results[wide].end(), m.begin(), m.end());
    EXPECT_FALSE(Bit(mask, 1, 1));
    EXPECT_TRUE(Bit(mask, 4, 2));
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(OffscreenWorlds, RowSizesThatCannotHoldTheRowsAreRefused) {
  struct Case {
    int16_t depth, width;
    int32_t rowBytes;
  };
  const Case cases[] = {
      {8, 13, 12},     // narrower than the row's pixels
      {1, 40, 4},      // 40 bits in 4 bytes
      {8, 13, 15},     // odd
      {32, 3, 14},     // not whole words at 32 bits
      {8, 13, 0x4000}  // beyond the stride field
  };
  for (const Case& c : cases) {
    const Rect r{0, 0, 2, c.width};
    EXPECT_EQ(NewOffscreenPortRows(&r, c.depth, c.rowBytes), nullptr) << c.depth << "@" << c.width << ":" << c.rowBytes;
    EXPECT_EQ(QDError(), pixmapTooDeepErr);
  }
  const Rect r{0, 0, 2, 13};
  CGrafPtr p = NewOffscreenPortRows(&r, 8, 14);  // the narrowest rows, given
  ASSERT_NE(p, nullptr);
  ports_.push_back(p);
  EXPECT_EQ((**GetPortPixMap(p)).rowBytes & 0x3FFF, 14);
}

}  // namespace
