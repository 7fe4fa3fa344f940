#pragma once
// Refreshes of shell windows that follow a change of operation status: the regenerate item of
// the actions palette and the sync chart. The shell installs them; until it does they do
// nothing, as with neither window open.
struct PaletteRefreshHooks {
  void (*updateRedoButton)() = nullptr;  // item 7 of the actions palette (window 2)
  void (*updateSyncWindow)() = nullptr;  // the sync chart, when it is open
};
void SetPaletteRefreshHooks(const PaletteRefreshHooks& hooks);
const PaletteRefreshHooks& GetPaletteRefreshHooks();

// Enables the regenerate item while some operation has status 2, disables it otherwise.
void UpdateRedoButton();
void UpdateSyncWindow();
