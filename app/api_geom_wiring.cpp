#include "app/api_geom_wiring.h"

#include "app/tile_drawing.h"
#include "plugins/api/cs/cs_api.h"

void WireApiGeom() {
  ApiCSHooks cs = GetApiCSHooks();
  cs.drawCSWGLabel = DrawCSWGLabel;
  SetApiCSHooks(cs);
}
