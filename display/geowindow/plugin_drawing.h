#pragma once
// Drawing calls of the plug-in interface into the geometry window's current port (and its
// mirror): a 3-D line of a coordinate system in a colour and pen width.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// The segment from -> to, given in coordinate system cs, projected and clipped to the window,
// drawn with a pen of width x width pixels in the packed colour (red in bits 0 to 7, green 8 to
// 15, blue 16 to 23). The display coordinate system, the pen and the colour are put back.
void qv_DrawLine3d(int16_t cs, const TPt3d& from, const TPt3d& to, int32_t colour, int32_t width);
RGBColor PackedColorRGB(int32_t colour);
