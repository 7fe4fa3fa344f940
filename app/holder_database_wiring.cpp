#include "app/holder_database_wiring.h"

#include "app/startup_hooks.h"
#include "tools/holders/holder_database.h"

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
}
