#include "toolkit/draw/colors.h"

#include "platform/quickdraw.h"
#include "platform/windows.h"

namespace {
// The toolbox colours native mode draws in (platform/quickdraw.h's ZmkColor table).
constexpr int16_t kNativeFaceColor = 13;
constexpr int16_t kNativeDisabledColor = 8;
}  // namespace

void SetRGBFaceGrey(RGBColor* c) {
  if (!c) return;
  if (ZMKXGetNativeMode()) *c = ZmkColor(kNativeFaceColor);
  else *c = RGBColor{kFaceGreyComponent, kFaceGreyComponent, kFaceGreyComponent};
}

void SetRGBDisabledGrey(RGBColor* c) {
  if (!c) return;
  if (ZMKXGetNativeMode()) *c = ZmkColor(kNativeDisabledColor);
  else *c = RGBColor{kDisabledGreyComponent, kDisabledGreyComponent, kDisabledGreyComponent};
}

void SetRGB(RGBColor* c, uint16_t red, uint16_t green, uint16_t blue) {
  if (c) *c = RGBColor{red, green, blue};
}

RGBColor PenGreyColor(uint16_t level) {
  if (!ZMKXGetNativeMode()) return RGBColor{level, level, level};
  if (level < 4000) return RGBColor{0, 0, 0};
  if (level < 12000) return ZmkColor(16);
  if (level < 30000) return ZmkColor(14);
  if (level < 52000) return ZmkColor(11);
  if (level < 55000) return ZmkColor(13);
  return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void SetPenGrey(int16_t penSize, uint16_t level) {
  PenSize(penSize, penSize);
  const RGBColor c = PenGreyColor(level);
  RGBForeColor(&c);
}
