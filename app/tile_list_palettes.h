#pragma once
// The three tile-list palettes: the operation list (window 3, dialog 2), the tool list (window 4,
// dialog 10) and the process list (window 5, dialog 13). They are made hidden at start-up (and
// again when the layout changes); the actions palette shows the tool list, the CAM palette the
// operation and process lists.
#include <cstdint>

// Dialog items of a list window: 1 and 2 are the up and down arrows, 3 to rows + 2 the tiles.
constexpr int16_t kFirstTileItem = 3;
constexpr int16_t kDefaultTileRows = 5;

// Closes windows 3, 4 and 5 when open and opens them again from dialogs 2, 10 and 13 with
// their resize identifiers (-2400 flags 6, -2200 flags 3, -2300 flags 3), set up for the rows
// their dialogs hold. False when one of them could not be made, and nothing is done while the
// main window's background (window 0) does not exist.
bool CreateTileListPalettes();
// Whether CreateTileListPalettes made the palettes.
bool TileListPalettesCreated();

// The list records of windows 3, 4 and 5 for `rows` rows (at most the tile items the window's
// dialog holds): the window, its two edge windows (14 and 15, 16 and 17, 18 and 19: the palette
// ports of those numbers, opened to the edge frame picture's size), the first and last tile
// item, the visible rows, the current index (kept in the store of the list's kind; the current
// tool follows the tool selection) and a fresh drawing state. Items 1 and 2 become picture
// buttons, the tile items generic ones.
void SetupOpList(int16_t rows, int16_t current);
void SetupToolList(int16_t rows, int16_t current);
void SetupProcessList(int16_t rows, int16_t current);
