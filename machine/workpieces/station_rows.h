#pragma once
// The rows of the part station list (window 211): one row per work piece of the machine, in
// number order with the gaps of the machine definition, each with its number, name and an eye
// that hides or shows the station in the geometry window. The list control draws the rows; the
// work-piece table keeps the shown flags.
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

inline constexpr int16_t kStationListWindow = 211;

#pragma pack(push, 1)
struct StationRow {
  int16_t wp;          // 1-based work-piece number
  uint8_t status[2];   // 0 when made; the list marks a row whose second byte is set
};
#pragma pack(pop)
static_assert(sizeof(StationRow) == 4);

struct StationListDescriptor {
  Handle rows;
  int16_t count;
  int16_t window;     // 211
  int16_t listValue;  // the list's own 16-bit value
};

// The drawing the station toggle asks for, installed by the display layers; unset hooks draw
// nothing.
struct StationRowHooks {
  void (*redrawRow)(void* list, int16_t row) = nullptr;
  void (*refreshGeoWindow)(bool keepImage) = nullptr;  // RefreshGeoWindow
  void (*setRenderCurrent)(int32_t op) = nullptr;      // SetRenderCurrent: out of date; -1 all ops
};
void SetStationRowHooks(const StationRowHooks& hooks);

// Rebuilds the rows from the machine definition; showAll also sets every station shown.
void RebuildStationRows(bool showAll);
// Frees the rows (no rows afterwards).
void DisposeStationRows();
// "       %d: %s" with the work piece's number and name (empty when it has none), cut to size.
void StationRowLabel(int32_t wp, char* text, size_t size);
void StationListDesc(StationListDescriptor* desc);
int16_t GetStationRowCount();
// Row i (0-based) or null outside the rows.
const StationRow* GetStationRow(int16_t i);
void SetStationListValue(int16_t value);
// Hides a shown station, shows a hidden one; redraws the row, the geometry window and marks the
// cut part out of date for every operation.
void ToggleStationShown(int32_t wp, int16_t row, void* list);
