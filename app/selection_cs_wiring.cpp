#include "app/selection_cs_wiring.h"

#include <string_view>

#include "app/event_pending.h"
#include "solids/transforms/selection_cs.h"

namespace {

constexpr int32_t kExpressInCurrentCSCommand = 62;  // of menu 5
constexpr int32_t kAssignCurrentCSCommand = 63;

bool SelectionCSMenuCommand(const char* name, int32_t command) {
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
}
