/*
 * Picks the refresh functions for the current process's kind and plugs that choice into the option
 * dialogs' hooks.
 */
#include "ui/processdlg/process_tab_refresh.h"

#include "document/processes.h"
#include "ui/dialogs/process_options.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/surface_dialog.h"

void RefreshProcessTabs() {
  const int16_t n = GetCurrentProcess();
  if (n == 0 || GetProcessMachineType(n) != 0) return;
  switch (GetMProcessType(n)) {
    case 1:
      EnableSolidsToleranceRadios();
      SetMainCSTitle();
      break;
    case 4:
      UpdateSurfaceSolidsItems();
      RefreshSurfaceCSTexts();
      break;
    default:
      break;
  }
}

void InstallProcessTabRefresh() {
  // The present hooks are read first because the setter takes the whole set; starting from an
  // empty one would drop the other members.
  ProcessOptionHooks h = GetProcessOptionHooks();
  h.refreshProcessTabs = RefreshProcessTabs;
  SetProcessOptionHooks(h);
}
