#pragma once
// The commands of the operation tile menu, carried out for the operation the menu was opened on,
// and the tile list's find callback. The windows and dialogs they open belong to later layers
// (operation editor, utility-markers dialog, tool dialog, display bar, find and move-to tile
// windows, list managers); they are reached through the hooks below, which do nothing while empty.
#include <cstdint>

struct OpTileCommandHooks {
  // The manager items of the tile menu (operation, tool and process managers) take the command.
  bool (*managerTakes)(int32_t command, int16_t op) = nullptr;
  void (*editOp)(int16_t op) = nullptr;
  void (*openUtilMarkers)(int16_t op) = nullptr;  // dialog module 3, action 0
  void (*openToolTile)(int32_t tool) = nullptr;
  void (*toggleDisplayBarItem5)() = nullptr;
  void (*redoAllOperations)(int32_t mode) = nullptr;
  void (*openMoveTo)(int16_t op) = nullptr;
  void (*openFind)(int16_t op) = nullptr;
  // Opens op's process group into the process list; true when a custom type handled it.
  bool (*openOpProcessGroup)(int16_t op) = nullptr;
  void (*redrawTileEdges)() = nullptr;
  // The tile list's own answer to find commands 1 and 2; false when it has none.
  bool (*tileMenuHandled)(int32_t tileType, int32_t command, int64_t* answer) = nullptr;
};
void SetOpTileCommandHooks(const OpTileCommandHooks& hooks);
const OpTileCommandHooks& GetOpTileCommandHooks();

// Tile menu commands: 1 edit, 2 utility markers, 3 the tool, 5 toolpaths to geometry, 7 redo
// the process groups of the selected operations, 8 redo all, 10 move to, 11 find, 12 sort.
void HandleOpTileCommand(int32_t command, bool skipManagers);

// Under one undo step, turns the toolpath of every selected complete operation into geometry.
void SelectedOpsToGeometry();

// Commands other than 1 and 2 answer command - 1; for 1 and 2 the tile list's own answer, else
// the find window is (re)opened and 0 answered.
int64_t OpTileFindCallback(int32_t tileType, int32_t command);
