// The program's offscreen port records: depth, row size and the erased rectangle of the ports
// they open, and closing.
#include "services/offscreen_ports.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/offscreen_worlds.h"
#include "platform/quickdraw.h"

namespace {

class OffscreenPortRecords : public ::testing::Test {
 protected:
  void SetUp() override { InitGraf(); }
  void TearDown() override {
    DisposeOffscreen(&rec_);
    QDShutdown();
  }
  OffscreenPortRec rec_{true, nullptr};
};

TEST_F(OffscreenPortRecords, PortsHaveTheDepthAndWordRowsOfTheirKind) {
  struct Case {
    int16_t deviceDepth;
    bool colour, eightBit;
    int16_t width, depth;
    int32_t rowBytes;  // RowBytesFor's value, counted by hand
  };
  const Case cases[] = {
      {32, true, false, 13, 32, 52},  // as deep as the device
      {32, true, true, 13, 8, 16},    // 13 bytes padded to a word (the narrowest even rows are 14)
      {32, true, true, 16, 8, 16},
      {32, false, false, 13, 1, 4},   // one bit: 13 bits in one word (not 2 bytes)
      {32, false, true, 40, 1, 8},    // eightBit has no say over a black-and-white port
      {8, true, false, 13, 8, 16},    // an 8-bit device's colour ports are 8 bits
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetMainDeviceDepth(c.deviceDepth), noErr);
    const Rect r{4, 6, 11, int16_t(6 + c.width)};
    ASSERT_EQ(OpenOffscreenPort(&rec_, &r, c.colour, true, c.eightBit), noErr) << c.width << "@" << c.depth;
    ASSERT_NE(rec_.port, nullptr);
    EXPECT_EQ(rec_.colour, c.colour);
    const PixMap& pm = **GetPortPixMap(rec_.port);
    EXPECT_EQ(pm.pixelSize, c.depth);
    EXPECT_EQ(pm.rowBytes, int16_t(0x8000 | c.rowBytes)) << c.width << "@" << c.depth;
    EXPECT_EQ(c.rowBytes, RowBytesFor(r, c.depth));
    EXPECT_TRUE(EqualRect(&pm.bounds, &r));
    EXPECT_EQ(IsColorPort(rec_.port), c.colour);
  }
}

TEST_F(OffscreenPortRecords, TheRectangleIsErasedAndTheCurrentPortKept) {
  const Rect r{0, 0, 5, 13};
  CGrafPtr current = NewOffscreenPort(&r, 32);
  ASSERT_NE(current, nullptr);
  SetPort(current);
  ASSERT_EQ(OpenOffscreenPort(&rec_, &r, true, true, true), noErr);
  EXPECT_EQ(GetQDPort(), current);
  SetPort(rec_.port);
  for (int16_t v = 0; v < 5; ++v)
    for (int16_t h = 0; h < 13; ++h) {
      RGBColor c{};
      GetCPixel(h, v, &c);
      EXPECT_EQ(c.red & c.green & c.blue, 0xFFFF) << h << "," << v;
    }
  // Drawing reaches the last column of a padded row and not past it.
  PaintRect(&r);
  RGBColor last{};
  GetCPixel(12, 4, &last);
  EXPECT_EQ(last.red | last.green | last.blue, 0);
  SetPort(current);
  DisposeOffscreenPort(current);
}

TEST_F(OffscreenPortRecords, ARefusedRectangleLeavesTheRecordClosed) {
  const Rect good{0, 0, 4, 4}, empty{3, 3, 3, 9}, tooWide{0, 0, 2, 16381};
  ASSERT_EQ(OpenOffscreenPort(&rec_, &good, true, true, false), noErr);
  EXPECT_EQ(OpenOffscreenPort(&rec_, &empty, true, true, false), paramErr);
  EXPECT_EQ(rec_.port, nullptr);
  // 16,381 8-bit pixels pad to 16,384 bytes, more than a row size can say.
  EXPECT_EQ(OpenOffscreenPort(&rec_, &tooWide, true, true, true), pixmapTooDeepErr);
  EXPECT_EQ(rec_.port, nullptr);
  CloseOffscreenPort(&rec_);  // closing a closed record is harmless
  EXPECT_EQ(rec_.port, nullptr);
}

}  // namespace
