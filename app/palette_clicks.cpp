#include "app/palette_clicks.h"

#include "app/event_loop.h"
#include "app/idle.h"
#include "app/window_helpers.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

bool PaletteBehindClick(const EventRecord& event, int16_t window) {
  if (event.what != mouseDown || (window != 2 && window != 13)) return false;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w || !w->visible || FrontWindow() == w) return false;
  if (window == 2) DeferWindowSelect(window, FindFrontWorkWindow());
  SelectWindow(w);
  // Never a replay that cannot land in front: it would come back here for ever.
  if (FrontWindow() != w) return true;
  SetReplayEvent(event);
  return true;
}
