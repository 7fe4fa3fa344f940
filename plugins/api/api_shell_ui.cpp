#include "plugins/api/api_shell_ui.h"

#include "plugins/api/qv_plugin.h"

namespace {
ApiShellUiHooks gHooks;

int32_t CurrentTile(int32_t list, int32_t* tile) {
  if (tile) *tile = gHooks.currentTile ? gHooks.currentTile(list) : 0;
  return 0;
}
}  // namespace

void SetApiShellUiHooks(const ApiShellUiHooks& hooks) { gHooks = hooks; }
const ApiShellUiHooks& GetApiShellUiHooks() { return gHooks; }

extern "C" {

int32_t qv_DeselectTileList(int32_t list) {
  if (list < 0 || list > 2) return -1;
  if (gHooks.deselectTiles) gHooks.deselectTiles(list);
  return 0;
}

int32_t qv_GetCurToolTile(int32_t* tile) { return CurrentTile(0, tile); }
int32_t qv_GetCurProcTile(int32_t* tile) { return CurrentTile(1, tile); }
int32_t qv_GetCurOpTile(int32_t* tile) { return CurrentTile(2, tile); }

int32_t qv_CloseCAMDlogs(void) {
  // Item 4 of the actions palette shows and hides the CAM palette with its dialogs.
  if (gHooks.toggleActionsItem) gHooks.toggleActionsItem(4);
  return 0;
}

int32_t qv_GetBalloonHelp(int32_t* on) {
  if (on) *on = gHooks.balloonHelpOn && gHooks.balloonHelpOn() ? 1 : 0;
  return 0;
}

int32_t qv_CloseWizard(int32_t wizard) {
  if (wizard != 0 && wizard != 1) return -1;
  // Neither the hole nor the stock wizard can be open before the wizard manager has them.
  return -2;
}

}  // extern "C"
