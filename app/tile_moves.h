#pragma once
// Moving the tiles of the operation (window 3), tool (4) and process (5) lists: opening a gap,
// inserting and removing an empty row, moving the selected tiles to another row, and the
// operation list's move that keeps synchronised operations together. Every change that the
// user makes is one undo step (operation list 6, tool list 4, process list 8).
//
// Tiles move through the list's own exists and move callbacks (app/tile_lists.h), so each
// table keeps its records with their numbers and each tile keeps its selection byte.
#include "app/tile_lists.h"

#include <cstdint>

// The current operation, tool or process of the list (0 none). The current tool follows the
// tool selection, so setting it does nothing.
int16_t GetTileListCurrent(const TileList& list);
void SetTileListCurrent(const TileList& list, int16_t index);
// The undo kind of the list's table.
int32_t TileListUndoKind(const TileList& list);

// Shifts the tiles from start up to the first empty slot above it one place on, freeing start;
// the current index follows its tile. False, nothing changed, when no slot from start to the
// highest index is empty. The rows shifted are invalidated.
bool OpenGapAt(TileList& list, int16_t start, bool redraw);
// Frees index by shifting the tiles from there up into the highest empty slot above it, as one
// undo step; the new empty row is scrolled into view and unselected. For the operation list an
// insertion mark at or after index moves on with its tiles. False when there is no empty slot.
bool InsertEmptyTile(TileList& list, int16_t index);
// Removes the empty slot at index: every tile after it moves one place back, as one undo step;
// an operation list insertion mark after index moves back with them. False, nothing changed,
// when index is not an empty slot of the list.
bool RemoveEmptyTileRow(TileList& list, int16_t index);

// The process list's first row shows the first selected process (the first process when none is
// selected, index 1 when the list is empty), as far as a full page allows; the list is redrawn.
void ResetProcessListTop(TileList& list);

// Moves every selected tile of the list so that they land together, in their order, at the
// target. fromItem and toItem are tile items (3 and up) of the source and target records, which
// may be copies of the list's record scrolled differently. Unless forced nothing happens when
// the two are the same tile or the target holds a tile that is not selected; a target beyond
// the table never moves anything. When the rows the tiles land on hold a tile that is not
// selected, the tiles pushed on slide into their rows (AnimateTileScroll); otherwise the rows
// are only redrawn. True when the tiles moved.
bool MoveSelectedTiles(TileList& source, TileList& target, int16_t fromItem, int16_t toItem, bool force);

// The operation list's move. Held interactively (noUndo clear) with the option key alone among
// the modifiers, or with noUndo and sync set, the selected operations move with every operation
// synchronised with them (slots 0, 1, 4 and 5), each flow's share landing next to what runs in
// that flow at the drop row's time (MoveOpsWithSync, document/sync_mover.h); the operations that
// were selected are selected again. A drop onto a member of the group moves nothing and is put
// back at once. Otherwise MoveSelectedTiles.
bool MoveOpTiles(TileList& list, int16_t fromItem, int16_t toItem, bool force, bool sync, bool noUndo,
                 uint16_t modifiers);

// Fills the tile lists' move of the selected tiles to an index (a drop on a row region between
// tiles): for the operation list the move above with the modifiers held now, as one undo step.
void InstallTileListMoves();

// What a move tells the windows beside the lists. Empty: nothing.
struct TileMoveHooks {
  // After a change of the tool list: the tool-dialog host and the operation data display.
  void (*refreshToolConsumers)() = nullptr;
  // The open utility dialog after a change of the process list.
  void (*refreshUtilityDialog)() = nullptr;
};
void SetTileMoveHooks(const TileMoveHooks& hooks);
const TileMoveHooks& GetTileMoveHooks();
