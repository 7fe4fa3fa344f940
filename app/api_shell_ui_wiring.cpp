#include "app/api_shell_ui_wiring.h"

#include "app/actions_palette.h"
#include "app/idle.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "plugins/api/api_shell_ui.h"

namespace {
// Tile list 0 is the tool palette (window 4), 1 the process palette (5), 2 the operation palette (3).
int32_t WindowOfList(int32_t list) { return list == 0 ? 4 : list == 1 ? 5 : 3; }
}  // namespace

void WireApiShellUi() {
  ApiShellUiHooks h = GetApiShellUiHooks();
  h.deselectTiles = [](int32_t list) { DeselectAllTiles(GetTileList(WindowOfList(list))); };
  h.currentTile = [](int32_t list) { return int32_t(GetTileListCurrent(GetTileList(WindowOfList(list)))); };
  h.toggleActionsItem = ToggleActionsItem;
  h.balloonHelpOn = GetBalloonHelp;
  SetApiShellUiHooks(h);
}
