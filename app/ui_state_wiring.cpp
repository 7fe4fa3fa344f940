#include "app/ui_state_wiring.h"

#include "app/actions_palette.h"
#include "app/event_loop.h"
#include "plugins/internal/ui_state_hooks.h"

void WireInternalUiState() {
  UiStateHooks hooks = GetUiStateHooks();
  hooks.toggleActionsItem = ToggleActionsItem;
  hooks.eventLoop = EventLoop;
  SetUiStateHooks(hooks);
}
