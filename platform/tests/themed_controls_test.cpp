// The plain look of the themed control drawing, by the pixels each state leaves, and its test log.
#include "platform/themed_controls.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/quickdraw.h"

namespace {

class ThemedControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    port_ = NewOffscreenPort(&kFrame, 32);
    ASSERT_NE(port_, nullptr);
    GetPort(&saved_);
    SetPort(port_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&kFrame);
  }
  void TearDown() override {
    ZMKXSetThemedDrawingLogForTests(nullptr);
    SetPort(saved_);
    DisposeOffscreenPort(port_);
  }
  static bool Is(int16_t h, int16_t v, int16_t colour) {
    RGBColor c;
    GetCPixel(h, v, &c);
    const RGBColor want = ZmkColor(colour);
    return (c.red >> 8) == (want.red >> 8) && (c.green >> 8) == (want.green >> 8) && (c.blue >> 8) == (want.blue >> 8);
  }
  static constexpr Rect kFrame{0, 0, 40, 100};
  CGrafPtr port_ = nullptr;
  GrafPtr saved_ = nullptr;
};

TEST_F(ThemedControlsTest, PushButtonStates) {
  const Rect r{10, 10, 30, 90};
  struct Case {
    int32_t state;
    int16_t edge;    // the colour of the rectangle's top-left pixel
    int16_t inside;  // and of one well inside
  } cases[] = {{0, 16, 11}, {4, 16, 14}, {2, 14, 11}, {8, 16, 11}};
  for (const Case& c : cases) {
    EraseRect(&kFrame);
    ZMKXDrawControlBackground(1, c.state, &r);
    EXPECT_TRUE(Is(10, 10, c.edge)) << c.state;
    EXPECT_TRUE(Is(50, 20, c.inside)) << c.state;
    // The default mark is a second frame: the pixel inside the outer one is dark too.
    EXPECT_EQ(Is(11, 11, 16), c.state == 8) << c.state;
  }
}

TEST_F(ThemedControlsTest, CheckAndRadioGlyphsShowTheirValue) {
  const Rect box{10, 10, 23, 23};
  ZMKXDrawControlBackground(5, 0, &box);
  EXPECT_TRUE(Is(10, 10, 16));
  EXPECT_TRUE(Is(16, 16, 17));
  ZMKXDrawControlBackground(5, 1, &box);
  EXPECT_TRUE(Is(16, 16, 16));  // the cross passes the centre
  const Rect radio{10, 40, 24, 54};
  ZMKXDrawControlBackground(6, 0, &radio);
  EXPECT_TRUE(Is(47, 17, 17));
  ZMKXDrawControlBackground(6, 1, &radio);
  EXPECT_TRUE(Is(47, 17, 16));
  EXPECT_TRUE(Is(40, 10, 17));  // the corner is outside the disc
}

TEST_F(ThemedControlsTest, TextInkAndTheLog) {
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  const Rect r{5, 5, 35, 95};
  const unsigned char title[] = "\x02WW";
  ZMKXDrawControlText(5, 2, &r, title);
  bool grey = false, black = false;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) {
      grey = grey || Is(h, v, 8);
      black = black || Is(h, v, 1);
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black);
  ZMKXEraseUIRect(&r);
  EXPECT_TRUE(Is(50, 20, 11));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, ZMKXThemedCall::kText);
  EXPECT_EQ(log[0].part, 5);
  EXPECT_EQ(log[0].state, 2);
  EXPECT_EQ(log[0].text, "WW");
  EXPECT_TRUE(EqualRect(&log[0].rect, &r));
  EXPECT_EQ(log[1].kind, ZMKXThemedCall::kErase);
  ZMKXSetThemedDrawingLogForTests(nullptr);
  ZMKXEraseUIRect(&r);
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
