#pragma once
// A window may ask to hear of the mouse moving over the desk while it is the front window: the
// desk reports pointer moves (and the program follows the mouse) only while the front window's
// flag is non-zero. The flag belongs to the window and goes with it.
#include <cstdint>

struct WindowRecord;
using WindowPtr = WindowRecord*;

// Nothing happens for a window that is not open; 0 clears the flag.
void SetWindowMouseMoves(WindowPtr window, int16_t on);
// The window's flag; 0 for null or a window that is not open.
int16_t GetWindowMouseMoves(WindowPtr window);
// Whether the front window (FrontWindow) has its flag set; false with no window.
bool FrontWindowTracksMouse();
