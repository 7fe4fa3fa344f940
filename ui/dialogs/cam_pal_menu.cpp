#include "ui/dialogs/cam_pal_menu.h"

#include "document/partio/dlog_defaults.h"
#include "document/processes/task_manager.h"
#include "ui/dialogs/cam_pal.h"

namespace {

CamPalMenuHooks gHooks;

constexpr int16_t kToggleEntry = 1;
constexpr int16_t kRedoAllEntry = 3;
constexpr int16_t kReorderEntry = 4;

DlogDefaults* PaletteDefaults() {
  CCAMPal* pal = CurrentCAMPal();
  return pal ? pal->Defaults() : nullptr;
}

}  // namespace

void SetCamPalMenuHooks(const CamPalMenuHooks& hooks) { gHooks = hooks; }

int32_t ProcessBook_Run(int32_t request) {
  switch (request) {
    case 0: ShowTaskManager(); return 0;
    case 1: HideTaskManager(); return 0;
    case 10: return SendAllOpsFinished();
    default: return 0;
  }
}

bool IsProcessManagerShown() {
  DlogDefaults* d = PaletteDefaults();
  if (!d) return false;
  uint8_t flag = 0;
  d->Load(&flag, 1);
  return flag != 0;
}

void SetProcessManagerShown(bool shown) {
  if (DlogDefaults* d = PaletteDefaults()) {
    const uint8_t flag = shown ? 1 : 0;
    d->Save(&flag, 1);
  }
}

void ProcessManagerMenuCallback(MenuHandle menu) {
  if (!menu) return;
  CheckItem(menu, kToggleEntry, IsProcessManagerShown());
  if (ProcessBook_Run(10) == 0) DisableItem(menu, kToggleEntry);
}

void CamPalToggleTaskManager(int16_t item) {
  switch (item) {
    case kToggleEntry: {
      if (!CurrentCAMPal()) return;
      const bool shown = IsProcessManagerShown();
      ProcessBook_Run(shown ? 1 : 0);
      SetProcessManagerShown(!shown);
      break;
    }
    case kRedoAllEntry:
      if (gHooks.redoAllOperations) gHooks.redoAllOperations(0);
      break;
    case kReorderEntry:
      if (gHooks.reorderOperations) gHooks.reorderOperations();
      break;
    default: break;
  }
}
