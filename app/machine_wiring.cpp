#include "app/machine_wiring.h"

#include <cstdio>
#include <string>

#include "app/context/machine_change.h"
#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "geometry/machine_cs.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/simbridge/qsx_bridge.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "solids/exchange/import_command.h"
#include "tools/part/session_holder_defs.h"
#include "ui/processdlg/machine_menus.h"

void WireMachineModule() {
  // Start-up runs it only in a windowed primary instance; a missing module skips the call.
  RegisterAppStep("InitForQSXReflection", [] {
    QSX::InitForQSXReflection(0);
    return true;
  });
  RegisterAppStep("UnloadQSX", [] {
    QSX::UnloadModel();
    return true;
  });
  // The machine list is built from the program's "mtk" folder and the user's machine folder.
  RegisterAppStep("ResetMachineList", [] {
    RebuildAndValidateMachineList();
    return true;
  });
  RegisterAppStep("PrepareMachineList", [] { return PrepareMachineList(); });
  // Tool orientations are remembered per machine from the first part made or opened on it.
  RegisterAppStep("RegisterSessionHolderDefs", [] {
    RegisterSessionHolderDefs();
    return true;
  });
  // Hooks set already (a test's) stay as they are.
  PendingCallHooks calls = GetPendingCallHooks();
  if (!calls.selectMachineByName) calls.selectMachineByName = SelectListedMachine;
  if (!calls.selectDefaultMachine) calls.selectDefaultMachine = SelectRememberedMachine;
  SetPendingCallHooks(calls);
  EventPendingHooks events = GetEventPendingHooks();
  // With the machine manager plug-in's callback the file is restated into the machine folder.
  if (!events.openMachineDefinitionFile)
    events.openMachineDefinitionFile = [](const char* path) {
      NamedCallbackProc restate = nullptr;
      if (qv_GetNamedCallback("cbMachineManagerRestateMTK", &restate) == 0 && restate) {
        RestateMachineDefinitionFile(path);
        return;
      }
      AddAndSelectMachineFile(path);
    };
  MachineFileHooks files;
  files.updateMachineList = RebuildAndValidateMachineList;
  files.setCurrentMachineFile = [](const char* name) {
    const int32_t i = FindMachineByFile(GetMachineDefFolderVol(), name);
    if (i >= 0) SetCurrentMachine(i);
  };
  files.machineCount = GetMachineListCount;
  files.currentMachine = GetCurMachineIndex;
  files.machineName = [](int32_t i, char name[256]) {
    std::string text;
    if (!GetMachineListDisplayName(i, text)) return false;
    std::snprintf(name, 256, "%s", text.c_str());
    return true;
  };
  // The user's choice of another machine: closed, told, loaded, rebuilt and checked in order.
  files.selectMachine = [](int32_t i) { return SetCurrentMachine(i) != 0; };
  SetMachineFileHooks(files);
  SetEventPendingHooks(events);
  // After a machine change the open part's CSs and the menus follow it; the windows, palettes and
  // the renderer have no refresh of their own yet.
  MachineChangeHooks change = GetMachineChangeHooks();
  if (!change.partCoordSystems) change.partCoordSystems = [] { ReconcileCSsWithMachine(); };
  if (!change.menus) change.menus = UpdateMenus;
  // The process dialogs' drill-cycle pop-ups list the new machine's usable cycles.
  if (!change.drillCycleList) change.drillCycleList = LoadCustomDrillCycles;
  SetMachineChangeHooks(change);
  InstallMachineSelectionServices();
  // A part made or opened gets the CSs its machine requires (a new lathe part its XY CS beside the
  // turning one), and loses the required ones nothing uses that the machine no longer asks for.
  RegisterPartFlowStep("SetCurrentCSs", [] {
    ReconcileCSsWithMachine();
    return true;
  });
}
