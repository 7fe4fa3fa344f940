#include "pathdata/regions/shape_connection.h"

#include <algorithm>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"

namespace {

// Joins that do not agree with each other (a damaged part) must not keep a walk going for ever.
int64_t WalkLimit() {
  int64_t n = 4;
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) n += std::max<int32_t>(0, GetGeoSlotCount(type));
  return 2 * n;
}

GeoRef OtherJoin(const GeoRef& e, const GeoRef& via) {
  const GeoRef first = GetGeoConnect(e, 1);
  return first == via ? GetGeoConnect(e, 2) : first;
}

// The entity the point lies on: the recorded one while it still does, else the first line,
// circle or curve that does; false when there is none.
bool Resolve(GeoRef& ref, const double* pt, int16_t cs) {
  double v[3];  // the record is packed: its points need not be aligned
  std::memcpy(v, pt, sizeof v);
  const TPt3d p{v[0], v[1], v[2]};
  if (IsValidGeo(ref) && IsPointOnGeo(p, ref, cs)) return true;
  for (int32_t type : {kGeoLine, kGeoCircle, kGeoCurve}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 0; slot <= n; ++slot) {
      const GeoRef g = MakeGeoRef(slot, type);
      if (IsValidGeo(g) && IsPointOnGeo(p, g, cs)) {
        ref = g;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool IsShapeConnected(trShapeRec& rec, bool reResolve) {
  if (reResolve) {
    const int16_t cs = int16_t(GetCurOpCS());
    if (!Resolve(rec.firstGeo, rec.startPt, cs) || !Resolve(rec.lastGeo, rec.endPt, cs)) return false;
  }
  if (!IsValidGeo(rec.firstGeo) || !IsValidGeo(rec.lastGeo)) return false;
  if (rec.firstGeo == rec.lastGeo && rec.endsOnFirst) return true;
  if (IsValidGeo(rec.nextGeo) && rec.nextGeo.type == kGeoPoint) {
    GeoRef prev = rec.firstGeo, at = rec.nextGeo;
    for (int64_t guard = WalkLimit(); guard > 0; --guard) {
      const GeoRef next = NextConnectedGeo(prev, at);
      if (!IsValidGeo(next) || next == prev) break;
      if (next == rec.lastGeo) return true;
      if (next == rec.firstGeo) break;
      const GeoRef far = OtherJoin(next, at);
      if (!IsValidGeo(far)) break;
      prev = next;
      at = far;
    }
  }
  if (rec.firstGeo == rec.lastGeo) {
    if (rec.firstGeo.type == kGeoCircle) return true;
    if (rec.firstGeo.type == kGeoCurve) return IsCurveClosed(GetCurWG(), rec.firstGeo.slot);
  }
  return false;
}
