#pragma once
// Window frames without a title bar, called as the titled ones (window_def_procs.h) but
// answering only draw, hit and regions (every other message does nothing and answers 0); none
// keeps a record of its own:
//   2 an oval (the content the oval inscribed in the port, a 4-pixel ring around it),
//   3 a rounded callout and 5 a square one, each with a pointer triangle chosen by the variant,
//   4 a bevelled panel, 6 a rectangle in a 2-pixel grey frame, 7 a frameless rectangle.
// Hits answer 0 outside, 1 in the content, 2 on the frame or the pointer (a drag).
#include "platform/windows.h"

#include <cstdint>

int32_t WindowDefProc2(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc3(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc4(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc5(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc6(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc7(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);

// Joins to rgn the pointer triangle of a callout's variant (0 to 7) on the grown box r; any
// other variant has no pointer.
void AddCalloutPointer(RgnHandle rgn, const Rect* r, int16_t variant);
