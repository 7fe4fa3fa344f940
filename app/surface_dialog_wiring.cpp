/*
 * Connects two process dialogs to the mill dialog builders and fills the hook tables through which
 * they open the shell's windows. It does its work in one call and keeps no state here.
 */
#include "app/surface_dialog_wiring.h"

#include "app/cam_palette.h"
#include "app/mill_process_dialog.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/process_tab_refresh.h"
#include "ui/processdlg/rapid_in.h"
#include "ui/processdlg/surface_dialog.h"
#include "ui/processdlg/thread_mill_dialog.h"

void WireSurfaceDialogs() {
  InstallSurfaceTabDispatch();
  // The number is the process kind: 4 selects the surfacing dialog, and the same 4 goes to
  // OpenAdvTol below. Changing one means changing the other.
  RegisterMillDialogBuilder(4, OpenSurfaceProcessDialog);
  RegisterMillDialogBuilder(3, OpenThreadMillProcessDialog);
  SurfaceDialogHooks h;
  h.updateCAMPaletteItems = UpdateCAMPaletteItems;
  h.openUserPlungeWindow = OpenEntryPalette61;
  h.openRapidInWindow = [] { OpenRapidInPalette(); };
  h.enableMaterialDBItems = EnableMaterialItems;
  // The surfacing kind's advanced tolerances.
  h.openAdvTolPalette = [] { OpenAdvTol(4); };
  SetSurfaceDialogHooks(h);
  // The advanced tolerance palette and the axis tab refresh the contour and surfacing tabs.
  InstallProcessTabRefresh();
  ThreadMillDialogHooks t;
  t.openMaterialWindow = OpenMaterialWindow;
  SetThreadMillDialogHooks(t);
}
