#include "app/holder_database_wiring.h"

#include "app/pending_calls.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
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
  SetToolDlgBridgeHooks(dialog);
  // The compactor start mode: the solids no complete tool holds go, and the file is saved then.
  PendingCallHooks calls = GetPendingCallHooks();
  if (!calls.compactPartHolderSolids) calls.compactPartHolderSolids = PurgeOrphanHolderSolids;
  SetPendingCallHooks(calls);
}
