#include "app/sync_chart_wiring.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "app/window_openers.h"
#include "platform/windows.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/syncchart/sync_chart.h"
#include "ui/syncchart/sync_chart_hooks.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kChartItem = 15;

// Closing the chart switches its item of the actions palette off.
void ChartClosed() {
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kChartItem) != 0)
    TKSetItemValue(kActionsPalette, kChartItem, 0, true);
}

}  // namespace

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
  SetSyncChartLinks(links);
}
