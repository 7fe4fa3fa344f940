#include "app/key_commands.h"

#include "app/context/delete_selected.h"
#include "app/event_pending.h"
#include "app/toolkit_wiring.h"
#include "app/window_helpers.h"
#include "platform/windows.h"
#include "toolkit/items/edit_validation.h"

namespace {

constexpr char kDeleteChar = 127;
constexpr int16_t kWorkgroupListWindow = 52, kCSListWindow = 57;

bool KeyDown(EventRecord* event) {
  if (!event) return false;
  if (RouteKeyDown(event)) return false;  // the front window's object took it
  RunDeleteKey(*event);
  return false;  // no key here ends the program
}

}  // namespace

bool RunDeleteKey(const EventRecord& event) {
  if (char(event.message & charCodeMask) != kDeleteChar) return false;
  const int16_t front = GetWindowNumber(FrontWindow());
  if (front == kWorkgroupListWindow || front == kCSListWindow) return false;
  // A field being typed into keeps its Delete.
  if (GetCurEditItem(front) != 0) return false;
  DeleteSelected(1);
  return true;
}

void WireKeyCommands() {
  EventPendingHooks events = GetEventPendingHooks();
  events.doKeyDown = KeyDown;
  SetEventPendingHooks(events);
}
