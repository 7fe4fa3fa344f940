#include "app/headless_wiring.h"

#include <atomic>

#include "app/event_loop.h"
#include "app/idle.h"
#include "app/process_entry.h"
#include "app/run_end.h"
#include "app/startup_hooks.h"
#include "platform/ipc.h"
#include "plugins/ipc/headless_server.h"
#include "plugins/ipc/secondary_process_files.h"
#include "plugins/api/qv_plugin.h"
#include "app/startup.h"

namespace {

std::atomic<bool> gSignalled{false};

// The server waits for clients inside an idle pass, so the idle loop cannot see a quit signal
// then: the wait takes the signal itself and asks for the same end of the run. A quit already
// asked for (the event loop's flag, set by an idle pass that ran before this one) ends the wait
// too, or the run would never get back to the loop that ends it.
bool QuitSignalled() {
  if (GetQuitFlag()) return true;
  if (!gSignalled.load() && TakeQuitSignal()) {
    gSignalled = true;
    PostRunEndRequest(RunEndCause::kSignal);
  }
  return gSignalled.load();
}

}  // namespace

void WireHeadlessServer() {
  SetPipeWaitStop(QuitSignalled);
  SetHeadlessExitHook(PostQuitRequest);
  RegisterAppStep("RunHeadlessPipeServer", [] {
    RunHeadlessPipeServer();
    return true;
  });
  // The secondary instance's client: process files are read through it, and the shutdown ends
  // a secondary this instance started (a secondary starts none of its own).
  RegisterAppStep("InstallSecondaryClient", [] {
    InstallSecondaryProcessFileServer();
    return true;
  });
  RegisterAppStep("QV_IPC_CloseServer", [] {
    if (!IsMiniAppMode()) QV_IPC_CloseServer();
    return true;
  });
}
