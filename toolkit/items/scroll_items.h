#pragma once
// ScrollBar items: the toolbox control an item made from its 'CNTL' holds. On an item that is
// not a ScrollBar or has no control the operations do nothing and read 0.
#include "platform/controls.h"
#include "platform/quickdraw.h"

#include <cstdint>

int16_t TKGetScrollBarValue(int16_t window, int16_t item);
int16_t TKGetScrollBarMin(int16_t window, int16_t item);
int16_t TKGetScrollBarMax(int16_t window, int16_t item);
void TKSetScrollBarValue(int16_t window, int16_t item, int16_t value);
void TKSetScrollBarMin(int16_t window, int16_t item, int16_t value);
void TKSetScrollBarMax(int16_t window, int16_t item, int16_t value);

// Tracks the control from a press at a point in dialog coordinates and steps the value by the
// part released in: the arrows by 1 within the range, the page parts by 1 with the control
// keeping the range. Answers the part (0 for none or no control).
int16_t TKTrackScrollBar(int16_t window, int16_t item, Point pt);
