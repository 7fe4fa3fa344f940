#pragma once
// Puts the CAM palette (window 13) and its custom process tiles and custom solid modes together:
// the palette reads the tiles, their order, visibility and rectangles from the custom tile tables
// and draws them, and the tables lay the open palette out again when they change. The shell calls
// this once at start-up; tests call it over a headless palette.
#include <cstdint>

#include "platform/quickdraw.h"

void LinkCamPalCustomTiles();

// Custom tile `index` of the mill (false) or lathe table drawn into rect of the current port: the
// control face (hot: highlighted), then the tile's picture centred in it. The picture is the one
// the custom type's event-15 callback hands as a bitmap, else the bitmap kept for the tile's name.
void DrawCamPalCustomTile(bool lathe, int32_t index, const Rect& rect, bool hot);
