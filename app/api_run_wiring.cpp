#include "app/api_run_wiring.h"

#include "app/process_entry.h"
#include "app/selection_buttons.h"
#include "app/tile_lists.h"
#include "plugins/api/api_app_clearers.h"
#include "plugins/api/callbacks/callback_api.h"
#include "tools/part/tool_events.h"

void WireApiToolDeletion() {
  ToolDeleteShellHooks h;
  // Window 4 is the tool tile list; the slot is free by now, so the tile is drawn unselected.
  h.invalidateToolTile = [](int32_t tool) {
    if (tool >= 1 && tool <= 999) InvalTile(GetTileList(4), int16_t(tool), false, false);
  };
  h.updateCurToolFromSel = UpdateCurToolFromSel;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  SetToolDeleteShellHooks(h);
}

void WireApiAppClearers() {
  SetWinEventHookRemover(RemoveWinEventHook);
  CallbackApiHooks callbacks;
  callbacks.addWinMessageProc = AddWinEventHook;
  SetCallbackApiHooks(callbacks);
}
