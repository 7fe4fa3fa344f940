#include "app/api_geom_wiring.h"

#include "app/tile_drawing.h"
#include "app/window_openers.h"
#include "plugins/api/cs/cs_api.h"
#include "plugins/api/geom/geom_api.h"

void WireApiGeom() {
  ApiCSHooks cs = GetApiCSHooks();
  cs.drawCSWGLabel = DrawCSWGLabel;
  SetApiCSHooks(cs);
  ApiGeomHooks geom = GetApiGeomHooks();
  geom.primeEngravingWindow = PrimeEngravingWindow;
  SetApiGeomHooks(geom);
}
