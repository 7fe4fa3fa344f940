// The geometry builders of the internal interface: a contour whose lines are marked as contour
// lines (entity kind 15) as they are created.
#include "plugins/internal/qvi.h"

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/geo_events.h"
#include "geometry/workgroups.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi_framing.h"

namespace {

constexpr int32_t kContourLineKind = 15;
int gContourDepth = 0;  // a contour built from inside the hook keeps the hook installed

// Geometry event 0: {workgroup (0 the current one), index * 20 + type} of an added entity.
void MarkContourLine(void* arg) {
  const int32_t* a = static_cast<const int32_t*>(arg);
  const GeoRef ref = UnpackGeoId(a[1]);
  if (ref.type != kGeoLine) return;
  TempWGRec temp{GetCurWG(), 0};
  const bool other = a[0] != 0 && a[0] != GetCurWG();
  if (other) SwitchTempWG(temp, int16_t(a[0]));
  trLine rec;
  if (GetLineRecord(ref.slot, false, rec)) {
    rec.kind = kContourLineKind;
    PutLineRecord(ref.slot, false, rec);
    MarkWGListChanged(GetCurWG(), kGeoLine);
  }
  if (other) RestoreTempWG(temp);
}

}  // namespace

extern "C" {

int32_t qvi_CreateContourGE(int32_t count, const double* points) {
  if (gContourDepth++ == 0) SetGeomCallback(0, MarkContourLine);
  const int32_t made = qvi::AtBoundary(0, [&] { return qv_CreateShape3d(count, points); });
  if (--gContourDepth == 0) ClearGeomCallback(0, MarkContourLine);
  return made;
}

}  // extern "C"
