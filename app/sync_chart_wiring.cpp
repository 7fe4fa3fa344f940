#include "app/sync_chart_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/op_tile_commands.h"
#include "app/tile_clicks.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "app/window_openers.h"
#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "platform/windows.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/syncchart/sync_chart.h"
#include "ui/dialogs/context_menu.h"
#include "ui/syncchart/sync_chart_hooks.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kChartItem = 15;
constexpr int16_t kOpListItem = 4;

// Closing the chart switches its item of the actions palette off.
void ChartClosed() {
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kChartItem) != 0)
    TKSetItemValue(kActionsPalette, kChartItem, 0, true);
}

}  // namespace

void SyncRowMenuChoose(int16_t entry, bool, int32_t) {
  // The operation list shows what the row's command does; the chart's row is its current
  // operation.
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kOpListItem) == 0)
    ToggleActionsItem(kOpListItem);
  SetOpMenuTarget(-1);
  HandleOpTileCommand(entry, false);
  if (CSync* c = GetSyncChart()) c->InvalidateAll();
}

// A double-click in the chart's operation order: the operation list shown with the operation
// alone selected, the chart's order selection taken from it, and the operation opened.
void OpenChartOp(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return;
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kOpListItem) == 0)
    ToggleActionsItem(kOpListItem);
  DeselectAllTiles();
  SetTileSelected(op, true);
  RefreshOrderMode();
  OpenOpFromTile(op);
}

void SyncChartMenuChoose(int16_t entry) {
  if (entry == 1 || entry == 2) SyncPrefsCallback(entry);
  if (CSync* c = GetSyncChart(); c && entry == 2) c->InvalidateAll();
}

void WireSyncChart() {
  InstallSyncChart();
  RegisterActionsWindowOpener(kSyncChartWindow, [] { OpenSyncChart(); });
  EventPendingHooks e = GetEventPendingHooks();
  e.scrollSyncChart = [](bool up) { ScrollSyncChartLine(!up); };
  SetEventPendingHooks(e);
  TileListHooks t = GetTileListHooks();
  t.updateSyncWindow = [] { UpdateSyncChartWindow(); };
  t.syncWindowSelectAll = [] { SyncChartSelectAll(); };
  SetTileListHooks(t);
  ToolDlgBridgeHooks tools = GetToolDlgBridgeHooks();
  tools.refreshSyncChart = [] { UpdateSyncChartWindow(); };
  SetToolDlgBridgeHooks(tools);
  SyncChartLinkHooks links = SyncChartLinks();
  links.drawOpTile = [](const Rect& r, int16_t op) { DrawOperationTile(r, op); };
  links.openSummary = [] { ShowListWindow(kSummaryWindow); };
  links.chartClosed = ChartClosed;
  links.openOp = OpenChartOp;
  SetSyncChartLinks(links);
  ContextMenuOwner rows = GetContextMenuOwner(kSyncChartWindow, false);
  rows.choosePoint = SyncRowMenuChoose;
  SetContextMenuOwner(kSyncChartWindow, false, rows);
  ContextMenuOwner chart = GetContextMenuOwner(kSyncChartWindow, true);
  chart.choose = SyncChartMenuChoose;
  SetContextMenuOwner(kSyncChartWindow, true, chart);
}
