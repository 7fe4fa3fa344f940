#pragma once
// The synchronisation chart's place in the shell: the actions palette's chart item opens it, the
// event loop's line scrolls reach it, and the chart reaches the shell's operation tiles, the
// operation summary and the palette's item through its link hooks.
#include <cstdint>

void WireSyncChart();
// The chart's context menus: the rows' menu (305) runs the operation menu's command on the
// chart's current operation with the operation list shown; the chart's menu (328): 1 the sync
// preferences, 2 the layout fitted again.
void SyncRowMenuChoose(int16_t entry, bool variant, int32_t point);
void SyncChartMenuChoose(int16_t entry);
// The chart's double-click in the operation order.
void OpenChartOp(int16_t op);
// After the checker's "select the operation" line: the operation list shown and scrolled to the
// operation, and the process that made it selected alone and current in the process list.
void ShowCheckedOp(int16_t op);
