#include "app/sync_chart_wiring.h"

#include <algorithm>
#include <vector>

#include "app/actions_palette.h"
#include "app/context/delete_selected.h"
#include "app/event_pending.h"
#include "app/op_tile_commands.h"
#include "app/selection_buttons.h"
#include "app/tile_clicks.h"
#include "app/tile_drawing.h"
#include "app/tile_faces.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/tile_titles.h"
#include "app/window_openers.h"
#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "plugins/api/ui/ui_services.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_dlg_bridge.h"
#include "ui/syncchart/sync_chart.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/tile_moves.h"
#include "ui/syncchart/sync_chart_hooks.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kChartItem = 15;
constexpr int16_t kOpListItem = 4;
constexpr int16_t kOpListWindow = 3;
constexpr int16_t kProcessListWindow = 5;

// Closing the chart switches its item of the actions palette off.
void ChartClosed() {
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kChartItem) != 0)
    TKSetItemValue(kActionsPalette, kChartItem, 0, true);
}

// The operation list shown (its item of the actions palette on) when it is not.
void ShowOpList() {
  if (GetWindowOfNumber(kActionsPalette) && TKGetItemValue(kActionsPalette, kOpListItem) == 0)
    ToggleActionsItem(kOpListItem);
}

// The chart's drop: the operation list's own move of its selected tiles, with its undo step.
bool MoveChartOps(int16_t from, int16_t to, bool force) {
  TileList& ops = GetTileList(kOpListWindow);
  return MoveOpTiles(ops, TileIndexToRow(ops, from, false), TileIndexToRow(ops, to, false), force, false, false, 0);
}

// A selected block looks as a selected tile of the lists; an owner of a shared spindle's speed
// adds a frame in the lists' highlight colour inside it.
void DrawChartSelection(const Rect& r, bool owner) {
  HiliteTile(r, false, false);
  if (!owner) return;
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  const RGBColor hilite{uint16_t((kTileHiliteRGB >> 16 & 0xFF) * 0x101), uint16_t((kTileHiliteRGB >> 8 & 0xFF) * 0x101),
                        uint16_t((kTileHiliteRGB & 0xFF) * 0x101)};
  RGBForeColor(&hilite);
  PenSize(2, 2);
  Rect in = r;
  InsetRect(&in, 3, 3);
  FrameRect(&in);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

// Deleting from the chart: only in the operation order, whose selection is the operation
// list's (the other modes select sync ends and spindle-speed owners, not operations).
bool ChartCanDelete() { return IsOrderMode(); }

std::vector<int16_t> ChartSelectedOps() {
  std::vector<int16_t> ops;
  CSync* c = GetSyncChart();
  if (!c || c->Mode() != kSyncModeOrder) return ops;
  for (int32_t f = 0; f < c->List().FlowCount(); ++f)
    for (int32_t i = 0; i < c->List().ItemCount(f); ++i)
      if (const SyncItem* it = c->List().Item(f, i); it->kind == kSyncItemOp && it->selected && it->op > 0)
        ops.push_back(it->op);
  std::sort(ops.begin(), ops.end());
  return ops;
}

}  // namespace

// After the checker's line selected an operation: the list shown and scrolled to it, and the
// process that made it lit alone in the process list.
void ShowCheckedOp(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return;
  ShowOpList();
  ScrollTileList(kOpListWindow, op);
  const int16_t item = GetOpProcessItem(op);
  for (int16_t n = 1; n <= GetTileList(kProcessListWindow).count; ++n) {
    if (GetProcessStatus(n) == 0 || GetProcessItem(n) != item) continue;
    TileList& processes = GetTileList(kProcessListWindow);
    DeselectAllTiles(processes);
    SelectTile(processes, n, false, false);
    SetCurrentProcess(n);
    ScrollTileList(kProcessListWindow, n);
    return;
  }
}

void SyncRowMenuChoose(int16_t entry, bool, int32_t) {
  // The operation list shows what the row's command does; the chart's row is its current
  // operation.
  ShowOpList();
  SetOpMenuTarget(-1);
  HandleOpTileCommand(entry, false);
  if (CSync* c = GetSyncChart()) c->InvalidateAll();
}

// A double-click in the chart's operation order: the operation list shown with the operation
// alone selected, the chart's order selection taken from it, and the operation opened.
void OpenChartOp(int16_t op) {
  if (op < 1 || GetOpStatus(op) == 0) return;
  ShowOpList();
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
  links.moveOps = MoveChartOps;
  links.drawSelection = DrawChartSelection;
  links.selectOp = ShowCheckedOp;
  links.retitleUtility = [] { RetitleUtilityWindowForOp(GetCurrentOp()); };
  SetSyncChartLinks(links);
  DeleteSelectedHooks deleting = GetDeleteSelectedHooks();
  deleting.syncChartSelectedOps = ChartSelectedOps;
  SetDeleteSelectedHooks(deleting);
  SelectionButtonHooks buttons = GetSelectionButtonHooks();
  buttons.syncChartCanDelete = ChartCanDelete;
  SetSelectionButtonHooks(buttons);
  ManagedWindowHooks plugins = GetManagedWindowHooks();
  plugins.updateSyncChart = [] { UpdateSyncChartWindow(); };
  SetManagedWindowHooks(plugins);
  ContextMenuOwner rows = GetContextMenuOwner(kSyncChartWindow, false);
  rows.choosePoint = SyncRowMenuChoose;
  SetContextMenuOwner(kSyncChartWindow, false, rows);
  ContextMenuOwner chart = GetContextMenuOwner(kSyncChartWindow, true);
  chart.choose = SyncChartMenuChoose;
  SetContextMenuOwner(kSyncChartWindow, true, chart);
}
