#include "app/load_time_hooks.h"

#include "app/window_table.h"
#include "platform/quickdraw.h"

#include <cstring>

namespace {

BalloonHelpHooks gHooks;

int16_t NumberOfWindow(WindowPtr w) {
  if (!w) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == w) return n;
  return kNoWindow;
}

}  // namespace

void SetBalloonHelpHooks(const BalloonHelpHooks& hooks) { gHooks = hooks; }

int32_t BalloonHelpRequestHook(int32_t kind, EventRecord* event) {
  if (kind != 8 || !event || !event->message) return 0;
  auto* r = reinterpret_cast<BalloonHelpRequest*>(event->message);
  const bool find = r->flags & 1;
  const bool text = r->flags & 2;
  if (find) {
    WindowPtr w = r->window;
    int16_t nativeId = r->nativeId;
    const int16_t item = gHooks.findHelpItemAt ? gHooks.findHelpItemAt(r->point, &w, &nativeId) : -1;
    r->window = w;
    r->nativeId = nativeId;
    r->item = item;  // sign-extended
  }
  if (find || text) {
    Point anchor{0, 0};
    if (gHooks.getHelpItemAnchor)
      anchor = gHooks.getHelpItemAnchor(NumberOfWindow(r->window), int16_t(r->item));
    if (r->window) {
      GrafPtr saved;
      GetPort(&saved);
      SetPort(GetWindowPort(r->window));
      LocalToGlobal(&anchor);
      SetPort(saved);
    }
    r->anchor = anchor;
  }
  if (text && gHooks.getHelpItemText) {
    // The record is packed: its fields go out through aligned copies.
    int32_t placement = r->placement;
    Point anchor = r->anchor;
    gHooks.getHelpItemText(r->window, int16_t(r->item), r->helpText, &placement, &anchor);
    r->placement = placement;
    r->anchor = anchor;
  }
  return 0;
}

int32_t HostedWindowCloseHook(int32_t kind, EventRecord* event) {
  if (kind != 3 || !event) return 0;
  const int16_t n = NumberOfWindow(reinterpret_cast<WindowPtr>(event->message));
  if (n < 234 || n > 333 || !gWindowTable[n].window) return 0;
  const WindowTableHooks& hooks = GetWindowTableHooks();
  if (hooks.closeDialog) {
    hooks.closeDialog(n);
  } else {
    WindowSlotRec& slot = gWindowTable[n];
    if (IsValidWindowPtr(slot.window)) DisposeWindow(slot.window);
    slot.window = nullptr;
    slot.resFile = slot.resourceId = -1;
    slot.kindTag = 0;
  }
  return 0;
}
