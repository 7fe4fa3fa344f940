#include "app/tile_moves.h"

#include "app/tile_drawing.h"
#include "app/window_helpers.h"
#include "document/sync_mover.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "platform/events.h"
#include "services/callback_lists.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

#include <algorithm>

namespace {

TileMoveHooks gHooks;

constexpr int32_t kOpWindow = 3;
constexpr int32_t kToolWindow = 4;
constexpr int32_t kProcessWindow = 5;

bool Exists(const TileList& l, int16_t i) { return l.exists && l.exists(i) != 0; }
bool Selected(const TileList& l, int16_t i) { return (GetTileFlags(l, i) & kTileSelected) != 0; }
bool Movable(const TileList& l) { return l.exists && l.move; }

// One tile renumbered with the current index following it. `current` is the list's current index
// as this move keeps it; the parking slot 0 never counts as a current tile, so a table whose own
// move also carries the current number cannot make the parked tile current by mistake.
void Shift(const TileList& l, int16_t from, int16_t to, int16_t& current) {
  l.move(from, to);
  if (current == from && from != 0) {
    current = to;
    if (l.refresh) l.refresh(from);
  }
  SetTileListCurrent(l, current);
}

void InvalRows(TileList& l, int16_t low, int16_t high) {
  for (int16_t i = std::max<int16_t>(low, l.firstVisible);
       i <= high && i < l.firstVisible + l.pageSize; ++i)
    RefreshTile(l, i);
}

void ScrollIntoView(const TileList& l, int16_t index) {
  if (l.pageSize > 0 && !IsTileVisible(l, index)) ScrollTileList(l.window, index);
}

void RefreshSyncWindow() {
  if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
}

void AfterListChange(TileList& l) {
  if (l.refresh) l.refresh(GetTileListCurrent(l));
  if (GetTileListHooks().drawTileListNeighbours) GetTileListHooks().drawTileListNeighbours(l.window);
  if (l.window == kToolWindow && gHooks.refreshToolConsumers) gHooks.refreshToolConsumers();
  if (l.window == kProcessWindow && gHooks.refreshUtilityDialog) gHooks.refreshUtilityDialog();
}

// Lifts tile i into the parking slot, opens a gap at target and puts it there; on failure the
// tile goes back to its own slot. False when it went back.
// With animate the gap's shift slides the rows it crosses.
bool LiftAndPlace(TileList& l, int16_t i, int16_t target, int16_t& current, bool animate) {
  const bool wasCurrent = current == i;
  l.move(i, 0);
  if (wasCurrent) current = 0;
  SetTileListCurrent(l, current);
  if (!OpenGapAt(l, target, animate)) {
    l.move(0, i);
    if (wasCurrent) current = i;
    SetTileListCurrent(l, current);
    return false;
  }
  current = GetTileListCurrent(l);
  l.move(0, target);
  if (wasCurrent) current = target;
  SetTileListCurrent(l, current);
  return true;
}

}  // namespace

void SetTileMoveHooks(const TileMoveHooks& hooks) { gHooks = hooks; }
const TileMoveHooks& GetTileMoveHooks() { return gHooks; }

int16_t GetTileListCurrent(const TileList& l) {
  if (l.window == kOpWindow) return GetCurrentOp();
  if (l.window == kToolWindow) return int16_t(GetCurToolFromSel());
  if (l.window == kProcessWindow) return GetCurrentProcess();
  return 0;
}

void SetTileListCurrent(const TileList& l, int16_t index) {
  if (l.window == kOpWindow) {
    if (GetCurrentOp() != index) SetCurrentOp(index);
  } else if (l.window == kProcessWindow) {
    if (GetCurrentProcess() != index) SetCurrentProcess(index);
  }
}

int32_t TileListUndoKind(const TileList& l) {
  if (l.window == kToolWindow) return 4;
  if (l.window == kProcessWindow) return 8;
  return 6;
}

bool OpenGapAt(TileList& l, int16_t start, bool redraw) {
  if (!Movable(l) || start < 1 || start > l.count) return false;
  int16_t empty = 0;
  for (int16_t i = start; i <= l.count; ++i) {
    if (!Exists(l, i)) {
      empty = i;
      break;
    }
  }
  if (empty == 0) return false;
  int16_t current = GetTileListCurrent(l);
  for (int16_t i = empty; i > start; --i) Shift(l, int16_t(i - 1), i, current);
  // A free start shifts nothing: there is nothing to see slide.
  if (redraw && empty > start) AnimateTileScroll(l, VisibleRowsRect(l, start, empty), false, false);
  InvalRows(l, start, empty);
  return true;
}

bool InsertEmptyTile(TileList& l, int16_t index) {
  if (!Movable(l) || index < 1 || index > l.count) return false;
  int16_t empty = 0;
  for (int16_t i = l.count; i >= index; --i) {
    if (!Exists(l, i)) {
      empty = i;
      break;
    }
  }
  if (empty == 0) return false;
  PushUndoState(TileListUndoKind(l));
  int16_t current = GetTileListCurrent(l);
  for (int16_t i = empty; i > index; --i) Shift(l, int16_t(i - 1), i, current);
  AnimateTileScroll(l, VisibleRowsRect(l, index, empty), false, false);
  InvalRows(l, index, empty);
  ScrollIntoView(l, index);
  SetTileFlags(l, index, uint8_t(GetTileFlags(l, index) & ~(kTileSelected | kTileRangeMember)));
  NotifySelectionListeners(ListKindToNotifyCode(l.window), 0, index, 0, nullptr);
  if (l.window == kToolWindow && gHooks.refreshToolConsumers) gHooks.refreshToolConsumers();
  RefreshSyncWindow();
  if (l.window == kOpWindow) {
    OpListInsertionMark& mark = GetOpListInsertionMark();
    if (mark.mode != 0 && mark.position >= index && mark.position < l.count) ++mark.position;
  }
  return true;
}

