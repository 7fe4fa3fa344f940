#include "app/api_geom_wiring.h"

#include "app/interrogation.h"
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
}
