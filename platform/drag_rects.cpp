/*
 * Follows a pressed mouse through the event layer's polls, telling a procedure each position, and
 * answers the rectangles moved by the whole drag.
 */
#include "platform/drag_rects.h"

#include "platform/events.h"
#include "platform/port_services.h"

bool ZMKXDragRectangles(const Rect* rects, int16_t count, Point start, ZMKXDragTrackProc proc, void* userData,
                        ZMKXDragResult* result) {
  ZMKXDragResult local;
  ZMKXDragResult& out = result ? *result : local;
  out = ZMKXDragResult{};
  out.release = start;
  if (!rects || count <= 0) return false;
  // Outlines only: the window system must not drag whole contents under the procedure.
  const int32_t fullDrag = ZMKXGetUserMetric(0, 1);
  ZMKXSetUserMetric(0, 0);
  if (proc) proc(kDragRectsStart, start, userData);
  Point at = start;
  bool cancelled = false;
  // StillDown takes the next queued mouse state, so GetGlobalMouse after it reads that same state.
  while (StillDown()) {
    GetGlobalMouse(&at);
    if (GetAsyncKeyState(VK_ESCAPE) < 0) {
      cancelled = true;
      break;
    }
    if (proc) proc(kDragRectsMove, at, userData);
  }
  // A cancelled drag keeps the position last polled.
  if (!cancelled) GetGlobalMouse(&at);
  if (proc) proc(cancelled ? kDragRectsCancel : kDragRectsEnd, at, userData);
  ZMKXSetUserMetric(0, fullDrag);
  out.release = at;
  out.cancelled = cancelled;
  // A press at h 100 released at h 130 gives dh 30.
  out.dh = int16_t(at.h - start.h);
  out.dv = int16_t(at.v - start.v);
  if (!cancelled) {
    out.moved.assign(rects, rects + count);
    for (Rect& r : out.moved) OffsetRect(&r, out.dh, out.dv);
  }
  return !cancelled;
}
