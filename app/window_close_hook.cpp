/*
 * Filters front-window changes by window number and closes the dialog modules' windows, after
 * handing the event to the hook that was installed before.
 */
#include "app/window_close_hook.h"

#include "app/window_helpers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace {
constexpr int32_t kFrontWindowChanged = 3;
constexpr int16_t kFirstModuleWindow = 234;
constexpr int16_t kLastModuleWindow = 333;
// A kind holds one hook: the one this replaced (the shell's note of the front work window)
// still runs first.
ZMKXEventHookProc gPrevious = nullptr;
}  // namespace

int32_t WindowCloseHook(int32_t kind, EventRecord* event) {
  // The second test prevents endless recursion if the saved hook is this function.
  if (gPrevious && gPrevious != WindowCloseHook) gPrevious(kind, event);
  if (kind != kFrontWindowChanged || !event || !event->message) return 0;
  WindowPtr window = reinterpret_cast<WindowPtr>(event->message);
  const int16_t number = GetWindowNumber(window);
  if (number < kFirstModuleWindow || number > kLastModuleWindow) return 0;
  if (!GetWindowOfNumber(number)) return 0;
  // UncollapseWindow needs an open window, so it has to run before the close.
  UncollapseWindow(number);
  TKCloseDialog(number);
  return 0;
}

void InstallWindowCloseHook() {
  ZMKXEventHookProc current = ZMKXGetEventHook(kFrontWindowChanged);
  // A second install stops here; otherwise gPrevious would become this function and the earlier
  // hook would be lost.
  if (current == WindowCloseHook) return;
  gPrevious = current;
  ZMKXSetEventHook(kFrontWindowChanged, WindowCloseHook, ZMKXGetEventHookUserData(kFrontWindowChanged));
}
