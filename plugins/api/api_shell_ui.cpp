#include "plugins/api/api_shell_ui.h"

#include "plugins/api/qv_plugin.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/wizards/wiz_manager.h"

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
  if (wizard != kHoleWizard && wizard != kStockWizard) return -1;
  if (!IsWizardOpen(wizard)) return -2;
  // The wizards' own closes: the hole wizard's also puts the geometry palette away and closes
  // its checker window.
  if (wizard == kHoleWizard)
    CloseHoleWizard();
  else
    CloseStockWizard();
  return IsWizardOpen(wizard) ? -3 : 0;
}

int32_t qv_DoAttributeMenu(int32_t list, int32_t action, int32_t item, int32_t, int32_t) {
  // The screen point only placed the dialogs beside the menu; ours open where they were last.
  if (list == 0 || list == 1) {
    if ((action == 1 || action == 2) && gHooks.openListDialog) gHooks.openListDialog(list, action, item);
    return 0;
  }
  if (list != 2) return -1;
  if (item < -32768 || item > 32767) return -1;
  const int16_t op = int16_t(item);
  if (action == -1) {
    if (gHooks.initOpUTools) gHooks.initOpUTools(op);
    return -1;
  }
  if (action == -2) {
    if (!gHooks.opDialogUp || !gHooks.opDialogUp()) return -1;
    action = 1;
  }
  if (gHooks.opMenuCommand) gHooks.opMenuCommand(action, op);
  return -1;
}

int32_t qv_CloseUtilMarkerDlog(void) {
  if (!CallDlogModule(kAuxMarkerModule, 5, 0, 0)) return -1;
  if (!CallDlogModule(kAuxMarkerModule, 2, 0, 0) || CallDlogModule(kAuxMarkerModule, 5, 0, 0)) return -2;
  return 0;
}

}  // extern "C"
