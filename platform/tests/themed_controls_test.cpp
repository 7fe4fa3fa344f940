// The plain look of the themed control drawing, by the pixels each state leaves, and its test log.
#include "platform/themed_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

namespace {

// Draws control parts, each chosen by a number and a state, into a white offscreen port of 100 by
// 40 and judges them by the colour of chosen pixels, which Is compares with what ZmkColor gives.
// The tables of cases erase the port before each entry, so that an earlier picture can't satisfy a
// later check. A drawing log is a vector local to its test, so TearDown detaches it even if an
// ASSERT ended the test early.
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
  // States 0 and 8 leave the same colours at the corner and well inside, so the pixel at 11, 11 is
  // what tells them apart.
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
  // Drawn over the empty box without erasing; 16, 16 is the centre, 6 pixels in from the corner of
  // a box 13 wide.
  ZMKXDrawControlBackground(5, 1, &box);
  EXPECT_TRUE(Is(16, 16, 16));  // the cross passes the centre
  // Rect goes top, left, bottom, right but Is takes h before v, so the centre of this 14 by 14
  // square is 47, 17.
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
  // A Pascal string, its first byte the length. The escape ends at W, which is no hex digit; a
  // letter from A to F would be read into the number.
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

TEST_F(ThemedControlsTest, PopUpFrameArrowSliderAndSunkenFrameStates) {
  const Rect r{10, 10, 30, 90};
  struct Case {
    int16_t part;
    int32_t state;
    Point spot;      // (v, h)
    int16_t colour;  // what the spot shows
  };
  // Bottom and right lie outside a rectangle, so row 29 and column 89 are its last. For part 4 the
  // bottom left corner has the left edge's colour and the bottom right one the right edge's.
  const Case cases[] = {
      {3, 0, {10, 10}, 16},  {3, 2, {10, 10}, 14}, {3, 8, {10, 10}, 12}, {3, 0, {20, 50}, 17},
      {4, 0, {10, 10}, 14},  {4, 0, {29, 89}, 17}, {4, 0, {29, 10}, 14}, {4, 0, {10, 50}, 14}, {4, 0, {20, 89}, 17},
      {7, 0, {18, 50}, 16},  {7, 2, {18, 50}, 14}, {7, 0, {21, 50}, 16}, {7, 0, {18, 46}, 0},
      {30, 0, {20, 50}, 11}, {30, 8, {20, 50}, 13}, {30, 0, {10, 10}, 16}, {30, 2, {10, 10}, 14},
      {35, 0, {19, 50}, 14}, {35, 0, {18, 11}, 16}, {35, 2, {18, 11}, 14}, {35, 0, {12, 50}, 0},
  };
  for (const Case& c : cases) {
    EraseRect(&kFrame);
    ZMKXDrawControlBackground(c.part, c.state, &r);
    EXPECT_TRUE(Is(c.spot.h, c.spot.v, c.colour)) << "part " << c.part << " state " << c.state << " at ("
                                                   << c.spot.h << ", " << c.spot.v << ")";
  }
}

int16_t WidthOf(const char* text) {
  Str255 s{};
  s[0] = uint8_t(std::strlen(text));
  std::memcpy(s + 1, text, s[0]);
  return StringWidth(s);
}

TEST_F(ThemedControlsTest, TabsFillTheirRectanglesAndDrawTheirLabels) {
  const Rect area{2, 4, 38, 98};
  // Length-prefixed labels packed one after another, 3 + 2 + 4 = 9 bytes.
  const uint8_t labels[] = {2, 'A', 'B', 1, 'C', 3, 'D', 'E', 'F'};
  const uint32_t flags[3] = {1, 0, 1};
  Rect rects[3] = {};
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  GrafPtr before = nullptr;
  GetPort(&before);
  // The selected tab counts from 0 and the hot one from 1: here 1 is the second tab and 3 the
  // third.
  ZMKXDrawControlTabs(nullptr, &area, labels, sizeof labels, 3, 1, flags, rects, 3, true);
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(before, after);
  const int16_t widths[3] = {WidthOf("AB"), WidthOf("C"), WidthOf("DEF")};
  int16_t h = 6;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rects[i].left, h) << i;
    // A tab is 12 wider than its label and the next starts where it ends: a label 18 wide that
    // starts at 6 gives a tab from 6 to 36.
    EXPECT_EQ(rects[i].right, h + widths[i] + 12) << i;
    EXPECT_EQ(rects[i].top, i == 1 ? 2 : 4) << "the selected tab stands 2 higher";
    EXPECT_EQ(rects[i].bottom, 2 + kZMKXTabHeight);
    h = rects[i].right;
  }
  // Faces: the selected one in the face, the others light; the panel painted with redraw.
  EXPECT_TRUE(Is(int16_t(rects[1].left + 2), 3, 11));
  EXPECT_TRUE(Is(int16_t(rects[0].left + 2), 5, 13));
  EXPECT_TRUE(Is(50, 30, 11));
  // Labels: black, grey for the disabled second tab, blue for the hot third one.
  auto any = [&](const Rect& r, int16_t colour) {
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t x = r.left; x < r.right; ++x)
        if (Is(x, v, colour)) return true;
    return false;
  };
  EXPECT_TRUE(any(rects[0], 1));
  // The second tab is both selected and disabled, and being disabled decides the colour of its
  // label.
  EXPECT_TRUE(any(rects[1], 8));
  EXPECT_FALSE(any(rects[1], 1));
  EXPECT_TRUE(any(rects[2], 12));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, ZMKXThemedCall::kTabs);
  EXPECT_EQ(log[0].labels, (std::vector<std::string>{"AB", "C", "DEF"}));
  EXPECT_EQ(log[0].state, 1);
  EXPECT_EQ(log[0].hot, 3);
  EXPECT_TRUE(log[0].redraw);
  // Without redraw the panel is left alone; a buffer that ends early leaves the later labels empty.
  EraseRect(&kFrame);
  // Six bytes end with the third label's length byte: the 3 is there but its letters aren't, so
  // the label is empty and its tab only 12 wide.
  ZMKXDrawControlTabs(nullptr, &area, labels, 6, 3, 0, flags, rects, -1, false);
  EXPECT_TRUE(Is(50, 30, 17));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].labels, (std::vector<std::string>{"AB", "C", ""}));
  EXPECT_FALSE(log[1].redraw);
  EXPECT_EQ(rects[2].right - rects[2].left, 12);
}

TEST_F(ThemedControlsTest, TheHotItemNamesNothingUntilSet) {
  const ZMKXHotItem* hot = ZMKXGetHotItem();
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(hot->window, nullptr);
  EXPECT_EQ(hot->hot, 0);
  ZMKXHotItem set;
  // The port only serves as an address that isn't null, for the comparison below.
  set.window = reinterpret_cast<WindowPtr>(port_);
  set.item = 4;
  set.hot = 0x100;
  set.tab = 2;
  ZMKXSetHotItemForTests(&set);
  EXPECT_EQ(ZMKXGetHotItem()->window, set.window);
  EXPECT_EQ(ZMKXGetHotItem()->item, 4);
  EXPECT_EQ(ZMKXGetHotItem()->tab, 2);
  // Null puts the unset item back, so later tests in the same process don't see this one.
  ZMKXSetHotItemForTests(nullptr);
  EXPECT_EQ(ZMKXGetHotItem()->window, nullptr);
  EXPECT_EQ(ZMKXGetHotItem()->tab, -1);
}

}  // namespace
