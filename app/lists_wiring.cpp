/*
 * Connects the list windows to the app steps, the actions palette and the station rows by
 * registering callbacks.
 */
#include "app/lists_wiring.h"

#include "app/actions_palette.h"
#include "app/startup_hooks.h"
#include "display/geowindow/geo_repaint.h"
#include "machine/workpieces/station_rows.h"
#include "ui/lists/doc_control.h"
#include "ui/lists/sp_list_dlg.h"

namespace {



}  // namespace

void WireListWindows() {
  RegisterAppStep("LoadRTPModule", &LoadRTPModuleStep);
  RegisterAppStep("FreeRTPModule", &FreeRTPModuleStep);
  // Starts from the current hooks so that those not assigned below survive the set.
  ActionsPaletteHooks hooks = GetActionsPaletteHooks();
  // The module is fetched at each call, not captured while wiring.
  hooks.showDocControl = [] { ShowRTP(GetRTPModule()); };
  hooks.docControlShowing = &DocControlUp;
  hooks.hideDocControl = [] { HideRTP(GetRTPModule()); };
  hooks.clearCurrentWorkpiece = [] { qvi_SetCurrentWP(-1); };
  SetActionsPaletteHooks(hooks);
  RegisterActionsWindowOpener(kStationListWindowNumber, [] { OpenStationList(); });
  // Built fresh, unlike the palette hooks above, so it carries over nothing set earlier.
  StationRowHooks rows;
  rows.refreshGeoWindow = [](bool keepImage) { RefreshGeoWindow(keepImage, nullptr); };
  rows.setRenderCurrent = [](int32_t op) { SetRenderCurrent(false, op, true); };
  SetStationRowHooks(rows);
  WireStationListCurrentWP();
}
