#include "app/shell_windows_wiring.h"
#include "document/partio/part_document.h"

#include "ui/framework/display_toolbar.h"

#include "app/actions_palette.h"
#include "app/cad_palette_wiring.h"
#include "app/event_pending.h"
#include "app/new_part_layout.h"
#include "app/op_tile_commands.h"
#include "app/pending_calls.h"
#include "app/shell_window_creation.h"
#include "app/startup_hooks.h"
#include "app/tile_list_palettes.h"
#include "app/tile_list_windows.h"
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
#include "document/processes/process_list_menu.h"
#include "plugins/script/dialogs_tour.h"
#include "ui/framework/managers.h"
#include "ui/framework/tile_dialogs.h"
#include "ui/framework/tile_moves.h"
#include "tools/part/tool_dlg_bridge.h"

namespace {

int32_t DrawOpTileNeighbours() {
  const TileListHooks& tiles = GetTileListHooks();
  return tiles.drawTileListNeighbours ? tiles.drawTileListNeighbours(3) : 0;
}

void RefreshOpTile(int16_t op) { InvalTile(GetTileList(3), op, false, IsOpTileSelected(op)); }

bool IsTileListWindow(int32_t w) { return w >= 3 && w <= 5; }

// The find and move dialogs and the scroll and move of tiles reach the shell's list records.
void WireTileMoves() {
  TileListReach reach;
  reach.state = [](int32_t w, TileListState* out) {
    if (!IsTileListWindow(w)) return false;
    const TileList& l = GetTileList(w);
    *out = TileListState{l.count, l.firstVisible, l.pageSize};
    return true;
  };
  reach.setFirstVisible = [](int32_t w, int16_t first) {
    if (IsTileListWindow(w)) GetTileList(w).firstVisible = first;
  };
  reach.drawTileList = [](int32_t w) {
    if (IsTileListWindow(w) && GetTileListHooks().drawTileList) GetTileListHooks().drawTileList(w);
  };
  reach.drawTileListNeighbours = [](int32_t w) {
    if (IsTileListWindow(w) && GetTileListHooks().drawTileListNeighbours)
      GetTileListHooks().drawTileListNeighbours(w);
  };
  reach.rowRect = [](int32_t w, int16_t row, Rect* out) {
    if (!IsTileListWindow(w)) return false;
    const TileList& l = GetTileList(w);
    return TKGetItemRect(int16_t(w), int16_t(l.firstItem + row - 1), out);
  };
  reach.setTileSelected = [](int32_t w, int16_t tile, bool on) {
    if (!IsTileListWindow(w)) return false;
    TileList& l = GetTileList(w);
    if (tile < 1 || tile > l.count) return false;
    // A toggle adds the tile to (or takes it out of) the selection without touching the others.
    if (((GetTileFlags(l, tile) & kTileSelected) != 0) != on) SelectTile(l, tile, true, false);
    return true;
  };
  SetTileListReach(reach);

  OpKindHooks kinds = GetOpKindHooks();
  kinds.appendListManagerItems = [](MenuHandle menu, int32_t, int32_t) {
    AppendManagerItems(menu, -1);
    return int32_t(0);
  };
  SetOpKindHooks(kinds);

  ProcessListMenuHooks processes = GetProcessListMenuHooks();
  processes.managerTakes = [](int32_t command, int32_t) { return ManagerMenuCommand(command, 3, 3); };
  processes.appendManagerItems = [](MenuHandle menu, int32_t) { AppendManagerItems(menu, 3); };
  processes.closeWindow = [](int16_t n) {
    if (n == kTileFindWindow || n == kTileMoveToWindow) CloseTileDialog(n);
  };
  processes.openMoveTo = [](int32_t row) {
    OpenTileMoveTo(5, TileRowToIndex(GetTileList(5), int16_t(row), true), true);
  };
  processes.openFind = [](int32_t row) { OpenTileFind(5, int16_t(row), true); };
  SetProcessListMenuHooks(processes);

  // The dialogs tour opens the two dialogs on the operations and tools lists.
  RegisterTourStep("OpMoveDialog", [](int32_t op) {
    if (op > 0) OpenTileMoveTo(3, int16_t(op), true);
  });
  RegisterTourStep("OpFindDialog", [](int32_t op) {
    OpenTileFind(3, op > 0 ? TileIndexToRow(GetTileList(3), int16_t(op), true) : int16_t(1), op > 0);
  });
  RegisterTourStep("ToolMoveDialog", [](int32_t) {
    const int32_t tool = GetCurToolFromSel();
    OpenTileMoveTo(4, int16_t(tool > 0 ? tool : 1), false);
  });
  RegisterTourStep("ToolFindDialog", [](int32_t) { OpenTileFind(4, 1, false); });
}

}  // namespace

