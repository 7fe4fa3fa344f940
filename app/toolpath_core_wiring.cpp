#include "app/toolpath_core_wiring.h"

#include "app/startup_hooks.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

void WireToolpathCore() {
  InstallToolpathCoreHooks();
  // A missing module never ends start-up: the program runs on without surfacing operations.
  RegisterAppStep("LoadToolpathCore", [] {
    StartToolpathCore();
    return true;
  });
  RegisterAppStep("UnloadToolpathCore", [] {
    UnloadToolpathCore();
    return true;
  });
}
