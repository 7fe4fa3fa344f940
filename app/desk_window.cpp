#include "app/desk_window.h"

#include "app/event_loop.h"
#include "app/window_table.h"
#include "platform/events.h"
#include "platform/window_mouse_moves.h"
#include "services/callback_lists.h"

namespace {
bool gMovePosted = false;  // a desk move is waiting in the queue (or was flushed with it)
}  // namespace

int32_t RaiseDeskMouseMove() {
  if (!FrontWindowTracksMouse()) return -1;
  EventRecord e{};
  e.what = nullEvent;
  GetGlobalMouse(&e.where);
  int16_t n = kNoWindow;
  FindWindowNumber(e.where, &n);
  CallEventKindCallbacks(7, n, &e);
  return n;
}

intptr_t DeskWindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  (void)wparam;
  (void)lparam;
  if (message == kWmMouseMove) {
    gMovePosted = false;
    RaiseDeskMouseMove();
  }
  return 0;
}

void PostDeskMouseMove() {
  if (!FrontWindowTracksMouse() || CountEventKindCallbacks(7) == 0) return;
  // The waiting move reads the mouse when it is handled, so one is enough. A flag left set by
  // a flushed queue is trusted only while some high-level event still waits.
  EventRecord waiting{};
  if (gMovePosted && EventAvail(highLevelEventMask, &waiting)) return;
  EventRecord e{};
  e.what = kHighLevelEvent;
  e.message = kDeskMouseMove;
  if (PostEventRecord(e) == noErr) gMovePosted = true;
}
