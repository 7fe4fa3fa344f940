#include "app/itool_wiring.h"

#include "app/startup_hooks.h"
#include "plugins/api/qv_plugin.h"

void WireIntermediateTooling() {
  // Without a module (nothing registered, or no API level set) the launch answers -1, and the
  // program runs on without intermediate tooling.
  RegisterAppStep("qvi_LaunchIntermediateTooling", [] {
    qvi_LaunchIntermediateTooling();
    return true;
  });
}