void WireShellWindows() {
  WindowTableHooks table = GetWindowTableHooks();
  table.frameTileListPalette = [] { FrameActiveListWindow(false); };
  table.toggleActionsItem = ToggleActionsItem;
  table.collapsedFullRect = [](int16_t n, Rect* local) {
    if (!GetWindowOfNumber(n) || !IsWindowCollapsed(n)) return false;
    *local = GetWindowFullRect(n, false);
    return true;
  };
  SetWindowTableHooks(table);
  // The shell's windows made at start-up: the actions palette, whose items are the record of
  // what is shown, the three tile-list palettes (hidden until a palette shows them), and the
  // display-options toolbar in the width the palettes leave.
  RegisterAppStep("CreateShellWindows", CreateShellWindows);
  // A change of the main screen makes them again for the new one, and then puts the palettes
  // at its edges once the geometry window is laid out.
  RegisterAppStep("RebuildShellWindows", RebuildShellWindows);
  RegisterAppStep("PlaceShellWindows", PlaceShellWindows);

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

  OpTileCommandHooks tiles = GetOpTileCommandHooks();
  tiles.openOpProcessGroup = LoadOpProcessGroup;
  tiles.redrawTileEdges = [] { DrawOpTileNeighbours(); };
  tiles.managerTakes = [](int32_t command, int16_t) { return ManagerMenuCommand(command, 0, -1); };
  tiles.openToolTile = [](int32_t tool) { OpenToolTile(tool); };
  // Without an operation under the menu the dialogs open where they stood.
  tiles.openMoveTo = [](int16_t op) {
    if (op > 0) OpenTileMoveTo(3, op, true);
  };
  tiles.openFind = [](int16_t op) {
    OpenTileFind(3, op > 0 ? TileIndexToRow(GetTileList(3), op, true) : int16_t(1), op > 0);
  };
  SetOpTileCommandHooks(tiles);
  WireTileMoves();

  InstallCurOpRefresh();
  RegisterAppStep("DeselectAllTiles", [] {
    DeselectAllTileLists(false);
    return true;
  });
  // A new or closed part starts with no tile selected and none of the last part's work windows
  // open (a page left open would show, and store, the closed part's values).
  RegisterPartFlowStep("ClearTileSelections", [] {
    DeselectAllTileLists(false);
    return true;
  });
  // The lists and palettes the user had shown come back on a new part, where they stood: noted
  // before the old part's close puts them away, shown again once the new part's tiles are set.
  RegisterPartFlowStep("RememberWindowLayout", [] {
    NoteNewPartLayout();
    return true;
  });
  RegisterPartFlowStep("RestoreWindowLayout", [] {
    RestoreNewPartLayout();
    return true;
  });
  // The part's tools, operations and processes are read: the three lists show them from their
  // first row once the open is over (the next update draws their tiles).
  RegisterPartFlowStep("LoadOpTiles", [] {
    for (int16_t n = 3; n <= 5; ++n) {
      if (!GetWindowOfNumber(n)) continue;
      GetTileList(n).firstVisible = 1;
      InvalWindow(n);
    }
    return true;
  });
}
