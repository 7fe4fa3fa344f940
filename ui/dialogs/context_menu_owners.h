#pragma once
// The owners' procedures of the context menus that this layer can answer: the geometry window's
// entity and profiler menus (311, 503) around their owners' fill and commands with the geometry
// menu extension, the tool and process lists' row menus (316/317, 331/332, 340/342), the
// operations list's header choice (341), the playback palette (330), the coordinate-system list
// (304), the solid history window (306) and the annotation palette's font menu (508).
// RegisterContextMenuOwners puts them into the registry by window number.
#include "platform/menus.h"

#include <cstdint>

// Geometry window, variant clear (menu 311) and set (503).
void GeoEntityMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void GeoEntityMenuChoose(int16_t entry, int16_t menuId);
void GeoProfilerMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void GeoProfilerMenuChoose(int16_t entry, int16_t menuId);

// The tool list: "- " and string 133 (a row holding a tool: save the tool list) or 134 (open a
// tool list) of 'STR#' 6, then the Tool Manager's item. The choice: the managers' item first; on
// a header or an empty row 1 finds a tile, 2 sorts the tools (multi-task machine), 3 and 4 open
// a tool list; on a tool's row 1 moves the tile, 2 finds one, 3 sorts (multi-task) or saves the
// tool list, 4 and 5 save it.
void ToolRowMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void ToolRowMenuChoose(int16_t entry, int16_t hotItem);
// What the tool list's own entries run. Empty: nothing.
struct ToolRowMenuHooks {
  void (*sortTools)() = nullptr;      // by turret group and position
  void (*loadToolList)() = nullptr;   // the open dialog, then the chosen tool file into the part
  void (*saveToolList)() = nullptr;   // the save dialog, then the selected tools into the file
};
void SetToolRowMenuHooks(const ToolRowMenuHooks& hooks);
const ToolRowMenuHooks& GetToolRowMenuHooks();

// The process list's rows (BuildProcessListMenu / ProcessListMenuCommand for the row's item).
void ProcessRowMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
void ProcessRowMenuChoose(int16_t entry, int16_t hotItem);

// The operations list's header items 1 and 2: unless a manager's item takes the choice, the
// find dialog opens over the list (in place of an open one).
void OpsListFindChoose(int16_t entry, int16_t hotItem);

// Entry 3 enabled when the current coordinate system may be modified.
void CSListMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);
// Entries 4 and 5 checked by the history window's two display options.
void HistoryMenuPrepare(MenuHandle menu, int16_t menuId, int16_t hotItem);

// Windows 2, 4, 5, 9, 13, 17, 57, 127, 172 and the header choice of window 3.
void RegisterContextMenuOwners();
