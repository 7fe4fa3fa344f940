#pragma once
// The shell's part of the context menus: the owners it answers (the operations list's rows and
// the synchronisation chart's rows through the operation tile commands), the tile lists' rows
// the table asks about, the actions palette's control-click, and the click routing: a click
// with the control key in the geometry window (9) or a tile list (3, 4, 5) opens that window's
// context menu. Run once at start-up after the wirings whose click handling it goes in front of.
#include "platform/events.h"
#include "platform/menus.h"

#include <cstdint>

void WireContextMenus();

// A mouse-down with the control key in window 9, 3, 4 or 5 shows its context menu (window 9
// with the variant flag when the click lies on a path of the running solid profiler; on an
// entity, a solid, face or edge, the geometry click's menu of it, GeoContextClick). True when
// the click was taken.
bool RouteContextClick(const EventRecord* event);

// The operations list's row menu (305): the operation of the row (sync chart: its current
// operation, row -1) enabled entries; the choice runs the tile command on the row's operation.
void OpsRowMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void OpsRowMenuChoose(int16_t entry, bool variant, int32_t point);
