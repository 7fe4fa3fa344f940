#pragma once
// The geometry window (window slot 9) and its offscreen port as the drawing code reaches them.
// The window layer opens both and hands them over here; drawing never opens or disposes them.
// Without a window every drawing operation of the display does nothing.
#include "platform/quickdraw.h"
#include "platform/windows.h"

constexpr int16_t kGeoWindowSlot = 9;

void SetGeoWindowPorts(WindowPtr window, CGrafPtr offscreen);
WindowPtr GetGeoWindow();
CGrafPtr GetGeoOffscreenPort();
// Whether the offscreen port exists (the shell's IsGeoOffscreenWorldOpen answers it).
bool GeoOffscreenPortExists();
// The geometry window's port rectangle; (0, 0, 0, 0) without a window.
Rect GetGeoPortRect();
