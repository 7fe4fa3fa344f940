#include "app/task_manager_wiring.h"

#include "app/process_entry.h"
#include "app/startup_hooks.h"
#include "document/processes/task_manager.h"
#include "toolpaths/adv3d/adv3d_managers.h"

namespace {

int32_t MainWindowCloseHook(void*, uint32_t, uintptr_t, intptr_t) {
  return ProcessBookCloseRequest();
}

}  // namespace

void WireTaskManager() {
  TaskManagerHooks hooks;
  hooks.addMainWindowCloseHook = [] { AddWinEventHook(1, kWmClose, MainWindowCloseHook); };
  // The engine bridge's managers go when the part closes and on the main window's close request.
  hooks.clearEngineTasks = ClearAdv3DRegistry;
  SetTaskManagerHooks(hooks);
  RegisterAppStep("LoadProcessManager", [] {
    LoadProcessBook();
    return true;
  });
  RegisterAppStep("UnloadProcessManager", [] {
    UnloadProcessBook();
    RemoveWinEventHook(1, kWmClose, MainWindowCloseHook);
    return true;
  });
}
