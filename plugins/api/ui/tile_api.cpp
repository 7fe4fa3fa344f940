#include "plugins/api/ui/tile_api.h"

#include <algorithm>
#include <cstddef>

#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/palette_refresh.h"
#include "document/processes.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_tool_lists.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/item_values.h"
#include "tools/part/tool_list.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

// The plug-ins' records are the listeners' records.
static_assert(sizeof(qv_tile_event) == sizeof(TileEventRecord) && offsetof(qv_tile_event, value) == offsetof(TileEventRecord, value));
static_assert(sizeof(qv_tile_event_ex) == sizeof(TileEventExRecord) &&
              offsetof(qv_tile_event_ex, extra) == offsetof(TileEventExRecord, extra) &&
              offsetof(qv_tile_event_ex, extra) % 8 == 0);

namespace {

TileApiHooks gHooks;

constexpr uint8_t kSelectedBit = 0x02;
constexpr int32_t kFirstTileItem = 3;

// List types 0 tools, 1 processes, 2 operations: their window, highest number and the item of
// the actions palette that shows them (the process and operation lists share item 4).
struct ListKind {
  int32_t type, window, last;
  int16_t item;
};
const ListKind* Kind(int32_t type) {
  static const ListKind kKinds[3] = {{0, 4, 999, 3}, {1, 5, 99, 4}, {2, 3, 16000, 4}};
  return type >= 0 && type <= 2 ? &kKinds[type] : nullptr;
}

bool ItemOn(int16_t item) { return TKGetItemValue(kActionsPalWindow, item) != 0; }

void ShowKind(const ListKind& k, bool show) {
  if (ItemOn(k.item) != show)
    if (const auto toggle = GetActionsPalHooks().toggleItem) toggle(k.item);
}

int32_t ShowList(int32_t type, bool show) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  ShowKind(*k, show);
  return 0;
}

bool InRange(const ListKind& k, int32_t n) { return n >= 1 && n <= k.last; }

int32_t Status(const ListKind& k, int32_t n) {
  const int32_t s = k.type == 0 ? GetToolStatus(n) : k.type == 1 ? GetProcessStatus(int16_t(n)) : GetOpStatus(int16_t(n));
  return s & 3;
}

// Tools and processes only when complete; operations when they exist, and only complete ones
// while the plug-ins asked for complete operations alone.
bool MayHandle(const ListKind& k, int32_t n) {
  const int32_t s = Status(k, n);
  if (k.type != 2) return s == 2;
  if (s == 0) return false;
  uint8_t onlyComplete = 0;
  qv_GetHandleOnlyCompleteOps(&onlyComplete);
  return !onlyComplete || s == 2;
}

uint8_t Flags(const ListKind& k, int32_t n) {
  if (k.type == 0) return GetToolListFlags(n);
  if (k.type == 1) return GetProcessFlag(int16_t(n));
  return GetOpTileFlags(int16_t(n));
}

// A tool's or a process's selected bit set or cleared, with the listeners told.
void SetStoreSelected(const ListKind& k, int32_t n, bool on) {
  const uint8_t f = Flags(k, n);
  const uint8_t next = on ? uint8_t(f | kSelectedBit) : uint8_t(f & ~kSelectedBit);
  if (k.type == 0)
    SetToolListFlags(n, next);
  else
    SetProcessFlag(int16_t(n), next);
  NotifySelectionListeners(k.type, 0, n, on ? 1 : 0, nullptr);
}

void UpdateCurTool() {
  if (gHooks.updateCurToolFromSel) gHooks.updateCurToolFromSel();
}

void UpdateDeleteButton() {
  if (gHooks.updateDeleteButton) gHooks.updateDeleteButton();
}

bool WindowOpen(const ListKind& k) { return gHooks.windowOpen && gHooks.windowOpen(k.window); }

void InvalWindow(const ListKind& k) {
  if (gHooks.invalWindow) gHooks.invalWindow(k.window);
}

// The tile item of a visible number; nothing for one outside the rows shown.
void InvalNumberTile(const ListKind& k, int32_t n) {
  const TileListState s = GetTileListState(k.window);
  if (n < s.firstVisible || n >= s.firstVisible + s.visibleRows) return;
  if (gHooks.invalTileItem) gHooks.invalTileItem(k.window, n - s.firstVisible + kFirstTileItem);
}

// 0 or less gives 1; a value whose page would pass the list's end gives the last page.
int32_t ClampFirst(int32_t asked, const TileListState& s) {
  const int32_t lastPage = std::max<int32_t>(int32_t(s.length) - s.visibleRows + 1, 1);
  if (asked <= 0) return 1;
  return std::min(asked, lastPage);
}

// The list shows first from `first` on: the window is drawn again with its edge tiles.
void ApplyFirst(const ListKind& k, int32_t first) {
  const TileListReach& reach = GetTileListReach();
  if (reach.setFirstVisible) reach.setFirstVisible(k.window, int16_t(first));
  InvalWindow(k);
  if (reach.drawTileList) reach.drawTileList(k.window);
  if (reach.drawTileListNeighbours) reach.drawTileListNeighbours(k.window);
}

