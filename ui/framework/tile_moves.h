#pragma once
// Scrolling a tile list to a tile and moving a tile to another place, with the listeners told,
// and the searches the find dialog makes: the last tile that exists and the next operation that
// uses a tool. A tile list is named by its window: 3 operations, 4 tools, 5 processes.
//
// The list records, their drawing and their rows belong to the shell (app/tile_lists.h), which
// fills TileListReach at start-up; with the reach empty every list is empty and nothing is drawn.
#include "platform/quickdraw.h"

#include <cstdint>

struct TileListState {
  int16_t length = 0;        // tiles in the list (also its tile count)
  int16_t firstVisible = 1;  // from 1
  int16_t visibleRows = 0;
};

struct TileListReach {
  bool (*state)(int32_t list, TileListState* out) = nullptr;
  void (*setFirstVisible)(int32_t list, int16_t first) = nullptr;
  // The tiles of the list and the two edge tiles beside them are drawn again.
  void (*drawTileList)(int32_t list) = nullptr;
  void (*drawTileListNeighbours)(int32_t list) = nullptr;
  // The rectangle of a visible row (from 1) in the list window's own coordinates.
  bool (*rowRect)(int32_t list, int16_t row, Rect* out) = nullptr;
  // The tile joins or leaves the selection (listeners told, the tile drawn); false when the
  // list has no such tile.
  bool (*setTileSelected)(int32_t list, int16_t tile, bool selected) = nullptr;
};
void SetTileListReach(const TileListReach& reach);
const TileListReach& GetTileListReach();

TileListState GetTileListState(int32_t list);
// Whether tile exists in its list (an operation, a tool or a process with that number).
bool TileExists(int32_t list, int16_t tile);

// Makes tile the first visible one (tile below 1 gives 1), or fills the last page when it lies
// in it (first = length - visible rows + 1); draws the list with the port kept, then tells the
// listeners (list code, 4, tile, new first visible).
void ScrollTileList(int32_t list, int16_t tile);
// Clamps to to 1 .. length, moves the tile there (the tiles between move up or down one place),
// scrolls to it and makes it the current tile of an open move dialog on the same list. For the
// operations list the moved operation's utility tools are set up again and the synchronisation
// window refreshed.
void MoveTile(int32_t list, int16_t from, int16_t to);
// The highest tile from the tile count down to 1 that exists; 1 when none.
int16_t FindLastTile(int32_t list);
// The next operation after the one shown in row 3 whose tool has that number (those after it up
// to the last number, then from 1 up to it); -1 when none.
int16_t FindOpTileByTool(int32_t list, int32_t tool);
// Moves the dialog window beside a row of the list window and brings it to the front, shown.
void PlaceDialogNearTile(int16_t dialogWindow, int32_t listWindow, int16_t row);
// Where PlaceDialogNearTile puts a dialog of that width: rowTopLeft is the row's top-left corner
// in global coordinates, rowRight its right edge in the list window's own coordinates.
Point DialogPlaceNearTile(int32_t listWindow, int16_t row, Point rowTopLeft, int16_t rowRight,
                          int16_t dialogWidth);
