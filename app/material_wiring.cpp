#include "app/material_wiring.h"

#include "app/memory_setup.h"
#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/part_material.h"

namespace {
// Steps registered already (a test's) stay as they are.
void Register(const char* name, AppStepProc proc) {
  if (!IsAppStepRegistered(name)) RegisterAppStep(name, proc);
}
}  // namespace

void WireMaterialDatabase() {
  Register("CheckMaterialDatabase", [] { return OpenMaterialDB(); });
  Register("RegisterMaterialCallbacks", [] {
    InstallDefaultMaterialCallbacks();
    return true;
  });
  Register("LoadMaterialDatabase", [] {
    // A plug-in's database serves in place of the file: only the name caches are refreshed.
    if (CustomMaterialDBActive(true)) {
      RefreshMaterialLists();
      return true;
    }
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
  RegisterPartFlowStep("RefreshMaterialEntries", [] {
    SyncPartMaterial();
    return true;
  });
}

bool MaterialFileLocationChanged() {
  const bool open = ReopenMaterialDB();
  SyncPartMaterial();
  return open;
}
