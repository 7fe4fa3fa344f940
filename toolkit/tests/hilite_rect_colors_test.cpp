// The highlight-colour inversion the item looks and the list definitions share: inside the
// rectangle the background and highlight colours trade places, any other colour stays, and the
// next plain inversion flips colours as usual again.
#include "toolkit/draw/item_looks.h"

#include <gtest/gtest.h>

#include "platform/quickdraw.h"

namespace {

uint32_t Px(int16_t h, int16_t v) {
  RGBColor c;
  GetCPixel(h, v, &c);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

TEST(HiliteRectColors, SwapsBackgroundAndHighlightInsideTheRectangleOnly) {
  InitGraf();
  const Rect frame{0, 0, 4, 4};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  ASSERT_NE(port, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, orange{0xFF00, 0xF800, 0x1000}, red{0xFFFF, 0, 0};
  RGBBackColor(&white);
  EraseRect(&frame);
  SetCPixel(1, 1, &orange);
  SetCPixel(2, 1, &red);
  const uint8_t mode = LMGetHiliteMode();
  const Rect inner{1, 1, 3, 3};
  HiliteRectColors(&inner, &white, &orange);
  EXPECT_EQ(Px(1, 1), 0xFFFFFFu);  // highlight became background
  EXPECT_EQ(Px(2, 1), 0xFF0000u);  // another colour stays
  EXPECT_EQ(Px(1, 2), 0xFFF810u);  // background became highlight
  EXPECT_EQ(Px(0, 0), 0xFFFFFFu);  // outside: untouched
  EXPECT_EQ(LMGetHiliteMode(), mode);
  RGBColor back;
  GetBackColor(&back);
  EXPECT_EQ(back.red, white.red);
  // Twice puts the pixels back.
  HiliteRectColors(&inner, &white, &orange);
  EXPECT_EQ(Px(1, 1), 0xFFF810u);
  EXPECT_EQ(Px(1, 2), 0xFFFFFFu);
  SetPort(saved);
  DisposeOffscreenPort(port);
}

}  // namespace
