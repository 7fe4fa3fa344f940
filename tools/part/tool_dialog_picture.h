#pragma once
// The tool dialog's picture of the current tool (information code 24).
#include <cstdint>

#include "platform/quickdraw.h"

// The tool's outline drawn to fit a width x height picture on a light grey background, taken
// from an offscreen port; the caller owns the picture (KillPicture). Null for a size that is not
// positive or a number without a tool.
PicHandle DrawToolPicture(int32_t tool, int16_t width, int16_t height);
