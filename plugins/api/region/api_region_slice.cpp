// A solid sliced into a plug-in's region: the section of the solid by the XY plane of a
// coordinate system, as the profiler cuts it.
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/regions/path_region.h"
#include "plugins/api/qv_plugin.h"
#include "solids/profiles/profile_compute.h"

extern "C" {

int32_t qv_RegionSliceSolidWithCS(int32_t solid, int32_t cs, void* region) {
  if (!IsValidGeo(MakeGeoRef(solid, kGeoSolid))) return -1;
  // Machine-side coordinate systems (negative numbers) are passed on as they are.
  if (cs > 0 && !IsValidCS(int16_t(cs))) return -2;
  if (!region) return -1;
  const int16_t plane = cs == 0 ? GetCurCS() : int16_t(cs);
  SliceSolidPlane(solid, plane, 0, *static_cast<CPathRgn*>(region));
  return 0;
}

}  // extern "C"
