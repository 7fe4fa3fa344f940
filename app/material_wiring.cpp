#include "app/material_wiring.h"

#include "app/memory_setup.h"
#include "app/startup_hooks.h"
#include "tools/material/material_db.h"

namespace {
// Steps registered already (a test's) stay as they are.
void Register(const char* name, AppStepProc proc) {
  if (!IsAppStepRegistered(name)) RegisterAppStep(name, proc);
}
}  // namespace

void WireMaterialDatabase() {
  Register("CheckMaterialDatabase", [] { return OpenMaterialDB(); });
  Register("LoadMaterialDatabase", [] {
    CloseMaterialDB();
    return OpenMaterialDB();
  });
  Register("FreeMaterialDatabase", [] {
    CloseMaterialDB();
    return true;
  });
  // A hook set already (a test's) stays as it is.
  MemoryReleaseHooks m = GetMemoryReleaseHooks();
  if (!m.purgeMaterialCache) m.purgeMaterialCache = PurgeMaterialLists;
  SetMemoryReleaseHooks(m);
}

bool MaterialFileLocationChanged() { return ReopenMaterialDB(); }
