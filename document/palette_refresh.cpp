/*
 * Forwards each refresh request to the shell function installed in gHooks, doing nothing while
 * that function is null.
 */
#include "document/palette_refresh.h"

namespace {
PaletteRefreshHooks gHooks;
}

void SetPaletteRefreshHooks(const PaletteRefreshHooks& hooks) { gHooks = hooks; }
const PaletteRefreshHooks& GetPaletteRefreshHooks() { return gHooks; }

void UpdateRedoButton() {
  if (gHooks.updateRedoButton) gHooks.updateRedoButton();
}

void UpdateSyncWindow() {
  if (gHooks.updateSyncWindow) gHooks.updateSyncWindow();
}
