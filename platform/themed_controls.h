#pragma once
// The toolbox's themed drawing of control parts, which native-mode branches of the program's
// control definition call. Native mode is off on this platform (ZMKXGetNativeMode), so these run
// only under the test switch; they draw a plain look of ours in the toolbox colours:
//   background part 1 (push button): the face (colour 11) framed in dark (16); pressed (state
//     bit 4) fills with mid (14); the default mark (bit 8) adds a second dark frame outside.
//   background part 5 (check box): a white box framed in dark; value on (bit 1) adds a cross.
//   background part 6 (radio button): a white disc ringed in dark; value on adds a dark dot.
//   background part 3 (pop-up box): a white field (17) framed in dark (16), grey (14) when
//     inactive; hot (bit 8) frames it in the selection blue (12).
//   background part 4 (sunken frame): one pixel, shadow (14) along the top and left, white (17)
//     along the bottom and right.
//   background part 7 (pop-up arrow): a down-pointing triangle centred in the rectangle, dark
//     (16), grey (14) when inactive.
//   background part 30 (slider thumb): the face (11) framed in dark (16), grey (14) when
//     inactive; hot fills it with the light face (13).
//   background part 35 (slider track): a groove 4 pixels high centred vertically, shadow (14)
//     framed in dark (16), inset 1 from the rectangle's ends.
//   text: the title in black (colour 1), grey (8) when inactive (bit 2); part 1 centred in the
//     rectangle, parts 5 and 6 from its left edge, both centred vertically.
// State bits: 1 on, 2 inactive, 4 pressed, 8 default (push buttons) or hot (the other parts);
// 0x1000 picture button.
// Each call can be recorded for tests (ZMKXSetThemedDrawingLogForTests).
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstddef>

#include <cstdint>
#include <string>
#include <vector>

void ZMKXDrawControlBackground(int16_t part, int32_t state, const Rect* r);
void ZMKXDrawControlText(int16_t part, int32_t state, const Rect* r, ConstStr255Param title);
// Paints the rectangle in the themed dialog face (colour 11).
void ZMKXEraseUIRect(const Rect* r);
// The same for a region (in the current port's coordinates).
void ZMKXEraseUIRgn(RgnHandle rgn);

// A strip of tabs in the window's port (the current port is kept). labels holds count counted
// strings one after the other in labelBytes bytes; a tab whose string lies past the end has an
// empty label. selected is 0-based; flags has count words (bit 0 enabled) and rects count
// rectangles, which the call fills. hot is the tab under the mouse (1-based; others: none).
// Plain look: tabs side by side from area.left + 2, each its label's width + 12 wide; the
// selected one from area.top, the others from area.top + 2, all down to area.top + 20 (the
// rectangles stored are those); the selected tab in the face (11), the others in the light face
// (13), framed in dark (16); labels in black (1), grey (8) for a disabled tab, the selection
// blue (12) for the hot one. With redraw the panel below (area.top + 20 to area.bottom) is
// painted in the face and framed in dark too; without it only the tab row is drawn.
void ZMKXDrawControlTabs(WindowPtr window, const Rect* area, const uint8_t* labels, size_t labelBytes,
                         int16_t count, int16_t selected, const uint32_t* flags, Rect* rects, int32_t hot,
                         bool redraw);
constexpr int16_t kZMKXTabHeight = 20;

// The toolbox's hot item: the dialog item under the mouse in native mode, with its hot value
// (the high byte non-zero while it is hot, that is above 255) and, for a strip of tabs, the tab
// under the mouse. Native mode is off on this platform: nothing but a test sets it, and it
// names no window until then.
struct ZMKXHotItem {
  WindowPtr window = nullptr;
  int16_t item = 0;
  uint16_t hot = 0;
  int32_t tab = -1;
};
const ZMKXHotItem* ZMKXGetHotItem();  // never null
void ZMKXSetHotItemForTests(const ZMKXHotItem* hot);  // null: none

// Tests only: every themed call is appended to the log while one is set (null: none).
struct ZMKXThemedCall {
  enum Kind { kBackground, kText, kErase, kTabs } kind;
  int16_t part;
  int32_t state;  // tabs: the selected tab (0-based)
  Rect rect;      // tabs: the area
  std::string text;
  // tabs only
  std::vector<std::string> labels = {};
  int32_t hot = 0;
  bool redraw = false;
};
void ZMKXSetThemedDrawingLogForTests(std::vector<ZMKXThemedCall>* log);
