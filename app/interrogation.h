#pragma once
// Filling the focused field of a window from a picked entity: the coordinate, length, radius or
// angle the field asks for, written into a toolkit edit item or into the focused edit control
// of an outside module's native window.
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>

// The focused field of `window` filled from the entity. point is null when none goes with the
// pick; the two values name a profile element (-1 and -1: none).
void InterrogatePick(int16_t window, const GeoRef& ref, int32_t extra, bool shift, bool usePoint, const TPt3d* point,
                     int32_t value1, int32_t value2);
