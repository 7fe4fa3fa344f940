#pragma once
// A click on a tile of the operation list (window 3) or the tool list (window 4): the primary
// selection modifier extends the selection from the anchor, the secondary one toggles the tile;
// a selected tile is dragged, and a drop on another row of the same list moves the selected
// tiles there (the operations with their synchronised ones while the option key alone is held).
// A plain click that does not move selects the tile alone; a plain click on an empty row clears
// the selection (on the operation list it puts the insertion mark on that row).
#include "app/tile_lists.h"
#include "platform/events.h"

#include <cstdint>

// item: the tile item clicked (3 and up). True when the click was taken. A plain double click
// on an operation loads its group, closes the process dialogs and selects the process that made
// it; on a tool row it opens the tool's dialog (OpenToolDialogForRow). A control-click selects the
// tile and runs the list's context menu (an operation's plug-ins may take it first, event 21);
// with a selection modifier while something is selected the menu runs at once.
bool OpTileClick(int16_t item, EventRecord* event);
bool ToolTileClick(int16_t item, EventRecord* event);
// The tool of a tool-list tile item in the tool dialog: an empty row gets a new tool first (one
// undo step); the row is selected alone and its tool current; a tool whose machine-definition
// errors cannot be repaired closes the dialog (text 87 of string list 911).
void OpenToolDialogForRow(int16_t item);
// A plain double click on an operation: its group loaded, its own dialog opened
// (OpenOperationDialog) with the palette buttons brought up to date, the process dialogs
// (windows 69, 70, 71, 131, 208, 214) closed and the process that made it selected (which opens
// its dialog when the preference asks for it). The synchronisation chart's double-click opens it
// the same way.
void OpenOpFromTile(int16_t op);

// ---- The scroll arrows (items 1 up and 2 down) ---------------------------------------------------
// Whether a global point lies beyond the arrow, away from the list: above the up arrow, below the
// down arrow.
bool IsPastArrow(const TileList& list, int16_t arrow, Point global);
// Tracks a press on an arrow: at once, then after the 15-tick auto-repeat delay and then every 10
// ticks while the button is down, the list scrolls one tile while the mouse is on the arrow
// (the arrow shown pressed), a page while it is beyond it, and not at all elsewhere. After the
// release a recording journal gets one scroll line with the window and the first index shown.
void TrackScrollArrow(TileList& list, int16_t arrow);

// The keys' and the wheel's scroll of list window 3, 4 or 5 by one page or one tile, up or down;
// the tooltip closes first. Any other window: nothing.
void ScrollTileListBy(int16_t window, bool page, bool down);
// The keys of a list window in front: the up and down arrows scroll one tile, Page Up and Page
// Down one page. Any modifier, another key or another window: false, the key is not taken.
bool TileListKey(int16_t window, char c, EventRecord& event);
