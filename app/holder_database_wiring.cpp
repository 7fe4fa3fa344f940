#include "app/holder_database_wiring.h"

#include "app/lathedlg/lathe_holder_checks.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/pending_calls.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "tools/holders/holder_database.h"
#include "tools/part/holder_solids.h"
#include "tools/part/session_holder_defs.h"
#include "tools/part/tool_dlg_bridge.h"

namespace {
// Steps registered already (a test's) stay as they are.
void Register(const char* name, AppStepProc proc) {
  if (!IsAppStepRegistered(name)) RegisterAppStep(name, proc);
}
}  // namespace

void WireHolderDatabase() {
  Register("InitHolderDefaultDims", [] {
    InitBackendGaugeOffsets();
    return true;
  });
  // Without the module the program goes on: holder requests say the database is not available.
  Register("ConnectHolderDatabase", [] {
    OpenHolderDatabase(GetHolderDatabase());
    return true;
  });
  // The holder solid files beside tool files are shared by the running instances: the last to
  // end removes them.
  HolderSolidHooks solids;
  solids.otherInstanceRunning = IsOtherInstanceRunning;
  SetHolderSolidHooks(solids);
  Register("DeleteTempSolidFiles", [] {
    DeleteTempSolidFiles();
    return true;
  });
  // The tool-dialog plug-in's host: its messages go through the bridge from the start; the
  // plug-in is looked for when a tool tile is first opened.
  InstallToolDlgBridge();
  ToolDlgBridgeHooks dialog = GetToolDlgBridgeHooks();
  dialog.closeWindow = [](int32_t window) { CloseWindowByNumber(int16_t(window)); };
  dialog.turretGroupName = [](int32_t tg) {
    std::string name;
    GetTGName(tg, name);
    return name;
  };
  dialog.turretGroupBZero = GetTGBZeroOffset;
  dialog.turretGroupReversedB = TGReversedB;
  dialog.holderDefOrientation = HolderDefOrientationOf;
  dialog.updateHolderDefs = RememberToolOrientation;
  dialog.dropHolderSolid = [](int32_t tool) { DropHolderSolid(tool, true); };
  dialog.latheToolDescription = [](int32_t tool, int32_t position, int32_t count, std::string* text) {
    GetToolDescriptionText(tool, *text, position, count);
  };
  dialog.machineItemsHidden = [] { return the_machine_def.hide_part_info_items != 0; };
  dialog.latheToolOpened = OnLatheToolDialogOpened;
  SetToolDlgBridgeHooks(dialog);
  // A shape question still waiting for the idle pass goes with the program.
  Register("RemoveLatheIdleCallback", [] {
    RemoveToolShapeCallback();
    return true;
  });
  // The compactor start mode: the solids no complete tool holds go, and the file is saved then.
  PendingCallHooks calls = GetPendingCallHooks();
  if (!calls.compactPartHolderSolids) calls.compactPartHolderSolids = PurgeOrphanHolderSolids;
  SetPendingCallHooks(calls);
}
