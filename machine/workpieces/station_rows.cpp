/*
 * Builds and serves the rows of the station list from the work-piece table. RebuildStationRows
 * fills one shared handle, and the row count, label and descriptor functions read from it or from
 * the table. Toggling a station changes the flag in the table, not the row, and then asks the
 * installed hooks to redraw.
 */
#include "machine/workpieces/station_rows.h"

#include <cstdio>
#include <string>

#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "platform/memory.h"

namespace {

StationRowHooks gHooks;
Handle gRows = nullptr;
int16_t gRowCount = 0;
int16_t gListValue = 0;

}  // namespace

void SetStationRowHooks(const StationRowHooks& hooks) { gHooks = hooks; }

void DisposeStationRows() {
  if (gRows != nullptr) DisposeHandle(gRows);
  gRows = nullptr;
  gRowCount = 0;
}

void RebuildStationRows(bool showAll) {
  DisposeStationRows();
  const int32_t n = GetWPCount();  // the highest work-piece number
  if (n <= 0) return;
  // Sized for the highest number, while gRowCount counts only existing work pieces: with 1, 2 and
  // 4 there is room for four rows and three are used.
  gRows = NewHandleClear(Size(n) * Size(sizeof(StationRow)));
  if (gRows == nullptr) return;
  auto* rows = reinterpret_cast<StationRow*>(*gRows);
  for (int32_t wp = 1; wp <= n && wp <= INT16_MAX; ++wp) {
    if (!WPExists(wp)) continue;
    rows[gRowCount] = StationRow{int16_t(wp), {0, 0}};
    ++gRowCount;
    if (showAll) SetWPShown(wp, true);
  }
}

void StationRowLabel(int32_t wp, char* text, size_t size) {
  if (text == nullptr || size == 0) return;
  std::string name;
  GetWPName(wp, &name);
  std::snprintf(text, size, "       %d: %s", int(wp), name.c_str());
}

void StationListDesc(StationListDescriptor* desc) {
  if (desc == nullptr) return;
  *desc = StationListDescriptor{gRows, gRowCount, kStationListWindow, gListValue};
}

int16_t GetStationRowCount() { return gRowCount; }

const StationRow* GetStationRow(int16_t i) {
  if (gRows == nullptr || i < 0 || i >= gRowCount) return nullptr;
  // Points into the handle's block, so it must not be kept across a rebuild or disposal.
  return reinterpret_cast<const StationRow*>(*gRows) + i;
}

void SetStationListValue(int16_t value) { gListValue = value; }

void ToggleStationShown(int32_t wp, int16_t row, void* list) {
  // The station's own flag: the current work piece is shown anyway, but its eye follows the flag.
  SetWPShown(wp, !IsWPShown(wp, false));
  if (gHooks.redrawRow) gHooks.redrawRow(list, row);
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow(false);
  if (gHooks.setRenderCurrent) gHooks.setRenderCurrent(-1);
}
