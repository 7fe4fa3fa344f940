#pragma once
// Clicks as the user makes them, through the shell's event dispatch: a press at a global point
// goes to DispatchEvent, and whatever the press left pending (the replayed click of a window it
// brought forward, the updates and activations) is delivered after it as the loop does.
#include "app/event_loop.h"
#include "app/window_helpers.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

#include <gtest/gtest.h>

namespace clicktest {

// Every window drawn leaves nothing more to update (a drawing that invalidated its own window
// would update it for ever).
inline void DeliverPending() {
  int passes = 0;
  for (EventRecord next{}; passes < 64 && (IsReplayPending() || EventAvail(updateMask | activMask, &next)); ++passes)
    if (GetNextAppEvent(&next)) DispatchEvent(&next);
  EXPECT_LT(passes, 64) << "the windows keep asking for updates";
  EXPECT_FALSE(IsReplayPending());
}

// A press at a global point; held, the button stays down while the press is handled (and is
// let go afterwards), otherwise it is already up again.
inline void ClickAt(Point where, bool held = false) {
  SetMouseState(where, held);
  EventRecord e{};
  e.what = mouseDown;
  e.where = where;
  DispatchEvent(&e);
  if (held) SetMouseState(where, false);
  DeliverPending();
}

// The middle of a dialog item of a window in the table.
inline Point ItemCentre(int16_t window, int16_t item) {
  const Rect r = TKGetItemRecRect(window, item);
  return WindowLocalToGlobal(GetWindowOfNumber(window),
                             Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)});
}

// Just inside an item's lower-left corner, where a held press asks for the item's pop-up.
inline Point ItemLowerLeft(int16_t window, int16_t item) {
  const Rect r = TKGetItemRecRect(window, item);
  return WindowLocalToGlobal(GetWindowOfNumber(window), Point{int16_t(r.bottom - 2), int16_t(r.left + 2)});
}

inline void ClickItem(int16_t window, int16_t item) { ClickAt(ItemCentre(window, item)); }

// A click on the window's close box, found where the window's frame (its definition, whichever
// is installed) answers it in the caption.
inline void ClickCloseBox(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  ASSERT_NE(w, nullptr) << "window " << window;
  const Rect s = (*w->strucRgn)->rgnBBox, c = (*w->contRgn)->rgnBBox;
  for (int16_t v = s.top; v < c.top; ++v) {
    for (int16_t h = s.left; h < s.right; ++h) {
      int16_t m = -1;
      if (FindWindowNumber(Point{v, h}, &m) == inGoAway && m == window) {
        ClickAt(Point{v, h});
        return;
      }
    }
  }
  ADD_FAILURE() << "window " << window << " shows no close box";
}

}  // namespace clicktest
