#pragma once
// The program's own window frames. Definitions 0, 8 and 9 are titled windows: a three-grey
// frame, a 19-pixel title bar with a close and a zoom box drawn as small raised buttons, and a
// 16-pixel grow box (definition 8: a narrower title box of variant 5 and a fixed grow outline;
// definition 9: a title in columns split at ";"). Definitions 2 to 7 are shapes without a title
// bar (shaped_window_defs.h). The toolbox calls them with (variant, window, message, parameter)
// and the messages of platform/windows.h; all coordinates are global.
//
// A titled window's WindowDefState lives in its data handle from wNew to wDispose. A window
// whose record could not be made is a window without frame, title bar, grow box or boxes: it
// draws nothing, answers 1 inside its content and 0 outside, and its regions are its port.
#include "platform/windows.h"

#include <cstdint>

#pragma pack(push, 1)
struct WindowDefState {
  Rect userState;        // global: the last unzoomed content rectangle
  Rect stdState;         // global: the zoomed content rectangle
  uint8_t titleContent;  // variant 5: the right end of the title bar stays content
  uint8_t frame;
  uint8_t titleBar;
  uint8_t growBox;
  uint8_t closePressed;  // drawn sunken
  uint8_t zoomPressed;
};
#pragma pack(pop)
static_assert(sizeof(WindowDefState) == 22);

int32_t WindowDefProc0(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc8(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
int32_t WindowDefProc9(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);

// The window's record, null when it has none (or the data handle holds something else).
WindowDefState* GetWindowDefState(WindowPtr window);
// A content rectangle turned into the structure rectangle, in place, by the window's record.
void GetWindowStructRect(WindowPtr window, Rect* rect);
// Draws a counted text at the pen within width pixels: whole when it fits, else the characters
// that fit with an ellipsis after them.
void DrawTruncatedTitle(ConstStr255Param text, int16_t width);

// The title bar's height and the boxes' reserve of a variant-5 title bar kept in the port.
constexpr int16_t kTitleContentBox0 = 69;
constexpr int16_t kTitleContentBox8 = 35;
// The ellipsis that ends a truncated title (the drawing core's code page has it at 0x85).
constexpr uint8_t kTitleEllipsis = 0x85;
