#include "app/hole_wizard_wiring.h"

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/context/delete_selected.h"
#include "app/globals.h"
#include "app/redo_all.h"
#include "app/startup_hooks.h"
#include "app/tile_lists.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "toolkit/items/item_values.h"
#include "tools/part/tool_list.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/step_processes.h"

namespace {

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kToolListItem = 3, kProcessListItem = 4;
constexpr int16_t kToolListWindow = 4, kProcessListWindow = 5;

void ShowList(int16_t item) {
  if (TKGetItemValue(kActionsPalette, item) == 0) ToggleActionsItem(item);
}

// Every process selected and deleted through the process list's own Delete, so that the
// dialogs of a deleted current process close and its undo state is kept as for the user's.
void DeleteAllProcesses() {
  ShowList(kProcessListItem);
  SelectAllProcessTiles();
  const int16_t front = gFrontWorkWindow;
  gFrontWorkWindow = kProcessListWindow;
  DeleteSelected(1);
  gFrontWorkWindow = front;
}

void SelectToolsInList(const int16_t* tools, int32_t count) {
  ShowList(kToolListItem);
  TileList& list = GetTileList(kToolListWindow);
  DeselectAllTiles(list);
  for (int32_t i = 0; i < count; ++i)
    if (!IsToolSelected(tools[i])) ClickTileRow(list, tools[i], false, true);
}

bool AnyOperationSelected() { return GetFirstSelectedOp() != 0; }

}  // namespace

void WireHoleWizard() {
  // The preferences file has just been opened: bring its stored records to the current version.
  RegisterAppStep("UpdateWizardDefaults", [] {
    UpgradeHoleWizardPrefs();
    return true;
  });
  HoleWizardHooks hooks = GetHoleWizardHooks();
  hooks.deleteAllProcesses = DeleteAllProcesses;
  hooks.selectToolsInList = SelectToolsInList;
  hooks.setCAMPaletteMachine = [](bool lathe) { HandleCAMPaletteItem(lathe ? 9 : 8, nullptr, false); };
  hooks.pressDoIt = [](int16_t item) { HandleCAMPaletteItem(item, nullptr, true); };
  hooks.anyOperationSelected = AnyOperationSelected;
  hooks.updateCAMPaletteItems = UpdateCAMPaletteItems;
  hooks.deselectOperationTiles = [] { DeselectAllTiles(GetTileList(3)); };
  SetHoleWizardHooks(hooks);
  // Redo all saves the wizard's hole with a group that has one before it remakes the group.
  OpCommandShellHooks shell = GetOpCommandShellHooks();
  shell.refreshHoleWizards = SaveHoleToProcess;
  SetOpCommandShellHooks(shell);
}
