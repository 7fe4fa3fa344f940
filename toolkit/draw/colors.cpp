/*
 * Fills colour records with fixed values, or with toolbox colours in native mode for the greys
 * that go through NativeOr, and sets pen state on the current port. The pen functions leave their
 * colours, size and mode in place, so the caller brackets them. The palette animation repeats a
 * pure colour step and writes each result to the entry.
 */
#include "toolkit/draw/colors.h"

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

namespace {
// The toolbox colours native mode draws in (platform/quickdraw.h's ZmkColor table).
constexpr int16_t kNativeFaceColor = 13;
constexpr int16_t kNativeDisabledColor = 8;
constexpr int16_t kNativeShadowColor = 8;
constexpr int16_t kNativeButtonColor = 11;
constexpr int16_t kMarkerPattern = 12;  // of system pattern list 0
constexpr int16_t kMarkerPenMode = 8;

RGBColor* Fill(RGBColor* c, uint16_t r, uint16_t g, uint16_t b) {
  // A null colour is skipped and handed back as null, so the setters built on this accept one.
  if (c) *c = RGBColor{r, g, b};
  return c;
}
RGBColor* NativeOr(RGBColor* c, int16_t native, uint16_t r, uint16_t g, uint16_t b) {
  if (c && ZMKXGetNativeMode()) {
    *c = ZmkColor(native);
    return c;
  }
  return Fill(c, r, g, b);
}
}  // namespace

RGBColor* SetRGBFaceGrey(RGBColor* c) {
  return NativeOr(c, kNativeFaceColor, kFaceGreyComponent, kFaceGreyComponent, kFaceGreyComponent);
}

RGBColor* SetRGBDisabledGrey(RGBColor* c) {
  return NativeOr(c, kNativeDisabledColor, kDisabledGreyComponent, kDisabledGreyComponent, kDisabledGreyComponent);
}

RGBColor* SetRGB(RGBColor* c, uint16_t red, uint16_t green, uint16_t blue) { return Fill(c, red, green, blue); }

RGBColor* SetRGBRed(RGBColor* c) { return Fill(c, 0xFFFF, 0, 0); }
RGBColor* SetRGBGreen(RGBColor* c) { return Fill(c, 0, 0xFFFF, 0); }
RGBColor* SetRGBBlue(RGBColor* c) { return Fill(c, 0, 0, 0xFFFF); }
RGBColor* SetRGBYellow(RGBColor* c) { return Fill(c, 0xFFFF, 0xFFFF, 0); }
RGBColor* SetRGBAmber(RGBColor* c) { return Fill(c, 0xFF00, 0xF800, 0x1000); }
RGBColor* SetRGBPaleYellow(RGBColor* c) { return Fill(c, 0xEE48, 0xEE48, 0xB798); }
RGBColor* SetRGBDarkYellow(RGBColor* c) { return Fill(c, 0xE6E6, 0xE6E6, 0); }
RGBColor* SetRGBNearBlack(RGBColor* c) { return Fill(c, 0x0505, 0x0505, 0x0505); }
RGBColor* SetRGBDarkGrey(RGBColor* c) { return Fill(c, 0x2100, 0x2100, 0x2100); }
RGBColor* SetRGBShadowGrey(RGBColor* c) { return NativeOr(c, kNativeShadowColor, 0x7373, 0x7373, 0x7373); }
RGBColor* SetRGBButtonGrey(RGBColor* c) { return NativeOr(c, kNativeButtonColor, 0xB851, 0xB851, 0xB851); }
RGBColor* SetRGBPaletteGrey(RGBColor* c) {
  if (bOnWin95 && bIsHigh16Color && !ZMKXGetNativeMode()) return Fill(c, 0xC000, 0xC000, 0xC000);
  return NativeOr(c, kNativeButtonColor, 0xBEBE, 0xBEBE, 0xBEBD);
}

bool RGBColorEquals(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

namespace {
void ApplyMarkerPen(bool whiteFore) {
  // The background is white for both pens; only the foreground differs.
  RGBColor fore{}, back{};
  if (whiteFore) SetRGBWhite(&fore);
  else SetRGBBlack(&fore);
  SetRGBWhite(&back);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  GrafPtr port = nullptr;
  GetPort(&port);
  if (port) {
    Pattern pat = port->pnPat;  // left as it is when the list lacks the pattern
    GetIndPattern(&pat, 0, kMarkerPattern);
    PenPat(&pat);
  }
  PenSize(1, 1);
  PenMode(kMarkerPenMode);
}
}  // namespace

void SetMarkerPen() { ApplyMarkerPen(false); }
void SetWhitePen() { ApplyMarkerPen(true); }

RGBColor StepAnimatedColor(RGBColor c) {
  constexpr uint32_t kStep = 1000, kTop = 63999;
  // Each component restarts at 0 when it would pass the top and carries into the next.
  uint32_t r = c.red + kStep;
  // The sum is held in 32 bits: 65535 + 1000 gives 66535 and restarts at 0, where 16 bits would
  // wrap to 999 and pass as in range.
  if (r > kTop) {
    r = 0;
    uint32_t g = c.green + kStep;
    if (g > kTop) {
      g = 0;
      const uint32_t b = c.blue + kStep;
      // Blue has nothing to carry into, so it drops to 0. From {63500, 200, 0} a step gives {0,
      // 1200, 0}: red would reach 64500, restarts and carries 1000 into green.
      c.blue = uint16_t(b > kTop ? 0 : b);
    }
    c.green = uint16_t(g);
  }
  c.red = uint16_t(r);
  return c;
}

void AnimatePaletteEntry(void* palette, int16_t index) {
  RGBColor was{};
  Index2Color(index, &was);
  RGBColor c = was;
  // The button is polled before each step, so if it is already down no step is made and the entry
  // is simply written back.
  while (!Button()) {
    c = StepAnimatedColor(c);
    AnimateEntry(palette, index, &c);
  }
  AnimateEntry(palette, index, &was);
}

RGBColor PenGreyColor(uint16_t level) {
  if (!ZMKXGetNativeMode()) return RGBColor{level, level, level};
  // Each limit belongs to the band above it: 3999 is black and 4000 takes colour 16. The level
  // 0x7373 is 29555, below 30000, and takes colour 14; 55000 and up is white.
  if (level < 4000) return RGBColor{0, 0, 0};
  if (level < 12000) return ZmkColor(16);
  if (level < 30000) return ZmkColor(14);
  if (level < 52000) return ZmkColor(11);
  if (level < 55000) return ZmkColor(13);
  return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void SetGreyPen(int16_t penSize, uint16_t level) {
  PenSize(penSize, penSize);
  const RGBColor c = PenGreyColor(level);
  RGBForeColor(&c);
}
