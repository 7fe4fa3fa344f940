/*
 * Creates point, line and arc entities in the current workgroup from plain geometry. Each function
 * fills a zeroed record, creates the entity and returns kNoGeoRef if no slot came back. The
 * coordinate system is set only after creation, because that step needs the new slot; coordinates
 * are stored as given, without conversion.
 */
#include "pathdata/curvetools/curve_entities.h"

#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"

GeoRef NewJoinPoint(const TPt3d& pos, int16_t cs, const GeoRef& ref1, const GeoRef& ref2) {
  trPoint p{};
  p.x = pos.x;
  p.y = pos.y;
  p.z = pos.z;
  p.ref1 = ref1;
  p.ref2 = ref2;
  const int32_t slot = CreatePoint(GetCurWG(), p, false, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
  trPoint stored;
  // Reads the stored record back and rewrites it, so that the CS, the joined flag and both
  // references hold the values asked for while its other fields stay as stored.
  if (GetPointRecord(slot, false, stored)) {
    stored.cs = cs;
    stored.joined = 1;
    stored.ref1 = ref1;
    stored.ref2 = ref2;
    PutPointRecord(slot, false, stored);
  }
  return ref;
}

GeoRef NewLineEntity(const TPt3d& a, const TPt3d& b, int16_t cs) {
  trLine l{};
  l.start[0] = a.x;
  l.start[1] = a.y;
  l.start[2] = a.z;
  l.end[0] = b.x;
  l.end[1] = b.y;
  l.end[2] = b.z;
  l.angle = VecAngleDeg(b - a);
  l.feed = 1;
  l.kind = 16;
  // Lines start unlinked; callers join them later through SetLink.
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const int32_t slot = CreateLine(GetCurWG(), l, false, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef ref = MakeGeoRef(slot, kGeoLine);
  SetGeoCS(ref, cs);
  return ref;
}

GeoRef NewArcEntity(const trCircleGeo& arc, int16_t cs) {
  trCircle c{};
  c.start[0] = arc.start.x;
  c.start[1] = arc.start.y;
  c.start[2] = arc.start.z;
  c.end[0] = arc.end.x;
  c.end[1] = arc.end.y;
  c.end[2] = arc.end.z;
  c.radius = arc.radius;
  c.centre[0] = arc.centre.x;
  c.centre[1] = arc.centre.y;
  c.centre[2] = arc.centre.z;
  // Any nonzero direction is stored as 1.
  c.dir = arc.direction != 0 ? 1 : 0;
  c.kind = 20;
  for (GeoRef& r : c.cref) r = kNoGeoRef;
  const int32_t slot = CreateCircle(GetCurWG(), c, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
  SetGeoCS(ref, cs);
  return ref;
}

void SetLink(const GeoRef& entity, int32_t which, const GeoRef& value) {
  SetGeoConnect(entity, value, which);
}
