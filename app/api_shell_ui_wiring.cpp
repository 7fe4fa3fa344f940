#include "app/api_shell_ui_wiring.h"

#include "app/actions_palette.h"
#include "app/idle.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/op_tile_commands.h"
#include "document/op_kinds.h"
#include "document/op_utools.h"
#include "plugins/api/api_shell_ui.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/framework/tile_dialogs.h"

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
  h.openListDialog = [](int32_t list, int32_t action, int32_t item) {
    if (action == 1)
      OpenTileMoveTo(WindowOfList(list), int16_t(item), false);
    else
      OpenTileFind(WindowOfList(list), 0, false);
  };
  // The command runs on the operation as on the one a menu was opened over.
  h.opMenuCommand = [](int32_t command, int16_t op) {
    SetOpMenuTarget(op);
    HandleOpTileCommand(command, false);
    SetOpMenuTarget(-1);
  };
  h.initOpUTools = InitOpUTools;
  h.opDialogUp = IsOperDlgUp;
  SetApiShellUiHooks(h);
}
