/*
 * Supplies the geometry-edit API with its delete, engraving-window and curve functions, starting
 * from the hooks already set so that other entries survive; the engraving window is closed only if
 * it exists.
 */
#include "app/api_geo_edit_wiring.h"

#include "app/context/delete_cs.h"
#include "app/context/delete_selected.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "toolkit/table/window_table.h"
#include "plugins/api/api_geo_edit.h"

void WireApiGeoEdit() {
  GeoEditApiHooks h = GetGeoEditApiHooks();
  h.deleteWithUndo = DeleteWithUndo;
  h.deleteCurrentCS = [] { DeleteCurrentCS(true); };
  h.closeEngravingDialog = [] {
    if (GetWindowOfNumber(kEngravWindow)) CloseWindowByNumber(kEngravWindow);
  };
  h.setFeatCurve = qv_SetFeatCurve;
  h.interpolateCurve = qv_InterpolateCurve;
  SetGeoEditApiHooks(h);
}
