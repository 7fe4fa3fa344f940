#include "app/api_ops_wiring.h"

#include "app/cam_palette.h"
#include "app/selection_buttons.h"
#include "app/tile_lists.h"
#include "app/startup.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_op_create.h"
#include "app/actions_palette.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "toolkit/items/item_values.h"

void WireApiOpCreation() {
  ApiOpCreateHooks h;
  h.updateDeleteButton = UpdateDeleteButton;
  // Window 3 is the operation tile list.
  h.invalOpTile = [](int16_t op) { InvalTile(GetTileList(3), op, false, false); };
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  SetApiOpCreateHooks(h);
  // A plug-in's flush of pending updates goes through the shell's own event dispatch.
  ApiAppHooks app;
  app.processPendingUpdates = ProcessPendingUpdates;
  SetApiAppHooks(app);

  // Item 4 of the actions palette shows the operation list.
  constexpr int16_t kOpListItem = 4;
  OpListShellHooks list;
  list.opListShown = [] { return TKGetItemValue(kActionsWindow, kOpListItem) != 0; };
  list.showOpList = [] { ToggleActionsItem(kOpListItem); };
  SetOpListShellHooks(list);
}
