#pragma once
// Display utilities other subsystems call: the bit-image-to-region conversion the view bar
// shapes its buttons with, and the colour-depth test of start-up.
#include "platform/quickdraw.h"

// rgn (made by the caller) receives the shape of bm: through the toolbox's BitMapToRegion when
// the environment record's system version is 0x0700 or above, else through the program's run
// conversion (a negative version counts as below). The conversion's result, unchanged.
OSErr ConvertBitMapToRegion(RgnHandle rgn, const BitMap* bm);

// True when the main device shows 8 or more bits per pixel.
bool MainDeviceHas256Colors();
