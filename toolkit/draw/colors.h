#pragma once
// The fixed colours of the classic look and their native-mode counterparts: the dialog-face
// grey, the disabled-text grey, any colour by its components, and a grey pen by level.
#include "platform/rgb_color.h"

#include <cstdint>

constexpr uint16_t kFaceGreyComponent = 0xDC28;
constexpr uint16_t kDisabledGreyComponent = 0x7373;

// The dialog-face grey (0xDC28 each component); in native mode the system face colour.
void SetRGBFaceGrey(RGBColor* c);
// The disabled-text grey (0x7373 each component); in native mode toolbox colour 8.
void SetRGBDisabledGrey(RGBColor* c);
void SetRGB(RGBColor* c, uint16_t red, uint16_t green, uint16_t blue);
// The colour a grey level (0 black .. 65535 white) draws in: the level itself in the classic
// look; in native mode one of six toolbox colours by its band.
RGBColor PenGreyColor(uint16_t level);
// Pen size in both directions and a grey foreground of that level, in the current port.
void SetPenGrey(int16_t penSize, uint16_t level);
