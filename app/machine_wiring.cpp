#include "app/machine_wiring.h"

#include "app/startup_hooks.h"
#include "machine/simbridge/qsx_bridge.h"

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
}
