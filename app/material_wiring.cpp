#include "app/material_wiring.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/memory_setup.h"
#include "app/start_placeholders.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/part_material.h"
#include "tools/material/material_window.h"
#include "tools/material/speeds_feeds.h"
#include "geometry/plane_geom.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/machining_calculator.h"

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
  // Entries 1 to 3 of the program's database turn surface speeds and chip loads into the
  // current process's spindle speed and feed.
  InstallSpeedFeedConversion();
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
    ClearMaterialEntriesAtExit();
    return true;
  });
  // A hook set already (a test's) stays as it is.
  MemoryReleaseHooks m = GetMemoryReleaseHooks();
  if (!m.purgeMaterialCache) m.purgeMaterialCache = PurgeMaterialLists;
  SetMemoryReleaseHooks(m);
  // The material window's open state is user-interface entry 4: a plug-in's database answers
  // for its own window.
  WindowTableHooks table = GetWindowTableHooks();
  table.customMaterialInstalled = MaterialWindowShowing;
  SetWindowTableHooks(table);
  LatheDialogHooks lathe = GetLatheDialogHooks();
  lathe.customMaterialState = MaterialWindowShowing;
  SetLatheDialogHooks(lathe);
  // The program's material window is the machining calculator (window 23, dialog 28): the
  // database's user-interface entries 0 and 4 show, close and ask for it.
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  if (!open.loadMaterialDatabase)
    open.loadMaterialDatabase = [](bool) { return MaterialDB() != nullptr || OpenMaterialDB(); };
  if (!open.setUpMaterialWindow) open.setUpMaterialWindow = [] { SetUpMaterialWindow(); };
  if (!open.fillMaterialList) open.fillMaterialList = FillFamilyList;
  // The part's material, found in the database, is what the lists select when they open.
  if (!open.showCurrentMaterial)
    open.showCurrentMaterial = [] {
      MaterialWindowView view;
      if (ShowPartMaterial(!PartUnitsInches(), &view)) ShowCalculatorSelection(view.selection);
    };
  SetWindowOpenCommandHooks(open);
  MaterialWindowProcs window;
  window.show = OpenMaterialWindow;
  window.close = [] { CloseWindowByNumber(kCalculatorWindow); };
  window.isOpen = [] { return GetWindowOfNumber(kCalculatorWindow) != nullptr; };
  SetMaterialWindowProcs(window);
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
