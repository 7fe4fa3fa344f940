#pragma once
// The port interface's modal drag of outlines: while the button stays down the mouse is followed
// through the event layer (a test's queued mouse states step it) and a tracking procedure is told
// each position; Escape pressed during the drag cancels it. The outlines themselves are the
// caller's to draw: the procedure draws what it drags (frames, pictures) and the answer gives the
// outlines moved by the drag.
#include "platform/quickdraw.h"

#include <cstdint>
#include <vector>

// The tracking messages: once at the start (the press point), at every poll of the mouse while
// the button is down, and once at the end (the release point), or cancel instead of the end.
enum : int16_t { kDragRectsStart = 2, kDragRectsMove = 3, kDragRectsEnd = 4, kDragRectsCancel = 5 };
using ZMKXDragTrackProc = void (*)(int16_t message, Point globalPt, void* userData);

struct ZMKXDragResult {
  Point release{0, 0};     // global
  int16_t dh = 0, dv = 0;  // release less press
  bool cancelled = false;
  std::vector<Rect> moved;  // the rectangles offset by (dh, dv); empty when cancelled
};

// Drags `count` outlines (global coordinates) from `start`. False, with nothing tracked, when
// there is nothing to drag (no rectangle); otherwise true when the drag ended with a release
// that was not cancelled (a button already up ends it at once, where the mouse is). The window system's full-drag switch (user
// metric 0) is turned off while the drag runs and restored after.
bool ZMKXDragRectangles(const Rect* rects, int16_t count, Point start, ZMKXDragTrackProc proc, void* userData,
                        ZMKXDragResult* result);
