#include "app/api_geom_wiring.h"

#include "app/geo_click.h"
#include "app/interrogation.h"
#include "app/window_helpers.h"
#include "display/view/view_matrices.h"
#include "plugins/api/geom/geo_window_pick.h"
#include "app/selection_buttons.h"
#include "app/tile_drawing.h"
#include "app/window_openers.h"
#include "plugins/api/cs/cs_api.h"
#include "plugins/api/geom/geom_api.h"
#include "platform/modal_box.h"

void WireApiGeom() {
  ApiCSHooks cs = GetApiCSHooks();
  cs.drawCSWGLabel = DrawCSWGLabel;
  SetApiCSHooks(cs);
  ApiGeomHooks geom = GetApiGeomHooks();
  geom.primeEngravingWindow = PrimeEngravingWindow;
  geom.addInterrogGroupWindow = [](int32_t window, int32_t group, intptr_t handle) {
    return qv_SetInterrogGroup(int16_t(window), group, handle);
  };
  geom.modalInteraction = IsModalBoxOpen;
  geom.selectionChanged = UpdateSelectionPalettes;
  SetApiGeomHooks(geom);
  ApiGeoWindowHooks window = GetApiGeoWindowHooks();
  window.pickAt = [](Point local, bool query, bool context, bool solids, GeoRef* out, int32_t* sub) {
    GeoClickFlags f;
    f.query = query;
    f.context = context;
    f.solids = solids;
    f.pickOnly = true;
    return GeoWindowClick(out, sub, PackPoint(local), f);
  };
  window.interrogateAt = [](Point local, bool shift) {
    GeoClickFlags f;
    f.query = true;
    f.solids = true;
    f.select = true;
    GeoRef ref = kNoGeoRef;
    int32_t sub = 0;
    if (!GeoWindowClick(&ref, &sub, PackPoint(local), f)) return false;
    // A hole's axis has two ends: the point tells the interrogation which one is meant.
    const TPt3d at{double(local.h), double(local.v), 0};
    const bool hole = ref.type == kGeoHole;
    InterrogatePick(GetWindowNumber(FrontWindow()), ref, sub, shift, hole, hole ? &at : nullptr, -1, -1);
    return true;
  };
  SetApiGeoWindowHooks(window);
}
