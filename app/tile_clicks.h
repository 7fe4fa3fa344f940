#pragma once
// A click on a tile of the operation list (window 3) or the tool list (window 4): the primary
// selection modifier extends the selection from the anchor, the secondary one toggles the tile;
// a selected tile is dragged, and a drop on another row of the same list moves the selected
// tiles there (the operations with their synchronised ones while the option key alone is held).
// A plain click that does not move selects the tile alone; a plain click on an empty row clears
// the selection (on the operation list it puts the insertion mark on that row).
#include "platform/events.h"

#include <cstdint>

// item: the tile item clicked (3 and up). True when the click was taken.
bool OpTileClick(int16_t item, EventRecord* event);
bool ToolTileClick(int16_t item, EventRecord* event);
