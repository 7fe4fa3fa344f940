#include "app/wrap_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "solids/transforms/wrap_unwrap.h"

namespace {

bool WrapMenuCommand(const char* name, int32_t command) {
  if (!name || std::strcmp(name, "MenuCommand") != 0) return false;
  if (command == 114) {
    UnwrapSelectionCommand();
    return true;
  }
  if (command == 115) {
    WrapSelectionCommand();
    return true;
  }
  return false;
}

}  // namespace

void WireWrapCommands() { RegisterMenuCommandHandler(WrapMenuCommand); }
