#pragma once
// The toolbox's themed drawing of control parts, which native-mode branches of the program's
// control definition call. Native mode is off on this platform (ZMKXGetNativeMode), so these run
// only under the test switch; they draw a plain look of ours in the toolbox colours:
//   background part 1 (push button): the face (colour 11) framed in dark (16); pressed (state
//     bit 4) fills with mid (14); the default mark (bit 8) adds a second dark frame outside.
//   background part 5 (check box): a white box framed in dark; value on (bit 1) adds a cross.
//   background part 6 (radio button): a white disc ringed in dark; value on adds a dark dot.
//   text: the title in black (colour 1), grey (8) when inactive (bit 2); part 1 centred in the
//     rectangle, parts 5 and 6 from its left edge, both centred vertically.
// State bits: 1 on, 2 inactive, 4 pressed, 8 default; 0x1000 picture button.
// Each call can be recorded for tests (ZMKXSetThemedDrawingLogForTests).
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>
#include <vector>

void ZMKXDrawControlBackground(int16_t part, int32_t state, const Rect* r);
void ZMKXDrawControlText(int16_t part, int32_t state, const Rect* r, ConstStr255Param title);
// Paints the rectangle in the themed dialog face (colour 11).
void ZMKXEraseUIRect(const Rect* r);

// Tests only: every themed call is appended to the log while one is set (null: none).
struct ZMKXThemedCall {
  enum Kind { kBackground, kText, kErase } kind;
  int16_t part;
  int32_t state;
  Rect rect;
  std::string text;
};
void ZMKXSetThemedDrawingLogForTests(std::vector<ZMKXThemedCall>* log);
