#include "app/api_ops_wiring.h"

#include "app/cam_palette.h"
#include "app/selection_buttons.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "app/startup.h"
#include "app/event_loop.h"
#include "app/start_placeholders.h"
#include "document/op_reorder.h"
#include "machine/def/mach_queries.h"
#include "services/folders.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_op_create.h"
#include "app/actions_palette.h"
#include "plugins/api/oplist/op_lists_api.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/ui/tile_api.h"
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
  // A command-table entry runs as its command key: a handler's wish to end the loop (Quit)
  // reaches the running loop through its flag, as the loop's own dispatch would.
  app.dispatchEvent = [](EventRecord* event) {
    const bool end = DispatchEvent(event);
    if (end) SetQuitFlag(true);
    return end;
  };
  SetApiAppHooks(app);
  // The folder table's codes over the part files' locations and the material file.
  SetFolderCodeLookup(ApiFolderCodeLookup);
  // The start-up's post folder starts from the current machine's default post file.
  StartPlaceholderHooks start = GetStartPlaceholderHooks();
  start.getDefPostFilename = [] {
    std::string name;
    GetDefPostFilename(the_machine_def, name);
    return name;
  };
  SetStartPlaceholderHooks(start);

  // Item 4 of the actions palette shows the operation list.
  constexpr int16_t kOpListItem = 4;
  OpListShellHooks list;
  list.opListShown = [] { return TKGetItemValue(kActionsWindow, kOpListItem) != 0; };
  list.showOpList = [] { ToggleActionsItem(kOpListItem); };
  list.redrawActionsItem = [](int16_t item) { InvalTileRect(kActionsWindow, item, nullptr); };
  list.updateProcessesFromSelection = [] {
    UpdateProcessTabsFromSelection();
    if (GetSelectionButtonHooks().updateProcDlogItems) GetSelectionButtonHooks().updateProcDlogItems();
  };
  SetOpListShellHooks(list);

  // The plug-ins' reads of the tile lists: rows shown and the number at a display row.
  TileApiHooks tiles;
  tiles.rows = [](int32_t window) { return int32_t(GetTileList(window).pageSize); };
  tiles.rowToNumber = [](int32_t window, int32_t row) {
    return int32_t(TileRowToIndex(GetTileList(window), int16_t(row), true));
  };
  // The plug-ins' drive of the lists: drawing, the current tool, the delete button and moves.
  tiles.invalTileItem = [](int32_t window, int32_t item) { InvalTileRect(int16_t(window), int16_t(item), nullptr); };
  tiles.invalWindow = [](int32_t window) {
    if (WindowPtr w = GetWindowOfNumber(int16_t(window))) InvalWindowRect(w, &w->portRect);
  };
  tiles.refreshTile = [](int32_t window, int32_t number) { RefreshTile(GetTileList(window), int16_t(number)); };
  tiles.windowOpen = [](int32_t window) { return GetWindowOfNumber(int16_t(window)) != nullptr; };
  tiles.updateCurToolFromSel = UpdateCurToolFromSel;
  tiles.updateDeleteButton = UpdateDeleteButton;
  tiles.openGap = [](int32_t window, int32_t number) { return OpenGapAt(GetTileList(window), int16_t(number), true); };
  // The move's rows are the list's own items for the two numbers, visible or not.
  tiles.moveSelected = [](int32_t window, int32_t from, int32_t to, bool force) {
    TileList& l = GetTileList(window);
    MoveSelectedTiles(l, l, TileIndexToRow(l, int16_t(from), false), TileIndexToRow(l, int16_t(to), false), force);
  };
  SetTileApiHooks(tiles);
  // The reorder's redraw of the operation list is the plug-ins' own.
  OpReorderHooks reorder = GetOpReorderHooks();
  reorder.redrawTiles = [](int32_t which) { qv_RedrawTiles(which); };
  SetOpReorderHooks(reorder);
}
