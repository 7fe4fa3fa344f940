#pragma once
// The shell's palettes and dialogs as the plug-in exports reach them: the shell fills the hooks
// at start-up (app/api_shell_ui_wiring.cpp). An unset hook does the least: no tile is current,
// nothing is deselected or closed, balloon help is off.
#include <cstdint>

struct ApiShellUiHooks {
  // Tile list 0 tools, 1 processes, 2 operations.
  void (*deselectTiles)(int32_t list) = nullptr;
  int32_t (*currentTile)(int32_t list) = nullptr;
  void (*toggleActionsItem)(int16_t item) = nullptr;
  bool (*balloonHelpOn)() = nullptr;
};
void SetApiShellUiHooks(const ApiShellUiHooks& hooks);
const ApiShellUiHooks& GetApiShellUiHooks();
