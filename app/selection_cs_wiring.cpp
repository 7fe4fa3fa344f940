/*
 * Links menu commands to the coordinate-system actions on the selection, and those actions back to
 * the properties window through a hook. The wiring call installs both ends.
 */
#include "app/selection_cs_wiring.h"

#include <string>
#include <string_view>

#include "app/event_pending.h"
#include "solids/transforms/selection_cs.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int32_t kExpressInCurrentCSCommand = 62;  // of menu 5
constexpr int32_t kAssignCurrentCSCommand = 63;

bool SelectionCSMenuCommand(const char* name, int32_t command) {
  // The null test comes first because a string_view can't be built from a null pointer.
  if (!name || std::string_view(name) != "MenuCommand") return false;
  if (command == kExpressInCurrentCSCommand) {
    ExpressSelectionInCurrentCS();
    return true;
  }
  if (command == kAssignCurrentCSCommand) {
    AssignCurrentCSToSelection();
    return true;
  }
  return false;
}

}  // namespace

void WireSelectionCS() {
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(SelectionCSMenuCommand);
  SetEventPendingHooks(events);
  // The open properties window shows the CS its solid now has.
  SelectionCSHooks cs = GetSelectionCSHooks();
  // The number is written as decimal text, and just while the properties window is open; otherwise
  // the call does nothing.
  cs.showSelectionCS = [](int16_t number) {
    if (OpenBodyProperties()) TKSetItemText(kBodyPropertiesWindow, kPropsCS, std::to_string(number).c_str());
  };
  SetSelectionCSHooks(cs);
}
