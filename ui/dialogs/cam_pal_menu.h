#pragma once
// The CAM palette's context menu (menu 507, window 13): entry 1 shows or hides the process
// manager (the task-manager module), checked while it is shown; 3 redoes every operation; 4
// reorders the operations. Whether the process manager is shown is byte 0 of the palette's
// stored defaults, so that it comes back as it was left.
#include "platform/menus.h"

#include <cstdint>

constexpr int16_t kCamPalMenu = 507;

// The requests of the process manager module that the palette makes: 0 shows its window, 1
// hides it, 10 asks whether it can be shown (1 without the module).
int32_t ProcessBook_Run(int32_t request);

// Byte 0 of the palette's defaults; false without a palette.
bool IsProcessManagerShown();
void SetProcessManagerShown(bool shown);

// The menu's preparation: entry 1 checked by the flag, disabled when the module says it cannot
// be shown.
void ProcessManagerMenuCallback(MenuHandle menu);
// The menu's choice. Entry 1 only while the palette exists.
void CamPalToggleTaskManager(int16_t item);

// The commands of entries 3 and 4, which the shell owns. Empty: nothing.
struct CamPalMenuHooks {
  void (*redoAllOperations)(int32_t mode) = nullptr;
  void (*reorderOperations)() = nullptr;
};
void SetCamPalMenuHooks(const CamPalMenuHooks& hooks);
