#pragma once
// The font of a dialog's edit items.
#include <cstdint>

// Sets font and size in the dialog's port for its edit items (window by number); the flag asks
// for the tighter line height (ascent + leading + 1). Nothing for a window that is not open.
void SetDlogEditFont(int16_t window, int16_t font, int16_t size, bool tightLines);
// The font and size last set for the window's edit items; (0, 0) when none was set since the
// window opened.
void GetDlogEditFont(int16_t window, int16_t* font, int16_t* size);
