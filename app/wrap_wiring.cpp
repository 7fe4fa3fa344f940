#include "app/wrap_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "geometry/select_list.h"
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

// Menu 5 enables the two commands while geometry is selected ("SelGeo", which its other
// selection commands read as well) and the rotary axis lies in the current CS's plane.
bool WrapMenuTerm(const char* name, bool* state) {
  if (!name) return false;
  if (std::strcmp(name, "RotaryAxisInCSPlane") == 0) {
    *state = CanWrapInCurrentCS();
    return true;
  }
  if (std::strcmp(name, "SelGeo") == 0) {
    *state = !GetGeoSelectList().Empty();
    return true;
  }
  return false;
}

}  // namespace

void WireWrapCommands() {
  RegisterMenuCommandHandler(WrapMenuCommand);
  RegisterMenuTermHandler(WrapMenuTerm);
}
