#pragma once
// The fixed colours the user interface draws with and their native-mode counterparts, and the
// pen and colour state of the current port saved, set and restored around a drawing. Every
// setter fills the colour it is given and hands the same pointer back.
#include "platform/quickdraw.h"
#include "platform/rgb_color.h"

#include <cstdint>

constexpr uint16_t kFaceGreyComponent = 0xDC28;
constexpr uint16_t kDisabledGreyComponent = 0x7373;

// The dialog-face grey (0xDC28 each component); in native mode the system face colour.
RGBColor* SetRGBFaceGrey(RGBColor* c);
// The disabled-text grey (0x7373 each component); in native mode toolbox colour 8.
RGBColor* SetRGBDisabledGrey(RGBColor* c);
RGBColor* SetRGB(RGBColor* c, uint16_t red, uint16_t green, uint16_t blue);

// SetRGBBlack and SetRGBWhite are the colour record's own (platform/rgb_color.h).
RGBColor* SetRGBRed(RGBColor* c);
RGBColor* SetRGBGreen(RGBColor* c);
RGBColor* SetRGBBlue(RGBColor* c);
RGBColor* SetRGBYellow(RGBColor* c);
RGBColor* SetRGBAmber(RGBColor* c);
RGBColor* SetRGBPaleYellow(RGBColor* c);
RGBColor* SetRGBDarkYellow(RGBColor* c);
RGBColor* SetRGBNearBlack(RGBColor* c);
RGBColor* SetRGBDarkGrey(RGBColor* c);
// The greys of the native look take toolbox colours in native mode: shadow 8, button and
// palette 11.
RGBColor* SetRGBShadowGrey(RGBColor* c);
RGBColor* SetRGBButtonGrey(RGBColor* c);
// 0xBEBE, 0xBEBE, 0xBEBD: its blue one below, so that it never matches a grey drawn by level.
RGBColor* SetRGBPaletteGrey(RGBColor* c);
bool RGBColorEquals(const RGBColor& a, const RGBColor& b);

// The platform flags of the palette grey's high-colour variant: never both set here (no
// 16-colour screen of an old system).
inline constexpr bool bOnWin95 = false;
inline constexpr bool bIsHigh16Color = false;

// The port's pen and colour state is saved and restored by SaveColorState and RestoreColorState
// (services/ctool.h).
// Black on white, pattern 12 of system pattern list 0, 1 x 1, mode 8: what interaction tools
// draw their pictures with, between SaveColorState and RestoreColorState.
void SetMarkerPen();
void SetWhitePen();  // the same, white on white
// Steps the colour of a palette entry (red by 1000, carrying into green, then blue) until the
// mouse button is pressed, then puts the entry back as it was.
void AnimatePaletteEntry(void* palette, int16_t index);
// One step of that animation.
RGBColor StepAnimatedColor(RGBColor c);
// The colour a grey level (0 black .. 65535 white) draws in: the level itself in the classic
// look; in native mode one of six toolbox colours by its band.
RGBColor PenGreyColor(uint16_t level);
// Pen size in both directions and a grey foreground of that level, in the current port.
void SetGreyPen(int16_t penSize, uint16_t level);
