#include "app/ui_state_wiring.h"

#include <cstdio>

#include "app/actions_palette.h"
#include "app/event_loop.h"
#include "app/start_files.h"
#include "document/op_rotary.h"
#include "geometry/coord_systems.h"
#include "plugins/internal/part_utilities_hooks.h"
#include "plugins/internal/ui_state_hooks.h"
#include "ui/dialogs/process_options.h"

void WireInternalUiState() {
  UiStateHooks hooks = GetUiStateHooks();
  hooks.toggleActionsItem = ToggleActionsItem;
  hooks.eventLoop = EventLoop;
  SetUiStateHooks(hooks);
  PartUtilityHooks part = GetPartUtilityHooks();
  part.defaultPartInfo = [](trPartInfo* out, bool reload) {
    if (reload) EnsureDefaultPartInfo();
    *out = GetDefaultPartInfo();
  };
  part.storeWorkFromSolids = [](uint8_t mode, const double values[4]) {
    StoreDefaultWorkFromSolids(mode, values);
  };
  SetPartUtilityHooks(part);
  // The process dialogs take the program's work-from-solids tolerances while it is on.
  ProcessOptionHooks options = GetProcessOptionHooks();
  options.workFromSolidsPref = WorkFromSolidsPrefOn;
  // The rotation texts of the process dialogs name the axis as it runs in the current CS.
  options.rotaryAxisLabel = [](char* out256) {
    std::snprintf(out256, 256, "%s", RotaryAxisLabelOfCS(GetCurCS()).c_str());
  };
  SetProcessOptionHooks(options);
}
