#pragma once
// The view palette's window (12) in the shell: made at start-up from its 'WIND' resource,
// drawn on its updates, collapsed into the view bar, shown again when its indicator is drawn,
// and its images, regions and window given back at shutdown.
#include <cstdint>

#include "platform/windows.h"

// The colour window of a 'WIND' resource in the storage of window number n's slot, in front of
// the other windows; the slot records the window, the resource file that held it and the tag
// 'WIND'. Null (nothing recorded) when the resource is missing or damaged, the number is out of
// range or the slot already holds a window.
WindowPtr NewWindowFromRes(int16_t resID, int16_t windowNumber);
// The flag byte of the window a slot holds (its visible byte: 1 shown, 0 hidden); 0 without one.
uint8_t GetWindowSlotFlag(int16_t windowNumber);

// Builds the palette's images and regions, sets the resize flags and makes window 12 from
// 'WIND' 1000 (hidden: it shows once its indicator is drawn). False when the window cannot be
// made; the images are kept then (nothing draws them).
bool InitViewPalette();
// The images and regions given back, and the bar when the palette is collapsed (window 12
// itself goes with the other window records).
void CloseViewPalette();
// After a part opens (or a new one starts): a shown palette is drawn again, on the background
// of the part state now.
void RefreshViewPaletteForPart();
// Registers the start-up and shutdown steps, the update and the clicks of window 12, the collapse hook, the
// actions palette's redraw of the palette's picture and the slot hooks of the palette.
void WireViewPalette();
