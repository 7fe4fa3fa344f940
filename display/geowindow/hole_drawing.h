#pragma once
// The hole features in the geometry window: a mark on the top point, the axis down to the bottom
// point and a bar across a pointed or round bottom, in the colour of the hole's type (gold while
// selected). Every visible hole feature is drawn into the window's image at the end of each
// drawing pass.
#include <cstdint>

#include "platform/quickdraw.h"

// The hole colour table, packed red in the low byte: entries 0 to 9 by hole type (9 for a type
// above 9, 0 below 0) and entry 10, the selected colour.
int32_t HoleColourEntry(int32_t entry);
// The colour the hole feature is drawn in: its type's entry, or the selected one.
int32_t HoleFeatureColour(int32_t hole);

// Shape 0 an X, shape 1 a plus, of the half-size in pixels about the centre, in the packed
// colour; mode is the pen of the plug-in 2-D line (1: a solid pen of one pixel).
void DrawHoleMark(Point centre, int32_t colour, int16_t halfSize, int32_t mode, int32_t shape);

// One hole feature clipped to the view rectangle {left, top, right, bottom} in window pixels;
// nothing unless hole features are shown (display toolbar item 23) and the hole feature is
// visible. The display coordinate system, pen and colour are put back.
void DrawHoleFeature(int32_t hole, const int32_t viewRect[4]);
// Every visible hole feature; params is the view rectangle as above (a draw callback of the
// pass's end). Answers 0.
int32_t DrawAllHoleFeatures(void* params);
