#include "app/dlog_module_wiring.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/op_tile_commands.h"
#include "app/op_tile_strings.h"
#include "app/redo_all.h"
#include "app/startup_hooks.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/op_path_transforms.h"
#include "document/op_reorder.h"
#include "plugins/api/api_op_functions.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/script/dialogs_tour.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/dlogmodules/dlog_modules.h"

namespace {

bool MarkersUp() { return CallDlogModule(kAuxMarkerModule, 5, 0, 0); }

// The program binary exports the callbacks by name; the table keeps their object in the link.
void* const* volatile gCallbacks = nullptr;
void* const* volatile gQueryCallbacks = nullptr;

}  // namespace

void WireDlogModules() {
  gCallbacks = DlogModuleCallbackTable();
  gQueryCallbacks = DlogQueryCallbackTable();

  DlogCallbackHooks callbacks;
  callbacks.getOpInfoI = qv_GetOpInfoI;
  callbacks.setOpInfoI = qv_SetOpInfoI;
  callbacks.opToolTip = qv_GetOpToolTipString;
  SetDlogCallbackHooks(callbacks);

  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.callDlogModule = CallDlogModule;
  SetWindowHelperHooks(helpers);

  LatheDialogHooks lathe = GetLatheDialogHooks();
  // The bridges' own call takes the process as a 32-bit id: with the 16-bit process the name
  // would find the lathe services' call, which asks this hook again.
  lathe.callDlogModule = [](int32_t module, int32_t action, int16_t process, int32_t flag) {
    return CallDlogModule(module, action, int32_t(process), flag);
  };
  SetLatheDialogHooks(lathe);

  OpCommandShellHooks shell = GetOpCommandShellHooks();
  shell.opDialogUp = IsOperDlgUp;
  shell.showOpInDialog = [](int16_t op) { CallDlogModule(kOperDlgModule, 8, op, 0); };
  SetOpCommandShellHooks(shell);

  OpReorderHooks reorder = GetOpReorderHooks();
  reorder.callDlogModule = [](int32_t module, int32_t action, int32_t op, int32_t arg) {
    CallDlogModule(module, action, op, arg);
  };
  SetOpReorderHooks(reorder);

  OpPathTransformHooks transforms = GetOpPathTransformHooks();
  transforms.utilityModule = [](int32_t action, int32_t value) {
    return int32_t(CallDlogModule(kAuxMarkerModule, action, value, 0) ? 1 : 0);
  };
  SetOpPathTransformHooks(transforms);

  // A window of the modules' range (234 to 333) that is closing is the module's to close.
  WindowTableHooks table = GetWindowTableHooks();
  table.moduleClosesWindow = [](int16_t window) { return CloseDlogModuleForWindow(2, window); };
  table.latheContourModule = [](int32_t action) { CallDlogModule(kTurnContourModule, action, 0, 0); };
  table.latheRoughPlungeModule = [](int32_t action) { CallDlogModule(kTurnPlungeModule, action, 0, 0); };
  SetWindowTableHooks(table);

  WindowClickHooks clicks = GetWindowClickHooks();
  clicks.utilityMarkersOpen = MarkersUp;
  SetWindowClickHooks(clicks);

  InstallDlogModules();
  SetUtilMarkerDialogOpenQuery(MarkersUp);
  SetDlogModuleCollapsedQuery([](int16_t window) { return IsWindowCollapsed(window); });
  // The dialogs tour opens the utility markers dialog for an operation (shown by the program
  // right after) and closes it again.
  RegisterTourStep("UtilityMarkersDialog", [](int32_t op) {
    if (!CallDlogModule(kAuxMarkerModule, 0, op, 1)) return;
    CallDlogModule(kAuxMarkerModule, 1, 0, 0);
    CallDlogModule(kAuxMarkerModule, 2, op, 0);
  });
  // The operation menu's utility markers command opens the dialog for the operation, shown by
  // the program right after.
  OpTileCommandHooks tiles = GetOpTileCommandHooks();
  tiles.openUtilMarkers = [](int16_t op) {
    if (CallDlogModule(kAuxMarkerModule, 0, op, 1)) CallDlogModule(kAuxMarkerModule, 1, 0, 0);
  };
  SetOpTileCommandHooks(tiles);
  // At shutdown the utility markers bridge goes; the others live until the process ends.
  RegisterAppStep("UnloadUtilityMarkerDialog", [] { return CallDlogModule(kAuxMarkerModule, 6, 0, 0); });
}
