#include "app/lists_wiring.h"

#include "app/actions_palette.h"
#include "app/startup_hooks.h"
#include "display/geowindow/geo_repaint.h"
#include "machine/workpieces/station_rows.h"
#include "ui/lists/doc_control.h"
#include "ui/lists/sp_list_dlg.h"

namespace {

void (*gOtherShowWindow)(int16_t) = nullptr;

void ShowListWindow(int16_t window) {
  if (window == kStationListWindowNumber) {
    OpenStationList();
    return;
  }
  if (gOtherShowWindow) gOtherShowWindow(window);
}

}  // namespace

void WireListWindows() {
  RegisterAppStep("LoadRTPModule", &LoadRTPModuleStep);
  RegisterAppStep("FreeRTPModule", &FreeRTPModuleStep);
  ActionsPaletteHooks hooks = GetActionsPaletteHooks();
  hooks.showDocControl = [] { ShowRTP(GetRTPModule()); };
  hooks.docControlShowing = &DocControlUp;
  hooks.hideDocControl = [] { HideRTP(GetRTPModule()); };
  hooks.clearCurrentWorkpiece = [] { qvi_SetCurrentWP(-1); };
  if (hooks.showWindow != &ShowListWindow) gOtherShowWindow = hooks.showWindow;
  hooks.showWindow = &ShowListWindow;
  SetActionsPaletteHooks(hooks);
  StationRowHooks rows;
  rows.refreshGeoWindow = [](bool keepImage) { RefreshGeoWindow(keepImage, nullptr); };
  rows.setRenderCurrent = [](int32_t op) { SetRenderCurrent(false, op, true); };
  SetStationRowHooks(rows);
  WireStationListCurrentWP();
}