void ResetProcessListTop(TileList& l) {
  if (l.window != kProcessWindow) return;
  int16_t first = 0, filled = 0;
  for (int16_t i = 1; i <= l.count && first == 0; ++i) {
    if (Exists(l, i) && filled == 0) filled = i;
    if (Selected(l, i) && Exists(l, i)) first = i;
  }
  if (first == 0) first = filled > 0 ? filled : int16_t(1);
  ScrollTileList(l.window, first);
  InvalWindow(kProcessWindow);
}

bool RemoveEmptyTileRow(TileList& l, int16_t index) {
  if (!Movable(l) || index < 1 || index > l.count || Exists(l, index)) return false;
  int16_t last = 0;
  for (int16_t i = l.count; i > index; --i) {
    if (Exists(l, i)) {
      last = i;
      break;
    }
  }
  if (last == 0) return false;  // nothing after it: the row is already the end of the list
  PushUndoState(TileListUndoKind(l));
  int16_t current = GetTileListCurrent(l);
  for (int16_t i = int16_t(index + 1); i <= last; ++i) Shift(l, i, int16_t(i - 1), current);
  InvalRows(l, index, last);
  if (l.window == kOpWindow) {
    OpListInsertionMark& mark = GetOpListInsertionMark();
    if (mark.mode != 0 && mark.position > index) --mark.position;
  }
  AfterListChange(l);
  return true;
}

bool MoveSelectedTiles(TileList& source, TileList& target, int16_t fromItem, int16_t toItem, bool force) {
  if (source.window != target.window || !Movable(target)) return false;
  TileList& l = target;
  const int16_t from = TileRowToIndex(source, fromItem, false);
  int16_t to = TileRowToIndex(target, toItem, false);
  if (from < 1 || from > l.count || to < 1 || to > l.count) return false;
  if (!force) {
    if (from == to) return false;
    if (Exists(l, to) && !Selected(l, to)) return false;
  }
  PushUndoState(TileListUndoKind(l));
  if (!force) {
    // The dragged tile lands on the drop row: the selected tiles before it take the free or
    // selected rows just before the target.
    int16_t before = 0;
    for (int16_t i = 1; i < from; ++i)
      if (Selected(l, i)) ++before;
    for (; before > 0 && to > 1 && (Selected(l, int16_t(to - 1)) || !Exists(l, int16_t(to - 1))); --before) --to;
  }
  int16_t current = GetTileListCurrent(l);
  const int16_t first = to;
  // The rows the moved tiles land on: when one of them holds a tile that stays, the tiles
  // pushed on are seen sliding; free rows or moving tiles are only redrawn.
  int16_t moving = 0;
  for (int16_t i = 1; i <= l.count; ++i)
    if (Selected(l, i) && Exists(l, i)) ++moving;
  bool animate = false;
  for (int16_t i = first; i < first + moving && i <= l.count && !animate; ++i)
    animate = Exists(l, i) && !Selected(l, i);
  // The selected tiles at and after the target, lowest first: each lifted tile leaves the free
  // slot that the next gap fills, and the target moves on behind it.
  int16_t at = first;
  bool stopped = false;
  for (int16_t i = first; i <= l.count && !stopped; ++i) {
    if (!Selected(l, i) || !Exists(l, i)) continue;
    if (!LiftAndPlace(l, i, at, current, animate))
      stopped = true;
    else
      ++at;
  }
  // The selected tiles before the target, highest first, each landing at the first target row:
  // every later one pushes the earlier ones on, so they keep their order ahead of the others.
  for (int16_t i = int16_t(first - 1); i >= 1 && !stopped; --i) {
    if (!Selected(l, i) || !Exists(l, i)) continue;
    if (!LiftAndPlace(l, i, first, current, animate)) stopped = true;
  }
  InvalRows(l, 1, l.count);
  AfterListChange(l);
  return true;
}

bool MoveOpTiles(TileList& list, int16_t fromItem, int16_t toItem, bool force, bool sync, bool noUndo,
                 uint16_t modifiers) {
  const bool optionAlone = (modifiers & optionKey) != 0 && (modifiers & cmdKey) == 0;
  const bool synced = noUndo ? sync : optionAlone;
  TileList& ops = GetTileList(kOpWindow);
  if (!synced) return MoveSelectedTiles(list, ops, fromItem, toItem, force);

  const int16_t to = TileRowToIndex(list, toItem, false);
  if (to < 1 || to > ops.count) return false;
  if (!noUndo) {
    BeginMultipleUndo();
    PushUndoState(6);
  }
  // Each flow's share of the group lands next to what runs in that flow at the drop row's time;
  // the members that were selected are selected again, moved or not.
  const bool moved = MoveOpsWithSync(to, true, false);
  InvalRows(ops, 1, ops.count);
  if (!noUndo) {
    EndMultipleUndo();
    if (!moved) RevertLastUndo();
  }
  RefreshSyncWindow();
  return moved;
}

void InstallTileListMoves() {
  TileListHooks t = GetTileListHooks();
  t.moveSelectedTiles = [](int32_t window, int16_t index) {
    if (window != kOpWindow) return;
    TileList& l = GetTileList(kOpWindow);
    int16_t first = 0;
    for (int16_t i = 1; i <= l.count && first == 0; ++i)
      if (Selected(l, i)) first = i;
    if (first == 0) return;
    const uint16_t modifiers = OptionOnlyDown() ? uint16_t(optionKey) : uint16_t(0);
    MoveOpTiles(l, TileIndexToRow(l, first, false), TileIndexToRow(l, index, false), true, false, false, modifiers);
  };
  SetTileListHooks(t);
}
