#pragma once
// Clicks and keys posted to the program's event loop from inside a run, as a user's would come:
// each press waits for what the loop still holds, then goes down and up at one place (or, held,
// is dragged sideways before it is let go).
#include <cstdint>
#include <string>

#include "app/event_loop.h"
#include "platform/events.h"

namespace posted {

// Far enough apart that no two presses count as a double click.
inline uint32_t gWhen = 1000;

inline void Drain() {
  EventRecord e{};
  for (int i = 0; i < 64 && EventAvail(everyEvent, &e); ++i) RunEventLoopOnce();
}

// A press at a global point; held, the mouse stays down a while (a tracker may poll it before
// the click reaches the window) and moves dh pixels right before it is released.
inline void Press(Point global, int16_t dh = 0, bool held = false) {
  Drain();
  SetMouseState(global, true);
  if (held) {
    for (int i = 0; i < 20; ++i) QueueMouseState(global, true);
    const Point to{global.v, int16_t(global.h + dh)};
    QueueMouseState(to, true);
    QueueMouseState(to, false);
  } else {
    QueueMouseState(global, false);
  }
  EventRecord e{};
  e.what = mouseDown;
  e.where = global;
  e.when = gWhen += 600;
  PostEventRecord(e);
  RunEventLoopOnce();
  ClearQueuedMouseStates();
  SetMouseState(Point{int16_t(global.v), int16_t(global.h + dh)}, false);
  e.what = mouseUp;
  PostEventRecord(e);
  Drain();
}

inline void Type(const std::string& text) {
  for (char c : text) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    PostEventRecord(e);
  }
  Drain();
}

}  // namespace posted
