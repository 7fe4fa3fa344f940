#include "app/task_manager_wiring.h"

#include "app/process_entry.h"
#include "app/startup_hooks.h"
#include "document/processes/task_manager.h"

namespace {

int32_t MainWindowCloseHook(void*, uint32_t, uintptr_t, intptr_t) {
  return ProcessBookCloseRequest();
}

}  // namespace

void WireTaskManager() {
  TaskManagerHooks hooks;
  hooks.addMainWindowCloseHook = [] { AddWinEventHook(1, kWmClose, MainWindowCloseHook); };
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
