#include "app/tile_clicks.h"

#include "app/redo_all.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "document/op_tile_list_state.h"
#include "services/callback_lists.h"
#include "ui/framework/tile_listeners.h"
#include "ui/framework/tile_moves.h"

namespace {

bool Exists(const TileList& l, int16_t i) { return l.exists && i >= 1 && i <= l.count && l.exists(i) != 0; }
bool Selected(const TileList& l, int16_t i) { return (GetTileFlags(l, i) & kTileSelected) != 0; }

void DrawNeighbours(const TileList& l) {
  if (GetTileListHooks().drawTileListNeighbours) GetTileListHooks().drawTileListNeighbours(l.window);
}

// The selected tile under the press is dragged: the tile item under the release, -1 none.
int32_t DragFrom(TileList& l, int16_t index, const EventRecord* event) {
  bool otherList = false, region = false;
  return DragTiles(l, event->where, index, &otherList, &region);
}

bool IsTileItem(const TileList& l, int32_t item) { return item >= l.firstItem && item <= l.lastItem; }

// The shared part of both clicks: selection, drag and the move inside the list. True when the
// tiles moved.
bool ClickAndDrag(TileList& l, int16_t item, EventRecord* event, bool extend, bool toggle) {
  const int16_t index = TileRowToIndex(l, item, false);
  ClickTileRow(l, item, toggle, extend);
  if (!Selected(l, index)) return false;
  const int32_t target = DragFrom(l, index, event);
  if (target == item || target < 0) {
    if (target == item && !extend && !toggle) {
      // No movement: the click chose this tile alone.
      DeselectAllTiles(l);
      ClickTileRow(l, item, false, false);
    }
    return false;
  }
  if (!IsTileItem(l, target)) return false;
  TileList copy = l;
  const bool moved = l.window == 3
                         ? MoveOpTiles(copy, item, int16_t(target), false, false, false, event->modifiers)
                         : MoveSelectedTiles(copy, l, item, int16_t(target), false);
  // The drop row is shown: only a row the move pushed out of view scrolls the list.
  const int16_t landed = TileRowToIndex(l, int16_t(target), false);
  if (moved && !IsTileVisible(l, landed)) ScrollTileList(l.window, landed);
  return moved;
}

}  // namespace

bool OpTileClick(int16_t item, EventRecord* event) {
  if (!event) return false;
  TileList& l = GetTileList(3);
  const bool extend = EventHasPrimaryModifier(event);
  const bool toggle = EventHasSecondaryModifier(event);
  const int16_t index = TileRowToIndex(l, item, false);
  NotifySelectionListeners(ListKindToNotifyCode(3), 3, index, 0, nullptr);
  if (Exists(l, index)) {
    ClickAndDrag(l, item, event, extend, toggle);
    UpdateCurOpFromSel();
    OpSelectionChanged(GetCurrentOp());
  } else if (!extend && !toggle) {
    DeselectAllTiles(l);
    DrawNeighbours(l);
    SetCurrentOp(0);
    OpSelectionChanged(0);
    if (CanMarkOpListInsertion(GetOpListInsertionMark(), 1, index)) SetOpListInsertion(1, index);
  }
  if (GetTileListHooks().updateSyncWindow) GetTileListHooks().updateSyncWindow();
  return true;
}

bool ToolTileClick(int16_t item, EventRecord* event) {
  if (!event) return false;
  TileList& l = GetTileList(4);
  const bool extend = EventHasPrimaryModifier(event);
  const bool toggle = EventHasSecondaryModifier(event);
  const int16_t index = TileRowToIndex(l, item, false);
  NotifySelectionListeners(ListKindToNotifyCode(4), 3, index, 0, nullptr);
  if (Exists(l, index)) {
    if (ClickAndDrag(l, item, event, extend, toggle) && GetTileMoveHooks().refreshToolConsumers)
      GetTileMoveHooks().refreshToolConsumers();
  } else if (!extend && !toggle) {
    DeselectAllTiles(l);
    DrawNeighbours(l);
  }
  UpdateCurToolFromSel();
  return true;
}
