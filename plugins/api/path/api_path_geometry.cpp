// The geometry side of the path algorithms for plug-ins: the direction of a circle entity of the
// current workgroup.
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/selection_commands.h"
#include "plugins/api/qv_plugin.h"

extern "C" int32_t qv_ToggleArcDir(int32_t circle) {
  // index x 20 + type; only circles (type 2) that exist.
  if (circle < 0 || circle % 20 != kGeoCircle) return -1;
  const GeoRef ref = MakeGeoRef(circle / 20, kGeoCircle);
  if (!IsValidGeo(ref)) return -1;
  // Given a reference, the toggle leaves the selection alone and pushes its undo state.
  ToggleArcDirection(&ref);
  return 0;
}
