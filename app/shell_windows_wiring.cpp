#include "app/shell_windows_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "toolkit/items/item_values.h"
#include "app/op_tile_commands.h"
#include "app/pending_calls.h"
#include "app/startup_hooks.h"
#include "app/tile_lists.h"
#include "app/update_brackets.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/op_kinds.h"
#include "document/op_reorder.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"

namespace {

int32_t DrawOpTileNeighbours() {
  const TileListHooks& tiles = GetTileListHooks();
  return tiles.drawTileListNeighbours ? tiles.drawTileListNeighbours(3) : 0;
}

void RefreshOpTile(int16_t op) { InvalTile(GetTileList(3), op, false, IsOpTileSelected(op)); }

}  // namespace

void WireShellWindows() {
  WindowTableHooks table = GetWindowTableHooks();
  table.frameTileListPalette = [] { FrameActiveListWindow(false); };
  table.toggleActionsItem = ToggleActionsItem;
  table.itemOn = [](int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; };
  table.toggleItem = [](int16_t w, int16_t item, bool) {
    TKSetItemValue(w, item, TKGetItemValue(w, item) != 0 ? 0 : 1, true);
  };
  table.collapsedFullRect = [](int16_t n, Rect* local) {
    if (!GetWindowOfNumber(n) || !IsWindowCollapsed(n)) return false;
    *local = GetWindowFullRect(n, false);
    return true;
  };
  SetWindowTableHooks(table);
  // The shell's windows made at start-up: the actions palette, whose items are the record of
  // what is shown.
  RegisterAppStep("CreateShellWindows", [] { return OpenActionsPaletteDialog(); });

  PendingCallHooks pending = GetPendingCallHooks();
  pending.getFrontWorkWindow = [] { return FindFrontWorkWindow(); };
  SetPendingCallHooks(pending);

  OpServiceHooks ops = GetOpServiceHooks();
  ops.notifySelectionListeners = [](int32_t list, int32_t change, int32_t item, int32_t value) {
    NotifySelectionListeners(list, change, item, value, nullptr);
  };
  ops.refreshOpTile = RefreshOpTile;
  ops.refreshProcessTile = [](int16_t n) {
    InvalTile(GetTileList(5), n, false, (GetProcessFlag(n) & kTileSelected) != 0);
  };
  ops.forgetOpTile = ForgetOpTile;
  ops.resetOpTileList = [] { ResetTileList(GetTileList(3)); };
  SetOpServiceHooks(ops);

  OpKindHooks kinds = GetOpKindHooks();
  kinds.tileRowToIndex = [](int32_t row) { return TileRowToIndex(GetTileList(3), int16_t(row), true); };
  kinds.invalOpTile = [](int16_t op) {
    RefreshOpTile(op);
    DrawOpTileNeighbours();
  };
  SetOpKindHooks(kinds);

  OpReorderHooks reorder = GetOpReorderHooks();
  reorder.invalOpTileWindow = [] { InvalWindow(3); };
  reorder.drawTileListNeighbours = [] { DrawOpTileNeighbours(); };
  reorder.updateCAMPaletteItems = [] {
    if (GetTileListHooks().updateCAMPaletteItems) GetTileListHooks().updateCAMPaletteItems();
  };
  SetOpReorderHooks(reorder);

  EventPendingHooks events = GetEventPendingHooks();
  events.doUpdate = ShellDoUpdate;
  SetEventPendingHooks(events);

  OpTileCommandHooks tiles = GetOpTileCommandHooks();
  tiles.openOpProcessGroup = LoadOpProcessGroup;
  tiles.redrawTileEdges = [] { DrawOpTileNeighbours(); };
  SetOpTileCommandHooks(tiles);

  InstallCurOpRefresh();
  RegisterAppStep("DeselectAllTiles", [] {
    DeselectAllTileLists(false);
    return true;
  });
}
