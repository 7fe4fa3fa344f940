#include "app/lists_wiring.h"

#include "app/actions_palette.h"
#include "app/list_dialog_openers.h"
#include "app/startup_hooks.h"
#include "display/geowindow/geo_repaint.h"
#include "machine/workpieces/station_rows.h"
#include "ui/lists/doc_control.h"
#include "ui/lists/sp_list_dlg.h"

void WireListWindows() {
  RegisterAppStep("LoadRTPModule", &LoadRTPModuleStep);
  RegisterAppStep("FreeRTPModule", &FreeRTPModuleStep);
  ActionsPaletteHooks hooks = GetActionsPaletteHooks();
  hooks.showDocControl = [] { ShowRTP(GetRTPModule()); };
  hooks.docControlShowing = &DocControlUp;
  hooks.hideDocControl = [] { HideRTP(GetRTPModule()); };
  hooks.clearCurrentWorkpiece = [] { qvi_SetCurrentWP(-1); };
  SetActionsPaletteHooks(hooks);
  // Window 211 opens through the one dispatcher of the palette's list windows.
  WireListDialogOpeners();
  StationRowHooks rows;
  rows.refreshGeoWindow = [](bool keepImage) { RefreshGeoWindow(keepImage, nullptr); };
  rows.setRenderCurrent = [](int32_t op) { SetRenderCurrent(false, op, true); };
  SetStationRowHooks(rows);
  WireStationListCurrentWP();
}
