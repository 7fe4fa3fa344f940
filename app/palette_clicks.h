#pragma once
// A click in a palette that is not in front: the palette comes forward and the same click is
// delivered to it once more (the loop's replay slot), so that it reaches the palette's items as
// a click in front does. The actions palette (window 2) then gives the front back to the front
// work window at the next idle pass, as it floats beside the work windows.
#include "platform/events.h"

#include <cstdint>

// True when the click was taken (the palette selected and the click stored for replay).
// DoContentClick (app/window_clicks.h) asks it for a click behind in window 2 or 13.
bool PaletteBehindClick(const EventRecord& event, int16_t window);
