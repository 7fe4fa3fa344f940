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
  // The tile lists' menu actions: the tool (0) or process (1) list's move (1) or find (2)
  // dialog for the item; a command of the operation list's menu on operation op; its utility
  // tools set up again from the dialog's defaults; whether the operation dialog is up.
  void (*openListDialog)(int32_t list, int32_t action, int32_t item) = nullptr;
  void (*opMenuCommand)(int32_t command, int16_t op) = nullptr;
  void (*initOpUTools)(int16_t op) = nullptr;
  bool (*opDialogUp)() = nullptr;
};
void SetApiShellUiHooks(const ApiShellUiHooks& hooks);
const ApiShellUiHooks& GetApiShellUiHooks();