void SetFirst(const ListKind& k, int32_t asked) {
  const int32_t first = ClampFirst(asked, GetTileListState(k.window));
  ApplyFirst(k, first);
  NotifySelectionListeners(k.type, 4, asked, first, nullptr);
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
  if (!InRange(*k, n)) return -2;
  if (status) *status = Status(*k, n);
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

int32_t qv_GetTileSelect(int32_t type, int32_t number, int32_t* selected) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  // The process and operation lists come up to be asked; the tool list stays as it is.
  if (k->type != 0) ShowKind(*k, true);
  const int32_t n = int16_t(number);
  if (!InRange(*k, n) || !MayHandle(*k, n)) return -2;
  if (selected) *selected = (Flags(*k, n) & kSelectedBit) ? 1 : 0;
  return 0;
}

int32_t qv_SetTileSelect(int32_t type, int32_t number, int32_t select) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  int32_t n = int16_t(number);
  // A negative number asks for the same entry without bringing its list up.
  const bool quiet = n < 0;
  if (quiet) n = -n;
  if (!InRange(*k, n) || !MayHandle(*k, n)) return -2;
  if (!quiet) ShowKind(*k, true);
  const bool on = select != 0;
  if (k->type == 2) {
    // A selected operation replaces the list's insertion mark.
    if (on) SetOpListInsertion(0, 0);
    SetOpTileSelected(int16_t(n), on);
    UpdateCurOpFromSel();
  } else {
    SetStoreSelected(*k, n, on);
    if (k->type == 0) UpdateCurTool();
  }
  InvalNumberTile(*k, n);
  if (quiet && WindowOpen(*k)) {
    if (k->type == 2) {
      if (gHooks.refreshTile) gHooks.refreshTile(k->window, n);
    } else {
      InvalWindow(*k);
    }
  }
  return 0;
}

int32_t qv_InsertTile(int32_t type, int32_t number) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  const int32_t n = int16_t(number);
  if (!InRange(*k, n)) return -2;
  // Without the shell's lists there is no list to open a number in.
  if (!gHooks.openGap || !gHooks.openGap(k->window, n)) return -3;
  return 0;
}

int32_t qv_RedrawTiles(int32_t type) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  InvalWindow(*k);
  const TileListReach& reach = GetTileListReach();
  if (reach.drawTileListNeighbours) reach.drawTileListNeighbours(k->window);
  if (k->type == 2) UpdateSyncWindow();
  UpdateDeleteButton();
  return 0;
}

int32_t qv_MoveTile(int32_t type, int32_t from, int32_t to, int32_t insert) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  ShowKind(*k, true);
  const int32_t f = int16_t(from), t = int16_t(to);
  if (!InRange(*k, f) || !InRange(*k, t)) return -2;
  if (Status(*k, f) == 0) return -3;
  if (k->type == 2) {
    SetOpTileSelected(int16_t(f), true);
  } else {
    SetStoreSelected(*k, f, true);
    if (k->type == 0) UpdateCurTool();
  }
  if (gHooks.moveSelected) gHooks.moveSelected(k->window, f, t, insert != 0);
  qv_RedrawTiles(type);
  return 0;
}

int32_t qv_RedrawTile(int32_t type, int32_t number) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  const int32_t n = int16_t(number);
  const TileListState s = GetTileListState(k->window);
  if (n < 1 || n > s.length) return -2;
  // The tile is scrolled into view by the least that shows it.
  if (n < s.firstVisible)
    SetFirst(*k, n);
  else if (s.visibleRows > 0 && n >= s.firstVisible + s.visibleRows)
    SetFirst(*k, n - s.visibleRows + 1);
  if (gHooks.refreshTile) gHooks.refreshTile(k->window, n);
  UpdateDeleteButton();
  return 0;
}

int32_t qv_SetTileListStart(int32_t type, int32_t first) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  SetFirst(*k, int16_t(first));
  return 0;
}

int32_t qv_ScrollTileListEx(int32_t type, int32_t first, int32_t flags) {
  const ListKind* k = Kind(type);
  if (!k) return -1;
  const TileListState s = GetTileListState(k->window);
  const int32_t old = s.firstVisible;
  int32_t value = int16_t(first);
  int32_t next = ClampFirst(value, s);
  // Bit 1: a target among the rows shown already leaves the list where it is.
  if ((flags & 2) != 0 && next >= old && next < old + s.visibleRows) {
    value = old;
    next = ClampFirst(old, s);
  }
  ApplyFirst(*k, next);
  NotifySelectionListeners(k->type, 4, value, value, nullptr);
  return 0;
}

int32_t qv_ScrollTileList(int32_t type, int32_t first) { return qv_ScrollTileListEx(type, first, 1); }

int32_t qv_SetTileEventCallback(qv_tile_event_proc proc, void* userData) {
  if (!proc) return -1;
  AddSelectionListenerOfKind(reinterpret_cast<TileListenerAnyProc>(proc), userData, kTileListenerRecord);
  return 0;
}

int32_t qv_SetTileEventExCallback(qv_tile_event_ex_proc proc, void* userData) {
  if (!proc) return -1;
  AddSelectionListenerOfKind(reinterpret_cast<TileListenerAnyProc>(proc), userData, kTileListenerRecordEx);
  return 0;
}

int32_t qv_RemoveTileEventCallback(void* proc) {
  if (!proc) return -1;
  return RemoveSelectionListener(reinterpret_cast<TileListenerAnyProc>(proc));
}

int32_t qv_RunCMDTableEntry(void* table, int32_t index) {
  return RunCommandTableEntry(static_cast<const CmdTable*>(table), index);
}

}  // extern "C"
