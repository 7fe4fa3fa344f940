#include "app/cs_tools_wiring.h"

#include "app/context/delete_cs.h"
#include "app/dialog_events.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "plugins/host/cs_tools_palette.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/transforms/selection_cs.h"
#include "toolkit/table/window_table.h"

void WireCSTools() {
  CSToolsShellHooks shell;
  shell.itemGlobalRect = [](int16_t window, int16_t item, Rect* out) {
    if (!GetWindowOfNumber(window)) return false;
    *out = GetItemGlobalRect(window, item);
    return out->right > out->left;
  };
  // Deleting the current CS: with the flag clear after its checks and its question.
  shell.runCSCommand = [](bool flag) { DeleteCurrentCS(flag); };
  SetCSToolsShellHooks(shell);
  RegisterDialogItemHitHandler(kCSToolsWindow, [](EventRecord* event, int16_t, int16_t item) {
    HandleCSPaletteItem(item, event);
  });
  InstallCSToolsContextMenu();
  // The workgroup list's entries 16 and 17, once per workgroup.
  UtilityWindowHooks u = GetUtilityWindowHooks();
  u.convertSelectionToCurrentCS = [] { ConvertSelectionToCurrentCS(); };
  u.assignSelectionToCurrentCS = [] { AssignSelectionToCurrentCS(); };
  SetUtilityWindowHooks(u);
  // The tour opens the CS Preferences dialog as the CS palette's command 8 does.
  RegisterTourStep("CSPreferencesDialog", [](int32_t) { DoCSPaletteCommand(8); });
}
