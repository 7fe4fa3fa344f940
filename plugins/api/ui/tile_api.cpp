#include "plugins/api/ui/tile_api.h"

#include "document/op_services.h"
#include "document/operations.h"
#include "document/processes.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/actions_pal.h"

namespace {

TileApiHooks gHooks;

// List types 0 tools, 1 processes, 2 operations: their window, highest number and the item of
// the actions palette that shows them (the process and operation lists share item 4).
struct ListKind {
  int32_t window, last;
  int16_t item;
};
const ListKind* Kind(int32_t type) {
  static const ListKind kKinds[3] = {{4, 999, 3}, {5, 99, 4}, {3, 16000, 4}};
  return type >= 0 && type <= 2 ? &kKinds[type] : nullptr;
}

bool ItemOn(int16_t item) { return TKGetItemValue(kActionsPalWindow, item) != 0; }

int32_t ShowList(int32_t type, bool show) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  if (ItemOn(k->item) != show)
    if (const auto toggle = GetActionsPalHooks().toggleItem) toggle(k->item);
  return 0;
}

}  // namespace

void SetTileApiHooks(const TileApiHooks& hooks) { gHooks = hooks; }
const TileApiHooks& GetTileApiHooks() { return gHooks; }

extern "C" {

int32_t qv_GetTileListSize(int32_t type, int32_t* rows) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  if (rows) *rows = gHooks.rows ? gHooks.rows(k->window) : 0;
  return 0;
}

int32_t qv_GetTileListValue(int32_t type, int32_t row, int32_t* number) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  if (number) *number = gHooks.rowToNumber ? gHooks.rowToNumber(k->window, int16_t(row)) : 0;
  return 0;
}

int32_t qv_GetTileStatus(int32_t type, int32_t number, int32_t* status) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  const int32_t n = int16_t(number);  // the low 16 bits count
  if (n < 1 || n > k->last) return -2;
  const int32_t s = type == 0 ? GetToolStatus(n) : type == 1 ? GetProcessStatus(int16_t(n)) : GetOpStatus(int16_t(n));
  if (status) *status = s & 3;
  return 0;
}

int32_t qv_ShowTileList(int32_t type) { return ShowList(type, true); }
int32_t qv_HideTileList(int32_t type) { return ShowList(type, false); }

int32_t qv_TileListShown(int32_t type, int32_t* shown) {
  if (!shown) return -2;
  const ListKind* k = Kind(type);
  if (!k) return -1;
  *shown = ItemOn(k->item) ? 1 : 0;
  return 0;
}

}  // extern "C"
